#include "components/file_routines.h"

#include <gtest/gtest.h>

#include <QDir>

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

TEST(FileRoutines, StripTrailingBackslash) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("/"), QStringLiteral("/")},
      {QStringLiteral("/home/"), QStringLiteral("/home")},
      {QStringLiteral("/home"), QStringLiteral("/home")},
      {QStringLiteral("a//"), QStringLiteral("a/")},
      {QString(), QString()},
  };
  for (const auto& [path, stripped] : cases) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(StripTrailingBackslash(path), stripped);
  }
}

TEST(FileRoutines, FolderAndPathForms) {
  const QString root = test::scratchDir();
  QDir(root).mkpath(QStringLiteral("Sub/Deeper"));
  EXPECT_TRUE(FolderExists(root + QStringLiteral("/Sub")));
  EXPECT_FALSE(FolderExists(root + QStringLiteral("/Missing")));
  EXPECT_FALSE(FolderExists(QString()));

  const QString deep = root + QStringLiteral("/Sub/Deeper");
  EXPECT_EQ(LongPathForm(deep), deep);
  EXPECT_EQ(ShortPathForm(deep), deep);
  // A missing component contributes an empty name; the rest stays.
  EXPECT_EQ(LongPathForm(root + QStringLiteral("/Nope/Deeper")), root + QStringLiteral("//"));
  EXPECT_EQ(LongPathForm(QStringLiteral("/")), QStringLiteral("/"));
}

class FolderDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = test::scratchDir() + QStringLiteral("/Reports");
    QDir().mkpath(folder);
  }
  TScriptedUiService ui;
  TUiServiceScope scope{ui};
  QString folder;
};

TEST_F(FolderDialogTest, OkOnlyForAnExistingFolder) {
  TBrowseFolderDlg dialog;
  dialog.DialogText = QStringLiteral("Choose");
  dialog.FolderName = folder;
  QStringList seen;
  int initialized = 0;
  dialog.OnInitialized = [&](TBrowseFolderDlg*) { ++initialized; };
  dialog.OnSelChanged = [&](TBrowseFolderDlg* sender) {
    seen << QStringLiteral("%1:%2").arg(sender->DisplayName()).arg(sender->OkEnabled());
  };

  TUiAnswer missing = TUiAnswer::Folder(folder + QStringLiteral("/gone"));
  missing.Result = mrOk;
  ui.Queue(missing);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FolderName, folder);

  TUiAnswer chosen = TUiAnswer::Folder(folder + QStringLiteral("/"));
  chosen.Result = mrOk;
  chosen.Files = QStringList{QString()};
  ui.Queue(chosen);
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FolderName, folder);
  EXPECT_EQ(initialized, 2);
  EXPECT_EQ(seen, QStringList({folder + QStringLiteral("/gone:0"), QStringLiteral(":0"),
                               folder + QStringLiteral("/:1")}));
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[0].Kind, ucFolderDialog);
  EXPECT_EQ(ui.Calls()[0].Caption, QStringLiteral("Choose"));
  EXPECT_EQ(ui.Calls()[0].Value, folder);
  EXPECT_EQ(ui.Calls()[0].Flags, 0);  // no help button without a help context
}

TEST_F(FolderDialogTest, HelpButtonOpensTheHelpContext) {
  int helped = 0;
  Application().OnHelp = [&](int context) {
    helped = context;
    return true;
  };
  TUiAnswer answer = TUiAnswer::Folder(folder);
  answer.Result = mrOk;
  answer.Help = true;
  ui.Queue(answer);
  QString chosen = QStringLiteral("/no/such/start");
  EXPECT_TRUE(BrowseForFolder(chosen, QStringLiteral("Where"), 77));
  Application().OnHelp = nullptr;
  EXPECT_EQ(chosen, folder);
  EXPECT_EQ(helped, 77);
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Flags, 1);
  EXPECT_EQ(ui.Calls()[0].Value, QString());  // a missing start folder is not selected

  ui.Queue(TUiAnswer::Cancel());
  EXPECT_FALSE(BrowseForFolder(chosen, QStringLiteral("Where")));
  EXPECT_EQ(chosen, folder);
}

TEST_F(FolderDialogTest, BrowsingComputersIsReportedNotImplemented) {
  TBrowseFolderDlg dialog;
  dialog.BrowseKind = bfComputers;
  EXPECT_THROW(dialog.Execute(), EAbort);
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Kind, ucMessageBox);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Function not yet implemented"));
  EXPECT_EQ(ui.Calls()[0].Flags, MB_OK | MB_ICONINFORMATION);
}

}  // namespace
}  // namespace quarnel
