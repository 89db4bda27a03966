// The rich edit's line list and its streams.
#include <gtest/gtest.h>

#include <QFile>

#include "components/rich_edit.h"
#include "components/tests/richedit/rich_edit_test_support.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/tests/richtext/richtext_test_support.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

TEST(RichEditLines, LineRows) {
  TKzRichEdit edit;
  edit.SetText(QStringLiteral("a\r\nb\r\n"));
  EXPECT_EQ(edit.Lines().Count(), 2);  // the empty last line does not count
  EXPECT_EQ(edit.Lines().Get(1), QStringLiteral("b"));

  struct Row {
    const char* name;
    std::function<void(TStrings&)> op;
    QString text;
  } rows[] = {
      {"put", [](TStrings& l) { l.Put(0, QStringLiteral("A")); }, QStringLiteral("A\r\nb\r\n")},
      {"insert before", [](TStrings& l) { l.Insert(1, QStringLiteral("x")); },
       QStringLiteral("A\r\nx\r\nb\r\n")},
      {"insert at the empty end", [](TStrings& l) { l.Insert(3, QStringLiteral("y")); },
       QStringLiteral("A\r\nx\r\nb\r\ny\r\n")},
      {"insert past the end", [](TStrings& l) { l.Insert(9, QStringLiteral("z")); },
       QStringLiteral("A\r\nx\r\nb\r\ny\r\n")},
      {"delete", [](TStrings& l) { l.Delete(1); }, QStringLiteral("A\r\nb\r\ny\r\n")},
      {"add", [](TStrings& l) { l.Add(QStringLiteral("w")); },
       QStringLiteral("A\r\nb\r\ny\r\nw\r\n")},
      {"clear", [](TStrings& l) { l.Clear(); }, QString()},
      {"add to empty", [](TStrings& l) { l.Add(QStringLiteral("v")); }, QStringLiteral("v\r\n")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.op(edit.Lines());
    EXPECT_EQ(edit.Text(), row.text);
  }

  // A long line comes back whole.
  const QString longLine(10000, QLatin1Char('q'));
  edit.Lines().SetText(longLine);
  EXPECT_EQ(edit.Lines().Get(0), longLine);

  // Setting the whole text sends no change notices.
  int changes = 0;
  edit.OnChange = [&changes](TObject*) { ++changes; };
  edit.Lines().SetText(QStringLiteral("one\r\ntwo"));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(edit.Lines().Count(), 2);
  edit.Lines().Add(QStringLiteral("three"));
  EXPECT_GT(changes, 0);
}

TEST(RichEditLines, StreamFormatCodes) {
  TKzRichEdit edit;
  struct Row {
    const char* name;
    TRichStreamFormat format;
    TRichStreamModes modes;
    bool plainText;
    unsigned load, save;
  } rows[] = {
      {"default rich", sfDefault, 0, false, SF_RTF, SF_RTF},
      {"default plain", sfDefault, 0, true, SF_TEXT, SF_TEXT},
      {"plain rtf", sfRichText, smPlainRtf, false, SF_RTF | SFF_PLAINRTF, SF_RTF | SFF_PLAINRTF},
      {"no objects", sfRichText, smNoObjects, false, SF_RTF, SF_RTFNOOBJS},
      {"unicode text", sfPlainText, smUnicode, false, SF_TEXT | SF_UNICODE, SF_TEXT | SF_UNICODE},
      {"unicode ignored for rtf", sfRichText, smUnicode, false, SF_RTF, SF_RTF},
      {"selection", sfRichText, smSelection, false, SF_RTF | SFF_SELECTION, SF_RTF | SFF_SELECTION},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    edit.SetPlainText(row.plainText);
    edit.SetStreamFormat(row.format);
    edit.SetStreamMode(row.modes);
    EXPECT_EQ(edit.Lines().LoadFormatCode(), row.load);
    EXPECT_EQ(edit.Lines().SaveFormatCode(), row.save);
  }
}

TEST(RichEditLines, LoadTriesTheOtherFormatThenFails) {
  TKzRichEdit edit;
  edit.HandleNeeded();
  edit.DefaultAttributes().SetName(QStringLiteral("Courier New"));
  edit.DefaultAttributes().SetSize(11);
  Load(edit, "plain words\r\nsecond line");
  EXPECT_EQ(edit.Text(), QStringLiteral("plain words\r\nsecond line"));
  EXPECT_EQ(edit.SelStart(), 0);
  // Text loaded as plain text takes the default format.
  edit.SetSelLength(5);
  EXPECT_EQ(edit.SelectionAttributes().GetName(), QStringLiteral("Courier New"));
  EXPECT_EQ(edit.SelectionAttributes().GetSize(), 11);
  Load(edit, "{\\rtf1 {\\b bold}}");
  EXPECT_EQ(edit.Text(), QStringLiteral("bold"));
  edit.HandleNeeded();
  edit.SetSelStart(0);
  edit.SetSelLength(1);
  EXPECT_EQ(edit.SelectionAttributes().GetStyle(), fsBold);

  for (const QByteArray& garbage :
       {QByteArray("\0\x01\x02", 3), QByteArray("{\\rtf1 unclosed\0", 16)}) {
    try {
      Load(edit, garbage);
      ADD_FAILURE() << "garbage loaded";
    } catch (const EOutOfResources& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Failed to Load Stream"));
    }
    EXPECT_EQ(edit.Text(), QStringLiteral("bold"));
  }

  // Plain text: a CR at any place, even where a reader's chunk would end, stays a line break,
  // and line breaks of RTF pictures' binary data are never converted.
  QByteArray big(65535, 'x');
  big += "\r\nafter";
  edit.SetStreamFormat(sfPlainText);
  Load(edit, big);
  EXPECT_EQ(edit.Lines().Count(), 2);
  EXPECT_EQ(edit.Lines().Get(1), QStringLiteral("after"));
  EXPECT_EQ(Save(edit), big);
  edit.SetStreamFormat(sfDefault);
  Load(edit, "{\\rtf1 {\\pict\\pngblip\\picw1\\pich1\\bin4 \r\n\r\r}}");
  const QByteArray saved = Save(edit);
  EXPECT_TRUE(saved.contains("0d0a0d0d")) << saved.constData();
}

TEST(RichEditLines, StreamModes) {
  TKzRichEdit edit;
  edit.SetText(QStringLiteral("Жук\r\nbee"));
  edit.SetStreamFormat(sfPlainText);
  EXPECT_EQ(Save(edit), QByteArray("\xc6\xf3\xea\r\nbee"));
  edit.SetStreamMode(smUnicode);
  const QByteArray utf16 = Save(edit);
  EXPECT_EQ(utf16.size(), 16);
  Load(edit, utf16);
  EXPECT_EQ(edit.Text(), QStringLiteral("Жук\r\nbee"));
  edit.SetStreamMode(smSelection);
  edit.SetSelStart(4);
  edit.SetSelLength(3);
  EXPECT_EQ(Save(edit), QByteArray("bee"));
  Load(edit, "wasp");
  EXPECT_EQ(edit.Text(), QStringLiteral("Жук\r\nwasp"));
}

TEST(RichEditLines, FilesChooseTheirFormatByExtension) {
  const QString dir = test::scratchDir();
  TKzRichEdit edit;
  edit.SetText(QStringLiteral("file text"));
  edit.SetSelStart(0);
  edit.SetSelLength(4);
  edit.HandleNeeded();
  edit.SelectionAttributes().SetStyle(fsBold);
  edit.Lines().SaveToFile(dir + QStringLiteral("/a.rtf"));
  edit.Lines().SaveToFile(dir + QStringLiteral("/a.TXT"));
  edit.Lines().SaveToFile(dir + QStringLiteral("/a.dat"));  // unknown: the current format
  EXPECT_EQ(edit.StreamFormat(), sfDefault);
  QFile txt(dir + QStringLiteral("/a.TXT"));
  ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
  EXPECT_EQ(txt.readAll(), QByteArray("file text"));
  QFile dat(dir + QStringLiteral("/a.dat"));
  ASSERT_TRUE(dat.open(QIODevice::ReadOnly));
  EXPECT_TRUE(dat.readAll().startsWith("{\\rtf1"));

  TKzRichEdit other;
  other.Lines().LoadFromFile(dir + QStringLiteral("/a.rtf"));
  EXPECT_EQ(other.Text(), QStringLiteral("file text"));
  other.HandleNeeded();
  other.SetSelStart(0);
  other.SetSelLength(2);
  EXPECT_EQ(other.SelectionAttributes().GetStyle(), fsBold);
  EXPECT_THROW(other.Lines().LoadFromFile(dir + QStringLiteral("/missing.rtf")), Exception);
  EXPECT_EQ(other.StreamFormat(), sfDefault);
}

}  // namespace
}  // namespace quarnel
