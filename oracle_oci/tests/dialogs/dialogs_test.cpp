// The login, error and stop windows, driven offscreen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "oracle_oci/oci_break_dialog.h"
#include "oracle_oci/oci_error_dialog.h"
#include "oracle_oci/oci_login_dialog.h"
#include "oracle_oci/tests/database/database_support.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/settings/registry.h"
#include "platform/settings/secret_store.h"
#include "platform/settings/settings_file.h"
#include "platform/ui/application.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/logon_typing.h"
#include "tests/common/prompt_bound.h"

namespace quarnel::oci::test {
namespace {

QString ProfileKey(const QString& name) {
  return QString::fromLatin1(OCIProfilesKey) + u'\\' + name;
}

// The service list comes from the client's alias file, so the client of the private server is
// loaded.
class LoginDialogTest : public OciHandlesTest {
 protected:
  void SetUp() override {
    OciHandlesTest::SetUp();
    if (IsSkipped()) return;
    TRegistry reg;
    reg.DeleteKey(QString::fromLatin1(OCIProfilesKey));
    db.SetDatabaseName(QStringLiteral("LoginDb"));
    db.SetServerName(QStringLiteral("orcl"));
    db.SetUserName(QStringLiteral("scott"));
    db.SetPassword(QStringLiteral("tiger"));
    db.LoginFields = LoginFieldBit(lfProfile) | LoginFieldBit(lfMode);
  }
  void TearDown() override {
    FreeOCILoginForm();
    // A database connected with windows hooked the error window in.
    UnhookOCIError();
    OciHandlesTest::TearDown();
  }
  void WriteProfile(const QString& name, const QString& user, const QString& server) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ProfileKey(name), true));
    reg.WriteString(QStringLiteral("UserName"), user);
    reg.WriteString(QStringLiteral("ServerName"), server);
    reg.WriteInteger(QStringLiteral("AuthentMode"), 1);
  }
  // Runs the dialog; answer acts on the shown form.
  bool Run(bool loginMode, std::function<void(TQKOciLoginFrm*)> answer) {
    ModalAnswerer user;
    user.Login(std::move(answer));
    return OCILoginDialog(&db, loginMode);
  }
  // Connects the database through its login dialog, answered by answer; disconnects again.
  void ConnectThroughDialog(std::function<void(TQKOciLoginFrm*)> answer) {
    db.SetLoginPrompt(true);
    ModalAnswerer user;
    user.Login(std::move(answer));
    db.Open();
    EXPECT_TRUE(db.Connected());
    db.Close();
  }
  // The profile names filed in the settings.
  static QStringList ProfileNames() {
    TRegistry reg(KEY_READ);
    TStringList names;
    if (reg.OpenKeyReadOnly(QString::fromLatin1(OCIProfilesKey))) reg.GetKeyNames(names);
    return names.ToStringList();
  }
  // Fails when a file of the settings folder holds the text (in any case).
  static void ExpectNoSettingsFileHolds(const QString& text) {
    QDirIterator files(settings::ConfigDir(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_FALSE(QString::fromUtf8(file.readAll()).contains(text, Qt::CaseInsensitive))
          << files.filePath().toStdString();
    }
  }

  TSecretStoreScope secrets{std::make_unique<TMemorySecretStore>()};
  TOCIDatabase db;
};

TEST_F(LoginDialogTest, ProfilesArePreselectedChosenAndDeleted) {
  WriteProfile("ORCL - SCOTT", "scott", "orcl");
  WriteProfile("TEST - ADAMS", "adams", "test");
  SecretStore().Store({{secret_attr::Purpose, OCIProfilePurpose()},
                       {secret_attr::Alias, QStringLiteral("TEST - ADAMS")}},
                      "l", "wood");
  EXPECT_FALSE(Run(true, [](TQKOciLoginFrm* form) {
    EXPECT_EQ(form->cmbbxProfile->currentText(), "ORCL - SCOTT");
    EXPECT_EQ(form->cmbbxProfile->count(), 2);
    form->cmbbxProfile->setCurrentIndex(form->cmbbxProfile->findText("TEST - ADAMS"));
    form->cmbbxProfileClick();
    EXPECT_EQ(form->edtUserName->text(), "adams");
    EXPECT_EQ(form->edtPassword->text(), "wood");
    EXPECT_EQ(form->cmbbxAuthMode->currentIndex(), 1);
    form->spdbttnDelProfileClick();
    EXPECT_EQ(form->cmbbxProfile->count(), 1);
    EXPECT_EQ(form->cmbbxProfile->currentText(), "");
    form->btnCancel->click();
  }));
  EXPECT_EQ(db.UserName(), "scott");
  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists(ProfileKey("TEST - ADAMS")));
  EXPECT_FALSE(SecretStore()
                   .Lookup({{secret_attr::Purpose, OCIProfilePurpose()},
                            {secret_attr::Alias, QStringLiteral("TEST - ADAMS")}})
                   .has_value());
}

TEST_F(LoginDialogTest, SavedProfileKeepsItsPasswordOnlyInTheSecretStore) {
  db.LoginFields = AllLoginFields;
  ConnectThroughDialog([](TQKOciLoginFrm* form) {
    EXPECT_NE(form->cmbbxService->findText("ORCL"), -1);
    form->cmbbxService->setEditText("orcl");
    form->edtPassword->setText("tiger");
    form->btnOk->click();
  });
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(ProfileKey("ORCL - SCOTT")));
  EXPECT_EQ(reg.ReadString("UserName"), "scott");
  EXPECT_FALSE(reg.ValueExists("Password"));
  ExpectNoSettingsFileHolds(QStringLiteral("tiger"));
  EXPECT_EQ(SecretStore()
                .Lookup({{secret_attr::Purpose, OCIProfilePurpose()},
                         {secret_attr::Alias, QStringLiteral("ORCL - SCOTT")}})
                .value_or("?"),
            "tiger");

  // Without storing passwords: the stored one goes, and choosing the profile empties the edit.
  db.ConnectStringUsages = 0;
  ConnectThroughDialog([](TQKOciLoginFrm* form) {
    form->edtPassword->setText("tiger");
    form->btnOk->click();
  });
  EXPECT_FALSE(SecretStore()
                   .Lookup({{secret_attr::Purpose, OCIProfilePurpose()},
                            {secret_attr::Alias, QStringLiteral("ORCL - SCOTT")}})
                   .has_value());
  EXPECT_FALSE(Run(true, [](TQKOciLoginFrm* form) {
    form->cmbbxProfileClick();
    EXPECT_EQ(form->edtPassword->text(), "");
    form->btnCancel->click();
  }));
}

TEST_F(LoginDialogTest, OldClearPasswordsMoveToTheStore) {
  WriteProfile("ORCL - SCOTT", "scott", "orcl");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ProfileKey("ORCL - SCOTT"), false));
    reg.WriteString("Password", "old-tiger");
  }
  EXPECT_FALSE(Run(true, [](TQKOciLoginFrm* form) { form->btnCancel->click(); }));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(ProfileKey("ORCL - SCOTT")));
  EXPECT_FALSE(reg.ValueExists("Password"));
  EXPECT_EQ(SecretStore()
                .Lookup({{secret_attr::Purpose, OCIProfilePurpose()},
                         {secret_attr::Alias, QStringLiteral("ORCL - SCOTT")}})
                .value_or("?"),
            "old-tiger");
}

TEST_F(LoginDialogTest, NoProfileFieldLeavesTheRegistryAloneAndCancelChangesNothing) {
  db.LoginFields = 0;
  EXPECT_FALSE(Run(true, [](TQKOciLoginFrm* form) {
    EXPECT_FALSE(form->pnlProfile->isVisible());
    form->edtUserName->setText("other");
    form->btnCancel->click();
  }));
  EXPECT_EQ(db.UserName(), "scott");
  EXPECT_TRUE(Run(true, [](TQKOciLoginFrm* form) { form->btnOk->click(); }));
  TRegistry reg;
  EXPECT_FALSE(reg.KeyExists(QString::fromLatin1(OCIProfilesKey)));
}

TEST_F(LoginDialogTest, NoSecretServiceSaysSoOnceWhenAskedToStore) {
  SetSecretStore(std::make_unique<TNoSecretStore>());
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  // Not asked to store the password: nothing is said about the store.
  db.ConnectStringUsages = 0;
  ConnectThroughDialog([](TQKOciLoginFrm* form) { form->btnOk->click(); });
  EXPECT_TRUE(ui.Calls().empty());
  // Asked to: said once, after the logon that succeeded.
  db.ConnectStringUsages = UsageBit(suStorePassword);
  ui.Queue(TUiAnswer::Button(mrOk));
  ConnectThroughDialog([](TQKOciLoginFrm* form) { form->btnOk->click(); });
  ConnectThroughDialog([](TQKOciLoginFrm* form) { form->btnOk->click(); });
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_TRUE(ui.Calls()[0].Text.contains("Пароль не сохранён"));
}

// What the user types as soon as the dialog shows goes into the password box whenever the user
// name is known: at the first showing of a run, after a Cancel and after a refused logon. A
// profile is filed only for a logon that succeeded, and no settings file holds a password.
TEST_F(LoginDialogTest, TypingAtOnceFillsThePasswordAndOnlyASuccessFilesAProfile) {
  FreeOCILoginForm();  // the first showing of a run
  db.LoginFields = AllLoginFields;
  db.SetServerName(QStringLiteral("ORCL"));
  db.SetPassword(QString());
  db.SetLoginPrompt(true);
  quarnel::test::TLogonTyping<TQKOciLoginFrm> typing([](TQKOciLoginFrm* form) {
    return quarnel::test::TLogonDialogParts{form->edtPassword, form->edtUserName, form->btnCancel};
  });
  const auto typeIntoUserName = [](TQKOciLoginFrm* form) {
    QTest::mouseClick(form->edtUserName, Qt::LeftButton);
    form->edtUserName->setFocus();
    form->edtUserName->end(false);
    QTest::keyClicks(form->edtUserName, QStringLiteral("tiger"));
    QTest::keyClick(form->edtUserName, Qt::Key_Return);
  };
  auto cases = typing.Cases();
  cases.push_back(
      {"password typed into the user name", {typeIntoUserName, typing.CancelByMouse()}, false, {}});
  ShownErrors shown;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    typing.Focus.clear();
    db.SetUserName(QStringLiteral("scott"));
    ModalAnswerer user;
    for (const auto& answer : c.answers) user.Login(answer);
    if (c.connects) {
      db.Open();
      EXPECT_TRUE(db.Connected());
      EXPECT_EQ(db.UserName(), "scott");
      db.Close();
    } else {
      EXPECT_THROW(db.Open(), EAbort);
      EXPECT_FALSE(db.Connected());
    }
    EXPECT_EQ(user.LoginsShown, static_cast<int>(c.answers.size()));
    EXPECT_EQ(typing.Focus, c.focus);
    EXPECT_EQ(ProfileNames(), QStringList{"ORCL - SCOTT"});
  }
  ExpectNoSettingsFileHolds(QStringLiteral("tiger"));
  ExpectNoSettingsFileHolds(QStringLiteral("wrong"));
  UnhookOCIError();  // before the handler it kept goes
}

TEST(ErrorDialogTest, PagesThroughRecordsAndChainsHandlers) {
  QStringList previous;
  Application().OnException = [&](const std::exception& e) {
    previous << QString::fromUtf8(e.what());
  };
  ShowOCIError();
  TQKOciErrorFrm* form = OCIErrorForm();
  ASSERT_NE(form, nullptr);

  EOCINativeError three(QStringLiteral("OCI_ERROR\r\nORA-00942: table or view does not exist"));
  three.AddError({942, "ORA-00942: table or view does not exist", 1, ""});
  three.AddError({6512, "ORA-06512: at \"SCOTT.P (x)\", line 3", 2, "x"});
  three.AddError({6512, "ORA-06512: at line 1", 3, ""});
  EOCINativeError one(QStringLiteral("OCI_ERROR\r\nORA-01403: no data found"));
  one.AddError({1403, "ORA-01403: no data found", 1, ""});

  bool checked = false;
  QTimer::singleShot(50, [&] {
    EXPECT_TRUE(form->IsModal());
    EXPECT_FALSE(form->DetailsPanel->isVisible());
    form->DetailsBtn->click();
    EXPECT_TRUE(form->DetailsPanel->isVisible());
    EXPECT_EQ(form->NativeResult->text(), "00942");
    EXPECT_FALSE(form->BackBtn->isEnabled());
    EXPECT_TRUE(form->NextBtn->isEnabled());
    form->NextBtn->click();
    EXPECT_EQ(form->ServerObject->text(), "x");
    EXPECT_TRUE(form->NextBtn->isEnabled());
    form->NextBtn->click();
    EXPECT_EQ(form->RecordIndex(), 2);
    EXPECT_FALSE(form->NextBtn->isEnabled());
    EXPECT_TRUE(form->BackBtn->isEnabled());
    // A second server error while this one shows goes to the previous handler.
    Application().ShowException(one);
    form->OKBtn->click();
    checked = true;
  });
  Application().ShowException(three);
  EXPECT_TRUE(checked);
  EXPECT_EQ(previous.size(), 1);

  QTimer::singleShot(50, [&] {
    EXPECT_EQ(form->ErrorText->text(), one.Message());
    EXPECT_FALSE(form->BackBtn->isEnabled());
    EXPECT_FALSE(form->NextBtn->isEnabled());
    form->OKBtn->click();
  });
  Application().ShowException(one);
  // Other exceptions go on to the previous handler.
  Application().ShowException(Exception(QStringLiteral("plain")));
  EXPECT_EQ(previous.size(), 2);
  EXPECT_EQ(previous.last(), "plain");
  UnhookOCIError();
  EXPECT_EQ(OCIErrorForm(), nullptr);
  Application().ShowException(one);
  EXPECT_EQ(previous.size(), 3);
  Application().OnException = nullptr;
}

class StopWindowTest : public OciHandlesTest {};

TEST_F(StopWindowTest, ShowsForLongCallsAndEscBreaksThem) {
  TSecretStoreScope secrets(std::make_unique<TMemorySecretStore>());
  TOCIDatabase db;
  db.SetDatabaseName(QStringLiteral("StopDb"));
  db.SetServerName(QStringLiteral("ORCL"));
  db.SetUserName(QStringLiteral("scott"));
  db.SetPassword(QStringLiteral("tiger"));
  db.SetLoginPrompt(false);
  db.SetNonBlockingMode(true);
  db.Open();
  UnhookOCIError();
  TForm other;
  other.show();
  int clicks = 0;
  auto* button = new QPushButton(&other);
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

  bool shownDuringShort = false;
  db.OnYield = [&](TObject*) {
    if (OCIBreakForm() != nullptr && OCIBreakForm()->isVisible()) shownDuringShort = true;
  };
  db.StartWait();
  db.ExecuteSQL(QStringLiteral("select pg_sleep(0.1) from dual"));
  db.EndWait();
  EXPECT_FALSE(shownDuringShort);

  bool shown = false;
  bool otherDisabled = false;
  db.OnYield = [&](TObject*) {
    TQKOciBreakFrm* form = OCIBreakForm();
    if (shown || form == nullptr || !form->isVisible()) return;
    shown = true;
    otherDisabled = !other.isEnabled();
    QTest::mouseClick(button, Qt::LeftButton);
    // Esc reaches the control that has the focus, as a typed key does.
    QTest::keyClick(form->focusWidget() != nullptr ? form->focusWidget() : form, Qt::Key_Escape);
  };
  QElapsedTimer clock;
  clock.start();
  db.StartWait();
  try {
    db.ExecuteSQL(QStringLiteral("select pg_sleep(30) from dual"));
    ADD_FAILURE() << "the call was not broken";
  } catch (const EOCINativeError& e) {
    EXPECT_EQ(e.Errors(0).ErrorCode, 1013);
  }
  db.EndWait();
  EXPECT_LT(clock.elapsed(), quarnel::test::PromptBound(1800));
  EXPECT_TRUE(shown);
  EXPECT_TRUE(otherDisabled);
  EXPECT_EQ(clicks, 0);
  // The form goes when its delay has run out: wait for that, up to a bound for a loaded machine.
  QElapsedTimer hiding;
  hiding.start();
  while (OCIBreakForm()->isVisible() && hiding.elapsed() < 60000) QTest::qWait(10);
  EXPECT_FALSE(OCIBreakForm()->isVisible());
  EXPECT_TRUE(other.isEnabled());
  db.Close();
}

}  // namespace
}  // namespace quarnel::oci::test
