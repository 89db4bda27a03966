// The direct-access data set against the private server, read through the platform's data-set
// protocol: field definitions, navigation, bookmarks, counts, fetching on demand, the fetch
// event, filters, blob streams, cursor data sets and activation rules.
#include "oracle_direct/dataset.h"

#include <gtest/gtest.h>

#include "oracle_direct/lob_locator.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel::oradirect::test {
namespace {

class DataSetTest : public LoggedOnTest {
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
  // A table of n rows: id 1..n, name "row <id>", city "Москва" for even ids, else empty.
  void Numbers(const QString& name, int rows) {
    Run("create table " + name + " (id number(5), name varchar2(20), city varchar2(30))");
    Run("insert into " + name + " select n, 'row ' || n, case when mod(n, 2) = 0 then " +
        "'Москва' else null end from (select generate_series(1, " + QString::number(rows) +
        ") as n from dual) s");
  }
  void OpenOn(const QString& sql) {
    ds_->SetSQLText(sql);
    ds_->Open();
  }
  std::vector<int> Ids() {
    std::vector<int> ids;
    ds_->First();
    while (!ds_->Eof()) {
      ids.push_back(ds_->FieldByName("ID")->AsInteger());
      ds_->Next();
    }
    return ids;
  }
  std::unique_ptr<TOracleDataSet> ds_;
};

TEST_F(DataSetTest, FieldDefinitionsNamesTypesAndRowId) {
  Run("create table ds_types (id number(4), name varchar2(20), amount number(10,2), "
      "created date, note clob, pic long raw)");
  OpenOn(
      "select rowid, t.id, t.name, t.name, t.name, t.amount, t.created, t.note, t.pic "
      "from ds_types t");
  EXPECT_TRUE(ds_->HasRowId());
  EXPECT_EQ(ds_->RowIdColumn(), 0);
  struct Row {
    const char* name;
    TFieldType type;
    int size;
  };
  const Row expected[] = {{"ID", ftInteger, 0},     {"NAME", ftString, 20},
                          {"NAME_1", ftString, 20}, {"NAME_2", ftString, 20},
                          {"AMOUNT", ftFloat, 0},   {"CREATED", ftDateTime, 0},
                          {"NOTE", ftOraClob, 0},   {"PIC", ftBlob, 0}};
  ASSERT_EQ(ds_->FieldDefs().Count(), 8);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(ds_->FieldDefs().Items(i)->Name(), expected[i].name);
    EXPECT_EQ(ds_->FieldDefs().Items(i)->DataType(), expected[i].type);
    EXPECT_EQ(ds_->FieldDefs().Items(i)->Size(), expected[i].size);
  }
  EXPECT_TRUE(ds_->IsEmpty());
  ds_->Close();

  // Without a rowid column the data set cannot keep cached updates.
  ds_->SetSQLText("select id from ds_types");
  ds_->CachedUpdates = true;
  EXPECT_THROW_MESSAGE(ds_->Open(), "CachedUpdates requires a rowid!");
  EXPECT_FALSE(ds_->Active());
  ds_->CachedUpdates = false;

  // A small precision becomes a small integer only when the preference asks for it.
  session_->Preferences().SetSmallIntPrecision(0);
  OpenOn("select id from ds_types");
  EXPECT_EQ(ds_->FieldDefs().Items(0)->DataType(), ftSmallint);
  ds_->Close();
  session_->Preferences().SetSmallIntPrecision(-1);
}

TEST_F(DataSetTest, NavigationRecNoAndValues) {
  Numbers("ds_nav", 60);
  ds_->SetReadBuffer(25);
  OpenOn("select id, name, city, sysdate as now from ds_nav order by id");
  // Sixty rows in three fetches, kept in blocks of ReadBuffer + 1 records.
  EXPECT_EQ(ds_->RecordList()->Count(), 60);
  EXPECT_EQ(ds_->RecordList()->ChunkCount(), 3);
  EXPECT_EQ(ds_->GetMainQuery()->FetchCount(), 3);
  EXPECT_EQ(ds_->RecordCount(), 60);
  EXPECT_EQ(ds_->RecNo(), 1);
  EXPECT_EQ(ds_->FieldByName("NAME")->AsString(), "row 1");
  // An empty string column is null in the record.
  EXPECT_TRUE(ds_->FieldByName("CITY")->IsNull());
  ds_->Next();
  EXPECT_EQ(ds_->FieldByName("CITY")->AsString(), "Москва");
  EXPECT_GT(ds_->FieldByName("NOW")->AsDateTime(), 40000.0);
  ds_->Last();
  EXPECT_TRUE(ds_->Eof());
  EXPECT_EQ(ds_->RecNo(), 60);
  EXPECT_EQ(ds_->FieldByName("ID")->AsInteger(), 60);
  int backwards = 0;
  while (!ds_->Bof()) {
    ++backwards;
    ds_->Prior();
  }
  EXPECT_EQ(backwards, 60);
  EXPECT_EQ(ds_->FieldByName("ID")->AsInteger(), 1);
  ds_->SetRecNo(42);
  EXPECT_EQ(ds_->FieldByName("ID")->AsInteger(), 42);
  EXPECT_EQ(ds_->MoveBy(-40), -40);
  EXPECT_EQ(ds_->RecNo(), 2);
  // The rowid of a record is the server's.
  ds_->Close();
  OpenOn("select id, rowid from ds_nav where id = 7");
  TOracleQuery check;
  check.SetSession(session_.get());
  check.SQL().SetText("select rowid from ds_nav where id = 7");
  check.Execute();
  EXPECT_EQ(ds_->RowId(), check.FieldText(0));
  EXPECT_FALSE(ds_->RowId().isEmpty());
}

TEST_F(DataSetTest, Bookmarks) {
  Numbers("ds_book", 10);
  OpenOn("select id from ds_book order by id");
  ds_->SetRecNo(4);
  const TBookmark fourth = ds_->GetBookmark();
  ds_->Last();
  const TBookmark last = ds_->GetBookmark();
  ds_->GotoBookmark(fourth);
  EXPECT_EQ(ds_->FieldByName("ID")->AsInteger(), 4);
  EXPECT_TRUE(ds_->BookmarkValid(fourth));
  struct Row {
    const char* name;
    TBookmark a, b;
    int result;
  };
  const Row rows[] = {{"both absent", {}, {}, 0},        {"first absent", {}, fourth, 1},
                      {"second absent", fourth, {}, -1}, {"lower first", fourth, last, -1},
                      {"equal", last, last, 0},          {"higher first", last, fourth, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ds_->CompareBookmarks(row.a, row.b), row.result);
  }
  qint32 missing = 99;
  const TBookmark bad(reinterpret_cast<const char*>(&missing), 4);
  EXPECT_FALSE(ds_->BookmarkValid(bad));
  EXPECT_THROW_MESSAGE(ds_->GotoBookmark(bad), "Bookmark not found (99)");
  // A filter hides a bookmarked record.
  ds_->SetFilter("ID > 5");
  ds_->SetFiltered(true);
  EXPECT_FALSE(ds_->BookmarkValid(fourth));
  EXPECT_TRUE(ds_->BookmarkValid(last));
}

TEST_F(DataSetTest, RecordCountFromTheServerAndFetchingOnDemand) {
  Numbers("ds_count", 100);
  ds_->SetQueryAllRecords(false);
  ds_->SetReadBuffer(10);
  ds_->DeclareVariable("low", 3);
  ds_->SetVariable("low", 20);
  OpenOn("select id, name from ds_count where id > :low order by id");
  // Only what the window asked for has been fetched.
  EXPECT_LT(ds_->RecordList()->Count(), 80);
  EXPECT_EQ(ds_->RecordCount(), ds_->RecordList()->Count());
  ds_->Close();
  ds_->SetCountAllRecords(true);
  ds_->Open();
  const int fetched = ds_->RecordList()->Count();
  EXPECT_EQ(ds_->RecordCount(), 80);
  EXPECT_EQ(ds_->RecordList()->Count(), fetched);
  EXPECT_EQ(ds_->DMLQuery()->SQL().Text().trimmed(),
            "select count(*) from (select id, name from ds_count where id > :low)");
  // RecNo beyond what was fetched moves there by fetching.
  ds_->SetRecNo(50);
  EXPECT_EQ(ds_->FieldByName("ID")->AsInteger(), 70);
  EXPECT_EQ(Ids().size(), 80u);
}

TEST_F(DataSetTest, AfterFetchRecordPausesStopsAndCancels) {
  Numbers("ds_fetch", 10);
  int calls = 0;
  TAfterFetchRecordAction answer = afPause;
  ds_->AfterFetchRecord = [&](TOracleDataSet*, bool accepted, TAfterFetchRecordAction& action) {
    EXPECT_TRUE(accepted);
    ++calls;
    action = answer;
  };
  OpenOn("select id from ds_fetch order by id");
  EXPECT_EQ(ds_->RecordList()->Count(), 1);
  EXPECT_EQ(ds_->FieldByName("ID")->AsInteger(), 1);
  // Each move past the last fetched record fetches one more.
  ds_->Next();
  EXPECT_EQ(ds_->FieldByName("ID")->AsInteger(), 2);
  EXPECT_EQ(ds_->RecordList()->Count(), 2);
  ds_->Next();
  EXPECT_EQ(ds_->FieldByName("ID")->AsInteger(), 3);
  EXPECT_EQ(ds_->RecordList()->Count(), 3);
  EXPECT_EQ(calls, 3);
  ds_->Close();

  answer = afStop;
  calls = 0;
  ds_->Open();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ds_->RecordCount(), 1);
  ds_->Close();

  answer = afCancel;
  ds_->Open();
  EXPECT_TRUE(ds_->IsEmpty());
  EXPECT_EQ(ds_->RecordCount(), 0);
  ds_->Close();

  // A failing handler is shown and cancels the fetch.
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  ui.Queue(TUiAnswer::Button(IDOK));
  ds_->AfterFetchRecord = [](TOracleDataSet*, bool, TAfterFetchRecordAction&) {
    throw Exception("handler failed");
  };
  ds_->Open();
  EXPECT_TRUE(ds_->IsEmpty());
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, "handler failed");
}

TEST_F(DataSetTest, FiltersWithOptionsEventsAndNulls) {
  Numbers("ds_filter", 12);
  OpenOn("select id, name, city from ds_filter order by id");
  struct Row {
    const char* filter;
    TFilterOptions options;
    std::vector<int> ids;
  };
  const Row rows[] = {
      {"ID > 9", {}, {10, 11, 12}},
      {"(CITY = NULL) and (ID < 6)", {}, {1, 3, 5}},
      {"(CITY <> NULL) and (ID <= 4)", {}, {2, 4}},
      {"NAME = 'row 1*'", {}, {1, 10, 11, 12}},
      {"NAME = 'row 1*'", foNoPartialCompare, {}},
      {"NAME = 'ROW 3'", {}, {}},
      {"NAME = 'ROW 3'", foCaseInsensitive, {3}},
      {"(ID MOD 5 = 0) or (ID = 1)", {}, {1, 5, 10}},
  };
  ds_->SetFiltered(true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.filter);
    ds_->SetFilterOptions(row.options);
    ds_->SetFilter(row.filter);
    EXPECT_EQ(Ids(), row.ids);
    EXPECT_EQ(ds_->RecordCount(), static_cast<int>(row.ids.size()));
  }
  // The event decides first; the expression then filters what it accepted.
  ds_->SetFilterOptions({});
  ds_->SetFilter("ID < 8");
  ds_->SetOnFilterRecord(
      [](TDataSet* d, bool& accept) { accept = d->FieldByName("ID")->AsInteger() % 3 == 0; });
  ds_->SetFiltered(false);
  ds_->SetFiltered(true);
  EXPECT_EQ(Ids(), (std::vector<int>{3, 6}));
  ds_->SetOnFilterRecord(nullptr);
  ds_->SetFiltered(false);
  EXPECT_EQ(Ids().size(), 12u);
  // An unknown column fails when evaluated; a bad text when parsed.
  EXPECT_THROW(ds_->SetFilter("ID = = 1"), EExpression);
  ds_->SetFiltered(true);
  EXPECT_THROW(ds_->SetFilter("NOSUCH = 1"), EDatabaseError);
  ds_->SetFilter("");
  ds_->Close();
  // A filter set before opening applies to the rows as they are fetched.
  ds_->SetFilter("ID >= 11");
  ds_->Open();
  EXPECT_EQ(Ids(), (std::vector<int>{11, 12}));
}

TEST_F(DataSetTest, BlobStreamsOnClobAndLongRaw) {
  Run("create table ds_blob (id number(4), note clob, pic long raw)");
  QString note;
  for (int i = 0; note.size() < 9000; ++i) note += "Строка " + QString::number(i) + "\n";
  QByteArray pic(5000, '\0');
  for (int i = 0; i < pic.size(); ++i) pic[i] = static_cast<char>(i * 7);
  TOracleQuery insert;
  insert.SetSession(session_.get());
  insert.SQL().SetText("insert into ds_blob values (:id, empty_clob(), :pic)");
  insert.DeclareVariable("id", 3);
  insert.DeclareVariable("pic", 24);
  insert.SetVariable("id", 1);
  Variant bytes = VarArrayCreate({0, static_cast<int>(pic.size()) - 1});
  for (int i = 0; i < pic.size(); ++i) bytes[i] = static_cast<int>(static_cast<quint8>(pic[i]));
  insert.SetVariable("pic", bytes);
  insert.Execute();
  insert.SetVariable("id", 2);
  insert.SetVariable("pic", Variant::Null());
  insert.Execute();
  Run("update ds_blob set note = null where id = 2");
  TOracleQuery lob;
  lob.SetSession(session_.get());
  lob.SQL().SetText("select note from ds_blob where id = 1 for update");
  lob.Execute();
  // A locator takes the bytes of the client's character set.
  const QByteArray noteBytes = ClientBytes(note);
  static_cast<TLOBLocator*>(lob.LOBField(0))->Write(noteBytes.constData(), noteBytes.size());

  OpenOn("select id, note, pic from ds_blob order by id");
  auto* noteField = static_cast<TBlobField*>(ds_->FieldByName("NOTE"));
  auto* picField = static_cast<TBlobField*>(ds_->FieldByName("PIC"));
  // Line breaks come back as CR LF (the session's ConvertCRLF).
  EXPECT_EQ(noteField->AsString(), QString(note).replace("\n", "\r\n"));
  EXPECT_EQ(picField->AsBytes(), pic);
  std::unique_ptr<TStream> stream = ds_->CreateBlobStream(picField, bmRead);
  EXPECT_EQ(stream->Size(), 5000);
  EXPECT_EQ(stream->Seek(-10, soFromEnd), 4990);
  char tail[20];
  EXPECT_EQ(stream->Read(tail, 20), 10);
  EXPECT_EQ(QByteArray(tail, 10), pic.right(10));
  EXPECT_THROW_MESSAGE(ds_->CreateBlobStream(picField, bmWrite),
                       "Dataset not in edit or insert mode");
  ds_->Next();
  EXPECT_TRUE(noteField->IsNull());
  EXPECT_TRUE(picField->IsNull());
  EXPECT_EQ(picField->BlobSize(), 0);
}

TEST_F(DataSetTest, CursorDataSet) {
  Numbers("ds_cursor", 5);
  ds_->DeclareVariable("c", 116);
  OpenOn("begin open :c for select id, name from ds_cursor where id > 1 order by id; end;");
  EXPECT_TRUE(ds_->IsCursorDataSet());
  EXPECT_EQ(Ids(), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(ds_->FieldByName("NAME")->AsString(), "row 5");
  EXPECT_THROW_MESSAGE(ds_->CountQueryHits(), "Cannot count query hits for cursor dataset");
  EXPECT_THROW_MESSAGE(ds_->GetUpdatingTable(),
                       "UpdatingTable property required for cursor dataset");
  ds_->Refresh();
  EXPECT_EQ(Ids().size(), 4u);
  ds_->Close();
  EXPECT_FALSE(ds_->IsCursorDataSet());
}

// A cursor column has no field type: it is named in a message and left out, and the columns
// around it still read their own values, row by row and backwards.
TEST_F(DataSetTest, CursorColumnIsLeftOutWithAMessage) {
  Numbers("ds_subquery", 3);
  // A function that hands back an open cursor gives a cursor column.
  Run("create or replace function ds_rows() returns refcursor language plpgsql as "
      "$$ declare c refcursor; begin open c for select 1; return c; end $$");
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  ui.Queue(TUiAnswer::Button(IDOK));
  OpenOn("select id, ds_rows() sub, name from ds_subquery order by id");
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text,
            "SUB: Sub-queries not supported in dataset, use TOracleQuery instead");
  ASSERT_EQ(ds_->FieldDefs().Count(), 2);
  EXPECT_EQ(ds_->FieldDefs().Items(0)->Name(), "ID");
  EXPECT_EQ(ds_->FieldDefs().Items(1)->Name(), "NAME");
  std::vector<QString> rows;
  for (ds_->First(); !ds_->Eof(); ds_->Next())
    rows.push_back(ds_->FieldByName("ID")->AsString() + "/" + ds_->FieldByName("NAME")->AsString());
  EXPECT_EQ(rows, (std::vector<QString>{"1/row 1", "2/row 2", "3/row 3"}));
  ds_->Last();
  ds_->Prior();
  EXPECT_EQ(ds_->FieldByName("NAME")->AsString(), "row 2");
  ds_->Close();
}

TEST_F(DataSetTest, ObjectAndRefColumnsAreLeftOutWithAMessage) {
  Run("create or replace type ds_point as object (x number, y number)");
  Run("create table ds_points of ds_point");
  Run("insert into ds_points values (1, 2)");
  Run("create table ds_shapes (id number(5), p ds_point, r ref ds_point, name varchar2(20))");
  Run("insert into ds_shapes select 1, '(3,4)', ref(q), 'one' from ds_points q");
  Run("insert into ds_shapes values (2, null, null, 'two')");
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  ui.Queue(TUiAnswer::Button(IDOK));
  ui.Queue(TUiAnswer::Button(IDOK));
  OpenOn("select id, p, r, name from ds_shapes order by id");
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[0].Text, "P: Objects will be supported in version 3.5");
  EXPECT_EQ(ui.Calls()[1].Text, "R: References will be supported in version 3.5");
  ASSERT_EQ(ds_->FieldDefs().Count(), 2);
  EXPECT_EQ(ds_->FieldDefs().Items(1)->Name(), "NAME");
  std::vector<QString> rows;
  for (ds_->First(); !ds_->Eof(); ds_->Next())
    rows.push_back(ds_->FieldByName("ID")->AsString() + "/" + ds_->FieldByName("NAME")->AsString());
  EXPECT_EQ(rows, (std::vector<QString>{"1/one", "2/two"}));
  ds_->Close();
}

TEST_F(DataSetTest, SqlChangeReopensAndStatementsRunWhileClosed) {
  Numbers("ds_sql", 6);
  int opened = 0;
  ds_->AfterOpen = [&](TDataSet*) { ++opened; };
  OpenOn("select id from ds_sql where id <= 2");
  EXPECT_EQ(Ids().size(), 2u);
  ds_->SetSQLText("select id from ds_sql where id <= 4");
  EXPECT_TRUE(ds_->Active());
  EXPECT_EQ(Ids().size(), 4u);
  EXPECT_EQ(opened, 2);
  ds_->SetReadOnly(true);
  EXPECT_EQ(opened, 2);
  // A precision preference changed on the session in the designer reopens its data sets.
  session_->SetDesigning(true, false);
  session_->Preferences().SetFloatPrecision(15);
  session_->SetDesigning(false, false);
  EXPECT_TRUE(ds_->Active());
  EXPECT_EQ(opened, 3);
  EXPECT_THROW(ds_->ExecSQL(), EDatabaseError);
  ds_->ResetStatement();
  EXPECT_FALSE(ds_->Active());
  ds_->SetSQLText("delete from ds_sql where id > 5");
  ds_->ExecSQL();
  EXPECT_EQ(ds_->GetMainQuery()->RowsProcessed(), 1);
  // A failing text leaves the data set closed.
  ds_->SetSQLText("select nosuch from ds_sql");
  EXPECT_THROW(ds_->Open(), EOracleError);
  EXPECT_FALSE(ds_->Active());
}

TEST_F(DataSetTest, StoredActivationRules) {
  Numbers("ds_stored", 3);
  TOracleSession offline;
  offline.SetLogonUsername("scott/tiger@ORCL");
  {
    // Stored active with a session that is not connected: stays closed, no error.
    TOracleDataSet d;
    d.SQL().SetText("select id from ds_stored");
    d.SetComponentState(csLoading, true);
    d.SetActive(true);
    EXPECT_FALSE(d.Active());
    d.SetComponentState(csLoading, false);
    d.SetSession(&offline);
    EXPECT_FALSE(d.Active());
    d.Loaded();
    EXPECT_FALSE(d.Active());
  }
  {
    // Stored active with a connected session opens once loading ends.
    TOracleDataSet d;
    d.SQL().SetText("select id from ds_stored");
    d.SetSession(session_.get());
    d.SetComponentState(csLoading, true);
    d.SetActive(true);
    EXPECT_FALSE(d.Active());
    d.SetComponentState(csLoading, false);
    d.Loaded();
    EXPECT_TRUE(d.Active());
    EXPECT_EQ(d.RecordCount(), 3);
  }
  {
    // DesignActivation: a stored Active is honoured only in the designer.
    TOracleDataSet d;
    d.SQL().SetText("select id from ds_stored");
    d.SetSession(session_.get());
    d.SetDesignActivation(true);
    d.SetComponentState(csReading, true);
    d.SetActive(true);
    d.SetComponentState(csReading, false);
    d.Loaded();
    EXPECT_FALSE(d.Active());
  }
}

TEST_F(DataSetTest, DebugShowsTheStatementWithItsVariables) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  ui.Queue(TUiAnswer::Button(IDOK));
  ds_->SetDebug(true);
  ds_->DeclareVariable("n", 3);
  ds_->SetVariable("n", 5);
  OpenOn("select :n as n from dual");
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, "select :n as n from dual\r\n\r:N = 5");
  EXPECT_EQ(ds_->FieldByName("N")->AsInteger(), 5);
}

// The record list alone: display order of the main and filtered views, block growth.
TEST(RecordDataList, MainAndFilteredViews) {
  TOracleDataSet owner;
  owner.SetReadBuffer(2);
  TRecordDataList list(&owner);
  std::vector<char*> records;
  for (int i = 0; i < 6; ++i) records.push_back(list.Insert(-1, false));
  // Blocks hold ReadBuffer + 1 records at least; records never move.
  EXPECT_EQ(list.ChunkCount(), 2);
  EXPECT_EQ(list.Get(5), records[5]);
  list.AddFiltered(records[1], true);
  list.AddFiltered(records[4], true);
  // Added out of order, a record takes its place by the main order.
  list.AddFiltered(records[3], false);
  list.AddFiltered(records[0], false);
  EXPECT_THROW_MESSAGE(list.AddFiltered(records[3], true),
                       "BUG: Duplicate record in filtered list (2)");
  owner.SetFiltered(true);
  ASSERT_EQ(list.VisibleCount(), 4);
  EXPECT_EQ(list.Get(0), records[0]);
  EXPECT_EQ(list.Get(2), records[3]);
  EXPECT_EQ(list.MainIndex(3), 4);
  EXPECT_EQ(list.FilteredIndex(2), -1);
  // A record inserted in the filtered view lands before the record shown at that place, in
  // both lists.
  char* inserted = list.Insert(2, true);
  EXPECT_EQ(list.Get(2), inserted);
  EXPECT_EQ(list.Items(3), inserted);
  EXPECT_EQ(list.Items(4), records[3]);
  list.Delete(2, true);
  EXPECT_EQ(list.VisibleCount(), 4);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Items(3), records[3]);
  owner.SetFiltered(false);
  list.Clear();
  EXPECT_EQ(list.VisibleCount(), 0);
  EXPECT_EQ(list.ChunkCount(), 0);
}

// The SQL text routines need no server.
TEST(DataSetText, UpdatingTableAliasAndSplit) {
  struct Row {
    const char* sql;
    const char* table;
    const char* alias;
  };
  const Row rows[] = {
      {"select * from (select * from Emp e) x", "EMP", "x"},
      {"select a from scott.emp where a = 1", "SCOTT.EMP", "SCOTT.EMP"},
      {"select e.* from emp e where e.x = 1", "EMP", "e"},
      {"select * from emp where x = 1", "EMP", "EMP"},
      {"select * from emp order by 1", "EMP", "EMP"},
      {"select a from dept d -- from y\n", "DEPT", "d"},
      {"select 1", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sql);
    TOracleDataSet d;
    d.SQL().SetText(row.sql);
    EXPECT_EQ(d.GetUpdatingTable(), row.table);
    EXPECT_EQ(d.GetUpdatingAlias(), row.alias);
  }
  TOracleDataSet d;
  d.SQL().SetText("select * from emp");
  d.SetUpdatingTable("dept");
  EXPECT_EQ(d.GetUpdatingTable(), "dept");

  EXPECT_EQ(MaskQuoted("a 'b(c)' (d 'e') f"), "a '____' (__'_') f");
  EXPECT_EQ(MaskQuoted("a q'[b')]' (c) d"), "a q'_____' (_) d");
  EXPECT_EQ(WordPos("from", "select x from t"), 10);
  EXPECT_EQ(WordPos("from", "select fromx from t"), 14);
  EXPECT_EQ(WordPos("where", "select 1"), 0);

  struct Split {
    const char* sql;
    const char* select;
    const char* condition;
    const char* keyword;
    const char* tail;
  };
  const Split splits[] = {
      {"select a from t where a = 1 order by a", "select a from t", "a = 1", "where", "order by a"},
      {"select a from t", "select a from t", "", "where", ""},
      {"select a, count(*) from t group by a having count(*) > 1",
       "select a, count(*) from t group by a", "count(*) > 1", "having", ""},
      {"select a from t where b = 'order' for update", "select a from t", "b = 'order'", "where",
       "for update"},
      {"select a from t order by a", "select a from t", "", "where", "order by a"},
      // A literal in the alternative quoting hides its quotes, parentheses and words.
      {"select q'[it's (order]' a from t where b = 1 order by a",
       "select q'[it's (order]' a from t", "b = 1", "where", "order by a"},
      {"select q'{-- where}' a from t order by a", "select q'{-- where}' a from t", "", "where",
       "order by a"},
  };
  for (const Split& s : splits) {
    SCOPED_TRACE(s.sql);
    const TSplitSelect parts = SplitSelect(s.sql);
    EXPECT_EQ(parts.Select, s.select);
    EXPECT_EQ(parts.Condition, s.condition);
    EXPECT_EQ(parts.Keyword, s.keyword);
    EXPECT_EQ(parts.Tail, s.tail);
  }
}

}  // namespace
}  // namespace quarnel::oradirect::test
