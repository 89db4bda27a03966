#include "report_export/spreadsheet/export_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/exceptions.h"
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

TjqAsideFiles::TjqAsideFiles(const QString& folder)
    : folder_(QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).absoluteFilePath()) {
  QByteArray pattern = QFile::encodeName(QDir(folder_).filePath(QStringLiteral(".export.XXXXXX")));
  if (!::mkdtemp(pattern.data())) {
    const int code = errno;
    throw EFCreateError(jqCannotCreateFileText(QDir(folder_).filePath(QStringLiteral(".export")),
                                               QString::fromLocal8Bit(std::strerror(code))));
  }
  aside_ = QFile::decodeName(pattern);
}

TjqAsideFiles::~TjqAsideFiles() {
  if (!aside_.isEmpty()) QDir(aside_).removeRecursively();
}

void TjqAsideFiles::Write(const QString& name, const QByteArray& bytes) {
  Q_ASSERT(!aside_.isEmpty());
  const QByteArray path = QFile::encodeName(QDir(aside_).filePath(name));
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool written = fd >= 0 && jqWriteAllBytes(fd, bytes);
  int code = errno;
  if (fd >= 0 && ::close(fd) != 0 && written) {
    written = false;
    code = errno;
  }
  if (!written) {
    // Named as the file the user will look for, with the system's reason.
    throw EWriteError(jqCannotWriteFileText(QDir(folder_).filePath(name),
                                            QString::fromLocal8Bit(std::strerror(code))));
  }
}

void TjqAsideFiles::Commit() {
  Q_ASSERT(!aside_.isEmpty());
  QDirIterator files(aside_, QDir::Files | QDir::Hidden | QDir::System);
  while (files.hasNext()) {
    const QString ready = files.next();
    jqReplaceFile(QDir(folder_).filePath(files.fileName()), [&ready](const QString& tempPath) {
      // The same device: the written file only changes its name.
      if (std::rename(QFile::encodeName(ready).constData(),
                      QFile::encodeName(tempPath).constData()) != 0)
        throw EOSError(errno);
    });
  }
  QDir(aside_).removeRecursively();
  aside_.clear();
}

void jqOpenExportedFile(const QString& fileName, int sheets) {
  if (sheets > jqManySheets &&
      MessageDlg(QStringLiteral("The workbook \"%1\" has %2 sheets: opening it can take long and "
                                "much memory. Open it now?")
                     .arg(fileName)
                     .arg(sheets),
                 mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  if (UiService().OpenWithDesktop(fileName)) return;
  ShowMessage(QStringLiteral("The file \"%1\" was saved but could not be opened: no program for "
                             "it could be started.")
                  .arg(fileName));
}

ESpreadsheetError jqSheetTooSmall(qint64 rows, qint64 columns, const QString& advice) {
  QStringList needs, holds;
  if (rows > wbMaxRows) {
    needs << QStringLiteral("строк: %1").arg(rows);
    holds << QStringLiteral("строк: %1").arg(wbMaxRows);
  }
  if (columns > wbMaxCols) {
    needs << QStringLiteral("столбцов: %1").arg(columns);
    holds << QStringLiteral("столбцов: %1").arg(wbMaxCols);
  }
  return ESpreadsheetError(
      QStringLiteral("Отчет не помещается на лист (нужно %1, а на листе %2). %3")
          .arg(needs.join(QStringLiteral(", ")), holds.join(QStringLiteral(", ")), advice));
}

}  // namespace quarnel
