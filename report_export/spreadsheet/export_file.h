#pragma once
// The spreadsheet writers write their document after the engine has closed its (empty) export
// file. They write into a temporary file beside it and rename that over the export file only
// when the document is complete, so a failed write never leaves a half document behind.
#include <QByteArray>
#include <QString>
#include <functional>

namespace quarnel {

// Calls write with the path of a new temporary file in fileName's folder, then renames it over
// fileName with fileName's mode and owner (a new file: the mode the umask gives); where the
// owner cannot be carried over, the document is written over fileName in place. When anything fails, the temporary file and fileName are removed and an Exception
// naming fileName is raised.
void jqWriteExportDocument(const QString& fileName,
                           const std::function<void(const QString& tempPath)>& write);

// The same for a document held in bytes.
void jqWriteExportDocument(const QString& fileName, const QByteArray& document);

// Opens a saved document with the desktop's program for it; when none can be started, says so
// in a message (the document stays saved).
void jqOpenExportedFile(const QString& fileName);

}  // namespace quarnel
