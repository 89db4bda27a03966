// Nested data sets against the private server: the cursor column of a parent query (its rows
// kept per parent row over a bidirectional parent, read again over a unidirectional one, closed
// when the parent has no row) and the REF CURSOR parameter of a block, reopened per execution.
#include <gtest/gtest.h>

#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_nested_dataset.h"
#include "oracle_oci/tests/query/query_support.h"

namespace quarnel::oci::test {
namespace {

class NestedTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    if (IsSkipped()) return;
    Run(QStringLiteral("create schema if not exists scott"));
    Recreate(QStringLiteral("nd_dept"), QStringLiteral("(deptno number(4))"));
    Recreate(QStringLiteral("nd_emp"), QStringLiteral("(deptno number(4), ename varchar2(20))"));
    Run(QStringLiteral("insert into nd_dept values (10)"));
    Run(QStringLiteral("insert into nd_dept values (20)"));
    Run(QStringLiteral("insert into nd_dept values (30)"));
    Run(QStringLiteral("insert into nd_emp values (10, 'ADAMS')"));
    Run(QStringLiteral("insert into nd_emp values (10, 'BLAKE')"));
    Run(QStringLiteral("insert into nd_emp values (20, 'CLARK')"));
    Run(QStringLiteral(
        "create or replace function nd_emps(d numeric) returns refcursor language plpgsql as $$\n"
        "declare c refcursor;\n"
        "begin open c for select ename from nd_emp where deptno = d order by ename; return c; "
        "end $$"));
  }

  std::unique_ptr<TOCIQuery> Parent() {
    return MakeQuery(
        QStringLiteral("select deptno, nd_emps(deptno) as emps from nd_dept order by deptno"));
  }

  static TDataSetField* EmpsField(TDataSet& parent) {
    return dynamic_cast<TDataSetField*>(parent.FieldByName(QStringLiteral("EMPS")));
  }

  static QStringList Names(TDataSet& dataSet) {
    QStringList names;
    if (!dataSet.Active()) return {QStringLiteral("<closed>")};
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) names << dataSet.Fields()[0]->AsString();
    return names;
  }
};

TEST_F(NestedTest, CursorColumnFollowsTheParent) {
  for (const bool unidirectional : {false, true}) {
    SCOPED_TRACE(unidirectional ? "unidirectional parent" : "bidirectional parent");
    auto parent = Parent();
    parent->SetUnidirectional(unidirectional);
    parent->Open();
    TDataSetField* field = EmpsField(*parent);
    ASSERT_NE(field, nullptr);
    TOCINestedDataSet nested;
    nested.SetDataSetField(field);
    EXPECT_EQ(nested.DatabaseName(), QLatin1String(kDbName));
    EXPECT_EQ(Names(nested), QStringList({"ADAMS", "BLAKE"}));
    parent->Next();
    EXPECT_EQ(Names(nested), QStringList({"CLARK"}));
    parent->Next();
    EXPECT_EQ(Names(nested), QStringList());
    const TOCIBookmark first{0, 0};
    auto* cache = parent->RowCache();
    if (unidirectional) {
      // Nothing is kept for rows the parent cannot go back to.
      EXPECT_EQ(cache->GetFieldObject(cache->GetCurrentRow()->Bookmark(), field->FieldNo()),
                nullptr);
    } else {
      // The first row's rows are kept in the parent and shown again without the server: its
      // cursor was read to the end, so reading it again would give nothing.
      EXPECT_NE(cache->GetFieldObject(&first, field->FieldNo()), nullptr);
      parent->First();
      EXPECT_EQ(cache->GetFieldObject(&first, field->FieldNo()), nullptr);
      EXPECT_EQ(Names(nested), QStringList({"ADAMS", "BLAKE"}));
      EXPECT_EQ(nested.RecordCount(), 2);
      parent->Next();
      EXPECT_EQ(Names(nested), QStringList({"CLARK"}));
    }
    // Closing the parent closes the nested data set first.
    parent->Close();
    EXPECT_FALSE(nested.Active());
    EXPECT_EQ(nested.DataSetField(), nullptr);
  }
}

TEST_F(NestedTest, ParentWithoutRowsClosesIt) {
  auto parent = Parent();
  parent->Open();
  TOCINestedDataSet nested;
  nested.SetDataSetField(EmpsField(*parent));
  ASSERT_TRUE(nested.Active());
  parent->SetFilterText(QStringLiteral("DEPTNO = 99"));
  parent->SetFiltered(true);
  EXPECT_TRUE(parent->IsEmpty());
  EXPECT_FALSE(nested.Active());
  parent->SetFiltered(false);
  // Its activity comes back with the parent's rows.
  EXPECT_EQ(Names(nested), QStringList({"ADAMS", "BLAKE"}));
}

TEST_F(NestedTest, NestedDataSetGoesFirst) {
  auto parent = Parent();
  parent->Open();
  {
    TOCINestedDataSet nested;
    nested.SetDataSetField(EmpsField(*parent));
    parent->Next();
    EXPECT_EQ(Names(nested), QStringList({"CLARK"}));
  }
  EXPECT_TRUE(parent->NestedDataSets().empty());
  // The rows it left in the parent go with the parent's rows.
  parent->First();
  parent->Close();
}

TEST_F(NestedTest, RefCursorParameterReopensPerExecution) {
  auto block = MakeQuery(QStringLiteral(
      "begin open :c for select ename from nd_emp where deptno = :d order by ename; end;"));
  TOCINestedDataSet nested;
  // The parameter takes the data set: it becomes a cursor that the data set reads.
  block->ParamByName(QStringLiteral("C"))->Assign(&nested);
  EXPECT_EQ(block->ParamByName(QStringLiteral("C"))->ODataType(), otCursor);
  EXPECT_EQ(nested.ParamDataSet(), block.get());
  EXPECT_EQ(nested.ParamName(), QStringLiteral("C"));
  EXPECT_EQ(nested.DatabaseName(), QLatin1String(kDbName));
  for (const int dept : {10, 20, 30}) {
    SCOPED_TRACE(dept);
    block->ParamByName(QStringLiteral("D"))->SetValue(dept);
    block->ExecSQL();
    EXPECT_EQ(Names(nested), dept == 10   ? QStringList({"ADAMS", "BLAKE"})
                             : dept == 20 ? QStringList({"CLARK"})
                                          : QStringList());
  }
  // Opened by itself, it runs the block for a fresh cursor.
  nested.Close();
  block->ParamByName(QStringLiteral("D"))->SetValue(10);
  nested.Open();
  EXPECT_EQ(Names(nested), QStringList({"ADAMS", "BLAKE"}));
  nested.SetParamDataSet(nullptr);
  EXPECT_FALSE(nested.Active());
  // A query binding by number names its parameters by index.
  block->SetParamBindMode(pbByNumber);
  nested.Assign(block->Params().GetItem(0));
  EXPECT_EQ(nested.ParamName(), QStringLiteral("0"));
  EXPECT_EQ(block->FindNestedForParam(block->Params().GetItem(0)), &nested);
  // Bound by number, the cursor placeholder is the first position and the block runs alike.
  block->ParamByName(QStringLiteral("D"))->SetValue(20);
  block->ExecSQL();
  EXPECT_EQ(Names(nested), QStringList({"CLARK"}));
}

TEST_F(NestedTest, SourceRequired) {
  auto block = MakeQuery(QStringLiteral("begin open :c for select 1 from dual; end;"));
  block->ParamByName(QStringLiteral("C"))->SetDataType(ftCursor);
  TOCINestedDataSet nested;
  nested.SetName(QStringLiteral("Emps"));
  nested.SetDatabaseName(QLatin1String(kDbName));
  EXPECT_EQ(ErrorOf([&] { nested.Open(); }), QStringLiteral("Emps: ") + OCIMessage(141));
  nested.SetParamDataSet(block.get());
  nested.SetParamName(QStringLiteral("NOPE"));
  EXPECT_EQ(ErrorOf([&] { nested.Open(); }), QStringLiteral("Emps: ") + OCIMessage(141));
  EXPECT_EQ(ErrorOf([&] { nested.Assign(block.get()); }),
            QStringLiteral("Cannot assign a TOCIQuery to a TOCINestedDataSet"));
  EXPECT_EQ(ErrorOf([&] { block->ParamByName(QStringLiteral("C"))->Assign(block.get()); }),
            QStringLiteral("Cannot assign a TOCIQuery to a TOciParam"));
  nested.SetParamName(QStringLiteral("c"));
  nested.Open();
  EXPECT_EQ(nested.Fields()[0]->AsInteger(), 1);
  // The query goes first: the data set lets go of it.
  block.reset();
  EXPECT_EQ(nested.ParamDataSet(), nullptr);
  EXPECT_FALSE(nested.Active());
}

}  // namespace
}  // namespace quarnel::oci::test
