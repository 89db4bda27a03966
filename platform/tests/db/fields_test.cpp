// Field texts and conversions, validation hooks and the parsing of parameter markers.
#include <gtest/gtest.h>

#include "platform/db/bde/table.h"
#include "platform/rtl/datetime.h"
#include "platform/tests/db/db_test_support.h"

namespace quarnel {
namespace {

class Fields : public ::testing::Test {
 protected:
  void SetUp() override {
    QString file = QDir(test::scratchDir()).filePath(QStringLiteral("fields.db"));
    CreateDatabaseFromScript(file,
                             QStringLiteral("CREATE TABLE f (id INTEGER PRIMARY KEY, s VARCHAR(3), "
                                            "si SMALLINT, b BOOLEAN, fl REAL, "
                                            "n NUMERIC(10,2), d DATE, dt DATETIME, tm TIME);"
                                            "INSERT INTO f VALUES (1, 'abc', 7, 1, 1234.5, 12.5, "
                                            "'2024-03-08', '2024-03-08 14:05:09', '07:08:09');"
                                            "INSERT INTO f (id) VALUES (2);"));
    table_.SetName(QStringLiteral("Items"));
    table_.SetDatabaseName(file);
    table_.SetTableName(QStringLiteral("f"));
    table_.Open();
  }
  TField* F(const char* name) { return table_.FieldByName(QString::fromLatin1(name)); }
  TTable table_;
};

TEST_F(Fields, TextsOfTheKinds) {
  struct Row {
    const char* field;
    const char* asString;
    const char* displayText;
  } rows[] = {
      {"s", "abc", "abc"},
      {"si", "7", "7"},
      {"b", "True", "True"},
      {"fl", "1234,5", "1234,5"},
      {"n", "12,5", "12,5"},
      {"d", "08.03.2024", "08.03.2024"},
      {"dt", "08.03.2024 14:05:09", "08.03.2024 14:05:09"},
      {"tm", "7:08:09", "7:08:09"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    EXPECT_EQ(F(row.field)->AsString(), QString::fromUtf8(row.asString));
    EXPECT_EQ(F(row.field)->DisplayText(), QString::fromUtf8(row.displayText));
  }
  table_.Next();
  for (const Row& row : rows) {
    if (QByteArray(row.field) == "s") continue;
    SCOPED_TRACE(row.field);
    EXPECT_TRUE(F(row.field)->IsNull());
    EXPECT_EQ(F(row.field)->AsString(), QString());
    EXPECT_TRUE(F(row.field)->AsVariant().IsNull());
  }
  EXPECT_EQ(F("si")->AsInteger(), 0);
  EXPECT_FALSE(F("b")->AsBoolean());
}

TEST_F(Fields, FormatsAndEvents) {
  static_cast<TFloatField*>(F("fl"))->SetDisplayFormat(QStringLiteral("0.00"));
  EXPECT_EQ(F("fl")->DisplayText(), QStringLiteral("1234,50"));
  EXPECT_EQ(F("fl")->Text(), QStringLiteral("1234,50"));  // no EditFormat: DisplayFormat serves
  static_cast<TFloatField*>(F("fl"))->SetEditFormat(QStringLiteral("0.000"));
  EXPECT_EQ(F("fl")->Text(), QStringLiteral("1234,500"));
  static_cast<TDateTimeField*>(F("d"))->SetDisplayFormat(QStringLiteral("yyyy/mm/dd"));
  EXPECT_EQ(F("d")->DisplayText(), QStringLiteral("2024.03.08"));  // '/' is the date separator
  static_cast<TBooleanField*>(F("b"))->SetDisplayValues(QStringLiteral("Да;Нет"));
  EXPECT_EQ(F("b")->AsString(), QStringLiteral("Да"));
  F("s")->OnGetText = [](TField* f, QString& text, bool display) {
    text = display ? QStringLiteral("<") + f->AsString() + QStringLiteral(">") : f->AsString();
  };
  EXPECT_EQ(F("s")->DisplayText(), QStringLiteral("<abc>"));
  EXPECT_EQ(F("s")->Text(), QStringLiteral("abc"));
}

TEST_F(Fields, SettingValuesChecksThem) {
  table_.Edit();
  F("b")->SetAsString(QStringLiteral("f"));  // a prefix of "False"
  EXPECT_FALSE(F("b")->AsBoolean());
  try {
    F("b")->SetAsString(QStringLiteral("может"));
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'может' — недопустимое логическое значение поля «b»"));
  }
  try {
    F("si")->SetAsInteger(40000);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(
        e.Message(),
        QStringLiteral(
            "40000 — недопустимое значение поля «si»: допустимы значения от -32768 до 32767"));
  }
  // Editing refuses in Russian, naming the field and quoting the text.
  const struct {
    const char* field;
    const char* typed;
    const char* said;
  } refused[] = {
      {"d", "30.02.2024", "'30.02.2024' — недопустимая дата или время поля «d»"},
      {"n", "12,3,4", "'12,3,4' — недопустимое числовое значение поля «n»"},
      {"si", "abc", "'abc' — недопустимое целое значение поля «si»"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.field);
    try {
      F(r.field)->SetAsString(QString::fromUtf8(r.typed));
      ADD_FAILURE() << "taken";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(r.said));
    }
  }
  // The size counts characters, a surrogate pair being one; a pair is never halved.
  F("s")->SetAsString(QStringLiteral("a😀bc"));
  EXPECT_EQ(F("s")->AsString(), QStringLiteral("a😀b"));
  F("s")->SetAsString(QStringLiteral("xy😀z"));
  EXPECT_EQ(F("s")->AsString(), QStringLiteral("xy😀"));
  F("s")->SetAsString(QStringLiteral("😀😀😀😀"));
  EXPECT_EQ(F("s")->AsString(), QStringLiteral("😀😀😀"));
  QString seen;
  F("si")->OnValidate = [&](TField* f) {
    seen = f->AsString();
    if (f->AsInteger() < 0) DatabaseError(QStringLiteral("negative"));
  };
  F("si")->SetAsInteger(5);
  EXPECT_EQ(seen, QStringLiteral("5"));
  EXPECT_THROW(F("si")->SetAsInteger(-1), EDatabaseError);
  EXPECT_EQ(F("si")->AsInteger(), 5);  // the rejected value did not land
  F("d")->SetAsString(QStringLiteral("29.02.2024"));
  EXPECT_EQ(F("d")->AsDateTime(), EncodeDate(2024, 2, 29));
  EXPECT_EQ(F("dt")->OldValue().AsDateTime(), F("dt")->AsDateTime());
  table_.Cancel();
  try {
    table_.FieldByName(QStringLiteral("nope"));
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Items: Field 'nope' not found"));
  }
  EXPECT_THROW(F("s")->SetAsString(QStringLiteral("x")), EDatabaseError);  // not editing
  try {
    F("d")->AsInteger();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot access field 'd' as type Integer"));
  }
}

TEST_F(Fields, DataSetFieldLinksFollowTheirEnds) {
  // Whichever of field, parent and nested data set goes first, the others forget it.
  for (const char* first : {"field", "nested", "parent"}) {
    SCOPED_TRACE(first);
    auto parent = std::make_unique<TTable>();
    auto field = std::make_unique<TDataSetField>();
    field->SetFieldName(QStringLiteral("kids"));
    field->SetDataSet(parent.get());
    auto nested = std::make_unique<TTable>();
    nested->SetDataSetField(field.get());
    EXPECT_EQ(nested->DataSetField(), field.get());
    EXPECT_EQ(field->NestedDataSet(), nested.get());
    EXPECT_EQ(parent->NestedDataSets(), std::vector<TDataSet*>({nested.get()}));
    try {
      parent->SetDataSetField(field.get());
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Circular datalinks are not allowed"));
    }
    if (QLatin1String(first) == QLatin1String("field")) {
      field.reset();
      EXPECT_EQ(nested->DataSetField(), nullptr);
      EXPECT_TRUE(parent->NestedDataSets().empty());
    } else if (QLatin1String(first) == QLatin1String("nested")) {
      nested.reset();
      EXPECT_EQ(field->NestedDataSet(), nullptr);
      EXPECT_TRUE(parent->NestedDataSets().empty());
    } else {
      parent.reset();
      EXPECT_EQ(nested->DataSetField(), nullptr);
      EXPECT_EQ(field->NestedDataSet(), nullptr);
    }
  }
}

TEST_F(Fields, NestedDataSetsAndProviderDefaults) {
  // A data-set column gets a field that refers to its nested data set.
  TFieldFactory make = DefaultFieldClass(ftDataSet);
  ASSERT_NE(make, nullptr);
  std::unique_ptr<TField> field(make(nullptr));
  auto* nestedField = dynamic_cast<TDataSetField*>(field.get());
  ASSERT_NE(nestedField, nullptr);
  EXPECT_EQ(nestedField->DataType(), ftDataSet);
  EXPECT_EQ(DefaultFieldClass(ftCursor), nullptr);

  TTable nested;
  nestedField->SetNestedDataSet(&nested);
  EXPECT_EQ(nestedField->NestedDataSet(), &nested);
  table_.AddNestedDataSet(&nested);
  table_.AddNestedDataSet(&nested);
  EXPECT_EQ(table_.NestedDataSets().size(), 1u);
  table_.RemoveNestedDataSet(&nested);
  EXPECT_TRUE(table_.NestedDataSets().empty());

  EXPECT_EQ(table_.PSGetParams(), nullptr);
  try {
    table_.PSExecute();
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Items: Provider SQL Execute not supported"));
  }
}

TEST(Params, ParseSQLFindsMarkersOutsideQuotesAndComments) {
  struct Row {
    const char* sql;
    const char* parsed;
    const char* names;
  } rows[] = {
      {"select * from t where a = :a and b = :b", "select * from t where a = ? and b = ?", "a,b"},
      {"select ':x', \":y\" from t where c = :c", "select ':x', \":y\" from t where c = ?", "c"},
      {"select a::text from t -- :no\nwhere d = :d /* :no */",
       "select a::text from t -- :no\nwhere d = ? /* :no */", "d"},
      {"select :\"имя поля\", :код, :a from t where x = :a", "select ?, ?, ? from t where x = ?",
       "\"имя поля\",код,a,a"},
      {"select 'it''s :q' from t where e = :e", "select 'it''s :q' from t where e = ?", "e"},
      {"select a : b", "select a : b", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sql);
    TParams params;
    EXPECT_EQ(params.ParseSQL(QString::fromUtf8(row.sql), true), QString::fromUtf8(row.parsed));
    TStringList names;
    for (int i = 0; i < params.Count(); ++i) names.Add(params[i]->Name());
    EXPECT_EQ(names.CommaText(), QString::fromUtf8(row.names));
  }
}

TEST(Params, ValuesTypesAndBoundFlag) {
  TParams params;
  params.ParseSQL(QStringLiteral("select :a, :b"), true);
  TParam* a = params.ParamByName(QStringLiteral("A"));  // names compare without case
  EXPECT_FALSE(a->Bound());
  a->SetValue(Variant(2.5));
  EXPECT_EQ(a->DataType(), ftFloat);
  EXPECT_TRUE(a->Bound());
  a->SetDataType(ftInteger);
  EXPECT_EQ(a->Value().VarType(), varInteger);
  params[1]->SetDataType(ftDate);
  params[1]->SetText(QStringLiteral("01.01.00"));
  EXPECT_EQ(params[1]->AsDateTime(), EncodeDate(2000, 1, 1));
  TParams copy;
  copy.Assign(params);
  EXPECT_TRUE(copy.IsEqual(params));
  params[0]->Clear();
  EXPECT_TRUE(params[0]->IsNull());
  EXPECT_FALSE(copy.IsEqual(params));
  EXPECT_THROW(params[2], EListError);
}

}  // namespace
}  // namespace quarnel
