// Object, reference and LOB bind variables of the statement component, the states its
// reference and LOB variables are left in after a statement, and the column locators that
// exist from the describe on.
#include <gtest/gtest.h>

#include "oracle_direct/lob_locator.h"
#include "oracle_direct/oracle_object.h"
#include "oracle_direct/query.h"
#include "oracle_direct/tests/session/direct_fixture.h"

namespace quarnel::oradirect::test {
namespace {

class DirectBinds : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    select_ = Query();
    insert_ = Query();
  }
  void TearDown() override {
    insert_.reset();
    select_.reset();
    LoggedOnTest::TearDown();
  }
  std::unique_ptr<TOracleQuery> Query() {
    auto query = std::make_unique<TOracleQuery>();
    query->SetSession(session_.get());
    return query;
  }
  // A NUMBER attribute of an object or pinned reference, "-" when null.
  QString Number(const void* value, const OCIInd* indicator = nullptr) {
    if (indicator != nullptr && *indicator == -1) return QStringLiteral("-");
    double number = 0;
    OCINumberToReal(select_->Column(1).ErrorHandle, static_cast<const OCINumber*>(value),
                    sizeof number, &number);
    return QString::number(number);
  }
  // "id:x,y" for each row of a select of (id, object).
  QStringList Points(const QString& sql) {
    select_->SQL().SetText(sql);
    select_->Execute();
    QStringList rows;
    for (; !select_->Eof(); select_->Next()) {
      auto* point = dynamic_cast<TOracleObject*>(select_->Column(1).ValueHolder.get());
      QString row = select_->FieldText(0) + ":";
      if (point == nullptr || select_->FieldIsNull(1))
        row += "null";
      else
        row += Number(point->AttributeValue("X"), point->AttributeIndicator("X")) + "," +
               Number(point->AttributeValue("Y"), point->AttributeIndicator("Y"));
      rows << row;
    }
    return rows;
  }
  std::unique_ptr<TOracleQuery> select_, insert_;
};

TEST_F(DirectBinds, ObjectsRoundTripWholeAndNullObjectsStayNull) {
  Run("create or replace type db_point as object (x number, y number)");
  Run("create table db_points (id number(5), p db_point)");
  Run("create table db_copies (id number(5), p db_point)");
  Run("insert into db_points values (1, '(3,4)')");
  Run("insert into db_points values (2, null)");
  Run("insert into db_points values (3, '(,7)')");
  // Each selected object is bound as it stands into an insert of another table: the instance
  // of every row travels through the one holder of the column.
  insert_->SQL().SetText("insert into db_copies values (:id, :p)");
  insert_->DeclareVariable("id", 3);
  insert_->DeclareVariable("p", 108);
  select_->SQL().SetText("select id, p from db_points order by id");
  select_->Execute();
  // Set once: the holder's instance changes with the rows under an unchanged bind.
  insert_->SetComplexVariable("p", select_->Column(1).ValueHolder.get());
  for (; !select_->Eof(); select_->Next()) {
    insert_->SetVariable("id", select_->FieldInteger(0));
    insert_->Execute();
    EXPECT_EQ(insert_->RowsProcessed(), 1);
  }
  EXPECT_EQ(insert_->ParseCount(), 1);
  EXPECT_EQ(Points("select id, p from db_copies order by id"),
            (QStringList{"1:3,4", "2:null", "3:-,7"}));
}

TEST_F(DirectBinds, ReferencesRoundTripAndANullReferenceStaysNull) {
  Run("create or replace type db_spot as object (x number, y number)");
  Run("create table db_spots of db_spot");
  Run("insert into db_spots values (3, 4)");
  Run("insert into db_spots values (5, 12)");
  Run("create table db_ref_src (id number(5), r ref db_spot)");
  Run("insert into db_ref_src select 1, ref(p) from db_spots p where p.x = 3");
  Run("insert into db_ref_src select 2, ref(p) from db_spots p where p.x = 5");
  Run("create table db_refs (id number(5), r ref db_spot)");
  insert_->SQL().SetText("insert into db_refs values (:id, :r)");
  insert_->DeclareVariable("id", 3);
  insert_->DeclareVariable("r", 110);
  select_->SQL().SetText("select id, r from db_ref_src order by id");
  select_->Execute();
  // Set once: the holder moves to each row's REF, which is bound anew.
  insert_->SetComplexVariable("r", select_->Column(1).ValueHolder.get());
  for (; !select_->Eof(); select_->Next()) {
    insert_->SetVariable("id", select_->FieldInteger(0));
    insert_->Execute();
  }
  TOracleReference empty(session_.get(), "r", "DB_SPOT");
  ASSERT_TRUE(empty.IsNull());
  insert_->SetVariable("id", 3);
  insert_->SetComplexVariable("r", &empty);
  insert_->Execute();

  select_->SQL().SetText("select id, r from db_refs order by id");
  select_->Execute();
  QStringList rows;
  for (; !select_->Eof(); select_->Next()) {
    auto* ref = dynamic_cast<TOracleReference*>(select_->Column(1).ValueHolder.get());
    ASSERT_NE(ref, nullptr);
    rows << select_->FieldText(0) + ":" +
                (ref->IsNull() ? QStringLiteral("null") : Number(ref->Pin()));
  }
  EXPECT_EQ(rows, (QStringList{"1:3", "2:5", "3:null"}));
}

TEST_F(DirectBinds, ComplexVariablesTakeOnlyTheirOwnHelpers) {
  TLOBLocator locator(session_.get(), otCLOB);
  TOracleObject object(session_.get(), "o");
  TOracleQuery other;
  struct Row {
    const char* name;
    int type;
    TObject* helper;
    const char* message;  // empty: accepted
  };
  const Row rows[] = {
      {"o", 108, &locator, "Assign TOracleObject instance to variable :O"},
      {"r", 110, &locator, "Assign TOracleReference instance to variable :R"},
      {"r", 110, &object, "Assign TOracleReference instance to variable :R"},
      {"c", 112, &object, "Assign TLOBLocator instance to variable :C"},
      {"q", 116, &locator, "Assign TOracleQuery instance to variable :Q"},
      {"o", 108, &object, ""},
      {"c", 112, &locator, ""},
      {"q", 116, &other, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    insert_->DeclareVariable(row.name, row.type);
    if (*row.message == 0) {
      insert_->SetComplexVariable(row.name, row.helper);
      EXPECT_EQ(insert_->Variables().Find(QStringLiteral(":") + row.name)->Indicators[0], 0);
      insert_->SetComplexVariable(row.name, nullptr);
      EXPECT_EQ(insert_->Variables().Find(QStringLiteral(":") + row.name)->Indicators[0], -1);
    } else {
      try {
        insert_->SetComplexVariable(row.name, row.helper);
        ADD_FAILURE() << "accepted";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(row.message));
      }
    }
  }
}

TEST_F(DirectBinds, LobInputVariablesWriteTheirContentAndNullStaysNull) {
  Run("create table db_lob_src (c clob, b blob)");
  Run("create table db_lobs (id number(4), c clob, b blob)");
  Run("insert into db_lob_src values (empty_clob(), empty_blob())");
  select_->SQL().SetText("select c, b from db_lob_src for update");
  select_->Execute();
  ASSERT_FALSE(select_->Eof());
  auto* clob = dynamic_cast<TLOBLocator*>(select_->LOBField(0));
  auto* blob = dynamic_cast<TLOBLocator*>(select_->LOBField(1));
  ASSERT_NE(clob, nullptr);
  ASSERT_NE(blob, nullptr);
  const QByteArray text = "Большой текст";
  const QByteArray client = ClientBytes(QString::fromUtf8(text));
  clob->Write(client.constData(), client.size());
  const QByteArray bytes("\x00\x01\xff\x7f", 4);
  blob->Write(bytes.constData(), bytes.size());

  TLOBLocator nullClob(session_.get(), otCLOB);
  TLOBLocator nullBlob(session_.get(), otBLOB);
  insert_->SQL().SetText("insert into db_lobs values (:id, :c, :b)");
  insert_->DeclareVariable("id", 3);
  insert_->DeclareVariable("c", otCLOB);
  insert_->DeclareVariable("b", otBLOB);
  struct Row {
    int id;
    TLOBLocator *c, *b;
  };
  for (const Row& row : {Row{1, clob, blob}, Row{2, &nullClob, &nullBlob}}) {
    insert_->SetVariable("id", row.id);
    insert_->SetComplexVariable("c", row.c);
    insert_->SetComplexVariable("b", row.b);
    insert_->Execute();
  }

  auto check = Query();
  check->SQL().SetText("select id, c, b from db_lobs order by id");
  check->Execute();
  ASSERT_FALSE(check->Eof());
  EXPECT_EQ(check->FieldValue(1).AsString(), QString::fromUtf8(text));
  const Variant read = check->FieldValue(2);
  ASSERT_TRUE(read.IsArray());
  QByteArray back;
  for (int i = VarArrayLowBound(read, 1); i <= VarArrayHighBound(read, 1); ++i)
    back += static_cast<char>(read[i].AsInteger());
  EXPECT_EQ(back, bytes);
  check->Next();
  ASSERT_FALSE(check->Eof());
  EXPECT_TRUE(check->FieldIsNull(1));
  EXPECT_TRUE(check->FieldIsNull(2));
}

TEST_F(DirectBinds, OutVariablesLeftNullReadAsNullWithTheirIndicatorsReset) {
  Run("create or replace type db_mark as object (x number, y number)");
  Run("create table db_marks of db_mark");
  Run("insert into db_marks values (1, 2)");
  Run("create table db_outs (id number(4), c clob, b blob, r ref db_mark)");
  Run("create table db_mark_refs (id number(4), r ref db_mark)");
  Run("insert into db_mark_refs select 1, ref(m) from db_marks m");
  Run("insert into db_outs values (1, empty_clob(), empty_blob(), null)");

  // The first statement gives every out-variable a value; the second returns NULL into each.
  TLOBLocator clob(session_.get(), otCLOB);
  TLOBLocator blob(session_.get(), otBLOB);
  insert_->SQL().SetText("update db_outs set id = id returning c, b into :c, :b");
  insert_->DeclareVariable("c", otCLOB);
  insert_->DeclareVariable("b", otBLOB);
  insert_->SetComplexVariable("c", &clob);
  insert_->SetComplexVariable("b", &blob);
  insert_->Execute();
  ASSERT_FALSE(clob.IsNull());
  ASSERT_FALSE(blob.IsNull());
  select_->SQL().SetText("select id, r from db_mark_refs");
  select_->Execute();
  auto* reference = dynamic_cast<TOracleReference*>(select_->Column(1).ValueHolder.get());
  ASSERT_NE(reference, nullptr);
  ASSERT_FALSE(reference->IsNull());

  insert_->SQL().SetText(
      "insert into db_outs values (2, null, null, null) returning c, b, r into :c, :b, :r");
  insert_->DeclareVariable("r", 110);
  insert_->SetComplexVariable("r", reference);
  insert_->Execute();
  EXPECT_TRUE(clob.IsNull());
  EXPECT_TRUE(blob.IsNull());
  EXPECT_EQ(clob.Length(), 0);
  EXPECT_TRUE(reference->IsNull());
  for (int i = 0; i < insert_->VariableCount(); ++i) {
    SCOPED_TRACE(insert_->VariableName(i).toStdString());
    EXPECT_EQ(insert_->Variables().Items(i).Indicators[0], 0);
  }
  // Bound again, the null locators go in as NULL.
  insert_->SQL().SetText("insert into db_outs values (3, :c, :b, null)");
  insert_->DeleteVariable("r");
  insert_->Execute();
  auto check = Query();
  check->SQL().SetText("select c, b from db_outs where id = 3");
  check->Execute();
  ASSERT_FALSE(check->Eof());
  EXPECT_TRUE(check->FieldIsNull(0));
  EXPECT_TRUE(check->FieldIsNull(1));
}

TEST_F(DirectBinds, LobFieldExistsFromTheDescribeOnAlsoWithoutRows) {
  Run("create table db_lob_rows (id number(4), c clob, b blob)");
  Run("insert into db_lob_rows values (1, empty_clob(), null)");
  Run("insert into db_lob_rows values (2, null, null)");
  struct Row {
    const char* where;
    bool describeOnly;
  };
  for (const Row& row : {Row{"1 = 0", false}, Row{"1 = 0", true}, Row{"id > 0", true}}) {
    SCOPED_TRACE(std::string(row.where) + (row.describeOnly ? " described" : " executed"));
    select_->SQL().SetText(QStringLiteral("select c, b from db_lob_rows where ") + row.where +
                           " order by id");
    if (row.describeOnly)
      select_->Describe();
    else
      select_->Execute();
    ASSERT_EQ(select_->FieldCount(), 2);
    for (int field = 0; field < 2; ++field) {
      auto* locator = dynamic_cast<TLOBLocator*>(select_->LOBField(field));
      ASSERT_NE(locator, nullptr);
      EXPECT_TRUE(locator->IsNull());
      EXPECT_EQ(locator->Length(), 0);
      char buffer[4];
      EXPECT_EQ(locator->Read(buffer, sizeof buffer), 0);
      EXPECT_EQ(locator->AsString(), QString());
    }
  }
  // The locator taken after the describe is the one that follows the rows.
  auto* clob = dynamic_cast<TLOBLocator*>(select_->LOBField(0));
  select_->Execute();
  EXPECT_EQ(select_->LOBField(0), clob);
  EXPECT_FALSE(clob->IsNull());
  select_->Next();
  EXPECT_TRUE(clob->IsNull());
  EXPECT_THROW_MESSAGE(select_->LOBField(-1), "Field -1 does not exist");
}

}  // namespace
}  // namespace quarnel::oradirect::test
