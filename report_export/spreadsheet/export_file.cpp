#include "report_export/spreadsheet/export_file.h"

#include <QFile>
#include <exception>
#include <optional>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/file_replacement.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

[[noreturn]] void CannotSave(const QString& fileName, const QString& reason) {
  throw Exception(QStringLiteral("Cannot save \"%1\": %2").arg(fileName, reason));
}

}  // namespace

void jqWriteExportDocument(const QString& fileName,
                           const std::function<void(const QString& tempPath)>& write) {
  std::optional<TFileReplacement> replacement;
  try {
    replacement.emplace(fileName);
    write(replacement->TempPath());
    replacement->Commit();
  } catch (const Exception& e) {
    CannotSave(fileName, e.Message());
  } catch (const std::exception& e) {
    CannotSave(fileName, QString::fromLocal8Bit(e.what()));
  }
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
