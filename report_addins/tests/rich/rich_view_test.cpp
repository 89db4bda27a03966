// The rich-text object: its record with the patched end position, bracket expansion and the
// text-only flag, and a view split over several pages showing every character once.
#include "report_addins/rich/rich_view.h"

#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QtEndian>
#include <QtTest/QTest>

#include "components/rich_edit.h"
#include "designer/designer_bitmaps.h"
#include "designer/speed_button.h"
#include "engine/files/design_page.h"
#include "engine/model/model_links.h"
#include "engine/model/scoped_value.h"
#include "engine/model/string_table.h"
#include "engine/script/parser.h"
#include "engine/views/memo_view.h"
#include "platform/db/bde/database.h"
#include "platform/graphics/metafile.h"
#include "platform/richtext/rich_edit.h"
#include "platform/rtl/exceptions.h"
#include "platform/tests/ui/ui_test_support.h"
#include "platform/ui/qt_ui_service.h"
#include "report_addins/editor_glyphs.h"
#include "report_addins/rich/rich_form.h"
#include "report_addins/tests/addins_fixture.h"

namespace quarnel::test {
namespace {

using RichViewTest = AddInsTest;

void SetRtfText(TjqRichView& view, const QString& text) { view.RichControl->SetText(text); }

TEST_F(RichViewTest, RecordRoundTripsAtAnotherPositionAndRefusesABadEnd) {
  NewReport();
  TjqRichView view;
  view.Name = QStringLiteral("Rich1");
  view.SetBounds(10, 10, 200, 40);
  SetRtfText(view, QStringLiteral("First line\r\nSecond line"));
  TMemoryStream record;
  view.SaveToStream(record);
  const QByteArray bytes = record.Bytes();

  // Behind 37 bytes of something else, followed by a marker the reader must land on.
  TMemoryStream larger;
  larger.WriteBytes(QByteArray(37, 'x'));
  view.SaveToStream(larger);
  larger.WriteBytes(QByteArrayLiteral("NEXT"));
  larger.SetPosition(37);
  TjqRichView copy;
  copy.LoadFromStream(larger);
  EXPECT_EQ(larger.Position(), larger.Size() - 4);
  EXPECT_EQ(copy.RichControl->Text(), QStringLiteral("First line\r\nSecond line"));

  // An empty view stores HasText 0 and no RTF.
  TjqRichView empty;
  TMemoryStream e1, e2;
  empty.SaveToStream(e1);
  TjqView& base = empty;
  base.TjqView::SaveToStream(e2);
  EXPECT_EQ(e1.Size(), e2.Size() + 5);

  // End positions before the field, beyond the stream, and inside the next object.
  const qint64 endField = bytes.size() - 4 - view.RichControl->Engine().StreamOut({}).size();
  for (qint32 bad : {0, 3, qint32(bytes.size() + 1), -5}) {
    QByteArray damaged = bytes;
    qToLittleEndian<qint32>(bad, damaged.data() + endField);
    TMemoryStream in;
    in.WriteBytes(damaged);
    in.SetPosition(0);
    TjqRichView target;
    EXPECT_THROW(target.LoadFromStream(in), EReadError) << bad;
  }
}

TEST_F(RichViewTest, ExpandsBracketsOnceAndKeepsTextOnlyLiteral) {
  NewReport();
  struct Case {
    QString text;
    bool textOnly;
    QString expected;
  } cases[] = {
      {QStringLiteral("Sum [1+2] end"), false, QStringLiteral("Sum 3 end")},
      {QStringLiteral("A [1] B [2]"), false, QStringLiteral("A 1 B 2")},
      // A value holding a bracket group is inserted literally.
      {QStringLiteral("X ['[1+1]'] Y"), false, QStringLiteral("X [1+1] Y")},
      {QStringLiteral("Line\r\nNext [5*5]"), false, QStringLiteral("Line\r\nNext 25")},
      {QStringLiteral("Sum [1+2] end"), true, QStringLiteral("Sum [1+2] end")},
  };
  for (const Case& c : cases) {
    TjqRichView view;
    view.SetBounds(0, 0, 300, 40);
    SetRtfText(view, c.text);
    if (c.textOnly) view.SetPropValue(QStringLiteral("TextOnly"), Variant(true));
    EXPECT_EQ(view.GetPropValue(QStringLiteral("TEXTONLY")).AsBoolean(), c.textOnly);
    view.CalcHeight();
    EXPECT_EQ(jqRichWorkControl()->Text(), c.expected) << c.text.toStdString();
    // The view's own text is never changed by expansion.
    EXPECT_EQ(view.RichControl->Text(), c.text);
  }
}

TEST_F(RichViewTest, HeightFollowsTheContent) {
  NewReport();
  TjqRichView view;
  view.SetBounds(0, 0, 300, 40);
  EXPECT_EQ(view.CalcHeight(), 8 + 2 * view.GapY);
  SetRtfText(view, QStringLiteral("one"));
  const int one = view.CalcHeight();
  SetRtfText(view, QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
  const int four = view.CalcHeight();
  EXPECT_GT(one, 8);
  EXPECT_GT(four, 3 * (one - 2 * view.GapY));
}

TEST_F(RichViewTest, SplitOverPagesShowsEveryCharacterOnce) {
  NewReport();
  auto band = std::make_unique<TjqBandView>();
  band->Name = QStringLiteral("Title1");
  band->SetBandType(btReportTitle);
  band->SetBounds(0, 20, 700, 60);
  band->Flags = flStretched;
  Page().Add(std::move(band));
  auto* rich = Place(std::make_unique<TjqRichView>(), QStringLiteral("Rich1"), 10, 22, 300, 50);
  rich->Flags = flStretched;
  QStringList lines;
  for (int i = 1; i <= 150; ++i) lines << QStringLiteral("Line %1 value [%1*2]").arg(i);
  SetRtfText(*rich, lines.join(QStringLiteral("\r\n")));
  QStringList expected;
  for (int i = 1; i <= 150; ++i) expected << QStringLiteral("Line %1 value %2").arg(i).arg(i * 2);

  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  const int pages = report_->PreparedPages->Count();
  EXPECT_GE(pages, 3);
  QString joined;
  int parts = 0;
  for (int p = 0; p < pages; ++p)
    for (TjqView* v : PreparedObjects(p))
      if (auto* r = dynamic_cast<TjqRichView*>(v)) {
        QString part = r->RichControl->Engine().TextRange(0, r->RichControl->GetTextLen());
        joined += part;
        ++parts;
      }
  EXPECT_EQ(parts, pages);
  QString all = expected.join(u'\r');
  EXPECT_EQ(joined.remove(u'\r').toStdString(), all.remove(u'\r').toStdString());
}

TEST_F(RichViewTest, KzExpansionPlacesTheSelectionOnLineKAndKeepsValuesLiteral) {
  NewReport();
  struct Case {
    QString text;
    QString expected;
  } cases[] = {
      // Groups on the first, third and fifth line: the selection moves back one character per
      // line break before it.
      {QStringLiteral("a [1]\r\nb\r\nc [2+2]\r\nd\r\ne [3*3] f"),
       QStringLiteral("a 1\r\nb\r\nc 4\r\nd\r\ne 9 f")},
      // A value holding a group is inserted literally.
      {QStringLiteral("x\r\ny ['[X]'] z"), QStringLiteral("x\r\ny [X] z")},
      // A value naming itself ends after one insertion.
      {QStringLiteral("[Self]"), QStringLiteral("[Self]")},
  };
  const TjqScopedValue<decltype(jqModelLinks.EvaluateBracket)> keep(jqModelLinks.EvaluateBracket);
  jqModelLinks.EvaluateBracket = [](TjqReport*, const QString& inner) {
    if (inner == u"Self") return QStringLiteral("[Self]");
    if (inner == u"'[X]'") return QStringLiteral("[X]");
    return QString::number(jqParser->Evaluate(inner).AsInteger());
  };
  for (const Case& c : cases) {
    TjqKzRichView view;
    view.SetBounds(0, 0, 300, 40);
    view.RichControl->SetText(c.text);
    view.CalcHeight();
    EXPECT_EQ(jqKzRichWorkControl()->Text(), c.expected) << c.text.toStdString();
  }
}

TEST_F(RichViewTest, KzHeightIsZeroForAnEmptyTextAndGrowsWithLines) {
  NewReport();
  TjqKzRichView view;
  view.SetBounds(0, 0, 300, 40);
  EXPECT_EQ(view.CalcHeight(), 0);
  EXPECT_EQ(view.MinHeight(), 8);
  view.RichControl->SetText(QStringLiteral("one"));
  const int one = view.CalcHeight();
  view.RichControl->SetText(QStringLiteral("one\r\ntwo\r\nthree"));
  const int three = view.CalcHeight();
  EXPECT_GT(one, 2 * view.GapY);
  EXPECT_GT(three - 2 * view.GapY, 2 * (one - 2 * view.GapY));
}

// Rows holding dark pixels.
int DarkRows(const QImage& image) {
  int rows = 0;
  for (int y = 0; y < image.height(); ++y) {
    bool dark = false;
    for (int x = 0; x < image.width() && !dark; ++x) dark = qRed(image.pixel(x, y)) < 128;
    rows += dark;
  }
  return rows;
}

TEST_F(RichViewTest, KzPrintsAtThePrinterResolutionAndPreviewsThroughAMetafile) {
  NewReport();
  TjqKzRichView view;
  view.SetBounds(0, 0, 200, 40);
  view.FrameTyp = 0;
  view.RichControl->SetText(QStringLiteral("Printed text"));

  QImage printer(1300, 300, QImage::Format_RGB32);
  printer.fill(Qt::white);
  printer.setDotsPerMeterX(qRound(600 / 0.0254));
  printer.setDotsPerMeterY(qRound(600 / 0.0254));
  {
    TDeviceCanvas canvas(&printer);
    ASSERT_EQ(canvas.PixelsPerInch(), 600);
    view.PrinterOutput = 1;
    view.ScaleX = view.ScaleY = 600.0 / 96.0;
    jqDocMode = 1;
    view.Draw(&canvas);
    jqDocMode = 0;
    view.PrinterOutput = 0;
    canvas.EndDoc();
  }
  view.ScaleX = view.ScaleY = 1;
  const QImage preview = Draw(view, 220, 60, 1);
  const int printedRows = DarkRows(printer);
  const int previewRows = DarkRows(preview);
  EXPECT_GT(previewRows, 4);
  // The same text, six and a quarter times the pixels per inch.
  EXPECT_GT(printedRows, 5 * previewRows);
  EXPECT_LT(printedRows, 8 * previewRows);
}

TEST_F(RichViewTest, EditorsTakeTheTextOverOnOkOnly) {
  NewReport();
  for (bool kz : {false, true}) {
    SCOPED_TRACE(kz);
    TjqRichFormBase* form = jqRichEditorForm(kz);
    ASSERT_NE(form, nullptr);
    std::unique_ptr<TjqRichViewBase> view;
    std::function<QString()> text;
    if (kz) {
      auto v = std::make_unique<TjqKzRichView>();
      v->RichControl->SetText(QStringLiteral("before"));
      text = [p = v.get()] { return p->RichControl->Text(); };
      view = std::move(v);
    } else {
      auto v = std::make_unique<TjqRichView>();
      v->RichControl->SetText(QStringLiteral("before"));
      text = [p = v.get()] { return p->RichControl->Text(); };
      view = std::move(v);
    }
    QTimer::singleShot(0, form, [form] {
      EXPECT_EQ(form->RichEdit1->Text(), QStringLiteral("before"));
      form->RichEdit1->SetText(QStringLiteral("after"));
      form->CancBtn->Click();
    });
    view->ShowEditor();
    EXPECT_EQ(text(), QStringLiteral("before"));
    EXPECT_EQ(form->Caption(), QStringLiteral("Редактор Rich Edit"));
    QTimer::singleShot(0, form, [form] {
      form->RichEdit1->SetText(QStringLiteral("after"));
      // Dropping the left marker 40 pixels in sets a 30-point left indent.
      form->DropMarker(form->LeftInd, 40 + 6 - form->LeftInd->width() / 2);
      EXPECT_EQ(form->RichEdit1->ParagraphAttributes().GetLeftIndent(), 30);
      form->OkBtn->Click();
    });
    view->ShowEditor();
    EXPECT_EQ(text(), QStringLiteral("after"));
    EXPECT_TRUE(form->RichEdit1->Text().isEmpty());
  }
}

TEST_F(RichViewTest, XmlCarriesTheTextAndFlags) {
  NewReport();
  TjqRichView view;
  view.Name = QStringLiteral("Rich1");
  view.Flags = flStretched | flTextOnly;
  view.RichControl->SetText(QStringLiteral("Hi"));
  TMemoryStream xml;
  view.WriteXMLElement(xml);
  const QString text = QString::fromUtf8(xml.Bytes());
  // A length byte 8, "RichEdit", the binary type 10, then the byte count.
  EXPECT_TRUE(text.contains(QStringLiteral("Propdata=\"0852696368456469740A"), Qt::CaseInsensitive))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("StretchMode=\"smMaxHeight\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("AllowExpressions=\"False\"")));
  TjqKzRichView kz;
  kz.Flags = flStretched | flTextOnly;
  TMemoryStream kzXml;
  kz.WriteXMLElement(kzXml);
  EXPECT_FALSE(QString::fromUtf8(kzXml.Bytes()).contains(QStringLiteral("Propdata")));
}

TEST_F(RichViewTest, TextOnlyPopupSwitchesEverySelectedModifiableObject) {
  NewReport();
  TTestDesigner designer;
  designer.EditedPage = &Page();
  const TjqScopedValue<TjqReportDesigner*> keepDesigner(jqCurrentDesigner, &designer);
  auto* first = Place(std::make_unique<TjqRichView>(), QStringLiteral("Rich1"), 0, 0, 100, 40);
  auto* kz = Place(std::make_unique<TjqKzRichView>(), QStringLiteral("KzRich1"), 0, 50, 100, 40);
  auto* locked = Place(std::make_unique<TjqRichView>(), QStringLiteral("Rich2"), 0, 100, 100, 40);
  auto* idle = Place(std::make_unique<TjqRichView>(), QStringLiteral("Rich3"), 0, 150, 100, 40);
  locked->Restrictions = jqrDontModify;
  for (TjqView* v :
       {static_cast<TjqView*>(first), static_cast<TjqView*>(kz), static_cast<TjqView*>(locked)})
    v->Selected = 1;

  const auto command = [](TjqView& view, QMenu& menu) {
    menu.clear();
    view.FillPopupMenu(&menu);
    for (QAction* action : menu.actions())
      if (action->text() == jqLoadStr(55433)) return action;
    return static_cast<QAction*>(nullptr);
  };
  QMenu menu;
  QAction* item = command(*first, menu);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isCheckable());
  EXPECT_FALSE(item->isChecked());
  item->trigger();
  EXPECT_TRUE(first->Flags & flTextOnly);
  EXPECT_TRUE(kz->Flags & flTextOnly);
  EXPECT_FALSE(locked->Flags & flTextOnly) << "restricted from modifying";
  EXPECT_FALSE(idle->Flags & flTextOnly) << "not selected";
  EXPECT_EQ(designer.Changes, 1);

  // The menu of a text-only object shows the mark and switches it off again.
  item = command(*kz, menu);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isChecked());
  item->trigger();
  EXPECT_FALSE(first->Flags & flTextOnly);
  EXPECT_FALSE(kz->Flags & flTextOnly);
  EXPECT_EQ(designer.Changes, 2);
}

TEST_F(RichViewTest, ABlobFieldGivesEachRecordItsText) {
  // Two records whose blob column holds rich text, stored by the control itself.
  QStringList rows;
  for (const QString& text : {QStringLiteral("Первая запись"), QStringLiteral("Second record")}) {
    TRichEdit source;
    source.SetText(text);
    TMemoryStream rtf;
    source.SaveToStream(rtf);
    rows << QStringLiteral("(%1, X'%2')")
                .arg(rows.size() + 1)
                .arg(QString::fromLatin1(rtf.Bytes().toHex()));
  }
  const QString file = scratchDir() + QStringLiteral("/rich_blobs.db");
  QFile::remove(file);
  CreateDatabaseFromScript(file, QStringLiteral("CREATE TABLE docs (id INTEGER, body BLOB);\n"
                                                "INSERT INTO docs VALUES %1;\n")
                                     .arg(rows.join(QStringLiteral(", "))));
  NewReport();
  auto* query = new TQuery(&owner_);
  query->SetName(QStringLiteral("Docs"));
  query->SetDatabaseName(file);
  query->SetSQL(QStringLiteral("SELECT id, body FROM docs ORDER BY id"));
  auto* source = new TjqDBDataSet(&owner_);
  source->SetName(QStringLiteral("DocsDS"));
  source->SetDataSet(query);
  auto band = std::make_unique<TjqBandView>();
  band->Name = QStringLiteral("MasterData1");
  band->SetBandType(btMasterData);
  band->SetBounds(0, 20, 700, 40);
  band->Flags = 0;
  band->FormatStr = QStringLiteral("DocsDS");
  Page().Add(std::move(band));
  auto* rich = Place(std::make_unique<TjqRichView>(), QStringLiteral("Rich1"), 10, 22, 300, 30);
  rich->Memo.Add(QStringLiteral("[Docs.\"body\"]"));

  ASSERT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  QStringList printed;
  for (int p = 0; p < report_->PreparedPages->Count(); ++p)
    for (TjqView* v : PreparedObjects(p))
      if (auto* r = dynamic_cast<TjqRichView*>(v)) printed << r->RichControl->Text();
  EXPECT_EQ(printed,
            QStringList({QStringLiteral("Первая запись"), QStringLiteral("Second record")}));
}

TEST_F(RichViewTest, TheFormReaderGoesOnBehindADamagedEndPosition) {
  NewReport();
  auto* rich = Place(std::make_unique<TjqRichView>(), QStringLiteral("Rich1"), 10, 10, 200, 40);
  SetRtfText(*rich, QStringLiteral("Damaged"));
  auto* memo = Place(std::make_unique<TjqMemoView>(), QStringLiteral("Memo1"), 10, 60, 200, 20);
  memo->Memo.Add(QStringLiteral("After"));
  const QByteArray form = SaveForm();
  // The end position stands just before the rich text.
  const qsizetype rtf = form.indexOf(QByteArrayLiteral("{\\rtf"));
  ASSERT_GT(rtf, 4);
  const qint32 start = qint32(rtf - 4);
  const qint32 memoRecord = qint32(form.indexOf(QByteArrayLiteral("Memo1")));
  ASSERT_GT(memoRecord, rtf);

  struct Row {
    const char* name;
    qint32 endPos;
  };
  const Row rows[] = {
      {"zero", 0},
      {"before the text", start},
      {"negative", -7},
      {"beyond the form", qint32(form.size() + 100)},
      {"inside the next object", memoRecord},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QByteArray damaged = form;
    qToLittleEndian<qint32>(row.endPos, damaged.data() + start);
    ReloadForm(damaged);
    TjqPage& page = Page();
    ASSERT_EQ(page.Count(), 2);
    EXPECT_NE(dynamic_cast<TjqRichView*>(page.Objects(0)), nullptr);
    EXPECT_EQ(page.Objects(1)->Name, QStringLiteral("Memo1"));
    ASSERT_EQ(page.Objects(1)->Memo.Count(), 1);
    EXPECT_EQ(page.Objects(1)->Memo.Get(0), QStringLiteral("After"));
  }
}

// The ruler markers show their characters: where the symbol face lacks one, its drawn picture,
// never a "no glyph" box (which inks all four corners of its ink).
TEST_F(RichViewTest, RulerMarkersShowTheirCharacters) {
  for (bool kz : {false, true}) {
    SCOPED_TRACE(kz ? "over the utility rich edit" : "over the rich edit");
    TjqRichFormBase* form = jqRichEditorForm(kz);
    ASSERT_NE(form, nullptr);
    for (QLabel* marker : {form->FirstInd, form->LeftInd, form->RightInd}) {
      SCOPED_TRACE(marker->objectName().toStdString());
      const QImage image = marker->grab().toImage().convertToFormat(QImage::Format_RGB32);
      QRect ink;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (qGray(image.pixel(x, y)) < 96) ink |= QRect(x, y, 1, 1);
      ASSERT_FALSE(ink.isEmpty());
      const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 96; };
      EXPECT_FALSE(dark(ink.left(), ink.top()) && dark(ink.right(), ink.top()) &&
                   dark(ink.left(), ink.bottom()) && dark(ink.right(), ink.bottom()))
          << "a box";
      EXPECT_GE(ink.height(), 3);
    }
  }
}

TEST_F(RichViewTest, EditorToolButtonsShowGlyphs) {
  for (bool kz : {false, true}) {
    SCOPED_TRACE(kz ? "over the utility rich edit" : "over the rich edit");
    TjqRichFormBase* form = jqRichEditorForm(kz);
    ASSERT_NE(form, nullptr);
    for (TjqSpeedButton* button :
         {form->OpenButton, form->SaveButton, form->UndoButton, form->SpeedButton1,
          form->SpeedButton2, form->BoldButton, form->ItalicButton, form->UnderlineButton,
          form->LeftAlign, form->CenterAlign, form->RightAlign, form->BulletsButton, form->HelpBtn,
          form->CancBtn, form->OkBtn}) {
      SCOPED_TRACE(button->objectName().toStdString());
      EXPECT_TRUE(button->Caption().isEmpty());
      EXPECT_FALSE(button->GetGlyph().Image().isNull());
    }
    // Buttons that do what a designer button does look like it.
    EXPECT_EQ(form->BoldButton->GetGlyph().Image().convertToFormat(QImage::Format_RGB32),
              jqToolGlyph(QStringLiteral("FnB1")));
    EXPECT_EQ(form->UndoButton->GetGlyph().Image().convertToFormat(QImage::Format_RGB32),
              jqToolGlyph(QStringLiteral("UndoB")));
  }
}

// The font dialog of the editors starts from the selection (Arial bold 14, set with the tool
// bar) and sets its colour on the selected text, or on what is typed next when nothing is
// selected; the text around keeps its own.
TEST_F(RichViewTest, FontDialogStartsFromTheSelectionAndSetsItsColour) {
  QtUiService qt;
  TUiServiceScope real(qt);
  for (bool kz : {false, true}) {
    SCOPED_TRACE(kz ? "over the utility rich edit" : "over the rich edit");
    TjqRichFormBase* form = jqRichEditorForm(kz);
    ASSERT_NE(form, nullptr);
    TKzRichEdit& edit = *form->RichEdit1;
    // A text as a report keeps it: Arial, the middle word bold at 14 points.
    TMemoryStream source;
    source.WriteBytes(
        QByteArrayLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                          "\\f0\\fs20 Plain \\b\\fs28 Bold\\b0\\fs20  tail\\par}"));
    source.SetPosition(0);
    edit.Lines().LoadFromStream(source);
    form->show();
    struct Row {
      const char* name;
      int selStart, selLength;
      const char* colourName;
      TColor colour;
    } rows[] = {{"the selection", 6, 4, "Красный", clRed},
                {"no selection", 15, 0, "Синий", clBlue}};
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      edit.SetSelStart(row.selStart);
      edit.SetSelLength(row.selLength);
      QFont shown;
      test::WhenModal<QFontDialog>([&](QFontDialog* dialog) {
        shown = dialog->currentFont();
        auto* box = dialog->findChild<QComboBox*>(QStringLiteral("Color"));
        if (!box) {
          ADD_FAILURE() << "no colour box";
          dialog->reject();
          return;
        }
        box->setCurrentIndex(box->findText(QString::fromUtf8(row.colourName)));
        dialog->accept();
      });
      QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
      if (row.selLength > 0) {
        EXPECT_EQ(shown.family().toStdString(),
                  QFontInfo(QFont(QStringLiteral("Arial"))).family().toStdString());
        EXPECT_TRUE(shown.bold());
        EXPECT_EQ(shown.pointSize(), 14);
        EXPECT_EQ(edit.SelectionAttributes().Color(), row.colour);
        // The face stays the one the text names, and keeps its style and size.
        EXPECT_EQ(edit.SelectionAttributes().GetName(), QStringLiteral("Arial"));
        EXPECT_EQ(edit.SelectionAttributes().GetStyle(), fsBold);
        EXPECT_EQ(edit.SelectionAttributes().GetSize(), 14);
      } else {
        EXPECT_EQ(edit.DefaultAttributes().Color(), row.colour);
      }
    }
    // The word before kept its colour; the RTF carries the red of the word.
    edit.SetSelStart(0);
    edit.SetSelLength(5);
    EXPECT_NE(edit.SelectionAttributes().Color(), clRed);
    TMemoryStream rtf;
    edit.Lines().SaveToStream(rtf);
    EXPECT_TRUE(rtf.Bytes().contains("\\red255\\green0\\blue0")) << rtf.Bytes().toStdString();
    edit.Clear();
    form->hide();
  }
}

}  // namespace
}  // namespace quarnel::test
