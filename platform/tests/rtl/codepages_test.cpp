#include "platform/rtl/codepages.h"

#include <gtest/gtest.h>

#include <QFile>

#include "tests/common/test_support.h"

namespace quarnel {
namespace {

// The fixture lists every byte with the UTF-16 code iconv gives it, or '-' where iconv has
// none.
std::vector<int> ReadIconvTable(const QString& name) {
  QFile file(test::dataPath(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  std::vector<int> table(256, -2);
  while (!file.atEnd()) {
    const QString line = QString::fromLatin1(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList parts = line.split(QLatin1Char(' '));
    EXPECT_EQ(parts.size(), 2) << line.toStdString();
    if (parts.size() != 2) continue;
    bool ok = false;
    const int byte = parts[0].toInt(&ok, 16);
    EXPECT_TRUE(ok && byte >= 0 && byte < 256) << line.toStdString();
    if (!ok || byte < 0 || byte >= 256) continue;
    table[byte] = parts[1] == QLatin1String("-") ? -1 : parts[1].toInt(nullptr, 16);
  }
  return table;
}

TEST(CodePages, TablesAgreeWithIconv) {
  struct Row {
    const char* name;
    TCodePage cp;
    const char* fixture;
    std::vector<int> unmapped;  // bytes iconv does not map
  } rows[] = {
      {"1251", TCodePage::Cp1251, "cp1251.txt", {0x98}},
      {"866", TCodePage::Cp866, "cp866.txt", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<int> table = ReadIconvTable(QString::fromLatin1(row.fixture));
    std::vector<int> unmapped;
    for (int b = 0; b < 256; ++b) {
      SCOPED_TRACE(b);
      ASSERT_NE(table[b], -2) << "byte missing from the fixture";
      const QChar ch = CodePageToChar(row.cp, static_cast<unsigned char>(b));
      if (table[b] == -1) {
        unmapped.push_back(b);
        // Kept as the C1 control of the same number so that the byte survives a round trip.
        EXPECT_EQ(ch.unicode(), b);
      } else {
        EXPECT_EQ(ch.unicode(), table[b]);
      }
      EXPECT_EQ(CharToCodePage(row.cp, ch.unicode()), b);
    }
    EXPECT_EQ(unmapped, row.unmapped);
  }
}

TEST(CodePages, RoundTripAndReplacement) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  for (TCodePage cp : {TCodePage::Cp1251, TCodePage::Cp866}) {
    bool replaced = true;
    EXPECT_EQ(EncodeCodePage(cp, DecodeCodePage(cp, all), &replaced), all);
    EXPECT_FALSE(replaced);
  }

  struct Row {
    const char* name;
    TTextEncoding encoding;
    const char* text;
    QByteArray bytes;
    bool replaced;
  } rows[] = {
      {"1251 cyrillic", TTextEncoding::Ansi, "Ёж №1", QByteArray("\xA8\xE6 \xB9\x31"), false},
      {"866 cyrillic", TTextEncoding::Oem, "Ёж №1", QByteArray("\xF0\xA6 \xFC\x31"), false},
      {"1251 lacks box drawing", TTextEncoding::Ansi, "a╔b", QByteArray("a?b"), true},
      {"866 lacks euro", TTextEncoding::Oem, "5€", QByteArray("5?"), true},
      {"one ? for a character outside the BMP", TTextEncoding::Ansi, "x\U0001F600y",
       QByteArray("x?y"), true},
      {"utf-8", TTextEncoding::Utf8, "Ёж", QByteArray("\xD0\x81\xD0\xB6"), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    bool replaced = !row.replaced;
    EXPECT_EQ(EncodeText(row.encoding, QString::fromUtf8(row.text), &replaced), row.bytes);
    EXPECT_EQ(replaced, row.replaced);
    if (!row.replaced) {
      EXPECT_EQ(DecodeText(row.encoding, row.bytes), QString::fromUtf8(row.text));
    }
  }
  EXPECT_EQ(EncodeCodePage(TCodePage::Cp1251, QStringLiteral("ok")), QByteArray("ok"));
  EXPECT_EQ(CharToCodePage(TCodePage::Cp1251, 0x1F600), -1);
}

}  // namespace
}  // namespace quarnel
