// The designer window over a loaded report: texts, tabs, the dialog-page window, the palette,
// hidden commands of a page edit, selection by name, the expression brackets, the editor
// hooks, and the settings in the registry.
#include "designer/designer_form.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "designer/color_selector.h"
#include "designer/dock.h"
#include "designer/insp_form.h"
#include "designer/menu_painter.h"
#include "designer/page_form.h"
#include "designer/placement.h"
#include "designer/speed_button.h"
#include "designer/tests/designer_test_support.h"
#include "engine/files/prepared_pages.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/registries.h"
#include "engine/preview/preview_form.h"
#include "engine/views/memo_view.h"
#include "platform/rtl/published.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_file.h"
#include "platform/tests/settings/file_replacements.h"
#include "platform/ui/application.h"

namespace quarnel::test {
namespace {

class DesignerFormTest : public DesignerTestBase {
 protected:
  // Two report pages, a sub-report showing the second, and a dialog page; saved and loaded.
  void LoadReport() {
    TjqReport source;
    jqCurReport = &source;
    source.Pages->Add();
    source.Pages->Add();
    source.Pages->Add();
    TjqPage* p1 = source.Pages->Pages(0);
    AddMemo(p1, QStringLiteral("Memo1"), 20, 20, 100, 20);
    auto sub = std::make_unique<TjqSubReportView>();
    sub->Name = QStringLiteral("SubReport1");
    sub->SetBounds(20, 60, 200, 20);
    sub->PageIndex = 1;
    p1->Add(std::move(sub));
    TjqPage* dialog = source.Pages->Pages(2);
    dialog->PageKind = ptDialog;
    dialog->FormLeft = 150;
    dialog->FormTop = 230;
    dialog->FormWidth = 320;
    dialog->FormHeight = 240;
    dialog->FormCaption = QStringLiteral("Параметры");
    fileName = dir.filePath(QStringLiteral("orders.jqf"));
    source.SaveToFile(fileName);
    jqCurReport = &report;
    ASSERT_TRUE(report.LoadFromFile(fileName));
  }

  // Runs DesignReport; check runs inside its modal loop with the open window.
  int Design(const std::function<void(TjqDesignerForm&)>& check) {
    QTimer::singleShot(0, [check] {
      auto* form = dynamic_cast<TjqDesignerForm*>(jqCurrentDesigner);
      if (!form) return;
      check(*form);
      // Exit would ask about unsaved changes; these checks keep none.
      form->SetModified(false);
      form->ExitB->Click();
    });
    return report.DesignReport();
  }

  QTemporaryDir dir;
  QString fileName;
};

TEST_F(DesignerFormTest, DesignReportShowsTheReport) {
  LoadReport();
  bool ran = false;
  const int result = Design([&](TjqDesignerForm& form) {
    ran = true;
    EXPECT_EQ(form.Caption(), QStringLiteral("Дизайнер - orders.jqf"));
    EXPECT_EQ(form.FileBtn1->Hint(), QStringLiteral("Новый отчет"));
    EXPECT_EQ(form.Align10->Hint(), QStringLiteral("Выровнять нижние края"));
    EXPECT_EQ(form.ExitB->Caption(), QStringLiteral("Выход"));
    EXPECT_EQ(form.N41->text(), form.N29->text());
    EXPECT_EQ(form.StatusText(0), QStringLiteral("Пикселы"));
    ASSERT_EQ(form.Tab1->count(), 3);
    EXPECT_EQ(form.Tab1->tabText(0), QStringLiteral("Стр.1"));
    EXPECT_EQ(form.Tab1->tabText(1), QStringLiteral("SubReport1"));
    EXPECT_EQ(form.Tab1->tabText(2), QStringLiteral("Стр.3"));
    EXPECT_FALSE(form.IsModified());
    EXPECT_FALSE(form.FileBtn3->Enabled());
    EXPECT_TRUE(form.OB1->Down());
    EXPECT_TRUE(jqMemoEditor) << "hooks installed at showing";

    // The dialog page: its own window at the page's bounds, dialog controls on the palette.
    EXPECT_TRUE(form.OB2->Visible());
    form.SwitchPage(2);
    ASSERT_NE(form.DialogPageForm, nullptr);
    EXPECT_EQ(form.DialogPageForm->Left(), 150);
    EXPECT_EQ(form.DialogPageForm->Top(), 230);
    EXPECT_EQ(form.DialogPageForm->Width(), 320);
    EXPECT_EQ(form.DialogPageForm->Height(), 240);
    EXPECT_EQ(form.DialogPageForm->Caption(), QStringLiteral("Параметры"));
    EXPECT_EQ(form.Surface->parentWidget(), form.DialogPageForm);
    EXPECT_FALSE(form.OB2->Visible());
    EXPECT_TRUE(form.OB1->Visible());
    EXPECT_EQ(form.Tab1->currentIndex(), 2);
    form.DialogPageForm->SetBounds(200, 180, 300, 200);
    EXPECT_EQ(form.EditedPage->FormLeft, 200);
    EXPECT_EQ(form.EditedPage->FormTop, 180);
    EXPECT_EQ(form.EditedPage->FormWidth, 300);
    EXPECT_EQ(form.EditedPage->FormHeight, 200);
    EXPECT_TRUE(form.IsModified());
    EXPECT_TRUE(form.FileBtn3->Enabled());
    bool canClose = true;
    form.DialogPageForm->OnCloseQuery(form.DialogPageForm, canClose);
    EXPECT_FALSE(canClose);

    // Back to a report page.
    form.SelectObjectByName(QStringLiteral("Page1"));
    EXPECT_EQ(form.DialogPageForm, nullptr);
    EXPECT_EQ(form.EditedPageIndex, 0);
    EXPECT_TRUE(form.OB2->Visible());
    EXPECT_EQ(form.Surface->parentWidget(), form.ScrollBox1->widget());

    form.SelectObjectByName(QStringLiteral("memo1"));
    EXPECT_EQ(jqSelectedCount, 1);
    EXPECT_EQ(form.EditedPage->FindObject(QStringLiteral("Memo1"))->Selected, 1);
    for (const char* bad : {"Page", "Page0", "Page9", "Pagex", "Nothing"}) {
      form.SelectObjectByName(QLatin1String(bad));
      EXPECT_EQ(form.EditedPageIndex, 0) << bad;
    }
    form.SelectObjectByName(QStringLiteral("Page2"));
    EXPECT_EQ(form.EditedPageIndex, 1);
    EXPECT_EQ(jqSelectedCount, 0);
    form.Tab1->setCurrentIndex(0);  // a click on the tab
    EXPECT_EQ(form.EditedPageIndex, 0);
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(jqCurrentDesigner, nullptr);
  EXPECT_FALSE(jqMemoEditor) << "no hook may reach the closed window";
  EXPECT_FALSE(jqFormatEditorDialog);
  EXPECT_EQ(report.ReportFileName, fileName);
}


// A dialog page's window stands where the page says, but never over the page tabs: a wide
// window placed over them is shown just below them, the page keeps its stored place, and the
// tabs stay in sight and take the user's click.
TEST_F(DesignerFormTest, DialogPageWindowLeavesThePageTabsInSight) {
  LoadReport();
  Design([&](TjqDesignerForm& form) {
    // Only the dialog page's window in the way of the tabs.
    form.SwitchInsFields(false);
    const QRect tabs(form.Tab1->mapToGlobal(QPoint(0, 0)), form.Tab1->size());
    TjqPage* dialog = report.Pages->Pages(2);
    dialog->FormLeft = tabs.left();
    dialog->FormTop = tabs.top() - 20;
    dialog->FormWidth = tabs.width();
    form.SwitchPage(2);
    ASSERT_NE(form.DialogPageForm, nullptr);
    EXPECT_FALSE(form.DialogPageForm->frameGeometry().intersects(tabs));
    EXPECT_EQ(form.DialogPageForm->Left(), tabs.left());
    EXPECT_EQ(form.DialogPageForm->Width(), tabs.width());
    EXPECT_EQ(dialog->FormTop, tabs.top() - 20);
    EXPECT_FALSE(form.IsModified());
    const QPoint first = form.Tab1->tabRect(0).center();
    EXPECT_EQ(QApplication::widgetAt(form.Tab1->mapToGlobal(first)), form.Tab1);
    QTest::mouseClick(form.Tab1, Qt::LeftButton, {}, first);
    EXPECT_EQ(form.EditedPageIndex, 0);
    EXPECT_EQ(form.DialogPageForm, nullptr);
  });
}
TEST_F(DesignerFormTest, RegistrationAndTeardown) {
  EXPECT_TRUE(jqDesignerClass);
  ASSERT_NE(jqGridBrush, nullptr);
  EXPECT_EQ(jqGridBrush->Width(), 8);
  EXPECT_EQ(jqGridBrush->Height(), 8);
  EXPECT_EQ(jqNewLineWidth, 2.0);
  EXPECT_EQ(jqNewFrameWidth, 1.0);
  EXPECT_EQ(jqNewFillColor, clTransparent);
  EXPECT_EQ(jqNewCharset, jqCharset);
  ASSERT_NE(jqDesignerClipboard, nullptr);
  EXPECT_TRUE(jqLocale()->LoadBmp(QStringLiteral("JQ_PENCIL")));
  EXPECT_TRUE(jqLocale()->LoadBmp(QStringLiteral("FTRUETYPE_FNT")));

  // The preview's buttons are the designer's: flat toolbar buttons and raised speed buttons.
  QWidget parent;
  std::unique_ptr<TjqPreviewToolButton> flat = jqPreviewToolKit.CreateButton(&parent, true);
  std::unique_ptr<TjqPreviewToolButton> raised = jqPreviewToolKit.CreateButton(&parent, false);
  auto* flatButton = dynamic_cast<TjqTBButton*>(flat->Widget());
  ASSERT_NE(flatButton, nullptr);
  EXPECT_TRUE(flatButton->Flat());
  EXPECT_EQ(dynamic_cast<TjqTBButton*>(raised->Widget()), nullptr);
  EXPECT_NE(dynamic_cast<TjqSpeedButton*>(raised->Widget()), nullptr);
  int clicks = 0;
  flat->OnClick = [&] { ++clicks; };
  flatButton->Click();
  EXPECT_EQ(clicks, 1);
  flat->SetHint(QStringLiteral("Печать"));
  EXPECT_EQ(flatButton->Hint(), QStringLiteral("Печать"));
  EXPECT_TRUE(jqPreviewToolKit.RestorePlacement);
  EXPECT_TRUE(jqPreviewToolKit.SavePlacement);

  jqDoneDesigner();
  EXPECT_FALSE(jqDesignerClass);
  EXPECT_FALSE(jqPreviewToolKit.CreateButton);
  EXPECT_FALSE(jqPreviewToolKit.RestorePlacement);
  EXPECT_EQ(jqGridBrush, nullptr);
  EXPECT_EQ(jqDesignerClipboard, nullptr);
  EXPECT_FALSE(jqLocale()->LoadBmp(QStringLiteral("JQ_PENCIL")));
  jqRegisterDesigner();
}

TEST_F(DesignerFormTest, WithoutTheDesignerDesignAnswersCancel) {
  jqDoneDesigner();
  report.Pages->Add();
  EXPECT_EQ(report.DesignReport(), mrCancel);
  jqRegisterDesigner();
}

TEST_F(DesignerFormTest, UntitledReportAndSecondComponent) {
  report.Pages->Add();
  TjqDesigner component;
  EXPECT_EQ(jqDesignerComponent, &component);
  try {
    TjqDesigner second;
    FAIL() << "a second component was made";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("You already have one TjqDesigner component"));
  }
  EXPECT_EQ(jqDesignerComponent, &component);
  int shown = 0;
  component.OnShow = [&](TObject* sender) {
    ++shown;
    EXPECT_EQ(sender, jqCurrentDesigner);
  };
  Design([](TjqDesignerForm& form) {
    EXPECT_EQ(form.DocumentName, QStringLiteral("Untitled"));
    EXPECT_EQ(form.Caption(), QStringLiteral("Дизайнер - Untitled"));
  });
  EXPECT_EQ(shown, 1);
  std::vector<QString> names;
  for (const TPropInfo* p : PublishedProperties(&component)) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<QString>{"CloseQuery", "HideDisabledButtons", "OpenDir", "SaveDir",
                                         "TemplateDir"}));
}

TEST_F(DesignerFormTest, PageEditHidesWhatNeedsTheWholeReport) {
  report.Pages->Add();
  TjqDesigner component;
  auto full = std::make_unique<TjqDesignerForm>(true);
  jqCurrentDesigner = full.get();
  full->show();
  auto edit = std::make_unique<TjqDesignerForm>(false);
  jqCurrentDesigner = edit.get();
  edit->show();
  for (TControl* c : std::initializer_list<TControl*>{
           edit->FileBtn1, edit->FileBtn2, edit->FileBtn4, edit->OB3, edit->OB5, edit->PgB1,
           edit->PgB2, edit->PgB3, edit->PgB4}) {
    EXPECT_FALSE(c->Visible()) << c->Name().toStdString();
  }
  EXPECT_TRUE(edit->FileBtn3->Visible());
  for (QAction* a : {edit->N23, edit->N19, edit->N39, edit->N42, edit->N8, edit->N29, edit->N43}) {
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  }
  EXPECT_TRUE(full->FileBtn1->Visible());
  // Without hiding, the buttons are disabled instead.
  component.HideDisabledButtons = false;
  auto disabled = std::make_unique<TjqDesignerForm>(false);
  disabled->show();
  EXPECT_TRUE(disabled->FileBtn1->Visible());
  EXPECT_FALSE(disabled->FileBtn1->Enabled());
  disabled.reset();

  // The page edit closes: the hooks go back to the designer it suspended.
  edit.reset();
  jqCurrentDesigner = full.get();
  ASSERT_TRUE(jqMemoEditor);
  jqMemoEditor(nullptr);  // reaches the live window
  full.reset();
  jqCurrentDesigner = nullptr;
  EXPECT_FALSE(jqMemoEditor);
}

// The preview's page edit opens a second designer over the first: it hides what needs the
// whole report, and when it closes the engine's hooks reach the first designer again.
TEST_F(DesignerFormTest, PageEditOverTheDesigner) {
  report.Pages->Add();
  AddMemo(report.Pages->Pages(0), QStringLiteral("Memo1"), 20, 20, 100, 20);
  TjqDesigner component;
  TjqEMFPages& prepared = *report.PreparedPages;
  prepared.Insert(0, *report.Pages->Pages(0));
  prepared.RebuildPage(0);
  prepared.SavePage(0);
  prepared.Pages(0).Page.reset();
  TjqReportDesigner* outer = nullptr;
  bool edited = false;
  Design([&](TjqDesignerForm& form) {
    outer = &form;
    QTimer::singleShot(0, [&] {
      auto* edit = dynamic_cast<TjqDesignerForm*>(jqCurrentDesigner);
      ASSERT_TRUE(edit && edit != outer);
      edited = true;
      EXPECT_FALSE(edit->FullDesign);
      for (TControl* c : std::initializer_list<TControl*>{
               edit->FileBtn1, edit->FileBtn2, edit->FileBtn4, edit->OB3, edit->OB5, edit->PgB1,
               edit->PgB2, edit->PgB3, edit->PgB4}) {
        EXPECT_FALSE(c->Visible()) << c->Name().toStdString();
      }
      EXPECT_TRUE(edit->FileBtn3->Visible());
      EXPECT_TRUE(edit->OB2->Visible());
      for (QAction* a : {edit->N23, edit->N19, edit->N39, edit->N42, edit->N8, edit->N29}) {
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
      }
      EXPECT_EQ(edit->DocumentName, QStringLiteral("Untitled"));
      edit->ExitB->Click();
    });
    report.EditPreparedReport(0);
    EXPECT_EQ(jqCurrentDesigner, outer);
    ASSERT_TRUE(jqMemoEditor);
    // Reaches the open designer's editor, not the closed one's.
    TjqObjEditorForm* shown = nullptr;
    QTimer::singleShot(0, [&] {
      shown = qobject_cast<TjqObjEditorForm*>(QApplication::activeModalWidget());
      if (!shown) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
          if (auto* e = qobject_cast<TjqObjEditorForm*>(w); e && e->isVisible()) shown = e;
        }
      }
      if (shown) shown->SetModalResult(mrCancel);
    });
    jqMemoEditor(nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->parentWidget(), &form);
    EXPECT_NE(form.EditedPage, nullptr);
  });
  EXPECT_TRUE(edited);
  EXPECT_FALSE(jqMemoEditor);
}

TEST_F(DesignerFormTest, ExpressionBrackets) {
  const struct {
    const char* text;
    const char* result;
  } rows[] = {
      {"", ""},
      {"[Total]", "[Total]"},
      {"Total * 2", "[Total * 2]"},
      {"[a] + [b]", "[[a] + [b]]"},
      {"[a + b", "[[a + b]"},
      {"a]", "[a]]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(jqBracketExpression(QString::fromUtf8(row.text)), QString::fromUtf8(row.result));
  }
  // Only the first 255 characters are searched for a second opening bracket.
  const QString longText = QLatin1Char('[') + QString(300, u'x') + QStringLiteral("[y]");
  EXPECT_EQ(jqBracketExpression(longText), longText);
}

class TTestObject : public TjqView {
  QUARNEL_OBJECT(TTestObject, TjqView)

 public:
  void Draw(TCanvas* canvas) override { PrepareDraw(canvas); }
};

class TTestControl : public TjqView {
  QUARNEL_OBJECT(TTestControl, TjqView)

 public:
  void Draw(TCanvas* canvas) override { PrepareDraw(canvas); }
};

TjqTBButton* PaletteButton(TjqDesignerForm& form, int tag) {
  for (QObject* child : form.Panel4->children()) {
    auto* button = qobject_cast<TjqTBButton*>(child);
    if (button && button->Tag() == tag) return button;
  }
  return nullptr;
}

TEST_F(DesignerFormTest, AddInsOnThePaletteFollowThePageKind) {
  report.Pages->Add();
  report.Pages->Add();
  report.Pages->Pages(1)->PageKind = ptDialog;
  TBitmap glyph(16, 16);
  jqRegisterObject(jqViewClassOf<TTestObject>(), &glyph, QStringLiteral("53133"));
  jqRegisterControl(jqViewClassOf<TTestControl>(), &glyph, QStringLiteral("Control 7"));
  const int object = 10 + jqAddInsCount - 2, control = 10 + jqAddInsCount - 1;
  {
    TjqDesignerForm form(true);
    form.show();
    TjqTBButton* objectButton = PaletteButton(form, object);
    TjqTBButton* controlButton = PaletteButton(form, control);
    ASSERT_TRUE(objectButton && controlButton);
    EXPECT_EQ(objectButton->Hint(), QStringLiteral("Вставить прямоугольник с текстом"));
    EXPECT_EQ(controlButton->Hint(), QStringLiteral("Control 7"));
    EXPECT_TRUE(objectButton->Visible());
    EXPECT_FALSE(controlButton->Visible());
    form.SwitchPage(1);
    EXPECT_FALSE(objectButton->Visible());
    EXPECT_TRUE(controlButton->Visible());
    EXPECT_FALSE(form.OB2->Visible());
    EXPECT_TRUE(form.OB1->Visible());
    form.SwitchPage(1);  // dialog to dialog: the same window, no second swap
    EXPECT_TRUE(controlButton->Visible());
    form.SwitchPage(0);
    EXPECT_TRUE(objectButton->Visible());
    EXPECT_FALSE(controlButton->Visible());
    EXPECT_TRUE(form.OB2->Visible());
  }
  jqUnRegisterObject(jqViewClassOf<TTestControl>());
  jqUnRegisterObject(jqViewClassOf<TTestObject>());
}

// Data objects of different families insert with the same words: their hints name the class.
TEST_F(DesignerFormTest, SharedPaletteHintsNameTheirClasses) {
  TBitmap glyph(16, 16);
  jqRegisterControl(jqViewClassOf<TTestObject>(), &glyph, QStringLiteral("55470"));
  jqRegisterControl(jqViewClassOf<TTestControl>(), &glyph, QStringLiteral("55470"));
  const int first = 10 + jqAddInsCount - 2, second = 10 + jqAddInsCount - 1;
  {
    TjqDesignerForm form(true);
    TjqTBButton* a = PaletteButton(form, first);
    TjqTBButton* b = PaletteButton(form, second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Hint(), QStringLiteral("Вставить компонент 'База данных' (TTestObject)"));
    EXPECT_EQ(b->Hint(), QStringLiteral("Вставить компонент 'База данных' (TTestControl)"));
  }
  jqUnRegisterObject(jqViewClassOf<TTestControl>());
  jqUnRegisterObject(jqViewClassOf<TTestObject>());
}

TEST_F(DesignerFormTest, DialogPageFirst) {
  report.Pages->Add();
  report.Pages->Pages(0)->PageKind = ptDialog;
  TjqDesignerForm form(true);
  form.show();
  ASSERT_NE(form.DialogPageForm, nullptr);
  EXPECT_TRUE(form.DialogPageForm->isVisible());
  EXPECT_FALSE(form.OB2->Visible());
  EXPECT_EQ(form.Surface->parentWidget(), form.DialogPageForm);
}

TEST_F(DesignerFormTest, UnitsAndConversions) {
  report.Pages->Add();
  TjqDesignerForm form(true);
  form.SetUnits(1);
  EXPECT_EQ(form.StatusText(0), QStringLiteral("Миллиметры"));
  EXPECT_DOUBLE_EQ(form.PixelsToUnits(36), 10.0);
  EXPECT_DOUBLE_EQ(form.UnitsToPixels(10), 36.0);
  form.SetUnits(2);
  EXPECT_EQ(form.StatusText(0), QStringLiteral("Дюймы"));
  EXPECT_DOUBLE_EQ(form.UnitsToPixels(form.PixelsToUnits(100)), 100.0);
  form.SetUnits(0);
  EXPECT_DOUBLE_EQ(form.PixelsToUnits(37), 37.0);
  form.SetGrayButtons(true);
  EXPECT_TRUE(form.OB4->GrayedInactive());
  EXPECT_TRUE(form.Align3->GrayedInactive());
}

// ---- settings

QStringList ValueNames(const QString& key) {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  TStringList names;
  if (registry.OpenKeyReadOnly(key)) registry.GetValueNames(names);
  QStringList result;
  for (int i = 0; i < names.Count(); ++i) result << names.Get(i);
  return result;
}

class DesignerSettingsTest : public DesignerFormTest {
 protected:
  DesignerSettingsTest() { report.Pages->Add(); }
  QString Section() const { return jqSettingsKey + QStringLiteral("\\Form\\TjqDesignerForm"); }
};

TEST_F(DesignerSettingsTest, WrittenInOrderAndReadBack) {
  {
    TjqDesignerForm form(true);
    form.show();
    EXPECT_TRUE(form.GridShow);
    EXPECT_TRUE(form.GridAlign);
    EXPECT_TRUE(form.GB1->Down());
    EXPECT_EQ(form.GridStep.x, 4);
    EXPECT_EQ(form.PagePosition, 5);
    form.SetGridStep(18);
    form.SetUnits(2);
    form.PagePosition = 3;
    form.Selection = 0;
    form.UnlimitedHeight = true;
    form.Panel5->DockTo(form.jqDock3, 0, 0);
  }
  // The designer's values in their order, then the window's placement.
  EXPECT_EQ(ValueNames(Section()).join(u','),
            QStringLiteral("GridShow,GridAlign,GridSize,Units,GrayButtons,EditAfterInsert,"
                           "Selection,PagePosition,BandTitles,LocalizedPropNames,UnlimitedHeight,"
                           "DisableUndo,SyntaxHighlight,XPosition,YPosition,Width,Height,"
                           "Maximized"));
  EXPECT_EQ(ValueNames(jqSettingsKey + QStringLiteral("\\Form\\TjqInspForm")).join(u','),
            QStringLiteral("isVisible,SplitPos,XPosition,YPosition,Width,Height,Maximized"));
  TjqDesignerForm form(true);
  form.show();
  EXPECT_EQ(form.GridStep.x, 18);
  EXPECT_EQ(form.GridStep.y, 18);
  EXPECT_EQ(form.Units, 2);
  EXPECT_EQ(form.PagePosition, 3);
  EXPECT_EQ(form.Selection, 0);
  EXPECT_TRUE(form.UnlimitedHeight);
  EXPECT_EQ(form.Panel5->Dock(), form.jqDock3) << "toolbar restored into its stored dock";
  EXPECT_EQ(form.Panel2->Dock(), form.jqDock1);
}

// The tool windows come back as the user left them: the inspector's place, size, divider and
// visibility, and the extra-tools bar shown, its menu item with the button's picture.
TEST_F(DesignerSettingsTest, ToolWindowsKeepTheirPlaceBetweenRuns) {
  const QRect placed(130, 140, 210, 330);
  {
    TjqDesignerForm form(true);
    form.show();
    ASSERT_NE(form.InspForm, nullptr);
    EXPECT_TRUE(form.Panel6->IsShown()) << "it holds the insert-fields tool";
    form.InspForm->setGeometry(placed);
    form.InspForm->SplitX = 90;
    form.N37Click();  // the toolbars menu opens
    form.Pan7->trigger();
    EXPECT_FALSE(form.Panel6->IsShown());
  }
  bool barShown = false, inspectorShown = true;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    TjqDesignerForm form(true);
    form.show();
    ASSERT_NE(form.InspForm, nullptr);
    EXPECT_EQ(form.Panel6->IsShown(), barShown);
    EXPECT_EQ(form.InspForm->geometry().size(), placed.size());
    EXPECT_EQ(form.InspForm->pos(), placed.topLeft());
    EXPECT_EQ(form.InspForm->SplitX, 90);
    EXPECT_EQ(form.InspForm->isVisible(), inspectorShown);
    const TjqMenuItemInfo* info = form.MenuPainter->Find(form.MastMenu->actions().value(0));
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->Button, nullptr);
    EXPECT_EQ(info->Button->Name(), QStringLiteral("InsertFieldsBtn"));
    form.N37Click();  // the toolbars menu opens
    form.Pan7->trigger();
    barShown = !barShown;
    inspectorShown = !inspectorShown;
    form.InspForm->setVisible(inspectorShown);
  }
  // Without the extra tools (no full design) the bar holds only its grip and stays hidden.
  TjqDesignerForm plain(false);
  plain.show();
  EXPECT_FALSE(plain.Panel6->IsShown());
}

// Closing the designer sets some sixty values (its own, the property window's, six toolbars'):
// the settings file is replaced once, and not at all when nothing changed. Each replacement is
// synced to disk, so one per value made the user wait seconds for the window to close.
TEST_F(DesignerSettingsTest, ClosingTheDesignerReplacesTheSettingsFileOnce) {
  FileReplacements replaced(settings::ConfigDir() + QStringLiteral("/HKEY_CURRENT_USER.ini"));
  ASSERT_TRUE(replaced.Watching());
  {
    TjqDesignerForm form(true);
    form.show();
    form.SetGridStep(18);
    form.Panel5->DockTo(form.jqDock3, 0, 0);
    replaced.Take();
  }
  EXPECT_EQ(replaced.Take(), 1);
  EXPECT_EQ(TRegIniFile(jqSettingsKey).ReadInteger(kDesignerFormSection, QStringLiteral("GridSize"), 0),
            18);
  {
    TjqDesignerForm form(true);
    form.show();
    EXPECT_EQ(form.Panel5->Dock(), form.jqDock3);
    replaced.Take();
  }
  EXPECT_EQ(replaced.Take(), 0) << "nothing changed";
}

TEST_F(DesignerSettingsTest, DamagedValuesReadAsDefaults) {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(registry.OpenKey(QLatin1Char('\\') + Section(), true));
  const struct {
    const char* name;
    int stored;
  } rows[] = {{"GridSize", 1000}, {"Units", 7}, {"PagePosition", 9}, {"Selection", 5}};
  for (const auto& row : rows) registry.WriteInteger(QLatin1String(row.name), row.stored);
  registry.CloseKey();
  ASSERT_TRUE(registry.OpenKey(QLatin1Char('\\') + jqSettingsKey + "\\Form\\TjqInspForm", true));
  registry.WriteInteger(QStringLiteral("SplitPos"), 3);
  registry.CloseKey();
  {
    TjqDesignerForm form(true);
    form.show();
    EXPECT_EQ(form.GridStep.x, 4);
    EXPECT_EQ(form.Units, 0);
    EXPECT_EQ(form.PagePosition, 5);
    EXPECT_EQ(form.Selection, 1);
    EXPECT_EQ(form.InspSplitPos, 20);
  }
  for (int negative : {-8, 0, 7}) {
    ASSERT_TRUE(registry.OpenKey(QLatin1Char('\\') + Section(), true));
    registry.WriteInteger(QStringLiteral("GridSize"), negative);
    registry.CloseKey();
    TjqDesignerForm form(true);
    form.show();
    EXPECT_EQ(form.GridStep.x, 4) << negative;
  }
}

TEST_F(DesignerSettingsTest, SettingsKeyFollowsTheApplicationTitle) {
  EXPECT_EQ(jqSettingsKey, QStringLiteral("Software\\Quorvellan\\") + Application().Title());
}

}  // namespace
}  // namespace quarnel::test
