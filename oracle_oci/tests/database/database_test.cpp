// The fetch settings, the database component and the transaction manager against the private
// server.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <thread>

#include "oracle_oci/oci_error_dialog.h"
#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_login_dialog.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/tests/database/database_support.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/strings.h"
#include "platform/settings/secret_store.h"

namespace quarnel::oci::test {
namespace {

class DatabaseTest : public OciHandlesTest {
 protected:
  void SetUp() override {
    OciHandlesTest::SetUp();
    if (IsSkipped()) return;
    errors_ = std::make_unique<ShownErrors>();
    secrets_ = std::make_unique<TSecretStoreScope>(std::make_unique<TMemorySecretStore>());
  }
  void TearDown() override {
    UnhookOCIError();
    FreeOCILoginForm();
    errors_.reset();
    secrets_.reset();
    OciHandlesTest::TearDown();
  }
  // A database on ORCL as the user, silent unless asked.
  std::unique_ptr<TOCIDatabase> MakeDb(const QString& user = QStringLiteral("scott"),
                                       const QString& password = QStringLiteral("tiger")) {
    auto db = std::make_unique<TOCIDatabase>();
    db->SetServerName(QStringLiteral("ORCL"));
    db->SetUserName(user);
    db->SetPassword(password);
    db->LoginPrompt();
    db->SetLoginPrompt(false);
    return db;
  }
  // Fails the statement when the condition does not hold in a session of its own.
  bool Holds(const QString& condition) {
    auto db = MakeDb();
    db->SetDatabaseName(QStringLiteral("Check"));
    db->Open();
    try {
      db->ExecuteSQL(QStringLiteral("DO $$BEGIN IF NOT (") + condition +
                     QStringLiteral(") THEN RAISE EXCEPTION 'no'; END IF; END$$"));
    } catch (const Exception&) {
      return false;
    }
    return true;
  }
  std::unique_ptr<ShownErrors> errors_;
  std::unique_ptr<TSecretStoreScope> secrets_;
};

TEST(FetchParamsTest, FollowRuleChecksAndAssign) {
  TOCIDatabase db;
  db.SetDatabaseName(QStringLiteral("FetchDb"));
  StubDataSet ds(&db);
  TOCIFetchParams params(&ds);
  db.DefaultFetchParams().SetRowsetSize(50);
  EXPECT_EQ(params.GetRowsetSize(), 50);
  params.SetRowsetSize(20);
  EXPECT_EQ(params.GetRowsetSize(), 20);
  EXPECT_EQ(db.DefaultFetchParams().GetRowsetSize(), 50);
  // No database: the own initial values.
  StubDataSet lone(nullptr);
  TOCIFetchParams own(&lone);
  EXPECT_EQ(own.GetRowsetSize(), 10);
  EXPECT_EQ(own.GetPieceBuffSize(), 4000);

  struct Bad {
    const char* name;
    std::function<void()> set;
  };
  const Bad bad[] = {{"FetchExact", [&] { params.SetFetchExact(-2); }},
                     {"RowsetSize", [&] { params.SetRowsetSize(0); }},
                     {"PieceBuffSize", [&] { params.SetPieceBuffSize(-5); }},
                     {"InrecDataSize", [&] { params.SetInrecDataSize(-1); }}};
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.name);
    try {
      row.set();
      ADD_FAILURE() << "no error";
    } catch (const EOCIDBError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("NOE107/FP - Неправильное значение fetch параметра [") +
                                 row.name + u']');
    }
  }
  EXPECT_EQ(params.GetRowsetSize(), 20);
  EXPECT_FALSE(params.IsAssigned(TOCIFetchParams::fpFetchExact));

  params.SetFetchExact(-1);
  EXPECT_TRUE(params.GetFetchAll());
  ds.SetUnidirectional(true);
  params.SetFetchAll(false);
  EXPECT_TRUE(ds.Unidirectional());
  EXPECT_EQ(params.GetFetchExact(), 0);
  params.SetFetchAll(true);
  EXPECT_FALSE(ds.Unidirectional());

  // An unassigned source copies nothing; an assigned one copies its assigned values only.
  TOCIFetchParams target(&ds);
  TOCIFetchParams empty(nullptr);
  target.Assign(&empty);
  EXPECT_FALSE(target.IsAssigned(TOCIFetchParams::fpRowsetSize));
  EXPECT_EQ(target.GetRowsetSize(), 50);
  target.Assign(&params);
  EXPECT_TRUE(target.IsAssigned(TOCIFetchParams::fpRowsetSize));
  EXPECT_FALSE(target.IsAssigned(TOCIFetchParams::fpPieceBuffSize));
  EXPECT_EQ(target.GetRowsetSize(), 20);
  TOCIDataFormat format(nullptr);
  EXPECT_THROW(target.Assign(&format), EConvertError);
}

TEST(FetchParamsTest, MappingSwitchesAnnounceThemselvesToTheDataSets) {
  TOCIDatabase db;
  db.SetDatabaseName(QStringLiteral("FormatDb"));
  StubDataSet a(&db), b(&db);
  db.RegisterClient(&a);
  db.RegisterClient(&b);
  db.DefaultDataFormat().SetEnableBCD(true);
  EXPECT_EQ(a.propertyChanges, 1);
  EXPECT_EQ(b.propertyChanges, 1);
  db.DefaultDataFormat().SetEnableBCD(true);  // the same assigned value: nothing
  db.DefaultDataFormat().SetStrsTrim(false);
  EXPECT_EQ(a.propertyChanges, 1);
  TOCIDataFormat own(&a);
  EXPECT_TRUE(own.GetEnableBCD());
  EXPECT_FALSE(own.GetStrsTrim());
  own.SetEnableRequired(false);
  EXPECT_EQ(a.propertyChanges, 2);
  EXPECT_EQ(b.propertyChanges, 1);
  db.UnRegisterClient(&a);
  db.UnRegisterClient(&b);
}

TEST(FetchParamsTest, MacroValuesAsSQL) {
  TOCIDataFormat format(nullptr);
  TFormatSettings comma = DefaultFormatSettings();
  comma.DecimalSeparator = QLatin1Char(',');
  TDefaultFormatSettingsScope scope(comma);
  struct Row {
    const char* name;
    Variant value;
    TOCIMacroDataType type;
    const TOCIDataFormat* format;
    QString expected;
  };
  const Row rows[] = {
      {"null", Variant::Null(), mdString, &format, "NULL"},
      {"empty", Variant(), mdInteger, &format, "NULL"},
      {"quote doubled", Variant("O'Brien"), mdString, &format, "'O''Brien'"},
      {"quote ending the literal", Variant("x' or 1=1 --"), mdUnknown, nullptr, "'x'' or 1=1 --'"},
      {"integer", Variant(42.7), mdInteger, nullptr, "43"},
      {"float with comma separator", Variant(2.5), mdFloat, nullptr, "2.5"},
      {"true with format", Variant(true), mdBoolean, &format, "1"},
      {"false with format", Variant(false), mdBoolean, &format, "0"},
      {"true without format", Variant(true), mdBoolean, nullptr, ""},
      {"date", Variant::FromDate(EncodeDate(2003, 3, 5)), mdDate, &format,
       "to_date('05.03.2003', 'dd.mm.yyyy')"},
      {"date without format", Variant::FromDate(EncodeDate(2003, 3, 5)), mdDate, nullptr, ""},
      {"date-time", Variant::FromDate(EncodeDate(2003, 3, 5) + EncodeTime(14, 7, 9, 0)), mdDateTime,
       &format, "to_date('05.03.2003 14:07:09', 'dd.mm.yyyy hh24:mi:ss')"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MacroValueToSQL(row.value, row.type, row.format), row.expected);
  }
  EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, QLatin1Char(','));
  EXPECT_EQ(MacroDataTypeOf(Variant(1)), mdInteger);
  EXPECT_EQ(MacroDataTypeOf(Variant(1.5)), mdFloat);
  EXPECT_EQ(MacroDataTypeOf(Variant::FromDate(1.0)), mdDateTime);
  EXPECT_EQ(MacroDataTypeOf(Variant("a")), mdString);
  EXPECT_EQ(MacroDataTypeOf(Variant(true)), mdBoolean);
  EXPECT_EQ(MacroDataTypeOf(Variant::Null()), mdUnknown);
  format.SetOBoolTrue(Variant("Y"));
  EXPECT_EQ(MacroValueToSQL(Variant(true), mdBoolean, &format), "'Y'");
}

TEST(DatabaseNamesTest, DefaultThreadsConnectStringsAndNames) {
  {
    TOCIDatabase first;
    TOCIDatabase second;
    EXPECT_EQ(first.DatabaseName(), "Default");
    EXPECT_EQ(second.DatabaseName(), "");
    EXPECT_EQ(TOCICustomDatabase::FindDatabase({}, nullptr), &first);
    second.SetDatabaseName(QStringLiteral("Second"));
    TOCIDatabase third;
    EXPECT_THROW(third.SetDatabaseName(QStringLiteral("SECOND")), EStringListError);
    EXPECT_EQ(third.DatabaseName(), "");
    TStringList names;
    TOCICustomDatabase::GetObjectNames({}, names, {}, 1, false);
    EXPECT_EQ(names.Text(), "Default\r\nSecond\r\n");
    try {
      TOCICustomDatabase::DatabaseByName(QStringLiteral("Nowhere"), nullptr);
      ADD_FAILURE();
    } catch (const EOCIDBError& e) {
      EXPECT_EQ(e.Message(), "NOE103/DB - База данных [Nowhere] неизвестна");
    }
  }
  TOCIDatabase worker;
  worker.SetDatabaseName(QStringLiteral("Work_%T"));
  EXPECT_NE(worker.ExpandedName(), "Work_%T");
  EXPECT_EQ(TOCICustomDatabase::FindDatabase(QStringLiteral("Work_%T"), nullptr), &worker);
  TOCICustomDatabase* seenThere = &worker;
  std::thread([&] {
    seenThere = TOCICustomDatabase::FindDatabase(QStringLiteral("Work_%T"), nullptr);
  }).join();
  EXPECT_EQ(seenThere, nullptr);
  bool silentThere = false;
  std::thread([&] { silentThere = worker.IsSilent(); }).join();
  EXPECT_TRUE(silentThere);
  EXPECT_FALSE(worker.IsSilent());
  // Other pairs stay as they are and the scan goes on.
  EXPECT_EQ(TOCICustomDatabase::ExpandDatabaseName(QStringLiteral("a%xb%"), nullptr), "a%xb%");
  EXPECT_EQ(TOCICustomDatabase::ExpandDatabaseName(QStringLiteral("a_%O"), nullptr), "a_");
  TComponent owner;
  TComponent child(&owner);
  EXPECT_EQ(TOCICustomDatabase::ExpandDatabaseName(QStringLiteral("a_%o"), &child),
            QStringLiteral("a_%1").arg(reinterpret_cast<quintptr>(&owner)));

  struct Row {
    const char* text;
    const char* user;
    const char* password;
    const char* server;
    TOCIAuthentMode mode;
    const char* readBack;
  };
  const Row rows[] = {
      {"scott/tiger@orcl as sysdba", "scott", "tiger", "orcl", amSysDba,
       "scott/tiger@orcl AS SYSDBA"},
      {"/", "", "", "", amDefault, "/"},
      {"jason/pw@db as sysoper", "jason", "pw", "db", amSysOper, "jason/pw@db AS SYSOPER"},
      {"scott@orcl", "scott", "", "orcl", amDefault, "scott@orcl"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    worker.SetConnectString(QStringLiteral("x/y@z"));
    worker.SetConnectString(QString::fromUtf8(row.text));
    EXPECT_EQ(worker.UserName(), row.user);
    EXPECT_EQ(worker.Password(), row.password);
    EXPECT_EQ(worker.ServerName(), row.server);
    EXPECT_EQ(worker.AuthentMode(), row.mode);
    EXPECT_EQ(worker.ConnectString(), row.readBack);
  }
}

TEST(DatabaseNamesTest, ReleaseCursorsFreesTheLeastUsedBeyondTheLimit) {
  TOCIDatabase db;
  db.SetDatabaseName(QStringLiteral("Cursors"));
  db.MaxCursors = 10;
  std::vector<std::unique_ptr<StubDataSet>> sets;
  for (int i = 0; i < 11; ++i) {
    sets.push_back(std::make_unique<StubDataSet>(&db));
    sets.back()->Disconnectable = i != 5;
    sets.back()->UsageCounter = i;
    db.RegisterClient(sets.back().get());
  }
  // Sorted: the disconnectable ones by use (10, 9, ... 0 without 5), then 5; positions 9 and
  // 10 hold 0 (the requester) and 5 (not disconnectable), position 8 holds 1 and is kept.
  db.ReleaseCursors(sets[0].get());
  for (int i = 0; i < 11; ++i) EXPECT_FALSE(sets[i]->released) << i;
  EXPECT_EQ(db.DataSets(0), sets[10].get());
  EXPECT_EQ(db.DataSets(10), sets[5].get());
  sets[5]->Disconnectable = true;
  db.ReleaseCursors(sets[10].get());
  // Now 5 ranks by its use: positions 9 and 10 hold 1 and 0.
  EXPECT_TRUE(sets[0]->released);
  EXPECT_TRUE(sets[1]->released);
  EXPECT_FALSE(sets[2]->released);
  EXPECT_EQ(db.DataSetCount(), 9);
  while (db.DataSetCount() > 0) db.UnRegisterClient(db.DataSets(0));
}

TEST(DatabaseNamesTest, ObjectNamesOfTheDictionaryNeedIdentifiers) {
  TStringList list;
  try {
    TOCICustomDatabase::GetObjectNames({}, list, QStringLiteral("emp where 1=1 --"), 6, false);
    ADD_FAILURE();
  } catch (const EOCIDBError& e) {
    EXPECT_TRUE(e.Message().contains("is not a valid object name"));
  }
}

TEST_F(DatabaseTest, TnsAliases) {
  LoadOCI();
  const QString saved = TNSNamesPath;
  QTemporaryDir dir;
  TNSNamesPath = dir.filePath("tnsnames.ora");
  struct Row {
    const char* name;
    const char* text;
    const char* aliases;  // joined by ","; null for NOE105
  };
  const Row rows[] = {
      {"plain and comments",
       "# ORCL.OLD = (x)\nORCL.WORLD = (DESCRIPTION = (ADDRESS = (HOST = a)) # ) (\n)\n"
       "TEST=\n  (DESCRIPTION=(CONNECT_DATA=(SID='a)b')))\n",
       "ORCL.WORLD,TEST"},
      {"alias characters", "my-db$1#x_y = (a)\n", "my-db$1#x_y"},
      {"too many closing", "ORCL = (a))\nOTHER = (b)\n", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QFile file(TNSNamesPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(row.text);
    file.close();
    TStringList list;
    if (row.aliases == nullptr) {
      try {
        TOCICustomDatabase::GetTNSAliases(list);
        ADD_FAILURE();
      } catch (const EOCIDBError& e) {
        EXPECT_EQ(e.Message(),
                  "NOE105/DB - Слишком много закрывающих скобок в файле имен после алиаса [ORCL]");
      }
      continue;
    }
    TOCICustomDatabase::GetObjectNames({}, list, {}, 0, false);
    EXPECT_EQ(list.CommaText(), row.aliases);
  }
  QFile::remove(TNSNamesPath);
  TStringList none;
  TOCICustomDatabase::GetTNSAliases(none);
  EXPECT_EQ(none.Count(), 0);
  TNSNamesPath = saved;
}

TEST_F(DatabaseTest, ConnectsExecutesAndReadsTheVersion) {
  auto db = MakeDb();
  db->Open();
  EXPECT_TRUE(db->Connected());
  EXPECT_EQ(db->ServerVersionNumber(), 902000100);
  Server()->Exec("INSERT INTO qoci.banner VALUES ('Oracle8 Enterprise Edition 8.0.5.0.0')", "orcl");
  db->Close();
  db->Open();
  EXPECT_EQ(db->ServerVersionNumber(), 800000000);
  Server()->Exec("DELETE FROM qoci.banner", "orcl");
  EXPECT_EQ(db->ServerVersionNumber(), 800000000);  // kept until the next disconnect
  EXPECT_THROW(db->SetUserName(QStringLiteral("other")), EOCIDBError);
  db->Close();
  EXPECT_FALSE(db->Connected());
  try {
    db->ExecuteSQL(QStringLiteral("select 1 from dual"));
    ADD_FAILURE();
  } catch (const EOCIDBError& e) {
    EXPECT_EQ(e.Message(), "NOE100/DB - База данных должна быть активной");
  }
}

TEST_F(DatabaseTest, WrongPasswordsCountTowardsTheRetries) {
  auto db = MakeDb(QStringLiteral("scott"), QStringLiteral("bad"));
  try {
    db->Open();
    ADD_FAILURE();
  } catch (const EOCINativeError& e) {
    EXPECT_EQ(e.Errors(0).ErrorCode, 1017);
  }
  EXPECT_FALSE(db->Connected());
  EXPECT_EQ(db->Environment(), nullptr);

  db->SetLoginPrompt(true);
  ModalAnswerer user;
  for (int i = 0; i < 3; ++i) user.LoginWith(QStringLiteral("wrong"));
  try {
    db->Open();
    ADD_FAILURE();
  } catch (const EOCIDBError& e) {
    EXPECT_EQ(e.Message(), "NOE102/DB - Невозможно соединиться с ORACLE после 3 попыток");
  }
  EXPECT_EQ(user.LoginsShown, 3);
  ASSERT_EQ(user.ErrorsShown.size(), 3);
  EXPECT_TRUE(user.ErrorsShown[0].contains("ORA-01017"));
  EXPECT_FALSE(db->Connected());

  // A right password on the second try connects; a cancel aborts silently.
  user.LoginWith(QStringLiteral("wrong"));
  user.LoginWith(QStringLiteral("tiger"));
  db->Open();
  EXPECT_TRUE(db->Connected());
  db->Close();
  user.Cancel();
  EXPECT_THROW(db->Open(), EAbort);
  EXPECT_FALSE(db->Connected());
}

TEST_F(DatabaseTest, ExpiredAndGraceAccounts) {
  auto probe = MakeDb();
  probe->Open();  // the compatibility schema is there from now on
  probe->Close();
  Server()->Exec("DROP ROLE IF EXISTS expuser; DROP ROLE IF EXISTS graceuser");
  Server()->CreateRole("expuser", "oldpw");
  Server()->CreateRole("graceuser", "gpw");
  Server()->Exec(
      "DELETE FROM qoci.accounts; INSERT INTO qoci.accounts VALUES "
      "('expuser', 'EXPIRED', 7), ('graceuser', 'EXPIRED(GRACE)', 5)",
      "orcl");
  ModalAnswerer user;
  user.Login([](TQKOciLoginFrm* form) { form->btnOk->click(); });
  user.Login([](TQKOciLoginFrm* form) {
    EXPECT_FALSE(form->btnOk->isEnabled());
    form->edtNewPassword->setText("newpw");
    form->edtVerify->setText("newp");
    EXPECT_FALSE(form->btnOk->isEnabled());
    form->edtVerify->setText("newpw");
    EXPECT_TRUE(form->btnOk->isEnabled());
    form->btnOk->click();
  });
  auto expired = MakeDb(QStringLiteral("expuser"), QStringLiteral("oldpw"));
  expired->SetDatabaseName(QStringLiteral("Expired"));
  expired->SetLoginPrompt(true);
  expired->LoginFields = 0;
  expired->Open();
  EXPECT_TRUE(expired->Connected());
  EXPECT_EQ(expired->Password(), "newpw");
  ASSERT_EQ(user.ErrorsShown.size(), 1);
  EXPECT_TRUE(user.ErrorsShown[0].contains("ORA-28001"));
  expired->Close();

  auto grace = MakeDb(QStringLiteral("graceuser"), QStringLiteral("gpw"));
  grace->SetDatabaseName(QStringLiteral("Grace"));
  grace->Open();
  EXPECT_TRUE(grace->Connected());
  ASSERT_EQ(user.ErrorsShown.size(), 2);
  EXPECT_TRUE(user.ErrorsShown[1].contains("ORA-28002"));
}

TEST_F(DatabaseTest, NestedTransactionsThroughSavepoints) {
  Server()->Exec(
      "DROP TABLE IF EXISTS tx_t; CREATE TABLE tx_t(n integer); "
      "GRANT ALL ON tx_t TO scott",
      "orcl");
  auto db = MakeDb();
  db->Open();
  TOCITransactionManager* tm = db->CurrentTransactionManager();
  EXPECT_TRUE(db->AutoCommit());
  db->StartTransaction();
  EXPECT_FALSE(db->AutoCommit());
  db->ExecuteSQL("insert into tx_t values (1)");
  db->StartTransaction();
  db->ExecuteSQL("insert into tx_t values (2)");
  db->StartTransaction();
  db->ExecuteSQL("insert into tx_t values (3)");
  EXPECT_EQ(tm->Savepoints(), QStringList({"QKSYS_0", "QKSYS_1"}));
  db->Rollback();
  EXPECT_EQ(tm->Savepoints(), QStringList({"QKSYS_0"}));
  db->Commit();
  EXPECT_TRUE(tm->Savepoints().isEmpty());
  EXPECT_TRUE(db->InTransaction());
  EXPECT_FALSE(Holds("(SELECT count(*) FROM tx_t) = 2"));  // not committed yet
  db->Commit();
  EXPECT_FALSE(db->InTransaction());
  EXPECT_TRUE(db->AutoCommit());
  EXPECT_TRUE(Holds("(SELECT string_agg(n::text, ',' ORDER BY n) FROM tx_t) = '1,2'"));

  db->StartTransaction();
  db->StartTransaction();
  db->StartTransaction();
  db->ExecuteSQL("insert into tx_t values (4)");
  tm->CommitAll();
  EXPECT_EQ(tm->State(), tsInactive);
  EXPECT_TRUE(tm->Savepoints().isEmpty());
  EXPECT_TRUE(Holds("(SELECT count(*) FROM tx_t) = 3"));

  // The own manager commits on disconnect only what is still active.
  db->StartTransaction();
  db->ExecuteSQL("insert into tx_t values (5)");
  db->Close();
  EXPECT_TRUE(Holds("(SELECT count(*) FROM tx_t) = 4"));
}

// The server drops the session's backend (its restart) under an uncommitted change: the next
// statement is told once, ORA-03113 with what to do in Russian; the one after goes on.
TEST_F(DatabaseTest, LostConnectionIsToldOnceInRussianThenTheSessionGoesOn) {
  Server()->Exec(
      "DROP TABLE IF EXISTS lost_t; CREATE TABLE lost_t(n integer); GRANT ALL ON lost_t TO scott",
      "orcl");
  auto db = MakeDb();
  db->Open();
  db->StartTransaction();
  db->ExecuteSQL("insert into lost_t values (1)");
  const std::string others =
      " from pg_stat_activity where usename = 'scott' and pid <> pg_backend_pid()";
  Server()->Value("select count(pg_terminate_backend(pid))" + others);
  for (int i = 0; i < 500 && Server()->Value("select count(*)" + others) != "0"; ++i)
    usleep(10000);
  QString text;
  int code = 0;
  try {
    db->ExecuteSQL("insert into lost_t values (2)");
  } catch (const EOCINativeError& e) {
    text = e.Message();
    code = e.ErrorCount() > 0 ? e.Errors(0).ErrorCode : 0;
  }
  EXPECT_EQ(code, 3113);
  EXPECT_TRUE(text.contains("ORA-03113: end-of-file on communication channel")) << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("Связь с сервером потеряна")), 1) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Повторите действие: сеанс будет открыт заново.")));
  db->ExecuteSQL("insert into lost_t values (3)");
  EXPECT_TRUE(Holds("(SELECT count(*) FROM lost_t WHERE n < 3) = 0"));
}

// The password changed by another session and the session's backend gone with the server's
// restart under an uncommitted change: the loss is told, then the client offers the password it
// holds once, and the server's refusal brings the logon dialog once, with ORA-01017's words in
// Russian; the new password logs on and the next action goes on. The server sees one refused
// logon, never a retried password. (Without a change the loss is not told, and whether the client
// finds the backend gone before or during the next statement depends on when the server's
// farewell arrives: the uncommitted change makes both ways the same.)
TEST_F(DatabaseTest, ChangedPasswordBringsTheLogonDialogOnce) {
  const QString log = QString::fromStdString(Server()->Folder()) + QStringLiteral("/server.log");
  auto refusals = [&log] {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return static_cast<int>(
        file.readAll().count("password authentication failed for user \"scott\""));
  };
  Server()->Exec(
      "DROP TABLE IF EXISTS pw_t; CREATE TABLE pw_t(n integer); GRANT ALL ON pw_t TO scott",
      "orcl");
  auto db = MakeDb();
  db->SetLoginPrompt(true);
  db->LoginFields = 0;
  ModalAnswerer user;
  user.LoginWith(QStringLiteral("tiger"));
  db->SetConnected(true);
  ASSERT_EQ(user.LoginsShown, 1);
  db->StartTransaction();
  db->ExecuteSQL("insert into pw_t values (0)");
  Server()->Exec("ALTER ROLE scott PASSWORD 'tiger2'");
  struct RestorePassword {
    ~RestorePassword() { Server()->Exec("ALTER ROLE scott PASSWORD 'tiger'"); }
  } restore;
  const std::string others =
      " from pg_stat_activity where usename = 'scott' and pid <> pg_backend_pid()";
  Server()->Value("select count(pg_terminate_backend(pid))" + others);
  for (int i = 0; i < 500 && Server()->Value("select count(*)" + others) != "0"; ++i)
    usleep(10000);
  const int before = refusals();
  ASSERT_GE(before, 0) << "no server log";
  // The statement that meets the dropped backend is told the loss; the user starts again.
  int lost = 0;
  try {
    db->ExecuteSQL("select 1 from dual");
  } catch (const EOCINativeError& e) {
    lost = e.Errors(0).ErrorCode;
  }
  EXPECT_EQ(lost, 3113);
  // The statement that meets the refusal runs once the user has logged on.
  user.LoginWith(QStringLiteral("tiger2"));
  db->ExecuteSQL("insert into pw_t values (1)");
  EXPECT_EQ(user.LoginsShown, 2);
  const QStringList said = user.ErrorsShown + errors_->Messages;
  ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
  EXPECT_TRUE(said[0].contains(QStringLiteral("Сервер не принял пароль пользователя scott")))
      << said[0].toStdString();
  EXPECT_TRUE(said[0].contains(QStringLiteral("ORA-01017"))) << said[0].toStdString();
  EXPECT_EQ(refusals(), before + 1);
  EXPECT_TRUE(db->Connected());
  EXPECT_EQ(db->Password(), "tiger2");
  db->ExecuteSQL("insert into pw_t values (2)", true);
  EXPECT_EQ(Server()->Value("SELECT count(*) FROM pw_t WHERE n > 0", "orcl"), "2");
  EXPECT_EQ(user.LoginsShown, 2);
  EXPECT_EQ(refusals(), before + 1);
}

TEST_F(DatabaseTest, RollbackSegmentsAreIdentifiersOnly) {
  TOCITransactionManager tm;
  for (const char* good : {"rbs1", "SYS.RBS_2", "\"Odd Name\"", "a.\"B c\""}) {
    SCOPED_TRACE(good);
    EXPECT_NO_THROW(tm.SetRollbackSegment(QString::fromUtf8(good)));
  }
  for (const char* bad : {"rbs; drop table x", "a.b.c", "1abc", "\"open", "a b", "a.", ""}) {
    SCOPED_TRACE(bad);
    tm.SetRollbackSegment(QStringLiteral("keep"));
    if (*bad == 0) continue;
    EXPECT_THROW(tm.SetRollbackSegment(QString::fromUtf8(bad)), EOCIDBError);
    EXPECT_EQ(tm.RollbackSegment(), "keep");
  }
  // A transaction with a rollback segment stays open until it is committed.
  Server()->Exec(
      "DROP TABLE IF EXISTS rbs_t; CREATE TABLE rbs_t(n integer); "
      "GRANT ALL ON rbs_t TO scott",
      "orcl");
  auto db = MakeDb();
  db->Open();
  db->CurrentTransactionManager()->SetRollbackSegment(QStringLiteral("rbs1"));
  db->StartTransaction();
  db->ExecuteSQL("insert into rbs_t values (1)");
  db->Rollback();
  EXPECT_TRUE(Holds("(SELECT count(*) FROM rbs_t) = 0"));
}

TEST_F(DatabaseTest, DistributedSettingsAndSmartResume) {
  TOCITransactionManager tm;
  tm.SetConnectAction(tcResume);
  tm.SetDisConnectAction(tdSuspend);
  EXPECT_TRUE(tm.AutoCommit());
  tm.XID()->SetParts(QStringLiteral("gtrid-1"), QStringLiteral("b1"));
  EXPECT_TRUE(tm.IsDistributed());
  EXPECT_FALSE(tm.AutoCommit());
  tm.SetAutoCommit(true);
  EXPECT_FALSE(tm.IsDistributed());
  EXPECT_EQ(tm.ConnectAction(), tcStartTransaction);
  EXPECT_EQ(tm.DisConnectAction(), tdCommit);

  Server()->Exec(
      "DROP TABLE IF EXISTS xa_t; CREATE TABLE xa_t(n integer); "
      "GRANT ALL ON xa_t TO scott",
      "orcl");
  auto db = MakeDb();
  db->SetDatabaseName(QStringLiteral("Xa"));
  TOCITransactionManager first;
  first.SetDatabaseName(QStringLiteral("Xa"));
  first.XID()->SetParts(QStringLiteral("gtrid-smart"), QStringLiteral("b1"));
  db->SetTransactionManager(&first);
  db->Open();
  EXPECT_EQ(first.State(), tsActive);
  db->ExecuteSQL("insert into xa_t values (7)");
  db->Close();  // tdSmart suspends a distributed transaction
  EXPECT_EQ(first.State(), tsSuspended);
  db->SetTransactionManager(nullptr);

  TOCITransactionManager second;
  second.SetDatabaseName(QStringLiteral("Xa"));
  second.XID()->SetParts(QStringLiteral("gtrid-smart"), QStringLiteral("b1"));
  db->SetTransactionManager(&second);
  db->Open();  // the start finds the identifier taken and resumes instead
  EXPECT_EQ(second.State(), tsActive);
  second.Commit();
  EXPECT_EQ(second.State(), tsInactive);
  db->Close();
  db->SetTransactionManager(nullptr);
  EXPECT_TRUE(Holds("(SELECT count(*) FROM xa_t) = 1"));
}

}  // namespace
}  // namespace quarnel::oci::test
