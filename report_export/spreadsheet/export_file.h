#pragma once
// The document writers (spreadsheets, the table RTF, page images, the printer text's final
// form) write each file whole or not at all: into a temporary file beside it, put in its place
// only when the document is complete, so a failed write leaves an existing file as it was.
#include <QByteArray>
#include <QString>
#include <functional>

namespace quarnel {

// Calls write with the path of a new temporary file in fileName's folder, then puts it in
// fileName's place with fileName's mode and owner (a new file: the mode the umask gives); where
// the owner cannot be carried over, the finished document is written over fileName in place.
// When anything fails, the temporary file is removed, fileName stays as it was and an
// Exception naming fileName is raised.
void jqWriteExportDocument(const QString& fileName,
                           const std::function<void(const QString& tempPath)>& write);

// The same for a document held in bytes.
void jqWriteExportDocument(const QString& fileName, const QByteArray& document);

// Opens a saved document with the desktop's program for it; when none can be started, says so
// in a message (the document stays saved).
void jqOpenExportedFile(const QString& fileName);

}  // namespace quarnel
