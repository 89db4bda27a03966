#include "report_export/spreadsheet/export_file.h"

#include "platform/rtl/file_replacement.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

void jqWriteExportDocument(const QString& fileName,
                           const std::function<void(const QString& tempPath)>& write) {
  jqReplaceFile(fileName, write);
}

void jqWriteExportDocument(const QString& fileName, const QByteArray& document) {
  jqReplaceFile(fileName, document);
}

void jqOpenExportedFile(const QString& fileName) {
  if (UiService().OpenWithDesktop(fileName)) return;
  ShowMessage(QStringLiteral("The file \"%1\" was saved but could not be opened: no program for "
                             "it could be started.")
                  .arg(fileName));
}

}  // namespace quarnel
