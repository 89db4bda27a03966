#pragma once
// The document writers (spreadsheets, the table RTF, page images, the printer text's final
// form) write each file whole or not at all: into a temporary file beside it, put in its place
// only when the document is complete, so a failed write leaves an existing file as it was.
#include <QByteArray>
#include <QString>
#include <functional>

namespace quarnel {

// Writes fileName whole through jqReplaceFile: write gets the path of a new temporary file in
// fileName's folder, which then takes fileName's place with fileName's mode and owner (a new
// file: the mode the umask gives). A target the user cannot write is refused before write runs;
// when anything fails, the temporary file is removed, fileName stays as it was and the
// exception names fileName with the system's reason.
void jqWriteExportDocument(const QString& fileName,
                           const std::function<void(const QString& tempPath)>& write);

// The same for a document held in bytes.
void jqWriteExportDocument(const QString& fileName, const QByteArray& document);

// Opens a saved document with the desktop's program for it; when none can be started, says so
// in a message (the document stays saved).
void jqOpenExportedFile(const QString& fileName);

}  // namespace quarnel
