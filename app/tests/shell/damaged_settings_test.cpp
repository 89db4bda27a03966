// The program started on a settings file with a damaged line, as an interrupted write or a
// stray byte leaves it: every connection and setting it can read is there, the user is told on
// screen which lines and connections were lost and where the file as it was is kept, and the
// program's own writes at exit keep what was read. In the program's own start-up code (the
// message checked word for word), and in the real program on a private X server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "app/db_form.h"
#include "app/main_form.h"
#include "app/reports_form.h"
#include "app/startup.h"
#include "app/tests/shell/x_server.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_file.h"
#include "platform/tests/settings/settings_test_support.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

QString HiveFile(const QString& configDir) {
  return configDir + QStringLiteral("/HKEY_CURRENT_USER.ini");
}

// Three connections and the main window's folder; line 14 (in the second connection) is cut
// short, as a write interrupted there leaves it, and line 20 holds a byte that is no UTF-8.
QByteArray DamagedSettings(const QString& folder) {
  return "; Quarnel settings: HKEY_CURRENT_USER\n"                 // 1
         "\n"                                                       // 2
         "[Software\\Halvick\\Quarnel]\n"                           // 3
         "CurDir=" + folder.toUtf8() + "\n"                         // 4
         "cbLoadDBs=1\n"                                            // 5
         "\n"                                                       // 6
         "[Software\\Halvick\\Quarnel\\Databases\\0]\n"             // 7
         "Name=First\n"                                             // 8
         "IDType=0\n"                                               // 9
         "Server=AliasOne\n"                                        // 10
         "\n"                                                       // 11
         "[Software\\Halvick\\Quarnel\\Databases\\1]\n"             // 12
         "Name=Second\n"                                            // 13
         "Serv\n"                                                   // 14
         "IDType=0\n"                                               // 15
         "\n"                                                       // 16
         "[Software\\Halvick\\Quarnel\\Databases\\2]\n"             // 17
         "Name=Third\n"                                             // 18
         "IDType=0\n"                                               // 19
         "User=\xff\xfe\n"                                          // 20
         "Server=AliasThree\n";                                     // 21
}

QStringList EntryNames() {
  QStringList names;
  for (const TDataBaseDescr& entry : fDB->Entries()) names << entry.Name;
  return names;
}

TEST(DamagedSettings, TheProgramKeepsWhatItCanReadAndSaysWhereTheOldFileIs) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  settings::TakeSettingsDamage();
  const QString config = settings::ConfigDir();
  const QString folder = scratchDir();
  QDir().mkpath(config);
  const QByteArray bytes = DamagedSettings(folder);
  PutFileBytes(HiveFile(config), bytes);

  TQuarnelApplication app;
  app.CreateForms({});
  fMain->Show();
  QApplication::processEvents();
  QApplication::processEvents();

  // Every connection is there, the automatic connection on, the folder as stored.
  EXPECT_EQ(EntryNames(), (QStringList{QStringLiteral("First"), QStringLiteral("Second"),
                                       QStringLiteral("Third")}));
  EXPECT_EQ(fDB->Entries()[2].Server, QStringLiteral("AliasThree"));
  EXPECT_TRUE(fDB->cbLoadDBs->isChecked());
  EXPECT_EQ(QDir::currentPath(), QDir(folder).canonicalPath());

  const QString kept = HiveFile(config) + QStringLiteral(".corrupt");
  QStringList messages;
  for (const TUiCall& call : ui.Calls()) messages << call.Text;
  ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
  EXPECT_EQ(messages[0],
            QStringLiteral("Файл настроек «%1» повреждён: не удалось прочитать строки 14, 20 "
                           "(соединение «Second» (раздел 1); соединение «Third» (раздел 2)). Всё "
                           "остальное прочитано и сохранится. Прежний файл сохранён как «%2».")
                .arg(HiveFile(config), kept));
  EXPECT_EQ(FileBytes(kept), bytes);

  // The program's writes at exit keep every connection; the copy stays.
  fMain->Close();
  app.FreeForms();
  TRegistry registry;
  for (const char* name : {"0", "1", "2"}) {
    ASSERT_TRUE(registry.OpenKeyReadOnly(u'\\' + TfDB::RegistryKey + u'\\' + QLatin1String(name)))
        << name << "\n" << FileBytes(HiveFile(config)).toStdString();
    EXPECT_FALSE(registry.ReadString(QStringLiteral("Name")).isEmpty()) << name;
  }
  ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("\\Software\\Halvick\\Quarnel")));
  EXPECT_EQ(registry.ReadString(QStringLiteral("cbLoadDBs")), QStringLiteral("1"));
  EXPECT_EQ(FileBytes(kept), bytes);
  EXPECT_TRUE(settings::TakeSettingsDamage().empty());
}

TEST(DamagedSettings, TheRealProgramShowsTheMessageAndKeepsTheConnections) {
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  const QString folder = scratchDir();
  const QString config = folder + QStringLiteral("/program-config");
  QDir().mkpath(config);
  const QByteArray bytes = DamagedSettings(folder);
  PutFileBytes(HiveFile(config), bytes);

  QProcess program;
  x.StartProgram(program, config, {});
  ASSERT_TRUE(program.waitForStarted(30000));
  // The main window and the message over it: both carry the program's title. Return closes
  // the message; the main window is then closed as a window manager closes it. Return goes to
  // the newer window first and to the other only while two are up: a Return that reached the
  // main window once the message had gone would act on the main window.
  const QList<quint32> shown = x.AwaitWindows(QStringLiteral("Quarnel"), 2);
  EXPECT_EQ(shown.size(), 2);
  QList<quint32> left = shown;
  for (auto window = shown.rbegin(); window != shown.rend() && left.size() > 1; ++window) {
    x.Key(*window, QStringLiteral("Return"));
    left = x.AwaitWindows(QStringLiteral("Quarnel"), 1);
  }
  ASSERT_EQ(left.size(), 1);
  // Leaving writes the settings and, under the sanitizers, checks for leaks: slow on a busy
  // machine. A close that came while the message was still being taken down is not seen, so it
  // is asked again.
  bool ended = false;
  for (int i = 0; i < 6 && !ended; ++i) {
    x.AskToClose(left.first());
    ended = program.waitForFinished(15000);
  }
  if (!ended) program.kill();
  ASSERT_TRUE(ended) << "the program still runs";
  EXPECT_EQ(program.exitCode(), 0);

  EXPECT_EQ(FileBytes(HiveFile(config) + QStringLiteral(".corrupt")), bytes);
  const QString after = QString::fromUtf8(FileBytes(HiveFile(config)));
  for (const char* line : {"Name=First", "Name=Second", "Name=Third", "Server=AliasThree"})
    EXPECT_TRUE(after.contains(QLatin1String(line))) << line << "\n" << after.toStdString();
}

}  // namespace
}  // namespace quarnel::test
