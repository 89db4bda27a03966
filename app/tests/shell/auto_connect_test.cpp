// The main window's first showing with automatic connection on: the stored connection list is
// connected (a failing entry says so and the rest goes on) before the report named on the
// command line is previewed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "app/db_form.h"
#include "app/main_form.h"
#include "app/reports_form.h"
#include "app/startup.h"
#include "platform/db/bde/database.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/ui/screen.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

TEST(AutoConnect, TheStoredListConnectsBeforeTheCommandLinePreview) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  TQuarnelApplication app;

  const QString file = scratchDir() + QStringLiteral("/auto.db");
  CreateDatabaseFromScript(file, QStringLiteral("CREATE TABLE t (id INTEGER);"));
  TStringList params;
  params.Add(QStringLiteral("DATABASE=") + file);
  Session().AddAlias(QStringLiteral("AutoAlias"), QStringLiteral("SQLITE"), params);
  {
    TRegIniFile main(QStringLiteral("Software\\Halvick"));
    main.WriteString(QStringLiteral("Quarnel"), QStringLiteral("cbLoadDBs"), QStringLiteral("1"));
    TRegIniFile list(TfDB::RegistryKey);
    const struct {
      const char* name;
      const char* kind;
      QString server;
    } sections[] = {
        {"First", "0", QStringLiteral("AutoAlias")},
        {"Broken", "0", QStringLiteral("NoSuchAlias")},
        {"Third", "0", QStringLiteral("AutoAlias")},
    };
    for (int n = 0; n < 3; ++n) {
      const QString section = QString::number(n);
      list.WriteString(section, QStringLiteral("Name"), QString::fromLatin1(sections[n].name));
      list.WriteString(section, QStringLiteral("IDType"), QString::fromLatin1(sections[n].kind));
      list.WriteString(section, QStringLiteral("Server"), sections[n].server);
      list.WriteString(section, QStringLiteral("Connected"), QStringLiteral("1"));
    }
  }

  const QString report = scratchDir() + QStringLiteral("/absent.jqf");
  app.CreateForms(report);
  fMain->Show();
  QApplication::processEvents();
  QApplication::processEvents();

  // The connection list is the third window, after the main window and the holder.
  QList<TForm*> forms;
  for (int i = 0; i < Screen().FormCount(); ++i) forms << Screen().Forms(i);
  ASSERT_TRUE(forms.contains(fDB));
  EXPECT_LT(forms.indexOf(fMain), forms.indexOf(fReports));
  EXPECT_LT(forms.indexOf(fReports), forms.indexOf(fDB));
  EXPECT_EQ(fDB->Caption(), QStringLiteral("Список соединений с базами данных"));
  EXPECT_TRUE(fDB->cbLoadDBs->isChecked());
  EXPECT_FALSE(fDB->isVisible());
  EXPECT_EQ(fDB->OpenDialog1.InitialDir, scratchDir());
  EXPECT_EQ(fDB->SaveDialog1.InitialDir, scratchDir());
  ASSERT_EQ(fDB->Entries().size(), 3u);
  for (int i : {0, 2})
    EXPECT_TRUE(static_cast<TCustomConnection*>(fDB->Entries()[i].DBComponent)->Connected()) << i;
  QStringList messages;
  for (const TUiCall& call : ui.Calls()) messages << call.Text;
  ASSERT_EQ(messages.size(), 2) << messages.join(u'\n').toStdString();
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Невозможно выполнить соединение с Broken:\n")))
      << messages[0].toStdString();
  // The preview comes after: its missing file is the second message.
  EXPECT_TRUE(messages[1].contains(report)) << messages[1].toStdString();

  // "Соединения..." shows the list modally; "Закрыть" ends it.
  EXPECT_EQ(fMain->bDB->text(), QStringLiteral("Соединения..."));
  bool wasModal = false;
  QTimer::singleShot(0, [&] {
    wasModal = fDB->IsModal();
    fDB->BitBtn1->click();
  });
  fMain->bDB->click();
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(fDB->ModalResult(), mrOk);
  EXPECT_FALSE(fDB->isVisible());

  // The check box goes back to the settings at close.
  fDB->cbLoadDBs->setChecked(false);
  fMain->Close();
  TRegIniFile main(QStringLiteral("Software\\Halvick"));
  EXPECT_EQ(main.ReadString(QStringLiteral("Quarnel"), QStringLiteral("cbLoadDBs"), QString()),
            QStringLiteral("0"));
  app.FreeForms();
}

}  // namespace
}  // namespace quarnel::test
