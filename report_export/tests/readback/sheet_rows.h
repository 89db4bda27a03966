#pragma once
// Rows of the prepared pages against the rows a reader shows of an export: the memo texts of
// one top on a page, left to right, must stand whole and in that order on one line (a sheet row
// as LibreOffice writes it to CSV, a line of text), and the rows in the order of the pages.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <map>
#include <vector>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/views/memo_view.h"
#include "platform/rtl/codepages.h"
#include "report_export/tests/every_filter.h"
#include "tests/common/python3.h"

namespace quarnel::test {

// Texts compare whatever the reader's separators: blanks (no-break ones too, which printers
// get as plain ones), digit group and decimal signs go, and so does the character of code 1
// that memo lines may carry as a mark and every filter drops. A digit cut off still shows: the
// row's text is then no part of the line.
inline QString ReadBackText(QString text) {
  text.removeIf([](QChar ch) { return ch.isSpace() || ch == u',' || ch == u'.' || ch == QChar(1); });
  return text;
}

// The rows of the prepared pages: the texts of the memos of one top, left to right.
inline std::vector<QStringList> PreparedMemoRows(TjqReport& report) {
  std::vector<QStringList> rows;
  TjqEMFPages& pages = *report.PreparedPages;
  for (int i = 0; i < pages.Count(); ++i) {
    pages.RebuildPage(i);
    std::map<int, std::map<int, QString>> byTop;
    for (const auto& v : pages.Pages(i).Page->ObjectList) {
      const QString text = v->Memo.Text().trimmed();
      if (dynamic_cast<TjqMemoView*>(v.get()) && !text.isEmpty()) byTop[v->Top][v->Left] = text;
    }
    pages.Pages(i).Page.reset();
    for (const auto& [top, cells] : byTop) {
      QStringList row;
      for (const auto& [left, text] : cells) row << ReadBackText(text);
      rows.push_back(row);
    }
  }
  return rows;
}

// Whether the line holds the row's texts in order, each whole.
inline bool LineHolds(const QString& line, const QStringList& row) {
  const QString normal = ReadBackText(line);
  qsizetype at = 0;
  for (const QString& text : row) {
    at = normal.indexOf(text, at);
    if (at < 0) return false;
    at += text.size();
  }
  return true;
}

// The rows no line holds; with inOrder, each row is looked for from the line of the row before
// it on, so that rows out of their order count as not read.
inline std::vector<QStringList> UnreadRows(const QStringList& lines,
                                           const std::vector<QStringList>& rows, bool inOrder) {
  std::vector<QStringList> unread;
  qsizetype from = 0;
  for (const QStringList& row : rows) {
    qsizetype found = -1;
    for (qsizetype l = inOrder ? from : 0; l < lines.size() && found < 0; ++l)
      if (LineHolds(lines[l], row)) found = l;
    if (found < 0)
      unread.push_back(row);
    else
      from = found;
  }
  return unread;
}

// The rows of exported CSV (kind "csv") or HTML files ("html") as python's readers see them,
// file by file in the order given: one row a line, cells joined by tabs. One python run reads
// every file.
inline std::vector<QStringList> PythonRows(const std::vector<std::pair<QString, QString>>& files) {
  QStringList arguments{
      QStringLiteral(QUARNEL_SOURCE_DIR "/report_export/tests/readback/data/rows.py")};
  for (const auto& [kind, path] : files) arguments << kind << path;
  QProcess python;
  python.start(Python3(), arguments);
  EXPECT_TRUE(python.waitForFinished(120000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  std::vector<QStringList> rows(files.size());
  const QJsonArray read = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
  for (qsizetype i = 0; i < read.size() && size_t(i) < rows.size(); ++i)
    for (const QJsonValue& line : read[i].toArray()) rows[i] << line.toString();
  return rows;
}

inline QStringList PythonRows(const char* kind, const QString& path) {
  return PythonRows({{QLatin1String(kind), path}}).front();
}

// The lines of an exported text in code page 1251.
inline QStringList CodePageLines(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return DecodeCodePage(TCodePage::Cp1251, file.readAll()).split(QStringLiteral("\r\n"));
}

// The spreadsheet filters, quiet, each on one sheet: what LibreOffice reads back as one table.
struct SheetTarget {
  const char* name;
  const char* file;
  std::function<std::unique_ptr<TjqExportFilter>()> make;
};

inline std::vector<SheetTarget> SheetTargets() {
  return {
      {"type-library sheet", "typelib.xlsx", Quiet<TjqExcelExport>([](TjqExcelExport& f) {
         f.OpenAfterExport = false;
         f.BreakOnSheets = false;
       })},
      {"late-bound sheet", "latebound.xlsx",
       Quiet<TjqOLEExcelExport>([](TjqOLEExcelExport& f) { f.OpenExcelAfterExport = false; })},
      {"xml sheet", "xmlsheet.xls",
       Quiet<TjqXMLExcelExport>([](TjqXMLExcelExport& f) { f.OpenExcelAfterExport = false; })},
      {"block sheet with numbers", "block.xlsx", Quiet<TZkJqExcelExport>([](TZkJqExcelExport& f) {
         f.OpenAfterDone = false;
         f.TryToConvert = true;
       })},
  };
}

}  // namespace quarnel::test
