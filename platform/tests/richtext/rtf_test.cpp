// The RTF reader and writer: what they keep, round trips, and damaged input.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/richtext/rich_formats.h"
#include "platform/richtext/rich_text_document.h"
#include "platform/richtext/rtf_escape.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/rtl/exceptions.h"
#include "platform/tests/richtext/richtext_test_support.h"

namespace quarnel {
namespace {

QByteArray Fixture(const char* name) {
  const QByteArray bytes = test::FixtureBytes(name);
  EXPECT_FALSE(bytes.isEmpty()) << name;
  return bytes;
}

QTextCharFormat FormatAt(const QTextDocument& doc, int pos) {
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  c.setPosition(pos);
  c.setPosition(pos + 1, QTextCursor::KeepAnchor);
  return c.charFormat();
}

TEST(RtfEscape, Table) {
  struct Row {
    const char* name;
    QString text;
    QByteArray rtf;
  } rows[] = {
      {"ascii", QStringLiteral("plain"), "plain"},
      {"specials", QStringLiteral("a\\b{c}"), "a\\\\b\\{c\\}"},
      {"tab", QStringLiteral("a\tb"), "a\\tab b"},
      {"cyrillic", QStringLiteral("Жя"), "\\u1046\\'c6\\u1103\\'ff"},
      {"not in 1251", QStringLiteral("€漢"), "\\u8364\\'88\\u28450?"},
      {"above 32767", QString(QChar(0xF0B7)), "\\u-3913?"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RtfEscapeText(row.text), row.rtf);
  }
}

TEST(RtfReader, ReadsFontsStylesParagraphsAndSpecials) {
  QTextDocument doc;
  QTextCursor c(&doc);
  ReadRtf(Fixture("sample.rtf"), c);
  const QStringList paragraphs = doc.toRawText().split(QChar::ParagraphSeparator);
  ASSERT_GE(paragraphs.size(), 6);
  EXPECT_EQ(paragraphs[0], QStringLiteral("Привет, bold italic"));
  EXPECT_EQ(paragraphs[1], QStringLiteral("Centred red"));
  EXPECT_EQ(paragraphs[2], QStringLiteral("Item one"));
  EXPECT_EQ(paragraphs[3], QStringLiteral("a\tb") + QChar(QChar::LineSeparator) +
                               QStringLiteral("line ") + QChar(0x2014) + QStringLiteral(" é"));
  EXPECT_EQ(paragraphs[4], QString(QChar(kObjectChar)) + QStringLiteral(" picture"));
  EXPECT_EQ(paragraphs[5], QString(QChar(kObjectChar)) + QStringLiteral(" object"));

  const QTextCharFormat hello = FormatAt(doc, 0);
  EXPECT_EQ(hello.fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
  EXPECT_EQ(hello.intProperty(richprop::Charset), 204);
  EXPECT_DOUBLE_EQ(hello.fontPointSize(), 12.0);
  const int boldAt = int(paragraphs[0].indexOf(QStringLiteral("bold")));
  EXPECT_EQ(FormatAt(doc, boldAt).fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatAt(doc, boldAt + 5).fontItalic());
  EXPECT_FALSE(FormatAt(doc, boldAt + 5).fontWeight() == QFont::Bold);

  const QTextBlock centred = doc.findBlockByNumber(1);
  EXPECT_TRUE(centred.blockFormat().alignment() & Qt::AlignHCenter);
  const QTextCharFormat red = FormatAt(doc, centred.position() + 8);
  EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));
  EXPECT_DOUBLE_EQ(red.fontPointSize(), 10.5);
  EXPECT_EQ(red.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
  EXPECT_TRUE(red.fontUnderline());

  const QTextBlockFormat bullet = doc.findBlockByNumber(2).blockFormat();
  EXPECT_EQ(bullet.intProperty(richprop::Numbering), 1);
  EXPECT_EQ(bullet.intProperty(richprop::LeftIndent), 720);
  EXPECT_EQ(bullet.intProperty(richprop::FirstIndent), -360);

  const QTextBlockFormat tabs = doc.findBlockByNumber(3).blockFormat();
  EXPECT_EQ(tabs.property(richprop::Tabs).value<QList<int>>(), (QList<int>{1440, 2880}));
  EXPECT_TRUE(tabs.alignment() & Qt::AlignRight);
  EXPECT_EQ(tabs.intProperty(richprop::RightIndent), 200);

  const QTextCharFormat pict = FormatAt(doc, doc.findBlockByNumber(4).position());
  EXPECT_EQ(pict.intProperty(richprop::PictKind), int(TRichPictKind::Png));
  QImage image;
  EXPECT_TRUE(image.loadFromData(pict.property(richprop::PictData).toByteArray(), "PNG"));
  EXPECT_EQ(image.size(), QSize(2, 2));

  const QTextCharFormat object = FormatAt(doc, doc.findBlockByNumber(5).position());
  const QByteArray group = object.property(richprop::ObjectGroup).toByteArray();
  EXPECT_TRUE(group.startsWith("{\\object\\objemb"));
  EXPECT_TRUE(group.endsWith("}}}"));
  EXPECT_EQ(object.intProperty(richprop::PictKind), int(TRichPictKind::Png));
}

// A document with every kind of thing the writer writes.
void BuildRichDocument(TRichTextDocument& rich) {
  rich.SetText(
      QStringLiteral("Заголовок Title\rBold Italic Under Strike\rRight aligned\r"
                     "Bullet item\rTabs\there\rPicture "));
  auto select = [&rich](const QString& what) {
    const int at = rich.FindText(what, 0, -1, true, false);
    ASSERT_GE(at, 0) << what.toStdString();
    rich.SetSelection(at, int(what.size()));
  };
  QTextCharFormat f;
  select(QStringLiteral("Заголовок"));
  f.setFontFamilies(QStringList{QStringLiteral("Times New Roman")});
  f.setFontPointSize(16);
  f.setForeground(QColor(0, 0, 255));
  rich.MergeSelectionCharFormat(f);
  const struct {
    const char* word;
    void (*apply)(QTextCharFormat&);
  } styles[] = {
      {"Bold", [](QTextCharFormat& x) { x.setFontWeight(QFont::Bold); }},
      {"Italic", [](QTextCharFormat& x) { x.setFontItalic(true); }},
      {"Under", [](QTextCharFormat& x) { x.setFontUnderline(true); }},
      {"Strike", [](QTextCharFormat& x) { x.setFontStrikeOut(true); }},
  };
  for (const auto& s : styles) {
    QTextCharFormat g;
    s.apply(g);
    select(QString::fromLatin1(s.word));
    rich.MergeSelectionCharFormat(g);
  }
  QTextBlockFormat b;
  select(QStringLiteral("Title"));
  b.setAlignment(Qt::AlignHCenter);
  rich.MergeSelectionBlockFormat(b);
  select(QStringLiteral("Right"));
  b.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
  b.setProperty(richprop::RightIndent, 400);
  rich.MergeSelectionBlockFormat(b);
  select(QStringLiteral("Bullet"));
  QTextBlockFormat bullet;
  bullet.setProperty(richprop::Numbering, 1);
  bullet.setProperty(richprop::LeftIndent, 360);
  bullet.setProperty(richprop::FirstIndent, -360);
  rich.MergeSelectionBlockFormat(bullet);
  select(QStringLiteral("Tabs"));
  QTextBlockFormat tabs;
  tabs.setProperty(richprop::Tabs, QVariant::fromValue(QList<int>{1000, 3000}));
  rich.MergeSelectionBlockFormat(tabs);
  // A picture at the end.
  const QByteArray png = test::EncodedPicture(QSize(4, 3), Qt::green, "PNG");
  QTextCharFormat pict;
  pict.setObjectType(kRichObjectType);
  pict.setProperty(richprop::PictKind, int(TRichPictKind::Png));
  pict.setProperty(richprop::PictData, png);
  pict.setProperty(richprop::PictWidth, 4);
  pict.setProperty(richprop::PictHeight, 3);
  pict.setProperty(richprop::PictGoalW, 600);
  pict.setProperty(richprop::PictGoalH, 450);
  QTextCursor c(&rich.Document());
  c.movePosition(QTextCursor::End);
  c.insertText(QString(QChar(kObjectChar)), pict);
}

TEST(RtfWriter, WriteReadWriteIsByteIdentical) {
  TRichTextDocument rich;
  BuildRichDocument(rich);
  const QByteArray first = WriteRtf(rich.Document());
  EXPECT_TRUE(first.startsWith("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl"));
  EXPECT_TRUE(first.contains("\\fcharset204 Times New Roman;"));
  EXPECT_TRUE(first.contains("\\u1047\\'c7"));
  EXPECT_TRUE(first.contains("\\pngblip"));
  QTextDocument again;
  QTextCursor c(&again);
  ReadRtf(first, c);
  EXPECT_EQ(again.toPlainText(), rich.Document().toPlainText());
  EXPECT_EQ(WriteRtf(again), first);

  // The fixture's object group and picture survive a round trip too.
  QTextDocument fromFixture;
  QTextCursor fc(&fromFixture);
  ReadRtf(Fixture("sample.rtf"), fc);
  const QByteArray written = WriteRtf(fromFixture);
  EXPECT_TRUE(written.contains("{\\object\\objemb"));
  QTextDocument third;
  QTextCursor tc(&third);
  ReadRtf(written, tc);
  EXPECT_EQ(WriteRtf(third), written);
  TRtfWriteOptions noObjects;
  noObjects.NoObjects = true;
  EXPECT_FALSE(WriteRtf(fromFixture, noObjects).contains("\\object"));
}

// Loading must load what is intact or raise the reader's error: never crash or hang.
void ExpectLoadsOrFails(const QByteArray& data) {
  QTextDocument doc;
  QTextCursor c(&doc);
  try {
    ReadRtf(data, c);
  } catch (const EReadError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("RTF damaged at offset "))) << e.what();
  }
}

TEST(RtfReader, TruncatedAndCorruptedInput) {
  // A hand-made fixture and what our writer makes of a document with everything in it.
  TRichTextDocument rich;
  BuildRichDocument(rich);
  const struct {
    const char* name;
    QByteArray rtf;
  } inputs[] = {{"fixture", Fixture("sample.rtf")}, {"written", WriteRtf(rich.Document())}};
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.name);
    const QByteArray& sample = input.rtf;
    const qsizetype closing = sample.lastIndexOf('}');
    for (qsizetype n = 0; n <= closing; ++n) {
      QTextDocument doc;
      QTextCursor c(&doc);
      // Every prefix without the closing brace fails and changes nothing.
      EXPECT_THROW(ReadRtf(sample.left(n), c), EReadError) << n;
      EXPECT_TRUE(doc.isEmpty()) << n;
    }
    QRandomGenerator random(2207);
    for (int round = 0; round < 400; ++round) {
      QByteArray damaged = sample;
      for (int flips = 1 + round % 8; flips > 0; --flips)
        damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
      ExpectLoadsOrFails(damaged);
    }
  }
}

// The reader keeps its groups on a list of its own, so any nesting loads (or fails with the
// reader's message when a group never closes), never overflowing the stack.
TEST(RtfReader, DeepGroupsLoadWithoutRecursion) {
  const struct {
    const char* name;
    const char* open;
    int levels;
  } cases[] = {{"groups", "{", 10000},
               {"groups", "{", 1000000},
               {"ignored destinations", "{\\*\\unknown ", 10000},
               {"fields", "{\\field ", 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.levels));
    const QByteArray open = QByteArray(c.open).repeated(c.levels);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    ReadRtf("{\\rtf1 " + open + "x" + QByteArray("}").repeated(c.levels) + "y}", cursor);
    EXPECT_TRUE(doc.toPlainText().endsWith(u'y')) << doc.toPlainText().left(20).toStdString();
    QTextDocument unclosed;
    QTextCursor unclosedCursor(&unclosed);
    EXPECT_THROW(ReadRtf("{\\rtf1 " + open + "x}", unclosedCursor), EReadError);
    EXPECT_TRUE(unclosed.isEmpty());
  }
}

TEST(RtfReader, BackgroundAndProtectionSurviveARoundTrip) {
  QTextDocument doc;
  QTextCursor c(&doc);
  ReadRtf("{\\rtf1{\\colortbl;\\red255\\green255\\blue0;}{\\cb1 a}{\\highlight1 b}{\\protect c}d}",
          c);
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("abcd"));
  EXPECT_EQ(FormatAt(doc, 0).background().color(), QColor(255, 255, 0));
  EXPECT_EQ(FormatAt(doc, 1).background().color(), QColor(255, 255, 0));
  EXPECT_TRUE(FormatAt(doc, 2).boolProperty(richprop::Protected));
  EXPECT_FALSE(FormatAt(doc, 3).boolProperty(richprop::Protected));
  EXPECT_EQ(FormatAt(doc, 3).background().style(), Qt::NoBrush);
  const QByteArray written = WriteRtf(doc);
  EXPECT_TRUE(written.contains("\\highlight1 ab")) << written.constData();
  EXPECT_TRUE(written.contains("\\protect c")) << written.constData();
  QTextDocument again;
  QTextCursor ac(&again);
  ReadRtf(written, ac);
  EXPECT_EQ(WriteRtf(again), written);
}

TEST(RtfReader, DeepNestingAndLongBin) {
  QByteArray deep = "{\\rtf1 ";
  deep += QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}";
  QTextDocument doc;
  QTextCursor c(&doc);
  ReadRtf(deep, c);
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("x"));
  ExpectLoadsOrFails(QByteArray(100000, '{'));
  ExpectLoadsOrFails("{\\rtf1 " + QByteArray(100000, '{'));

  // \bin longer than the data: the group never closes.
  QTextDocument binDoc;
  QTextCursor bc(&binDoc);
  EXPECT_THROW(ReadRtf("{\\rtf1 {\\pict\\pngblip\\bin999999 abc}}", bc), EReadError);
  // A \bin that fits keeps its bytes, braces included.
  ReadRtf(QByteArray("{\\rtf1 {\\pict\\pngblip\\picw1\\pich1\\bin3 {}") + '\x01' + "}}", bc);
  EXPECT_EQ(FormatAt(binDoc, 0).property(richprop::PictData).toByteArray(),
            QByteArray("{}\x01", 3));
}

TEST(RtfReader, UnicodeSkipsFallbackBytesAndCharsetDecodes) {
  struct Row {
    const char* name;
    QByteArray rtf;
    QString text;
  } rows[] = {
      {"\\u with \\'hh", "{\\rtf1\\uc1 \\u1046\\'c6!}", QStringLiteral("Ж!")},
      {"\\uc2", "{\\rtf1\\uc2 \\u1046\\'c6\\'c6!}", QStringLiteral("Ж!")},
      {"\\uc0", "{\\rtf1\\uc0 \\u1046!}", QStringLiteral("Ж!")},
      {"negative", "{\\rtf1 \\u-3913?}", QString(QChar(0xF0B7))},
      {"1251 font", "{\\rtf1{\\fonttbl{\\f0\\fcharset204 A;}}\\f0 \\'c6}", QStringLiteral("Ж")},
      {"1252 font", "{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 A;}}\\f0 \\'e9\\'80}",
       QStringLiteral("é€")},
      {"default charset takes ansicpg",
       "{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 A;}}\\f0 \\'c6}", QStringLiteral("Ж")},
      {"ignorable destination", "{\\rtf1{\\*\\unknown junk}ok}", QStringLiteral("ok")},
      {"field result", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}",
       QStringLiteral("link")},
      {"escaped braces", "{\\rtf1 a\\{b\\}c\\\\}", QStringLiteral("a{b}c\\")},
      {"table cells and rows", "{\\rtf1\\trowd a\\cell b\\cell\\row c}",
       QStringLiteral("a\tb\t\nc")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QTextDocument doc;
    QTextCursor c(&doc);
    ReadRtf(row.rtf, c);
    EXPECT_EQ(doc.toPlainText(), row.text);
  }

  // A font's name is its text up to the semicolon, inner groups left out.
  QTextDocument doc;
  QTextCursor c(&doc);
  ReadRtf("{\\rtf1{\\fonttbl{\\f0\\fcharset0 Liberation Serif{\\*\\falt Times New Roman};}}\\f0 x}",
          c);
  EXPECT_EQ(FormatAt(doc, 0).fontFamilies().toStringList().value(0),
            QStringLiteral("Liberation Serif"));
}

}  // namespace
}  // namespace quarnel
