// The object editors behind the engine's hooks, the band dialogs, the band-type chooser on the
// band tool, and the restrictions, report-options, picture and attribute dialogs, driven through
// their real widgets with modal loops answered by timers.
#include "designer/object_editors.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "designer/band_editors.h"
#include "designer/combo_edit.h"
#include "designer/expression_builder.h"
#include "designer/highlight_form.h"
#include "designer/insp_form.h"
#include "designer/memo_form.h"
#include "designer/pgopt_form.h"
#include "designer/picture_editor.h"
#include "designer/tests/editing_support.h"
#include "designer/tests/modal_support.h"
#include "engine/files/data_dictionary.h"
#include "engine/model/dataset.h"
#include "platform/db/dataset.h"
#include "platform/ui/form.h"
#include "engine/model/string_table.h"
#include "engine/views/band_view.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/ui/clipboard.h"

namespace quarnel::test {
namespace {

// True when the delegate draws a glyph before the row's text: dark pixels left of x 20.
bool RowHasGlyph(QAbstractItemDelegate* delegate, QAbstractItemModel* model, int row) {
  QImage image(100, 16, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 100, 16);
  option.palette = QApplication::palette();
  option.state = QStyle::State_Enabled;
  delegate->paint(&painter, option, model->index(row, 0));
  painter.end();
  for (int y = 1; y < 15; ++y)
    for (int x = 2; x < 18; ++x)
      if (qGray(image.pixel(x, y)) < 40) return true;
  return false;
}

template <class T>
void AnswerOk(std::function<void(T&)> action = {}) {
  WhenShown<T>([action](T& form) {
    if (action) action(form);
    form.SetModalResult(mrOk);
  });
}

class ObjectEditorsTest : public EditingTestBase {
 protected:
  TjqPictureView* Picture(const QString& name) {
    auto picture = std::make_unique<TjqPictureView>();
    picture->Name = name;
    picture->SetBounds(300, 300, 60, 60);
    TjqPictureView* result = picture.get();
    page->Add(std::move(picture));
    return result;
  }
  size_t Steps() const { return form->UndoList.size(); }
  void Arm(TjqSpeedButton* tool) {
    QTest::mouseClick(tool, Qt::LeftButton, {}, QPoint(tool->width() / 2, tool->height() / 2));
    ASSERT_TRUE(tool->Down());
  }
  void ClickWithTool(QPoint at) {
    Hover(at);
    Press(at);
    Release(at);
  }
  TjqView* Last() const { return page->Objects(page->Count() - 1); }
  void DoubleClick(QPoint at) {
    QMouseEvent event(QEvent::MouseButtonDblClick, at, surface->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(surface, &event);
  }
};

TEST_F(ObjectEditorsTest, HooksEditTheRightObjectWithOneStep) {
  TjqMemoView* memo = Memo(QStringLiteral("Memo1"), 20, 20, 100, 20);
  TjqMemoView* other = Memo(QStringLiteral("Memo2"), 20, 60, 100, 20);
  Select({memo});

  // Tag: with an object the hook edits that one, without one the selected one.
  AnswerOk<TjqAttrEditorForm>([](TjqAttrEditorForm& f) { f.Edit1->Edit()->setText("[A]"); });
  size_t steps = Steps();
  jqTagEditor(other);
  EXPECT_EQ(other->Tag, QStringLiteral("[A]"));
  EXPECT_EQ(Steps(), steps + 1);
  AnswerOk<TjqAttrEditorForm>([](TjqAttrEditorForm& f) { f.Edit1->Edit()->setText("B"); });
  jqTagEditor(nullptr);
  EXPECT_EQ(memo->Tag, QStringLiteral("B"));
  WhenShown<TjqAttrEditorForm>([](TjqAttrEditorForm& f) { f.SetModalResult(mrCancel); });
  jqTagEditor(nullptr);
  EXPECT_EQ(memo->Tag, QStringLiteral("B"));

  // Font: the dialog's changes reach the selected memos.
  TFontData font = memo->Font.Data();
  font.Name = QStringLiteral("Arial");
  font.Style = fsBold;
  ui.Queue(TUiAnswer::ChosenFont(font));
  Select({memo, other});
  steps = Steps();
  jqFontEditor(nullptr);
  EXPECT_EQ(memo->Font.Name(), QStringLiteral("Arial"));
  EXPECT_EQ(other->Font.Style(), TFontStyles(fsBold));
  EXPECT_EQ(Steps(), steps + 1);

  // Data field: the picked field, brackets included.
  Select({memo});
  AnswerOk<TjqFieldsForm>([](TjqFieldsForm& f) { f.DBField = QStringLiteral("Orders.\"Id\""); });
  jqDataFieldEditor(nullptr);
  EXPECT_EQ(VarToStr(memo->GetPropValue(QStringLiteral("DataField"))),
            QStringLiteral("[Orders.\"Id\"]"));

  // Memo and highlight: their dialogs open for the selected memo.
  bool memoShown = false, highlightShown = false;
  WhenShown<TjqTextEditorBase>([&](TjqTextEditorBase& f) {
    memoShown = true;
    f.SetModalResult(mrCancel);
  });
  jqMemoEditor(nullptr);
  EXPECT_TRUE(memoShown);
  WhenShown<TjqHilightForm>([&](TjqHilightForm& f) {
    highlightShown = true;
    f.SetModalResult(mrCancel);
  });
  jqHighlightEditor(nullptr);
  EXPECT_TRUE(highlightShown);
}

TEST_F(ObjectEditorsTest, RestrictionsMarkModifiedWithoutStep) {
  TjqMemoView* a = Memo(QStringLiteral("Memo1"), 20, 20, 100, 20);
  TjqMemoView* b = Memo(QStringLiteral("Memo2"), 20, 60, 100, 20);
  a->Restrictions = 4;
  Select({a, b});
  form->SetModified(false);
  const size_t steps = Steps();
  AnswerOk<TjqRestrictionsForm>([](TjqRestrictionsForm& f) {
    EXPECT_TRUE(f.Cb3->isChecked());  // preset from the given object
    EXPECT_EQ(f.windowTitle(), jqLoadStr(53260));
    f.Cb3->setChecked(false);
    f.CB6->setChecked(true);
    f.CB7->setChecked(true);
  });
  jqRestrictionsEditor(a);
  EXPECT_EQ(a->Restrictions, 32 + 64);
  EXPECT_EQ(b->Restrictions, 32 + 64);
  EXPECT_TRUE(form->IsModified());
  EXPECT_EQ(Steps(), steps);
  // Cancel changes nothing.
  WhenShown<TjqRestrictionsForm>([](TjqRestrictionsForm& f) { f.Button2->click(); });
  jqRestrictionsEditor(nullptr);
  EXPECT_EQ(a->Restrictions, 96);
  // Contents restricted: the tag editor does not open (a timer would wait forever otherwise).
  a->Restrictions = 4;
  Select({a});
  jqTagEditor(nullptr);
}

// The band's data-set list offers what a band can walk: a database data set over a data set or
// source, a user data set driven by a count; never the empty ones a program keeps on its forms.
TEST_F(ObjectEditorsTest, BandSourcesOfferOnlyWhatABandCanWalk) {
  TForm holder;
  holder.SetName(QStringLiteral("Holder"));
  auto* empty = new TjqDBDataSet(&holder);
  empty->SetName(QStringLiteral("jqDBDataSet1"));
  auto* idle = new TjqUserDataset(&holder);
  idle->SetName(QStringLiteral("jqUserDataset1"));
  auto* counted = new TjqUserDataset(&holder);
  counted->SetName(QStringLiteral("Counted"));
  counted->RangeEnd = reCount;
  counted->RangeEndCount = 3;
  auto* source = new TDataSource(&holder);
  source->SetName(QStringLiteral("Source"));
  auto* linked = new TjqDBDataSet(&holder);
  linked->SetName(QStringLiteral("Linked"));
  linked->SetDataSource(source);
  const QStringList rows = jqBandSourceRows();
  const struct {
    const char* name;
    bool offered;
  } cases[] = {{"jqDBDataSet1", false}, {"jqUserDataset1", false}, {"Counted", true},
               {"Linked", true}};
  for (const auto& c : cases)
    EXPECT_EQ(rows.contains(QStringLiteral("Holder.") + QString::fromLatin1(c.name)), c.offered)
        << c.name << ": " << rows.join(u',').toStdString();
}

TEST_F(ObjectEditorsTest, BandDataSources) {
  TjqBandView* band = Band(QStringLiteral("MasterData1"), btMasterData, 40, 30);
  band->FormatStr = QStringLiteral("12");
  Select({band});
  AnswerOk<TjqBandEditorForm>([](TjqBandEditorForm& f) {
    // "[Нет]" bare, every other row with the data-set picture.
    EXPECT_FALSE(RowHasGlyph(f.LB1->itemDelegate(), f.LB1->model(), 0));
    EXPECT_TRUE(RowHasGlyph(f.LB1->itemDelegate(), f.LB1->model(), 1));
    EXPECT_EQ(f.LB1->sizeHintForRow(0), 16);
    EXPECT_EQ(f.LB1->currentRow(), 1);
    EXPECT_EQ(f.LB1->item(1)->text(), jqLoadStr(55333));
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("12"));
    EXPECT_TRUE(f.Edit1->isEnabled());
    f.LB1->setCurrentRow(0);
    EXPECT_FALSE(f.Edit1->isEnabled());
  });
  const size_t steps = Steps();
  jqDataSourceEditor(nullptr);
  EXPECT_EQ(band->FormatStr, jqLoadStr(55076));
  EXPECT_EQ(Steps(), steps + 1);
  // Enter on the selected band opens the same dialog.
  AnswerOk<TjqBandEditorForm>([](TjqBandEditorForm& f) {
    f.LB1->setCurrentRow(1);
    f.Edit1->setText(QStringLiteral("5"));
  });
  Key(VK_RETURN);
  EXPECT_EQ(band->FormatStr, QStringLiteral("5"));

  // Group header: the condition, with the expression picked by the button.
  TjqBandView* group = Band(QStringLiteral("GroupHeader1"), btGroupHeader, 100, 30);
  group->FormatStr = QStringLiteral("[old]");
  Select({group});
  AnswerOk<TjqGroupEditorForm>([](TjqGroupEditorForm& f) {
    EXPECT_EQ(f.Edit1->Edit()->text(), QStringLiteral("[old]"));
    f.Edit1->Edit()->setText(QStringLiteral("[Orders.\"Customer\"]"));
  });
  jqGroupEditor(nullptr);
  EXPECT_EQ(group->FormatStr, QStringLiteral("[Orders.\"Customer\"]"));

  // Neither a double click that opens nothing nor one that opens a dialog leaves a press to
  // pass over: the double click's own press was the one.
  TjqBandView* header = Band(QStringLiteral("DetailHeader1"), btDetailHeader, 200, 30);
  header->FormatStr = QStringLiteral("x");
  Select({header});
  DoubleClick({20, 210});
  EXPECT_EQ(header->FormatStr, QStringLiteral("x"));
  EXPECT_FALSE(surface->SkipNextDown);
  Select({group});
  WhenShown<TjqGroupEditorForm>([](TjqGroupEditorForm& f) { f.SetModalResult(mrCancel); });
  DoubleClick({20, 110});
  EXPECT_FALSE(surface->SkipNextDown);
}

// The mouse as the user works it: press, release, double click, release; after the editor
// the next click and the next drawn line reach the page.
TEST_F(ObjectEditorsTest, ClickAfterDoubleClickReachesThePage) {
  TjqMemoView* first = Memo(QStringLiteral("Memo1"), 20, 20, 100, 20);
  TjqMemoView* second = Memo(QStringLiteral("Memo2"), 20, 80, 100, 20);
  const auto selectedMarked = [this] {
    int marked = 0;
    for (TjqView* v : page->ObjectPointers()) marked += v->Selected ? 1 : 0;
    return marked;
  };
  const struct {
    const char* name;
    QPoint at;  // where the double click lands
    std::function<void()> answer;
  } rows[] = {
      {"object editor",
       {60, 30},
       [] {
         WhenShown<TjqTextEditorBase>([](TjqTextEditorBase& f) { f.SetModalResult(mrCancel); });
       }},
      {"page options",
       {400, 400},
       [] { WhenShown<TjqPgoptForm>([](TjqPgoptForm& f) { f.SetModalResult(mrCancel); }); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Hover(row.at);
    Press(row.at);
    Release(row.at);
    row.answer();
    DoubleClick(row.at);
    Release(row.at);
    // The next click selects the object under it.
    Hover({60, 90});
    Press({60, 90});
    Release({60, 90});
    EXPECT_TRUE(second->Selected);
    EXPECT_FALSE(first->Selected);
    EXPECT_EQ(jqSelectedCount, 1);
  }

  // The line tool right after a double click draws the dragged line, selected alone.
  WhenShown<TjqTextEditorBase>([](TjqTextEditorBase& f) { f.SetModalResult(mrCancel); });
  Press({60, 90});
  Release({60, 90});
  DoubleClick({60, 90});
  Release({60, 90});
  Arm(form->OB6);
  const int before = page->Count();
  Drag({200, 300}, {320, 300});
  ASSERT_EQ(page->Count(), before + 1);
  TjqView* line = Last();
  EXPECT_EQ(line->ClassName(), QStringLiteral("TjqLineView"));
  EXPECT_EQ(QRect(line->Left, line->Top, line->Width, line->Height), QRect(200, 300, 120, 0));
  EXPECT_EQ(jqSelectedCount, 1);
  EXPECT_EQ(selectedMarked(), 1);
  EXPECT_TRUE(line->Selected);
  // A second line, and a release with no press before it adds nothing.
  Drag({200, 340}, {200, 400});
  ASSERT_EQ(page->Count(), before + 2);
  EXPECT_EQ(QRect(Last()->Left, Last()->Top, Last()->Width, Last()->Height),
            QRect(200, 340, 0, 60));
  EXPECT_EQ(selectedMarked(), 1);
  Release({250, 250});
  EXPECT_EQ(page->Count(), before + 2);
}

// A record count that is no whole number keeps the band dialogs open with their message.
TEST_F(ObjectEditorsTest, BandCountsMustBeWholeNumbers) {
  TjqBandView* data = Band(QStringLiteral("MasterData1"), btMasterData, 40, 30);
  TjqBandView* cross = Band(QStringLiteral("CrossData1"), btCrossData, 0, 30);
  data->FormatStr = QStringLiteral("4");
  cross->FormatStr = QStringLiteral("6");
  const char* const bad[] = {"abc", "-1", "2,5", "99999999999"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    const QString value = QString::fromLatin1(text);
    const size_t calls = ui.Calls().size();
    bool dataOpen = false, crossOpen = false;
    Select({data});
    WhenShown<TjqBandEditorForm>([&](TjqBandEditorForm& f) {
      f.LB1->setCurrentRow(1);
      f.Edit1->setText(value);
      QTest::mouseClick(f.Button1, Qt::LeftButton);
      QTimer::singleShot(10, qApp, [&] {
        dataOpen = f.isVisible();
        QTest::mouseClick(f.Button2, Qt::LeftButton);
      });
    });
    jqDataSourceEditor(nullptr);
    EXPECT_TRUE(dataOpen);
    EXPECT_EQ(data->FormatStr, QStringLiteral("4"));
    Select({cross});
    WhenShown<TjqVBandEditorForm>([&](TjqVBandEditorForm& f) {
      f.CB1->setCurrentIndex(1);
      f.Edit1->setText(value);
      QTest::mouseClick(f.Button1, Qt::LeftButton);
      QTimer::singleShot(10, qApp, [&] {
        crossOpen = f.isVisible();
        QTest::mouseClick(f.Button2, Qt::LeftButton);
      });
    });
    jqCrossDataSourceEditor(nullptr);
    EXPECT_TRUE(crossOpen);
    EXPECT_EQ(cross->FormatStr, QStringLiteral("6"));
    ASSERT_EQ(ui.Calls().size(), calls + 2);
    EXPECT_TRUE(ui.Calls().back().Text.contains(value)) << ui.Calls().back().Text.toStdString();
  }
  // A whole number is taken.
  Select({data});
  AnswerOk<TjqBandEditorForm>([](TjqBandEditorForm& f) {
    f.LB1->setCurrentRow(1);
    f.Edit1->setText(QStringLiteral(" 12 "));
  });
  jqDataSourceEditor(nullptr);
  EXPECT_EQ(data->FormatStr.trimmed(), QStringLiteral("12"));
}

TEST_F(ObjectEditorsTest, CrossBandSources) {
  TjqBandView* master = Band(QStringLiteral("MasterData1"), btMasterData, 40, 30);
  TjqBandView* detail = Band(QStringLiteral("Data1"), btDetailData, 80, 30);
  TjqBandView* cross = Band(QStringLiteral("CrossData1"), btCrossData, 0, 30);
  Band(QStringLiteral("PageHeader1"), btPageHeader, 120, 30);
  (void)master;
  (void)detail;
  cross->FormatStr = QStringLiteral("7");
  Select({cross});
  AnswerOk<TjqVBandEditorForm>([](TjqVBandEditorForm& f) {
    ASSERT_EQ(f.LB1->count(), 2);  // the page header is not listed
    // Bands with the band picture; sources as in the data-band dialog.
    EXPECT_TRUE(RowHasGlyph(f.LB1->itemDelegate(), f.LB1->model(), 0));
    EXPECT_FALSE(RowHasGlyph(f.CB1->itemDelegate(), f.CB1->model(), 0));
    EXPECT_TRUE(RowHasGlyph(f.CB1->itemDelegate(), f.CB1->model(), 1));
    EXPECT_TRUE(f.LB1->item(0)->text().startsWith(QStringLiteral("MasterData1: ")));
    EXPECT_EQ(f.CB1->currentIndex(), 1);
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("7"));
    f.LB1->setCurrentRow(1);
    f.Edit1->setText(QStringLiteral("3"));
    f.StoreValue();
  });
  jqCrossDataSourceEditor(nullptr);
  EXPECT_EQ(cross->FormatStr, QStringLiteral("MasterData1=7;Data1=3;"));
  // Whole entries only: "Data1=" inside "MasterData1=" is not Data1's entry.
  cross->FormatStr = QStringLiteral("MasterData1=4;");
  AnswerOk<TjqVBandEditorForm>([](TjqVBandEditorForm& f) {
    f.LB1->setCurrentRow(1);
    EXPECT_EQ(f.CB1->currentIndex(), 0);
  });
  jqCrossDataSourceEditor(nullptr);
  EXPECT_EQ(cross->FormatStr, QStringLiteral("MasterData1=4;Data1=") + jqLoadStr(55076) + u';');
}

TEST_F(ObjectEditorsTest, CrossBandWithoutListableBandsIsCancelled) {
  Band(QStringLiteral("PageHeader1"), btPageHeader, 40, 30);
  TjqBandView* cross = Band(QStringLiteral("CrossData1"), btCrossData, 0, 30);
  TjqVBandEditorForm dialog;
  EXPECT_EQ(dialog.ShowEditor(cross), mrCancel);
}

TEST_F(ObjectEditorsTest, BandToolAsksTheChooser) {
  form->EditAfterInsert = false;
  form->OnChooseBandType = jqChooseBandTypeByDialog;
  Band(QStringLiteral("PageHeader1"), btPageHeader, 400, 30);
  AnswerOk<TjqBandTypesForm>([](TjqBandTypesForm& f) {
    ASSERT_EQ(f.Buttons.size(), 22u);
    EXPECT_FALSE(f.Buttons[btPageHeader]->isEnabled());
    for (int type : {4, 5, 8, 12, 16, 17, 21}) EXPECT_TRUE(f.Buttons[type]->isEnabled()) << type;
    EXPECT_TRUE(f.Buttons[0]->isChecked());
    EXPECT_EQ(f.ChosenType, 0);
    // Russian captions; the band is still named after its type's name.
    EXPECT_EQ(f.Buttons[btMasterData]->text(), QStringLiteral("Данные первого уровня"));
    f.Buttons[btMasterData]->click();
  });
  Arm(form->OB3);
  ClickWithTool({20, 100});
  auto* band = dynamic_cast<TjqBandView*>(Last());
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->GetBandType(), btMasterData);
  EXPECT_EQ(band->Name, QStringLiteral("MasterData1"));
  // Cancel inserts nothing.
  const int count = page->Count();
  WhenShown<TjqBandTypesForm>([](TjqBandTypesForm& f) { f.SetModalResult(mrCancel); });
  Arm(form->OB3);
  ClickWithTool({20, 200});
  EXPECT_EQ(page->Count(), count);
  // On a page shown by a sub-report, titles, headers and groups are off.
  TjqBandTypesForm chooser;
  chooser.ForSubReportPage = true;
  chooser.Prepare();
  for (int type : {0, 1, 2, 3, 14, 15, 16, 17}) EXPECT_FALSE(chooser.Buttons[type]->isEnabled());
  EXPECT_EQ(chooser.ChosenType, 4);
}

TEST_F(ObjectEditorsTest, ReportOptionsAndRestrictionsDialogs) {
  TjqDocOptForm options;
  options.show();
  ASSERT_EQ(options.LB1->count(), jqGlobalPrinter->PrinterNames.Count());
  EXPECT_EQ(options.LB1->currentRow(), jqGlobalPrinter->SelectedIndex);
  options.hide();
  options.show();
  EXPECT_EQ(options.LB1->count(), jqGlobalPrinter->PrinterNames.Count());
  EXPECT_EQ(options.windowTitle(), jqLoadStr(53370));
  EXPECT_EQ(options.CB2->text(), jqLoadStr(53374));
  // A printer item: the icon 2 pixels in, olive left out, the name 24 pixels in.
  TBitmap item;
  item.SetSize(200, 16);
  item.Canvas().Brush().SetColor(clWhite);
  options.DrawPrinterItem(item.Canvas(), TRect(0, 0, 200, 16), 0);
  EXPECT_EQ(item.Image().pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(item.Image().pixel(2 + 6, 3), qRgb(255, 255, 255));  // the white sheet
  EXPECT_EQ(item.Image().pixel(2 + 3, 9), ColorToQColor(clGray).rgb());
  options.hide();
  // Enter is OK, Escape Cancel.
  for (auto [key, result] :
       {std::pair{Qt::Key_Return, mrOk}, std::pair{Qt::Key_Escape, mrCancel}}) {
    TjqRestrictionsForm dialog;
    WhenShown<TjqRestrictionsForm>(
        [key = key](TjqRestrictionsForm& f) { QTest::keyClick(&f, key); });
    EXPECT_EQ(dialog.ShowModal(), result);
  }
}

class PictureEditorTest : public ObjectEditorsTest {
 protected:
  QString WriteBitmap(int w, int h, const char* name, bool jpeg = false) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(200, 0, 0));
    const QString path = dir.filePath(QLatin1String(name));
    image.save(path, jpeg ? "JPG" : "BMP");
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(PictureEditorTest, LoadClearCancelAndPreview) {
  TjqPictureView* picture = Picture(QStringLiteral("Picture1"));
  Select({picture});
  const QString bmp = WriteBitmap(1000, 10, "wide.bmp");
  const QString jpg = WriteBitmap(50, 50, "small.jpg", true);
  // Cancel after a load leaves the picture untouched.
  ui.Queue(TUiAnswer::File(bmp));
  WhenShown<TjqGEditorForm>([](TjqGEditorForm& f) {
    f.Button3->click();
    EXPECT_FALSE(f.Image1.Empty());
    f.Button2->click();
  });
  jqPictureEditor(nullptr);
  EXPECT_TRUE(picture->Picture().Empty());
  // OK after loading: one step, the picture assigned.
  ui.Queue(TUiAnswer::File(bmp));
  const size_t steps = Steps();
  AnswerOk<TjqGEditorForm>([](TjqGEditorForm& f) {
    f.Button3->click();
    // Larger than the box: stretched over all of it.
    f.PB1Paint();
    EXPECT_EQ(f.PreviewBuffer.Image().pixel(0, 0), qRgb(200, 0, 0));
    EXPECT_EQ(f.PreviewBuffer.Image().pixel(216, 204), qRgb(200, 0, 0));
  });
  jqPictureEditor(nullptr);
  EXPECT_EQ(picture->Picture().Width(), 1000);
  EXPECT_EQ(Steps(), steps + 1);
  // A small JPEG is centred; clear empties the picture.
  ui.Queue(TUiAnswer::File(jpg));
  AnswerOk<TjqGEditorForm>([](TjqGEditorForm& f) {
    EXPECT_EQ(f.Image1.Width(), 1000);
    f.Button3->click();
    ASSERT_EQ(f.Image1.Width(), 50);
    f.PB1Paint();
    const QImage& image = f.PreviewBuffer.Image();
    EXPECT_EQ(image.pixel(0, 0), ColorToQColor(clWindow).rgb());
    EXPECT_EQ(image.pixel(108, 102), image.pixel(83 + 25, 77 + 25));
    EXPECT_NE(image.pixel(108, 102), ColorToQColor(clWindow).rgb());
    EXPECT_EQ(image.pixel(82, 102), ColorToQColor(clWindow).rgb());
    f.Button4->click();
    EXPECT_TRUE(f.Image1.Empty());
  });
  jqPictureEditor(picture);
  EXPECT_TRUE(picture->Picture().Empty());
}

TEST_F(PictureEditorTest, PasteAndBadFile) {
  TjqPictureView* picture = Picture(QStringLiteral("Picture1"));
  Select({picture});
  QImage image(30, 20, QImage::Format_RGB32);
  image.fill(Qt::blue);
  Clipboard().SetImage(image);
  const QString broken = dir.filePath(QStringLiteral("broken.bmp"));
  {
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BM\x10\0\0\0", 6);
  }
  ui.Queue(TUiAnswer::File(broken));
  ui.Queue(TUiAnswer::Button(IDOK));
  AnswerOk<TjqGEditorForm>([](TjqGEditorForm& f) {
    QTest::keyClick(&f, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(f.Image1.Width(), 30);
    f.Button3->click();  // a corrupt file: a message, the pasted picture stays
    EXPECT_EQ(f.Image1.Width(), 30);
  });
  jqPictureEditor(nullptr);
  EXPECT_EQ(picture->Picture().Width(), 30);
  EXPECT_EQ(ui.Calls().back().Kind, ucMessageBox);
}

TEST_F(ObjectEditorsTest, AttributeEditorInsertsExpressionOverSelection) {
  TjqMemoView* memo = Memo(QStringLiteral("Memo1"), 20, 20, 100, 20);
  memo->Tag = QStringLiteral("abcdef");
  Select({memo});
  AnswerOk<TjqAttrEditorForm>([](TjqAttrEditorForm& f) {
    EXPECT_EQ(f.Edit1->Edit()->text(), QStringLiteral("abcdef"));
    f.Edit1->Edit()->setSelection(2, 2);
    WhenShown<TjqExprForm>([](TjqExprForm& e) {
      e.ExprMemo->setPlainText(QStringLiteral("[X]"));
      e.SetModalResult(mrOk);
    });
    f.jqSpeedButton1Click();
    EXPECT_EQ(f.Edit1->Edit()->text(), QStringLiteral("ab[X]ef"));
  });
  jqTagEditor(nullptr);
  EXPECT_EQ(memo->Tag, QStringLiteral("ab[X]ef"));
  // OK with an empty text clears it.
  AnswerOk<TjqAttrEditorForm>([](TjqAttrEditorForm& f) { f.Edit1->Edit()->clear(); });
  jqTagEditor(nullptr);
  EXPECT_EQ(memo->Tag, QString());
}

}  // namespace
}  // namespace quarnel::test
