#pragma once
// A report form encoder of the tests' own, written from the byte layout of the form stream and
// kept apart from the program's writer: the tests make forms the writer would never produce
// (values out of range, thousands of pages and bands, links that come round) and damage the
// files the program wrote at the places this layout names. Texts are written as Latin-1, which
// the form's code page reads alike for the names the tests use.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <vector>

namespace quarnel::test {

// Little-endian bytes in the encodings of report streams.
class FormBytes {
 public:
  explicit FormBytes(qint64 base = 0) : base_(base) {}

  void U8(int v) { bytes_.append(char(quint8(v))); }
  void U16(int v) { Raw<quint16>(quint16(v)); }
  void I32(qint32 v) { Raw<qint32>(v); }
  void F64(double v) { Raw<double>(v); }
  // A stream string: 16-bit length, the bytes, a byte 0.
  void Str(const QString& text) {
    const QByteArray b = text.toLatin1();
    U16(int(b.size()));
    bytes_.append(b);
    U8(0);
  }
  // A stream string list: 16-bit count, each line as length and bytes followed by 13, or by 0
  // after the last; an empty list is the count 0 and a byte 0.
  void List(const QStringList& lines) {
    U16(int(lines.size()));
    if (lines.isEmpty()) {
      U8(0);
      return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QByteArray b = lines[i].toLatin1();
      U16(int(b.size()));
      bytes_.append(b);
      U8(i + 1 < lines.size() ? 13 : 0);
    }
  }
  // A report information text: 16-bit length and the bytes, nothing after them.
  void InfoText(const QString& text) {
    const QByteArray b = text.toLatin1();
    U16(int(b.size()));
    bytes_.append(b);
  }
  void Bytes(const QByteArray& b) { bytes_.append(b); }
  // The position in the whole stream that the next byte takes.
  qint64 Position() const { return base_ + bytes_.size(); }
  // Writes a 32-bit value over the bytes at a stream position written before.
  void PatchI32(qint64 position, qint32 v) {
    qToLittleEndian(v, bytes_.data() + (position - base_));
  }
  const QByteArray& Data() const { return bytes_; }

 private:
  template <typename T>
  void Raw(T v) {
    char b[sizeof(T)];
    qToLittleEndian(v, b);
    bytes_.append(b, sizeof(T));
  }
  qint64 base_;
  QByteArray bytes_;
};

// Object type codes and record markers of the form stream.
enum : int { kMemo = 0, kPicture = 1, kBand = 2, kSubReport = 3, kLine = 4, kAddIn = 10 };
enum : int { kPageMark = 255, kDictionaryMark = 254, kInfoMark = 252 };

// One object: the common record, then its class's own record (written by the caller's bytes).
struct EncodedView {
  int type = kMemo;
  QString className;  // type kAddIn only
  int page = 0;       // written as one byte
  QString name;
  int streamVersion = 2, subVersion = 0;
  qint32 left = 0, top = 0, width = 100, height = 20;
  int flags = 0, frameTyp = 0;
  qint32 frameWidth = 1, frameColor = 0;
  int frameStyle = 0;
  qint32 fillColor = 0x1FFFFFFF;
  qint32 format = 0;
  QString formatStr;
  QStringList memo, script;
  bool visible = true;
  int restrictions = 0;
  QString tag;
  qint32 gapX = 2, gapY = 1;
  int bandAlign = 0;
  QByteArray own;  // the class's record after the common one
  // Where in own a class record keeps the stream position of its own end (a picture's), or -1.
  int ownEndAt = -1;
};

// The class records of the engine's views.
struct MemoRecord {
  QString fontName = QStringLiteral("Arial");
  qint32 fontSize = 10;
  int fontStyle = 0;
  qint32 fontColor = 0, alignment = 0;
  int charset = 204;
  QString highlight;
  qint32 lineSpacing = 2, charSpacing = 0;
  QByteArray Bytes() const {
    FormBytes b;
    b.Str(fontName);
    b.I32(fontSize);
    b.U16(fontStyle);
    b.I32(fontColor);
    b.I32(alignment);
    b.U16(charset);
    b.U16(2);
    b.I32(0);
    b.I32(0xFFFFFF);
    b.Str(highlight);
    b.I32(lineSpacing);
    b.I32(charSpacing);
    return b.Data();
  }
};

struct BandRecord {
  QString childBand, master;
  qint32 columns = 1, columnWidth = 200, columnGap = 20, newColumnAfter = 1;
  QByteArray Bytes() const {
    FormBytes b;
    b.Str(childBand);
    b.I32(columns);
    b.I32(columnWidth);
    b.I32(columnGap);
    b.I32(newColumnAfter);
    b.Str(master);
    return b.Data();
  }
};

inline QByteArray SubReportRecord(qint32 pageIndex) {
  FormBytes b;
  b.I32(pageIndex);
  return b.Data();
}

struct EncodedPage {
  QString name;
  qint32 paperSize = 9, paperWidth = 2100, paperHeight = 2970;  // A4
  qint32 margins[4] = {20, 20, 20, 20};
  int orientation = 0;
  qint32 bin = 0xFFFF;  // the printer's default source
  bool printToPrevPage = false, withinMargins = false;
  qint32 columnCount = 1, columnGap = 0;
  int pageKind = 0;
  int borderStyle = 2;
  QString caption;
  qint32 formColor = 0, formLeft = 0, formTop = 0, formWidth = 300, formHeight = 200;
  int formPosition = 0;
  QStringList script;
};

// A whole report form of the current version (25).
class FormEncoder {
 public:
  std::vector<EncodedPage> pages;
  std::vector<EncodedView> views;
  // Dictionary lists as name, value pairs.
  std::vector<std::pair<QString, QString>> variables, fieldAliases, sourceAliases;
  bool buildInTwoPasses = false;

  EncodedPage& AddPage(const QString& name) {
    pages.push_back(EncodedPage());
    pages.back().name = name;
    return pages.back();
  }
  EncodedView& Add(EncodedView view) {
    views.push_back(std::move(view));
    return views.back();
  }
  EncodedView& Band(int page, const QString& name, int bandType, qint32 top, qint32 height,
                    const BandRecord& record = BandRecord(), const QString& dataSource = {}) {
    EncodedView v;
    v.type = kBand;
    v.page = page;
    v.name = name;
    v.subVersion = 1;
    v.frameTyp = bandType;
    v.left = 0;
    v.top = top;
    v.width = 700;
    v.height = height;
    v.formatStr = dataSource;
    v.own = record.Bytes();
    return Add(std::move(v));
  }
  EncodedView& Memo(int page, const QString& name, qint32 left, qint32 top, const QString& text,
                    const MemoRecord& record = MemoRecord()) {
    EncodedView v;
    v.page = page;
    v.name = name;
    v.left = left;
    v.top = top;
    v.width = 200;
    v.height = 18;
    v.flags = 2;
    v.memo = QStringList{text};
    v.own = record.Bytes();
    return Add(std::move(v));
  }
  EncodedView& SubReport(int page, const QString& name, qint32 top, qint32 pageIndex) {
    EncodedView v;
    v.type = kSubReport;
    v.page = page;
    v.name = name;
    v.left = 20;
    v.top = top;
    v.width = 300;
    v.height = 20;
    v.own = SubReportRecord(pageIndex);
    return Add(std::move(v));
  }

  // The form from its version byte to the end of its report information.
  QByteArray Form() const {
    FormBytes b;
    b.U8(25);
    WriteBody(b);
    WriteInfo(b);
    return b.Data();
  }

  // The body (printer header to dictionary) as it stands from position base of its stream.
  QByteArray Body(qint64 base) const {
    FormBytes b(base);
    WriteBody(b);
    return b.Data();
  }

  static void WriteView(FormBytes& b, const EncodedView& v) {
    b.U8(v.type);
    if (v.type == kAddIn) b.Str(v.className);
    b.U8(v.page);
    const qint64 endAt = b.Position();
    b.I32(0);
    b.Str(v.name);
    b.U8(v.streamVersion);
    b.U8(v.subVersion);
    b.I32(v.left);
    b.I32(v.top);
    b.I32(v.width);
    b.I32(v.height);
    b.U16(v.flags);
    b.U16(v.frameTyp);
    b.I32(v.frameWidth);
    b.I32(v.frameColor);
    b.U16(v.frameStyle);
    b.I32(v.fillColor);
    b.I32(v.format);
    b.Str(v.formatStr);
    b.List(v.memo);
    b.List(v.script);
    b.U16(v.visible ? 0xFFFF : 0);
    b.U16(v.restrictions);
    b.Str(v.tag);
    b.I32(v.gapX);
    b.I32(v.gapY);
    if (v.streamVersion > 1) b.U8(v.bandAlign);
    const qint64 ownAt = b.Position();
    b.Bytes(v.own);
    if (v.ownEndAt >= 0) b.PatchI32(ownAt + v.ownEndAt, qint32(b.Position()));
    b.PatchI32(endAt, qint32(b.Position()));
  }

  static void WritePage(FormBytes& b, const EncodedPage& p) {
    b.U8(kPageMark);
    b.I32(-1);
    b.I32(p.paperSize);
    b.I32(p.paperWidth);
    b.I32(p.paperHeight);
    for (qint32 m : p.margins) b.I32(m);
    b.U8(p.orientation);
    b.I32(p.bin);
    b.U16(p.printToPrevPage ? 0xFFFF : 0);
    b.U16(p.withinMargins ? 0xFFFF : 0);
    b.I32(p.columnCount);
    b.I32(p.columnGap);
    b.U8(p.pageKind);
    b.Str(p.name);
    b.U8(p.borderStyle);
    b.Str(p.caption);
    b.I32(p.formColor);
    b.I32(p.formLeft);
    b.I32(p.formTop);
    b.I32(p.formWidth);
    b.I32(p.formHeight);
    b.U8(p.formPosition);
    b.List(p.script);
  }

  // The dictionary block: marker -2 and the three lists.
  static void WriteDictionary(FormBytes& b,
                              const std::vector<std::vector<std::pair<QString, QString>>>& lists) {
    b.U16(0xFFFE);
    for (const auto& list : lists) {
      b.I32(qint32(list.size()));
      for (const auto& [name, value] : list) {
        b.Str(name);
        b.Str(value);
      }
    }
  }

 private:
  void WriteBody(FormBytes& b) const {
    b.U16(0);
    b.U16(buildInTwoPasses ? 0xFFFF : 0);
    b.Str(QStringLiteral("\x01"));  // the virtual printer
    for (const EncodedPage& p : pages) WritePage(b, p);
    for (const EncodedView& v : views) WriteView(b, v);
    b.U8(kDictionaryMark);
    WriteDictionary(b, {variables, fieldAliases, sourceAliases});
  }
  static void WriteInfo(FormBytes& b) {
    b.U8(kInfoMark);
    for (int i = 0; i < 8; ++i) b.InfoText(QString());
    b.U8(88);
    b.U8(0);
    b.F64(46000.0);
    b.F64(46000.0);
  }
};

}  // namespace quarnel::test
