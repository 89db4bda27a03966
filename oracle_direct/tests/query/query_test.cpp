// The statement component against the private server: parsing, fetch arrays, column types,
// LONG pieces, variables, array DML, parse errors and the worker thread.
#include "oracle_direct/query.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "oracle_direct/oracle_object.h"
#include "oracle_direct/tests/session/direct_fixture.h"

namespace quarnel::oradirect::test {
namespace {

class QueryTest : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    query_ = std::make_unique<TOracleQuery>();
    query_->SetSession(session_.get());
  }
  void TearDown() override {
    query_.reset();
    LoggedOnTest::TearDown();
  }
  // A fresh table of n rows (id, name).
  QString Numbers(const QString& name, int rows) {
    Run("create table " + name + " (id number(5), name varchar2(20))");
    Run("insert into " + name + " select n, 'row ' || n from (select generate_series(1, " +
        QString::number(rows) + ") as n from dual) s");
    return name;
  }
  std::unique_ptr<TOracleQuery> query_;
};

TEST_F(QueryTest, FetchesInArraysOfReadBufferAndParsesOnce) {
  Numbers("q_sixty", 60);
  query_->SQL().SetText("select id, name from q_sixty order by id");
  query_->Execute();
  EXPECT_EQ(query_->ParseCount(), 1);
  ASSERT_EQ(query_->FieldCount(), 2);
  EXPECT_EQ(query_->FieldName(1), "NAME");
  EXPECT_EQ(query_->FieldType(0), 3);
  int rows = 0;
  while (!query_->Eof()) {
    ++rows;
    EXPECT_EQ(query_->FieldInteger(0), rows);
    EXPECT_EQ(query_->FieldText(query_->FieldIndex("name")), "row " + QString::number(rows));
    EXPECT_EQ(query_->RowNumber(), rows);
    query_->Next();
  }
  EXPECT_EQ(rows, 60);
  EXPECT_EQ(query_->FetchCount(), 3);
  EXPECT_THROW_MESSAGE(query_->FieldValue(0), "You cannot access field data beyond Eof");
  query_->Execute();
  EXPECT_EQ(query_->ParseCount(), 1);
  query_->SQL().SetText("select id, name from  q_sixty order by id");
  query_->Execute();
  EXPECT_EQ(query_->ParseCount(), 2);
  EXPECT_THROW_MESSAGE(query_->FieldValue(7), "Field 7 does not exist");
  EXPECT_THROW_MESSAGE(query_->FieldIndex("nope"), "Field nope does not exist");
  EXPECT_EQ(query_->FindField("nope"), -1);
}

TEST_F(QueryTest, RowIdOfAFetchedRowIsTheServers) {
  Numbers("q_rowid", 3);
  query_->SQL().SetText("select id, rowid from q_rowid where id = 2");
  query_->Execute();
  ASSERT_FALSE(query_->Eof());
  const QString server = query_->FieldText(1);
  EXPECT_EQ(server.size(), 18);
  EXPECT_EQ(query_->RowId(), server);
  EXPECT_EQ(RowIdText(0, 1, 0x1234, 7), "00001234.0007.0001");
  EXPECT_EQ(RowIdText(1, 1, 1, 1), "AAAAABAABAAAAABAAB");
}

TEST_F(QueryTest, NumberColumnsAreTypedByPrecisionAndScale) {
  Run("create table q_numbers (a number(5), b number(12), c number(10,2), d number(30,2))");
  Run("insert into q_numbers values (12345, 123456789012, 12345678.25, 1234.5)");
  session_->Preferences().SetFloatPrecision(15);
  query_->SQL().SetText("select a, b, c, d from q_numbers");
  query_->Execute();
  ASSERT_FALSE(query_->Eof());
  EXPECT_EQ(query_->FieldType(0), 3);
  EXPECT_EQ(query_->FieldType(1), 4);
  EXPECT_EQ(query_->FieldType(2), 4);
  EXPECT_EQ(query_->FieldType(3), 5);
  EXPECT_EQ(query_->FieldSize(3), 32);
  EXPECT_EQ(query_->FieldInteger(0), 12345);
  EXPECT_DOUBLE_EQ(query_->FieldFloat(1), 123456789012.0);
  EXPECT_DOUBLE_EQ(query_->FieldFloat(2), 12345678.25);
  EXPECT_DOUBLE_EQ(query_->FieldFloat(3), 1234.5);
}

TEST_F(QueryTest, NumberFetchTypeTable) {
  struct Case {
    int precision, scale;
    bool force;
    int floatPrecision, type, size;
  } cases[] = {{5, 0, false, 0, 3, 4},   {9, 0, false, 0, 3, 4},       {10, 0, false, 0, 4, 8},
               {10, 2, false, 0, 4, 8},  {30, 2, false, 15, 5, 33},    {30, 0, false, 15, 5, 32},
               {0, 0, false, 15, 5, 40}, {0, -127, false, 15, 5, 173}, {5, 0, true, 0, 5, 7}};
  for (const Case& c : cases) {
    session_->Preferences().SetFloatPrecision(c.floatPrecision);
    const TNumberFetch fetch = NumberFetchType(session_.get(), c.precision, c.scale, c.force);
    EXPECT_EQ(fetch.BufferType, c.type) << c.precision << "," << c.scale;
    if (c.type == 5) {
      EXPECT_EQ(fetch.Size, c.size) << c.precision << "," << c.scale;
    }
  }
}

TEST_F(QueryTest, LongColumnFetchesOneRowAtATimeAndReadsInPieces) {
  Run("create table q_long (id number(4), body long)");
  QString big;
  for (int i = 0; big.size() < 70000; ++i) big += QString::number(i % 10);
  TOracleQuery insert;
  insert.SetSession(session_.get());
  insert.SQL().SetText("insert into q_long values (:id, :body)");
  insert.DeclareVariable("id", 3);
  insert.DeclareVariable("body", 8);
  for (int id = 1; id <= 3; ++id) {
    insert.SetVariable("id", id);
    insert.SetVariable("body", id == 2 ? big : QString("short %1").arg(id));
    insert.Execute();
  }
  query_->SetReadBuffer(25);
  query_->SQL().SetText("select id, body from q_long order by id");
  query_->Execute();
  EXPECT_EQ(query_->RowsPerFetch(), 1);
  EXPECT_EQ(query_->FieldText(1), "short 1");
  query_->Next();
  EXPECT_EQ(query_->FieldValue(1).AsString(), big);
  QByteArray part(1000, '\0');
  EXPECT_EQ(query_->GetLongField(1, part.data(), 1000, 65000), 1000);
  EXPECT_EQ(QString::fromLatin1(part), big.mid(65000, 1000));
  EXPECT_THROW_MESSAGE(query_->GetLongField(0, part.data(), 10, 0), "Field 0 is not a Long");
  query_->Next();
  query_->Next();
  EXPECT_TRUE(query_->Eof());
  EXPECT_EQ(query_->FetchCount(), 4);
}

TEST_F(QueryTest, SubstitutionAndBindVariables) {
  Numbers("q_subst", 10);
  query_->SQL().SetText("select count(*) from :tab where id > :low");
  query_->DeclareVariable("tab", 1);
  query_->DeclareVariable(":LOW", 3);
  query_->SetVariable("tab", "q_subst");
  query_->SetVariable("low", 7);
  EXPECT_EQ(query_->SQLText().trimmed(), "select count(*) from q_subst where id > :low");
  query_->Execute();
  EXPECT_EQ(query_->FieldInteger(0), 3);
  EXPECT_EQ(query_->VariableIndex("low"), 1);
  EXPECT_EQ(query_->VariableName(1), ":LOW");
  EXPECT_EQ(query_->GetVariable("low").AsInteger(), 7);
  EXPECT_THROW_MESSAGE(query_->SetVariable("tab", VarArrayOf({1, 2})),
                       ":TAB is a substitution variable and cannot be an array");
  EXPECT_THROW_MESSAGE(query_->GetVariable("x"), "Unknown variable: :X");
  EXPECT_THROW_MESSAGE(query_->SetVariable("x", 1), "Variable :X not declared");
  EXPECT_THROW_MESSAGE(query_->DeclareVariable("", 3),
                       "You cannot declare a variable with an empty name");
  EXPECT_THROW_MESSAGE(query_->DeclarePLSQLTable("low", 0, 0),
                       "You must specify the size of the PL/SQL Table");
  EXPECT_THROW_MESSAGE(query_->DeclarePLSQLTable("low", 5, 3),
                       "You can only specify a string size for a PL/SQL Table of strings");
}

TEST_F(QueryTest, PLSQLTablesInAndOut) {
  Run("create or replace function q_sum(v numeric[]) returns numeric language plpgsql as "
      "$$ begin return (select sum(x) from unnest(v) x); end $$");
  Run("create or replace function q_list() returns text[] language plpgsql as "
      "$$ begin return array['a', 'b', null]; end $$");
  TOracleQuery sum;
  sum.SetSession(session_.get());
  sum.SQL().SetText("begin :r := q_sum(:t); end;");
  sum.DeclareVariable("r", 3);
  sum.DeclareVariable("t", 3);
  sum.DeclarePLSQLTable("t", 5, 0);
  sum.SetVariable("t", VarArrayOf({1, 2, 3}));
  sum.Execute();
  EXPECT_EQ(sum.GetVariable("r").AsInteger(), 6);
  EXPECT_THROW_MESSAGE(sum.SetVariable("t", VarArrayOf({1, 2, 3, 4, 5, 6})),
                       "Array is larger than PL/SQL Table (6 > 5)");
  EXPECT_THROW_MESSAGE(sum.SetVariable("t", 1),
                       ":T is a PL/SQL Table, assign a variant array to it");

  TOracleQuery list;
  list.SetSession(session_.get());
  list.SQL().SetText("begin :l := q_list(); end;");
  list.DeclareVariable("l", 5);
  list.DeclarePLSQLTable("l", 4, 10);
  list.Execute();
  const Variant values = list.GetVariable("l");
  ASSERT_TRUE(values.IsArray());
  EXPECT_EQ(VarArrayHighBound(values, 1), 2);
  EXPECT_EQ(values[0].AsString(), "a");
  EXPECT_EQ(values[1].AsString(), "b");
  EXPECT_TRUE(values[2].IsEmpty());
}

TEST_F(QueryTest, RefCursorOpenedByABlockIsReadAsAQuery) {
  Numbers("q_cursor", 4);
  TOracleQuery cursor;
  query_->SQL().SetText("begin open :c for select id, name from q_cursor order by id; end;");
  query_->DeclareVariable("c", 116);
  query_->SetComplexVariable("c", &cursor);
  query_->Execute();
  EXPECT_TRUE(cursor.IsCursorVariable());
  cursor.Execute();
  int rows = 0;
  while (!cursor.Eof()) {
    ++rows;
    EXPECT_EQ(cursor.FieldInteger(0), rows);
    cursor.Next();
  }
  EXPECT_EQ(rows, 4);
  EXPECT_THROW_MESSAGE(query_->SetComplexVariable("c", session_.get()),
                       "Assign TOracleQuery instance to variable :C");
}

TEST_F(QueryTest, ObjectColumnIsDescribedAndFetchedIntoInstancesOfItsType) {
  Run("create or replace type q_point as object (x number, y number)");
  Run("create table q_shapes (id number(5), p q_point)");
  Run("insert into q_shapes values (1, '(3,4)')");
  Run("insert into q_shapes values (2, null)");
  Run("insert into q_shapes values (3, '(5,12)')");
  Run("insert into q_shapes values (4, '(,7)')");
  // Two rows per fetch, so instances are refilled by a later fetch too.
  query_->SetReadBuffer(2);
  query_->SQL().SetText("select id, p from q_shapes order by id");
  query_->Execute();
  ASSERT_EQ(query_->FieldCount(), 2);
  EXPECT_EQ(query_->FieldType(1), 108);
  EXPECT_EQ(query_->FieldInternalType(1), 108);
  EXPECT_EQ(query_->Column(1).TypeName, "SCOTT.Q_POINT");
  ASSERT_NE(query_->Column(1).TypeDescriptor, nullptr);
  OCIError* err = query_->Column(1).ErrorHandle;
  auto number = [&](TOracleObject& o, const char* name) {
    double value = 0;
    OCINumberToReal(err, static_cast<const OCINumber*>(o.AttributeValue(name)), sizeof value,
                    &value);
    return value;
  };
  QStringList seen;
  while (!query_->Eof()) {
    auto* point = dynamic_cast<TOracleObject*>(query_->Column(1).ValueHolder.get());
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(query_->FieldValue(1).IsNull() || query_->FieldValue(1).IsEmpty());
    QString row = query_->FieldText(0) + ":";
    if (query_->FieldIsNull(1)) {
      row += "null";
    } else {
      row += *point->AttributeIndicator("X") == -1 ? QStringLiteral("-")
                                                   : QString::number(number(*point, "X"));
      row += "," + QString::number(number(*point, "Y"));
    }
    seen << row;
    query_->Next();
  }
  EXPECT_EQ(seen, (QStringList{"1:3,4", "2:null", "3:5,12", "4:-,7"}));
  // The same statement executed again fetches into the instances it already has.
  query_->Execute();
  EXPECT_FALSE(query_->FieldIsNull(1));
  query_->Next();
  EXPECT_TRUE(query_->FieldIsNull(1));
}

TEST_F(QueryTest, RefColumnIsDescribedAndFetchedAsAReference) {
  Run("create or replace type q_spot as object (x number, y number)");
  Run("create table q_spots of q_spot");
  Run("insert into q_spots values (3, 4)");
  Run("insert into q_spots values (5, 12)");
  Run("create table q_refs (id number(5), r ref q_spot)");
  Run("insert into q_refs select 1, ref(p) from q_spots p where p.x = 5");
  Run("insert into q_refs values (2, null)");
  Run("insert into q_refs select 3, ref(p) from q_spots p where p.x = 3");
  query_->SQL().SetText("select id, r from q_refs order by id");
  query_->Execute();
  ASSERT_EQ(query_->FieldCount(), 2);
  EXPECT_EQ(query_->FieldType(1), 110);
  EXPECT_EQ(query_->Column(1).TypeName, "SCOTT.Q_SPOT");
  QStringList seen;
  while (!query_->Eof()) {
    auto* ref = dynamic_cast<TOracleReference*>(query_->Column(1).ValueHolder.get());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(query_->FieldIsNull(1), ref->IsNull());
    QString row = query_->FieldText(0) + ":";
    if (ref->IsNull()) {
      row += "null";
    } else {
      // The pinned object's first attribute, a NUMBER, starts the instance.
      double x = 0;
      OCINumberToReal(query_->Column(1).ErrorHandle, static_cast<const OCINumber*>(ref->Pin()),
                      sizeof x, &x);
      row += QString::number(x);
    }
    seen << row;
    query_->Next();
  }
  EXPECT_EQ(seen, (QStringList{"1:5", "2:null", "3:3"}));
}

TEST_F(QueryTest, ArrayInsertWithFailingRow) {
  Run("create table q_array (id number(5) primary key)");
  auto prepare = [&](TOracleQuery& q) {
    q.SetSession(session_.get());
    q.SQL().SetText("insert into q_array values (:id)");
    q.DeclareVariable("id", 3);
  };
  Run("insert into q_array values (103)");
  TOracleQuery handled;
  prepare(handled);
  handled.SetVariable("id", VarArrayOf({101, 102, 103, 104, 105}));
  int failedIndex = -1;
  handled.OnArrayError = [&](TOracleQuery*, int index, int code, const QString&, bool&) {
    failedIndex = index;
    EXPECT_NE(code, 0);
  };
  EXPECT_EQ(handled.ExecuteArray(-1, -1), 4);
  EXPECT_EQ(failedIndex, 2);

  Run("delete from q_array where id <> 103");
  TOracleQuery unhandled;
  prepare(unhandled);
  unhandled.SetVariable("id", VarArrayOf({101, 102, 103, 104, 105}));
  EXPECT_THROW(unhandled.ExecuteArray(0, 5), EOracleError);
  EXPECT_THROW(unhandled.ExecuteArray(-1, -1), EOracleError);

  TOracleQuery unequal;
  prepare(unequal);
  unequal.DeclareVariable("other", 3);
  unequal.SQL().SetText("insert into q_array values (:id + :other)");
  unequal.SetVariable("id", VarArrayOf({1, 2, 3}));
  unequal.SetVariable("other", VarArrayOf({1, 2, 3, 4}));
  EXPECT_THROW_MESSAGE(unequal.Execute(), "All arrays must be of equal size for Array DML");
}

TEST_F(QueryTest, ParseErrorIsPlacedAtLineAndColumn) {
  query_->SQL().SetText("select 1\nfrom dual\nwher x = 1");
  EXPECT_THROW(query_->Execute(), EOracleError);
  EXPECT_EQ(query_->ErrorLine(), 3);
  EXPECT_GE(query_->ErrorPosition(), 1);
  EXPECT_TRUE(query_->ParsedText().isEmpty());
}

TEST_F(QueryTest, SessionStatementsRunThroughTheQuery) {
  Run("create table q_session (x number(3))");
  Run("drop table q_session");
  session_->ExecuteSQL("create table q_session (x number(3))");
  session_->ExecuteSQL("insert into q_session values (5)");
  query_->SQL().SetText("select x from q_session");
  query_->Execute();
  EXPECT_EQ(query_->FieldInteger(0), 5);
  EXPECT_GT(session_->CharacterSize(), 0);
  EXPECT_GT(session_->DateFormatLength(), 0);
}

TEST_F(QueryTest, SessionSettingsRunAtLogonAndWhenChanged) {
  auto s = Scott();
  EXPECT_EQ(s->DateFormatLength(), 40);
  s->SetSQLTrace(stFalse);
  s->SetOptimizerGoal(ogFirstRows);
  s->LogOn();
  s->SetIsolationLevel(ilSerializable);
  s->SetIsolationLevel(ilReadCommitted);
  s->SetOptimizerGoal(ogAllRows);
  EXPECT_GT(s->CharacterSize(), 0);
  s->LogOff();
}

TEST_F(QueryTest, PasswordChangeOverVersion7NeedsQuoting) {
  Server()->Exec(
      "DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'pw7_user') "
      "THEN CREATE ROLE pw7_user LOGIN PASSWORD 'first'; END IF; END$$");
  Server()->Exec("ALTER ROLE pw7_user PASSWORD 'first'");
  TOracleSession s;
  s.SetLogonUsername("pw7_user");
  s.SetLogonPassword("first");
  s.SetLogonDatabase("ORCL");
  s.Preferences().SetUseOCI7(true);
  s.LogOn();
  s.ChangePassword("new pw");
  s.LogOff();
  s.SetLogonPassword("new pw");
  EXPECT_NO_THROW(s.LogOn());
  s.LogOff();
}

TEST_F(QueryTest, ThreadedExecution) {
  Numbers("q_thread", 100);
  query_->SetThreaded(true);
  query_->SetThreadSynchronized(false);
  query_->SQL().SetText("select id from q_thread");
  std::atomic<int> records = 0;
  std::atomic<bool> finished = false;
  std::atomic<bool> gate = false;
  query_->OnThreadExecuted = [&](TOracleQuery*) {
    while (!gate) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  query_->OnThreadRecord = [&](TOracleQuery*) { ++records; };
  query_->OnThreadFinished = [&](TOracleQuery*) { finished = true; };
  query_->Execute();
  EXPECT_THROW_MESSAGE(query_->Execute(), "Query thread is still in progress");
  EXPECT_THROW_MESSAGE(query_->Describe(), "Query thread is still in progress");
  gate = true;
  while (query_->ThreadIsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(records, 100);
  EXPECT_TRUE(finished);

  // A failing statement reports its error, then finishes.
  query_->OnThreadExecuted = nullptr;
  finished = false;
  int code = 0;
  QStringList order;
  query_->OnThreadError = [&](TOracleQuery*, int c, const QString&) {
    code = c;
    order << "error";
  };
  query_->OnThreadFinished = [&](TOracleQuery*) {
    order << "finished";
    finished = true;
  };
  query_->SQL().SetText("select * from no_such_table");
  query_->Execute();
  while (query_->ThreadIsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(code, 942);
  EXPECT_EQ(order, QStringList({"error", "finished"}));

  // A break stops the fetch loop after the current record.
  records = 0;
  query_->OnThreadError = nullptr;
  query_->SQL().SetText("select id from q_thread");
  query_->OnThreadRecord = [&](TOracleQuery*) {
    ++records;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  query_->Execute();
  while (records < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  query_->BreakThread();
  EXPECT_FALSE(query_->ThreadIsRunning());
  EXPECT_LT(records, 100);
}

}  // namespace
}  // namespace quarnel::oradirect::test

namespace quarnel::oradirect::test {
namespace {

// The same statement work over the version-7 calls.
class Query7Test : public QueryTest {
 protected:
  void SetUp() override {
    DirectTest::SetUp();
    if (IsSkipped()) return;
    InstallQueryStatements();
    session_ = Scott();
    session_->Preferences().SetUseOCI7(true);
    session_->LogOn();
    ASSERT_FALSE(session_->UseOCI8());
    query_ = std::make_unique<TOracleQuery>();
    query_->SetSession(session_.get());
  }
};

TEST_F(Query7Test, FetchesBindsAndReportsErrors) {
  Numbers("q7_sixty", 60);
  query_->SQL().SetText("select id, name from q7_sixty where id > :low order by id");
  query_->DeclareVariable("low", 3);
  query_->SetVariable("low", 0);
  query_->Execute();
  int rows = 0;
  while (!query_->Eof()) {
    ++rows;
    EXPECT_EQ(query_->FieldInteger(0), rows);
    EXPECT_EQ(query_->FieldText(1), "row " + QString::number(rows));
    query_->Next();
  }
  EXPECT_EQ(rows, 60);
  EXPECT_EQ(query_->FetchCount(), 3);

  query_->SQL().SetText("select id, rowid from q7_sixty where id = :low");
  query_->SetVariable("low", 5);
  query_->Execute();
  ASSERT_FALSE(query_->Eof());
  EXPECT_EQ(query_->RowId(), query_->FieldText(1));

  query_->DeleteVariables();
  query_->SQL().SetText("select 1\nfrom dual\nwher x = 1");
  // A deferred version-7 parse reports its error at the first fetch, which carries no offset.
  EXPECT_THROW(query_->Execute(), EOracleError);
  EXPECT_TRUE(query_->ParsedText().isEmpty());
}

TEST_F(Query7Test, ObjectColumnNeedsTheVersion8Interface) {
  Run("create or replace type q7_point as object (x number, y number)");
  Run("create table q7_shapes (id number(5), p q7_point)");
  query_->SQL().SetText("select id, p from q7_shapes");
  try {
    query_->Execute();
    FAIL() << "an object column was fetched over the version-7 interface";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith("A query with objects requires"))
        << e.Message().toStdString();
  }
}

TEST_F(Query7Test, LongColumnReadInPieces) {
  Run("create table q7_long (id number(4), body long)");
  QString big;
  for (int i = 0; big.size() < 70000; ++i) big += QString::number(i % 7);
  TOracleQuery insert;
  insert.SetSession(session_.get());
  insert.SQL().SetText("insert into q7_long values (1, :body)");
  insert.DeclareVariable("body", 8);
  insert.SetVariable("body", big);
  insert.Execute();
  query_->SQL().SetText("select id, body from q7_long");
  query_->Execute();
  ASSERT_FALSE(query_->Eof());
  EXPECT_EQ(query_->FieldValue(1).AsString(), big);
  QByteArray part(66000, '\0');
  EXPECT_EQ(query_->GetLongField(1, part.data(), 66000, 1000), 66000);
  EXPECT_EQ(QString::fromLatin1(part), big.mid(1000, 66000));
}

}  // namespace
}  // namespace quarnel::oradirect::test

namespace quarnel::oradirect::test {
namespace {

TEST_F(QueryTest, ThreadEventsRunOnTheUserInterfaceThreadAndABreakReachesTheServer) {
  Numbers("q_sync", 20);
  query_->SetThreaded(true);
  query_->SQL().SetText("select id from q_sync");
  std::atomic<int> records = 0;
  std::atomic<bool> finished = false;
  bool onUiThread = true;
  query_->OnThreadRecord = [&](TOracleQuery*) {
    onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    ++records;
  };
  query_->OnThreadFinished = [&](TOracleQuery*) { finished = true; };
  query_->Execute();
  // The finished event runs while the worker is still winding down; the next Execute waits
  // until it has.
  while (!finished || query_->ThreadIsRunning())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(records, 20);
  EXPECT_TRUE(onUiThread);

  // A statement still running on the server is broken off and reports the cancellation.
  int code = 0;
  finished = false;
  query_->OnThreadRecord = nullptr;
  query_->OnThreadError = [&](TOracleQuery*, int c, const QString&) { code = c; };
  query_->SQL().SetText("select pg_sleep(20) from dual");
  const auto start = std::chrono::steady_clock::now();
  query_->Execute();
  while (query_->ExecState() != 1 && query_->ThreadIsRunning())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The break is sent once the server runs the statement.
  const auto running = [] {
    return Server()->Value(
               "SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep'") != "0";
  };
  while (!running() && query_->ThreadIsRunning() &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  query_->BreakThread();
  EXPECT_FALSE(query_->ThreadIsRunning());
  EXPECT_TRUE(finished);
  EXPECT_EQ(code, 1013);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

}  // namespace
}  // namespace quarnel::oradirect::test
