// The connection list driven offscreen against real servers: an SQLite file for the BDE-style
// and ODBC kinds, a Firebird database for the InterBase kind, the private PostgreSQL server
// behind our call-interface client for the Oracle kind, and the desktop's Secret Service on a
// private session bus.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <memory>

#include "app/db_form.h"
#include "app/reports_form.h"
#include "app/startup.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "oracle_direct/logon.h"
#include "oracle_oci/oci_database.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "platform/db/ado/ado_connection.h"
#include "platform/db/bde/database.h"
#include "platform/db/ibx/ib_database.h"
#include "platform/settings/ini_file.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/settings/registry.h"
#include "platform/settings/secret_store.h"
#include "platform/ui/application.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_data/ibx/ibx_adapters.h"
#include "tests/common/fb_database.h"
#include "tests/common/named_pipe.h"
#include "tests/common/odbc_config.h"
#include "tests/common/private_keyring.h"
#include "tests/common/settings_folder.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

const char* const kFbScript = R"(
CREATE TABLE GOODS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));
INSERT INTO GOODS VALUES (1, 'стол');
INSERT INTO GOODS VALUES (2, 'стул');
)";

// The Firebird database and the private ODBC configuration, made once for the program.
struct Servers {
  FbDatabase fb;
  std::string fbError;
  std::unique_ptr<OdbcConfig> odbc;
  Servers() {
    if (!fb.Create(kFbScript)) fbError = fb.Error();
    odbc = std::make_unique<OdbcConfig>();
  }
  static Servers& Get() {
    static Servers servers;
    return servers;
  }
};

class ConnectionsTest : public ::testing::Test {
 protected:
  ConnectionsTest() {
    // No Secret Service answers unless a test starts one.
    SetSecretStore(nullptr);
    TDesktopSecretStore::Disconnect();
    Servers::Get();
    app_.CreateForms({});
    db_ = fDB;
  }
  ~ConnectionsTest() override {
    app_.FreeForms();
    SetSecretStore(nullptr);
    TDesktopSecretStore::Disconnect();
  }

  // An SQLite file with a table of two rows.
  QString SQLiteFile(const QString& name) {
    const QString file = scratchDir() + u'/' + name + QStringLiteral(".db");
    CreateDatabaseFromScript(file, QStringLiteral("CREATE TABLE goods (id INTEGER, name TEXT);"
                                                  "INSERT INTO goods VALUES (1, 'a'), (2, 'b');"));
    return file;
  }
  // A BDE-style alias of an SQLite file.
  static QString Alias(const QString& file) {
    const QString alias = QStringLiteral("Q_") + QFileInfo(file).baseName();
    TStringList params;
    params.Add(QStringLiteral("DATABASE=") + file);
    Session().AddAlias(alias, QStringLiteral("SQLITE"), params);
    return alias;
  }
  QString OdbcString(const QString& file) {
    return QStringLiteral("DRIVER={%1};Database=%2")
        .arg(QString::fromLatin1(OdbcConfig::kSQLiteDriver), file);
  }
  bool AddEntry(const QString& name, int kind, const QString& server, const QString& user = {},
                const QString& pass = {}, bool savePass = false) {
    db_->eName->setText(name);
    db_->eType->setCurrentIndex(kind);
    db_->eServer->setText(server);
    db_->eUser->setText(user);
    db_->ePass->setText(pass);
    db_->cbSavePass->setChecked(savePass);
    return db_->Add();
  }
  TCustomConnection* Connection(const QString& name) {
    const int index = db_->IndexOf(name);
    return index < 0 ? nullptr
                     : dynamic_cast<TCustomConnection*>(db_->Entries()[index].DBComponent);
  }
  bool Checked(const QString& name) {
    return db_->eDatabases->item(db_->IndexOf(name))->checkState() == Qt::Checked;
  }
  void Click(const QString& name, Qt::CheckState state) {
    db_->eDatabases->item(db_->IndexOf(name))->setCheckState(state);
  }
  QStringList Messages() const {
    QStringList texts;
    for (const TUiCall& call : ui_.Calls())
      if (call.Kind == ucMessageBox || call.Kind == ucMessageDlg) texts << call.Text;
    return texts;
  }
  int PasswordPrompts() const {
    int n = 0;
    for (const TUiCall& call : ui_.Calls()) n += call.Kind == ucPasswordQuery;
    return n;
  }
  // Writes sections straight into the registry list, as an older version left them.
  static void WriteSection(int n, const QMap<QString, QString>& values) {
    TRegIniFile reg(TfDB::RegistryKey);
    for (auto it = values.begin(); it != values.end(); ++it)
      reg.WriteString(QString::number(n), it.key(), it.value());
  }
  static QStringList RegistrySections() {
    TRegIniFile reg(TfDB::RegistryKey);
    TStringList list;
    reg.ReadSections(list);
    QStringList names;
    for (int i = 0; i < list.Count(); ++i) names << list[i];
    names.sort();
    return names;
  }
  static QString RegistryValue(int n, const QString& ident) {
    TRegIniFile reg(TfDB::RegistryKey);
    return reg.ReadString(QString::number(n), ident, QStringLiteral("<none>"));
  }
  // The Oracle kind needs the private server; null with the reason when it cannot start.
  bool OracleUp() {
    if (oci::test::Server() == nullptr) return false;
    oci::test::WriteKey(QStringLiteral("\\Software\\Oracle"),
                        {{QStringLiteral("ORACLE_HOME"), oci::test::ServerHome()}});
    if (!path_)
      path_ = std::make_unique<ScopedEnv>(
          "PATH", (oci::test::ServerHome() + QStringLiteral("/bin:") +
                   QString::fromLocal8Bit(qgetenv("PATH")))
                      .toLocal8Bit());
    return true;
  }

  TScriptedUiService ui_;
  TUiServiceScope scope_{ui_};
  std::unique_ptr<ScopedEnv> path_;
  ScopedEnv noBus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"};
  TQuarnelApplication app_;
  TfDB* db_ = nullptr;
};

TEST_F(ConnectionsTest, EachKindConnectsAndDisconnectsThroughItsCheckMark) {
  Servers& servers = Servers::Get();
  struct Row {
    const char* name;
    int kind;
    QString server, user, pass;
    std::string unavailable;
  };
  std::vector<Row> rows = {
      {"Bde", dkBDE, Alias(SQLiteFile(QStringLiteral("bde"))), {}, {}, {}},
      {"Ib", dkInterbase, QString::fromStdString(servers.fb.Path()), QStringLiteral("SYSDBA"),
       QStringLiteral("masterkey"), servers.fbError},
      {"Oci", dkOracleOCI, QStringLiteral("ORCL"), QStringLiteral("scott"), QStringLiteral("tiger"),
       OracleUp() ? std::string() : oci::test::ServerProblem()},
      {"Ado", dkADO, OdbcString(SQLiteFile(QStringLiteral("ado"))), {}, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString name = QString::fromLatin1(row.name);
    if (!row.unavailable.empty()) {
      std::cout << "[ SKIPPED  ] " << row.name << ": " << row.unavailable << "\n";
      continue;
    }
    ASSERT_TRUE(AddEntry(name, row.kind, row.server, row.user, row.pass));
    TComponent* component = db_->Entries()[db_->IndexOf(name)].DBComponent;
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->Name(), name);
    EXPECT_EQ(component->Owner(), db_);
    EXPECT_EQ(db_->eDatabases->item(db_->IndexOf(name))->text(),
              name + QStringLiteral(" (") + db_->eType->itemText(row.kind) + u')');
    Click(name, Qt::Checked);
    EXPECT_TRUE(Connection(name)->Connected()) << Messages().join(u'\n').toStdString();
    EXPECT_TRUE(Checked(name));
    Click(name, Qt::Unchecked);
    EXPECT_FALSE(Connection(name)->Connected());
    EXPECT_FALSE(Checked(name));
  }
  // The InterBase connection commits when its last data set closes; the ODBC one only reads.
  if (servers.fbError.empty()) {
    auto* ib = static_cast<TIBDatabase*>(Connection(QStringLiteral("Ib")));
    ASSERT_NE(ib->DefaultTransaction(), nullptr);
    EXPECT_EQ(ib->DefaultTransaction()->AutoStopAction(), saCommit);
  }
  EXPECT_EQ(static_cast<TADOConnection*>(Connection(QStringLiteral("Ado")))->Mode(), cmRead);
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
}

TEST_F(ConnectionsTest, AnOwnSQLiteFileConnectsByItsPathAndRefusalsSayWhatToDo) {
  // Picked with the «...» button of the BDE kind, the file connects without any alias.
  const QString sales = SQLiteFile(QStringLiteral("sales"));
  db_->eName->setText(QStringLiteral("Sales"));
  db_->eType->setCurrentIndex(dkBDE);
  ui_.Queue(TUiAnswer::File(sales));
  db_->sbConn->click();
  EXPECT_EQ(db_->eServer->text(), sales);
  ASSERT_TRUE(db_->Add());
  Click(QStringLiteral("Sales"), Qt::Checked);
  auto* database = static_cast<TDatabase*>(Connection(QStringLiteral("Sales")));
  ASSERT_TRUE(database->Connected()) << Messages().join(u'\n').toStdString();
  TStringList tables;
  database->GetTableNames(tables);
  EXPECT_EQ(tables.IndexOf(QStringLiteral("goods")), 0);
  Click(QStringLiteral("Sales"), Qt::Unchecked);

  QFile notDatabase(scratchDir() + QStringLiteral("/notes.db"));
  ASSERT_TRUE(notDatabase.open(QIODevice::WriteOnly));
  notDatabase.write("just some notes, no database\n");
  notDatabase.close();
  struct Case {
    const char* name;
    QString server;
    QString said;  // the start of what the user is told
  } cases[] = {
      {"empty", QString(), QStringLiteral("Для соединения Bad не указана база данных. Впишите")},
      {"missing", scratchDir() + QStringLiteral("/nowhere/sales.db"),
       QStringLiteral("«%1/nowhere/sales.db» не является ни псевдонимом BDE, ни существующим "
                      "файлом базы данных. Выберите файл базы данных SQLite кнопкой «...»")
           .arg(scratchDir())},
      {"folder", scratchDir(), QStringLiteral("«%1» — это папка").arg(scratchDir())},
      {"not sqlite", notDatabase.fileName(),
       QStringLiteral("Файл «%1» не является базой данных SQLite.").arg(notDatabase.fileName())},
  };
  ASSERT_TRUE(AddEntry(QStringLiteral("Bad"), dkBDE, sales));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = int(Messages().size());
    db_->eDatabases->setCurrentRow(db_->IndexOf(QStringLiteral("Bad")));
    db_->eDatabases->currentItem()->setSelected(true);
    db_->eServer->setText(c.server);
    db_->bConnect->click();
    EXPECT_FALSE(Connection(QStringLiteral("Bad"))->Connected());
    ASSERT_EQ(int(Messages().size()), before + 1);
    EXPECT_TRUE(Messages().last().startsWith(c.said)) << Messages().last().toStdString();
    EXPECT_FALSE(Messages().last().contains(QStringLiteral("Unknown")));
  }
}

TEST_F(ConnectionsTest, AReportReachesAConnectionByItsPath) {
  const std::string& error = Servers::Get().fbError;
  if (!error.empty()) GTEST_SKIP() << "Firebird cannot run here: " << error;
  ASSERT_TRUE(AddEntry(QStringLiteral("Shop"), dkInterbase,
                       QString::fromStdString(Servers::Get().fb.Path()), QStringLiteral("SYSDBA"),
                       QStringLiteral("masterkey")));
  db_->Connect();
  ASSERT_TRUE(Connection(QStringLiteral("Shop"))->Connected());

  TjqReport* report = fReports->jqReport1;
  report->Clear();
  report->Pages->Add();
  const int dialog = report->Pages->Add();
  report->Pages->Pages(dialog)->PageKind = ptDialog;
  auto query = std::make_unique<TjqIBXQuery>();
  TjqIBXQuery* q = query.get();
  report->Pages->Pages(dialog)->Add(std::move(query));
  q->SetPropValue(QStringLiteral("Name"), QStringLiteral("Query1"));
  q->SetPropValue(QStringLiteral("Database"), QStringLiteral("fDB.Shop"));
  q->SetPropValue(QStringLiteral("SQL"), QStringLiteral("SELECT NAME FROM GOODS ORDER BY ID"));
  auto band = std::make_unique<TjqBandView>();
  band->Name = QStringLiteral("Band1");
  band->SetBandType(btMasterData);
  band->SetBounds(0, 20, 700, 20);
  band->FormatStr = QStringLiteral("DialogForm._Query1");
  report->Pages->Pages(0)->Add(std::move(band));
  auto memo = std::make_unique<TjqMemoView>();
  memo->Name = QStringLiteral("Memo1");
  memo->SetBounds(10, 22, 300, 16);
  memo->Memo.Add(QStringLiteral("[DialogForm.Query1.\"NAME\"]"));
  report->Pages->Pages(0)->Add(std::move(memo));
  ASSERT_TRUE(report->PrepareReport());

  QStringList texts;
  for (int p = 0; p < report->PreparedPages->Count(); ++p) {
    report->PreparedPages->RebuildPage(p);
    for (const auto& v : report->PreparedPages->Pages(p).Page->ObjectList)
      if (auto* m = dynamic_cast<TjqMemoView*>(v.get())) texts << m->Memo.Text().trimmed();
  }
  EXPECT_EQ(texts, (QStringList{QStringLiteral("стол"), QStringLiteral("стул")}));
  report->Clear();
}

TEST_F(ConnectionsTest, AddAndLoadRefuseWhatCannotBecomeAnEntry) {
  ASSERT_TRUE(AddEntry(QStringLiteral("Main"), dkBDE, SQLiteFile(QStringLiteral("m"))));
  struct Row {
    const char* name;
    QString entry;
    int kind;
    QString message;
    QString server = {};
  } rows[] = {
      {"empty name", QStringLiteral("   "), dkBDE, QStringLiteral("Укажите наименование !")},
      {"same name after trimming", QStringLiteral(" Main "), dkADO,
       QStringLiteral("Наименование уже используется !")},
      {"no kind chosen", QStringLiteral("Other"), -1,
       QStringLiteral("Не выбран тип доступа соединения Other !")},
      {"not an identifier", QStringLiteral("1abc"), dkBDE,
       QStringLiteral("Наименование \"1abc\" недопустимо: оно должно начинаться с латинской буквы "
                      "или знака подчеркивания и состоять из латинских букв, цифр и знаков "
                      "подчеркивания !")},
      // A path under the ODBC kind is refused in the user's words, saying what the field wants.
      {"a path under the ODBC kind", QStringLiteral("Sales"), dkADO,
       QStringLiteral("Соединение Sales не добавлено: для типа доступа «ADO» поле «Сервер, база» "
                      "должно содержать строку соединения ODBC из частей «ключ=значение», "
                      "разделенных «;», например «DSN=Sales» или "
                      "«DRIVER={SQLite3};DATABASE=/home/user/sales.db». Текст "
                      "«/home/user/sales.db» такой строкой не является. Для файла базы SQLite или "
                      "псевдонима выберите тип доступа «BDE», для базы Firebird — «Interbase»."),
       QStringLiteral("/home/user/sales.db")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t before = ui_.Calls().size();
    EXPECT_FALSE(AddEntry(row.entry, row.kind, row.server));
    ASSERT_EQ(ui_.Calls().size(), before + 1);
    EXPECT_EQ(ui_.Calls().back().Text, row.message);
    EXPECT_EQ(db_->Entries().size(), 1u);
    EXPECT_EQ(db_->eDatabases->count(), 1);
  }

  // A stored kind outside the list names its section and is left out; the rest loads.
  WriteSection(0, {{"Name", "Odd"}, {"IDType", "7"}});
  WriteSection(1, {{"Name", "Good"}, {"IDType", "0"}, {"Server", SQLiteFile("g")}});
  db_->UseRegistryTarget();
  db_->LoadList();
  EXPECT_EQ(Messages().last(),
            QStringLiteral("Раздел 0: соединение Odd имеет неизвестный тип доступа 7 и не "
                           "загружено."));
  ASSERT_EQ(db_->Entries().size(), 1u);
  EXPECT_EQ(db_->Entries()[0].Name, QStringLiteral("Good"));
  EXPECT_EQ(db_->eDatabases->item(0)->text(), QStringLiteral("Good (BDE)"));
}

TEST_F(ConnectionsTest, ConnectWithAChangedNameAsksAndAddsANewEntry) {
  const QString file = SQLiteFile(QStringLiteral("c"));
  ASSERT_TRUE(AddEntry(QStringLiteral("A"), dkBDE, Alias(file)));
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer);
    db_->eDatabases->setCurrentRow(0);
    db_->ShowEntry(0);
    db_->eName->setText(QStringLiteral("B"));
    ui_.Queue(TUiAnswer::Button(answer));
    db_->Connect();
    const TUiCall& asked = ui_.Calls().back();
    EXPECT_EQ(asked.Caption, QStringLiteral("Продолжить ?"));
    EXPECT_EQ(asked.Text, QStringLiteral("Наименование или тип доступа изменены.\nСоздать новое "
                                         "соединение с новым именем или отменить ?"));
    EXPECT_EQ(asked.Flags, MB_OKCANCEL | MB_ICONEXCLAMATION);
    EXPECT_FALSE(Connection(QStringLiteral("A"))->Connected());
  }
  ASSERT_EQ(db_->Entries().size(), 2u);
  EXPECT_TRUE(Connection(QStringLiteral("B"))->Connected());
  EXPECT_NE(Connection(QStringLiteral("B")), Connection(QStringLiteral("A")));
}

TEST_F(ConnectionsTest, SaveAndLoadRoundTripWithoutAnyPasswordStored) {
  const QString cfg = scratchDir() + QStringLiteral("/list.cfg");
  const QString file = SQLiteFile(QStringLiteral("r"));
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(AddEntry(QStringLiteral("Db%1").arg(i), i % 2 ? dkADO : dkBDE,
                         i % 2 ? OdbcString(file) : Alias(file), QStringLiteral("user%1").arg(i),
                         QStringLiteral("Secret%1;x").arg(i), true));
  db_->eDatabases->setCurrentRow(0);
  db_->ShowEntry(0);
  db_->Connect();

  struct Target {
    const char* name;
    bool file;
  } targets[] = {{"registry", false}, {"cfg file", true}};
  for (const Target& target : targets) {
    SCOPED_TRACE(target.name);
    const auto save = [&] {
      db_->cbFile->setChecked(target.file);
      if (target.file) ui_.Queue(TUiAnswer::File(cfg));
      db_->SaveClick();
      EXPECT_FALSE(db_->cbFile->isChecked());
      EXPECT_EQ(db_->cbFile->text(), QStringLiteral("в/из реестра"));
    };
    const auto load = [&] {
      db_->cbFile->setChecked(target.file);
      EXPECT_EQ(db_->cbFile->text(),
                target.file ? QStringLiteral("в/из файла") : QStringLiteral("в/из реестра"));
      if (target.file) ui_.Queue(TUiAnswer::File(cfg));
      ui_.Queue(TUiAnswer::Input(QStringLiteral("typed")));
      db_->LoadClick();
    };
    while (db_->Entries().size() < 5)
      ASSERT_TRUE(AddEntry(QStringLiteral("Db%1").arg(db_->Entries().size()), dkBDE, Alias(file)));
    save();
    // No Secret Service answers: the window says the passwords were not kept.
    EXPECT_TRUE(
        Messages().last().startsWith(QStringLiteral("Служба хранения паролей не отвечает")));
    // Two saved over five leave nothing behind.
    db_->eDatabases->setCurrentRow(4);
    db_->Delete();
    db_->Delete();
    db_->Delete();
    ASSERT_EQ(db_->Entries().size(), 2u);
    save();
    // Nothing kept the password of Db0, which reconnects at loading: the user is asked.
    const int prompts = PasswordPrompts();
    load();
    EXPECT_EQ(PasswordPrompts(), prompts + 1);
    ASSERT_EQ(db_->Entries().size(), 2u);
    EXPECT_EQ(db_->Entries()[0].Name, QStringLiteral("Db0"));
    EXPECT_EQ(db_->Entries()[1].Server, OdbcString(file));
    EXPECT_EQ(db_->Entries()[1].User, QStringLiteral("user1"));
    // Db0 was connected at saving and is again; Db1 was not.
    EXPECT_TRUE(Connection(QStringLiteral("Db0"))->Connected());
    EXPECT_FALSE(Connection(QStringLiteral("Db1"))->Connected());
    if (target.file) {
      QFile text(cfg);
      ASSERT_TRUE(text.open(QIODevice::ReadOnly));
      const QByteArray bytes = text.readAll();
      EXPECT_TRUE(bytes.contains("[1]"));
      for (const char* gone : {"[2]", "[3]", "[4]", "Secret", "PassE", "Pass="})
        EXPECT_FALSE(bytes.contains(gone)) << gone;
      EXPECT_EQ(db_->OpenDialog1.DefaultExt, QStringLiteral("ini"));
      EXPECT_EQ(db_->SaveDialog1.DefaultExt, QStringLiteral("cfg"));
    } else {
      EXPECT_EQ(RegistrySections(), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    }
    const QByteArray settings = SettingsFolderBytes();
    for (const char* gone : {"Secret", "PassE"}) EXPECT_FALSE(settings.contains(gone)) << gone;
  }
}

TEST_F(ConnectionsTest, OlderListsGiveUpTheirPasswordsAtLoading) {
  if (!OracleUp())
    GTEST_SKIP() << "the private server cannot start: " << oci::test::ServerProblem();
  oci::test::ShownErrors shown;
  const QString scrambled = oradirect::ScrambleLogonText(QStringLiteral("tiger"));
  WriteSection(0, {{"Name", "Plain"},
                   {"IDType", "2"},
                   {"Server", "ORCL"},
                   {"User", "scott"},
                   {"Pass", "tiger"},
                   {"PassE", ""},
                   {"Connected", "1"}});
  WriteSection(1, {{"Name", "Scrambled"},
                   {"IDType", "2"},
                   {"Server", "ORCL"},
                   {"User", "scott"},
                   {"Pass", ""},
                   {"PassE", scrambled},
                   {"Connected", "1"}});
  db_->UseRegistryTarget();
  db_->LoadList();
  EXPECT_TRUE(Connection(QStringLiteral("Plain"))->Connected())
      << shown.Messages.join(u'\n').toStdString();
  EXPECT_TRUE(Connection(QStringLiteral("Scrambled"))->Connected());
  // No Secret Service: the passwords served this run and stay where they were.
  EXPECT_EQ(RegistryValue(0, QStringLiteral("Pass")), QStringLiteral("tiger"));
  EXPECT_EQ(RegistryValue(1, QStringLiteral("PassE")), scrambled);
  EXPECT_FALSE(db_->Entries()[0].SavePass);
  EXPECT_EQ(PasswordPrompts(), 0);
  EXPECT_EQ(Messages(), QStringList{QStringLiteral("Служба хранения паролей не отвечает: пароли "
                                                   "соединений Plain, Scrambled остаются в списке "
                                                   "соединений в прежнем виде.")});
}

// Old password forms in the registry list and in a .cfg, loaded with and without a Secret
// Service: a password leaves the list only for the store, and a list without old forms is not
// written at all.
TEST_F(ConnectionsTest, OldPasswordFormsLeaveTheListOnlyForTheSecretStore) {
  const QString file = SQLiteFile(QStringLiteral("old"));
  const QString alias = Alias(file);
  const QString odbc = OdbcString(file);
  const QString scrambled = oradirect::ScrambleLogonText(QStringLiteral("pw-scr"));
  const QList<QMap<QString, QString>> sections = {
      {{"Name", "Plain"}, {"IDType", "0"}, {"Server", alias}, {"User", "u"}, {"Pass", "pw-plain"},
       {"PassE", ""}},
      {{"Name", "Scrambled"}, {"IDType", "0"}, {"Server", alias}, {"User", "u"}, {"Pass", ""},
       {"PassE", scrambled}},
      {{"Name", "Odbc"}, {"IDType", "3"}, {"Server", odbc + ";PWD=pw-odbc"}, {"User", "u"}},
      {{"Name", "None"}, {"IDType", "0"}, {"Server", alias}, {"User", "u"}}};
  const QStringList passwords = {"pw-plain", "pw-scr", "pw-odbc", ""};
  struct Row {
    const char* name;
    bool cfg;
    bool store;
    bool oldForms;
  } rows[] = {{"registry, no store", false, false, true}, {"registry, store", false, true, true},
              {"cfg, no store", true, false, true},       {"cfg, store", true, true, true},
              {"cfg without passwords, store", true, true, false},
              {"cfg without passwords, no store", true, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto memory = std::make_unique<TMemorySecretStore>();
    TMemorySecretStore* kept = memory.get();
    TSecretStoreScope secrets{row.store ? std::unique_ptr<TSecretStore>(std::move(memory))
                                        : std::make_unique<TNoSecretStore>()};
    const QString cfg = scratchDir() + QStringLiteral("/old-%1.cfg").arg(&row - rows);
    const auto value = [&](int n, const char* ident) {
      if (!row.cfg) return RegistryValue(n, QString::fromLatin1(ident));
      return TIniFile(cfg).ReadString(QString::number(n), QString::fromLatin1(ident),
                                      QStringLiteral("<none>"));
    };
    TRegistry().DeleteKey(u'\\' + TfDB::RegistryKey);
    const int count = row.oldForms ? 4 : 1;
    const int first = row.oldForms ? 0 : 3;
    for (int n = 0; n < count; ++n) {
      const auto& values = sections[first + n];
      if (!row.cfg) WriteSection(n, values);
      else
        for (auto it = values.begin(); it != values.end(); ++it)
          TIniFile(cfg).WriteString(QString::number(n), it.key(), it.value());
    }
    const QByteArray before = row.cfg ? FileBytes(cfg) : SettingsFolderBytes();
    const int messages = Messages().size();
    if (row.cfg) db_->UseFileTarget(cfg);
    else db_->UseRegistryTarget();
    db_->LoadList();

    ASSERT_EQ(db_->Entries().size(), size_t(count));
    for (int n = 0; n < count; ++n) EXPECT_EQ(db_->Entries()[n].Pass, passwords[first + n]) << n;
    if (!row.oldForms) {
      EXPECT_EQ(FileBytes(cfg), before);
      continue;
    }
    if (row.store) {
      EXPECT_EQ(Messages().size(), messages);
      EXPECT_EQ(kept->Count(), 3);
      for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(db_->Entries()[n].SavePass) << n;
        EXPECT_EQ(value(n, "Pass"), QStringLiteral("<none>")) << n;
        EXPECT_EQ(value(n, "PassE"), QStringLiteral("<none>")) << n;
      }
      // The ODBC string lost its password and kept the rest.
      EXPECT_EQ(value(2, "Server"), db_->Entries()[2].Server);
      EXPECT_TRUE(value(2, "Server").endsWith(QStringLiteral(";Database=") + file));
      EXPECT_EQ(value(3, "Server"), alias);
      EXPECT_FALSE((row.cfg ? FileBytes(cfg) : SettingsFolderBytes()).contains("pw-"));
    } else {
      EXPECT_EQ(row.cfg ? FileBytes(cfg) : SettingsFolderBytes(), before);
      ASSERT_EQ(Messages().size(), messages + 1);
      EXPECT_EQ(Messages().last(), QStringLiteral("Служба хранения паролей не отвечает: пароли "
                                                  "соединений Plain, Scrambled, Odbc остаются в "
                                                  "списке соединений в прежнем виде."));
      // Saved back to the same place, the old forms stay as they were.
      db_->SaveList();
      EXPECT_EQ(value(0, "Pass"), QStringLiteral("pw-plain"));
      EXPECT_EQ(value(1, "PassE"), scrambled);
      EXPECT_EQ(value(2, "Server"), odbc + QStringLiteral(";PWD=pw-odbc"));
    }
  }
}
TEST_F(ConnectionsTest, TheSecretServiceKeepsExactlyThePasswordsAskedFor) {
  PrivateKeyring keyring;
  if (!keyring.Problem().empty()) GTEST_SKIP() << keyring.Problem();
  SetSecretStore(nullptr);
  const QString file = Alias(SQLiteFile(QStringLiteral("s")));
  ASSERT_TRUE(AddEntry(QStringLiteral("Kept"), dkBDE, file, QStringLiteral("u1"),
                       QStringLiteral("pw-kept"), true));
  ASSERT_TRUE(AddEntry(QStringLiteral("NotKept"), dkBDE, file, QStringLiteral("u2"),
                       QStringLiteral("pw-not-kept"), false));
  db_->UseRegistryTarget();
  db_->SaveList();
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();

  const auto lookup = [](const QString& connection) {
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("application"), QStringLiteral("quarnel"),
                QStringLiteral("target"), QStringLiteral("registry"), QStringLiteral("connection"),
                connection});
    EXPECT_TRUE(tool.waitForFinished(10000));
    return QString::fromUtf8(tool.readAllStandardOutput());
  };
  EXPECT_EQ(lookup(QStringLiteral("Kept")), QStringLiteral("pw-kept"));
  EXPECT_EQ(lookup(QStringLiteral("NotKept")), QString());
  EXPECT_FALSE(SettingsFolderBytes().contains("pw-"));

  // Loaded back, the kept password is there and its box is on; the other is asked at connect.
  db_->LoadList();
  ASSERT_EQ(db_->Entries().size(), 2u);
  EXPECT_EQ(db_->Entries()[0].Pass, QStringLiteral("pw-kept"));
  EXPECT_TRUE(db_->Entries()[0].SavePass);
  EXPECT_TRUE(db_->Entries()[1].Pass.isEmpty());
  db_->eDatabases->setCurrentRow(1);
  db_->ShowEntry(1);
  ui_.Queue(TUiAnswer::Input(QStringLiteral("typed")));
  db_->Connect();
  EXPECT_EQ(PasswordPrompts(), 1);
  EXPECT_TRUE(Connection(QStringLiteral("NotKept"))->Connected());

  // An older list's password moves into the store, its box checked.
  WriteSection(2, {{"Name", "Old"},
                   {"IDType", "0"},
                   {"Server", file},
                   {"User", "u3"},
                   {"PassE", oradirect::ScrambleLogonText(QStringLiteral("pw-old"))}});
  db_->LoadList();
  ASSERT_EQ(db_->Entries().size(), 3u);
  EXPECT_TRUE(db_->Entries()[2].SavePass);
  EXPECT_EQ(lookup(QStringLiteral("Old")), QStringLiteral("pw-old"));
  EXPECT_EQ(RegistryValue(2, QStringLiteral("PassE")), QStringLiteral("<none>"));
}

TEST_F(ConnectionsTest, WithoutASecretServiceThePasswordIsAskedAtConnect) {
  const QString file = Alias(SQLiteFile(QStringLiteral("p")));
  ASSERT_TRUE(AddEntry(QStringLiteral("Asked"), dkBDE, file, QStringLiteral("u"),
                       QStringLiteral("pw-typed-once"), true));
  db_->UseRegistryTarget();
  db_->SaveList();
  EXPECT_EQ(Messages().last(), QStringLiteral("Служба хранения паролей не отвечает: пароли "
                                              "соединений Asked не сохранены."));
  WriteSection(0, {{"Connected", "1"}});
  ui_.Queue(TUiAnswer::Input(QStringLiteral("pw-at-connect")));
  db_->LoadList();
  EXPECT_EQ(PasswordPrompts(), 1);
  EXPECT_TRUE(Connection(QStringLiteral("Asked"))->Connected());
  const auto& params = static_cast<TDatabase*>(Connection(QStringLiteral("Asked")))->Params();
  EXPECT_EQ(params.Values(QStringLiteral("PASSWORD")), QStringLiteral("pw-at-connect"));
  EXPECT_FALSE(SettingsFolderBytes().contains("pw-"));
}

TEST_F(ConnectionsTest, AnOdbcPasswordStaysOneValue) {
  const QString file = SQLiteFile(QStringLiteral("one"));
  const QString server = OdbcString(file);
  ASSERT_TRUE(AddEntry(QStringLiteral("Odbc"), dkADO, server, QStringLiteral("me;UID=x"),
                       QStringLiteral("x;Database=other")));
  db_->Connect();
  auto* connection = static_cast<TADOConnection*>(Connection(QStringLiteral("Odbc")));
  EXPECT_TRUE(connection->Connected()) << Messages().join(u'\n').toStdString();
  EXPECT_EQ(connection->ConnectionString(),
            server + QStringLiteral(";Password={x;Database=other};User ID={me;UID=x}"));
  TStringList tables;
  connection->GetTableNames(tables);
  EXPECT_EQ(tables.Text().trimmed(), QStringLiteral("goods"));

  // A server text that brings its own password keeps it out of the server text.
  db_->eName->setText(QStringLiteral("Linked"));
  db_->eServer->setText(server + QStringLiteral(";PWD={p;w}"));
  db_->ePass->clear();
  ASSERT_TRUE(db_->Add());
  const TDataBaseDescr& linked = db_->Entries().back();
  EXPECT_EQ(linked.Server, QStringLiteral("DRIVER=Quarnel SQLite3;Database=") + file);
  EXPECT_EQ(linked.Pass, QStringLiteral("p;w"));
}

TEST_F(ConnectionsTest, TheDataLinkPromptMovesThePasswordOutOfTheServerText) {
  const QString file = SQLiteFile(QStringLiteral("udl"));
  const QString server = OdbcString(file);
  const QString udl = scratchDir() + QStringLiteral("/link.udl");
  QFile link(udl);
  ASSERT_TRUE(link.open(QIODevice::WriteOnly));
  link.write(("[oledb]\n; Everything after this line is an OLE DB initstring\n" + server +
              ";PWD={a}};b}\n")
                 .toUtf8());
  link.close();
  db_->eType->setCurrentIndex(dkOracleOCI);
  db_->PromptDataLink();
  EXPECT_TRUE(ui_.Calls().empty());  // no data link for a server name
  db_->eType->setCurrentIndex(dkADO);
  ui_.Queue(TUiAnswer::Cancel());
  db_->eServer->setText(QStringLiteral("unchanged"));
  db_->PromptDataLink();
  EXPECT_EQ(db_->eServer->text(), QStringLiteral("unchanged"));
  ui_.Queue(TUiAnswer::File(udl));
  db_->PromptDataLink();
  EXPECT_EQ(db_->eServer->text(), QStringLiteral("DRIVER=Quarnel SQLite3;Database=") + file);
  EXPECT_EQ(db_->ePass->text(), QStringLiteral("a};b"));
}

TEST_F(ConnectionsTest, LoadingConnectsEachSectionsOwnEntry) {
  const QString file = SQLiteFile(QStringLiteral("l"));
  const QString missing = scratchDir() + QStringLiteral("/missing/none.fdb");
  WriteSection(0, {{"Name", "A"}, {"IDType", "0"}, {"Server", Alias(file)}, {"Connected", "0"}});
  // Refused as a duplicate: its flag must not reach the entry that follows.
  WriteSection(1, {{"Name", "A"}, {"IDType", "0"}, {"Server", Alias(file)}, {"Connected", "1"}});
  WriteSection(2, {{"Name", "Broken"}, {"IDType", "1"}, {"Server", missing}, {"Connected", "1"}});
  WriteSection(3,
               {{"Name", "C"}, {"IDType", "3"}, {"Server", OdbcString(file)}, {"Connected", "1"}});
  db_->UseRegistryTarget();
  db_->LoadList();
  ASSERT_EQ(db_->Entries().size(), 3u);
  EXPECT_FALSE(Connection(QStringLiteral("A"))->Connected());
  EXPECT_FALSE(Connection(QStringLiteral("Broken"))->Connected());
  EXPECT_TRUE(Connection(QStringLiteral("C"))->Connected());
  EXPECT_TRUE(Checked(QStringLiteral("C")));
  const QStringList messages = Messages();
  ASSERT_EQ(messages.size(), 2) << messages.join(u'\n').toStdString();
  EXPECT_EQ(messages[0], QStringLiteral("Наименование уже используется !"));
  EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Невозможно выполнить соединение с Broken:\n")))
      << messages[1].toStdString();
}

TEST_F(ConnectionsTest, DamagedListFilesLoadWhatTheyCanWithoutCrashing) {
  const QString good = Alias(SQLiteFile(QStringLiteral("d")));
  const struct {
    const char* name;
    QByteArray bytes;
    QStringList entries;
  } rows[] = {
      {"cut inside a section",
       "[0]\nName=First\nIDType=0\nServer=" + good.toUtf8() + "\n[1]\nNa",
       {QStringLiteral("First")}},
      {"cut inside a header", "[0]\nName=First\nIDType=0\n[1", {QStringLiteral("First")}},
      {"binary junk", QByteArray("\x00\xff\xfe[0\x00]\nName\x00=\xc3", 14), {}},
      {"empty file", QByteArray(), {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QString cfg = scratchDir() + QStringLiteral("/damaged.cfg");
    QFile file(cfg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(row.bytes);
    file.close();
    db_->cbFile->setChecked(true);
    ui_.Queue(TUiAnswer::File(cfg));
    RunShowingErrors([this] { db_->LoadClick(); });
    QStringList names;
    for (const TDataBaseDescr& entry : db_->Entries()) names << entry.Name;
    EXPECT_EQ(names, row.entries);
    EXPECT_EQ(db_->eDatabases->count(), names.size());
  }
}


// Every kind of connection in turn: BDE, Firebird (a database and its transaction), the
// call-interface Oracle set, ODBC (whose server text is a connection string).
QByteArray ListText(int entries) {
  QByteArray text;
  for (int n = 0; n < entries; ++n)
    text += QStringLiteral(
                "[%1]\nName=Connection%1\nIDType=%2\nServer=%3Q_none\nUser=u%1\n"
                "Connected=0\n\n")
                .arg(n)
                .arg(n % 4)
                .arg(n % 4 == dkADO ? QStringLiteral("DSN=") : QString())
                .toUtf8();
  return text;
}

// Lists of thousands of connections load and save in time linear in their length: each entry's
// component is named and found among thousands of siblings in constant time and joins them
// unheard by the other connections, the list box is filled once, and a save writes the file
// once rather than once per value.
TEST_F(ConnectionsTest, ListsOfThousandsLoadAndSaveInLinearTime) {
  const QString dir = scratchDir();
  double seconds[2] = {};
  const int sizes[2] = {2000, 20000};
  for (int k = 0; k < 2; ++k) {
    const int entries = sizes[k];
    SCOPED_TRACE(entries);
    const QString cfg = dir + QStringLiteral("/long%1.cfg").arg(entries);
    {
      QFile file(cfg);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(ListText(entries));
    }
    db_->cbFile->setChecked(true);
    ui_.Queue(TUiAnswer::File(cfg));
    const double start = ThreadSeconds();
    db_->LoadClick();
    seconds[k] = ThreadSeconds() - start;
    ASSERT_EQ(db_->Entries().size(), size_t(entries));
    ASSERT_EQ(db_->eDatabases->count(), entries);
    EXPECT_EQ(db_->IndexOf(QStringLiteral("Connection1234")), 1234);
    const QString last = QStringLiteral("Connection%1").arg(entries - 1);
    EXPECT_EQ(db_->Entries().back().User, QStringLiteral("u%1").arg(entries - 1));
    EXPECT_EQ(db_->eDatabases->item(entries - 1)->text().section(u' ', 0, 0), last);
    EXPECT_EQ(db_->eName->text(), last);
    // Reports reach the components by name, the database also by its database name.
    EXPECT_EQ(db_->FindComponent(QStringLiteral("CONNECTION1999")),
              db_->Entries()[1999].DBComponent);
    EXPECT_EQ(Session().FindDatabase(QStringLiteral("connection1996")),
              db_->Entries()[1996].DBComponent);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
  }
  // Ten times the entries in about ten times the time (a list that takes time in the square of
  // its length shows a hundred; joining thousands of siblings that each heard of every other
  // showed more than thirty).
  EXPECT_LT(seconds[1], 20 * seconds[0] + 0.5) << seconds[0] << " s, " << seconds[1] << " s";

  // The long list saved over the short one's file and into a new file, in about the time of
  // its text, reads back whole, and nothing of the longer list's sections stays behind.
  const QString over = dir + QStringLiteral("/long2000.cfg");
  const QString fresh = dir + QStringLiteral("/saved.cfg");
  const double start = ThreadSeconds();
  db_->UseFileTarget(over);
  db_->SaveList();
  db_->UseFileTarget(fresh);
  db_->SaveList();
  EXPECT_LT(ThreadSeconds() - start, 4 * seconds[1] + 1.0);
  QFile saved(fresh);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray savedText = saved.readAll();
  EXPECT_TRUE(
      savedText.contains("[19999]\nName=Connection19999\nIDType=3\nServer=DSN=Q_none\n"
                         "User=u19999\nConnected=0\n"));
  QFile overFile(over);
  ASSERT_TRUE(overFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(overFile.readAll(), savedText);
  overFile.close();
  // A short list saved over the long one: the long one's sections are gone.
  const QString shortList = dir + QStringLiteral("/short.cfg");
  {
    QFile file(shortList);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ListText(3));
  }
  db_->UseFileTarget(shortList);
  db_->LoadList();
  db_->UseFileTarget(over);
  db_->SaveList();
  ASSERT_TRUE(overFile.open(QIODevice::ReadOnly));
  const QByteArray shortText = overFile.readAll();
  EXPECT_TRUE(shortText.contains("[2]\nName=Connection2\n"));
  EXPECT_FALSE(shortText.contains("[3]"));
  EXPECT_LT(shortText.size(), 400);
  db_->LoadList();
  ASSERT_EQ(db_->Entries().size(), 3u);
  EXPECT_EQ(db_->Entries().back().Name, QStringLiteral("Connection2"));

  // Through the settings' registry, where the list is kept unless a file is chosen, a list of two
  // thousand saves and loads back whole in less time than the long one took from its file.
  db_->UseFileTarget(over);
  {
    QFile file(over);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ListText(2000));
  }
  db_->LoadList();
  const double registryStart = ThreadSeconds();
  db_->UseRegistryTarget();
  db_->SaveList();
  db_->LoadList();
  const double registrySeconds = ThreadSeconds() - registryStart;
  EXPECT_LT(registrySeconds, seconds[1]) << registrySeconds << " s";
  ASSERT_EQ(db_->Entries().size(), 2000u);
  EXPECT_EQ(db_->Entries()[1999].User, QStringLiteral("u1999"));
}

// What is no connection list is refused with a message naming it, a pipe without being
// opened, and the list shown stays.
TEST_F(ConnectionsTest, WhatIsNoListFileIsRefusedNamedAndTheListStays) {
  ASSERT_TRUE(AddEntry(QStringLiteral("Kept"), 0, QStringLiteral("Q_none")));
  const QString dir = scratchDir();
  NamedPipe pipe(dir + QStringLiteral("/pipe.cfg"));
  ASSERT_TRUE(pipe.Created());
  const QString empty = dir + QStringLiteral("/empty.cfg");
  QFile(empty).open(QIODevice::WriteOnly);
  const QString device = dir + QStringLiteral("/zero.cfg");
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
  const QString huge = dir + QStringLiteral("/huge.cfg");  // 3 GB, mostly holes
  {
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ListText(1));
    ASSERT_TRUE(file.resize(3LL << 30));
  }
  const struct {
    QString file;
    QString reason;
  } rows[] = {{pipe.Path(), QStringLiteral("это не обычный файл")},
              {empty, QStringLiteral("файл пуст")},
              {device, QStringLiteral("это не обычный файл")},
              {huge, QStringLiteral("файл слишком велик")}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file.toStdString());
    const int before = Messages().size();
    db_->cbFile->setChecked(true);
    ui_.Queue(TUiAnswer::File(row.file));
    db_->LoadClick();
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_TRUE(messages.last().contains(row.file)) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(row.reason)) << messages.last().toStdString();
    ASSERT_EQ(db_->Entries().size(), 1u);
    EXPECT_EQ(db_->Entries()[0].Name, QStringLiteral("Kept"));
  }
  EXPECT_FALSE(pipe.Opened());
}

}  // namespace
}  // namespace quarnel::test
