#pragma once
// The document writers (spreadsheets, the table RTF, page images, the printer text's final
// form) write each file whole or not at all: into a temporary file beside it, put in its place
// only when the document is complete, so a failed write leaves an existing file as it was.
#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/spreadsheet/workbook.h"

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

// Files an export makes besides its document (page images, pictures of an HTML page) that take
// their names only when the export ends well: each is written into a hidden folder beside them,
// and Commit puts every one in its place (keeping the mode and owner of a file it replaces). Freed
// without Commit, it removes the folder and all in it: a cancelled or failed export leaves the
// files of an earlier one as they were. Holds no list of the files, whatever their number.
class TjqAsideFiles final {
 public:
  // The folder the files are meant for; the hidden folder is made in it at once, so a folder
  // that takes no new file is refused before anything is written (EFCreateError).
  explicit TjqAsideFiles(const QString& folder);
  ~TjqAsideFiles();
  TjqAsideFiles(const TjqAsideFiles&) = delete;
  TjqAsideFiles& operator=(const TjqAsideFiles&) = delete;

  // Writes the file of this name (no folder part) aside; a second write of a name replaces it.
  void Write(const QString& name, const QByteArray& bytes);
  // Names every file written; the hidden folder is gone afterwards.
  void Commit();

 private:
  QString folder_;
  QString aside_;
};

// The refusal of a report that a sheet cannot hold, given before anything is written: the rows
// or columns it needs beyond a sheet's, what a sheet holds, and what to export instead (advice,
// a sentence).
ESpreadsheetError jqSheetTooSmall(qint64 rows, qint64 columns, const QString& advice);

// Opens a saved document with the desktop's program for it; when none can be started, says so
// in a message (the document stays saved).
// More sheets than this and the user is asked before the workbook is opened: a spreadsheet
// program grows by every sheet it opens, to gigabytes at a sheet per page of a long report.
inline constexpr int jqManySheets = 256;
void jqOpenExportedFile(const QString& fileName, int sheets = 1);

}  // namespace quarnel
