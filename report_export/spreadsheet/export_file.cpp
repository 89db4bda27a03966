#include "report_export/spreadsheet/export_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <exception>
#include <filesystem>

#include "platform/rtl/exceptions.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

[[noreturn]] void Fail(const QString& fileName, const QString& tempPath, const QString& reason) {
  if (!tempPath.isEmpty()) QFile::remove(tempPath);
  QFile::remove(fileName);
  throw Exception(QStringLiteral("Cannot save \"%1\": %2").arg(fileName, reason));
}

}  // namespace

void jqWriteExportDocument(const QString& fileName,
                           const std::function<void(const QString& tempPath)>& write) {
  const QFileInfo target(fileName);
  QTemporaryFile temp(
      target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(target.fileName())));
  temp.setAutoRemove(false);
  if (!temp.open()) Fail(fileName, QString(), temp.errorString());
  const QString tempPath = temp.fileName();
  temp.close();
  try {
    write(tempPath);
  } catch (const Exception& e) {
    Fail(fileName, tempPath, e.Message());
  } catch (const std::exception& e) {
    Fail(fileName, tempPath, QString::fromLocal8Bit(e.what()));
  }
  std::error_code error;
  std::filesystem::rename(tempPath.toStdString(), target.absoluteFilePath().toStdString(), error);
  if (error) Fail(fileName, tempPath, QString::fromStdString(error.message()));
}

void jqWriteExportDocument(const QString& fileName, const QByteArray& document) {
  jqWriteExportDocument(fileName, [&](const QString& tempPath) {
    QFile file(tempPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(document) != document.size() || !file.flush()) {
      throw Exception(file.errorString());
    }
  });
}

void jqOpenExportedFile(const QString& fileName) {
  if (UiService().OpenWithDesktop(fileName)) return;
  ShowMessage(QStringLiteral("The file \"%1\" was saved but could not be opened: no program for "
                             "it could be started.")
                  .arg(fileName));
}

}  // namespace quarnel
