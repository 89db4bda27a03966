// Ctrl+S in the designer onto a file system that is full, on a real X server: the message box
// says in Russian which file could not be written, with the system's words after it, and the
// file on disk keeps every byte it had. The full file system is a small tmpfs where this
// machine lets the test mount one, else a file-size limit set in the designer's own process.
#include <sys/mount.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <csignal>
#include <cstring>

#include "designer/designer_form.h"
#include "designer/tests/designer_test_support.h"
#include "designer/tests/x11/x11_session.h"
#include "engine/files/report.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/registries.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

const char* const kSaveChildVariable = "QUARNEL_X11_SAVE_CHILD";
const char* const kSaveFileVariable = "QUARNEL_X11_SAVE_FILE";

QString SystemText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// ---- the child: the designer on the report the parent names, with the program's own message
// boxes

void SaveChildRun() {
  // As the program does: a write past the limit fails, it does not end the process.
  std::signal(SIGXFSZ, SIG_IGN);
  TjqEngineScope engine;
  TjqPrinterScope printer;
  TjqDesignerScope designerScope;
  jqRegisterStandardViews();
  jqRegisterReportModel();
  TjqReport report;
  jqCurReport = &report;
  ASSERT_TRUE(report.LoadFromFile(qEnvironmentVariable(kSaveFileVariable)));
  auto form = std::make_unique<TjqDesignerForm>(true);
  ASSERT_TRUE(ShowDesigner(*form));
  form->activateWindow();
  AnswerQuestions([&](const QString& question) {
    if (question == u"limit") {
      // Below the size of the form: the first write past it is refused.
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 64;
      Say(::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? QStringLiteral("ok") : QStringLiteral("no"));
    } else if (question == u"modify") {
      // What any edit does: Save is offered only for a changed report.
      form->SetModified(true);
      Say(QStringLiteral("ok"));
    } else if (question == u"designer") {
      form->activateWindow();
      form->Surface->setFocus();
      Say(Center(form->Surface));
    } else if (question == u"box") {
      QString text = QStringLiteral("none");
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
          text = box->text().replace(u'\n', u' ');
      Say(text);
    }
  });
  form.reset();
  jqCurrentDesigner = nullptr;
  jqCurReport = nullptr;
}

TEST(SaveFailureChild, Run) {
  if (!qEnvironmentVariableIsSet(kSaveChildVariable)) GTEST_SKIP() << "the X11 tests' child part";
  SaveChildRun();
}

// ---- the parent

// A tmpfs of 64 KiB on a folder while the object lives.
class SmallDevice final {
 public:
  explicit SmallDevice(const QString& folder) : folder_(QFile::encodeName(folder)) {
    mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=64k,mode=0755") == 0;
  }
  ~SmallDevice() {
    if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
  }
  SmallDevice(const SmallDevice&) = delete;
  SmallDevice& operator=(const SmallDevice&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  QByteArray folder_;
  bool mounted_ = false;
};

// Writes a filler file until the device refuses more.
void Fill(const QString& filler) {
  QFile file(filler);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  const QByteArray block(512, 'f');
  while (file.write(block) == block.size()) {
  }
}

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SaveFailure, CtrlSOntoAFullFileSystemSaysWhyAndKeepsTheFile) {
  const QString folder = QDir(scratchDir()).filePath(QStringLiteral("device"));
  ASSERT_TRUE(QDir().mkpath(folder));
  SmallDevice device(folder);
  const QString file = folder + QStringLiteral("/report.jqf");
  {
    TjqEngineScope engine;
    TjqReport report;
    jqCurReport = &report;
    TjqPage* page = report.Pages->Pages(report.Pages->Add());
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = QStringLiteral("Memo1");
    memo->SetBounds(20, 20, 300, 20);
    // Enough text that the form does not fit in what is left on the device.
    memo->Memo.Add(QString(4000, u'ж'));
    page->Add(std::move(memo));
    report.SaveToFile(file);
    jqCurReport = nullptr;
  }
  const QByteArray before = Bytes(file);
  ASSERT_GT(before.size(), 1000);
  if (device.Mounted()) {
    ASSERT_NO_FATAL_FAILURE(Fill(folder + QStringLiteral("/filler")));
  }
  const QStringList listed = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);

  X11Session x;
  ASSERT_NO_FATAL_FAILURE(x.StartServer());
  qputenv(kSaveFileVariable, file.toUtf8());
  ASSERT_NO_FATAL_FAILURE(x.StartChild(kSaveChildVariable, QStringLiteral("SaveFailureChild.Run")));
  qunsetenv(kSaveFileVariable);
  if (!device.Mounted()) {
    ASSERT_EQ(x.Ask("limit"), QStringLiteral("ok"));
  }
  ASSERT_EQ(x.Ask("modify"), QStringLiteral("ok"));
  x.ClickAt(x.Ask("designer"));
  x.Key(QStringLiteral("ctrl+s"));
  const QString said = x.AskShown("box");
  const int reason = device.Mounted() ? ENOSPC : EFBIG;
  EXPECT_EQ(said.toStdString(), QStringLiteral("Не удаётся записать файл \"%1\". %2.")
                                    .arg(file, SystemText(reason))
                                    .toStdString());
  x.Key(QStringLiteral("Return"));
  const QString after = x.AskUntil("box", [](const QString& a) { return a == u"none"; });
  EXPECT_EQ(after, QStringLiteral("none"));
  // The old file is whole and nothing is left beside it.
  EXPECT_EQ(Bytes(file), before);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), listed);
  x.Finish();
}

}  // namespace
}  // namespace quarnel::test
