// An export never harms the file it would replace. A target the user cannot write (a read-only
// file, a folder that takes no new file) is refused before anything is written; a device that
// runs full and a file-size limit end the export with an error, never a killed program. Every
// failure names the file the user chose and the system's reason, the old file keeps every byte
// and the folder holds nothing it did not hold before.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <optional>

#include "engine/preview/preview_form.h"
#include "report_export/tests/every_filter.h"
#include "report_export/tests/page_export_fixture.h"
#include "tests/common/process_scopes.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

const QByteArray kEarlier("the earlier document");

QString SystemText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

bool SetOwner(const QString& path, const passwd* user) {
  return ::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

bool SetMode(const QString& path, mode_t mode) {
  return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A 16k tmpfs mounted on a folder while the object lives; Fill takes what room is left.
class SmallDevice final {
 public:
  explicit SmallDevice(const QString& folder) : folder_(QFile::encodeName(folder)) {
    if (::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=16k,mode=0755") == 0)
      mounted_ = true;
    else
      error_ = SystemText(errno);
  }
  ~SmallDevice() {
    if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
  }
  SmallDevice(const SmallDevice&) = delete;
  SmallDevice& operator=(const SmallDevice&) = delete;
  bool Mounted() const { return mounted_; }
  const QString& Error() const { return error_; }

  // Writes a filler file until the device refuses; true when it ended full.
  bool Fill(const QString& filler) const {
    QFile file(filler);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray block(512, 'f');
    while (file.write(block) == block.size()) {
    }
    return file.error() == QFileDevice::WriteError || file.error() == QFileDevice::ResourceError;
  }

 private:
  QByteArray folder_;
  bool mounted_ = false;
  QString error_;
};

enum class Fault { FullDevice, SizeLimit, ReadOnlyFile, ReadOnlyFolder };

struct FaultRow {
  const char* name;
  Fault fault;
  bool refused;  // refused before anything is written: "Не удаётся создать файл"
  int reason;    // errno of the system's reason
};

const FaultRow kFaults[] = {
    {"full device", Fault::FullDevice, false, ENOSPC},
    {"file-size limit", Fault::SizeLimit, false, EFBIG},
    {"read-only file", Fault::ReadOnlyFile, true, EACCES},
    {"read-only folder", Fault::ReadOnlyFolder, true, EACCES},
};

class TargetFileTest : public PageExportTest {
 protected:
  TargetFileTest() {
    // Enough text that every format writes well past the size limit.
    std::vector<std::unique_ptr<TjqView>> views;
    for (int i = 0; i < 24; ++i) {
      views.push_back(Memo({QStringLiteral("Строка %1: text enough to fill a file").arg(i + 1),
                            TRect(10, 10 + 22 * i, 400, 30 + 22 * i), frAll}));
    }
    AddViews(std::move(views));
    // The folders of a case are reached by the unprivileged user too.
    SetMode(area.path(), 0755);
  }

  QTemporaryDir area;
};

// Runs an export (a filter row) or the prepared report's save (no filter) to target.
void Save(TjqReport& report, const FilterRow* row, const QString& target) {
  if (!row) {
    report.SavePreparedReport(target);
    return;
  }
  std::unique_ptr<TjqExportFilter> filter = row->make();
  report.ExportTo(filter.get(), target);
}

TEST_F(TargetFileTest, EveryFailureKeepsTheOldFileAndNamesTheTargetAndTheReason) {
  const passwd* user = UnprivilegedUser();
  std::vector<FilterRow> rows = EveryFilter();
  rows.push_back({"prepared report", "jqp", nullptr});
  QStringList skipped;
  for (const FaultRow& fault : kFaults) {
    const bool asUser = fault.fault == Fault::ReadOnlyFile || fault.fault == Fault::ReadOnlyFolder;
    if (asUser && !user) {
      skipped << QStringLiteral("%1: not running as root with a user 'nobody'")
                     .arg(QLatin1String(fault.name));
      continue;
    }
    for (const FilterRow& row : rows) {
      SCOPED_TRACE(testing::Message() << fault.name << ", " << row.name);
      const QString folder = QDir(area.path()).filePath(
          QStringLiteral("%1-%2").arg(QLatin1String(fault.name), QLatin1String(row.name)).replace(
              u' ', u'-'));
      ASSERT_TRUE(QDir().mkpath(folder));
      const QString extension = QLatin1String(row.extension);
      const QString target = folder + QStringLiteral("/doc.") + extension;
      // The picture filters write the pages beside the chosen name: the first page's file is
      // the one there before. A folder that takes no new file is refused by the chosen name.
      const QString old =
          row.perPage ? folder + QStringLiteral("/doc_1.") + extension : target;
      const QString named = row.perPage && fault.fault != Fault::ReadOnlyFolder ? old : target;

      std::optional<SmallDevice> device;
      if (fault.fault == Fault::FullDevice) {
        device.emplace(folder);
        if (!device->Mounted()) {
          skipped << QStringLiteral("full device: cannot mount a tmpfs (%1)").arg(device->Error());
          break;
        }
      }
      {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kEarlier);
      }
      const mode_t oldMode = fault.fault == Fault::ReadOnlyFile ? 0444 : 0644;
      ASSERT_TRUE(SetMode(old, oldMode));
      QStringList before = {QFileInfo(old).fileName()};
      if (device) {
        ASSERT_TRUE(device->Fill(folder + QStringLiteral("/filler")));
        before.append(QStringLiteral("filler"));
        before.sort();
      }
      if (asUser) {
        ASSERT_TRUE(SetOwner(folder, user) && SetOwner(old, user));
        if (fault.fault == Fault::ReadOnlyFolder) {
          ASSERT_TRUE(SetMode(folder, 0555));
        }
      }

      QString message;
      try {
        std::optional<AsUser> as;
        std::optional<FileSizeLimit> limit;
        if (asUser) {
          as.emplace(user);
          ASSERT_TRUE(as->Ok());
        }
        if (fault.fault == Fault::SizeLimit) {
          limit.emplace(512);
          ASSERT_TRUE(limit->Ok());
        }
        Save(*report, row.make ? &row : nullptr, target);
        ADD_FAILURE() << "the export ended well";
      } catch (const Exception& e) {
        message = e.Message();
      }
      EXPECT_EQ(message.toStdString(),
                QStringLiteral("%1 \"%2\". %3")
                    .arg(fault.refused ? QStringLiteral("Не удаётся создать файл")
                                       : QStringLiteral("Не удаётся записать файл"),
                         named, SystemText(fault.reason))
                    .toStdString());
      EXPECT_EQ(FileBytes(old), kEarlier);
      struct stat st {};
      EXPECT_EQ(::stat(QFile::encodeName(old).constData(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, oldMode);
      const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
      EXPECT_EQ(left.join(u' ').toStdString(), before.join(u' ').toStdString());
      SetMode(folder, 0755);
    }
  }
  for (const QString& reason : skipped) std::printf("skipped %s\n", qPrintable(reason));
}

// The user meets a refusal in the preview: Save with an export filter over a read-only file
// shows the message box with the file's name and the reason, and the file stays as it was.
TEST_F(TargetFileTest, ThePreviewShowsWhyTheExportFailed) {
  const passwd* user = UnprivilegedUser();
  TjqTextExport text;
  text.ShowDialog = false;
  int index = -1;
  for (int i = 0; i < jqFiltersCount; ++i)
    if (jqFilters[size_t(i)].FilterObject == &text) index = i;
  ASSERT_GE(index, 0);
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);

  struct Row {
    const char* name;
    bool asUser;
    QString expected;  // %1: the target
  };
  const Row rows[] = {
      {"read-only file", true,
       QStringLiteral("Не удаётся создать файл \"%1\". ") + SystemText(EACCES) + u'.'},
      {"file-size limit", false,
       QStringLiteral("Не удаётся записать файл \"%1\". ") + SystemText(EFBIG) + u'.'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.asUser && !user) {
      std::printf("skipped %s: not running as root with a user 'nobody'\n", row.name);
      continue;
    }
    const QString folder = QDir(area.path()).filePath(QString::fromLatin1(row.name).replace(u' ', u'-'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/report.txt");
    {
      QFile file(target);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(kEarlier);
    }
    if (row.asUser) {
      ASSERT_TRUE(SetOwner(folder, user) && SetOwner(target, user) && SetMode(target, 0444));
    }
    const int calls = int(ui.Calls().size());
    ui.Queue(TUiAnswer::File(target, index + 2));
    {
      std::optional<AsUser> as;
      std::optional<FileSizeLimit> limit;
      if (row.asUser) {
        as.emplace(user);
        ASSERT_TRUE(as->Ok());
      } else {
        limit.emplace(512);
        ASSERT_TRUE(limit->Ok());
      }
      quint16 key = 'S';
      form->FormKeyDown(key, ssCtrl);
    }
    ASSERT_GT(int(ui.Calls().size()), calls + 1);
    const TUiCall& shown = ui.Calls().back();
    EXPECT_EQ(shown.Kind, ucMessageBox);
    EXPECT_EQ(shown.Text.toStdString(), row.expected.arg(target).toStdString());
    EXPECT_EQ(FileBytes(target), kEarlier);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(),
              "report.txt");
  }
}

}  // namespace
}  // namespace quarnel::test
