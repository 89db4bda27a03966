// The real program on a private X server exports a previewed report as a user does: the preview's
// save dialog, the file type, the name, the filter's options dialog; the files are read back by
// LibreOffice. The report is of the kinds users export (a right-aligned column near the paper's
// edge, a caption turned 90° beside a number, a picture inside an unfilled frame, rich text).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

#include "app/tests/shell/user_report.h"
#include "app/tests/shell/x_server.h"
#include "tests/common/soffice.h"

namespace quarnel::test {
namespace {

const QString kPreviewTitle = QStringLiteral("Предварительный просмотр");
const QString kBuildTitle = QStringLiteral("Подготовка отчета");

// Gives the window the keyboard and presses keys there.
void TypeInto(const TXServer& x, quint32 window, const QStringList& keys) {
  x.Tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
  x.Tool(QStringList{QStringLiteral("key")} + keys);
}

struct TExported {
  bool written = false;
  bool buildWindowSeen = false;  // the build's progress window showed during the export
};

// Saves the shown preview as the file type at typeIndex of the save dialog (0 is the prepared
// report) into target, which does not exist yet, answering the filter's options dialog (options)
// with Return; waits up to two minutes for the file (every writer puts it in place whole).
TExported ExportThroughTheDialog(const TXServer& x, quint32 preview, int typeIndex,
                                 const QString& options, const QString& target) {
  TExported result;
  TypeInto(x, preview, {QStringLiteral("ctrl+s")});
  const quint32 dialog = x.Window(QStringLiteral("Сохранить как"));
  EXPECT_NE(dialog, 0u) << "no save dialog";
  if (dialog == 0) return result;
  QStringList keys{QStringLiteral("Tab")};
  for (int i = 0; i < typeIndex; ++i) keys << QStringLiteral("Down");
  keys << QStringLiteral("shift+Tab");
  TypeInto(x, dialog, keys);
  x.Tool({QStringLiteral("type"), target});
  x.Tool({QStringLiteral("key"), QStringLiteral("Return")});
  const quint32 asked = x.Window(options);
  EXPECT_NE(asked, 0u) << "no options dialog «" << options.toStdString() << "»";
  if (asked == 0) return result;
  TypeInto(x, asked, {QStringLiteral("Return")});
  QElapsedTimer clock;
  clock.start();
  while (!QFileInfo::exists(target) && clock.elapsed() < 120000) {
    if (!x.Windows(kBuildTitle).isEmpty()) result.buildWindowSeen = true;
    QThread::msleep(50);
  }
  result.written = QFileInfo::exists(target);
  return result;
}

// The page count pdfinfo gives.
int PdfPages(const QString& pdf) {
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf});
  info.waitForFinished(60000);
  const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                         .match(QString::fromUtf8(info.readAllStandardOutput()));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The words pdftotext finds, each with its right edge (points).
std::vector<std::pair<QString, double>> PdfWords(const QString& pdf) {
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  text.waitForFinished(60000);
  static const QRegularExpression word(
      QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" "
                     "yMax=\"[\\d.]+\">([^<]*)</word>"));
  std::vector<std::pair<QString, double>> words;
  for (auto it = word.globalMatch(QString::fromUtf8(text.readAllStandardOutput())); it.hasNext();) {
    const auto m = it.next();
    words.push_back({m.captured(2), m.captured(1).toDouble()});
  }
  return words;
}

// The page text as pdftotext lays it out.
QString PdfText(const QString& pdf) {
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  text.waitForFinished(60000);
  return QString::fromUtf8(text.readAllStandardOutput());
}

// The save dialog's RTF writers that draw the page and three sheet writers, read by LibreOffice.
// The RTFs: one page a report page on A4, every amount once and whole on the paper (its column
// ends 16 pixels inside it), no turned caption joined to an amount, the summary's rich text
// there. The sheets: every amount and every caption in a cell of its own, and the rich text's
// words where the sheet writes rich text as text. The build's progress window never shows
// during an export.
TEST(ExportsX11, TheSaveDialogsFilesReadBackAsThePreviewShowsThem) {
  TXServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb and xdotool are needed: packages xvfb, xdotool";
  const QString folder = scratchDir();
  const TUserReport report = WriteUserReport(folder, QStringLiteral("orders"), 30);
  QProcess program;
  const quint32 main = x.StartMain(program, folder + QStringLiteral("/config"), {report.file});
  ASSERT_NE(main, 0u) << "the program did not start";
  const quint32 preview = x.Window(kPreviewTitle);
  ASSERT_NE(preview, 0u) << "the report was not previewed";

  // The file types as the save dialog lists them after the prepared report; the file takes the
  // type's extension.
  const struct Row {
    const char* name;
    int typeIndex;
    const char* options;
    bool sheet;
    bool richAsText;
  } rows[] = {
      {"enhanced.rtf", 7, "Экспорт в RTF", false, true},
      {"table.rtf", 10, "Экспорт в RTF", false, true},
      {"layout.xlsx", 8, "Экспорт в Excel", true, true},
      {"xml.xls", 13, "Экспорт в Excel (XML)", true, true},
      {"latebound.xlsx", 15, "Экспорт в Excel", true, false},
  };
  QStringList rtfs, sheets;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString file = folder + QStringLiteral("/orders-") + QString::fromLatin1(row.name);
    (row.sheet ? sheets : rtfs) << file;
    const TExported done = ExportThroughTheDialog(x, preview, row.typeIndex,
                                                  QString::fromUtf8(row.options), file);
    ASSERT_TRUE(done.written) << "the export wrote no file";
    EXPECT_FALSE(done.buildWindowSeen) << "the export showed the build's progress window";
  }
  ASSERT_TRUE(x.CloseProgram(program, main)) << "the program still runs";

  const QStringList pdfs = ConvertToPdf(rtfs);
  ASSERT_EQ(pdfs.size(), rtfs.size());
  for (qsizetype i = 0; i < pdfs.size(); ++i) {
    SCOPED_TRACE(rtfs[i].toStdString());
    const QString text = PdfText(pdfs[i]);
    // The page footer says how many pages the preview has.
    const auto total = QRegularExpression(QStringLiteral("Страница 1 из (\\d+)")).match(text);
    ASSERT_TRUE(total.hasMatch()) << text.toStdString();
    EXPECT_EQ(PdfPages(pdfs[i]), total.captured(1).toInt());
    int amounts = 0, heads = 0;
    for (const auto& [word, right] : PdfWords(pdfs[i])) {
      EXPECT_LE(right, 595.3) << "off the A4 paper: " << word.toStdString();
      if (word == u"137,50") ++amounts;
      if (word == u"руб.") ++heads;
    }
    EXPECT_EQ(amounts, report.rows);
    EXPECT_EQ(heads, total.captured(1).toInt());
    for (int id = 1; id <= report.rows; ++id)
      EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("(^|\\s)%1 137,50").arg(id))), 1)
          << TUserReport::Amount(id).toStdString();
    // A turned caption never reads as part of a number ("№ 3 3 137,50").
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("№ ?\\d+ \\d+ 137,50"))));
    EXPECT_TRUE(text.simplified().contains(TUserReport::Note())) << text.toStdString();
  }

  const QStringList tables = ConvertToCsv(sheets);
  ASSERT_EQ(tables.size(), sheets.size());
  for (qsizetype i = 0; i < tables.size(); ++i) {
    SCOPED_TRACE(sheets[i].toStdString());
    QStringList cells;
    for (const QStringList& line : ParseCsv(tables[i])) cells << line;
    for (int id = 1; id <= report.rows; ++id) {
      EXPECT_EQ(cells.count(TUserReport::Amount(id).replace(u' ', QChar(0xA0))) +
                    cells.count(TUserReport::Amount(id)),
                1)
          << TUserReport::Amount(id).toStdString();
      EXPECT_EQ(cells.count(TUserReport::Caption(id)), 1) << TUserReport::Caption(id).toStdString();
    }
    const bool richAsText = std::find_if(std::begin(rows), std::end(rows), [&](const Row& row) {
                              return sheets[i].endsWith(QString::fromLatin1(row.name));
                            })->richAsText;
    if (richAsText) {
      EXPECT_EQ(cells.count(TUserReport::Note()), 1) << tables[i].toStdString();
    }
  }
}

}  // namespace
}  // namespace quarnel::test
