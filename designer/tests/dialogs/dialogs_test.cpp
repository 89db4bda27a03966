// The designer's small dialogs driven as a user would, over the sample database opened through
// the BDE-style tables: the insert-DB-fields tool window and its drag onto the page, the
// insert-fields dialog and command, the page options dialog, the template dialogs, the
// string-list editor and the about box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "designer/about_form.h"
#include "designer/color_selector.h"
#include "designer/field_drag.h"
#include "designer/ins_fields_form.h"
#include "designer/insert_fields_form.h"
#include "designer/insp_form.h"
#include "designer/lines_editor_form.h"
#include "designer/page_form.h"
#include "designer/pgopt_form.h"
#include "designer/speed_button.h"
#include "designer/templ_form.h"
#include "designer/tests/editing_support.h"
#include "engine/files/data_dictionary.h"
#include "engine/model/dataset.h"
#include "engine/model/model_links.h"
#include "engine/model/scoped_value.h"
#include "engine/model/string_table.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/table.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/ui/qt_ui_service.h"

namespace quarnel {
namespace {

using test::WhenShown;

// Runs action once the event loop turns again (after a modal loop took a result).
void Later(std::function<void()> action) { QTimer::singleShot(10, qApp, std::move(action)); }

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }

QStringList Items(const QListWidget* list) {
  QStringList r;
  for (int i = 0; i < list->count(); ++i) r << list->item(i)->text();
  return r;
}

// The report as saved, without the time of saving that ends it.
QByteArray SavedForm(TjqReport& report) {
  TMemoryStream stream;
  report.SaveToStream(stream);
  return stream.Bytes().chopped(8);
}

QStringList Texts(const std::vector<TjqView*>& views) {
  QStringList r;
  for (const TjqView* v : views) r << v->Memo.Text().trimmed();
  return r;
}

const QString kSection = QStringLiteral("Form\\TjqInsFieldsForm");

class DialogsTest : public test::EditingTestBase {
 protected:
  DialogsTest() {
    jqLastInsDataset.clear();
    jqTemplateFolder.clear();
    owner.SetName(QStringLiteral("DataForm"));
    savedOwner = jqModelLinks.ReportOwner;
    jqModelLinks.ReportOwner = [this](TjqReport*) { return &owner; };
  }
  ~DialogsTest() override {
    CloseWindow();
    jqModelLinks.ReportOwner = savedOwner;
    jqTemplateFolder.clear();
  }

  // The sample database in the scratch folder, its customers and orders tables (open, so that
  // their fields exist) and the report data sets over them.
  void MakeData() {
    ASSERT_TRUE(dir.isValid());
    QFile script(QStringLiteral(QUARNEL_SOURCE_DIR "/data/sample/sample_db.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    dbFile = dir.filePath(QStringLiteral("sample.db"));
    CreateDatabaseFromScript(dbFile, QString::fromUtf8(script.readAll()));
    customers = Table(QStringLiteral("Customers"), QStringLiteral("customers"));
    orders = Table(QStringLiteral("Orders"), QStringLiteral("orders"));
    customersData = Walker(QStringLiteral("CustomersData"), customers);
    Walker(QStringLiteral("OrdersData"), orders);
  }
  TTable* Table(const QString& name, const QString& table) {
    auto* t = new TTable(&owner);
    t->SetName(name);
    t->SetDatabaseName(dbFile);
    t->SetTableName(table);
    t->Open();
    return t;
  }
  TjqDBDataSet* Walker(const QString& name, TDataSet* dataSet) {
    auto* w = new TjqDBDataSet(&owner);
    w->SetName(name);
    if (dataSet) w->SetDataSet(dataSet);
    return w;
  }

  // The page's objects other than bands, in list order.
  std::vector<TjqView*> NonBands() const {
    std::vector<TjqView*> r;
    for (TjqView* v : page->ObjectPointers()) {
      if (v->TypeCode != otBand) r.push_back(v);
    }
    return r;
  }

  QTemporaryDir dir;
  QString dbFile;
  TForm owner;
  TTable* customers = nullptr;
  TTable* orders = nullptr;
  TjqDBDataSet* customersData = nullptr;
  std::function<TComponent*(TjqReport*)> savedOwner;
};

// ---- the insert-DB-fields tool window

class InsFieldsWindowTest : public DialogsTest {
 protected:
  TjqInsFieldsForm* Reopen() {
    form->SwitchInsFields(false);
    EXPECT_EQ(jqInsFieldsForm, nullptr);
    form->SwitchInsFields(true);
    EXPECT_NE(jqInsFieldsForm, nullptr);
    return jqInsFieldsForm;
  }
  void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
    QApplication::sendEvent(w, &e);
  }
};

TEST_F(InsFieldsWindowTest, ListsFollowTheDictionaryAndTheLastChoice) {
  // Without data sets both lists are empty.
  TjqInsFieldsForm* w = Reopen();
  EXPECT_EQ(w->DatasetsLB->count(), 0);
  EXPECT_EQ(w->FieldsLB->count(), 0);
  EXPECT_EQ(w->Caption(), QStringLiteral("Вставка поля БД"));

  MakeData();
  form->RefreshInsFields();
  EXPECT_EQ(Items(w->DatasetsLB), (QStringList{"Customers", "Orders"}));
  EXPECT_EQ(w->DatasetsLB->currentItem()->text(), QStringLiteral("Customers"));
  EXPECT_EQ(Items(w->FieldsLB), (QStringList{"customer_id", "name", "city", "phone", "credit_limit",
                                             "registered", "notes"}));
  w->DatasetsLB->setCurrentRow(1);
  EXPECT_EQ(Items(w->FieldsLB).first(), QStringLiteral("order_id"));

  // Reopening selects the data set chosen last while the dictionary lists it.
  w = Reopen();
  EXPECT_EQ(jqLastInsDataset, QStringLiteral("Orders"));
  EXPECT_EQ(w->DatasetsLB->currentItem()->text(), QStringLiteral("Orders"));
  report.Dictionary->HiddenDataSets.Add(QStringLiteral("Orders"));
  w = Reopen();
  EXPECT_EQ(Items(w->DatasetsLB), QStringList{"Customers"});
  EXPECT_EQ(w->DatasetsLB->currentItem()->text(), QStringLiteral("Customers"));
}

TEST_F(InsFieldsWindowTest, FoldsByItsCaptionAndOpensAsSaved) {
  // Saved while folded: it opens folded and unfolds to 300 pixels.
  form->SwitchInsFields(false);
  {
    TRegIniFile ini(jqSettingsKey);
    ini.WriteInteger(kSection, QStringLiteral("XPosition"), 40);
    ini.WriteInteger(kSection, QStringLiteral("YPosition"), 50);
    ini.WriteInteger(kSection, QStringLiteral("Width"), 190);
    ini.WriteInteger(kSection, QStringLiteral("Height"), TjqInsFieldsForm::kCaptionHeight);
  }
  TjqInsFieldsForm* w = Reopen();
  EXPECT_TRUE(w->Folded());
  EXPECT_TRUE(w->DatasetsLB->isHidden());
  EXPECT_EQ(w->DefHeight, 300);
  int folds = 0;
  w->OnFoldChanged = [&](TObject*) { ++folds; };
  QTest::mouseDClick(w->CaptionStrip, Qt::LeftButton, {}, QPoint(20, 5));
  EXPECT_EQ(w->height(), 300);
  EXPECT_FALSE(w->DatasetsLB->isHidden());
  EXPECT_FALSE(w->Folded());
  QTest::mouseDClick(w->CaptionStrip, Qt::LeftButton, {}, QPoint(20, 5));
  EXPECT_TRUE(w->Folded());
  EXPECT_TRUE(w->DatasetsLB->isHidden());
  EXPECT_EQ(folds, 2);
  // The Insert key on the page unfolds it (or opens it).
  Key(VK_INSERT);
  EXPECT_EQ(jqInsFieldsForm, w);
  EXPECT_EQ(w->height(), 300);
  EXPECT_EQ(folds, 3);
}

TEST_F(InsFieldsWindowTest, StacksWithThePropertyWindowWhenTheyOverlap) {
  TjqInsFieldsForm* w = Reopen();
  TjqInspForm* insp = form->InspForm;
  ASSERT_TRUE(insp && insp->isVisible());
  const int top = form->ScrollBox1->mapToGlobal(QPoint(0, 0)).y() - 1;
  const int area = form->ScrollBox1->height();
  // Apart: nothing moves.
  w->setGeometry(100, 300, 184, 150);
  insp->setGeometry(400, 120, 140, 235);
  w->OnFoldChanged(w);
  EXPECT_EQ(w->geometry(), QRect(100, 300, 184, 150));
  EXPECT_EQ(insp->geometry(), QRect(400, 120, 140, 235));
  // Overlapping with the property window higher: it stays above and takes what is left.
  insp->setGeometry(150, 120, 140, 235);
  w->OnFoldChanged(w);
  EXPECT_EQ(insp->geometry(), QRect(150, top, 140, area - 150));
  EXPECT_EQ(w->geometry(), QRect(100, top + area - 150, 184, 150));
  // Folded, the fields window keeps its strip's height; a folded property window too.
  const int strip = TjqInsFieldsForm::kCaptionHeight;
  QTest::mouseDClick(w->CaptionStrip, Qt::LeftButton, {}, QPoint(20, 5));
  EXPECT_EQ(insp->geometry(), QRect(150, top, 140, area - strip));
  EXPECT_EQ(w->geometry(), QRect(100, top + area - strip, 184, strip));
  insp->ToggleFold();
  EXPECT_EQ(insp->y(), top);
  EXPECT_EQ(insp->InspClientHeight(), 0);
  EXPECT_EQ(w->y(), top + insp->height());
}

TEST_F(InsFieldsWindowTest, SplitterDragIsKeptForTheNextOpening) {
  TjqInsFieldsForm* w = Reopen();
  EXPECT_EQ(w->DatasetsLB->height(), 120);
  const int splitterTop = w->Splitter->y();
  SendMouse(w->Splitter, QEvent::MouseButtonPress, {10, 1}, Qt::LeftButton);
  SendMouse(w->Splitter, QEvent::MouseMove, {10, 21}, Qt::LeftButton);
  SendMouse(w->Splitter, QEvent::MouseMove, {10, 21}, Qt::LeftButton);
  SendMouse(w->Splitter, QEvent::MouseButtonRelease, {10, 1}, Qt::NoButton);
  EXPECT_EQ(w->DatasetsLB->height(), 160);
  EXPECT_EQ(w->Splitter->y(), splitterTop + 40);
  EXPECT_EQ(w->FieldsLB->y(), w->Splitter->y() + 2);
  w = Reopen();
  EXPECT_EQ(w->DatasetsLB->height(), 160);
  // The designer stores whether the window is open.
  const auto stored = [] {
    return TRegIniFile(jqSettingsKey).ReadBool(kSection, QStringLiteral("isVisible"), false);
  };
  form->SaveSettings();
  EXPECT_TRUE(stored());
  form->SwitchInsFields(false);
  form->SaveSettings();
  EXPECT_FALSE(stored());
  Key(VK_INSERT);
  ASSERT_NE(jqInsFieldsForm, nullptr);
  EXPECT_TRUE(jqInsFieldsForm->isVisible());
}

TEST_F(InsFieldsWindowTest, FieldDraggedOntoThePageBecomesAMemo) {
  MakeData();
  TjqInsFieldsForm* w = Reopen();
  form->EditAfterInsert = true;
  QListWidget* fields = w->FieldsLB;
  QListWidgetItem* city = fields->findItems(QStringLiteral("city"), Qt::MatchExactly).value(0);
  ASSERT_NE(city, nullptr);
  QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, fields->visualItemRect(city).center());
  ASSERT_TRUE(city->isSelected());
  const std::unique_ptr<QMimeData> data = w->FieldsLBStartDrag();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w->SelectedField, QStringLiteral("Customers.\"city\""));
  EXPECT_EQ(jqFieldOf(data.get()), w->SelectedField);

  const QPoint at(120, 90);
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(surface, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(surface, &drop);
  ASSERT_EQ(page->Count(), 1);
  EXPECT_EQ(page->Objects(0)->Memo.Text().trimmed(), QStringLiteral("[Customers.\"city\"]"));
  EXPECT_EQ(form->UndoList.size(), 1u);
}

// ---- the insert-fields dialog and command

class InsertFieldsTest : public DialogsTest {
 protected:
  InsertFieldsTest() {
    form->SetGridStep(8);
    MakeData();
  }
  void InsertFields(const QString& dataSet, const QStringList& fields, bool horizontal,
                    bool headers, bool bands) {
    WhenShown<TjqInsertFieldsForm>([=](TjqInsertFieldsForm& f) {
      EXPECT_EQ(f.Caption(), QStringLiteral("Вставка полей БД"));
      EXPECT_TRUE(f.HorzRB->isChecked() && f.HeaderCB->isChecked() && f.BandCB->isChecked());
      f.DatasetCB->setCurrentIndex(f.DatasetCB->findText(dataSet));
      for (int i = 0; i < f.FieldsL->count(); ++i) {
        f.FieldsL->item(i)->setSelected(fields.contains(f.FieldsL->item(i)->text()));
      }
      (horizontal ? f.HorzRB : f.VertRB)->setChecked(true);
      f.HeaderCB->setChecked(headers);
      f.BandCB->setChecked(bands);
      QTest::mouseClick(f.Button1, Qt::LeftButton);
    });
    form->InsertDBFields();
  }
  std::vector<TjqBandView*> Bands() const {
    std::vector<TjqBandView*> r;
    for (TjqView* v : page->ObjectPointers()) {
      if (auto* b = dynamic_cast<TjqBandView*>(v)) r.push_back(b);
    }
    return r;
  }
};

TEST_F(InsertFieldsTest, ThreeFieldsWithHeadersAndBandOnAPageWithAPageHeader) {
  Band(QStringLiteral("PageHeader1"), btPageHeader, 0, 20);
  for (const char* name : {"name", "city", "phone"}) {
    customers->FieldByName(QString::fromLatin1(name))->SetDisplayWidth(10);
  }
  InsertFields(QStringLiteral("Customers"), {"name", "city", "phone"}, true, true, true);
  const int top = page->TopMargin(), left = page->LeftMargin();
  const std::vector<TjqView*> objects = NonBands();
  ASSERT_EQ(objects.size(), 6u);
  std::vector<TjqView*> headers, values;
  for (size_t i = 0; i < 6; ++i) (i % 2 ? values : headers).push_back(objects[i]);
  EXPECT_EQ(Texts(headers), (QStringList{"name", "city", "phone"}));
  EXPECT_EQ(Texts(values),
            (QStringList{"[Customers.\"name\"]", "[Customers.\"city\"]", "[Customers.\"phone\"]"}));
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto* header = dynamic_cast<TjqMemoView*>(headers[i]);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->Font.Style() & fsBold);
    EXPECT_FALSE(dynamic_cast<TjqMemoView*>(values[i])->Font.Style() & fsBold);
    EXPECT_EQ(header->Top, top);
    EXPECT_EQ(values[i]->Top, top + 72);
    EXPECT_EQ(values[i]->Left, header->Left);
    EXPECT_EQ(values[i]->Width % 8, 0);
    EXPECT_TRUE(header->Selected && values[i]->Selected);
  }
  EXPECT_EQ(headers[0]->Left, left);
  EXPECT_EQ(headers[1]->Left, left + 8 + values[0]->Width);
  // The page keeps its one page header; one master data band over the values' report data set.
  const std::vector<TjqBandView*> bands = Bands();
  ASSERT_EQ(bands.size(), 2u);
  const TjqBandView* master = bands[0]->GetBandType() == btMasterData ? bands[0] : bands[1];
  EXPECT_EQ(master->GetBandType(), btMasterData);
  EXPECT_EQ(master->Top, top + 72);
  EXPECT_EQ(master->FormatStr, QStringLiteral("CustomersData"));
  EXPECT_EQ(jqSelectedCount, 7);
  // One undo step takes all of it away.
  ASSERT_EQ(form->UndoList.size(), 1u);
  form->UndoBClick();
  EXPECT_EQ(page->Count(), 1);
}

TEST_F(InsertFieldsTest, VerticalWithoutHeadersStacksValuesOfWidthSixAtMost) {
  // Display widths outside 1..255 count as 6.
  customers->FieldByName(QStringLiteral("name"))->SetDisplayWidth(6);
  customers->FieldByName(QStringLiteral("city"))->SetDisplayWidth(300);
  customers->FieldByName(QStringLiteral("phone"))->SetDisplayWidth(0);
  InsertFields(QStringLiteral("Customers"), {"name", "city", "phone"}, false, false, true);
  const int top = page->TopMargin(), left = page->LeftMargin();
  const std::vector<TjqView*> values = NonBands();
  ASSERT_EQ(values.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(values[i]->Left, left);
    EXPECT_EQ(values[i]->Top, top + int(i) * (8 + values[0]->Height));
    EXPECT_EQ(values[i]->Width, values[0]->Width);
  }
  EXPECT_GT(values[0]->Width, 0);
  const std::vector<TjqBandView*> bands = Bands();
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0]->GetBandType(), btMasterData);
  EXPECT_EQ(bands[0]->Top, top);
  EXPECT_EQ(bands[0]->Top + bands[0]->Height, values[2]->Top + values[2]->Height);
  EXPECT_EQ(bands[0]->FormatStr, QStringLiteral("CustomersData"));
}

TEST_F(InsertFieldsTest, WideFieldsAreSqueezedInsideThePrintableWidth) {
  const QStringList names{"customer_id", "name", "city", "phone", "credit_limit"};
  for (const QString& name : names) customers->FieldByName(name)->SetDisplayWidth(60);
  InsertFields(QStringLiteral("Customers"), names, true, true, false);
  const std::vector<TjqView*> objects = NonBands();
  ASSERT_EQ(objects.size(), 10u);
  EXPECT_TRUE(Bands().empty());
  const int left = page->LeftMargin();
  EXPECT_EQ(objects[1]->Left, left);
  EXPECT_LE(objects[9]->Left + objects[9]->Width, page->RightMargin());
  for (size_t i = 0; i < 10; i += 2) {
    SCOPED_TRACE(i);
    EXPECT_EQ(objects[i]->Left, objects[i + 1]->Left);
    EXPECT_LE(objects[i]->Width, objects[i + 1]->Width);
    if (i > 0) {
      EXPECT_GT(objects[i + 1]->Left, objects[i - 1]->Left);
    }
  }
}

TEST_F(InsertFieldsTest, ABrokenReportDataSetAddsNothing) {
  Walker(QStringLiteral("Broken"), nullptr);
  Walker(QStringLiteral("ProductsData"), Table(QStringLiteral("Products"), "products"));
  const int before = page->Count();
  InsertFields(QStringLiteral("Products"), {"name", "price"}, true, true, true);
  EXPECT_EQ(page->Count(), before);
  EXPECT_TRUE(form->UndoList.empty());
  EXPECT_FALSE(report.Modified);
  ASSERT_FALSE(ui.Calls().empty());
  EXPECT_EQ(ui.Calls().back().Text, QStringLiteral("Unable to open dataset Broken."));
  // Without bands no report data set is needed.
  InsertFields(QStringLiteral("Products"), {"name", "price"}, true, true, false);
  EXPECT_EQ(page->Count(), before + 4);
}

TEST_F(InsertFieldsTest, NoFieldChosenOrADialogPageInsertsNothing) {
  InsertFields(QStringLiteral("Customers"), {}, true, true, true);
  EXPECT_EQ(page->Count(), 0);
  EXPECT_TRUE(form->UndoList.empty());
  // On a dialog page the command does not even ask.
  report.Pages->Add();
  report.Pages->Pages(1)->PageKind = ptDialog;
  form->SwitchPage(1);
  bool asked = false;
  const QPointer<QTimer> waiting = WhenShown<TjqInsertFieldsForm>([&](TjqInsertFieldsForm& f) {
    asked = true;
    QTest::mouseClick(f.Button2, Qt::LeftButton);
  });
  form->InsertDBFields();
  QTest::qWait(50);
  EXPECT_FALSE(asked);
  delete waiting.data();
  EXPECT_EQ(report.Pages->Pages(1)->Count(), 0);
}

// The dialog-page window's keys and close button.
TEST_F(DialogsTest, DialogPageWindowCopiesByCtrlCAndStaysOpen) {
  report.Pages->Add();
  TjqPage* dialog = report.Pages->Pages(1);
  dialog->PageKind = ptDialog;
  TjqMemoView* memo = AddMemo(dialog, QStringLiteral("DialogMemo"), 10, 10, 60, 20);
  form->SwitchPage(1);
  ASSERT_NE(form->DialogPageForm, nullptr);
  memo->Selected = 1;
  jqSelectedCount = 1;
  jqClearDesignerClipboard();
  QTest::keyClick(form->DialogPageForm, Qt::Key_C, Qt::ControlModifier);
  ASSERT_NE(jqDesignerClipboard, nullptr);
  EXPECT_EQ(jqDesignerClipboard->size(), 1u);
  form->DialogPageForm->close();
  QApplication::processEvents();
  EXPECT_TRUE(form->DialogPageForm->isVisible());
}

// ---- the colour buttons of the frame and text tools

// Their other-colour dialog closed with OK and no change gives the object its own colour back,
// whatever colour was picked before: the saved report stays as it was, byte for byte, also for
// system colours and a transparent fill.
TEST_F(DialogsTest, OtherColourDialogClosedWithoutChangeKeepsTheColour) {
  QtUiService dialogs;
  TUiServiceScope realDialogs(dialogs);
  enum Target { kFrame, kFill, kFont };
  const struct {
    const char* name;
    TjqTBButton* TjqDesignerForm::*button;
    Target target;
    TColor color;
  } rows[] = {
      {"frame in a colour off the palette", &TjqDesignerForm::ClB3, kFrame, 0x123456},
      {"frame in a system colour", &TjqDesignerForm::ClB3, kFrame, clBtnFace},
      {"frame in a palette colour", &TjqDesignerForm::ClB3, kFrame, clNavy},
      {"transparent fill", &TjqDesignerForm::ClB1, kFill, clTransparent},
      {"fill in a system colour", &TjqDesignerForm::ClB1, kFill, clInfoBk},
      {"text in a system colour", &TjqDesignerForm::ClB2, kFont, clWindowText},
  };
  TjqMemoView* memo = Memo(QStringLiteral("Memo1"), 10, 20, 80, 30);
  memo->FrameTyp = 5;
  memo->FrameWidth = 2.75f;
  memo->FrameStyle = 3;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    switch (row.target) {
      case kFrame:
        memo->FrameColor = row.color;
        break;
      case kFill:
        memo->FillColor = row.color;
        break;
      case kFont:
        memo->Font.SetColor(row.color);
        break;
    }
    Select({memo});
    form->Palette->SelectedColor = clRed;  // picked earlier for something else
    const QByteArray before = SavedForm(report);
    (form.get()->*row.button)->Click();
    ASSERT_TRUE(form->Palette->isVisible());
    bool shown = false;
    const QPointer<QTimer> waiting = WhenShown<QColorDialog>([&](QColorDialog& dialog) {
      shown = true;
      dialog.accept();
    });
    form->Palette->OtherButton->Click();
    delete waiting.data();
    EXPECT_TRUE(shown);
    EXPECT_EQ(SavedForm(report), before);
  }
}

// ---- the page options dialog

class PageOptionsTest : public DialogsTest {
 protected:
  static int CustomIndex() { return jqGlobalPrinter->IndexOfPaper(jqCustomPaper); }
  bool PageOptions(std::function<void(TjqPgoptForm&)> action) {
    WhenShown<TjqPgoptForm>(std::move(action));
    return form->PgB3Click();
  }
};

TEST_F(PageOptionsTest, ValuesGoToThePageAndComeBack) {
  ASSERT_EQ(jqGlobalPrinter->PaperCodes[size_t(CustomIndex())], jqCustomPaper);
  page->PageMargins = {18, 0, 0, 0};
  page->ColumnCount = 2;
  page->ColumnGap = 36;
  page->ChangePaper(9, 0, 0, page->PaperBin, 1);
  const bool confirmed = PageOptions([](TjqPgoptForm& f) {
    EXPECT_EQ(f.Caption(), QStringLiteral("Параметры страницы"));
    EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet1);
    EXPECT_EQ(f.PageControl1->tabText(1), QStringLiteral("Источник"));
    EXPECT_EQ(f.E3->text(), QStringLiteral("5"));
    EXPECT_EQ(f.E7->text(), QStringLiteral("10"));
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("2"));
    EXPECT_TRUE(f.RB2->isChecked());
    EXPECT_TRUE(f.imgLandScape->isVisible());
    EXPECT_FALSE(f.imgPortrait->isVisible());
    // A4: the size edits are empty and off; the custom size turns them on.
    EXPECT_TRUE(f.E1->text().isEmpty());
    EXPECT_FALSE(f.E1->isEnabled());
    EXPECT_FALSE(f.Label2->isEnabled());
    f.ComB1->setCurrentIndex(CustomIndex());
    EXPECT_TRUE(f.E1->isEnabled() && f.E2->isEnabled() && f.Label1->isEnabled());
    f.E1->setText(QStringLiteral("100"));
    f.E2->setText(QStringLiteral("150.5"));
    f.E3->setText(QStringLiteral("10"));
    f.RB1->click();
    EXPECT_TRUE(f.imgPortrait->isVisible());
    EXPECT_EQ(f.BinList->count(), jqGlobalPrinter->BinCount);
    f.CB1->setChecked(true);
    f.CB2->setChecked(true);
    f.CB5->setChecked(true);
    // The down button stops at 0 columns.
    for (int i = 0; i < 3; ++i) Click(f.SB2);
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("0"));
    Click(f.SB1);
    Click(f.SB2);
    QTest::mouseClick(f.Button1, Qt::LeftButton);
  });
  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(report.Modified);
  EXPECT_EQ(page->PaperSize, jqCustomPaper);
  EXPECT_EQ(page->PaperWidth, 1000);
  EXPECT_EQ(page->PaperHeight, 1505);
  EXPECT_EQ(page->PaperOrientation, 0);
  EXPECT_EQ(page->PageMargins.Left, 36);
  EXPECT_EQ(page->ColumnGap, 36);
  EXPECT_EQ(page->ColumnCount, 0);
  EXPECT_TRUE(page->PrintToPrevPage);
  EXPECT_FALSE(page->WithinMargins);
  EXPECT_TRUE(form->UnlimitedHeight);
  // Shown again as entered, with the decimal comma.
  PageOptions([](TjqPgoptForm& f) {
    EXPECT_EQ(f.E1->text(), QStringLiteral("100"));
    EXPECT_EQ(f.E2->text(), QStringLiteral("150,5"));
    EXPECT_EQ(f.E3->text(), QStringLiteral("10"));
    EXPECT_TRUE(f.E1->isEnabled());
    QTest::mouseClick(f.Button2, Qt::LeftButton);
  });
}

TEST_F(PageOptionsTest, DoubleClickOnAnEmptyReportPageOpensThem) {
  bool shown = false;
  const QPointer<QTimer> waiting = WhenShown<TjqPgoptForm>([&](TjqPgoptForm& f) {
    shown = true;
    QTest::mouseClick(f.Button2, Qt::LeftButton);
  });
  QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(300, 300));
  QTest::qWait(50);
  delete waiting.data();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(report.Modified);
}

// A bad number names its field, keeps the dialog open and changes nothing.
TEST_F(PageOptionsTest, BadNumbersKeepTheDialogOpenAndThePageAsItWas) {
  struct Row {
    const char* name;
    QLineEdit* TjqPgoptForm::*edit;
    const char* text;
    bool custom;
    const char* field;
  };
  const Row rows[] = {
      {"margin that is no number", &TjqPgoptForm::E3, "abc", false, "Левое, мм"},
      {"negative bottom margin", &TjqPgoptForm::E6, "-2", false, "Нижнее, мм"},
      {"gap that is no number", &TjqPgoptForm::E7, "x", false, "Промежуток, мм"},
      {"custom width that is no number", &TjqPgoptForm::E1, "wide", true, "Ширина, мм"},
      {"fractional column count", &TjqPgoptForm::Edit1, "1,5", false, "Количество"},
      // What no paper holds: the surface would spend minutes on the columns.
      {"a million columns", &TjqPgoptForm::Edit1, "1000000", false, "Количество"},
      {"twenty million columns", &TjqPgoptForm::Edit1, "20000000", false, "Количество"},
      {"left margin wider than the paper", &TjqPgoptForm::E3, "300", false, "Левое, мм"},
      {"right margin meeting the left", &TjqPgoptForm::E5, "206", false, "Правое, мм"},
      {"bottom margin meeting the top", &TjqPgoptForm::E6, "1e30", false, "Нижнее, мм"},
      {"gap wider than the paper", &TjqPgoptForm::E7, "1000", false, "Промежуток, мм"},
      {"six-metre custom width", &TjqPgoptForm::E1, "6000", true, "Ширина, мм"},
      {"custom width of nothing", &TjqPgoptForm::E1, "0", true, "Ширина, мм"},
  };
  page->PageMargins = {18, 18, 18, 18};
  const TjqPageMargins margins = page->PageMargins;
  const qint32 paper = page->PaperSize;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t calls = ui.Calls().size();
    bool stayedOpen = false;
    const bool confirmed = PageOptions([&](TjqPgoptForm& f) {
      if (row.custom) {
        f.ComB1->setCurrentIndex(CustomIndex());
        f.E2->setText(QStringLiteral("200"));
      }
      f.E4->setText(QStringLiteral("7"));
      (f.*row.edit)->setText(QString::fromUtf8(row.text));
      QTest::mouseClick(f.Button1, Qt::LeftButton);
      Later([&] {
        stayedOpen = f.isVisible();
        EXPECT_TRUE((f.*row.edit)->hasFocus() || !f.isActiveWindow());
        QTest::mouseClick(f.Button2, Qt::LeftButton);
      });
    });
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(ui.Calls().size(), calls + 1);
    EXPECT_TRUE(ui.Calls().back().Text.contains(QString::fromUtf8(row.field)))
        << ui.Calls().back().Text.toStdString();
    EXPECT_TRUE(page->PageMargins == margins);
    EXPECT_EQ(page->PaperSize, paper);
    EXPECT_EQ(page->ColumnCount, 1);
    EXPECT_FALSE(report.Modified);
  }
  // Put right, the same dialog is accepted.
  const bool confirmed = PageOptions([&](TjqPgoptForm& f) {
    f.E3->setText(QStringLiteral("abc"));
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    Later([&] {
      f.E3->setText(QStringLiteral("2,5"));
      QTest::mouseClick(f.Button1, Qt::LeftButton);
    });
  });
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(page->PageMargins.Left, 9);
}

// The largest numbers the paper holds are taken, and the surface draws them at once.
TEST_F(PageOptionsTest, ColumnsUpToThePrintableWidthAreTaken) {
  page->PageMargins = {18, 18, 18, 18};
  page->ChangePaper(9, 0, 0, page->PaperBin, 0);
  const int printable = page->RightMargin() - page->LeftMargin();
  ASSERT_GT(printable, 100);
  const bool confirmed = PageOptions([&](TjqPgoptForm& f) {
    f.Edit1->setText(QString::number(printable));
    f.E7->setText(QStringLiteral("0"));
    QTest::mouseClick(f.Button1, Qt::LeftButton);
  });
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(page->ColumnCount, printable);
  QElapsedTimer timer;
  timer.start();
  form->RepaintPage();
  EXPECT_FALSE(surface->Image().isNull());
  EXPECT_LT(timer.elapsed(), 20000);
  // Two columns may have a gap that leaves each one pixel.
  const bool gapped = PageOptions([&](TjqPgoptForm& f) {
    f.Edit1->setText(QStringLiteral("2"));
    f.E7->setText(jqPixelsToMmText(printable - 2));
    QTest::mouseClick(f.Button1, Qt::LeftButton);
  });
  EXPECT_TRUE(gapped);
  EXPECT_EQ(page->ColumnCount, 2);
  EXPECT_LE(page->ColumnGap, printable - 2);
}

// OK without a change keeps the page and the whole saved report byte for byte: also values the
// dialog's four digits of millimetres cannot show exactly, a paper and a source this printer does
// not list, and a printer the machine does not have.
TEST_F(PageOptionsTest, OkWithoutAChangeKeepsTheReportAsItWas) {
  struct Row {
    const char* name;
    qint32 paper, width, height;
    quint8 orientation;
    qint32 bin;
    TjqPageMargins margins;
    qint32 columns, gap;
    bool withinMargins, toPrevPage, unlimitedHeight;
  };
  // clang-format off
  const Row rows[] = {
      {"defaults", 9, 0, 0, 0, 0xFFFF, {0, 0, 0, 0}, 1, 0, true, false, false},
      {"landscape A4 with fractional margins", 9, 0, 0, 1, 0xFFFF, {37, 11, 53, 7}, 3, 13,
       false, true, true},
      {"custom paper in tenths of a millimetre", jqCustomPaper, 1234, 2977, 0, 0xFFFF,
       {19, 23, 29, 31}, 2, 5, true, false, false},
      {"custom paper and margins beyond four digits", jqCustomPaper, 32767, 12345, 1, 0xFFFF,
       {4441, 1333, 1001, 2999}, 2, 3609, true, true, false},
      {"margins and gap beyond four digits", jqCustomPaper, 30000, 20000, 0, 0xFFFF,
       {4441, 3599, 1001, 2999}, 2, 3609, true, false, false},
      {"a paper the printer does not list", 300, 1050, 1480, 0, 0xFFFF, {1, 2, 3, 4}, 1, 0,
       true, false, true},
      {"a source the printer does not list", 9, 0, 0, 0, 77, {0, 0, 0, 0}, 0, 0, true, false,
       false},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      TjqPage* source = report.Pages->Pages(0);
      source->ChangePaper(row.paper, row.width, row.height, row.bin, row.orientation);
      source->PageMargins = row.margins;
      source->ColumnCount = row.columns;
      source->ColumnGap = row.gap;
      source->WithinMargins = row.withinMargins;
      source->PrintToPrevPage = row.toPrevPage;
      report.PrinterName = QStringLiteral("Принтер, которого здесь нет");
      TMemoryStream stream;
      report.SaveToStream(stream);
      stream.SetPosition(0);
      ASSERT_TRUE(report.LoadFromStream(stream, TjqLoadOrigin::External));
    }
    form->UnlimitedHeight = row.unlimitedHeight;
    form->SwitchPage(0);
    const QByteArray before = SavedForm(report);
    QString refused;  // what the dialog said when it refused a value
    const size_t calls = ui.Calls().size();
    const bool confirmed = PageOptions([&](TjqPgoptForm& f) {
      QTest::mouseClick(f.Button1, Qt::LeftButton);
      // A refused value is told once the dialog asked whether it may close.
      Later([&, dialog = QPointer<TjqPgoptForm>(&f)] {
        if (!dialog || ui.Calls().size() == calls) return;
        refused = ui.Calls().back().Text;
        QTest::mouseClick(dialog->Button2, Qt::LeftButton);
      });
    });
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
    EXPECT_EQ(SavedForm(report), before);
    const TjqPage* kept = report.Pages->Pages(0);
    EXPECT_EQ(kept->PaperSize, row.paper);
    if (row.paper == jqCustomPaper) {
      EXPECT_EQ(kept->PaperWidth, row.width);
      EXPECT_EQ(kept->PaperHeight, row.height);
    }
    EXPECT_EQ(kept->PaperOrientation, row.orientation);
    EXPECT_EQ(kept->PaperBin, row.bin);
    EXPECT_TRUE(kept->PageMargins == row.margins);
    EXPECT_EQ(kept->ColumnCount, row.columns);
    EXPECT_EQ(kept->ColumnGap, row.gap);
    EXPECT_EQ(form->UnlimitedHeight, row.unlimitedHeight);
  }
}

// A stored form holding numbers no page holds loads bounded, and the user is told.
TEST_F(PageOptionsTest, StoredFormsLoadWithTheBoundsApplied) {
  // A report of its own: the designer keeps showing its own.
  TjqScopedValue<TjqReport*> keepReport(jqCurReport);
  TjqScopedValue<TjqPage*> keepPage(jqCurPage);
  TjqReport stored;
  stored.Pages->Add();
  TjqPage* source = stored.Pages->Pages(0);
  source->PageMargins = {18, 18, 18, 100000};
  source->ColumnCount = 20000000;
  source->ColumnGap = -5;
  TMemoryStream stream;
  stored.SaveToStream(stream);
  stream.SetPosition(0);
  const size_t calls = ui.Calls().size();
  ASSERT_TRUE(stored.LoadFromStream(stream, TjqLoadOrigin::External));
  TjqPage* loaded = stored.Pages->Pages(0);
  const int printable = loaded->RightMargin() - loaded->LeftMargin();
  EXPECT_EQ(loaded->ColumnCount, printable);
  EXPECT_EQ(loaded->ColumnGap, 0);
  EXPECT_LT(loaded->PageMargins.Bottom, loaded->PageGeometry.PageHeight);
  EXPECT_EQ(loaded->PageMargins.Left, 18);
  ASSERT_EQ(ui.Calls().size(), calls + 1);
  const QString notice = ui.Calls().back().Text;
  EXPECT_TRUE(notice.contains(QStringLiteral("Columns")) &&
              notice.contains(QStringLiteral("BottomMargin")) &&
              notice.contains(QStringLiteral("ColumnGap")) &&
              !notice.contains(QStringLiteral("LeftMargin")))
      << notice.toStdString();
  // A sound form loads without a word.
  TMemoryStream again;
  stored.SaveToStream(again);
  again.SetPosition(0);
  ASSERT_TRUE(stored.LoadFromStream(again, TjqLoadOrigin::External));
  EXPECT_EQ(ui.Calls().size(), calls + 1);
}

// ---- the template dialogs

class TemplatesTest : public DialogsTest {
 protected:
  TemplatesTest() {
    folder = dir.filePath(QStringLiteral("templates"));
    QDir().mkpath(folder);
    jqTemplateFolder = folder;
  }
  // A template of two pages (a memo on the first) with a description and, optionally, a
  // picture, written by the engine.
  QString WriteTemplate(const QString& path, const QString& description, bool picture) {
    TjqReport source;
    source.Pages->Add();
    source.Pages->Add();
    AddMemo(source.Pages->Pages(0), QStringLiteral("TemplateMemo"), 8, 8, 80, 20);
    TStringList lines;
    for (const QString& line : description.split(u'\n')) lines.Add(line);
    TPicture image;
    if (picture) {
      QImage pixels(8, 6, QImage::Format_RGB32);
      pixels.fill(Qt::red);
      auto bitmap = std::make_unique<TBitmap>();
      bitmap->SetImage(pixels);
      image.SetGraphic(std::move(bitmap));
    }
    source.SaveTemplate(path, lines, &image);
    jqCurReport = &report;
    return path;
  }
  // Pages, objects and dictionary as the report form holds them (the report's own header carries
  // the time of saving).
  QByteArray ReportBytes() {
    TMemoryStream stream;
    stream.SetUtf8Strings(true);
    report.Pages->SaveToStream(stream);
    return stream.Bytes();
  }
  QString folder;
};

TEST_F(TemplatesTest, NewReportFromAChosenTemplate) {
  WriteTemplate(folder + QStringLiteral("/Invoice.jqt"), QStringLiteral("Счёт\nс итогом"), true);
  WriteTemplate(folder + QStringLiteral("/Plain.jqt"), QStringLiteral("Простой"), false);
  QDir(folder).mkdir(QStringLiteral("Folder.jqt"));
  QFile other(folder + QStringLiteral("/notes.txt"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();
  Memo(QStringLiteral("Old1"), 10, 10, 50, 20);
  Select({page->Objects(0)});
  form->RecordUndo(ukEdit);
  form->SetModified(false);
  ASSERT_FALSE(form->UndoList.empty());

  WhenShown<TjqTemplForm>([this](TjqTemplForm& f) {
    EXPECT_EQ(f.Caption(), QStringLiteral("Новый отчет"));
    // The blank report comes first and is chosen; the templates follow by name.
    EXPECT_EQ(Items(f.LB1), (QStringList{"Пустой отчет", "Invoice", "Plain"}));
    EXPECT_TRUE(f.Button1->isEnabled());
    EXPECT_EQ(f.Memo1->toPlainText(), jqLoadStr(53325));
    f.LB1->clearSelection();
    EXPECT_FALSE(f.Button1->isEnabled());
    f.LB1DblClick();  // nothing selected: nothing happens
    EXPECT_EQ(f.ModalResult(), mrNone);
    f.LB1->item(2)->setSelected(true);
    EXPECT_TRUE(f.Button1->isEnabled());
    EXPECT_EQ(f.Memo1->toPlainText(), QStringLiteral("Простой"));
    EXPECT_TRUE(f.Image1->pixmap().isNull()) << "no picture, empty frame";
    f.LB1->clearSelection();
    f.LB1->item(1)->setSelected(true);
    EXPECT_EQ(f.Memo1->toPlainText(), QStringLiteral("Счёт\nс итогом"));
    EXPECT_EQ(f.Image1->pixmap().size(), QSize(8, 6));
    // Only the description and picture were read.
    EXPECT_EQ(report.Pages->Count(), 1);
    EXPECT_EQ(page->Objects(0)->Name, QStringLiteral("Old1"));
    f.LB1DblClick();
  });
  form->N23Click();
  ASSERT_EQ(report.Pages->Count(), 2);
  ASSERT_EQ(report.Pages->Pages(0)->Count(), 1);
  EXPECT_EQ(report.Pages->Pages(0)->Objects(0)->Name, QStringLiteral("TemplateMemo"));
  EXPECT_EQ(form->DocumentName, jqLoadStr(55209));
  EXPECT_EQ(form->EditedPage, report.Pages->Pages(0));
  EXPECT_TRUE(form->UndoList.empty());
  EXPECT_TRUE(ui.Calls().empty()) << "an unmodified report is replaced without a question";
}

// No template needs to ship: the dialog's blank entry starts an empty report of one page.
TEST_F(TemplatesTest, TheBlankEntryStartsAnEmptyReport) {
  Memo(QStringLiteral("Old1"), 10, 10, 50, 20);
  report.Pages->Add();
  form->SetDocumentName(QStringLiteral("/reports/old.jqf"));
  form->SetModified(false);
  WhenShown<TjqTemplForm>([](TjqTemplForm& f) {
    ASSERT_EQ(f.LB1->count(), 1) << "an empty template folder";
    QTest::mouseClick(f.Button1, Qt::LeftButton);
  });
  form->N23Click();
  ASSERT_EQ(report.Pages->Count(), 1);
  EXPECT_EQ(report.Pages->Pages(0)->Count(), 0);
  EXPECT_EQ(form->EditedPage, report.Pages->Pages(0));
  EXPECT_NE(form->DocumentName, QStringLiteral("/reports/old.jqf"));
  EXPECT_FALSE(report.Modified);
  EXPECT_TRUE(ui.Calls().empty());
}

TEST_F(TemplatesTest, AModifiedReportIsAskedForFirst) {
  Memo(QStringLiteral("Old1"), 10, 10, 50, 20);
  form->SetModified(true);
  bool shown = false;
  // Cancel: no template dialog at all.
  ui.Queue(TUiAnswer::Button(IDCANCEL));
  const QPointer<QTimer> waiting = WhenShown<TjqTemplForm>([&](TjqTemplForm& f) {
    shown = true;
    QTest::mouseClick(f.Button2, Qt::LeftButton);
  });
  form->N23Click();
  EXPECT_FALSE(shown);
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Caption, QStringLiteral("Подтверждение"));
  EXPECT_TRUE(ui.Calls()[0].Text.startsWith(QStringLiteral("Сохранить изменения в ")));
  // No: the dialog comes; cancelling it keeps the report.
  ui.Queue(TUiAnswer::Button(IDNO));
  form->N23Click();
  EXPECT_TRUE(shown);
  delete waiting.data();
  EXPECT_EQ(page->Objects(0)->Name, QStringLiteral("Old1"));
  EXPECT_TRUE(report.Modified);
}

TEST_F(TemplatesTest, ADamagedTemplateLeavesTheReportAsItWas) {
  const QString good =
      WriteTemplate(folder + QStringLiteral("/Good.jqt"), QStringLiteral("x"), true);
  QFile file(good);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  file.close();
  // The pages are cut short; description and picture still read.
  QFile broken(folder + QStringLiteral("/Broken.jqt"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write(bytes.left(bytes.size() - 40));
  broken.close();
  ASSERT_TRUE(QFile::remove(good));
  Memo(QStringLiteral("Old1"), 10, 10, 50, 20);
  report.Pages->Add();
  form->SetDocumentName(QStringLiteral("/reports/old.jqf"));
  form->SetModified(false);
  const QByteArray before = ReportBytes();
  WhenShown<TjqTemplForm>([](TjqTemplForm& f) {
    f.LB1->clearSelection();
    f.LB1->item(1)->setSelected(true);
    EXPECT_EQ(f.Memo1->toPlainText(), QStringLiteral("x"));
    QTest::mouseClick(f.Button1, Qt::LeftButton);
  });
  form->N23Click();
  ASSERT_EQ(ui.Calls().size(), 1u) << "the failure is shown";
  EXPECT_FALSE(ui.Calls()[0].Text.isEmpty());
  const QByteArray after = ReportBytes();
  EXPECT_EQ(after, before);
  EXPECT_EQ(report.Pages->Count(), 2);
  EXPECT_EQ(form->DocumentName, QStringLiteral("/reports/old.jqf"));
  EXPECT_FALSE(report.Modified);
  EXPECT_NE(form->EditedPage, nullptr);
}

TEST_F(TemplatesTest, AnEmptyFolderSettingListsTheProgramsFolder) {
  jqTemplateFolder.clear();
  const QString name =
      QStringLiteral("QuarnelDialogsTest%1").arg(QCoreApplication::applicationPid());
  const QString path = QCoreApplication::applicationDirPath() + u'/' + name + ".jqt";
  WriteTemplate(path, QStringLiteral("beside the program"), false);
  QStringList listed;
  WhenShown<TjqTemplForm>([&](TjqTemplForm& f) {
    listed = Items(f.LB1);
    QTest::mouseClick(f.Button2, Qt::LeftButton);
  });
  form->N23Click();
  QFile::remove(path);
  EXPECT_TRUE(listed.contains(name));
  EXPECT_EQ(report.Pages->Count(), 1);
}

TEST_F(TemplatesTest, SaveAsTemplateWritesDescriptionPictureAndPages) {
  Memo(QStringLiteral("Kept"), 10, 10, 50, 20);
  const QString bmp = dir.filePath(QStringLiteral("logo.bmp"));
  {
    TPicture logo;
    QImage pixels(5, 4, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(pixels);
    logo.SetGraphic(std::move(bitmap));
    logo.SaveToFile(bmp);
  }
  ui.Queue(TUiAnswer::File(bmp));
  WhenShown<TjqTemplNewForm>([](TjqTemplNewForm& f) {
    EXPECT_EQ(f.Caption(), QStringLiteral("Новый шаблон"));
    f.Memo1->setPlainText(QStringLiteral("Отчёт о продажах\nпо месяцам"));
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_EQ(f.Image1->pixmap().size(), QSize(5, 4));
    QTest::mouseClick(f.Button2, Qt::LeftButton);
  });
  // The template folder takes the file; its extension becomes ".jqt".
  EXPECT_TRUE(form->SaveAsTemplate(QStringLiteral("/elsewhere/sales.jqf")));
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].File.Filter, QStringLiteral("Рисунок ВМР (*.bmp)|*.bmp"));
  const QString saved = folder + QStringLiteral("/sales.jqt");
  ASSERT_TRUE(QFile::exists(saved));
  TjqReport check;
  TStringList description;
  TPicture picture;
  check.LoadTemplate(saved, description, false, &picture);
  jqCurReport = &report;
  EXPECT_EQ(description.Count(), 2);
  EXPECT_EQ(description.Get(1), QStringLiteral("по месяцам"));
  EXPECT_EQ(picture.Width(), 5);
  check.LoadTemplate(saved, description, true, nullptr);
  jqCurReport = &report;
  ASSERT_EQ(check.Pages->Count(), 1);
  EXPECT_EQ(check.Pages->Pages(0)->Objects(0)->Name, QStringLiteral("Kept"));

  // Without a folder the name stays where it was chosen; Cancel writes nothing.
  jqTemplateFolder.clear();
  const QString elsewhere = dir.filePath(QStringLiteral("other.jqf"));
  WhenShown<TjqTemplNewForm>(
      [](TjqTemplNewForm& f) { QTest::mouseClick(f.Button3, Qt::LeftButton); });
  EXPECT_FALSE(form->SaveAsTemplate(elsewhere));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.jqt"))));
  WhenShown<TjqTemplNewForm>(
      [](TjqTemplNewForm& f) { QTest::mouseClick(f.Button2, Qt::LeftButton); });
  EXPECT_TRUE(form->SaveAsTemplate(elsewhere));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("other.jqt"))));
}

// ---- the string-list editor and the about box

TEST_F(DialogsTest, LinesEditorHandsBackTextAndModifiedFlag) {
  TjqLinesEditorForm editor;
  EXPECT_EQ(editor.Caption(), QStringLiteral("Редактор строк"));
  editor.SetText(QStringLiteral("a\nb"));
  WhenShown<TjqLinesEditorForm>([](TjqLinesEditorForm& f) { Click(f.OkBtn); });
  EXPECT_EQ(editor.ShowModal(), mrOk);
  EXPECT_FALSE(editor.Modified());

  WhenShown<TjqLinesEditorForm>([](TjqLinesEditorForm& f) {
    f.M1->setFocus();
    f.M1->selectAll();
    Click(f.CutBtn);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\nb"));
    EXPECT_TRUE(f.M1->toPlainText().isEmpty());
    QTest::keyClicks(f.M1, QStringLiteral("c "));
    Click(f.PasteBtn);
    // Ctrl+Enter accepts without entering a line break.
    QTest::keyClick(f.M1, Qt::Key_Return, Qt::ControlModifier);
  });
  EXPECT_EQ(editor.ShowModal(), mrOk);
  EXPECT_TRUE(editor.Modified());
  EXPECT_EQ(editor.Text(), QStringLiteral("c a\nb"));

  WhenShown<TjqLinesEditorForm>([](TjqLinesEditorForm& f) { Click(f.CancelBtn); });
  EXPECT_EQ(editor.ShowModal(), mrCancel);
}

TEST_F(DialogsTest, AboutBoxOpensItsLinksThroughTheDesktop) {
  WhenShown<TjqAboutForm>([](TjqAboutForm& f) {
    EXPECT_EQ(f.Caption(), QStringLiteral("О программе"));
    // Every text shows whole inside the panel, and every name has its address on its row.
    const QRect inside = f.Panel1->contentsRect();
    for (QLabel* label : f.Panel1->findChildren<QLabel*>()) {
      SCOPED_TRACE(label->objectName().toStdString());
      EXPECT_TRUE(inside.contains(label->geometry())) << label->text().toStdString();
      if (label->pixmap().isNull()) {
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
      }
      EXPECT_LE(label->fontMetrics().height(), label->height());
      if (!label->text().endsWith(u':')) continue;
      bool addressed = false;
      for (QWidget* link : {static_cast<QWidget*>(f.lbUrl), static_cast<QWidget*>(f.lbEMail),
                            static_cast<QWidget*>(f.lbEMail2)})
        addressed = addressed || link->y() == label->y();
      EXPECT_TRUE(addressed) << label->text().toStdString();
    }
    for (QWidget* link : {static_cast<QWidget*>(f.lbUrl), static_cast<QWidget*>(f.lbEMail),
                          static_cast<QWidget*>(f.lbEMail2), static_cast<QWidget*>(f.Image1)}) {
      const QPoint at = link->pos();
      QTest::mousePress(link, Qt::LeftButton, {}, QPoint(3, 3));
      EXPECT_EQ(link->pos(), at + QPoint(1, 1));
      QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(3, 3));
      EXPECT_EQ(link->pos(), at);
    }
    QTest::mouseClick(f.Button1, Qt::LeftButton);
  });
  form->N34Click();
  QStringList opened;
  for (const TUiCall& call : ui.Calls()) {
    if (call.Kind == ucOpenWithDesktop) opened << call.Text;
  }
  EXPECT_EQ(opened, (QStringList{TjqAboutForm::WebAddress,
                                 QStringLiteral("mailto:") + TjqAboutForm::SalesAddress,
                                 QStringLiteral("mailto:") + TjqAboutForm::SupportAddress,
                                 TjqAboutForm::ProductPage}));
}

}  // namespace
}  // namespace quarnel
