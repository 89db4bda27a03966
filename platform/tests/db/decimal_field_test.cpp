// Exact-decimal fields over SQLite: the declared kinds, the texts, display formats, edits
// written back and parameters, checked against what sqlite3 keeps.
#include <gtest/gtest.h>

#include "platform/db/bde/query.h"
#include "platform/db/bde/table.h"
#include "platform/tests/db/db_test_support.h"

namespace quarnel {
namespace {

using test::SqliteRows;

class DecimalField : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = QDir(test::scratchDir()).filePath(QStringLiteral("decimals.db"));
    QFile::remove(file_);
    CreateDatabaseFromScript(
        file_, QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a DECIMAL(38,18), "
                              "b DECIMAL(12), c UNSIGNED BIG INT, d NUMERIC(9), e DECIMAL(10,2), "
                              "f DECIMAL(40,30), note VARCHAR(10));"
                              "INSERT INTO t VALUES (1, 10.5, 123456789012, 18446744073709551615, "
                              "7, 12.5, 0.000000000000000000000000000001, 'x');"
                              "INSERT INTO t VALUES (2, -1234567890.5, "
                              "-12.75, 1, -7, -0.01, NULL, 'y');"));
  }
  QString file_;
};

TEST_F(DecimalField, DeclaredDecimalsAreExactDecimalFields) {
  TQuery q;
  q.SetDatabaseName(file_);
  q.SetSQL(QStringLiteral("SELECT a, b, c, d, e, f FROM t ORDER BY id"));
  q.Open();
  const struct {
    const char* name;
    TFieldType type;
    int size;
    const char* first;
    const char* second;
  } expects[] = {
      {"a", ftFMTBcd, 18, "10,5", "-1234567890,5"},
      {"b", ftFMTBcd, 0, "123456789012", "-12,75"},
      {"c", ftFMTBcd, 0, "18446744073709551616", "1"},
      {"d", ftInteger, 0, "7", "-7"},
      {"e", ftBCD, 2, "12,5", "-0,01"},
      {"f", ftFMTBcd, 30, "0,000000000000000000000000000001", ""},
  };
  for (const auto& e : expects) {
    SCOPED_TRACE(e.name);
    TField* f = q.FieldByName(QString::fromLatin1(e.name));
    EXPECT_EQ(f->DataType(), e.type);
    EXPECT_EQ(f->Size(), e.size);
  }
  for (int row = 0; row < 2; ++row) {
    for (const auto& e : expects) {
      SCOPED_TRACE(std::string(e.name) + (row ? " second" : " first"));
      TField* f = q.FieldByName(QString::fromLatin1(e.name));
      EXPECT_EQ(f->DisplayText(), QString::fromLatin1(row ? e.second : e.first));
      if (e.type == ftFMTBcd && !f->IsNull()) {
        EXPECT_EQ(f->AsVariant().VarType(), varFMTBcd);
      }
    }
    q.Next();
  }
  // A display format applies to every digit, as to a float's.
  q.First();
  auto* a = dynamic_cast<TFMTBCDField*>(q.FieldByName(QStringLiteral("a")));
  ASSERT_NE(a, nullptr);
  a->SetDisplayFormat(QStringLiteral("0.000"));
  EXPECT_EQ(a->DisplayText(), QStringLiteral("10,500"));
  q.Next();
  a->SetDisplayFormat(QStringLiteral("#,##0.00"));
  EXPECT_EQ(a->DisplayText(), QString::fromUtf8("-1\u00a0234\u00a0567\u00a0890,50"));
  EXPECT_EQ(a->AsFloat(), -1234567890.5);
  // Currency cannot hold 2^64: an error, never another number.
  q.First();
  EXPECT_THROW(q.FieldByName(QStringLiteral("c"))->AsCurrency(), EDatabaseError);
}

TEST_F(DecimalField, EditsWriteEveryDigitBack) {
  TTable table;
  table.SetDatabaseName(file_);
  table.SetTableName(QStringLiteral("t"));
  table.Open();
  // An edit of another column keeps the decimals as they are.
  table.Edit();
  table.FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("z"));
  table.Post();
  table.Next();
  table.Edit();
  table.FieldByName(QStringLiteral("a"))->SetAsString(QStringLiteral("922337203685478,5"));
  table.FieldByName(QStringLiteral("e"))->SetAsString(QStringLiteral("-123,45"));
  table.Post();
  EXPECT_EQ(SqliteRows(file_, QStringLiteral("SELECT a, b, c, e, note FROM t ORDER BY id"))
                .join(u'/')
                .toStdString(),
            "10.5|123456789012|1.84467440737096e+19|12.5|z/"
            "922337203685479.0|-12.75|1|-123.45|y");  // sqlite3 rounds to 15 digits
  EXPECT_EQ(SqliteRows(file_, QStringLiteral("SELECT a = 922337203685478.5 FROM t WHERE id = 2")),
            QStringList{QStringLiteral("1")});
  // A value beyond the declared digits is an error naming the field, never another number.
  table.Edit();
  EXPECT_THROW(table.FieldByName(QStringLiteral("b"))->SetAsString(QStringLiteral("1e13")),
               EDatabaseError);
  table.Cancel();
}

TEST_F(DecimalField, ParametersKeepEveryDigit) {
  TQuery q;
  q.SetDatabaseName(file_);
  q.SetSQL(QStringLiteral("SELECT id FROM t WHERE f = :v OR a = :w"));
  q.ParamByName(QStringLiteral("v"))->SetDataType(ftFMTBcd);
  q.ParamByName(QStringLiteral("v"))->SetText(QStringLiteral("0,000000000000000000000000000001"));
  q.ParamByName(QStringLiteral("w"))->SetDataType(ftBCD);
  q.ParamByName(QStringLiteral("w"))->SetText(QStringLiteral("-1"));
  q.Open();
  EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 1);
  q.Close();
  TBcd v;
  ASSERT_EQ(TryTextToBcd(u"-1234567890.5", v), TBcdParse::Ok);
  q.ParamByName(QStringLiteral("v"))->SetText(QStringLiteral("0,5"));
  q.ParamByName(QStringLiteral("w"))->SetAsFMTBCD(v);
  q.Open();
  EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 2);
  EXPECT_THROW(q.ParamByName(QStringLiteral("v"))->SetText(QStringLiteral("abc")),
               EConvertError);
}

}  // namespace
}  // namespace quarnel
