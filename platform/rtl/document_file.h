#pragma once
// Document files the user opens (report forms, dictionaries, templates, prepared reports,
// connection lists) are looked at before anything opens them: a pipe or a device opened for
// reading can block for ever or never end, and every refusal names the file in Russian.
// Implemented beside the streams (streams.cpp).
#include <QString>
#include <memory>

#include "platform/rtl/streams.h"

namespace quarnel {

// No bound on the size beyond what the file system allows.
inline constexpr qint64 kAnyDocumentSize = -1;

// Raises EFOpenError naming fileName when it is missing, a folder, not a regular file (checked
// on the file a link names, without opening it), larger than maxSize bytes (when maxSize is not
// kAnyDocumentSize), or empty (unless allowEmpty).
void jqCheckDocumentFile(const QString& fileName, qint64 maxSize = kAnyDocumentSize,
                         bool allowEmpty = false);

// The checked file opened for reading, positioned at its start. It is read ahead in blocks as
// the reader goes, so that a value costs no system call and a file found damaged near its
// start is refused without its bulk ever being read. Raises EFOpenError naming the file when
// it cannot be opened; a read failure later raises EReadError.
std::unique_ptr<TStream> jqReadDocumentFile(const QString& fileName,
                                            qint64 maxSize = kAnyDocumentSize);

// A refusal of fileName: "Файл "name": reason." (reason given without a final full stop).
QString jqDocumentFileRefusal(const QString& fileName, const QString& reason);

}  // namespace quarnel
