// Values of tables made by another client (created here over libpq, as psql would) read, bound,
// filtered and written back through the direct-access set, checked on the server.
#include <gtest/gtest.h>

#include "oracle_direct/dataset.h"
#include "oracle_direct/lob_locator.h"
#include "oracle_direct/query.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "tests/common/script_texts.h"
#include "tests/common/test_support.h"

namespace quarnel::oradirect::test {
namespace {

using Text = quarnel::test::ScriptText;
constexpr const auto& kTexts = quarnel::test::kScriptTexts;

using quarnel::test::ScopedEnv;

class StandInValues : public LoggedOnTest {
 protected:
  // The client's set is read when the session makes its environment, at logon.
  void SetUp() override {
    nls_ = std::make_unique<ScopedEnv>("NLS_LANG", NlsLang());
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    psql_ = std::make_unique<quarnel::test::PgCluster::Session>(*Server(), "orcl");
    Psql("SET ROLE scott;"
         "DROP TABLE IF EXISTS public.sv_text, public.sv_flags;"
         "CREATE TABLE public.sv_text (id integer PRIMARY KEY, name varchar(40), note text);"
         "CREATE TABLE public.sv_flags (id integer PRIMARY KEY, flag boolean);"
         "INSERT INTO public.sv_flags VALUES (1, true), (2, false), (3, NULL);");
    for (size_t i = 0; i < std::size(kTexts); ++i)
      Psql("SET ROLE scott; INSERT INTO public.sv_text VALUES (" + std::to_string(i + 1) + ", '" +
           QString::fromUtf16(kTexts[i].value).toStdString() + "', NULL)");
  }
  void TearDown() override {
    psql_.reset();
    LoggedOnTest::TearDown();
    nls_.reset();
  }
  virtual QByteArray NlsLang() const { return "AMERICAN_AMERICA.AL32UTF8"; }

  // Runs sql as psql would, on a session of its own; the first column of the first row ("" for
  // NULL or none).
  QString Psql(const std::string& sql) { return QString::fromStdString(psql_->Value(sql)); }

  // The first column of the first row on a second session of the set.
  QString OtherReads(const QString& sql) {
    TOracleQuery query;
    query.SetSession(&OtherSession());
    query.SQL().SetText(sql);
    query.Execute();
    return query.Eof() ? QStringLiteral("<no row>") : query.FieldValue(0).AsString();
  }

  // The row whose name is bound as value is found, and its name reads back whole.
  static void ExpectFoundByName(TOracleSession& session, const QString& value, const QString& id) {
    TOracleQuery query;
    query.SetSession(&session);
    query.SQL().SetText("select id, name from sv_text where name = :name");
    query.DeclareVariable("name", 5);
    query.SetVariable("name", value);
    query.Execute();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.FieldValue(0).AsString(), id);
    EXPECT_EQ(query.FieldValue(1).AsString(), value);
  }


 private:
  std::unique_ptr<quarnel::test::PgCluster::Session> psql_;
  std::unique_ptr<ScopedEnv> nls_;
};

class StandInValues1251 : public StandInValues {
 protected:
  QByteArray NlsLang() const override { return "RUSSIAN_CIS.CL8MSWIN1251"; }
};

TEST_F(StandInValues, BooleansReadAsOneAndZeroAndBindBack) {
  TOracleQuery query;
  query.SetSession(session_.get());
  query.SQL().SetText("select id, flag from sv_flags order by id");
  query.Execute();
  EXPECT_EQ(query.FieldValue(1).AsInteger(), 1);
  query.Next();
  EXPECT_EQ(query.FieldValue(1).AsInteger(), 0);
  query.Next();
  EXPECT_TRUE(query.FieldIsNull(1)) << query.FieldValue(1).AsString().toStdString();

  TOracleDataSet ds;
  ds.SetSession(session_.get());
  ds.SetSQLText("select id, flag from sv_flags order by id");
  ds.Open();
  EXPECT_EQ(ds.FieldByName("FLAG")->AsInteger(), 1);
  ds.Next();
  EXPECT_EQ(ds.FieldByName("FLAG")->AsFloat(), 0.0);

  TOracleQuery update;
  update.SetSession(session_.get());
  update.SQL().SetText("update sv_flags set flag = :f where id = 3");
  update.DeclareVariable("f", 3);
  update.SetVariable("f", 1);
  update.Execute();
  session_->Commit();
  EXPECT_EQ(Psql("SELECT flag::text FROM sv_flags WHERE id = 3"), QStringLiteral("true"));
}

TEST_F(StandInValues, TextsOfEveryScriptReadBindFilterAndWriteBackWhole) {
  for (size_t i = 0; i < std::size(kTexts); ++i) {
    const Text& t = kTexts[i];
    const QString value = QString::fromUtf16(t.value);
    const QString id = QString::number(i + 1);
    SCOPED_TRACE(t.name);
    ExpectFoundByName(*session_, value, id);

    TOracleDataSet ds;
    ds.SetSession(session_.get());
    ds.SetSQLText("select id, name from sv_text order by id");
    ds.SetFilter("NAME = '" + value + "'");
    ds.SetFiltered(true);
    ds.Open();
    QStringList passed;
    for (ds.First(); !ds.Eof(); ds.Next()) passed << ds.FieldByName("ID")->AsString();
    EXPECT_EQ(passed, QStringList{id});

    // The table has no ROWID: the data set edits it through its primary key.
    ds.First();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString(value + " 1");
    ds.Post();
    session_->Commit();
    EXPECT_EQ(Psql("SELECT name FROM sv_text WHERE id = " + id.toStdString()), value + " 1");
    EXPECT_EQ(OtherReads("select name from sv_text where id = " + id), value + " 1");
  }
}

// A table made by another client has no ROWID: its primary key from the catalog names the rows
// of updates, deletes, locks and refreshes; a table without one cannot be modified.
TEST_F(StandInValues, TableWithoutRowIdIsEditedThroughItsPrimaryKey) {
  Psql("SET ROLE scott; DROP TABLE IF EXISTS public.sv_pair, public.sv_bare;"
       "CREATE TABLE public.sv_pair (a integer, b varchar(10), v varchar(20), PRIMARY KEY (b, a));"
       "INSERT INTO public.sv_pair VALUES (1, 'x', 'one'), (1, 'y', 'two'), (2, 'x', 'three');"
       "CREATE TABLE public.sv_bare (v varchar(20)); INSERT INTO public.sv_bare VALUES ('z');");
  for (const TLockingModeOptions mode : {lmCheckImmediate, lmLockImmediate, lmLockDelayed}) {
    SCOPED_TRACE(int(mode));
    Psql("UPDATE sv_pair SET v = 'three' WHERE a = 2");
    TOracleDataSet ds;
    ds.SetSession(session_.get());
    ds.LockingMode = mode;
    ds.RefreshOptions = roBeforeEdit | roAfterUpdate;
    ds.SetSQLText("select a, b, v from sv_pair order by v");
    ds.Open();
    ASSERT_TRUE(ds.CanModify());
    ds.Next();  // "three"
    ds.Edit();
    ds.FieldByName("V")->SetAsString("drei");
    ds.Post();
    session_->Commit();
    EXPECT_EQ(Psql("SELECT v FROM sv_pair WHERE a = 2"), QStringLiteral("drei"));
    // Another client changes the row; editing it again refreshes it first.
    Psql("UPDATE sv_pair SET v = 'vier' WHERE a = 2");
    ds.Edit();
    EXPECT_EQ(ds.FieldByName("V")->AsString(), QStringLiteral("vier"));
    ds.Cancel();
    session_->Rollback();
  }
  TOracleDataSet ds;
  ds.SetSession(session_.get());
  ds.SetSQLText("select a, b, v from sv_pair where v = 'one'");
  ds.Open();
  ds.Delete();
  session_->Commit();
  EXPECT_EQ(Psql("SELECT string_agg(a || b || v, ',' ORDER BY v) FROM sv_pair"),
            QStringLiteral("1ytwo,2xvier"));

  TOracleDataSet bare;
  bare.SetSession(session_.get());
  bare.SetSQLText("select v from sv_bare");
  bare.Open();
  EXPECT_FALSE(bare.CanModify());
}

// A CLOB written through its field reaches the server and is committed by Post, whatever the
// locking, alone or with other fields, and another session sees it.
TEST_F(StandInValues, ClobEditsAreCommittedAndSeenByAnotherSession) {
  Psql("SET ROLE scott; DROP TABLE IF EXISTS public.sv_doc;"
       "CREATE TABLE public.sv_doc (id integer PRIMARY KEY, title varchar(40), body qoci.clob);"
       "INSERT INTO public.sv_doc VALUES (1, 'Первый', lo_from_bytea(0, "
       "convert_to('Старый текст', 'WIN1251')));");
  struct Case {
    const char* name;
    TLockingModeOptions mode;
    bool withTitle;
  };
  const Case cases[] = {
      {"check immediate, alone", lmCheckImmediate, false},
      {"check immediate, with a title", lmCheckImmediate, true},
      {"lock immediate, alone", lmLockImmediate, false},
      {"lock delayed, with a title", lmLockDelayed, true},
      {"no locking, alone", lmNone, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString body = QStringLiteral(u"Отчёт №%1").arg(++n);
    const QString title = QStringLiteral(u"Заголовок %1").arg(n);
    TOracleDataSet ds;
    ds.SetSession(session_.get());
    ds.LockingMode = c.mode;
    ds.SetSQLText("select id, title, body from sv_doc");
    ds.Open();
    ds.Edit();
    ds.FieldByName("BODY")->SetAsString(body);
    if (c.withTitle) ds.FieldByName("TITLE")->SetAsString(title);
    ds.Post();
    session_->Commit();
    EXPECT_EQ(OtherReads("select body from sv_doc where id = 1"), body);
    if (c.withTitle) {
      EXPECT_EQ(OtherReads("select title from sv_doc where id = 1"), title);
    }
  }
  // A CLOB holds code page 1251: a character outside it is refused and nothing changes.
  TOracleDataSet ds;
  ds.SetSession(session_.get());
  ds.SetSQLText("select id, title, body from sv_doc");
  ds.Open();
  ds.Edit();
  ds.FieldByName("BODY")->SetAsString(QStringLiteral(u"Αθήνα"));
  EXPECT_THROW(ds.Post(), Exception);
  ds.Cancel();
  session_->Rollback();
  EXPECT_EQ(Psql("SELECT convert_from(lo_get(body), 'WIN1251') FROM sv_doc"),
            QStringLiteral(u"Отчёт №%1").arg(n));
}

TEST_F(StandInValues, LongTextReadsWhole) {
  Psql("UPDATE sv_text SET note = repeat('Щука🙂', 20000) WHERE id = 1");
  TOracleDataSet ds;
  ds.SetSession(session_.get());
  ds.SetSQLText("select note from sv_text where id = 1");
  ds.Open();
  EXPECT_EQ(ds.Fields()[0]->AsString(), QStringLiteral(u"Щука🙂").repeated(20000));
  TOracleQuery query;
  query.SetSession(session_.get());
  query.SQL().SetText("select note from sv_text where id = 1");
  query.Execute();
  EXPECT_EQ(query.FieldValue(0).AsString(), QStringLiteral(u"Щука🙂").repeated(20000));
}

TEST_F(StandInValues1251, CharactersOutsideTheCodePageAreRefusedNamingTheValue) {
  TOracleQuery query;
  query.SetSession(session_.get());
  query.SQL().SetText("select id from sv_text where name = :name");
  query.DeclareVariable("name", 5);
  for (const Text& t : kTexts) {
    if (QLatin1String(t.name) == QLatin1String("cyrillic")) continue;
    SCOPED_TRACE(t.name);
    EXPECT_THROW_MESSAGE(query.SetVariable("name", QString::fromUtf16(t.value)),
                         "The value of :NAME holds characters that the client character set "
                         "(code page 1251) cannot represent");
  }
  query.SetVariable("name", QString::fromUtf16(u"Ёжик в тумане"));
  query.Execute();
  ASSERT_FALSE(query.Eof());
  EXPECT_EQ(query.FieldValue(0).AsInteger(), 6);
}

// A statement whose text the code page cannot hold is refused before it runs: its literal with
// "?" for the missing characters would name other rows.
TEST_F(StandInValues1251, StatementTextOutsideTheCodePageIsRefusedBeforeItRuns) {
  Server()->Exec("SET ROLE scott; INSERT INTO public.sv_text VALUES (20, 'Z?rich M?ller', NULL);",
                 "orcl");
  TOracleQuery query;
  query.SetSession(session_.get());
  for (const Text& t : kTexts) {
    if (QLatin1String(t.name) == QLatin1String("cyrillic")) continue;
    SCOPED_TRACE(t.name);
    query.SQL().SetText(QStringLiteral("update sv_text set note = 'changed' where name = '%1'")
                            .arg(QString::fromUtf16(t.value)));
    EXPECT_THROW_MESSAGE(query.Execute(),
                         "The statement holds characters that the client character set (code "
                         "page 1251) cannot represent; it was not run");
  }
  EXPECT_EQ(Server()->Value("SELECT count(note) FROM sv_text", "orcl"), "0");
}

#define LOST_TEXT_REFUSAL(name)                    \
  "The record cannot be saved: the value of " name \
  " was read with characters that the "            \
  "client character set (code page 1251) cannot represent"

// A text read with "?" for characters the code page lacks is never written back over the
// server's: editing it is refused and nothing changes, while another field of the same record
// is written alone and leaves it as it was.
TEST_F(StandInValues1251, TextReadWithLostCharactersIsNotWrittenBack) {
  for (size_t i = 0; i < std::size(kTexts); ++i) {
    const Text& t = kTexts[i];
    const QString value = QString::fromUtf16(t.value);
    const std::string id = std::to_string(i + 1);
    const bool whole = QLatin1String(t.name) == QLatin1String("cyrillic");
    SCOPED_TRACE(t.name);
    TOracleDataSet ds;
    ds.SetSession(session_.get());
    ds.SetSQLText("select id, name, note from sv_text where id = " + QString::fromStdString(id));
    ds.Open();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString(ds.FieldByName("NAME")->AsString() + " 1");
    if (whole) {
      ds.Post();
    } else {
      EXPECT_THROW_MESSAGE(ds.Post(), LOST_TEXT_REFUSAL("NAME"));
      EXPECT_EQ(ds.State(), dsEdit);
      ds.Cancel();
    }
    session_->Commit();
    const QString name = whole ? value + " 1" : value;
    EXPECT_EQ(Psql("SELECT name FROM sv_text WHERE id = " + id), name);

    ds.Edit();
    ds.FieldByName("NOTE")->SetAsString("checked");
    ds.Post();
    session_->Commit();
    EXPECT_EQ(Psql("SELECT name || '|' || note FROM sv_text WHERE id = " + id), name + "|checked");
  }
}

// A key read with "?" for lost characters could name another row whose key is that very text:
// updates and deletes through it are refused, and the other row stays as it was.
TEST_F(StandInValues1251, KeyReadWithLostCharactersFindsNoOtherRow) {
  Psql("SET ROLE scott; DROP TABLE IF EXISTS public.sv_city;"
       "CREATE TABLE public.sv_city (name varchar(20) PRIMARY KEY, pop integer);"
       "INSERT INTO public.sv_city VALUES ('Z?rich', 1), ('Zürich', 2);");
  TOracleDataSet ds;
  ds.SetSession(session_.get());
  ds.SetSQLText("select name, pop from sv_city order by pop");
  ds.Open();
  ds.Next();  // Zürich, read as "Z?rich"
  ASSERT_EQ(ds.FieldByName("POP")->AsInteger(), 2);
#define LOST_KEY_REFUSAL                                                                          \
  "The record cannot be found on the server: its key NAME was read with characters that the " \
  "client character set (code page 1251) cannot represent"
  // Editing checks the row at once; without locking the update itself is refused.
  EXPECT_THROW_MESSAGE(ds.Edit(), LOST_KEY_REFUSAL);
  EXPECT_EQ(ds.State(), dsBrowse);
  ds.LockingMode = lmNone;
  ds.Edit();
  ds.FieldByName("POP")->SetAsInteger(20);
  EXPECT_THROW_MESSAGE(ds.Post(), LOST_KEY_REFUSAL);
  ds.Cancel();
  EXPECT_THROW_MESSAGE(ds.Delete(), LOST_KEY_REFUSAL);
  ds.LockingMode = lmCheckImmediate;
#undef LOST_KEY_REFUSAL
  session_->Rollback();
  EXPECT_EQ(Psql("SELECT string_agg(name || pop, ',' ORDER BY pop) FROM sv_city"),
            QStringLiteral(u"Z?rich1,Zürich2"));
  // The row whose key really is "Z?rich" is edited as ever.
  ds.First();
  ds.Edit();
  ds.FieldByName("POP")->SetAsInteger(10);
  ds.Post();
  session_->Commit();
  EXPECT_EQ(Psql("SELECT string_agg(name || pop, ',' ORDER BY pop) FROM sv_city"),
            QStringLiteral(u"Zürich2,Z?rich10"));
}

// A long text (read in pieces) that lost characters is refused the same way, through either
// generation of the client's calls; the version-7 calls read a short one whole in their buffer
// and a long one on past it.
TEST_F(StandInValues1251, LongTextReadWithLostCharactersIsNotWrittenBack) {
  struct Case {
    const char* name;
    bool version7;
    int repeat;
  };
  const Case cases[] = {
      {"version 8, long", false, 1000}, {"version 7, short", true, 10}, {"version 7, long", true, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string note = "repeat('Straße ', " + std::to_string(c.repeat) + ")";
    Psql("UPDATE sv_text SET name = 'Ёжик', note = " + note + " WHERE id = 6");
    std::unique_ptr<TOracleSession> own;
    TOracleSession* session = session_.get();
    if (c.version7) {
      own = Scott();
      own->Preferences().SetUseOCI7(true);
      own->LogOn();
      ASSERT_FALSE(own->UseOCI8());
      session = own.get();
    }
    TOracleDataSet ds;
    ds.SetSession(session);
    ds.SetSQLText("select id, name, note from sv_text where id = 6");
    ds.Open();
    ds.Edit();
    ds.FieldByName("NOTE")->SetAsString(ds.FieldByName("NOTE")->AsString() + "1");
    EXPECT_THROW_MESSAGE(ds.Post(), LOST_TEXT_REFUSAL("NOTE"));
    ds.Cancel();
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString(QStringLiteral(u"Ёжик в тумане"));
    ds.Post();
    session->Commit();
    EXPECT_EQ(Psql("SELECT name || '|' || (note = " + note + ")::text FROM sv_text WHERE id = 6"),
              QStringLiteral(u"Ёжик в тумане|true"));
    if (own) own->LogOff();
  }
}

// The mark goes with the record: through the change log's images of cached updates (which
// need a ROWID, so the table is made through the set), and a record refreshed before editing
// takes the mark of its new read.
TEST_F(StandInValues1251, MarkOfLostCharactersFollowsTheRecord) {
  Run("create table sv_cached (id number(4), name varchar2(40))");
  Psql("SET ROLE scott; INSERT INTO sv_cached SELECT id, name FROM sv_text");
  TOracleDataSet ds;
  ds.SetSession(session_.get());
  ds.CachedUpdates = true;
  ds.LockingMode = lmNone;  // the accepted log differs from the server, which a check would see
  ds.SetSQLText("select rowid, id, name from sv_cached order by id");
  ds.Open();
  auto editName = [&](int recNo, const QString& suffix) {
    ds.SetRecNo(recNo);
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString(ds.FieldByName("NAME")->AsString() + suffix);
    ds.Post();
  };
  editName(1, " 1");  // kept in the log: nothing is written
  editName(2, " 1");
  ds.Refresh();  // the logged versions replace the rows read again
  ds.CommitUpdates();
  editName(3, " 1");
  ds.CancelUpdates();  // row 3 is the version read from the server again
  ds.CachedUpdates = false;
  for (const int recNo : {1, 2, 3}) {
    SCOPED_TRACE(recNo);
    EXPECT_THROW_MESSAGE(editName(recNo, " 2"), LOST_TEXT_REFUSAL("NAME"));
    ds.Cancel();
  }
  session_->Commit();
  EXPECT_EQ(
      Psql("SET ROLE scott; SELECT string_agg(name, ',' ORDER BY id) FROM sv_cached WHERE id <= 3"),
      QString::fromUtf16(kTexts[0].value) + "," + QString::fromUtf16(kTexts[1].value) + "," +
          QString::fromUtf16(kTexts[2].value));

  // Another client changes two rows; editing refreshes them first.
  Psql(
      "SET ROLE scott; UPDATE sv_cached SET name = 'Straße' WHERE id = 6;"
      "UPDATE sv_cached SET name = 'Ёлка' WHERE id = 4");
  ds.RefreshOptions = roBeforeEdit;
  EXPECT_THROW_MESSAGE(editName(6, " 1"), LOST_TEXT_REFUSAL("NAME"));
  ds.Cancel();
  editName(4, " 1");
  session_->Commit();
  EXPECT_EQ(Psql("SET ROLE scott; SELECT string_agg(name, ',' ORDER BY id) FROM sv_cached WHERE id "
                 "IN (4, 6)"),
            QStringLiteral(u"Ёлка 1,Straße"));
}

// A version-7 session has no environment to ask: it speaks the set NLS_LANG names, as the
// library does, so texts of every script read, bind and write back whole over it too.
TEST_F(StandInValues, Version7SessionKeepsEveryCharacter) {
  {
    // A session made earlier under another set must not decide the version-7 session's.
    ScopedEnv cp1251("NLS_LANG", "RUSSIAN_CIS.CL8MSWIN1251");
    auto earlier = Scott();
    earlier->LogOn();
    earlier->LogOff();
  }
  auto v7 = Scott();
  v7->Preferences().SetUseOCI7(true);
  v7->LogOn();
  for (size_t i = 0; i < std::size(kTexts); ++i) {
    const Text& t = kTexts[i];
    SCOPED_TRACE(t.name);
    const QString value = QString::fromUtf16(t.value);
    const QString id = QString::number(i + 1);
    ExpectFoundByName(*v7, value, id);

    TOracleQuery update;
    update.SetSession(v7.get());
    update.SQL().SetText("update sv_text set note = :note where id = " + id);
    update.DeclareVariable("note", 5);
    update.SetVariable("note", value + u'!');
    update.Execute();
    v7->Commit();
    EXPECT_EQ(Psql("SELECT note FROM sv_text WHERE id = " + id.toStdString()), value + u'!');
  }
  v7->LogOff();
}

}  // namespace
}  // namespace quarnel::oradirect::test
