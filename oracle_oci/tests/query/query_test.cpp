// The query and its data set against the private server: the SQL scan, opening and walking,
// record counts, field naming and keys, locate, refresh, master/detail, cursors from PL/SQL
// blocks, preparing and executing.
#include <gtest/gtest.h>

#include "oracle_oci/oci_messages.h"
#include "oracle_oci/tests/query/query_support.h"

namespace quarnel::oci::test {
namespace {

QStringList ParamNames(const TOciParams& params) {
  QStringList names;
  for (int i = 0; i < params.Count(); ++i) names << params.GetItem(i)->Name();
  return names;
}

TEST(PreprocessTest, ScanTable) {
  struct Row {
    const char* name;
    const char* sql;
    TOCIParamBindMode mode;
    QStringList params;
    const char* table;
    const char* text;  // nullptr: the SQL as typed
    bool checks = true;
  };
  const Row rows[] = {
      {"same name twice by name",
       "select * from emp where deptno = :DEPTNO and sal > :deptno",
       pbByName,
       {"DEPTNO"},
       "emp",
       nullptr},
      {"same name twice by number",
       "select * from emp where deptno = :DEPTNO and sal > :deptno",
       pbByNumber,
       {"DEPTNO", "DEPTNO"},
       "emp",
       nullptr},
      {"assignment in a block", "begin :new := 1; end;", pbByName, {"NEW"}, "", nullptr},
      {"colons in literals and comments",
       "select ':x', '&y' from t -- :c\nwhere /* :b */ a = :a",
       pbByName,
       {"A"},
       "t",
       nullptr},
      {"join with order",
       "select * from emp e, dept d where e.deptno = d.deptno order by 1",
       pbByName,
       {},
       "emp",
       nullptr},
      {"subquery",
       "select * from (select * from emp) x",
       pbByName,
       {},
       "(select * from emp)",
       nullptr},
      {"tabs", "select *\tfrom\temp\twhere a = :p", pbByName, {"P"}, "emp", nullptr},
      {"quoted table", "select * from \"My Tab\" where a = 1", pbByName, {}, "\"My Tab\"", nullptr},
      {"cyrillic and quoted names",
       "select :Имя, :\"MixedCase\" from t",
       pbByName,
       {"ИМЯ", "MixedCase"},
       "t",
       nullptr},
      {"checks off", "select :a\r\nfrom t", pbByName, {}, "", "select :a\nfrom t\n", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TOCIQuery q;
    q.SetParamBindMode(row.mode);
    q.ParamCheck = row.checks;
    q.MacroCheck = row.checks;
    q.SQL().SetText(QString::fromUtf8(row.sql));
    EXPECT_EQ(ParamNames(q.Params()), row.params);
    EXPECT_EQ(q.UpdateTableName(), QString::fromUtf8(row.table));
    // The lines are joined with CR LF; a CR becomes a blank, or goes without the checks.
    const QString typed = QString::fromUtf8(row.sql)
                              .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                              .replace(QStringLiteral("\n"), QStringLiteral(" \n"));
    EXPECT_EQ(q.PreprocessedText(),
              row.text ? QString::fromUtf8(row.text) : typed + QStringLiteral(" \n"));
  }
}

TEST(PreprocessTest, OrderPositionAndMacros) {
  TOCIQuery q;
  const QString sql =
      QStringLiteral("select * from emp e, dept d where e.deptno = d.deptno order by 1");
  q.SQL().SetText(sql);
  EXPECT_EQ(q.OrderPos(), sql.indexOf(QLatin1String("order")) + 1);

  // A string macro is replaced by its value, also in the update table.
  TOCIQuery m;
  m.SQL().SetText(QStringLiteral("select * from &T where s = '&T'"));
  ASSERT_EQ(m.Macros().Count(), 1);
  EXPECT_EQ(m.Macros().Items(0)->MacroType(), mtString);
  m.MacroByName(QStringLiteral("t"))->SetValue(Variant(QStringLiteral("emp")));
  EXPECT_EQ(m.PreprocessedText(), QStringLiteral("select * from emp where s = '&T' \n"));
  EXPECT_EQ(m.UpdateTableName(), QStringLiteral("emp"));
  // An SQL macro renders its value as a literal; the scan keeps the value of a kept macro.
  m.SQL().SetText(QStringLiteral("select * from &T where n = %N"));
  EXPECT_EQ(m.MacroByName(QStringLiteral("N"))->MacroType(), mtSQL);
  m.MacroByName(QStringLiteral("N"))->SetValue(Variant(QStringLiteral("it's")));
  EXPECT_EQ(m.PreprocessedText(), QStringLiteral("select * from emp where n = 'it''s' \n"));
  EXPECT_EQ(ErrorOf([&] { m.MacroByName(QStringLiteral("X")); }),
            QStringLiteral("NOE82/PAR - Макрос [X] не найден"));
}

class OciQuery : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    if (IsSkipped()) return;
    Recreate(QStringLiteral("q_rows"),
             QStringLiteral("(n number(10,0) primary key, s varchar2(20), c varchar2(10))"));
    Run(
        QStringLiteral("insert into q_rows select g, 'row ' || g, 'Ёж' from "
                       "generate_series(1, 100) g"));
  }
};

TEST_F(OciQuery, OpensWalksAndCountsFetchedRows) {
  auto q = MakeQuery(QStringLiteral("select n, s, c from q_rows order by n"));
  q->FetchParams().SetRowsetSize(10);
  q->Open();
  ASSERT_TRUE(q->Active());
  EXPECT_EQ(q->FieldCount(), 3);
  EXPECT_EQ(q->RecordCount(), 10);  // the first block only
  int expected = 1;
  for (; !q->Eof(); q->Next(), ++expected) {
    ASSERT_EQ(q->FieldByName(QStringLiteral("N"))->AsInteger(), expected);
    ASSERT_EQ(q->FieldByName(QStringLiteral("S"))->AsString(),
              QStringLiteral("row ") + QString::number(expected));
  }
  EXPECT_EQ(expected, 101);
  EXPECT_EQ(q->FieldByName(QStringLiteral("C"))->AsString(), QStringLiteral("Ёж"));
  EXPECT_EQ(q->RecordCount(), 100);
  q->Close();

  // FetchAll reads the rest at once; walking back works on the cached rows.
  q->Open();
  EXPECT_EQ(q->RecordCount(), 10);
  q->FetchAll();
  EXPECT_EQ(q->RecordCount(), 100);
  q->Last();
  EXPECT_EQ(q->Fields()[0]->AsInteger(), 100);
  EXPECT_EQ(q->RecNo(), 100);
  q->Prior();
  EXPECT_EQ(q->Fields()[0]->AsInteger(), 99);
  // A unidirectional query reads the same rows.
  q->Close();
  q->SetUnidirectional(true);
  q->Open();
  int rows = 0;
  for (; !q->Eof(); q->Next()) ++rows;
  EXPECT_EQ(rows, 100);
}

TEST_F(OciQuery, ExactCounts) {
  auto q = MakeQuery(QStringLiteral("select n from q_rows where n > :low order by n"));
  q->ParamByName(QStringLiteral("LOW"))->SetValue(Variant(10));
  q->SetRecordCountMode(cmExactOnOpen);
  int counted = 0;
  q->AfterRecordCount = [&](TDataSet*) { ++counted; };
  q->Open();
  EXPECT_EQ(counted, 1);  // once, after opening
  Run(QStringLiteral("insert into q_rows values (1000, 'late', null)"));
  EXPECT_EQ(q->RecordCount(), 90);  // taken once
  q->Close();

  // Counted on every call; on a filtered set by scanning, the position stays.
  q->SetRecordCountMode(cmExactAllways);
  q->Open();
  EXPECT_EQ(q->RecordCount(), 91);
  q->SetFilter(QStringLiteral("N < 20"));
  q->SetFiltered(true);
  q->Next();
  q->Next();
  EXPECT_EQ(q->Fields()[0]->AsInteger(), 13);
  EXPECT_EQ(q->RecordCount(), 9);
  EXPECT_EQ(q->Fields()[0]->AsInteger(), 13);
  q->Next();
  EXPECT_EQ(q->Fields()[0]->AsInteger(), 14);
}

TEST_F(OciQuery, FieldNamesAndRowidKey) {
  auto q = MakeQuery(QStringLiteral("select n as id, s as id, c as id from q_rows"));
  q->Open();
  QStringList names;
  for (int i = 0; i < q->FieldCount(); ++i) names << q->Fields()[i]->FieldName();
  EXPECT_EQ(names, (QStringList{"ID", "ID_1", "ID_2"}));
  EXPECT_TRUE(q->KeyFields().isEmpty());

  auto r = MakeQuery(QStringLiteral("select rowid, n from q_rows order by n"));
  r->Open();
  EXPECT_EQ(r->KeyFields(), QStringLiteral("ROWID"));
  TField* rowid = r->FieldByName(QStringLiteral("ROWID"));
  EXPECT_TRUE(rowid->ReadOnly());
  EXPECT_TRUE(rowid->ProviderFlags().testFlag(pfInKey));
  EXPECT_FALSE(rowid->ProviderFlags().testFlag(pfInUpdate));
  EXPECT_EQ(rowid->Origin(), QStringLiteral("ROWID"));
  EXPECT_EQ(r->GetFieldVarType(1), otROWID);
  EXPECT_FALSE(r->FieldByName(QStringLiteral("N"))->ProviderFlags().testFlag(pfInKey));
  // The query's own update object makes it editable.
  EXPECT_TRUE(r->CanModify());
  EXPECT_EQ(ErrorOf([&] { r->GetFieldDef(9); }), QStringLiteral("Field 'FieldNo=9' not found"));
}

TEST_F(OciQuery, CalculatedFieldsOfAnOddSizeKeepTheRecordInfoInPlace) {
  auto q = MakeQuery(QStringLiteral("select n from q_rows where n <= 3 order by n"));
  q->FieldDefs().Update();
  for (int i = 0; i < q->FieldDefs().Count(); ++i) q->FieldDefs()[i]->CreateField(q.get());
  auto* mark = new TStringField(q.get());
  mark->SetFieldName(QStringLiteral("MARK"));
  mark->SetSize(2);
  mark->SetFieldKind(fkCalculated);
  mark->SetDataSet(q.get());
  q->OnCalcFields = [](TDataSet* ds) {
    ds->FieldByName(QStringLiteral("MARK"))
        ->SetAsString(ds->FieldByName(QStringLiteral("N"))->AsString() + QStringLiteral("!"));
  };
  q->Open();
  QStringList marks;
  for (; !q->Eof(); q->Next()) marks << q->FieldByName(QStringLiteral("MARK"))->AsString();
  EXPECT_EQ(marks, (QStringList{QStringLiteral("1!"), QStringLiteral("2!"), QStringLiteral("3!")}));
  q->Last();
  q->First();
  EXPECT_EQ(q->RecNo(), 1);
}

// A stored field whose column became long text (its query's text edited) or back is refused
// in the users' words, naming the field and both kinds, instead of a bare type mismatch.
TEST_F(OciQuery, StoredFieldOfAColumnThatChangedKindIsNamedWithBothKinds) {
  Recreate(QStringLiteral("q_kind"), QStringLiteral("(product varchar2(80), notes varchar2(400))"));
  Run(QStringLiteral("insert into q_kind values ('Рентген', 'снимок')"));
  struct Row {
    const char* name;
    const char* sql;
    bool storedLong;
    const char* stored;
    const char* current;
  };
  const Row rows[] = {
      {"text became long text", "select notes product from q_kind", false, "строка (String)",
       "длинный текст (Memo)"},
      {"long text became text", "select product from q_kind", true, "длинный текст (Memo)",
       "строка (String)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto q = MakeQuery(QString::fromUtf8(row.sql));
    TField* stored = row.storedLong ? static_cast<TField*>(new TMemoField(q.get()))
                                    : static_cast<TField*>(new TStringField(q.get()));
    stored->SetFieldName(QStringLiteral("PRODUCT"));
    if (!row.storedLong) stored->SetSize(80);
    stored->SetDataSet(q.get());
    const QString error = ErrorOf([&] { q->Open(); });
    EXPECT_TRUE(error.contains(QStringLiteral("Поле 'PRODUCT' сохранено как ") +
                               QString::fromUtf8(row.stored) +
                               QStringLiteral(", а столбец теперь ") +
                               QString::fromUtf8(row.current)))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Удалите поле из списка полей и добавьте его заново")))
        << error.toStdString();
    EXPECT_FALSE(q->Active());
  }
}

TEST_F(OciQuery, LocateLookupAndFind) {
  auto q = MakeQuery(QStringLiteral("select n, s from q_rows order by n"));
  int scrolls = 0;
  q->AfterScroll = [&](TDataSet*) { ++scrolls; };
  q->Open();
  q->Next();
  scrolls = 0;
  EXPECT_TRUE(q->Locate(QStringLiteral("S"), Variant(QStringLiteral("row 42")), {}));
  EXPECT_EQ(q->Fields()[0]->AsInteger(), 42);
  EXPECT_EQ(scrolls, 1);
  EXPECT_FALSE(q->Locate(QStringLiteral("N"), Variant(4242), {}));
  EXPECT_EQ(q->Fields()[0]->AsInteger(), 42);
  EXPECT_EQ(scrolls, 1);
  EXPECT_TRUE(q->Locate(QStringLiteral("S"), Variant(QStringLiteral("ROW 7")),
                        TLocateOptions(loCaseInsensitive)));
  EXPECT_EQ(q->Fields()[0]->AsInteger(), 7);

  // Lookup reads without moving.
  EXPECT_EQ(q->Lookup(QStringLiteral("N"), Variant(55), QStringLiteral("S")).AsString(),
            QStringLiteral("row 55"));
  EXPECT_TRUE(q->Lookup(QStringLiteral("N"), Variant(555), QStringLiteral("S")).IsNull());
  EXPECT_EQ(q->Fields()[0]->AsInteger(), 7);

  // The Find operations walk the rows the filter passes.
  q->SetFilter(QStringLiteral("N > 95"));
  EXPECT_TRUE(q->FindFirst());
  EXPECT_EQ(q->Fields()[0]->AsInteger(), 96);
  EXPECT_TRUE(q->FindNext());
  EXPECT_EQ(q->Fields()[0]->AsInteger(), 97);
  EXPECT_TRUE(q->FindLast());
  EXPECT_EQ(q->Fields()[0]->AsInteger(), 100);
  EXPECT_FALSE(q->FindNext());
  EXPECT_FALSE(q->Filtered());
}

TEST_F(OciQuery, RefreshKeepsOrLosesTheRecord) {
  auto q = MakeQuery(QStringLiteral("select rowid, n from q_rows order by n"));
  q->Open();
  ASSERT_TRUE(q->Locate(QStringLiteral("N"), Variant(50), {}));
  Run(QStringLiteral("update q_rows set s = 'changed' where n = 50"));
  q->Refresh();
  EXPECT_EQ(q->FieldByName(QStringLiteral("N"))->AsInteger(), 50);
  Run(QStringLiteral("delete from q_rows where n = 50"));
  q->Refresh();
  EXPECT_EQ(q->FieldByName(QStringLiteral("N"))->AsInteger(), 1);
}

TEST_F(OciQuery, MasterDetail) {
  Recreate(QStringLiteral("q_dept"), QStringLiteral("(deptno number(10,0), dname varchar2(10))"));
  Run(QStringLiteral("insert into q_dept values (10, 'A')"));
  Run(QStringLiteral("insert into q_dept values (20, 'B')"));
  Recreate(QStringLiteral("q_emp"), QStringLiteral("(empno number(10,0), deptno number(10,0))"));
  Run(QStringLiteral("insert into q_emp values (1, 10)"));
  Run(QStringLiteral("insert into q_emp values (2, 20)"));
  Run(QStringLiteral("insert into q_emp values (3, 20)"));
  auto master = MakeQuery(QStringLiteral("select deptno, dname from q_dept order by deptno"));
  TDataSource source;
  source.SetDataSet(master.get());
  auto detail =
      MakeQuery(QStringLiteral("select empno from q_emp where deptno = :deptno order by empno"));
  detail->SetDataSource(&source);
  EXPECT_EQ(detail->DataSource(), &source);
  master->Open();
  detail->Open();
  auto empnos = [&] {
    QList<int> list;
    for (detail->First(); !detail->Eof(); detail->Next()) list << detail->Fields()[0]->AsInteger();
    return list;
  };
  EXPECT_EQ(empnos(), QList<int>({1}));
  master->Next();
  EXPECT_EQ(empnos(), QList<int>({2, 3}));
  EXPECT_FALSE(detail->ParamByName(QStringLiteral("DEPTNO"))->Bound);

  std::vector<TField*> masterFields, detailFields;
  detail->GetDetailLinkFields(masterFields, detailFields);
  ASSERT_EQ(masterFields.size(), 1u);
  EXPECT_EQ(masterFields[0]->FieldName(), QStringLiteral("DEPTNO"));
  EXPECT_TRUE(detailFields.empty());

  // A source fed by the query itself would go round in circles.
  TDataSource own;
  own.SetDataSet(detail.get());
  EXPECT_EQ(ErrorOf([&] { detail->SetDataSource(&own); }),
            QStringLiteral("Circular datalinks are not allowed"));
  detail->Close();
  detail->SetDataSource(nullptr);
}

// Every query is read through a server cursor; the session plans it for all its rows, as a
// report reads them, not for the first tenth (a detail query so planned ran 20 times as long).
TEST_F(OciQuery, CursorsArePlannedForAllTheirRows) {
  auto q = MakeQuery(
      QStringLiteral("select current_setting('cursor_tuple_fraction') setting from dual"));
  q->Open();
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->Fields()[0]->AsString(), QStringLiteral("1"));
}

TEST_F(OciQuery, NestedDataSetsGetTheirActivityBack) {
  auto master = MakeQuery(QStringLiteral("select n from q_rows order by n"));
  auto nested = MakeQuery(QStringLiteral("select s from q_rows where n = 1"));
  master->AddNestedDataSet(nested.get());
  nested->RememberedActive = true;
  master->Open();
  EXPECT_FALSE(nested->Active());
  master->Next();
  EXPECT_TRUE(nested->Active());
  nested->RememberedActive = false;
  master->Next();
  EXPECT_FALSE(nested->Active());
  master->RemoveNestedDataSet(nested.get());
}

TEST_F(OciQuery, CursorFromPlsqlBlock) {
  auto q = MakeQuery(
      QStringLiteral("begin open :c for select n, s from q_rows where n <= 3 order by n; end;"));
  q->ParamByName(QStringLiteral("C"))->SetDataType(ftCursor);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    q->Open();
    QList<int> ns;
    for (; !q->Eof(); q->Next()) ns << q->Fields()[0]->AsInteger();
    EXPECT_EQ(ns, QList<int>({1, 2, 3}));
    EXPECT_EQ(q->Fields()[1]->FieldName(), QStringLiteral("S"));
    q->Close();
  }
}

TEST_F(OciQuery, PrepareDescribesAndStatementKinds) {
  auto q = MakeQuery(QStringLiteral("select n, s from q_rows"));
  int prepares = 0;
  q->AfterPrepare = [&](TDataSet*) { ++prepares; };
  q->Prepare();
  EXPECT_TRUE(q->Prepared());
  EXPECT_EQ(q->StatementType(), 1);
  EXPECT_EQ(q->OCIFieldDefs().Count(), 2);
  q->FieldDefs().Update();
  ASSERT_EQ(q->FieldDefs().Count(), 2);
  EXPECT_EQ(q->FieldDefs().Items(1)->Name(), QStringLiteral("S"));
  EXPECT_FALSE(q->Active());
  q->Open();
  EXPECT_EQ(prepares, 1);
  // Executing needs a closed data set; a statement with rows cannot be executed.
  EXPECT_EQ(ErrorOf([&] { q->ExecSQL(); }),
            QStringLiteral("Cannot perform this operation on an open dataset"));
  q->Close();
  EXPECT_EQ(ErrorOf([&] { q->ExecSQL(); }), OCIMessage(128));
  // Changing the SQL unprepares.
  q->SQL().SetText(QStringLiteral("update q_rows set s = 'x' where n = 1"));
  EXPECT_FALSE(q->Prepared());
  EXPECT_EQ(ErrorOf([&] { q->Open(); }), OCIMessage(127));
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(q->HoldCount(), 1);  // the prepared statement's hold only
  EXPECT_EQ(ErrorOf([&] { q->FieldDefs().Update(); }), OCIMessage(104));
  EXPECT_EQ(q->HoldCount(), 1);
  EXPECT_TRUE(q->ExecSQL(0, 0));
  EXPECT_EQ(q->RowsAffected(), 1);
  EXPECT_EQ(q->StatementType(), 2);
  q->UnPrepare();
  EXPECT_EQ(q->HoldCount(), 0);
  // An unknown database name is refused when opening.
  auto lost = MakeQuery(QStringLiteral("select 1 from dual"));
  lost->SetDatabaseName(QStringLiteral("Nowhere"));
  EXPECT_EQ(ErrorOf([&] { lost->Open(); }),
            QStringLiteral("NOE103/DB - База данных [Nowhere] неизвестна"));
}

class OciExec : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    if (IsSkipped()) return;
    Recreate(QStringLiteral("q_keys"), QStringLiteral("(n number(10,0) primary key)"));
    Run(QStringLiteral("insert into q_keys values (2)"));
  }
  // An INSERT of three rows whose second (2) is already there.
  std::unique_ptr<TOCIQuery> ArrayInsert() {
    auto q = MakeQuery(QStringLiteral("insert into q_keys values (:n)"));
    TOciParam* p = q->ParamByName(QStringLiteral("N"));
    p->SetDataType(ftInteger);
    p->SetArrayLen(3);
    p->SetValues(0, Variant(1));
    p->SetValues(1, Variant(2));
    p->SetValues(2, Variant(3));
    return q;
  }
  int Rows() {
    auto q = MakeQuery(QStringLiteral("select count(*) from q_keys"));
    q->Open();
    return q->Fields()[0]->AsInteger();
  }
};

TEST_F(OciExec, ArrayExecutionAndErrorActions) {
  struct Row {
    const char* name;
    TOCIExecAction action;
    qint32 affected;
    int rows;
  };
  const Row rows[] = {{"skip", eaSkip, 2, 3}, {"applied", eaApplied, 3, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Run(QStringLiteral("delete from q_keys where n <> 2"));
    auto q = ArrayInsert();
    int calls = 0;
    q->OnExecError = [&](TOCIStatementDataSet*, int times, int offset, const Exception&,
                         TOCIExecAction& action) {
      ++calls;
      EXPECT_EQ(times, 3);
      EXPECT_EQ(offset, 1);
      action = row.action;
    };
    EXPECT_TRUE(q->ExecSQL(3, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(q->RowsAffected(), row.affected);
    EXPECT_EQ(Rows(), row.rows);
  }
  // Without a handler the error comes through with the rows done before it.
  Run(QStringLiteral("delete from q_keys where n <> 2"));
  auto q = ArrayInsert();
  EXPECT_FALSE(ErrorOf([&] { q->ExecSQL(3, 0); }).isEmpty());
  EXPECT_EQ(q->RowsAffected(), 1);
  // eaFail turns it into the set's own error.
  q->OnExecError = [](TOCIStatementDataSet*, int, int, const Exception&, TOCIExecAction& a) {
    a = eaFail;
  };
  Run(QStringLiteral("delete from q_keys where n <> 2"));
  EXPECT_EQ(ErrorOf([&] { q->ExecSQL(3, 0); }), OCIMessage(108));
}

TEST_F(OciExec, SingleRowRetry) {
  auto q = MakeQuery(QStringLiteral("insert into q_keys values (:n)"));
  q->ParamByName(QStringLiteral("N"))->SetValue(Variant(2));
  int calls = 0;
  q->OnExecError = [&](TOCIStatementDataSet* ds, int, int, const Exception&,
                       TOCIExecAction& action) {
    ++calls;
    // The handler mends the value and asks for the row again.
    static_cast<TOCIQuery*>(ds)->ParamByName(QStringLiteral("N"))->SetValue(Variant(5));
    action = eaRetry;
  };
  EXPECT_TRUE(q->ExecSQL(0, 0));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(q->RowsAffected(), 1);
  EXPECT_EQ(Rows(), 2);
  // A handler that gives up with failure ends the run without success.
  q->ParamByName(QStringLiteral("N"))->SetValue(Variant(2));
  q->OnExecError = [](TOCIStatementDataSet*, int, int, const Exception&, TOCIExecAction& a) {
    a = eaExitFailure;
  };
  EXPECT_FALSE(q->ExecSQL(0, 0));
}

TEST_F(OciExec, CursorLimitAndDisconnect) {
  std::vector<std::unique_ptr<TOCIQuery>> queries;
  db->MaxCursors = 10;
  for (int i = 0; i < 10; ++i) {
    auto q = MakeQuery(QStringLiteral("select n from q_keys"));
    q->Disconnectable = true;
    q->Open();
    // The more a data set was used, the longer it keeps its cursor.
    for (int k = 0; k < 10 - i; ++k) {
      q->Close();
      q->Open();
    }
    queries.push_back(std::move(q));
  }
  EXPECT_EQ(db->DataSetCount(), 10);
  auto eleventh = MakeQuery(QStringLiteral("select n from q_keys"));
  eleventh->Open();
  EXPECT_EQ(db->DataSetCount(), 10);
  int closed = 0;
  for (int i = 0; i < 10; ++i) closed += queries[static_cast<size_t>(i)]->Active() ? 0 : 1;
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(queries.back()->Active());  // the least used one

  // Disconnecting closes every open data set first.
  db->MaxCursors = -1;
  queries.resize(3);
  for (auto& q : queries) q->Open();
  db->SetConnected(false);
  for (auto& q : queries) EXPECT_FALSE(q->Active());
  EXPECT_FALSE(eleventh->Active());
  EXPECT_EQ(db->DataSetCount(), 0);
}

}  // namespace
}  // namespace quarnel::oci::test
