// What the views hand to a recording canvas and to the printer path, and the successor-XML
// elements they write.
#include <QXmlStreamReader>
#include <memory>

#include "engine/tests/views/views/views_fixture.h"
#include "engine/views/band_view.h"
#include "engine/views/line_view.h"
#include "engine/views/memo_layout.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"

namespace quarnel {
namespace {

using test::Page;
using test::ViewsTest;

// The text records of one memo drawn on a recording canvas.
std::vector<TMetafileTextItem> Recorded(TjqMemoView& m) {
  TMetafile meta;
  meta.SetWidth(400);
  meta.SetHeight(300);
  {
    TMetafileCanvas canvas(meta);
    m.Draw(&canvas);
  }
  return meta.TextItems();
}

TEST_F(ViewsTest, RecordedLinesCarryClippingReadingOrderAndJustification) {
  jqDocMode = 1;
  TjqMemoView m;
  m.SetBounds(10, 20, 150, 80);
  m.Memo.SetText(QStringLiteral("one two three four five six seven eight"));
  m.Flags |= TjqMemoView::flRTLReading;
  m.Alignment = jqtaJustify;
  const std::vector<TMetafileTextItem> items = Recorded(m);
  ASSERT_EQ(int(items.size()), m.LinesDone);
  ASSERT_GE(items.size(), 2u);
  for (size_t k = 0; k < items.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(items[k].Options & (ETO_CLIPPED | ETO_RTLREADING), ETO_CLIPPED | ETO_RTLREADING);
    EXPECT_EQ(items[k].Position, TPoint(12, 21 + 15 * int(k)));
    EXPECT_FALSE(items[k].Text.contains(jqLineMark));
  }
}

TEST_F(ViewsTest, CharacterSpacingWidensTheLayout) {
  jqDocMode = 1;
  TjqMemoView m;
  m.SetBounds(0, 0, 120, 20);
  m.Memo.SetText(QStringLiteral("spacing between characters widens a line"));
  const int plain = m.CalcHeight();
  m.CharSpacing = 3;
  EXPECT_GT(m.CalcHeight(), plain);
  EXPECT_EQ(jqMeasureBitmap->Canvas().TextCharacterExtra(), 3);
}

TEST_F(ViewsTest, DesignerKeepsALongExpressionOnOneLineShowingItsEnd) {
  jqDocMode = 0;
  Page page(200, 60);
  TjqMemoView m;
  m.SetBounds(10, 10, 100, 40);
  m.Memo.SetText(QStringLiteral("[a very long expression that does not fit]"));
  m.Draw(&page.canvas);
  EXPECT_EQ(m.ExpandedMemo.Count(), 1);
  // Right-aligned: its end stays in view, its start is cut off by the clip rectangle.
  EXPECT_NEAR(page.RightmostInk(11, 11, 108, 24), 10 + 101 - 1 - 2 - 1, 3);
  EXPECT_GE(page.LeftmostInk(11, 11, 108, 24), 11);
}

TEST_F(ViewsTest, FramedMemoProbe) {
  jqDocMode = 1;
  Page page(100, 60);
  TjqMemoView m;
  m.SetBounds(10, 10, 60, 30);
  m.FrameTyp = frAll;
  m.FrameWidth = 2;
  m.FillColor = clYellow;
  m.Draw(&page.canvas);
  EXPECT_EQ(page.canvas.Pixels(40, 10), clBlack);  // top
  EXPECT_EQ(page.canvas.Pixels(40, 40), clBlack);  // bottom at Top + Height
  EXPECT_EQ(page.canvas.Pixels(10, 25), clBlack);  // left
  EXPECT_EQ(page.canvas.Pixels(70, 25), clBlack);  // right at Left + Width
  EXPECT_EQ(page.canvas.Pixels(60, 35), clYellow);
  EXPECT_EQ(page.canvas.Pixels(75, 25), clWhite);
}

TEST_F(ViewsTest, MetafilePicturesAreDrawnAndPrintedPicturesGoThroughPlainPixels) {
  jqDocMode = 1;
  auto meta = std::make_unique<TMetafile>();
  meta->SetWidth(20);
  meta->SetHeight(10);
  {
    TMetafileCanvas canvas(*meta);
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(TRect(0, 0, 20, 10));
  }
  TjqPictureView p;
  p.SetBounds(10, 10, 40, 20);
  p.Flags = TjqPictureView::flStretched;
  p.Picture().SetGraphic(std::move(meta));
  for (quint8 printer : {0, 1}) {
    SCOPED_TRACE(int(printer));
    Page page(80, 50);
    p.PrinterOutput = printer;
    p.Draw(&page.canvas);
    EXPECT_EQ(page.canvas.Pixels(30, 20), clRed);
  }
  auto bmp = std::make_unique<TBitmap>(4, 4, pf24bit);
  bmp->Canvas().Brush().SetColor(clBlue);
  bmp->Canvas().FillRect(TRect(0, 0, 4, 4));
  p.Picture().SetGraphic(std::move(bmp));
  Page printed(80, 50);
  p.PrinterOutput = 1;
  p.Draw(&printed.canvas);
  EXPECT_EQ(printed.canvas.Pixels(30, 20), clBlue);
  EXPECT_EQ(printed.canvas.Pixels(10, 10), clBlue);
  EXPECT_EQ(printed.canvas.Pixels(51, 20), clWhite);
}

// Every element a view writes is well-formed once the page writer closes it.
QString Element(TjqView& view) {
  TMemoryStream s;
  view.WriteXMLElement(s);
  return QString::fromUtf8(s.Bytes());
}

void ExpectWellFormed(const QString& element) {
  QXmlStreamReader xml(QStringLiteral("<r>") + element + QStringLiteral("/></r>"));
  while (!xml.atEnd()) xml.readNext();
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " in "
                               << element.toStdString();
}

TEST_F(ViewsTest, SuccessorXmlElements) {
  TjqMemoView memo;
  memo.Name = QStringLiteral("Memo1");
  memo.Font.SetName(QStringLiteral("Odd \"font\""));
  memo.Flags = TjqMemoView::flAutoWidth | TjqMemoView::flTextOnly;
  memo.Alignment = jqtaRight | jqtaMiddle | jqtaVertical;
  memo.HighlightCondition = QStringLiteral("[A] < 1");
  memo.HighlightFontStyle = 3;
  memo.Format = (1 << 24) | (4 << 16) | ',';
  memo.FormatStr = QStringLiteral("#,##0.00");
  const QString m = Element(memo);
  ExpectWellFormed(m);
  for (const char* part :
       {"<TjqxMemoView Name=\"Memo1\"", " WordWrap=\"False\"", " AutoWidth=\"True\"",
        " AllowExpressions=\"False\"", " Font.Name=\"Odd &#34;font&#34;\"", " Font.Height=\"-13\"",
        " Highlight.Condition=\"[A] &#60; 1\"", " Highlight.Font.Style=\"3\"", " HAlign=\"1\"",
        " VAlign=\"2\"", " Rotation=\"90\"", " DisplayFormat.Kind=\"fkNumeric\"",
        " DisplayFormat.DecimalSeparator=\",\"", " DisplayFormat.FormatStr=\"#,##0.00\""}) {
    EXPECT_TRUE(m.contains(QString::fromUtf8(part))) << part << " in " << m.toStdString();
  }
  EXPECT_FALSE(m.contains(u"StretchMode"));

  TjqBandView band;
  band.Name = QStringLiteral("Data1");
  band.SetBandType(btMasterData);
  band.ChildBand = QStringLiteral("Child1");
  band.Flags = TjqBandView::flBreaked | TjqBandView::flOnFirstPage;
  const QString b = Element(band);
  ExpectWellFormed(b);
  EXPECT_TRUE(b.startsWith(u"<TjqxMasterData Name=\"Data1\" Top="));
  EXPECT_TRUE(b.contains(u" Child=\"Child1\" AllowSplit=\"True\" PrintOnLastPage=\"False\""))
      << b.toStdString();
  band.SetBandType(btCrossData);
  EXPECT_TRUE(Element(band).isEmpty());

  TjqSubReportView sub;
  sub.PageIndex = 1;
  EXPECT_TRUE(Element(sub).startsWith(u"<TjqxSubreport "));
  EXPECT_TRUE(Element(sub).endsWith(u" Page=\"Page2\""));

  TjqLineView line;
  line.Flags = 0;
  EXPECT_TRUE(Element(line).endsWith(u" Stretched=\"False\""));

  TjqPictureView pic;
  pic.Flags = TjqPictureView::flCenter;
  pic.Picture().SetGraphic(std::make_unique<TBitmap>(1, 1, pf24bit));
  const QString p = Element(pic);
  ExpectWellFormed(p);
  EXPECT_TRUE(p.contains(u" Picture.Propdata=\"424D"));  // the bitmap file, in hexadecimal
  EXPECT_TRUE(p.endsWith(u" Stretched=\"False\" Center=\"True\" KeepAspectRatio=\"False\""));
}

}  // namespace
}  // namespace quarnel
