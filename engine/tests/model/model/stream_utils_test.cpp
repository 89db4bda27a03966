// Binary encodings of report streams and the text routines around them.
#include "engine/model/stream_utils.h"

#include <gtest/gtest.h>

#include "engine/model/engine_types.h"
#include "engine/tests/model/model/test_bytes.h"
#include "platform/graphics/font.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"

namespace quarnel {
namespace {

using test::Bytes;

QStringList ToList(const TStrings& s) { return s.ToStringList(); }

// Sets jqStreamVersion for one test and puts the old value back.
class VersionScope {
 public:
  explicit VersionScope(quint8 v) : saved_(jqStreamVersion) { jqStreamVersion = v; }
  ~VersionScope() { jqStreamVersion = saved_; }

 private:
  quint8 saved_;
};

TEST(StreamStrings, StringBytesAndRoundTrip) {
  TMemoryStream s;
  jqWriteString(s, QStringLiteral("AB"));
  jqWriteString(s, QString());
  EXPECT_EQ(s.Bytes(), Bytes({2, 0, 'A', 'B', 0, 0, 0, 0}));
  s.SetPosition(0);
  EXPECT_EQ(jqReadString(s), u"AB");
  EXPECT_EQ(jqReadString(s), u"");
  EXPECT_EQ(s.Position(), s.Size());
}

TEST(StreamStrings, ReaderSkipsTheByteAfterTheTextWhateverItIs) {
  TBytesStream s(Bytes({1, 0, 'x', 0x7F, 'y'}));
  EXPECT_EQ(jqReadString(s), u"x");
  EXPECT_EQ(jqReadByte(s), 'y');
}

TEST(StreamStrings, TextIsCodePage1251InFilesAndUtf8InMemoryStreams) {
  const QString text = QStringLiteral("Яё€");
  TMemoryStream file;
  jqWriteString(file, text);
  EXPECT_EQ(file.Bytes(), Bytes({3, 0, 0xDF, 0xB8, 0x88, 0}));
  EXPECT_EQ(file.ReplacedTexts(), 0);

  TMemoryStream memory;
  memory.SetUtf8Strings(true);
  jqWriteString(memory, QStringLiteral("日本"));
  memory.SetPosition(0);
  EXPECT_EQ(jqReadString(memory), u"日本");

  // A character the code page lacks is replaced, and the stream counts the text.
  TMemoryStream lossy;
  jqWriteString(lossy, QStringLiteral("日"));
  EXPECT_EQ(lossy.Bytes(), Bytes({1, 0, '?', 0}));
  EXPECT_EQ(lossy.ReplacedTexts(), 1);
}

TEST(StreamStrings, TooLongTextIsRefusedBeforeAnythingIsWritten) {
  TMemoryStream s;
  EXPECT_THROW(jqWriteString(s, QString(65536, u'a')), EWriteError);
  EXPECT_EQ(s.Size(), 0);
  // The refusals reach the user's box: they are Russian.
  try {
    TStringList lines;
    for (int i = 0; i < 100001; ++i) lines.Add(QStringLiteral("x"));
    jqWriteMemo(s, lines);
    ADD_FAILURE() << "not refused";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Список из 100001 строк не помещается в поток отчета "
                                          "(не более 65535 строк)."));
  }
  EXPECT_EQ(s.Size(), 0);
  jqWriteString(s, QString(65535, u'a'));
  EXPECT_EQ(s.Size(), 65535 + 3);

  // A memo line goes as several stream strings instead, joined by byte 10, and reads back
  // whole; a UTF-8 piece ends on a whole character.
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "code page");
    TMemoryStream m;
    m.SetUtf8Strings(utf8);
    TStringList list;
    list.Add(QStringLiteral("ok"));
    list.Add(QString(70000, u'ж'));
    list.Add(QStringLiteral("end"));
    jqWriteMemo(m, list);
    const QByteArray bytes = m.Bytes();
    const int first = utf8 ? 65534 : 65535;
    EXPECT_EQ(quint8(bytes[7]) | (quint8(bytes[8]) << 8), first);
    EXPECT_EQ(bytes[9 + first], 10);
    m.SetPosition(0);
    TStringList back;
    jqReadMemo(m, back);
    EXPECT_EQ(back.ToStringList(), list.ToStringList());
    EXPECT_EQ(m.Position(), m.Size());
  }
}

TEST(StreamStrings, ListBytesAsTheFormatGivesThem) {
  struct Row {
    const char* name;
    std::vector<const char*> lines;
    QByteArray bytes;
  };
  const Row rows[] = {
      {"empty", {}, Bytes({0, 0, 0})},
      {"A and empty", {"A", ""}, Bytes({2, 0, 1, 0, 'A', 13, 0, 0, 0})},
      {"one line", {"xy"}, Bytes({1, 0, 2, 0, 'x', 'y', 0})},
      {"three", {"a", "b", "c"}, Bytes({3, 0, 1, 0, 'a', 13, 1, 0, 'b', 13, 1, 0, 'c', 0})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TStringList list;
    for (const char* l : row.lines) list.Add(QString::fromUtf8(l));
    TMemoryStream s;
    jqWriteMemo(s, list);
    EXPECT_EQ(s.Bytes(), row.bytes);
    s.SetPosition(0);
    TStringList back;
    back.Add(QStringLiteral("left over"));
    jqReadMemo(s, back);
    EXPECT_EQ(ToList(back), ToList(list));
    EXPECT_EQ(s.Position(), s.Size());
  }
}

// Short texts are written without an intermediate array: every kind of character, on both
// kinds of stream, must give the bytes of the general encoding.
TEST(StreamStrings, ShortAndLongTextsEncodeAlike) {
  const QString texts[] = {QStringLiteral("Customer"),
                           QStringLiteral("Иванов Иван"),
                           QStringLiteral("Ё€ÿ\u00A0\u07FF\u0800\uFFFD"),
                           QStringLiteral("日本 and 😀 smile"),
                           QString(QChar(0xD800)) + QStringLiteral("lone"),
                           QString(200, u'Ж'),
                           QString(201, u'Ж'),
                           QString(300, u'a'),
                           QStringLiteral("tab\there\r\n")};
  for (bool utf8 : {false, true}) {
    for (const QString& text : texts) {
      SCOPED_TRACE(text.left(20).toStdString() + (utf8 ? " utf8" : " cp1251"));
      TMemoryStream s;
      s.SetUtf8Strings(utf8);
      jqWriteString(s, text);
      TStringList lines;
      lines.Add(text);
      lines.Add(QStringLiteral("x"));
      jqWriteMemo(s, lines);

      const QByteArray bytes =
          utf8 ? text.toUtf8() : EncodeCodePage(TCodePage::Cp1251, text, nullptr);
      QByteArray expected;
      expected += Bytes({int(bytes.size() & 0xFF), int(bytes.size() >> 8)}) + bytes + '\0';
      expected += Bytes({2, 0, int(bytes.size() & 0xFF), int(bytes.size() >> 8)}) + bytes;
      expected += Bytes({13, 1, 0, 'x', 0});
      EXPECT_EQ(s.Bytes(), expected);
    }
  }
}

TEST(StreamStrings, ListReaderFollowsTheSeparatorsNotTheCount) {
  TBytesStream s(Bytes({1, 0, 1, 0, 'a', 13, 1, 0, 'b', 7, 0, 0, 0, 'z'}));
  TStringList list;
  jqReadMemo(s, list);
  EXPECT_EQ(ToList(list), (QStringList{"a", "b", ""}));
  EXPECT_EQ(jqReadByte(s), 'z');
}

TEST(StreamStrings, OldForms) {
  struct Row {
    const char* name;
    QByteArray bytes;
    QStringList lines;
  };
  const Row rows[] = {
      {"two lines", Bytes({'A', 13, 'B', 13, 0}), {"A", "B"}},
      {"one line", Bytes({'A', 13, 0}), {"A"}},
      {"empty line kept", Bytes({'A', 13, 13, 0}), {"A", ""}},
      {"last line without 13", Bytes({'A', 13, 'B', 0}), {"A", "B"}},
      {"nothing", Bytes({0}), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBytesStream s(row.bytes + "!");
    TStringList list;
    jqReadOldMemo(s, list);
    EXPECT_EQ(ToList(list), row.lines);
    EXPECT_EQ(jqReadByte(s), '!');
  }
  TBytesStream s(Bytes({'o', 'l', 'd', 0, 'n'}));
  EXPECT_EQ(jqReadOldString(s), u"old");
  EXPECT_EQ(jqReadByte(s), 'n');
}

TEST(StreamStrings, ByVersionReadersPickTheForm) {
  const QByteArray old = Bytes({'h', 'i', 0, 'A', 13, 0});
  const QByteArray current = Bytes({2, 0, 'h', 'i', 0, 1, 0, 1, 0, 'A', 0});
  {
    VersionScope v(22);
    TBytesStream s(old);
    EXPECT_EQ(jqReadStringByVersion(s), u"hi");
    TStringList list;
    jqReadMemoByVersion(s, list);
    EXPECT_EQ(ToList(list), QStringList{"A"});
  }
  {
    VersionScope v(23);
    TBytesStream s(current);
    EXPECT_EQ(jqReadStringByVersion(s), u"hi");
    TStringList list;
    jqReadMemoByVersion(s, list);
    EXPECT_EQ(ToList(list), QStringList{"A"});
  }
}

TEST(StreamStrings, TruncatedInputRaisesTheStreamError) {
  const QByteArray good = Bytes({3, 0, 1, 0, 'a', 13, 1, 0, 'b', 13, 1, 0, 'c', 0});
  for (int cut = 0; cut < good.size(); ++cut) {
    SCOPED_TRACE(cut);
    TBytesStream s(good.left(cut));
    TStringList list;
    EXPECT_THROW(jqReadMemo(s, list), EReadError);
  }
  TBytesStream str(Bytes({5, 0, 'a'}));
  EXPECT_THROW(jqReadString(str), EReadError);
  TBytesStream old(Bytes({'a', 'b'}));
  EXPECT_THROW(jqReadOldString(old), EReadError);
  TBytesStream oldList(Bytes({'a', 13}));
  TStringList list;
  EXPECT_THROW(jqReadOldMemo(oldList, list), EReadError);
  EXPECT_EQ(ToList(list), QStringList{"a"});  // what was read so far stays
}

TEST(StreamValues, FixedWidthValuesAreLittleEndian) {
  TMemoryStream s;
  jqWriteByte(s, 0xAB);
  jqWriteBoolean(s, true);
  jqWriteBoolean(s, false);
  jqWriteWord(s, 0x1234);
  jqWriteInteger(s, -2);
  EXPECT_EQ(s.Bytes(), Bytes({0xAB, 1, 0, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF}));
  s.SetPosition(0);
  EXPECT_EQ(jqReadByte(s), 0xAB);
  EXPECT_TRUE(jqReadBoolean(s));
  EXPECT_FALSE(jqReadBoolean(s));
  EXPECT_EQ(jqReadWord(s), 0x1234);
  EXPECT_EQ(jqReadInteger(s), -2);
  TBytesStream seven(Bytes({7}));
  EXPECT_TRUE(jqReadBoolean(seven));
}

TEST(FontBlock, StyleBitsBothWays) {
  struct Row {
    int bits;
    quint8 style;
  };
  const Row rows[] = {
      {0, 0},
      {1, fsItalic},
      {2, fsBold},
      {4, fsUnderline},
      {8, fsStrikeOut},
      {5, quint8(fsItalic | fsUnderline)},
      {10, quint8(fsBold | fsStrikeOut)},
      {15, quint8(fsBold | fsItalic | fsUnderline | fsStrikeOut)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bits);
    EXPECT_EQ(jqIntToFontStyle(row.bits), row.style);
    EXPECT_EQ(jqFontStyleToInt(row.style), row.bits);
  }
  EXPECT_EQ(jqIntToFontStyle(16 + 32 + 2), fsBold);  // bits above 8 are ignored
}

TEST(FontBlock, BytesAndRoundTrip) {
  TFont font;
  font.SetName(QStringLiteral("Arial"));
  font.SetSize(10);
  font.SetStyle(fsBold | fsStrikeOut);
  font.SetColor(0x0000FF);
  font.SetCharset(204);
  TMemoryStream s;
  jqWriteFont(s, font);
  EXPECT_EQ(s.Bytes(), Bytes({5,    0, 'A', 'r', 'i', 'a', 'l', 0,  // name
                              10,   0, 0,   0,                      // size
                              10,   0,                              // bold + strike-out
                              0xFF, 0, 0,   0,                      // colour
                              204,  0}));                           // character set
  s.SetPosition(0);
  TFont back;
  jqReadFont(s, back);
  EXPECT_EQ(back.Name(), u"Arial");
  EXPECT_EQ(back.Size(), 10);
  EXPECT_EQ(back.Style(), fsBold | fsStrikeOut);
  EXPECT_EQ(back.Color(), 0x0000FF);
  EXPECT_EQ(back.Charset(), 204);

  // The character set's high byte is not meaningful.
  QByteArray bytes = s.Bytes();
  bytes[bytes.size() - 1] = char(0x12);
  TBytesStream high(bytes);
  jqReadFont(high, back);
  EXPECT_EQ(back.Charset(), 204);

  // A truncated block raises and leaves the font as it was.
  TFont untouched;
  const TFontData before = untouched.Data();
  TBytesStream cut(s.Bytes().left(15));
  EXPECT_THROW(jqReadFont(cut, untouched), EReadError);
  EXPECT_EQ(untouched.Data(), before);
}

TEST(FontBlock, NameIsCountedInOldVersionsToo) {
  VersionScope v(20);
  TBytesStream s(Bytes({1, 0, 'X', 0, 8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  TFont font;
  jqReadFont(s, font);
  EXPECT_EQ(font.Name(), u"X");
  EXPECT_EQ(font.Style(), fsItalic);
}

TEST(TextRoutines, RemoveQuotes) {
  EXPECT_EQ(jqRemoveQuotes(QStringLiteral("\"x\"")), u"x");
  EXPECT_EQ(jqRemoveQuotes(QStringLiteral("\"\"")), u"\"\"");
  EXPECT_EQ(jqRemoveQuotes(QStringLiteral("\"ab")), u"\"ab");
  EXPECT_EQ(jqRemoveQuotes(QStringLiteral("a.b")), u"a.b");
}

TEST(TextRoutines, SemicolonLists) {
  struct Row {
    const char* text;
    QStringList items;
  };
  const Row rows[] = {
      {"a;;b;", {"a", "", "b"}}, {"", {}}, {";", {""}}, {"one", {"one"}}, {";x", {"", "x"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    TStringList list;
    list.Add(QStringLiteral("stale"));
    jqSplitBySemicolon(QString::fromUtf8(row.text), list);
    EXPECT_EQ(ToList(list), row.items);
  }
  int pos = 3;
  EXPECT_EQ(jqNextSemicolonItem(QStringLiteral("ab;cd;e"), pos), u"");
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(jqNextSemicolonItem(QStringLiteral("ab;cd;e"), pos), u"cd");
  EXPECT_EQ(pos, 7);
  EXPECT_EQ(jqNextSemicolonItem(QStringLiteral("ab;cd;e"), pos), u"e");
  EXPECT_EQ(pos, 8);
}

TEST(TextRoutines, XmlEscapes) {
  EXPECT_EQ(jqStrToXML(QStringLiteral("a&b<c\nd")), u"a&#38;b&#60;c&#10;d");
  EXPECT_EQ(jqStrToXML(QStringLiteral("\"q\" 'r' >\r")), u"&#34;q&#34; &#39;r&#39; &#62;&#13;");
  EXPECT_EQ(jqStrToXML(QStringLiteral("Привет, мир")), u"Привет, мир");
  // Control characters XML cannot carry are left out; a tab keeps its value.
  EXPECT_EQ(jqStrToXML(QString::fromUtf16(u"a\x01"
                                          "b\tc")),
            u"ab&#9;c");
  QString text = QStringLiteral("a<b");
  jqEscapeCharAt(text, 2);
  EXPECT_EQ(text, u"a&#60;b");
}

TEST(TextRoutines, HexOfAMemoryStream) {
  TMemoryStream s;
  s.WriteBytes(Bytes({0x00, 0xAB, 0x5F}));
  EXPECT_EQ(jqStreamToHex(s), u"00AB5F");
}

TEST(TextRoutines, StrToFloatTakesBothSeparators) {
  EXPECT_DOUBLE_EQ(jqStrToFloat(QStringLiteral(" 1.5 ")), 1.5);
  EXPECT_DOUBLE_EQ(jqStrToFloat(QStringLiteral("-2,25")), -2.25);
  EXPECT_THROW(jqStrToFloat(QStringLiteral("abc")), EConvertError);
}

TEST(TextRoutines, XmlPasswordScrambling) {
  EXPECT_EQ(jqXMLScramblePassword(QStringLiteral("AK")), u"7A");
  EXPECT_EQ(jqXMLScramblePassword(QString(QChar(5))), QString(QChar(0x044B)));  // 251 is "ы"
}

}  // namespace
}  // namespace quarnel
