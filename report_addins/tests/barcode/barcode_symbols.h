#pragma once
// The barcode symbols the read-back tests draw, and how they are read back: zbarimg over many
// pictures in one run, and the bars and spaces of a row of pixels against the pattern.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>
#include <numeric>

#include "report_addins/barcode/barcode.h"

namespace quarnel::test {

struct Symbol {
  const char* name;
  TjqBarcodeType type;
  const char* code;
  quint8 check;
  const char* read;  // what zbarimg prints; nullptr where zbar has no reader
};

// Check characters as the object sets them: on by default, off where the row says 0.
inline const Symbol kSymbols[] = {
    {"2 of 5 interleaved", bcCode_2_5_interleaved, "12345678", 1, "12345678"},
    {"2 of 5 industrial", bcCode_2_5_industrial, "1234", 1, nullptr},
    {"2 of 5 matrix", bcCode_2_5_matrix, "1234", 1, nullptr},
    {"Code 39", bcCode39, "ABC123", 1, "ABC123$"},
    {"Code 39 without check", bcCode39, "ABC123", 0, "ABC123"},
    // zbar prints Code 39 without full-ASCII decoding: the shift shows as it is.
    {"Code 39 extended", bcCode39Extended, "Ab1", 1, "A+B1K"},
    {"Code 128 A", bcCode128A, "ABC-12", 1, "ABC-12"},
    {"Code 128 B", bcCode128B, "Hello128", 1, "Hello128"},
    {"Code 128 C", bcCode128C, "123456", 1, "123456"},
    {"Code 93", bcCode93, "TEST93", 1, "TEST93"},
    {"Code 93 extended", bcCode93Extended, "Hi!", 1, "Hi!"},
    {"MSI", bcCodeMSI, "1234", 1, nullptr},
    {"PostNet", bcCodePostNet, "12345", 1, nullptr},
    {"Codabar", bcCodeCodabar, "40156", 1, "A40156B"},
    {"EAN-8", bcCodeEAN8, "9638507", 1, "96385074"},
    {"EAN-13", bcCodeEAN13, "400638133393", 1, "4006381333931"},
    {"UPC-A", bcCodeUPC_A, "036000291452", 1, "036000291452"},
    {"UPC-E0", bcCodeUPC_E0, "4252614", 0, "04252614"},
    {"UPC-E1", bcCodeUPC_E1, "4252610", 0, nullptr},
    {"UPC Supp2", bcCodeUPC_Supp2, "12", 1, nullptr},
    {"UPC Supp5", bcCodeUPC_Supp5, "52495", 1, nullptr},
    {"EAN-128 A", bcCodeEAN128A, "12345", 1, "123457"},
    {"EAN-128 B", bcCodeEAN128B, "12345", 1, "123457"},
    {"EAN-128 C", bcCodeEAN128C, "0112345678901231", 0, "0112345678901231"},
};
constexpr int kSymbolCount = int(std::size(kSymbols));

// The element widths in modules of a symbol as the object configures its generator.
inline QList<int> ElementWidths(const Symbol& s) {
  TjqBarcode bc;
  bc.SetTyp(s.type);
  bc.SetText(QString::fromLatin1(s.code));
  bc.SetChecksum(s.check != 0);
  QList<int> widths;
  for (QChar c : bc.BuildPattern()) {
    const ushort u = c.unicode();
    widths << 1 + (u >= 'A' ? u - 'A' : u >= '5' ? u - '5' : u - '0');
  }
  return widths;
}

// The dark and light runs of one row between its first and its last dark pixel.
inline QList<int> Runs(const QImage& gray, const QRect& cell, int y) {
  QList<int> runs;
  const uchar* line = gray.constScanLine(y);
  int first = -1, last = -1;
  for (int x = cell.left(); x <= cell.right(); ++x) {
    if (line[x] < 128) {
      if (first < 0) first = x;
      last = x;
    }
  }
  if (first < 0) return runs;
  bool dark = true;
  int length = 0;
  for (int x = first; x <= last; ++x) {
    if ((line[x] < 128) == dark) {
      ++length;
    } else {
      runs << length;
      dark = !dark;
      length = 1;
    }
  }
  runs << length;
  return runs;
}

// Empty when some row of the cell shows exactly the pattern, every module the same whole number
// of pixels (*module, when given, becomes that number); otherwise what the middle row shows.
// A space that ends the pattern cannot be seen against the white around it.
inline QString CheckModules(const QImage& gray, const QRect& cell, QList<int> widths,
                            int* module = nullptr) {
  if (widths.size() % 2 == 0) widths.removeLast();
  const int modules = std::accumulate(widths.begin(), widths.end(), 0);
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    const QList<int> runs = Runs(gray, cell, y);
    if (runs.size() != widths.size()) continue;
    const int total = std::accumulate(runs.begin(), runs.end(), 0);
    if (total % modules != 0) continue;
    const int m = total / modules;
    bool same = true;
    for (qsizetype i = 0; i < runs.size() && same; ++i) same = runs[i] == widths[i] * m;
    if (!same) continue;
    if (module) *module = m;
    return QString();
  }
  QStringList shown;
  for (int run : Runs(gray, cell, cell.center().y())) shown << QString::number(run);
  return QStringLiteral("no row with the pattern; the middle row: ") + shown.join(u' ');
}

// Runs zbarimg once over every file, with its decoders' options; the texts it read, by file.
inline std::map<QString, QStringList> ZbarRead(
    const QStringList& files,
    const QStringList& options = {QStringLiteral("-Supca.enable"),
                                  QStringLiteral("-Supce.enable")}) {
  QProcess zbar;
  zbar.start(QStringLiteral("zbarimg"),
             QStringList{QStringLiteral("--xml"), QStringLiteral("-q")} + options + files);
  zbar.waitForFinished(120000);
  std::map<QString, QStringList> read;
  QXmlStreamReader xml(zbar.readAllStandardOutput());
  QString source;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"source") {
      source = xml.attributes().value(QStringLiteral("href")).toString();
    } else if (xml.name() == u"data") {
      const bool base64 = xml.attributes().value(QStringLiteral("format")) == u"base64";
      const QString text = xml.readElementText();
      read[source] << (base64 ? QString::fromUtf8(QByteArray::fromBase64(text.toLatin1())) : text);
    }
  }
  return read;
}

}  // namespace quarnel::test
