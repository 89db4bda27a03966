// Text, version and value helpers.
#include <gtest/gtest.h>

#include "oracle_oci/oci_util.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/variant.h"

namespace quarnel::oci::test {
namespace {

TEST(OciUtil, LikeTable) {
  struct Row {
    const char16_t* value;
    const char16_t* mask;
    bool caseInsensitive;
    bool match;
  };
  const Row rows[] = {
      {u"ABC", u"A%", false, true},     {u"ABC", u"A_C", false, true},
      {u"AB", u"A_C", false, false},    {u"ABC", u"%C", false, true},
      {u"ABC", u"%B", false, false},    {u"A%C", u"A\\%C", false, true},
      {u"ABC", u"A\\%C", false, false}, {u"ABC", u"%", false, true},
      {u"", u"%", false, true},         {u"", u"%%", false, false},
      {u"ABC", u"", false, false},      {u"abc", u"A%", true, true},
      {u"abc", u"A%", false, false},    {u"ABCBC", u"%BC", false, true},
      {u"ABCBD", u"A%B_", false, true}, {u"ABCBC", u"%B%B%", false, true},
      {u"AB", u"A%_", false, true},     {u"A", u"A%_", false, false},
      {u"ABC", u"ABC%", false, true},   {u"ABC", u"AB", false, false},
      {u"X%Y", u"%\\%Y", false, true},  {u"XYZ", u"%\\%Y", false, false},
      {u"привет", u"ПРИ%", true, true}, {u"ABC", u"A%%C", false, true},
  };
  for (const Row& row : rows) {
    const QString value = QString::fromUtf16(row.value);
    const QString mask = QString::fromUtf16(row.mask);
    SCOPED_TRACE((value + u' ' + mask).toStdString());
    EXPECT_EQ(Like(value, mask, row.caseInsensitive, u'%', u'_', u'\\'), row.match);
  }
}

// Masks with many wildcards: no recursion per wildcard and no search that doubles with each.
TEST(OciUtil, LikeWithManyWildcards) {
  for (const int n : {10000, 1000000}) {
    SCOPED_TRACE(n);
    const QString value(n, u'A');
    QString mask;
    for (int i = 0; i < n; ++i) mask += QStringLiteral("%A");
    EXPECT_FALSE(Like(value.left(n - 1), mask + u'%', false, u'%', u'_', u'\\'));
    EXPECT_TRUE(Like(value, mask, false, u'%', u'_', u'\\'));
    EXPECT_TRUE(Like(value + value, mask + u'%', false, u'%', u'_', u'\\'));
  }
  const QString value(3000, u'A');
  QString mask;
  for (int i = 0; i < 30; ++i) mask += QStringLiteral("%A");
  EXPECT_FALSE(Like(value, mask + u'B', false, u'%', u'_', u'\\'));
  EXPECT_TRUE(Like(value + u'B', mask + u'B', false, u'%', u'_', u'\\'));
}

TEST(OciUtil, StrRPos) {
  const QString text = QStringLiteral("ABXAB");
  EXPECT_EQ(StrRPos(text, QStringLiteral("AB")), text.constData() + 3);
  EXPECT_EQ(StrRPos(text, QStringLiteral("X")), text.constData() + 2);
  EXPECT_EQ(StrRPos(text, QStringLiteral("ABC")), nullptr);
  EXPECT_EQ(StrRPos(QString(), QStringLiteral("AB")), nullptr);
  EXPECT_EQ(StrRPos(text, QString()), nullptr);
}

TEST(OciUtil, VersionToNumber) {
  const std::pair<const char*, qint32> rows[] = {
      {"9.0.1", 900010000},       {"", 0},
      {"8.1.7", 801070000},       {"8.0.5.0.0", 800050000},
      {"9.2.0.1.0", 902000100},   {" 8 . 1 . 6 ", 801060000},
      {"8.1.5.99.99", 801059999}, {"9.0.1.1.1", 900010101}};
  for (const auto& [text, number] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(VersionToNumber(QString::fromLatin1(text)), number);
  }
  EXPECT_THROW(VersionToNumber(QStringLiteral("8.x.1")), EConvertError);
}

TEST(OciUtil, VarEqualTolerant) {
  const double day = 45000.5;
  const double second = 1.0 / 86400.0;
  struct Row {
    const char* name;
    Variant a, b;
    bool equal;
  };
  const Row rows[] = {
      {"dates half a second apart", Variant::FromDate(day), Variant::FromDate(day + second / 2),
       true},
      {"dates two seconds apart", Variant::FromDate(day), Variant::FromDate(day + 2 * second),
       false},
      {"integer and double", Variant(1), Variant(1.0), false},
      {"doubles within 1e-10", Variant(1.0), Variant(1.0 + 1e-11), true},
      {"doubles apart", Variant(1.0), Variant(1.0 + 1e-9), false},
      {"nulls", Variant::Null(), Variant::Null(), true},
      {"empties", Variant(), Variant(), true},
      {"null and empty", Variant::Null(), Variant(), false},
      {"strings", Variant("abc"), Variant("abc"), true},
      {"strings differ in case", Variant("abc"), Variant("ABC"), false},
      {"integers", Variant(7), Variant(8), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(VarEqualTolerant(row.a, row.b), row.equal);
  }
}

TEST(OciUtil, NormalizeIdentifier) {
  const std::pair<const char16_t*, const char16_t*> rows[] = {
      {u" emp ", u"EMP"}, {u"\"Emp\"", u"Emp"}, {u"  ", u""},
      {u"сотр", u"СОТР"}, {u"\"", u"\""},       {u" \"a b\" ", u"a b"}};
  for (const auto& [text, result] : rows) {
    SCOPED_TRACE(QString::fromUtf16(text).toStdString());
    EXPECT_EQ(NormalizeIdentifier(QString::fromUtf16(text)), QString::fromUtf16(result));
  }
}

}  // namespace
}  // namespace quarnel::oci::test
