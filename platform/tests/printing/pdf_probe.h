#pragma once
// Reading printed PDFs back with poppler's pdfinfo and pdftotext, so that tests check jobs the
// way another program sees them.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

namespace quarnel::test {

struct PdfPage {
  double Width = 0;  // points
  double Height = 0;
  int Rotation = 0;
};

inline QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Asked once per program: every printing test asks.
inline bool PopplerAvailable() {
  static const bool available = [] {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {QStringLiteral("-v")});
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit;
  }();
  return available;
}

// Every page's size and rotation; empty when the file is no readable PDF. One pdfinfo run gives
// the count and every page (a last page past the end is the last one).
inline std::vector<PdfPage> PdfPages(const QString& file) {
  const QString detail =
      RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1000000"), file});
  const QRegularExpressionMatch count =
      QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
          .match(detail);
  if (!count.hasMatch()) return {};
  const int pages = count.captured(1).toInt();
  std::vector<PdfPage> result(pages);
  const QRegularExpression size(
      QStringLiteral("^Page\\s+(\\d+) size:\\s+([\\d.]+) x ([\\d.]+) pts"),
      QRegularExpression::MultilineOption);
  for (auto it = size.globalMatch(detail); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const int index = m.captured(1).toInt() - 1;
    if (index < 0 || index >= pages) continue;
    result[index].Width = m.captured(2).toDouble();
    result[index].Height = m.captured(3).toDouble();
  }
  const QRegularExpression rot(QStringLiteral("^Page\\s+(\\d+) rot:\\s+(\\d+)"),
                               QRegularExpression::MultilineOption);
  for (auto it = rot.globalMatch(detail); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const int index = m.captured(1).toInt() - 1;
    if (index >= 0 && index < pages) result[index].Rotation = m.captured(2).toInt();
  }
  return result;
}

// The text of every page, trimmed.
inline QStringList PdfPageTexts(const QString& file) {
  const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
  QStringList pages = text.split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  for (QString& page : pages) page = page.simplified();
  return pages;
}

// Points to millimetres.
inline double PointsToMm(double points) { return points * 25.4 / 72.0; }

}  // namespace quarnel::test
