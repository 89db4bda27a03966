// The rich-edit engine: selection and editing, undo, search, links, protection, streams and
// range formatting onto a recording canvas.
#include <gtest/gtest.h>

#include <QTextCursor>
#include <map>
#include <QTextDocument>

#include "platform/graphics/metafile.h"
#include "platform/richtext/rich_edit.h"
#include "platform/richtext/rich_formats.h"
#include "platform/richtext/rich_layout.h"
#include "platform/richtext/rich_text_document.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/tests/richtext/richtext_test_support.h"

namespace quarnel {
namespace {

QString LongText() {
  QString text;
  for (int p = 0; p < 12; ++p) {
    for (int w = 0; w < 40; ++w) text += QStringLiteral("слово%1w%2 ").arg(p).arg(w);
    text += QLatin1Char('\r');
  }
  text += QStringLiteral("end");
  return text;
}

// The text of the recorded text items, in order.
QString Recorded(const TMetafile& metafile) {
  QString s;
  for (const TMetafileTextItem& item : metafile.TextItems()) s += item.Text;
  return s;
}

TEST(RichEngine, SelectionReplaceAndText) {
  TRichTextDocument rich;
  rich.SetText(QStringLiteral("one\r\ntwo"));
  EXPECT_EQ(rich.TextLength(), 7);  // a paragraph break counts one
  EXPECT_EQ(rich.Text(), QStringLiteral("one\r\ntwo"));
  rich.SetSelection(2, 3);
  EXPECT_EQ(rich.SelText(), QStringLiteral("e\rt"));
  EXPECT_TRUE(rich.ReplaceSelection(QStringLiteral("E-T")));
  EXPECT_EQ(rich.Text(), QStringLiteral("onE-Two"));
  EXPECT_EQ(rich.SelStart(), 2);
  EXPECT_EQ(rich.SelLength(), 3);
  rich.SetSelection(100, 5);
  EXPECT_EQ(rich.SelStart(), 7);
  EXPECT_EQ(rich.SelLength(), 0);

  rich.SetMaxLength(9);
  rich.SetSelection(7, 0);
  EXPECT_TRUE(rich.ReplaceSelection(QStringLiteral("xyz")));
  EXPECT_EQ(rich.Text(), QStringLiteral("onE-Twoxy"));
  rich.SetSelection(9, 0);
  EXPECT_FALSE(rich.ReplaceSelection(QStringLiteral("more")));
}

TEST(RichEngine, UndoKeepsItsLimit) {
  TRichTextDocument rich;
  rich.SetUndoLimit(2);
  for (const char* word : {"a", "b", "c"}) {
    rich.SetSelection(rich.TextLength(), 0);
    rich.ReplaceSelection(QString::fromLatin1(word));
  }
  EXPECT_EQ(rich.Text(), QStringLiteral("abc"));
  EXPECT_TRUE(rich.Undo());
  EXPECT_TRUE(rich.Undo());
  EXPECT_FALSE(rich.Undo());
  EXPECT_EQ(rich.Text(), QStringLiteral("a"));
  EXPECT_TRUE(rich.Redo());
  EXPECT_EQ(rich.Text(), QStringLiteral("ab"));

  // Formats come back with the text.
  rich.SetUndoLimit(100);
  rich.SetSelection(0, 1);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  rich.MergeSelectionCharFormat(bold);
  EXPECT_EQ(rich.SelectionCharFormat().fontWeight(), QFont::Bold);
  rich.Undo();
  rich.SetSelection(0, 1);
  EXPECT_NE(rich.SelectionCharFormat().fontWeight(), QFont::Bold);

  rich.SetUndoLimit(0);
  rich.ReplaceSelection(QStringLiteral("z"));
  EXPECT_FALSE(rich.CanUndo());
}

TEST(RichEngine, FindTextAndLinks) {
  TRichTextDocument rich;
  rich.SetText(QStringLiteral("Cat catalog cat. See www.example.com, or mail mailto:a@b.ru!"));
  struct Row {
    const char* name;
    QString what;
    int from, to;
    bool matchCase, wholeWord;
    int expected;
  } rows[] = {
      {"first", QStringLiteral("cat"), 0, -1, false, false, 0},
      {"match case", QStringLiteral("cat"), 0, -1, true, false, 4},
      {"whole word", QStringLiteral("cat"), 1, -1, false, true, 12},
      {"backwards", QStringLiteral("cat"), 20, 0, false, false, 12},
      {"absent", QStringLiteral("dog"), 0, -1, false, false, -1},
      {"backwards from too near the start", QStringLiteral("cat"), 2, 0, false, false, -1},
      {"outside range", QStringLiteral("cat"), 13, 20, false, false, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(rich.FindText(row.what, row.from, row.to, row.matchCase, row.wholeWord),
              row.expected);
  }
  const auto links = rich.Links();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(rich.TextRange(links[0].Min, links[0].Max), QStringLiteral("www.example.com"));
  EXPECT_EQ(rich.TextRange(links[1].Min, links[1].Max), QStringLiteral("mailto:a@b.ru"));
  EXPECT_TRUE(rich.LinkAt(links[0].Min + 3).has_value());
  EXPECT_FALSE(rich.LinkAt(0).has_value());
  rich.SetAutoURLDetect(false);
  EXPECT_TRUE(rich.Links().empty());
}

TEST(RichEngine, ProtectedTextAsksItsHandler) {
  TRichTextDocument rich;
  rich.SetText(QStringLiteral("free locked free"));
  rich.SetSelection(5, 6);
  QTextCharFormat locked;
  locked.setProperty(richprop::Protected, true);
  rich.MergeSelectionCharFormat(locked);
  rich.SetSelection(6, 2);
  EXPECT_FALSE(rich.ReplaceSelection(QStringLiteral("x")));  // no handler: refused
  EXPECT_EQ(rich.Text(), QStringLiteral("free locked free"));
  int asked = 0;
  rich.OnProtected = [&asked](int start, int end) {
    ++asked;
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 8);
    return true;
  };
  EXPECT_TRUE(rich.ReplaceSelection(QStringLiteral("x")));
  EXPECT_EQ(asked, 1);
  rich.SetSelection(0, 2);
  EXPECT_TRUE(rich.ReplaceSelection(QStringLiteral("FR")));  // unprotected: nobody asked
  EXPECT_EQ(asked, 1);
}

TEST(RichEngine, StreamsAndTheSecondAttempt) {
  TRichTextDocument rich;
  TRichStreamOptions rtf;
  TRichStreamOptions text;
  text.Rtf = false;
  // cp1251 bytes; CR, LF and CR LF each end a paragraph; a lone CR at any place is kept.
  rich.StreamIn(QByteArray("\xcf\xf0\xe8\r\nb\rc\nd"), text);
  EXPECT_EQ(rich.TextLength(), 9);
  EXPECT_EQ(rich.Text(), QStringLiteral("При\r\nb\r\nc\r\nd"));
  EXPECT_EQ(rich.StreamOut(text), QByteArray("\xcf\xf0\xe8\r\nb\r\nc\r\nd"));
  TRichStreamOptions unicode = text;
  unicode.Unicode = true;
  EXPECT_EQ(rich.StreamOut(unicode).size(), 2 * 12);
  rich.StreamIn(rich.StreamOut(unicode), unicode);
  EXPECT_EQ(rich.Text(), QStringLiteral("При\r\nb\r\nc\r\nd"));

  // Plain text given to an RTF load is loaded as text on the second attempt.
  rich.StreamInWithFallback(QByteArray("just text"), rtf);
  EXPECT_EQ(rich.Text(), QStringLiteral("just text"));
  // RTF given to a text load is loaded as RTF on the second attempt (NUL-free RTF is also
  // valid text, so the first attempt succeeds: as the control did).
  EXPECT_THROW(rich.StreamIn(QByteArray("a\0b", 3), text), EReadError);
  try {
    rich.StreamInWithFallback(QByteArray("{\\rtf1 never closed\0", 20), rtf);
    FAIL() << "garbage loaded";
  } catch (const EOutOfResources& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Failed to Load Stream"));
  }
  EXPECT_EQ(rich.Text(), QStringLiteral("just text"));

  // The facade loads and saves through streams.
  TRichEdit edit;
  TMemoryStream stream;
  stream.WriteBytes("{\\rtf1 {\\b Hi}\\par there}");
  stream.SetPosition(0);
  edit.LoadFromStream(stream);
  EXPECT_EQ(edit.Text(), QStringLiteral("Hi\r\nthere"));
  TMemoryStream out;
  edit.SaveToStream(out);
  out.SetPosition(0);
  EXPECT_TRUE(out.ReadBytes(out.Size()).startsWith("{\\rtf1"));
}

TEST(RichLayout, OnePageReturnsTheTextLength) {
  TRichTextDocument rich;
  rich.SetText(QStringLiteral("short\rtext"));
  TMetafile metafile;
  TMetafileCanvas canvas(metafile);
  TFormatRange range;
  range.Canvas = &canvas;
  range.Rect = TRect(0, 0, 1440 * 6, 1440 * 9);
  EXPECT_EQ(rich.FormatRange(range, true), rich.TextLength());
  EXPECT_GT(range.Rect.Bottom, 0);
  EXPECT_LT(range.Rect.Bottom, 1440);
  EXPECT_EQ(Recorded(metafile), QStringLiteral("shorttext"));
}

TEST(RichLayout, PagesShowEveryCharacterOnceAndMeasuringMatchesDrawing) {
  TRichTextDocument rich;
  rich.SetText(LongText());
  rich.SetSelection(0, 40);
  QTextCharFormat big;
  big.setFontPointSize(20);
  rich.MergeSelectionCharFormat(big);
  rich.SetSelection(300, 0);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignJustify);
  rich.MergeSelectionBlockFormat(centred);

  QString shown;
  int start = 0;
  int pages = 0;
  TRichLayout probe;
  while (start < rich.TextLength()) {
    ASSERT_LT(++pages, 100);
    TMetafile metafile;
    TMetafileCanvas canvas(metafile);
    TFormatRange range;
    range.Canvas = &canvas;
    range.Rect = TRect(720, 720, 720 + 1440 * 4, 720 + 1440 * 2);
    range.CpMin = start;
    TFormatRange measure = range;
    const int measured = rich.FormatRange(measure, false);
    const int next = rich.FormatRange(range, true);
    EXPECT_EQ(measured, next);
    EXPECT_EQ(measure.Rect.Bottom, range.Rect.Bottom);
    EXPECT_LE(range.Rect.Bottom, 720 + 1440 * 2);
    ASSERT_GT(next, start);
    shown += Recorded(metafile);
    start = next;
  }
  EXPECT_GT(pages, 2);
  QString expected = LongText();
  expected.remove(QLatin1Char('\r'));
  // Blanks at line ends are drawn too, so the texts agree character for character.
  EXPECT_EQ(shown, expected);
}

TEST(RichLayout, LayoutIsKeptPerRevisionAndWidth) {
  TRichTextDocument rich;
  rich.SetText(LongText());
  TRichLayout layout;
  TMetafile metafile;
  TMetafileCanvas canvas(metafile);
  TFormatRange range;
  range.Canvas = &canvas;
  range.Rect = TRect(0, 0, 1440 * 5, 1440 * 3);
  for (int i = 0; i < 5; ++i) {
    TFormatRange r = range;
    layout.FormatRange(rich, r, false);
  }
  EXPECT_EQ(layout.LayoutCount(), 1);
  TFormatRange wider = range;
  wider.Rect.Right += 1440;
  layout.FormatRange(rich, wider, false);
  EXPECT_EQ(layout.LayoutCount(), 2);
  // Back and forth between the two widths lays nothing out again.
  for (int i = 0; i < 3; ++i) {
    TFormatRange a = range;
    TFormatRange b = wider;
    layout.FormatRange(rich, a, false);
    layout.FormatRange(rich, b, false);
  }
  EXPECT_EQ(layout.LayoutCount(), 2);
  rich.SetSelection(0, 0);
  rich.ReplaceSelection(QStringLiteral("x"));
  layout.FormatRange(rich, range, false);
  EXPECT_EQ(layout.LayoutCount(), 3);
}

// The text items of rtf drawn into a box widthTwips wide, and the canvas's pixels an inch.
std::vector<TMetafileTextItem> Drawn(const QByteArray& rtf, int widthTwips, int& ppi) {
  TRichTextDocument rich;
  TRichStreamOptions options;
  rich.StreamIn(rtf, options);
  TMetafile metafile;
  TMetafileCanvas canvas(metafile);
  TFormatRange range;
  range.Canvas = &canvas;
  range.Rect = TRect(0, 0, widthTwips, 1440 * 4);
  rich.FormatRange(range, true);
  ppi = canvas.PixelsPerInch();
  const auto items = metafile.TextItems();
  return {items.begin(), items.end()};
}

TEST(RichLayout, AlignmentBulletsAndPictures) {
  const QByteArray rtf =
      "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0\\fs20 left\\par\\qr right\\par"
      "\\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\li720\\fi-360 item\\par\\pard\\qc centre}";
  int ppi = 0;
  const auto items = Drawn(rtf, 1440 * 4, ppi);
  ASSERT_EQ(items.size(), 5u);
  const int width = MulDiv(1440 * 4, ppi, 1440);
  EXPECT_EQ(items[0].Text, QStringLiteral("left"));
  EXPECT_EQ(items[0].Position.x(), 0);
  EXPECT_EQ(items[1].Text, QStringLiteral("right"));
  EXPECT_NEAR(items[1].Bounds.Right, width, 2);
  EXPECT_EQ(items[2].Text, QString(QChar(0x2022)));
  EXPECT_EQ(items[2].Position.x(), MulDiv(360, ppi, 1440));
  EXPECT_EQ(items[3].Text, QStringLiteral("item"));
  EXPECT_EQ(items[3].Position.x(), MulDiv(720, ppi, 1440));
  EXPECT_NEAR((items[4].Bounds.Left + items[4].Bounds.Right) / 2, width / 2, 2);
  EXPECT_EQ(items[0].Font.Name, QStringLiteral("Arial"));
  EXPECT_EQ(items[0].Font.Height, -MulDiv(10, ppi, 72));
}

// A tab stop places the text behind it at, ending at or centred on the stop by its kind, and
// the kind survives writing and reading again.
TEST(RichLayout, TabStopsOfEveryKindPlaceTheTextBehindThem) {
  const QByteArray rtf =
      "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0\\fs20\\tx1440 a\\tab left\\par"
      "\\pard\\tqr\\tx4320 a\\tab right\\par\\pard\\tqc\\tx2880 a\\tab centre\\par"
      "\\pard\\tqr\\tx360 x\\tab behind}";
  int ppi = 0;
  const auto items = Drawn(rtf, 1440 * 5, ppi);
  const auto px = [&](int twips) { return MulDiv(twips, ppi, 1440); };
  std::map<QString, TRect> at;
  for (const TMetafileTextItem& item : items) at[item.Text] = item.Bounds;
  ASSERT_TRUE(at.count(QStringLiteral("left")) && at.count(QStringLiteral("right")) &&
              at.count(QStringLiteral("centre")) && at.count(QStringLiteral("behind")) &&
              at.count(QStringLiteral("x")));
  EXPECT_NEAR(at[QStringLiteral("left")].Left, px(1440), 1);
  EXPECT_NEAR(at[QStringLiteral("right")].Right, px(4320), 1);
  const TRect& centre = at[QStringLiteral("centre")];
  EXPECT_NEAR((centre.Left + centre.Right) / 2, px(2880), 1);
  // Text too wide to end at its right stop follows where the tab stands, on the same line.
  EXPECT_EQ(at[QStringLiteral("behind")].Top, at[QStringLiteral("x")].Top);
  EXPECT_NEAR(at[QStringLiteral("behind")].Left, at[QStringLiteral("x")].Right, 1);
  QTextDocument read;
  QTextCursor r(&read);
  ReadRtf(rtf, r);
  const QByteArray written = WriteRtf(read);
  for (const char* stop : {"\\pard\\tx1440", "\\pard\\tqr\\tx4320 ", "\\pard\\tqc\\tx2880 "})
    EXPECT_TRUE(written.contains(stop)) << stop << " in " << written.toStdString();
  QTextDocument again;
  QTextCursor c(&again);
  ReadRtf(written, c);
  EXPECT_EQ(WriteRtf(again), written);
}

// A stop past the box's right edge (text written for a wider page) stands at the edge: a right
// or centre stop keeps the text behind it on its line and inside the box, and a left stop sends
// that text to the start of the next line, never a line holding only the tab.
TEST(RichLayout, StopsPastTheRightEdgeStandAtIt) {
  struct Case {
    const char* name;
    const char* stop;
    bool sameLine;
  };
  const Case cases[] = {{"right", "\\tqr\\tx9000", true},
                        {"centre", "\\tqc\\tx20000", true},
                        {"left", "\\tx9000", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0\\fs20\\pard" +
                           QByteArray(c.stop) + " title\\tab note\\par\\pard body}";
    int ppi = 0;
    const auto items = Drawn(rtf, 1440 * 4, ppi);
    const int edge = MulDiv(1440 * 4, ppi, 1440);
    std::map<QString, TRect> at;
    for (const TMetafileTextItem& item : items) at[item.Text] = item.Bounds;
    ASSERT_TRUE(at.count(QStringLiteral("title")) && at.count(QStringLiteral("note")) &&
                at.count(QStringLiteral("body")));
    const TRect& title = at[QStringLiteral("title")];
    const TRect& note = at[QStringLiteral("note")];
    const TRect& body = at[QStringLiteral("body")];
    EXPECT_LE(note.Right, edge + 1);
    ASSERT_GT(body.Top, note.Top);
    if (c.sameLine) {
      EXPECT_EQ(note.Top, title.Top);
      EXPECT_GT(note.Left, title.Right);
    } else {
      // The line under the title, as far down as the body is under the note.
      EXPECT_EQ(note.Left, 0);
      EXPECT_EQ(note.Top - title.Top, body.Top - note.Top);
    }
  }
}

}  // namespace
}  // namespace quarnel
