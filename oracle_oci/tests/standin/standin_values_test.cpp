// Values of tables made by another client (created here over libpq, as psql would) read, bound,
// filtered and written back through the call-interface set, checked on the server.

#include "oracle_oci/oci_dm.h"
#include "oracle_oci/oci_fetch_params.h"
#include "oracle_oci/oci_update_sql.h"
#include "tests/common/script_texts.h"
#include "oracle_oci/tests/query/query_support.h"

namespace quarnel::oci::test {
namespace {

using Text = quarnel::test::ScriptText;
constexpr const auto& kTexts = quarnel::test::kScriptTexts;

class StandInValues : public QueryTest {
 protected:
  // The client's set is read when the environment is made: the databases connect after it.
  void SetUp() override {
    nls_ = std::make_unique<ScopedEnv>("NLS_LANG", NlsLang());
    QueryTest::SetUp();
    if (IsSkipped()) return;
    psql_ = std::make_unique<quarnel::test::PgCluster::Session>(*Server(), "orcl");
    other = ConnectDatabase(QStringLiteral("OtherDb"));
    Server()->Exec(
        "SET ROLE scott;"
        "DROP TABLE IF EXISTS public.sv_text, public.sv_flags;"
        "CREATE TABLE public.sv_text (id integer PRIMARY KEY, name varchar(40), note text);"
        "CREATE TABLE public.sv_flags (id integer PRIMARY KEY, flag boolean);"
        "INSERT INTO public.sv_flags VALUES (1, true), (2, false), (3, NULL);",
        "orcl");
    for (size_t i = 0; i < std::size(kTexts); ++i)
      Psql("INSERT INTO public.sv_text VALUES (" + std::to_string(i + 1) + ", '" +
           QString::fromUtf16(kTexts[i].value).toStdString() + "', NULL)");
  }
  void TearDown() override {
    psql_.reset();
    other.reset();
    QueryTest::TearDown();
    nls_.reset();
  }
  virtual QByteArray NlsLang() const { return "AMERICAN_AMERICA.AL32UTF8"; }

  // Runs sql as psql would, on a session of its own; the first column of the first row ("" for
  // NULL or none).
  QString Psql(const std::string& sql) { return QString::fromStdString(psql_->Value(sql)); }

  std::unique_ptr<TOCIDatabase> other;

 private:
  std::unique_ptr<quarnel::test::PgCluster::Session> psql_;
  std::unique_ptr<ScopedEnv> nls_;
};

class StandInValues1251 : public StandInValues {
 protected:
  QByteArray NlsLang() const override { return "RUSSIAN_CIS.CL8MSWIN1251"; }
};

TEST_F(StandInValues, BooleansReadAsOneAndZeroUnderEveryFormatAndBindBack) {
  for (const bool integers : {false, true}) {
    SCOPED_TRACE(integers ? "EnableInteger" : "default format");
    auto q = MakeQuery(QStringLiteral("select id, flag from sv_flags order by id"));
    q->DataFormat().SetEnableInteger(integers);
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("FLAG"))->AsInteger(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("FLAG"))->AsFloat(), 1.0);
    q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("FLAG"))->AsInteger(), 0);
    q->Next();
    EXPECT_TRUE(q->FieldByName(QStringLiteral("FLAG"))->IsNull());
  }
  auto found = MakeQuery(QStringLiteral("select id from sv_flags where flag = :f"));
  found->ParamByName(QStringLiteral("F"))->SetValue(Variant(1));
  found->Open();
  EXPECT_EQ(found->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
  auto update = MakeQuery(QStringLiteral("update sv_flags set flag = :f where id = 3"));
  update->ParamByName(QStringLiteral("F"))->SetValue(Variant(0));
  update->ExecSQL();
  db->Commit();
  EXPECT_EQ(Psql("SELECT flag::text FROM sv_flags WHERE id = 3"), QStringLiteral("false"));
}

TEST_F(StandInValues, TextsOfEveryScriptReadBindFilterAndWriteBackWhole) {
  for (size_t i = 0; i < std::size(kTexts); ++i) {
    const Text& t = kTexts[i];
    const QString value = QString::fromUtf16(t.value);
    SCOPED_TRACE(t.name);
    auto q = MakeQuery(QStringLiteral("select id, name from sv_text where name = :n"));
    q->ParamByName(QStringLiteral("N"))->SetAsString(value);
    q->Open();
    ASSERT_FALSE(q->IsEmpty());
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), int(i + 1));
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), value);

    auto all = MakeQuery(QStringLiteral("select id, name from sv_text order by id"));
    all->SetFilter(QStringLiteral("NAME = '") + value + u'\'');
    all->SetFiltered(true);
    all->Open();
    QStringList passed;
    for (all->First(); !all->Eof(); all->Next())
      passed << all->FieldByName(QStringLiteral("ID"))->AsString();
    EXPECT_EQ(passed, QStringList{QString::number(i + 1)});
    all->First();
    all->Edit();
    all->FieldByName(QStringLiteral("NAME"))->SetAsString(value + QStringLiteral(" 1"));
    all->Post();
    db->Commit();
    EXPECT_EQ(Psql("SELECT name FROM sv_text WHERE id = " + std::to_string(i + 1)),
              value + QStringLiteral(" 1"));
    TOCIQuery second;
    second.SetDatabaseName(QStringLiteral("OtherDb"));
    second.SQL().SetText(QStringLiteral("select name from sv_text where id = ") +
                         QString::number(i + 1));
    second.Open();
    EXPECT_EQ(second.Fields()[0]->AsString(), value + QStringLiteral(" 1"));
  }
}

// A VARCHAR2 column longer than a string field holds under UTF-8 reads as a memo field, and the
// filter compares it with strings as it does a string field.
TEST_F(StandInValues, LongVarcharReadAsMemoFiltersAsText) {
  Server()->Exec(
      "SET ROLE scott; DROP TABLE IF EXISTS public.sv_wide;"
      "CREATE TABLE public.sv_wide (id integer PRIMARY KEY, name varchar(100));"
      "INSERT INTO public.sv_wide VALUES (1, 'Привет'), (2, 'Пока');",
      "orcl");
  const struct {
    const char* filter;
    const char* ids;
  } cases[] = {{"NAME = 'Привет'", "1"},     {"NAME <> 'Привет'", "2"},
               {"NAME > 'Пр'", "1"},         {"UPPER(NAME) = 'ПОКА'", "2"},
               {"NAME like 'П%'", "1 2"},    {"NAME in ('Пока', 'x')", "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    auto all = MakeQuery(QStringLiteral("select id, name from sv_wide order by id"));
    all->SetFilter(QString::fromUtf8(c.filter));
    all->SetFiltered(true);
    QStringList passed;
    const QString error = ErrorOf([&] {
      all->Open();
      for (all->First(); !all->Eof(); all->Next())
        passed << all->FieldByName(QStringLiteral("ID"))->AsString();
    });
    EXPECT_EQ(error, QString());
    EXPECT_EQ(all->FieldByName(QStringLiteral("NAME"))->DataType(), ftMemo);
    EXPECT_EQ(passed.join(u' '), QString::fromUtf8(c.ids));
  }
}

// Under a UTF-8 client an interval's VARCHAR2(4000) is 16000 bytes, more than a record holds:
// the set reads it as a memo, in pieces. It shows Oracle's text all the same, a table's
// column with its own digits, never the server's words ("2 years 3 mons").
TEST_F(StandInValues, IntervalsReadAsMemosShowOraclesText) {
  Server()->Exec(
      "SET ROLE scott; DROP TABLE IF EXISTS public.sv_spans;"
      "CREATE TABLE public.sv_spans (id integer PRIMARY KEY, took interval day to second(2), "
      "span interval year to month);"
      "INSERT INTO public.sv_spans VALUES (1, '-1 days -02:00:00', '2 years 3 mons'), "
      "(2, '99 days 23:59:59.99', '-2 years -3 mons'), (3, '0', '0'), (4, NULL, NULL);",
      "orcl");
  const struct {
    const char* sql;
    const char* rows;
  } cases[] = {
      {"select took, span from sv_spans order by id",
       "-01 02:00:00.00|+02-03 +99 23:59:59.99|-02-03 +00 00:00:00.00|+00-00 |"},
      {"select INTERVAL '-1 02:00:00' DAY TO SECOND took, INTERVAL '2-3' YEAR TO MONTH span "
       "from dual",
       "-01 02:00:00.000000|+02-03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    auto q = MakeQuery(QString::fromUtf8(c.sql));
    QStringList rows;
    const QString error = ErrorOf([&] {
      q->Open();
      for (q->First(); !q->Eof(); q->Next())
        rows << q->FieldByName(QStringLiteral("TOOK"))->AsString() + u'|' +
                    q->FieldByName(QStringLiteral("SPAN"))->AsString();
    });
    EXPECT_EQ(error, QString());
    EXPECT_EQ(q->FieldByName(QStringLiteral("TOOK"))->DataType(), ftMemo);
    EXPECT_EQ(rows.join(u' '), QString::fromUtf8(c.rows));
  }
}

// A table made by another client has no ROWID: its primary key from the catalog is the key of
// updates, deletes and refreshes; a table without one gives the set's own error.
TEST_F(StandInValues, TableWithoutRowIdIsEditedThroughItsPrimaryKey) {
  Server()->Exec(
      "SET ROLE scott; DROP TABLE IF EXISTS public.sv_pair, public.sv_bare;"
      "CREATE TABLE public.sv_pair (a integer, b varchar(10), v varchar(20), PRIMARY KEY (b, a));"
      "INSERT INTO public.sv_pair VALUES (1, 'x', 'one'), (1, 'y', 'two'), (2, 'x', 'three');"
      "CREATE TABLE public.sv_bare (v varchar(20)); INSERT INTO public.sv_bare VALUES ('z');",
      "orcl");
  auto q = MakeQuery(QStringLiteral("select a, b, v from sv_pair order by v"));
  q->Open();
  q->Next();  // "three"
  q->Edit();
  q->FieldByName(QStringLiteral("V"))->SetAsString(QStringLiteral("drei"));
  q->Post();
  q->First();  // "one"
  q->Delete();
  db->Commit();
  EXPECT_EQ(Psql("SELECT string_agg(a || b || v, ',' ORDER BY v) FROM sv_pair"),
            QStringLiteral("2xdrei,1ytwo"));
  q->First();
  q->Refresh();
  EXPECT_EQ(q->FieldByName(QStringLiteral("V"))->AsString(), QStringLiteral("drei"));

  auto bare = MakeQuery(QStringLiteral("select v from sv_bare"));
  bare->Open();
  bare->Edit();
  bare->Fields()[0]->SetAsString(QStringLiteral("w"));
  EXPECT_EQ(ErrorOf([&] { bare->Post(); }),
            QStringLiteral(u"NOE129/Q - Нельзя обновить rowset, неопределены ключевые поля"));
  bare->Cancel();
}

// A CLOB written through its field reaches the server and is committed by Post, whatever the
// locking, alone or with other fields; the row it lies in is locked first, as the server
// requires. (This set keeps no cached updates of rows with LOBs.)
TEST_F(StandInValues, ClobEditsAreCommittedAndSeenByAnotherSession) {
  struct Case {
    const char* name;
    TOCILockMode mode;
    TOCILockPoint point;
    bool withTitle;
  };
  const Case cases[] = {
      {"optimistic, alone", lmOptimistic, lpDeferred, false},
      {"optimistic, with a title", lmOptimistic, lpDeferred, true},
      {"optimistic immediate, alone", lmOptimistic, lpImmediate, false},
      {"pessimistic immediate, alone", lmPessimistic, lpImmediate, false},
      {"pessimistic deferred, with a title", lmPessimistic, lpDeferred, true},
      {"no locking, alone", lmNone, lpDeferred, false},
  };
  Server()->Exec(
      "SET ROLE scott; DROP TABLE IF EXISTS public.sv_doc;"
      "CREATE TABLE public.sv_doc (id integer PRIMARY KEY, title varchar(40), body qoci.clob);"
      "INSERT INTO public.sv_doc VALUES (1, 'Первый', lo_from_bytea(0, "
      "convert_to('Старый текст', 'WIN1251')));",
      "orcl");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString body = QStringLiteral(u"Отчёт №%1").arg(++n);
    const QString title = QStringLiteral(u"Заголовок %1").arg(n);
    auto q = MakeQuery(QStringLiteral("select id, title, body from sv_doc"));
    auto* update = dynamic_cast<TOCIUpdateSQL*>(q->GetActualUpdateObject());
    ASSERT_NE(update, nullptr);
    update->SetLockMode(c.mode);
    update->SetLockPoint(c.point);
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("BODY"))->SetAsString(body);
    if (c.withTitle) q->FieldByName(QStringLiteral("TITLE"))->SetAsString(title);
    q->Post();
    TOCIQuery second;
    second.SetDatabaseName(QStringLiteral("OtherDb"));
    second.SQL().SetText(QStringLiteral("select title, body from sv_doc where id = 1"));
    second.Open();
    EXPECT_EQ(second.Fields()[1]->AsString(), body);
    if (c.withTitle) {
      EXPECT_EQ(second.Fields()[0]->AsString(), title);
    }
    EXPECT_FALSE(db->InTransaction());
  }
  // A CLOB holds code page 1251: a character outside it is refused and nothing changes.
  auto q = MakeQuery(QStringLiteral("select id, title, body from sv_doc"));
  q->Open();
  q->Edit();
  const QStringList before = shown->Messages;
  q->FieldByName(QStringLiteral("BODY"))->SetAsString(QStringLiteral(u"Αθήνα"));
  EXPECT_EQ(shown->Messages.size(), before.size() + 1);
  EXPECT_TRUE(shown->Messages.value(before.size()).contains(QStringLiteral("ORA-12713")));
  shown->Messages = before;
  q->Cancel();
  EXPECT_EQ(Psql("SELECT convert_from(lo_get(body), 'WIN1251') FROM sv_doc"),
            QStringLiteral(u"Отчёт №%1").arg(n));
}

// The user's own tables, made by another client in the schema every user reaches, are listed by
// their bare names; another schema's keep "OWNER.NAME".
TEST_F(StandInValues, DictionaryListsNameTheUsersTablesBare) {
  Server()->Exec(
      "CREATE SCHEMA IF NOT EXISTS sv_other AUTHORIZATION scott;"
      "SET ROLE scott; CREATE TABLE IF NOT EXISTS sv_other.sv_elsewhere (id integer);",
      "orcl");
  TStringList list;
  TOCIDM::GetTableNames(QLatin1String(kDbName), list, false);
  QStringList names;
  for (int i = 0; i < list.Count(); ++i) names << list.Strings(i);
  for (const char* name : {"SV_FLAGS", "SV_TEXT", "SV_OTHER.SV_ELSEWHERE"})
    EXPECT_EQ(names.count(QLatin1String(name)), 1) << name;
  for (const char* name : {"PUBLIC.SV_FLAGS", "PUBLIC.SV_TEXT", "SV_ELSEWHERE"})
    EXPECT_FALSE(names.contains(QLatin1String(name))) << name;
  TOCIDM::FreeInstance();
}

TEST_F(StandInValues, LongTextReadsWhole) {
  Psql("UPDATE sv_text SET note = repeat('Щука🙂', 20000) WHERE id = 1");
  auto q = MakeQuery(QStringLiteral("select note from sv_text where id = 1"));
  q->Open();
  const QString note = q->Fields()[0]->AsString();
  EXPECT_EQ(note.size(), 120000);  // 100,000 characters: the emoji counts two in UTF-16
  EXPECT_EQ(note, QStringLiteral(u"Щука🙂").repeated(20000));
}

TEST_F(StandInValues1251, CharactersOutsideTheCodePageAreRefusedNamingTheValue) {
  auto q = MakeQuery(QStringLiteral("select id from sv_text where name = :n"));
  for (const Text& t : kTexts) {
    if (QLatin1String(t.name) == QLatin1String("cyrillic")) continue;
    SCOPED_TRACE(t.name);
    EXPECT_EQ(ErrorOf([&] {
                q->ParamByName(QStringLiteral("N"))->SetAsString(QString::fromUtf16(t.value));
              }),
              QStringLiteral(
                  u"NOE175/CS - Значение [N] содержит символы, которых нет в кодировке клиента"));
    EXPECT_EQ(ErrorOf([&] {
                q->ParamByName(QStringLiteral("N"))->SetValue(Variant(QString::fromUtf16(t.value)));
              }),
              QStringLiteral(
                  u"NOE175/CS - Значение [N] содержит символы, которых нет в кодировке клиента"));
  }
  auto all = MakeQuery(QStringLiteral("select id, name from sv_text where id = 6"));
  all->Open();
  EXPECT_EQ(all->FieldByName(QStringLiteral("NAME"))->AsString(),
            QString::fromUtf16(u"Ёжик в тумане"));
  all->Edit();
  EXPECT_EQ(ErrorOf([&] {
              all->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral(u"東京"));
            }),
            QStringLiteral(
                u"NOE175/CS - Значение [NAME] содержит символы, которых нет в кодировке клиента"));
  all->Cancel();
  EXPECT_EQ(Psql("SELECT name FROM sv_text WHERE id = 6"), QString::fromUtf16(u"Ёжик в тумане"));
}

// A statement whose text the code page cannot hold is refused before it runs: its literal with
// "?" for the missing characters would name other rows.
TEST_F(StandInValues1251, StatementTextOutsideTheCodePageIsRefusedBeforeItRuns) {
  Server()->Exec("SET ROLE scott; INSERT INTO public.sv_text VALUES (20, 'Z?rich M?ller', NULL);",
                 "orcl");
  for (const Text& t : kTexts) {
    if (QLatin1String(t.name) == QLatin1String("cyrillic")) continue;
    SCOPED_TRACE(t.name);
    auto update = MakeQuery(QStringLiteral("update sv_text set note = 'changed' where name = '%1'")
                                .arg(QString::fromUtf16(t.value)));
    EXPECT_EQ(ErrorOf([&] { update->ExecSQL(); }),
              QStringLiteral(
                  u"NOE175/CS - Значение [SQL] содержит символы, которых нет в кодировке клиента"));
  }
  EXPECT_EQ(Psql("SELECT count(note) FROM sv_text"), QStringLiteral("0"));
}

// A record whose fetched text lost characters to the client's code page is not written back over
// the server's value: an update that would write such a field is refused and nothing runs.
QString LostMessage(const char* field) {
  return QStringLiteral(
             u"NOE176/CS - Значение поля [%1] прочитано с потерей символов, которых нет в "
             u"кодировке клиента; запись не сохранена")
      .arg(QLatin1String(field));
}

TEST_F(StandInValues1251, RecordsThatLostCharactersAreNotWrittenBack) {
  struct Case {
    const char* name;
    const char* edited;        // the field the user changes
    bool updateChangedFields;  // false: the UPDATE writes every field
    TOCILockMode lockMode;
  };
  const Case cases[] = {
      {"the lossy field", "NAME", true, lmOptimistic},
      {"the lossy field, locked when posted", "NAME", true, lmPessimistic},
      {"another field, only changed ones written", "NOTE", true, lmOptimistic},
      {"another field, every field written", "NOTE", false, lmOptimistic},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < std::size(kTexts); ++i) {
      const Text& t = kTexts[i];
      const QString value = QString::fromUtf16(t.value);
      const bool whole = QLatin1String(t.name) == QLatin1String("cyrillic");
      const std::string id = std::to_string(i + 1);
      SCOPED_TRACE(std::string(c.name) + ", " + t.name);
      Psql("UPDATE sv_text SET name = '" + value.toStdString() + "', note = NULL WHERE id = " + id);
      auto q = MakeQuery(QStringLiteral("select id, name, note from sv_text where id = ") +
                         QString::fromStdString(id));
      auto* update = dynamic_cast<TOCIUpdateSQL*>(q->GetActualUpdateObject());
      ASSERT_NE(update, nullptr);
      update->UpdateChangedFields = c.updateChangedFields;
      update->SetLockMode(c.lockMode);
      q->Open();
      q->Edit();
      const bool name = QLatin1String(c.edited) == QLatin1String("NAME");
      TField* edited = q->FieldByName(QLatin1String(c.edited));
      const QString written =
          name ? edited->AsString() + QStringLiteral(" 1") : QStringLiteral(u"Заметка");
      edited->SetAsString(written);
      const bool refused = !whole && (name || !c.updateChangedFields);
      if (refused) {
        EXPECT_EQ(ErrorOf([&] { q->Post(); }), LostMessage("NAME"));
        EXPECT_EQ(q->State(), dsEdit);
        q->Cancel();
        EXPECT_FALSE(db->InTransaction());
      } else {
        EXPECT_EQ(ErrorOf([&] { q->Post(); }), QString());
        db->Commit();
      }
      EXPECT_EQ(Psql("SELECT name FROM sv_text WHERE id = " + id),
                name && !refused ? written : value);
      EXPECT_EQ(Psql("SELECT note FROM sv_text WHERE id = " + id),
                !name && !refused ? written : QString());
    }
  }
}

// A key read with "?" for lost characters could name another row whose key is that very text:
// the statements that find the row by it are refused, and the other row stays as it was.
TEST_F(StandInValues1251, KeyReadWithLostCharactersFindsNoOtherRow) {
  Server()->Exec(
      "SET ROLE scott; DROP TABLE IF EXISTS public.sv_city;"
      "CREATE TABLE public.sv_city (name varchar(20) PRIMARY KEY, pop integer);"
      "INSERT INTO public.sv_city VALUES ('Z?rich', 1), ('Zürich', 2);",
      "orcl");
  const QString refusal = QStringLiteral(
      u"NOE177/CS - Запись нельзя найти на сервере: значение поля [NAME] прочитано с потерей "
      u"символов, которых нет в кодировке клиента");
  for (const TOCILockMode mode : {lmOptimistic, lmPessimistic}) {
    SCOPED_TRACE(int(mode));
    auto q = MakeQuery(QStringLiteral("select name, pop from sv_city order by pop"));
    auto* update = dynamic_cast<TOCIUpdateSQL*>(q->GetActualUpdateObject());
    ASSERT_NE(update, nullptr);
    update->SetLockMode(mode);
    q->Open();
    q->Next();  // Zürich, read as "Z?rich"
    ASSERT_EQ(q->FieldByName(QStringLiteral("POP"))->AsInteger(), 2);
    const QString edited = ErrorOf([&] {
      q->Edit();
      q->FieldByName(QStringLiteral("POP"))->SetAsInteger(20);
      q->Post();
    });
    EXPECT_EQ(edited, refusal);
    if (q->State() == dsEdit) q->Cancel();
    EXPECT_EQ(ErrorOf([&] { q->Delete(); }), refusal);
    if (db->InTransaction()) db->Rollback();
    EXPECT_EQ(Psql("SELECT string_agg(name || pop, ',' ORDER BY pop) FROM sv_city"),
              QStringLiteral(u"Z?rich1,Zürich2"));
  }
  // The row whose key really is "Z?rich" is edited as ever.
  auto q = MakeQuery(QStringLiteral("select name, pop from sv_city order by pop"));
  q->Open();
  q->Edit();
  q->FieldByName(QStringLiteral("POP"))->SetAsInteger(10);
  q->Post();
  if (db->InTransaction()) db->Commit();
  EXPECT_EQ(Psql("SELECT string_agg(name || pop, ',' ORDER BY pop) FROM sv_city"),
            QStringLiteral(u"Zürich2,Z?rich10"));
}

// A long text (read in pieces) that lost characters blocks its own write, not another field's.
TEST_F(StandInValues1251, LongTextThatLostCharactersIsNotWrittenBack) {
  Psql("UPDATE sv_text SET note = 'Grüße ' || repeat('Щука ', 3000) || 'Ende' WHERE id = 6");
  const QString stored = Psql("SELECT note FROM sv_text WHERE id = 6");
  auto q = MakeQuery(QStringLiteral("select id, name, note from sv_text where id = 6"));
  q->Open();
  ASSERT_EQ(q->FieldByName(QStringLiteral("NOTE"))->DataType(), ftMemo);
  q->Edit();
  q->FieldByName(QStringLiteral("NOTE"))
      ->SetAsString(q->FieldByName(QStringLiteral("NOTE"))->AsString() + QStringLiteral(" 1"));
  EXPECT_EQ(ErrorOf([&] { q->Post(); }), LostMessage("NOTE"));
  q->Cancel();
  EXPECT_EQ(Psql("SELECT note FROM sv_text WHERE id = 6"), stored);

  q->Edit();
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral(u"Ёжик"));
  q->Post();
  db->Commit();
  EXPECT_EQ(Psql("SELECT name FROM sv_text WHERE id = 6"), QStringLiteral(u"Ёжик"));
  EXPECT_EQ(Psql("SELECT note FROM sv_text WHERE id = 6"), stored);
}

// Under cached updates the mark follows the record into its cached versions: applying the edit
// fails as the set's update errors do, and the server keeps its value.
TEST_F(StandInValues1251, CachedEditOfTextThatLostCharactersFailsToApply) {
  auto q =
      MakeQuery(QStringLiteral("select id, name, note from sv_text where id in (2, 6) "
                               "order by id"));
  q->SetCachedUpdates(true);
  q->Open();
  q->Edit();  // "Bahnhofstraße", read as "Bahnhofstra?e"
  q->FieldByName(QStringLiteral("NAME"))
      ->SetAsString(q->FieldByName(QStringLiteral("NAME"))->AsString() + QStringLiteral(" 1"));
  q->Post();
  q->Next();
  q->Edit();
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral(u"Ёжик 1"));
  q->Post();
  EXPECT_EQ(ErrorOf([&] { q->RowCache()->ApplyUpdates(nullptr); }), LostMessage("NAME"));
  if (db->InTransaction()) db->Rollback();
  EXPECT_EQ(Psql("SELECT name FROM sv_text WHERE id = 2"), QStringLiteral(u"Bahnhofstraße"));
  EXPECT_EQ(Psql("SELECT name FROM sv_text WHERE id = 6"), QStringLiteral(u"Ёжик в тумане"));

  // The update error handler sees the refusal and may skip the record; the other is applied.
  QStringList seen;
  q->OnUpdateError = [&](TDataSet*, const Exception& error, TOCISQLKind kind,
                         TOCIUpdateAction& action) {
    seen << error.Message();
    EXPECT_EQ(kind, skUpdate);
    action = uaSkip;
  };
  q->RowCache()->ApplyUpdates(nullptr);
  q->RowCache()->CommitUpdates(nullptr);
  db->Commit();
  EXPECT_EQ(seen, QStringList{LostMessage("NAME")});
  EXPECT_EQ(Psql("SELECT name FROM sv_text WHERE id = 2"), QStringLiteral(u"Bahnhofstraße"));
  EXPECT_EQ(Psql("SELECT name FROM sv_text WHERE id = 6"), QStringLiteral(u"Ёжик 1"));
}

// A provider's update from a delta of this set refuses the delta's lossy values the same way.
TEST_F(StandInValues1251, ProviderUpdateFromALossyDeltaIsRefused) {
  auto delta = MakeQuery(QStringLiteral("select id, name from sv_text where id = 4"));
  delta->SetCachedUpdates(true);
  delta->Open();
  delta->Edit();
  delta->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Tokio"));
  delta->Post();
  auto target = MakeQuery(QStringLiteral("select id, name from sv_text"));
  TOCIUpdateSQL update;
  target->SetUpdateObject(&update);
  update.SetSQLText(skUpdate, QStringLiteral("update sv_text set name = :NAME where id = :OLD_ID"));
  EXPECT_EQ(ErrorOf([&] { target->PSUpdateRecord(TUpdateKind::ukModify, delta.get()); }),
            LostMessage("NAME"));
  EXPECT_EQ(Psql("SELECT name FROM sv_text WHERE id = 4"), QStringLiteral(u"東京都"));
}

// A refreshed record takes the mark of its new read: once the server's text fits the code page
// the record can be written again.
TEST_F(StandInValues1251, RefreshedRecordTakesTheMarkOfItsNewRead) {
  auto q = MakeQuery(QStringLiteral("select id, name from sv_text where id = 3"));
  q->Open();
  q->RefreshRecord();
  q->Edit();
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x"));
  EXPECT_EQ(ErrorOf([&] { q->Post(); }), LostMessage("NAME"));
  q->Cancel();
  Psql("UPDATE sv_text SET name = 'Афины' WHERE id = 3");
  q->RefreshRecord();
  EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral(u"Афины"));
  q->Edit();
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral(u"Афины 1"));
  q->Post();
  db->Commit();
  EXPECT_EQ(Psql("SELECT name FROM sv_text WHERE id = 3"), QStringLiteral(u"Афины 1"));
}

}  // namespace
}  // namespace quarnel::oci::test
