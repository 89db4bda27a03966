// Editing through the direct-access data set against the private server: generated statements,
// locking modes with a second session as the other user, the savepoint on failure, row refresh,
// LOB columns through locators and the OnApplyRecord handler.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "oracle_direct/dataset.h"
#include "oracle_direct/lob_locator.h"
#include "oracle_direct/tests/session/direct_fixture.h"

namespace quarnel::oradirect::test {
namespace {

// Another client of the same database: libpq speaking UTF-8, logged on as scott.
class PgClient {
 public:
  PgClient() {
    const std::string port = std::to_string(Server()->Port());
    const char* keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", nullptr};
    const char* values[] = {
        Server()->SocketDir().c_str(), port.c_str(), "orcl", "scott", "tiger", "UTF8", nullptr};
    conn_ = PQconnectdbParams(keys, values, 0);
  }
  ~PgClient() { PQfinish(conn_); }
  PgClient(const PgClient&) = delete;
  PgClient& operator=(const PgClient&) = delete;
  bool Ok() const { return PQstatus(conn_) == CONNECTION_OK; }
  QString Error() const { return QString::fromUtf8(PQerrorMessage(conn_)); }
  // The rows of a statement, the columns of each joined by "|".
  QStringList Rows(const QString& sql) {
    PGresult* result = PQexec(conn_, sql.toUtf8().constData());
    QStringList rows;
    const ExecStatusType status = PQresultStatus(result);
    EXPECT_TRUE(status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) << Error().toStdString();
    for (int r = 0; r < PQntuples(result); ++r) {
      QStringList columns;
      for (int c = 0; c < PQnfields(result); ++c)
        columns << QString::fromUtf8(PQgetvalue(result, r, c));
      rows << columns.join(u'|');
    }
    PQclear(result);
    return rows;
  }

 private:
  PGconn* conn_ = nullptr;
};

class EditingTest : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    ds_ = std::make_unique<TOracleDataSet>();
    ds_->SetSession(session_.get());
  }
  void TearDown() override {
    ds_.reset();
    LoggedOnTest::TearDown();
  }
  void Emp(const QString& table) {
    Run("create table " + table + " (empno number(4), ename varchar2(10), sal number(7,2))");
    Run("insert into " + table + " values (1, 'SMITH', 800)");
    Run("insert into " + table + " values (2, 'ALLEN', 1600)");
    Run("insert into " + table + " values (3, null, 1250)");
    session_->Commit();
  }
  void OpenOn(const QString& sql) {
    ds_->SetSQLText(sql);
    ds_->Open();
  }
  // Runs sql on the other user's session, left uncommitted.
  void Other(const QString& sql) {
    TOracleQuery query;
    query.SetSession(&OtherSession());
    query.SQL().SetText(sql);
    query.Execute();
  }
  // The server's rows as "empno:ename:sal" read by a separate query.
  QStringList ServerRows(const QString& table) {
    TOracleQuery query;
    query.SetSession(session_.get());
    query.SQL().SetText("select empno, ename, sal from " + table + " order by empno");
    query.Execute();
    QStringList rows;
    for (; !query.Eof(); query.Next())
      rows << query.FieldText(0) + ":" + query.FieldText(1) + ":" + query.FieldText(2);
    return rows;
  }
  // The record list the same way, in empno order.
  QStringList ListRows() {
    QStringList rows;
    for (ds_->First(); !ds_->Eof(); ds_->Next())
      rows << ds_->FieldByName("EMPNO")->AsString() + ":" + ds_->FieldByName("ENAME")->AsString() +
                  ":" + ds_->FieldByName("SAL")->AsString();
    rows.sort();
    return rows;
  }
  bool Locate(int empno) {
    for (ds_->First(); !ds_->Eof(); ds_->Next())
      if (ds_->FieldByName("EMPNO")->AsInteger() == empno) return true;
    return false;
  }
  std::unique_ptr<TOracleDataSet> ds_;
};

TEST_F(EditingTest, PostInsertAndDeleteReachTheServer) {
  Emp("ed_emp");
  OpenOn("select rowid, empno, ename, sal from ed_emp order by empno");
  EXPECT_TRUE(ds_->CanModify());
  ASSERT_TRUE(Locate(2));
  ds_->Edit();
  ds_->FieldByName("SAL")->SetAsFloat(1700);
  ds_->Post();
  EXPECT_EQ(ServerRows("ed_emp"), ListRows());

  ds_->Append();
  ds_->FieldByName("EMPNO")->SetAsInteger(4);
  ds_->FieldByName("ENAME")->SetAsString("WARD");
  ds_->Post();
  EXPECT_EQ(ds_->RecordCount(), 4);
  EXPECT_FALSE(ds_->RowId().isEmpty());
  EXPECT_EQ(ServerRows("ed_emp"), ListRows());

  // The new row can be edited at once: its rowid came back from the server.
  ds_->Edit();
  ds_->FieldByName("SAL")->SetAsFloat(1251);
  ds_->Post();
  EXPECT_EQ(ServerRows("ed_emp"), ListRows());

  ASSERT_TRUE(Locate(1));
  ds_->Delete();
  EXPECT_EQ(ds_->RecordCount(), 3);
  EXPECT_EQ(ServerRows("ed_emp"), ListRows());
  EXPECT_EQ(ServerRows("ed_emp"), (QStringList{"2:ALLEN:1700", "3::1250", "4:WARD:1251"}));
}

TEST_F(EditingTest, NothingToPostSendsNothing) {
  Emp("ed_none");
  OpenOn("select rowid, empno, ename, sal from ed_none order by empno");
  ds_->Edit();
  ds_->FieldByName("SAL")->SetAsFloat(800);
  ds_->DMLQuery()->SQL().SetText("-- untouched");
  ds_->Post();
  EXPECT_EQ(ds_->DMLQuery()->SQLText().trimmed(), "-- untouched");
  // An insert with every field empty sends nothing but still shows a record.
  ds_->Append();
  ds_->Post();
  EXPECT_EQ(ds_->DMLQuery()->SQLText().trimmed(), "-- untouched");
  EXPECT_EQ(ds_->RecordCount(), 4);
  EXPECT_EQ(ServerRows("ed_none").size(), 3);
}

TEST_F(EditingTest, OtherUserLockedChangedOrDeletedTheRow) {
  Emp("ed_lock");
  const QString sql = "select rowid, empno, ename, sal from ed_lock order by empno";
  struct Case {
    TLockingModeOptions mode;
    const char* other;  // what the other user did to empno 1
    bool commit;
    const char* atEdit;  // message when editing begins, "" for none
    const char* atPost;  // message when posting, "" for none
  };
  const Case cases[] = {
      {lmLockImmediate, "select * from ed_lock where empno = 1 for update", false,
       "Record is locked by another user", ""},
      {lmCheckImmediate, "update ed_lock set sal = 900 where empno = 1", true,
       "Record has been changed by another user", ""},
      {lmLockDelayed, "update ed_lock set sal = 901 where empno = 1", true, "",
       "Record has been changed by another user"},
      {lmCheckImmediate, "select * from ed_lock where empno = 1 for update", false, "",
       "Record is locked by another user"},
      {lmNone, "update ed_lock set sal = 902 where empno = 1", true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other);
    ds_->Close();
    ds_->LockingMode = c.mode;
    OpenOn(sql);
    Other(c.other);
    if (c.commit) OtherSession().Commit();
    const QStringList before = ListRows();
    ASSERT_TRUE(Locate(1));
    try {
      ds_->Edit();
      EXPECT_STREQ(c.atEdit, "");
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.atEdit));
      OtherSession().Rollback();
      continue;
    }
    ds_->FieldByName("ENAME")->SetAsString("SMYTHE");
    try {
      ds_->Post();
      EXPECT_STREQ(c.atPost, "");
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.atPost));
      ds_->Cancel();
      // The failed post left the record list as it was.
      EXPECT_EQ(ListRows(), before);
    }
    OtherSession().Rollback();
    ds_->Refresh();
    EXPECT_EQ(ServerRows("ed_lock"), ListRows());
    Run("update ed_lock set ename = 'SMITH' where empno = 1");
    session_->Commit();
  }
}

TEST_F(EditingTest, DeletedByOtherUser) {
  Emp("ed_del");
  for (TLockingModeOptions mode : {lmCheckImmediate, lmNone}) {
    ds_->Close();
    ds_->LockingMode = mode;
    OpenOn("select rowid, empno, ename, sal from ed_del order by empno");
    Other("delete from ed_del where empno = 2");
    OtherSession().Commit();
    ASSERT_TRUE(Locate(2));
    EXPECT_THROW_MESSAGE(ds_->Delete(), "Record has been deleted by another user");
    EXPECT_EQ(ds_->RecordCount(), 3);
    Run("insert into ed_del values (2, 'ALLEN', 1600)");
    session_->Commit();
  }
}

TEST_F(EditingTest, UniqueFieldsWithNullOldValue) {
  Emp("ed_uniq");
  ds_->UniqueFields = "EMPNO;ENAME";
  OpenOn("select rowid, empno, ename, sal from ed_uniq order by empno");
  ASSERT_TRUE(Locate(3));
  ds_->Edit();
  ds_->FieldByName("ENAME")->SetAsString("MARTIN");
  ds_->Post();
  EXPECT_EQ(
      ds_->DMLQuery()->SQLText().trimmed(),
      "update ED_UNIQ set\r\nENAME = :ENAME\r\nwhere EMPNO = :vek__key1\r\nand ENAME is null");
  EXPECT_EQ(ServerRows("ed_uniq"), ListRows());
  // A new row finds its rowid through its key columns.
  ds_->Append();
  ds_->FieldByName("EMPNO")->SetAsInteger(9);
  ds_->FieldByName("ENAME")->SetAsString("KING");
  ds_->Post();
  TOracleQuery check;
  check.SetSession(session_.get());
  check.SQL().SetText("select rowid from ed_uniq where empno = 9");
  check.Execute();
  EXPECT_EQ(ds_->RowId(), check.FieldText(0).left(18));
}

TEST_F(EditingTest, RefreshWithAllFieldsCutsOrderAndTail) {
  Emp("ed_ref");
  ds_->RefreshOptions = TRefreshOptions(roAfterUpdate) | roAllFields;
  ds_->LockingMode = lmNone;
  OpenOn(
      "select rowid, e.empno, e.ename, e.sal from ed_ref e where e.sal > 0 "
      "/* END_REFRESH */ order by e.empno");
  ASSERT_TRUE(Locate(1));
  Run("create trigger ed_ref_trg before update on ed_ref for each row "
      "begin :new.sal := :new.sal * 2; end;");
  ds_->Edit();
  ds_->FieldByName("SAL")->SetAsFloat(1000);
  ds_->Post();
  const QString text = ds_->DMLQuery()->SQLText();
  EXPECT_FALSE(text.contains("order by", Qt::CaseInsensitive)) << text.toStdString();
  EXPECT_FALSE(text.contains("END_REFRESH")) << text.toStdString();
  EXPECT_TRUE(text.contains("(e.sal > 0)\r\nand\r\n(e.rowid = :vek__rowid)")) << text.toStdString();
}

TEST_F(EditingTest, ApplyRecordHandlerTakesOver) {
  Emp("ed_apply");
  QString actions;
  ds_->OnApplyRecord = [&](TOracleDataSet*, QChar action, bool& applied, QString& newRowId) {
    actions += action;
    applied = true;
    if (action == 'I') newRowId = "ABCDEFGHIJKLMNOPQRST";
  };
  OpenOn("select empno, ename, sal from ed_apply order by empno");
  EXPECT_TRUE(ds_->CanModify());  // no rowid, but a handler
  ds_->Append();
  ds_->FieldByName("EMPNO")->SetAsInteger(7);
  ds_->Post();
  EXPECT_EQ(ds_->RowId(), "ABCDEFGHIJKLMNOPQR");
  ds_->Edit();
  ds_->FieldByName("ENAME")->SetAsString("X");
  ds_->Post();
  ds_->Delete();
  EXPECT_EQ(actions, "ICLULD");
  EXPECT_EQ(ServerRows("ed_apply").size(), 3);

  // Without a handler a rowid-less data set cannot change records.
  ds_->Close();
  ds_->OnApplyRecord = nullptr;
  OpenOn("select empno, ename, sal from ed_apply order by empno");
  EXPECT_FALSE(ds_->CanModify());
}

TEST_F(EditingTest, LobColumnsThroughLocators) {
  Run("create table ed_lob (id number(4), note clob, pic blob)");
  for (bool nullLobIsEmpty : {false, true}) {
    SCOPED_TRACE(nullLobIsEmpty);
    Run("delete from ed_lob");
    session_->Commit();
    session_->Preferences().SetNullLOBIsEmpty(nullLobIsEmpty);
    ds_->Close();
    OpenOn("select rowid, id, note, pic from ed_lob");
    ds_->Append();
    ds_->FieldByName("ID")->SetAsInteger(1);
    ds_->Post();
    TOracleQuery check;
    check.SetSession(session_.get());
    check.SQL().SetText("select count(*) from ed_lob where note is null");
    check.Execute();
    EXPECT_EQ(check.FieldInteger(0), nullLobIsEmpty ? 0 : 1);

    ds_->Edit();
    ds_->FieldByName("NOTE")->SetAsString("line one\r\nline two");
    static_cast<TBlobField*>(ds_->FieldByName("PIC"))->SetAsBytes(QByteArray("\x00\x01\xff", 3));
    ds_->Post();
    EXPECT_TRUE(ds_->DMLQuery()->SQLText().contains("returning NOTE, PIC into :NOTE, :PIC"));
    ds_->Append();
    ds_->FieldByName("ID")->SetAsInteger(2);
    ds_->FieldByName("NOTE")->SetAsString("second");
    ds_->Post();
    check.SQL().SetText("select id, note, pic from ed_lob order by id");
    check.Execute();
    EXPECT_EQ(check.FieldInteger(0), 1);
    EXPECT_EQ(static_cast<TLOBLocator*>(check.LOBField(1))->AsString(), "line one\r\nline two");
    auto* pic = static_cast<TLOBLocator*>(check.LOBField(2));
    char bytes[4] = {};
    EXPECT_EQ(pic->Read(bytes, 4), 3);
    EXPECT_EQ(QByteArray(bytes, 3), QByteArray("\x00\x01\xff", 3));
    check.Next();
    EXPECT_EQ(static_cast<TLOBLocator*>(check.LOBField(1))->AsString(), "second");
  }
}

// Texts cross the client library in its character set: what another client stored reads as it
// was written, and what the data set writes reads correctly from the other client.
TEST_F(EditingTest, CyrillicTextSharedWithAnotherClient) {
  Run("create table ed_text (id number(4), name varchar2(20), note clob, memo long)");
  session_->Commit();
  PgClient psql;
  ASSERT_TRUE(psql.Ok()) << psql.Error().toStdString();
  // Character LOBs are large objects holding the client's code page.
  psql.Rows(QStringLiteral(
      "insert into ed_text values (1, 'Щука ёж', "
      "lo_from_bytea(0, convert_to('Съешь же ещё этих булок', 'WIN1251')), 'Длинный')"));

  TOracleQuery query;
  query.SetSession(session_.get());
  query.SQL().SetText("select name, note, memo, id from ed_text where name = :name");
  query.DeclareVariable("name", 5);
  query.SetVariable("name", QStringLiteral("Щука ёж"));
  query.Execute();
  ASSERT_FALSE(query.Eof());
  EXPECT_EQ(query.FieldText(0), QStringLiteral("Щука ёж"));
  EXPECT_EQ(query.FieldValue(0).AsString(), QStringLiteral("Щука ёж"));
  EXPECT_EQ(static_cast<TLOBLocator*>(query.LOBField(1))->AsString(),
            QStringLiteral("Съешь же ещё этих булок"));
  EXPECT_EQ(query.FieldValue(2).AsString(), QStringLiteral("Длинный"));

  OpenOn("select rowid, id, name, note from ed_text");
  EXPECT_EQ(ds_->FieldByName("NAME")->AsString(), QStringLiteral("Щука ёж"));
  EXPECT_EQ(ds_->FieldByName("NOTE")->AsString(), QStringLiteral("Съешь же ещё этих булок"));
  ds_->Edit();
  ds_->FieldByName("NAME")->SetAsString(QStringLiteral("Ёлка"));
  ds_->Post();
  ds_->Append();
  ds_->FieldByName("ID")->SetAsInteger(2);
  ds_->FieldByName("NAME")->SetAsString(QStringLiteral("Жёлудь"));
  ds_->FieldByName("NOTE")->SetAsString(QStringLiteral("Новая запись"));
  ds_->Post();
  session_->Commit();
  EXPECT_EQ(psql.Rows(QStringLiteral("select id, name, convert_from(lo_get(note), 'WIN1251') "
                                     "from ed_text order by id")),
            (QStringList{QStringLiteral("1|Ёлка|Съешь же ещё этих булок"),
                         QStringLiteral("2|Жёлудь|Новая запись")}));
  // A character the client's code page lacks is refused, and nothing reaches the server.
  ds_->Edit();
  ds_->FieldByName("NAME")->SetAsString(QStringLiteral("Ж€ΩЖ"));
  EXPECT_THROW(ds_->Post(), Exception);
  ds_->Cancel();
  session_->Rollback();
  EXPECT_EQ(psql.Rows(QStringLiteral("select name from ed_text where id = 2")),
            QStringList{QStringLiteral("Жёлудь")});
}

TEST_F(EditingTest, MissingRowIdAndReadOnly) {
  Emp("ed_norow");
  OpenOn("select empno, ename from ed_norow");
  EXPECT_FALSE(ds_->CanModify());
  ds_->Close();
  ds_->SetReadOnly(true);
  OpenOn("select rowid, empno from ed_norow");
  EXPECT_FALSE(ds_->CanModify());
  EXPECT_THROW(ds_->Edit(), Exception);
}

class CachedUpdatesTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    if (IsSkipped()) return;
    Run("create table cu_emp (empno number(4), ename varchar2(10), sal number(7,2))");
    Run("insert into cu_emp select n, 'E' || n, n * 100 from "
        "(select generate_series(1, 8) as n from dual) s");
    session_->Commit();
    ds_->CachedUpdates = true;
    OpenOn("select rowid, empno, ename, sal from cu_emp order by empno");
  }
  // The records' EMPNO values in list order.
  QString Order() {
    QStringList ids;
    for (ds_->First(); !ds_->Eof(); ds_->Next()) ids << ds_->FieldByName("EMPNO")->AsString();
    return ids.join(",");
  }
  void InsertAt(int recNo, int empno) {
    ds_->SetRecNo(recNo);
    ds_->Insert();
    ds_->FieldByName("EMPNO")->SetAsInteger(empno);
    ds_->Post();
  }
};

TEST_F(CachedUpdatesTest, InsertEditDeleteLeavesNoTrace) {
  InsertAt(2, 90);
  EXPECT_EQ(ds_->UpdateStatus(), usInserted);
  ds_->Edit();
  ds_->FieldByName("ENAME")->SetAsString("NEW");
  ds_->Post();
  // Inserted and then edited is still inserted.
  EXPECT_EQ(ds_->UpdateStatus(), usInserted);
  EXPECT_EQ(ds_->ChangeLog().Count(), 1);
  ds_->Delete();
  EXPECT_EQ(ds_->ChangeLog().Count(), 0);
  EXPECT_FALSE(ds_->UpdatesPending());
  ds_->Refresh();
  EXPECT_EQ(Order(), "1,2,3,4,5,6,7,8");
  EXPECT_EQ(ServerRows("cu_emp").size(), 8);
}

TEST_F(CachedUpdatesTest, EditTwiceThenCancel) {
  ds_->SetRecNo(3);
  EXPECT_EQ(ds_->UpdateStatus(), usUnmodified);
  for (const char* name : {"FIRST", "SECOND"}) {
    ds_->Edit();
    ds_->FieldByName("ENAME")->SetAsString(name);
    ds_->Post();
  }
  ASSERT_EQ(ds_->ChangeLog().Count(), 1);
  EXPECT_EQ(ds_->UpdateStatus(), usModified);
  EXPECT_TRUE(ds_->UpdatesPending());
  // Old values are the fetched version; the server was not touched.
  EXPECT_EQ(ds_->FieldByName("ENAME")->OldValue().AsString(), "E3");
  EXPECT_EQ(ServerRows("cu_emp").at(2), "3:E3:300");
  // The change survives a requery.
  ds_->Refresh();
  ds_->SetRecNo(3);
  EXPECT_EQ(ds_->FieldByName("ENAME")->AsString(), "SECOND");
  ds_->CancelUpdates();
  ds_->SetRecNo(3);
  EXPECT_EQ(ds_->FieldByName("ENAME")->AsString(), "E3");
  EXPECT_EQ(ds_->ChangeLog().Count(), 0);
}

TEST_F(CachedUpdatesTest, DeletedRowStaysHiddenAndReturnsOnCancel) {
  ds_->SetRecNo(5);
  ds_->Delete();
  EXPECT_EQ(Order(), "1,2,3,4,6,7,8");
  ds_->Refresh();
  EXPECT_EQ(Order(), "1,2,3,4,6,7,8");
  EXPECT_EQ(ServerRows("cu_emp").size(), 8);
  ds_->CancelUpdates();
  EXPECT_EQ(Order(), "1,2,3,4,5,6,7,8");
}

TEST_F(CachedUpdatesTest, InsertsKeepTheirPlacesAfterRequery) {
  InsertAt(4, 40);
  InsertAt(6, 60);
  EXPECT_EQ(Order(), "1,2,3,40,4,60,5,6,7,8");
  EXPECT_EQ(ds_->NetInsertCount(), 2);
  ds_->Refresh();
  EXPECT_EQ(Order(), "1,2,3,40,4,60,5,6,7,8");
  // With fewer rows than places they come after the last row.
  ds_->Close();
  ds_->CachedUpdates = true;
  OpenOn("select rowid, empno, ename, sal from cu_emp where empno <= 4 order by empno");
  InsertAt(4, 40);
  InsertAt(5, 50);
  Run("delete from cu_emp where empno >= 3");
  session_->Commit();
  ds_->Refresh();
  EXPECT_EQ(Order(), "1,2,40,50");
  ds_->CommitUpdates();
  EXPECT_EQ(ds_->ChangeLog().Count(), 0);
  EXPECT_EQ(Order(), "1,2,40,50");
}

TEST_F(EditingTest, ServerErrorsGoThroughTheMessageTable) {
  Run("create table ed_msg (id number(4), name varchar2(10), "
      "constraint ed_msg_uk unique (id), constraint \"ED_MSG'Q\" unique (name))");
  Run("insert into ed_msg values (1, 'A')");
  Run("create table ed_messages (constraint_name varchar2(30), actions varchar2(10), "
      "parent_child varchar2(1), error_message varchar2(100))");
  Run("insert into ed_messages values ('ED_MSG_UK', '*', '*', 'Some key is taken')");
  Run("insert into ed_messages values ('ED_MSG_UK', 'I', '*', 'This id is taken')");
  session_->Commit();
  session_->SetMessageTable("ed_messages");
  ds_->OracleDictionary().UseMessageTable = true;
  QString seenConstraint;
  ds_->OnTranslateMessage = [&](TOracleDataSet*, int, const QString& constraint, QChar, QString&) {
    seenConstraint = constraint;
  };
  ds_->SetSQLText("select rowid, id, name from ed_msg");
  ds_->Open();
  auto insert = [&](int id, const char* name) {
    ds_->Append();
    ds_->FieldByName("ID")->SetAsInteger(id);
    ds_->FieldByName("NAME")->SetAsString(name);
    ds_->Post();
  };
  // The specific row for inserts wins over the "*" row.
  EXPECT_THROW_MESSAGE(insert(1, "B"), "This id is taken");
  ds_->Cancel();
  EXPECT_EQ(seenConstraint, "ED_MSG_UK");
  insert(2, "C");
  ds_->Edit();
  ds_->FieldByName("ID")->SetAsInteger(1);
  EXPECT_THROW_MESSAGE(ds_->Post(), "Some key is taken");
  ds_->Cancel();
  // A constraint name holding a quote is bound, not pasted into the statement.
  try {
    insert(3, "A");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains("ED_MSG'Q")) << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains("MessageQuery")) << e.Message().toStdString();
  }
  ds_->Cancel();
  EXPECT_EQ(seenConstraint, "ED_MSG'Q");
  // A message table that is not a plain name is not queried; the reason is appended.
  session_->SetMessageTable("ed_messages where 1=1 --");
  try {
    insert(1, "D");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().endsWith("(Invalid message table name: ed_messages where 1=1 --)"))
        << e.Message().toStdString();
  }
  ds_->Cancel();
}

}  // namespace
}  // namespace quarnel::oradirect::test
