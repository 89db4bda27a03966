#pragma once
// Shared set-up of the text export tests: the engine with the build and the export driver, a
// report over the sample database, a way to feed a filter memo lines directly (for the layout
// rules) and a way to export a prepared report through TjqReport::ExportTo (for whole files and
// the programs that read them).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <vector>

#include "engine/preview/export_filter.h"
#include "engine/tests/build/build/build_test_support.h"
#include "engine/views/line_view.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/streams.h"
#include "report_export/text/csv_export.h"
#include "report_export/text/text_export.h"
#include "tests/common/test_support.h"
#include "tests/common/python3.h"

namespace quarnel::test {

// One memo line as the engine hands it to OnText.
struct Line {
  QString text;
  int x = 0;
  int y = 0;
  TRect rect{};  // the draw rectangle; empty means (x, y, x + 100, y + 14)
  int frame = 0;
  int alignment = jqtaLeft;
  bool memo = true;  // false: a non-memo view (a check box's mark)
  int fontSize = 10;
  TColor fontColor = clBlack;
  quint8 fontStyle = 0;  // platform style bits
};
using Page = std::vector<Line>;

inline QString ScratchFile(const QString& name) { return QDir(scratchDir()).filePath(name); }

// The output of a program that reads what we wrote; fails the test naming the package that
// brings the program when it is missing.
struct Checked {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};
inline Checked RunChecker(const QString& program, const QStringList& args,
                          const char* debianPackage, const QByteArray& input = {}) {
  Checked result;
  if (QStandardPaths::findExecutable(program).isEmpty()) {
    ADD_FAILURE() << program.toStdString() << " is missing: install the Debian package "
                  << debianPackage;
    return result;
  }
  QProcess p;
  p.start(program, args);
  if (!input.isEmpty()) p.write(input);
  p.closeWriteChannel();
  // A bound only a fault reaches: LibreOffice making its profile on a loaded machine takes
  // minutes, and a program still running has no exit code to answer.
  if (!p.waitForFinished(300000)) {
    ADD_FAILURE() << program.toStdString() << " did not finish within five minutes";
    p.kill();
    p.waitForFinished();
    return result;
  }
  result.exitCode = p.exitCode();
  result.out = p.readAllStandardOutput();
  result.err = p.readAllStandardError();
  return result;
}

class TextExportTest : public BuildTest {
 protected:
  TextExportTest() { jqRegisterExportDriver(); }

  // Runs a whole document through the filter as the engine would, the pages' lines in order,
  // and answers the bytes written.
  QByteArray Run(TjqExportFilter& filter, const std::vector<Page>& pages,
                 const QString& fileName = QStringLiteral("out.txt")) {
    TMemoryStream out;
    filter.OutputStream = &out;
    filter.ExportFileName = ScratchFile(fileName);
    filter.OnBeginDoc();
    for (const Page& page : pages) {
      filter.OnBeginPage();
      for (const Line& line : page) Feed(filter, line);
      filter.OnEndPage();
    }
    filter.OnEndDoc();
    filter.OutputStream = nullptr;
    return out.Bytes();
  }

  void Feed(TjqExportFilter& filter, const Line& line) {
    const TRect rect = line.rect.Width() || line.rect.Height()
                           ? line.rect
                           : TRect(line.x, line.y, line.x + 100, line.y + 14);
    if (!line.memo) {
      filter.OnText(rect, line.x, &checkMark, line.frame, line.text, line.y);
      return;
    }
    memo.Alignment = line.alignment;
    memo.Font.SetSize(line.fontSize);
    memo.Font.SetColor(line.fontColor);
    memo.Font.SetStyle(line.fontStyle);
    filter.OnText(rect, line.x, &memo, line.frame, line.text, line.y);
  }

  // Exports the prepared pages of the report through the engine into a scratch file.
  QByteArray Export(TjqExportFilter& filter, const QString& fileName) {
    const QString path = ScratchFile(fileName);
    report->ExportTo(&filter, path);
    return FileBytes(path);
  }

  // The report exported by the CSV filter into a scratch file and read back by python's csv
  // module: per row (a blank one too), its fields that are not blank, trimmed.
  std::vector<QStringList> ExportedCsvFields(const QString& fileName) {
    TjqCSVExport filter;
    filter.ShowDialog = false;
    const QString csv = ScratchFile(fileName);
    report->ExportTo(&filter, csv);
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], encoding='cp1251', newline='') as f:\n"
        "    print(json.dumps([[c.strip() for c in r if c.strip()] for r in "
        "csv.reader(f, delimiter=';')]))\n");
    const Checked python =
        RunChecker(Python3(), {QStringLiteral("-c"), script, csv}, "python3");
    std::vector<QStringList> rows;
    if (python.exitCode != 0) {
      ADD_FAILURE() << python.err.toStdString();
      return rows;
    }
    for (const auto& row : QJsonDocument::fromJson(python.out).array()) {
      QStringList fields;
      for (const auto& f : row.toArray()) fields << f.toString();
      rows.push_back(fields);
    }
    return rows;
  }

  // A list report over the sample database: a title, then per customer row its id, name and
  // city, each in a memo of the data band; the query decides the rows.
  void BuildCustomerList(const QString& sql) {
    AddQuery(QStringLiteral("Q"), QStringLiteral("DS"), sql);
    TjqPage* page = AddPage();
    AddBand(page, btReportTitle, QStringLiteral("Title1"), 20, 30);
    AddMemo(page, QStringLiteral("Title"), 20, 24, 400, 18, QStringLiteral("Клиенты & заказы"));
    AddBand(page, btMasterData, QStringLiteral("Data1"), 60, 18, QStringLiteral("DS"));
    AddMemo(page, QStringLiteral("Id"), 20, 60, 60, 18, QStringLiteral("[Q.customer_id]"));
    AddMemo(page, QStringLiteral("Name"), 140, 60, 260, 18, QStringLiteral("[Q.name]"));
    AddMemo(page, QStringLiteral("City"), 420, 60, 200, 18, QStringLiteral("[Q.city]"));
    ASSERT_TRUE(report->PrepareReport());
  }

  TjqMemoView memo;
  TjqLineView checkMark;
};

}  // namespace quarnel::test
