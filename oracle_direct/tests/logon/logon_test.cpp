// The logon dialog, driven offscreen against the private server; the history and its stored
// form; the scrambled digit form; and history passwords kept only in the secret store.
#include "oracle_direct/logon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>

#include "oracle_direct/client_loader.h"
#include "oracle_direct/preferences.h"
#include "oracle_direct/tests/logon/dialog_user.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "platform/settings/ini_file.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_file.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/logon_typing.h"
#include "tests/common/private_keyring.h"
#include "tests/common/settings_folder.h"
#include "tests/common/test_support.h"

namespace quarnel::oradirect::test {
namespace {

const QString kSection = QStringLiteral("Software\\Tessaline\\VEK\\History");

QString StoredValue(const QString& name) {
  TRegistry reg;
  if (!reg.OpenKey(u'\\' + kSection, false) || !reg.ValueExists(name))
    return QStringLiteral("<none>");
  return reg.ReadString(name);
}

QStringList Texts(const THistoryItems& history) {
  QStringList texts;
  for (int i = 0; i < history.Count(); ++i) texts << HistoryItemText(*history.Items(i));
  return texts;
}

TEST(LogonScramble, DigitFormAndItsLimits) {
  SetScrambleKeyForTesting(2000);
  EXPECT_EQ(ScrambleLogonText("abc"), "2000145814521478");
  SetScrambleKeyForTesting(-1);
  struct Row {
    const char* scrambled;
    const char* text;
  } rows[] = {{"2000145814521478", "abc"},
              {"2000145814X2", "a"},
              {"", ""},
              {"20", ""},
              {"x000145814521478", ""}};
  for (const Row& row : rows)
    EXPECT_EQ(UnscrambleLogonText(row.scrambled), QString::fromUtf8(row.text)) << row.scrambled;
  for (const QString& text :
       {QStringLiteral("scott/@ORCL as SYSDBA"), QStringLiteral("Тигр №1"), QString(519, u'z')}) {
    const QString scrambled = ScrambleLogonText(text);
    EXPECT_EQ(scrambled.size(), 4 + 4 * text.size());
    EXPECT_EQ(UnscrambleLogonText(scrambled), text);
  }
  // What the digit form cannot hold is refused, not stored unreadable.
  EXPECT_THROW(ScrambleLogonText(QString(520, u'z')), Exception);
  EXPECT_THROW(ScrambleLogonText(QStringLiteral("日本")), Exception);
}

class HistoryTest : public testing::Test {
 protected:
  void SetUp() override {
    history_.WithPassword = true;
    history_.MaxItems = 4;
  }
  TSecretStoreScope secrets_{std::make_unique<TMemorySecretStore>()};
  THistoryItems history_;
};

TEST_F(HistoryTest, EntriesAreSplitKeyedAndLimited) {
  struct Row {
    const char* text;
    const char* password;
    const char* role;
    const char* database;
    const char* user;
    const char* expectedPassword;
    const char* listed;
  } rows[] = {
      {"scott", "tiger", "SYSDBA", "ORCL", "scott", "tiger", "scott@ORCL as SYSDBA"},
      {"odd/p@ss/w@rd@TEST", "", "", "", "odd", "p@ss/w@rd", "odd@TEST"},
      {"adams/wood", "", "", "DEV", "adams", "wood", "adams@DEV"},
      {"blake@ORCL as sysoper", "x", "", "", "blake", "x", "blake@ORCL as SYSOPER"},
      {"adams", "", "", "", "adams", "", "adams"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    history_.Clear();
    AddHistoryItem(history_, row.text, row.password, true, row.role, row.database);
    ASSERT_EQ(history_.Count(), 1);
    EXPECT_EQ(history_.Items(0)->Username, row.user);
    EXPECT_EQ(history_.Items(0)->Password, row.expectedPassword);
    EXPECT_EQ(HistoryItemText(*history_.Items(0)), row.listed);
  }
  history_.Clear();
  for (const char* user : {"a", "b", "c", "d", "e"})
    AddHistoryItem(history_, user, "", true, "", "ORCL");
  EXPECT_EQ(Texts(history_), QStringList({"e@ORCL", "d@ORCL", "c@ORCL", "b@ORCL"}));
  // The same user and database in another letter case replace the entry and go to the top.
  AddHistoryItem(history_, "C", "", true, "", "orcl");
  EXPECT_EQ(Texts(history_), QStringList({"C@orcl", "e@ORCL", "d@ORCL", "b@ORCL"}));
  history_.WithPassword = false;
  AddHistoryItem(history_, "x/secret@ORCL", "", false, "", "");
  EXPECT_EQ(history_.Items(3)->Password, "");
  EXPECT_EQ(HistoryItemText(*history_.Items(3)), "x@ORCL");
}

TEST_F(HistoryTest, StoredFormHoldsNoPasswordAndLongLogonsSurvive) {
  const QString longUser = QString(295, u'u');
  AddHistoryItem(history_, longUser, "pw", true, "", "ORCL");
  AddHistoryItem(history_, "SCOTT", "tiger", true, "SYSDBA", "ORCL");
  ASSERT_TRUE(SaveHistoryToRegistry(history_, u'\\' + kSection));
  EXPECT_EQ(UnscrambleLogonText(StoredValue("Logon0")), "SCOTT/@ORCL as SYSDBA");
  EXPECT_EQ(UnscrambleLogonText(StoredValue("Logon1")), longUser + "/@ORCL");
  EXPECT_EQ(StoredValue("Logon2"), "<none>");
  EXPECT_EQ(SecretStore().Lookup(HistorySecret("scott", "orcl", "sysdba")).value_or("-"), "tiger");
  EXPECT_FALSE(quarnel::test::SettingsFolderBytes().contains("tiger"));

  const QString ini = quarnel::test::scratchDir() + "/history.ini";
  ASSERT_TRUE(SaveHistoryToIni(history_, ini));
  for (bool fromIni : {false, true}) {
    SCOPED_TRACE(fromIni ? "ini" : "registry");
    THistoryItems loaded;
    loaded.WithPassword = true;
    if (fromIni)
      LoadHistoryFromIni(loaded, ini);
    else
      LoadHistoryFromRegistry(loaded, kSection);
    EXPECT_EQ(Texts(loaded), QStringList({"SCOTT@ORCL as SYSDBA", longUser + "@ORCL"}));
    EXPECT_EQ(loaded.Items(0)->Password, "");
  }
  // Loading stops at a value that does not unscramble; a limit keeps the first entries.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u'\\' + kSection, false));
  reg.WriteString("Logon1", "garbage");
  reg.WriteString("Logon2", ScrambleLogonText("late/@ORCL"));
  THistoryItems loaded;
  LoadHistoryFromRegistry(loaded, kSection);
  EXPECT_EQ(Texts(loaded), QStringList({"SCOTT@ORCL as SYSDBA"}));
  // An entry the digit form cannot hold is left out of the stored history.
  AddHistoryItem(history_, QString(600, u'v'), "", true, "", "");
  ASSERT_TRUE(SaveHistoryToRegistry(history_, kSection));
  EXPECT_EQ(UnscrambleLogonText(StoredValue("Logon0")), "SCOTT/@ORCL as SYSDBA");
  EXPECT_EQ(StoredValue("Logon2"), "<none>");
}

TEST_F(HistoryTest, OldEntriesWithPasswordsMoveAtTheNextSave) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u'\\' + kSection, true));
  reg.WriteString("Logon0", ScrambleLogonText("scott/tiger@ORCL"));
  reg.WriteString("Logon1", ScrambleLogonText("adams/wood@TEST as SYSOPER"));
  LoadHistoryFromRegistry(history_, kSection);
  ASSERT_TRUE(SaveHistoryToRegistry(history_, kSection));
  EXPECT_EQ(UnscrambleLogonText(StoredValue("Logon0")), "scott/@ORCL");
  EXPECT_EQ(UnscrambleLogonText(StoredValue("Logon1")), "adams/@TEST as SYSOPER");
  EXPECT_EQ(SecretStore().Lookup(HistorySecret("scott", "ORCL", "")).value_or("-"), "tiger");
  EXPECT_EQ(SecretStore().Lookup(HistorySecret("adams", "TEST", "SYSOPER")).value_or("-"), "wood");
  // Without passwords in the history they are dropped all the same.
  reg.WriteString("Logon0", ScrambleLogonText("blake/lion@ORCL"));
  THistoryItems plain;
  LoadHistoryFromRegistry(plain, kSection);
  ASSERT_TRUE(SaveHistoryToRegistry(plain, kSection));
  EXPECT_EQ(UnscrambleLogonText(StoredValue("Logon0")), "blake/@ORCL");
  EXPECT_FALSE(SecretStore().Lookup(HistorySecret("blake", "ORCL", "")).has_value());

  // Without a secret store the old form stays as it was, also for the same logon again; a new
  // logon's password is not kept.
  TSecretStoreScope none{std::make_unique<TNoSecretStore>()};
  reg.WriteString("Logon0", ScrambleLogonText("blake/lion@ORCL"));
  reg.WriteString("Logon1", ScrambleLogonText("adams/wood@TEST as SYSOPER"));
  THistoryItems kept;
  kept.WithPassword = true;
  LoadHistoryFromRegistry(kept, kSection);
  AddHistoryItem(kept, "adams/wood@TEST as SYSOPER", "", true, "", "");
  AddHistoryItem(kept, "clark/new@ORCL", "", true, "", "");
  ASSERT_TRUE(SaveHistoryToRegistry(kept, kSection));
  EXPECT_EQ(UnscrambleLogonText(StoredValue("Logon0")), "clark/@ORCL");
  EXPECT_EQ(UnscrambleLogonText(StoredValue("Logon1")), "adams/wood@TEST as SYSOPER");
  EXPECT_EQ(UnscrambleLogonText(StoredValue("Logon2")), "blake/lion@ORCL");
}

// ---------------------------------------------------------------------------------------------

class LogonDialogTest : public DirectTest {
 protected:
  void SetUp() override {
    DirectTest::SetUp();
    if (IsSkipped()) return;
    static bool accounts = false;
    if (!accounts) {
      accounts = true;
      Server()->CreateRole("expired_user", "old_pw");
      Server()->CreateRole("graced_user", "grace_pw");
      Server()->Exec(
          "INSERT INTO qoci.accounts VALUES ('expired_user', 'EXPIRED', 0), "
          "('graced_user', 'EXPIRED(GRACE)', 3)",
          "orcl");
    }
    LogonHistory().Clear();
    logon_.SetSession(&session_);
    logon_.HistoryRegSection = kSection;
  }
  void TearDown() override {
    session_.LogOff();
    DirectTest::TearDown();
  }
  // scott logs on through the dialog, the history keeping passwords.
  void LogOnWithHistoryPassword() {
    logon_.Options = ldDatabase | ldLogonHistory;
    logon_.HistoryWithPassword = true;
    session_.SetLogonUsername("scott");
    session_.SetLogonDatabase("ORCL");
    user_.Ok("tiger");
    ASSERT_TRUE(logon_.Execute());
  }
  // The message texts the user was shown.
  QStringList Messages() const {
    QStringList texts;
    for (const TUiCall& call : ui_.Calls()) texts << call.Text;
    return texts;
  }

  TSecretStoreScope secrets_{std::make_unique<TMemorySecretStore>()};
  TScriptedUiService ui_;
  TUiServiceScope uiScope_{ui_};
  TOracleSession session_;
  TOracleLogon logon_;
  DialogUser user_;
};

TEST_F(LogonDialogTest, WrongPasswordIsAskedRetriesPlusOneTimes) {
  session_.SetLogonUsername("scott");
  session_.SetLogonDatabase("ORCL");
  for (int i = 0; i < 3; ++i) user_.Ok("lion");
  EXPECT_TRUE(logon_.Execute());
  EXPECT_FALSE(session_.Connected());
  EXPECT_EQ(user_.Captions, QStringList({"Oracle Logon", "Oracle Logon", "Oracle Logon"}));
  ASSERT_EQ(Messages().size(), 3);
  EXPECT_TRUE(Messages()[0].contains("ORA-01017")) << Messages()[0].toStdString();
  // Cancelled at once: false, and nothing is tried.
  TOracleSession other;
  TOracleLogon cancelled;
  cancelled.SetSession(&other);
  cancelled.Options = ldDatabase;
  EXPECT_FALSE(cancelled.Execute());
  EXPECT_FALSE(TOracleLogon().Execute());  // no session
}

// What the user types as soon as the dialog shows goes into the password box whenever the user
// name is known: at the first showing, after a Cancel and after a refused logon; the history in
// the settings keeps the logon without the password.
TEST_F(LogonDialogTest, TypingAtOnceFillsThePassword) {
  logon_.Options = ldDatabase | ldLogonHistory;
  quarnel::test::TLogonTyping<TLogOnForm> typing([](TLogOnForm* form) {
    return quarnel::test::TLogonDialogParts{form->PasswordEdit, form->UsernameEdit,
                                            form->CancelBtn};
  });
  for (const auto& c : typing.Cases()) {
    SCOPED_TRACE(c.name);
    typing.Focus.clear();
    session_.LogOff();
    session_.SetLogonUsername("scott");
    session_.SetLogonPassword(QString());
    session_.SetLogonDatabase("ORCL");
    const qsizetype shown = user_.Captions.size();
    for (const auto& answer : c.answers) user_.Then(answer);
    EXPECT_EQ(logon_.Execute(), c.connects);
    EXPECT_EQ(session_.Connected(), c.connects);
    EXPECT_EQ(user_.Captions.size() - shown, static_cast<qsizetype>(c.answers.size()));
    EXPECT_EQ(typing.Focus, c.focus);
  }
  EXPECT_EQ(UnscrambleLogonText(StoredValue("Logon0")), "scott/@ORCL");
  for (const char* secret : {"tiger", "wrong"})
    EXPECT_FALSE(quarnel::test::SettingsFolderBytes().contains(secret)) << secret;
}

TEST_F(LogonDialogTest, HistoryKeepsOneEntryPerLogonAndCtrlEnterSkipsIt) {
  logon_.Options = ldDatabase | ldLogonHistory;
  session_.SetLogonUsername("scott");
  session_.SetLogonDatabase("ORCL");
  int fullHeight = 0, shownHeight = 0;
  user_.Then([&](TLogOnForm* form) {
    // The password box has the focus when a user name is there; no history yet.
    EXPECT_EQ(form->ActiveControl(), form->PasswordEdit);
    EXPECT_FALSE(form->HistoryBtn->isHidden());
    EXPECT_FALSE(form->HistoryBtn->isEnabled());
    EXPECT_TRUE(form->CAPanel->isHidden());
    EXPECT_EQ(form->DatabaseEdit->text(), "ORCL");
    shownHeight = form->ClientHeight();
    TLogOnForm full;
    fullHeight = full.ClientHeight();
    form->PasswordEdit->setText("tiger");
    form->OKBtn->click();
  });
  ASSERT_TRUE(logon_.Execute());
  EXPECT_TRUE(session_.Connected());
  EXPECT_EQ(fullHeight - shownHeight, 28);  // the connect-as panel's height
  session_.LogOff();
  session_.SetLogonPassword("");
  user_.Ok("tiger");
  ASSERT_TRUE(logon_.Execute());
  EXPECT_TRUE(session_.Connected());
  EXPECT_EQ(Texts(LogonHistory()), QStringList({"scott@ORCL"}));
  EXPECT_EQ(UnscrambleLogonText(StoredValue("Logon0")), "scott/@ORCL");
  EXPECT_EQ(StoredValue("Logon1"), "<none>");

  // Ctrl+Enter: logged on, the history unchanged.
  session_.LogOff();
  session_.SetLogonUsername("odd_user");
  session_.SetLogonPassword("");
  user_.Then([](TLogOnForm* form) {
    EXPECT_TRUE(form->HistoryBtn->isEnabled());
    form->PasswordEdit->setText("p@ss/w@rd");
    QTest::keyClick(form->PasswordEdit, Qt::Key_Return, Qt::ControlModifier);
  });
  ASSERT_TRUE(logon_.Execute());
  EXPECT_TRUE(session_.Connected());
  EXPECT_EQ(session_.LogonUsername(), "odd_user");
  EXPECT_EQ(Texts(LogonHistory()), QStringList({"scott@ORCL"}));
  // A Ctrl-click of OK skips it too; a plain Enter records.
  session_.LogOff();
  session_.SetLogonPassword("");
  user_.Then([](TLogOnForm* form) {
    form->PasswordEdit->setText("p@ss/w@rd");
    QTest::mouseClick(form->OKBtn, Qt::LeftButton, Qt::ControlModifier);
  });
  ASSERT_TRUE(logon_.Execute());
  EXPECT_EQ(Texts(LogonHistory()), QStringList({"scott@ORCL"}));
  session_.LogOff();
  session_.SetLogonPassword("");
  user_.Then([](TLogOnForm* form) {
    form->PasswordEdit->setText("p@ss/w@rd");
    QTest::keyClick(form->PasswordEdit, Qt::Key_Return);
  });
  ASSERT_TRUE(logon_.Execute());
  EXPECT_EQ(Texts(LogonHistory()), QStringList({"odd_user@ORCL", "scott@ORCL"}));
}

TEST_F(LogonDialogTest, SysdbaLogonIsListedStoredWithoutPasswordAndPickedFromTheMenu) {
  logon_.Options = ldDatabase | ldLogonHistory | ldConnectAs | ldDatabaseList;
  logon_.HistoryWithPassword = true;
  session_.SetLogonUsername("sys_user");
  user_.Then([](TLogOnForm* form) {
    EXPECT_FALSE(form->CAPanel->isHidden());
    EXPECT_TRUE(form->DatabaseEdit->isHidden());
    EXPECT_NE(form->AliasList->findText("ORCL"), -1);
    form->AliasList->setEditText("ORCL");
    form->ConnectAsList->setCurrentIndex(1);
    form->PasswordEdit->setText("sys_pw");
    form->OKBtn->click();
  });
  ASSERT_TRUE(logon_.Execute());
  ASSERT_TRUE(session_.Connected());
  EXPECT_EQ(session_.ConnectAs(), caSYSDBA);
  EXPECT_EQ(Texts(LogonHistory()), QStringList({"sys_user@ORCL as SYSDBA"}));
  EXPECT_EQ(UnscrambleLogonText(StoredValue("Logon0")), "sys_user/@ORCL as SYSDBA");
  EXPECT_FALSE(quarnel::test::SettingsFolderBytes().contains("sys_pw"));

  // The history menu fills the boxes, the password from the secret store.
  session_.LogOff();
  session_.SetLogonUsername("");
  session_.SetLogonPassword("");
  session_.SetConnectAs(caNormal);
  LogonHistory().Clear();
  user_.Then([](TLogOnForm* form) {
    EXPECT_EQ(form->ActiveControl(), form->UsernameEdit);
    form->HistoryBtnClick();
    const QList<QAction*> actions = form->HistoryPopup->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), "sys_user@ORCL as SYSDBA");
    actions[0]->trigger();
    form->HistoryPopup->hide();
    EXPECT_EQ(form->UsernameEdit->text(), "sys_user");
    EXPECT_EQ(form->PasswordEdit->text(), "sys_pw");
    EXPECT_EQ(form->AliasList->currentText(), "ORCL");
    EXPECT_EQ(form->ConnectAsList->currentText(), "SYSDBA");
    form->OKBtn->click();
  });
  ASSERT_TRUE(logon_.Execute());
  EXPECT_TRUE(session_.Connected());
}

TEST_F(LogonDialogTest, ExpiredPasswordIsChangedAfterAVerificationThatMindsLetterCase) {
  session_.SetLogonUsername("expired_user");
  session_.SetLogonDatabase("ORCL");
  user_.Ok("old_pw");
  user_.NewPassword("secret", "Secret");
  user_.NewPassword("Secret", "Secret");
  ASSERT_TRUE(logon_.Execute());
  EXPECT_TRUE(session_.Connected());
  EXPECT_EQ(user_.Captions, QStringList({"Oracle Logon", "Your password has expired",
                                         "Your password has expired"}));
  EXPECT_EQ(Messages(), QStringList({"Verification failed"}));
  session_.LogOff();
  TOracleSession again;
  again.SetLogonUsername("expired_user/Secret@ORCL");
  EXPECT_NO_THROW(again.LogOn());
  EXPECT_THROW(ChangePasswordDialog(nullptr, "x"), Exception);
}

TEST_F(LogonDialogTest, ExpiringPasswordWarningAsksAndChanges) {
  session_.SetLogonUsername("graced_user");
  session_.SetLogonPassword("grace_pw");
  session_.SetLogonDatabase("ORCL");
  ui_.Queue(TUiAnswer::Button(mrYes));
  user_.NewPassword("fresh_pw", "fresh_pw");
  ASSERT_TRUE(logon_.Execute());  // ldAuto with user and password: no logon dialog
  EXPECT_TRUE(session_.Connected());
  EXPECT_EQ(user_.Captions, QStringList({"Your password has expired"}));
  ASSERT_EQ(ui_.Calls().size(), 1u);
  EXPECT_EQ(ui_.Calls()[0].DlgType, mtConfirmation);
  EXPECT_TRUE(ui_.Calls()[0].Text.contains("ORA-28002"));
  EXPECT_TRUE(ui_.Calls()[0].Text.endsWith("\nDo you wish to change your password now?"));
  EXPECT_EQ(session_.LogonPassword(), "fresh_pw");
}

TEST_F(LogonDialogTest, UserIdParameterLogsOnWithoutADialog) {
  const QStringList saved = OracleCommandLine();
  OracleCommandLine() = QStringList({"report.jqf", "UserId=odd_user/p@ss/w@rd@ORCL"});
  session_.SetLogonUsername("adams");
  session_.SetLogonPassword("wood");
  session_.SetLogonDatabase("TEST");
  const bool result = logon_.Execute();
  OracleCommandLine() = saved;
  EXPECT_TRUE(result);
  EXPECT_TRUE(session_.Connected());
  EXPECT_TRUE(user_.Captions.isEmpty());
  EXPECT_EQ(session_.LogonUsername(), "odd_user");
  EXPECT_EQ(session_.LogonDatabase(), "ORCL");
  EXPECT_FALSE(logon_.Options & ldAuto);
}

// The desktop's secret service on a private bus: the history's and the preferences' passwords
// are kept there across a restart and never reach the settings files.
TEST_F(LogonDialogTest, PasswordsLiveInTheKeyringAcrossARestart) {
  quarnel::test::PrivateKeyring keyring;
  if (!keyring.Problem().empty()) GTEST_SKIP() << keyring.Problem();
  SetSecretStore(nullptr);  // the desktop store, chosen at first use
  ASSERT_TRUE(SecretStore().Available());
  LogOnWithHistoryPassword();
  ASSERT_TRUE(session_.Connected());
  ASSERT_TRUE(StorePreferredLogon("odd_user", "p@ss/w@rd", "ORCL"));

  // A new process: nothing in memory, a new connection to the service.
  LogonHistory().Clear();
  TDesktopSecretStore::Disconnect();
  SetSecretStore(nullptr);
  session_.LogOff();
  TOracleSession fresh;
  TOracleLogon logon;
  logon.SetSession(&fresh);
  logon.HistoryRegSection = kSection;
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tessaline\\VEK\\Preferences", true));
    reg.WriteInteger("UseLogonPreference", 1);
    reg.WriteInteger("HistoryWithPassword", 1);
  }
  ApplyLogonPreferences(logon);
  EXPECT_EQ(fresh.LogonUsername(), "odd_user");
  EXPECT_EQ(fresh.LogonPassword(), "p@ss/w@rd");
  EXPECT_TRUE(logon.HistoryWithPassword);
  logon.Options = ldDatabase | ldLogonHistory;
  user_.Then([](TLogOnForm* form) {
    form->HistoryClick(0);
    EXPECT_EQ(form->UsernameEdit->text(), "scott");
    EXPECT_EQ(form->PasswordEdit->text(), "tiger");
    form->OKBtn->click();
  });
  ASSERT_TRUE(logon.Execute());
  EXPECT_TRUE(fresh.Connected());
  EXPECT_EQ(fresh.LogonUsername(), "scott");
  fresh.LogOff();
  const QByteArray settings = quarnel::test::SettingsFolderBytes();
  EXPECT_FALSE(settings.contains("tiger"));
  EXPECT_FALSE(settings.contains("p@ss/w@rd"));
  SetSecretStore(std::make_unique<TMemorySecretStore>());
}

TEST_F(LogonDialogTest, WithoutASecretServiceNothingIsStoredAndTheDialogAsks) {
  SetSecretStore(std::make_unique<TNoSecretStore>());
  LogOnWithHistoryPassword();
  EXPECT_FALSE(StorePreferredLogon("scott", "tiger", "ORCL"));
  session_.LogOff();
  LogonHistory().Clear();
  TOracleSession fresh;
  TOracleLogon logon;
  logon.SetSession(&fresh);
  logon.HistoryRegSection = kSection;
  logon.Options = ldDatabase | ldLogonHistory;
  logon.HistoryWithPassword = true;
  bool asked = false;
  user_.Then([&](TLogOnForm* form) {
    form->HistoryClick(0);
    asked = form->PasswordEdit->text().isEmpty();
    form->PasswordEdit->setText("tiger");
    form->OKBtn->click();
  });
  ASSERT_TRUE(logon.Execute());
  EXPECT_TRUE(asked);
  EXPECT_TRUE(fresh.Connected());
  fresh.LogOff();
  EXPECT_FALSE(quarnel::test::SettingsFolderBytes().contains("tiger"));
  SetSecretStore(std::make_unique<TMemorySecretStore>());
}

}  // namespace
}  // namespace quarnel::oradirect::test
