#include "platform/spreadsheet/xlsx_stream.h"

#include <fcntl.h>
#include <unistd.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <cerrno>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/rtl/file_replacement.h"
#include "platform/rtl/xml_text.h"
#include "platform/spreadsheet/scratch.h"
#include "platform/spreadsheet/workbook.h"

namespace quarnel {

namespace {

constexpr qint64 kBuffered = 256 * 1024;
constexpr quint32 kZip32Limit = 0xFFFFFFFFu;
// The format holds at most 1023 manual breaks; later pages break by size.
constexpr size_t kMaxBreaks = 1023;
constexpr double kEmuPerPixel = 9525;
// ISA-L's level 1: about four times zlib's quickest level on a sheet's rows, which repeat
// themselves, and a little tighter.
constexpr int kLevel = 1;

const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kPackageRelNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";

void Put16(QByteArray& out, quint32 v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
void Put32(QByteArray& out, quint32 v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Put64(QByteArray& out, quint64 v) {
  Put32(out, quint32(v & 0xFFFFFFFFu));
  Put32(out, quint32(v >> 32));
}

// Writes text for XML at p, as AppendXml does, while it holds no surrogate pair: false at the
// first one, p then undefined. Room for 6 bytes a character ("&quot;") is the caller's.
bool WriteXml(char*& p, const QString& text) {
  // Line ends stand as they are; other control characters, which XML cannot carry, are left out.
  return jqWriteXmlText(p, text, [](char16_t u, char*& at) {
    if (u == u'\n' || u == u'\r') *at++ = char(u);
    return true;
  });
}

// Appends text for XML content and attributes: the special characters escaped, control
// characters that XML cannot carry left out.
void AppendXml(QByteArray& out, const QString& text) {
  // Straight into out, without a converted copy, while the text holds no surrogate pair.
  const qsizetype start = out.size();
  out.resize(start + text.size() * 6);
  char* p = out.data() + start;
  const bool paired = !WriteXml(p, text);
  if (!paired) {
    out.resize(p - out.constData());
    return;
  }
  out.resize(start);
  const QByteArray utf8 = text.toUtf8();
  const auto plain = [](char c) {
    return c != '&' && c != '<' && c != '>' && c != '"' &&
           (uchar(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r');
  };
  if (std::all_of(utf8.begin(), utf8.end(), plain)) {
    out += utf8;
    return;
  }
  for (const char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (plain(c)) out += c;
    }
  }
}

QByteArray Xml(const QString& text) {
  QByteArray out;
  AppendXml(out, text);
  return out;
}

// A sheet's rows as text, written straight into room kept at the end of the buffer: a row is
// dozens of small pieces, and each append of QByteArray's own takes its general insertion. The
// buffer holds what was written once Finish was called or the writer is gone.
class TRowsText {
 public:
  explicit TRowsText(QByteArray& out) : out_(out), used_(out.size()) {}
  ~TRowsText() { Finish(); }
  TRowsText(const TRowsText&) = delete;
  TRowsText& operator=(const TRowsText&) = delete;

  template <size_t N>
  TRowsText& operator<<(const char (&text)[N]) {
    Put(text, qsizetype(N - 1));
    return *this;
  }
  TRowsText& operator<<(char c) {
    Put(&c, 1);
    return *this;
  }
  TRowsText& operator<<(const QByteArray& bytes) {
    Put(bytes.constData(), bytes.size());
    return *this;
  }
  void Write(const char* data, int n) { Put(data, n); }
  // "C7" for row 7, column 3 (both within a sheet).
  void CellRef(int row, int col) {
    Room(16);
    char* p = Letters(at_ + used_, col);
    used_ = std::to_chars(p, p + 12, row).ptr - at_;
  }
  // A cell's start, '<c r="C7"' and its format's ' s="5"' when above 0: the row's digits (at
  // least 8 bytes of room) are made once a row, and the whole start written into room taken
  // once.
  void CellStart(int col, const char* rowDigits, int rowLength, int format) {
    Room(40);
    char* p = at_ + used_;
    std::memcpy(p, "<c r=\"", 6);
    p = Letters(p + 6, col);
    // A row has at most seven digits: eight bytes copied in one move, the room being there.
    std::memcpy(p, rowDigits, 8);
    p += rowLength;
    *p++ = '"';
    if (format > 0) {
      std::memcpy(p, " s=\"", 4);
      p = std::to_chars(p + 4, p + 16, format).ptr;
      *p++ = '"';
    }
    used_ = p - at_;
  }
  // The rest of a cell holding text, from after its start.
  void TextCellRest(const QString& text) {
    static constexpr char head[] = " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    static constexpr char tail[] = "</t></is></c>";
    Room(qsizetype(sizeof head + sizeof tail) + text.size() * 6);
    char* p = at_ + used_;
    std::memcpy(p, head, sizeof head - 1);
    p += sizeof head - 1;
    if (!WriteXml(p, text)) {
      // A surrogate pair: the general way.
      used_ += qsizetype(sizeof head - 1);
      Xml(text);
      *this << tail;
      return;
    }
    std::memcpy(p, tail, sizeof tail - 1);
    used_ = p + sizeof tail - 1 - at_;
  }
  void Xml(const QString& text) {
    Room(text.size() * 6);
    char* p = at_ + used_;
    if (WriteXml(p, text)) {
      used_ = p - at_;
      return;
    }
    Finish();
    AppendXml(out_, text);
    used_ = out_.size();
  }
  qsizetype Size() const { return used_; }
  // Cuts the buffer to what was written; writing may go on.
  void Finish() {
    if (out_.size() != used_) out_.resize(used_);
    room_ = 0;
  }
  // Forgets what was written, keeping the buffer's room.
  void Restart() {
    out_.resize(0);
    used_ = room_ = 0;
  }

 private:
  // A column's letters at p (room for three is the caller's); past them.
  static char* Letters(char* p, int col) {
    if (col <= 26) {
      *p = char('A' + col - 1);
      return p + 1;
    }
    char letters[4];
    int count = 0;
    for (; col > 0; col = (col - 1) / 26) letters[count++] = char('A' + (col - 1) % 26);
    while (count > 0) *p++ = letters[--count];
    return p;
  }
  void Room(qsizetype n) {
    if (used_ + n <= room_) return;
    out_.resize(std::max(used_ + n, used_ + used_ / 2 + 4096));
    at_ = out_.data();
    room_ = out_.size();
  }
  void Put(const char* data, qsizetype n) {
    if (n <= 0) return;
    Room(n);
    std::memcpy(at_ + used_, data, size_t(n));
    used_ += n;
  }
  QByteArray& out_;
  char* at_ = nullptr;
  qsizetype used_ = 0, room_ = 0;
};

QByteArray Num(double v) { return QByteArray::number(v, 'g', 15); }
QByteArray Int(qint64 v) { return QByteArray::number(v); }

QByteArray Rgb(TColor color) {
  const TColor rgb = ColorToRGB(color);
  const quint32 argb = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  return QByteArray::number(argb, 16).toUpper();
}

QByteArray BorderStyle(const TWbBorder& border) {
  const bool heavy = border.Weight == xlMedium || border.Weight == xlThick;
  switch (border.LineStyle) {
    case xlLineStyleNone: return {};
    case xlDash: return heavy ? "mediumDashed" : "dashed";
    case xlDot: return "dotted";
    case xlDashDot: return heavy ? "mediumDashDot" : "dashDot";
    case xlDashDotDot: return heavy ? "mediumDashDotDot" : "dashDotDot";
    case xlDouble: return "double";
    case xlSlantDashDot: return "slantDashDot";
    default:
      if (border.Weight == xlHairline) return "hair";
      if (border.Weight == xlMedium) return "medium";
      if (border.Weight == xlThick) return "thick";
      return "thin";
  }
}

QByteArray HAlign(int value) {
  switch (value) {
    case xlHAlignLeft: return "left";
    case xlHAlignCenter: return "center";
    case xlHAlignRight: return "right";
    case xlHAlignJustify: return "justify";
    default: return {};
  }
}

QByteArray VAlign(int value) {
  switch (value) {
    case xlVAlignTop: return "top";
    case xlVAlignCenter: return "center";
    case xlVAlignJustify: return "justify";
    default: return {};  // bottom, the format's default
  }
}

// Column widths in characters as the file stores them: with the cell's padding, in 1/256ths.
double StoredWidth(double characters) {
  if (characters <= 0) return 0;
  if (characters < 1) return std::floor(std::floor(characters * 12 + 0.5) / 7.0 * 256) / 256;
  return std::floor((std::floor(characters * 7 + 0.5) + 5) / 7.0 * 256) / 256;
}

// Pixels at 96 dpi as readers show them.
double ColumnPixels(const TWbSheet& sheet, int col) {
  const auto it = sheet.ColumnWidths().find(col);
  return WbColumnPixels(it != sheet.ColumnWidths().end() ? it->second : 8.43);
}

double RowPixels(const TWbSheet& sheet, int row) {
  const auto it = sheet.RowHeights().find(row);
  return std::floor((it != sheet.RowHeights().end() ? it->second : 15) * 4.0 / 3.0);
}

[[noreturn]] void ThrowErrno() { throw EOSError(errno ? errno : EIO); }

// How the bytes handed to TDeflater::Run end.
enum class TFlush {
  None,  // more follows
  Sync,  // on a byte boundary, in a block that is not the last
  Full,  // as Sync, and nothing after it refers back across
  Finish,  // the stream's last block
};

// A raw deflate compressor at the workbook's level, made once and reset for each stream: a
// sheet per page makes thousands of entries.
class TDeflater {
 public:
  TDeflater() = default;
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  void Start() {
    if (!levelBuffer_) {
      // Not cleared first: the compressor sets up what it reads, and clearing it (its fresh
      // pages faulted in) took about a fiftieth of a long list's sheet export.
      levelBuffer_ = std::make_unique_for_overwrite<uint8_t[]>(ISAL_DEF_LVL1_DEFAULT);
      isal_deflate_init(&z_);
      z_.level = kLevel;
      z_.level_buf = levelBuffer_.get();
      z_.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
      z_.gzip_flag = IGZIP_DEFLATE;
      return;
    }
    isal_deflate_reset(&z_);
  }
  // Feeds in with flush and hands what comes out to sink, in pieces.
  template <class Sink>
  void Run(const QByteArray& in, TFlush flush, Sink&& sink) {
    z_.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(in.constData()));
    z_.avail_in = uint32_t(in.size());
    z_.flush = flush == TFlush::Sync ? SYNC_FLUSH : flush == TFlush::Full ? FULL_FLUSH : NO_FLUSH;
    z_.end_of_stream = flush == TFlush::Finish;
    char chunk[65536];
    do {
      z_.next_out = reinterpret_cast<uint8_t*>(chunk);
      z_.avail_out = sizeof chunk;
      if (isal_deflate(&z_) != COMP_OK)
        throw ESpreadsheetError(QStringLiteral("The compressor failed"));
      const qint64 made = qint64(sizeof chunk) - z_.avail_out;
      if (made > 0) sink(QByteArray::fromRawData(chunk, int(made)));
    } while (z_.avail_out == 0 || z_.avail_in > 0 ||
             (flush == TFlush::Finish && z_.internal_state.state != ZSTATE_END));
  }

 private:
  std::unique_ptr<uint8_t[]> levelBuffer_;  // the level's tables; set once z_ is made
  isal_zstream z_{};
};

// The zip's check sum of bytes following those whose sum is crc.
quint32 Crc(quint32 crc, const QByteArray& bytes) {
  return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(bytes.constData()),
                         uint64_t(bytes.size()));
}

// A sheet's rows while it is open: in memory while they are few; past that deflated a few hundred
// kilobytes at a time into a scratch file, so that a long sheet is written to the disk and read
// back packed (its rows take about a tenth of their text) rather than as text. The packed rows
// end on a byte boundary in a block that is not the last, for TZipOut::WritePacked to put inside
// an entry.
class TPackedRows {
 public:
  explicit TPackedRows(const QString& folder) : packed_(folder) {}

  // The rows' text is written straight at the end of this, and Wrote told.
  QByteArray& Text() { return memory_; }
  void Wrote() {
    // The rows go to the compressor in pieces of more than kBuffered, not as they come (a page at
    // a time): it copies and looks back at each piece's start, and a page's rows in pieces of
    // their own cost it a third more.
    if (memory_.size() <= kBuffered) return;
    if (!packing_) {
      z_.Start();
      packing_ = true;
      crc_ = 0;
      size_ = 0;
    }
    Pack(memory_, TFlush::None);
    memory_.resize(0);
  }

  // Hands the rows to the entry: as text (plain), or packed with their check sum and length;
  // then empties the store.
  template <class Plain, class Packed>
  void Drain(Plain&& plain, Packed&& packed) {
    if (!packing_) {
      if (!memory_.isEmpty()) plain(memory_);
      memory_.resize(0);
      return;
    }
    Pack(memory_, TFlush::Sync);
    memory_.resize(0);
    packed(crc_, size_);
    packing_ = false;
  }
  // The packed bytes, in pieces (within the packed callback of Drain).
  template <class Sink>
  void DrainPacked(Sink&& sink) {
    packed_.Drain(sink);
  }

 private:
  void Pack(const QByteArray& in, TFlush flush) {
    crc_ = Crc(crc_, in);
    size_ += in.size();
    z_.Run(in, flush, [this](const QByteArray& piece) { packed_.Append(piece); });
  }

  QByteArray memory_;
  TScratch packed_;
  bool packing_ = false;
  TDeflater z_;
  quint32 crc_ = 0;
  qint64 size_ = 0;
};

// A zip archive written forwards: each entry is deflated as it comes, its sizes follow it in a
// data descriptor, and the directory, kept in a scratch file, goes at the end.
class TZipOut {
 public:
  TZipOut(const QString& path, const QString& folder) : directory_(folder) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                 0666);
    if (fd_ < 0) ThrowErrno();
  }
  ~TZipOut() {
    if (fd_ >= 0) ::close(fd_);
  }
  TZipOut(const TZipOut&) = delete;
  TZipOut& operator=(const TZipOut&) = delete;

  void Begin(const QByteArray& name) {
    Q_ASSERT(!inEntry_);
    name_ = name;
    start_ = offset_;
    QByteArray head;
    Put32(head, 0x04034b50);
    Put16(head, 20);
    Put16(head, kFlags);
    Put16(head, 8);
    Put16(head, 0);     // time
    Put16(head, 0x21);  // 1980-01-01
    Put32(head, 0);
    Put32(head, 0);
    Put32(head, 0);
    Put16(head, quint32(name.size()));
    Put16(head, 0);
    head += name;
    Raw(head);
    // One compressor for every entry, reset between them.
    z_.Start();
    inEntry_ = true;
    crc_ = 0;
    size_ = 0;
    packed_ = 0;
  }

  void Write(const QByteArray& bytes) {
    Q_ASSERT(inEntry_);
    crc_ = Crc(crc_, bytes);
    size_ += bytes.size();
    Deflate(bytes, TFlush::None);
  }

  // Bytes deflated elsewhere (ending on a byte boundary, in a block that is not the last, and
  // referring to nothing before them) into the entry: what was written before is flushed whole
  // so that nothing after them refers back across.
  template <class Source>
  void WritePacked(quint32 crc, qint64 size, Source&& source) {
    Q_ASSERT(inEntry_);
    Deflate(QByteArray(), TFlush::Full);
    source([this](const QByteArray& piece) {
      packed_ += piece.size();
      Raw(piece);
    });
    crc_ = quint32(crc32_combine(crc_, crc, z_off_t(size)));
    size_ += size;
  }

  void End() {
    Deflate(QByteArray(), TFlush::Finish);
    inEntry_ = false;
    if (size_ > kZip32Limit || packed_ > kZip32Limit || start_ > kZip32Limit)
      throw ESpreadsheetError(QStringLiteral("The workbook is larger than 4 GB: export fewer pages"));
    QByteArray tail;
    Put32(tail, 0x08074b50);
    Put32(tail, quint32(crc_));
    Put32(tail, quint32(packed_));
    Put32(tail, quint32(size_));
    Raw(tail);
    QByteArray record;
    Put32(record, 0x02014b50);
    Put16(record, 20);
    Put16(record, 20);
    Put16(record, kFlags);
    Put16(record, 8);
    Put16(record, 0);
    Put16(record, 0x21);
    Put32(record, quint32(crc_));
    Put32(record, quint32(packed_));
    Put32(record, quint32(size_));
    Put16(record, quint32(name_.size()));
    Put16(record, 0);
    Put16(record, 0);
    Put16(record, 0);
    Put16(record, 0);
    Put32(record, 0);
    Put32(record, quint32(start_));
    record += name_;
    directory_.Append(record);
    ++entries_;
  }

  void Entry(const QByteArray& name, const QByteArray& content) {
    Begin(name);
    Write(content);
    End();
  }

  // The directory and its end record (a zip64 end where the entries pass 65,535).
  void Finish() {
    const quint64 at = quint64(offset_);
    directory_.Drain([this](const QByteArray& piece) { Raw(piece); });
    const quint64 size = quint64(offset_) - at;
    if (at > kZip32Limit || size > kZip32Limit)
      throw ESpreadsheetError(QStringLiteral("The workbook is larger than 4 GB: export fewer pages"));
    QByteArray end;
    if (entries_ >= 0xFFFF) {
      const quint64 zip64At = quint64(offset_);
      Put32(end, 0x06064b50);
      Put64(end, 44);
      Put16(end, 45);
      Put16(end, 45);
      Put32(end, 0);
      Put32(end, 0);
      Put64(end, quint64(entries_));
      Put64(end, quint64(entries_));
      Put64(end, size);
      Put64(end, at);
      Put32(end, 0x07064b50);
      Put32(end, 0);
      Put64(end, zip64At);
      Put32(end, 1);
    }
    const quint32 count = quint32(std::min<qint64>(entries_, 0xFFFF));
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, count);
    Put16(end, count);
    Put32(end, quint32(size));
    Put32(end, quint32(at));
    Put16(end, 0);
    Raw(end);
    Flush();
    if (::fsync(fd_) != 0 && errno != EINVAL) ThrowErrno();
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) ThrowErrno();
  }

 private:
  static constexpr quint32 kFlags = 0x0808;  // sizes after the data; UTF-8 names

  void Deflate(const QByteArray& in, TFlush flush) {
    z_.Run(in, flush, [this](const QByteArray& piece) {
      packed_ += piece.size();
      Raw(piece);
    });
  }

  void Raw(const QByteArray& bytes) {
    pending_ += bytes;
    offset_ += bytes.size();
    if (pending_.size() >= kBuffered) Flush();
  }

  void Flush() {
    if (pending_.isEmpty()) return;
    if (!jqWriteAllBytes(fd_, pending_)) ThrowErrno();
    pending_.resize(0);  // its room stays for the next bytes
  }

  int fd_ = -1;
  QByteArray pending_;
  qint64 offset_ = 0;
  TScratch directory_;
  qint64 entries_ = 0;
  bool inEntry_ = false;
  TDeflater z_;
  quint32 crc_ = 0;
  qint64 size_ = 0, packed_ = 0, start_ = 0;
  QByteArray name_;
};

QByteArray StylesXml(const TWorkbook& book) {
  QByteArray numFmts, fonts, fills, borders, xfs;
  int customFormats = 0, solidFills = 0;
  for (int i = 0; i < book.FormatCount(); ++i) {
    const TWbFormat& f = book.Format(i);
    fonts += "<font>";
    if (f.Bold) fonts += "<b/>";
    if (f.Italic) fonts += "<i/>";
    if (f.StrikeOut) fonts += "<strike/>";
    if (f.Underline) fonts += "<u/>";
    fonts += "<sz val=\"" + Num(f.FontSize) + "\"/><color rgb=\"" + Rgb(f.FontColor) +
             "\"/><name val=\"" + Xml(f.FontName) + "\"/></font>";
    int fill = 0;
    if (f.Interior != clNone) {
      fill = 2 + solidFills++;
      fills += "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + Rgb(f.Interior) +
               "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
    }
    borders += "<border>";
    const struct {
      const char* tag;
      int edge;
    } sides[] = {{"left", xlEdgeLeft}, {"right", xlEdgeRight}, {"top", xlEdgeTop},
                 {"bottom", xlEdgeBottom}};
    for (const auto& side : sides) {
      const TWbBorder& b = f.Borders[side.edge - 7];
      const QByteArray style = BorderStyle(b);
      borders += QByteArray("<") + side.tag;
      if (style.isEmpty()) {
        borders += "/>";
      } else {
        borders += " style=\"" + style + "\"><color rgb=\"" + Rgb(b.Color) + "\"/></" +
                   side.tag + '>';
      }
    }
    borders += "<diagonal/></border>";
    int numFmt = 0;
    if (!f.NumberFormat.isEmpty()) {
      numFmt = 164 + customFormats++;
      numFmts += "<numFmt numFmtId=\"" + Int(numFmt) + "\" formatCode=\"" + Xml(f.NumberFormat) +
                 "\"/>";
    }
    xfs += "<xf numFmtId=\"" + Int(numFmt) + "\" fontId=\"" + Int(i) + "\" fillId=\"" + Int(fill) +
           "\" borderId=\"" + Int(i) + "\" xfId=\"0\"";
    if (i > 0) xfs += " applyFont=\"1\" applyBorder=\"1\" applyAlignment=\"1\"";
    if (numFmt) xfs += " applyNumberFormat=\"1\"";
    if (fill) xfs += " applyFill=\"1\"";
    QByteArray alignment;
    if (const QByteArray h = HAlign(f.HorizontalAlignment); !h.isEmpty())
      alignment += " horizontal=\"" + h + '"';
    if (const QByteArray v = VAlign(f.VerticalAlignment); !v.isEmpty())
      alignment += " vertical=\"" + v + '"';
    if (f.WrapText) alignment += " wrapText=\"1\"";
    // The file counts downward rotation from 91 to 180.
    if (f.Orientation > 0) alignment += " textRotation=\"" + Int(f.Orientation) + '"';
    if (f.Orientation < 0) alignment += " textRotation=\"" + Int(90 - f.Orientation) + '"';
    if (alignment.isEmpty()) {
      xfs += "/>";
    } else {
      xfs += "><alignment" + alignment + "/></xf>";
    }
  }
  QByteArray out = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
                   "<styleSheet xmlns=\"" + kMainNs + "\">";
  if (customFormats) out += "<numFmts count=\"" + Int(customFormats) + "\">" + numFmts + "</numFmts>";
  out += "<fonts count=\"" + Int(book.FormatCount()) + "\">" + fonts + "</fonts>";
  out += "<fills count=\"" + Int(2 + solidFills) +
         "\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
         "patternType=\"gray125\"/></fill>" +
         fills + "</fills>";
  out += "<borders count=\"" + Int(book.FormatCount()) + "\">" + borders + "</borders>";
  out += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
         "</cellStyleXfs>";
  out += "<cellXfs count=\"" + Int(book.FormatCount()) + "\">" + xfs + "</cellXfs>";
  out += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
         "</cellStyles></styleSheet>";
  return out;
}

QByteArray Png(const QImage& source) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage image = source;
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  image.save(&buffer, "PNG");
  return png;
}

}  // namespace

struct TXlsxStreamWriter::TState {
  TState(const TWorkbook& b, const QString& path)
      : book(b),
        folder(QFileInfo(path).absolutePath()),
        zip(path, folder),
        rows(folder),
        merges(folder),
        sheetList(folder) {}

  const TWorkbook& book;
  QString folder;
  TZipOut zip;
  TPackedRows rows;    // the open sheet's <row> elements
  TScratch merges;     // the open sheet's <mergeCell> elements
  TScratch sheetList;  // <sheet> elements of workbook.xml
  std::vector<bool> drawings;  // per sheet: whether it has pictures
  bool open = false;
  int lastRow = 0;  // of the open sheet
  qint64 mergeCount = 0;
  QByteArray text;     // room for the merged areas' text
  std::vector<int> rowNumbers;  // the rows a call writes, their room kept
  // The text of a row height. Rows of a list take a few heights by turns (a band's row, the
  // gap below it), page after page: the text of each of the last few is made once.
  const QByteArray& HeightText(double points) {
    for (const auto& [value, written] : heights)
      if (std::bit_cast<quint64>(value) == std::bit_cast<quint64>(points) && !written.isEmpty())
        return written;
    auto& slot = heights[nextHeight];
    nextHeight = (nextHeight + 1) % heights.size();
    slot = {points, Num(points)};
    return slot.second;
  }
  std::array<std::pair<double, QByteArray>, 8> heights{};  // empty texts: no height yet
  size_t nextHeight = 0;
  QByteArray anchors;  // the open sheet's pictures, as drawing anchors
  int pictures = 0;    // of the open sheet
  int media = 0;       // of the workbook
  bool closed = false;
};

TXlsxStreamWriter::TXlsxStreamWriter(const TWorkbook& book, const QString& path)
    : state_(std::make_unique<TState>(book, path)) {}

TXlsxStreamWriter::~TXlsxStreamWriter() = default;

int TXlsxStreamWriter::SheetCount() const { return int(state_->drawings.size()); }

void TXlsxStreamWriter::BeginSheet(const QString& name) {
  TState& s = *state_;
  Q_ASSERT(!s.open);
  s.drawings.push_back(false);
  const int n = SheetCount();
  s.sheetList.Append("<sheet name=\"" + Xml(name) + "\" sheetId=\"" + Int(n) + "\" r:id=\"rId" +
                     Int(n) + "\"/>");
  s.open = true;
  s.lastRow = 0;
  s.mergeCount = 0;
  s.anchors.clear();
  s.pictures = 0;
}

// The sheet's pictures are the workbook's last media files: its drawing's rels name them by
// number from media - pictures + 1 on.
void TXlsxStreamWriter::WriteRows(const TWbSheet& sheet) {
  TState& s = *state_;
  if (!s.open) throw ESpreadsheetError(QStringLiteral("No sheet was begun"));
  // The rows with a height and the rows with cells, each list in order already: merged.
  std::vector<int>& rows = s.rowNumbers;
  rows.clear();
  {
    auto h = sheet.RowHeights().begin();
    const auto hEnd = sheet.RowHeights().end();
    const auto add = [&rows](int row) {
      if (rows.empty() || rows.back() != row) rows.push_back(row);
    };
    for (const auto& [pos, cell] : sheet.CellMap()) {
      for (; h != hEnd && h->first <= pos.first; ++h) add(h->first);
      add(pos.first);
    }
    for (; h != hEnd; ++h) add(h->first);
  }
  if (!rows.empty() && rows.front() <= s.lastRow)
    throw ESpreadsheetError(
        QStringLiteral("Row %1 comes after row %2 was written").arg(rows.front()).arg(s.lastRow));
  // The rows' text, in a buffer kept from call to call.
  // The rows' text goes straight after the rows kept before it.
  QByteArray& out = s.rows.Text();
  auto cell = sheet.CellMap().begin();
  auto h = sheet.RowHeights().begin();
  {
    TRowsText text(out);
    for (const int row : rows) {
      char rowDigits[12] = {};
      const int rowLength = int(std::to_chars(rowDigits, rowDigits + sizeof rowDigits, row).ptr -
                                rowDigits);
      text << "<row r=\"";
      text.Write(rowDigits, rowLength);
      text << '"';
      while (h != sheet.RowHeights().end() && h->first < row) ++h;
      if (h != sheet.RowHeights().end() && h->first == row) {
        text << " ht=\"" << s.HeightText(h->second) << "\" customHeight=\"1\"";
      }
      text << '>';
      while (cell != sheet.CellMap().end() && cell->first.first < row) ++cell;
      for (; cell != sheet.CellMap().end() && cell->first.first == row; ++cell) {
        const TWbCell& c = cell->second;
        text.CellStart(cell->first.second, rowDigits, rowLength, c.Format);
        if (!c.HasValue) {
          text << "/>";
        } else if (c.IsNumber) {
          text << "><v>" << Num(c.Number) << "</v></c>";
        } else {
          if (c.Text.size() > 32767)
            throw ESpreadsheetError(
                QStringLiteral("The text of cell %1 is longer than 32767 characters")
                    .arg(WbCellName(row, cell->first.second)));
          text.TextCellRest(c.Text);
        }
      }
      text << "</row>";
      if (text.Size() > kBuffered) {
        text.Finish();
        s.rows.Wrote();
        text.Restart();  // keeps the room for the next rows
      }
    }
  }
  s.rows.Wrote();
  if (!rows.empty()) s.lastRow = rows.back();
  QByteArray& merges = s.text;
  merges.resize(0);
  {
    TRowsText text(merges);
    for (const TWbSheet::Merge& m : sheet.Merges()) {
      text << "<mergeCell ref=\"";
      text.CellRef(m.Row1, m.Col1);
      text << ':';
      text.CellRef(m.Row2, m.Col2);
      text << "\"/>";
      ++s.mergeCount;
    }
  }
  s.merges.Append(merges);
  for (const TWbPicture& picture : sheet.Pictures()) {
    if (picture.Image.isNull()) continue;
    // The anchor names the cells the picture's corners fall in, found from the widths and
    // heights the rows and columns have now.
    const auto walk = [](double offset, int from, const auto& pixels) {
      int at = from;
      while (offset > 0 && pixels(at) > 0 && offset >= pixels(at)) offset -= pixels(at++);
      return std::pair<int, double>(at, std::max(offset, 0.0));
    };
    const auto colPx = [&sheet](int c) { return ColumnPixels(sheet, c); };
    const auto rowPx = [&sheet](int r) { return RowPixels(sheet, r); };
    const double x = std::floor(picture.OffsetX * 96 / 72), y = std::floor(picture.OffsetY * 96 / 72);
    const double w = picture.Width * 96 / 72, h = picture.Height * 96 / 72;
    const auto [c1, x1] = walk(x, picture.Col, colPx);
    const auto [r1, y1] = walk(y, picture.Row, rowPx);
    const auto [c2, x2] = walk(x1 + w, c1, colPx);
    const auto [r2, y2] = walk(y1 + h, r1, rowPx);
    ++s.media;
    ++s.pictures;
    s.zip.Entry("xl/media/image" + Int(s.media) + ".png", Png(picture.Image));
    const auto corner = [](const char* tag, int col, double dx, int row, double dy) {
      return QByteArray("<xdr:") + tag + "><xdr:col>" + Int(col - 1) + "</xdr:col><xdr:colOff>" +
             Int(qint64(dx * kEmuPerPixel)) + "</xdr:colOff><xdr:row>" + Int(row - 1) +
             "</xdr:row><xdr:rowOff>" + Int(qint64(dy * kEmuPerPixel)) + "</xdr:rowOff></xdr:" +
             tag + '>';
    };
    const QByteArray id = Int(s.pictures);
    s.anchors += "<xdr:twoCellAnchor editAs=\"oneCell\">" + corner("from", c1, x1, r1, y1) +
                 corner("to", c2, x2, r2, y2) +
                 "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + Int(s.pictures + 1) +
                 "\" name=\"Picture " + id +
                 "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
                 "<xdr:blipFill><a:blip r:embed=\"rId" + id +
                 "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm><a:off "
                 "x=\"0\" y=\"0\"/><a:ext cx=\"" + Int(qint64(w * kEmuPerPixel)) + "\" cy=\"" +
                 Int(qint64(h * kEmuPerPixel)) +
                 "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr>"
                 "</xdr:pic><xdr:clientData/></xdr:twoCellAnchor>";
  }
}

void TXlsxStreamWriter::EndSheet(const TWbSheet& sheet) {
  TState& s = *state_;
  if (!s.open) throw ESpreadsheetError(QStringLiteral("No sheet was begun"));
  const int n = SheetCount();
  const QByteArray name = "xl/worksheets/sheet" + Int(n) + ".xml";
  s.zip.Begin(name);
  QByteArray head = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
                    "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                    "\">" +
                    (sheet.FitWide > 0 || sheet.FitTall > 0
                         ? "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>"
                         : "") +
                    "<sheetViews><sheetView " + (n == 1 ? "tabSelected=\"1\" " : "") +
                    "workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
  if (!sheet.ColumnWidths().empty()) {
    head += "<cols>";
    for (const auto& [col, width] : sheet.ColumnWidths())
      head += "<col min=\"" + Int(col) + "\" max=\"" + Int(col) + "\" width=\"" +
              Num(StoredWidth(width)) + "\" customWidth=\"1\"/>";
    head += "</cols>";
  }
  head += "<sheetData>";
  s.zip.Write(head);
  s.rows.Drain([&s](const QByteArray& piece) { s.zip.Write(piece); },
               [&s](quint32 crc, qint64 size) {
                 s.zip.WritePacked(crc, size, [&s](const auto& sink) { s.rows.DrainPacked(sink); });
               });
  s.zip.Write("</sheetData>");
  if (s.mergeCount > 0) {
    s.zip.Write("<mergeCells count=\"" + Int(s.mergeCount) + "\">");
    s.merges.Drain([&s](const QByteArray& piece) { s.zip.Write(piece); });
    s.zip.Write("</mergeCells>");
  }
  QByteArray tail = "<pageMargins left=\"" + Num(sheet.MarginLeft) + "\" right=\"" +
                    Num(sheet.MarginRight) + "\" top=\"" + Num(sheet.MarginTop) + "\" bottom=\"" +
                    Num(sheet.MarginBottom) + "\" header=\"0.3\" footer=\"0.3\"/>";
  tail += "<pageSetup";
  if (sheet.PaperSize > 0) tail += " paperSize=\"" + Int(sheet.PaperSize) + '"';
  if (sheet.FitWide > 0 || sheet.FitTall > 0)
    tail += " fitToWidth=\"" + Int(sheet.FitWide) + "\" fitToHeight=\"" + Int(sheet.FitTall) + '"';
  else if (sheet.Scale > 0)
    tail += " scale=\"" + Int(sheet.Scale) + '"';
  tail += QByteArray(" orientation=\"") +
          (sheet.Orientation() == xlLandscape ? "landscape" : "portrait") + "\"/>";
  std::vector<int> breaks = sheet.PageBreaks();
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  breaks.erase(std::remove_if(breaks.begin(), breaks.end(), [](int row) { return row <= 1; }),
               breaks.end());
  if (breaks.size() > kMaxBreaks) breaks.resize(kMaxBreaks);
  if (!breaks.empty()) {
    tail += "<rowBreaks count=\"" + Int(qint64(breaks.size())) + "\" manualBreakCount=\"" +
            Int(qint64(breaks.size())) + "\">";
    // A break above a row stands after the row before it.
    for (const int row : breaks) tail += "<brk id=\"" + Int(row - 1) + "\" max=\"16383\" man=\"1\"/>";
    tail += "</rowBreaks>";
  }
  if (s.pictures > 0) tail += "<drawing r:id=\"rId1\"/>";
  tail += "</worksheet>";
  s.zip.Write(tail);
  s.zip.End();
  if (s.pictures > 0) {
    s.drawings.back() = true;
    s.zip.Entry("xl/worksheets/_rels/sheet" + Int(n) + ".xml.rels",
                QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
                    "<Relationships xmlns=\"" + kPackageRelNs +
                    "\"><Relationship Id=\"rId1\" Type=\"" + kRelNs +
                    "/drawing\" Target=\"../drawings/drawing" + Int(n) +
                    ".xml\"/></Relationships>");
    s.zip.Entry("xl/drawings/drawing" + Int(n) + ".xml",
                QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
                    "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
                    "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/"
                    "2006/main\" xmlns:r=\"" + kRelNs + "\">" + s.anchors + "</xdr:wsDr>");
    QByteArray rels = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
                      "<Relationships xmlns=\"" + kPackageRelNs + "\">";
    for (int i = 1; i <= s.pictures; ++i)
      rels += "<Relationship Id=\"rId" + Int(i) + "\" Type=\"" + kRelNs +
              "/image\" Target=\"../media/image" + Int(s.media - s.pictures + i) + ".png\"/>";
    rels += "</Relationships>";
    s.zip.Entry("xl/drawings/_rels/drawing" + Int(n) + ".xml.rels", rels);
  }
  s.open = false;
  s.anchors.clear();
}

void TXlsxStreamWriter::Close() {
  TState& s = *state_;
  if (s.closed) return;
  TWbSheet empty(nullptr, QStringLiteral("Sheet1"));
  if (s.open) EndSheet(empty);
  // A workbook holds at least one sheet.
  if (SheetCount() == 0) {
    BeginSheet(empty.Name());
    EndSheet(empty);
  }
  const QByteArray xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const int sheets = SheetCount();
  s.zip.Begin("[Content_Types].xml");
  s.zip.Write(xmlHead +
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" "
              "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Default Extension=\"png\" ContentType=\"image/png\"/>"
              "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
              "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
              "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
              "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
  QByteArray part;
  for (int i = 1; i <= sheets; ++i) {
    part += "<Override PartName=\"/xl/worksheets/sheet" + Int(i) +
            ".xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    if (s.drawings[size_t(i - 1)])
      part += "<Override PartName=\"/xl/drawings/drawing" + Int(i) +
              ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>";
    if (part.size() >= kBuffered) {
      s.zip.Write(part);
      part.clear();
    }
  }
  s.zip.Write(part + "</Types>");
  s.zip.End();
  s.zip.Entry("_rels/.rels", xmlHead + "<Relationships xmlns=\"" + kPackageRelNs +
                                 "\"><Relationship Id=\"rId1\" Type=\"" + kRelNs +
                                 "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  s.zip.Begin("xl/workbook.xml");
  s.zip.Write(xmlHead + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
              "\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>");
  s.sheetList.Drain([&s](const QByteArray& piece) { s.zip.Write(piece); });
  s.zip.Write("</sheets></workbook>");
  s.zip.End();
  s.zip.Begin("xl/_rels/workbook.xml.rels");
  s.zip.Write(xmlHead + "<Relationships xmlns=\"" + kPackageRelNs + "\">");
  part.clear();
  for (int i = 1; i <= sheets; ++i) {
    part += "<Relationship Id=\"rId" + Int(i) + "\" Type=\"" + kRelNs +
            "/worksheet\" Target=\"worksheets/sheet" + Int(i) + ".xml\"/>";
    if (part.size() >= kBuffered) {
      s.zip.Write(part);
      part.clear();
    }
  }
  s.zip.Write(part + "<Relationship Id=\"rId" + Int(sheets + 1) + "\" Type=\"" + kRelNs +
              "/styles\" Target=\"styles.xml\"/></Relationships>");
  s.zip.End();
  s.zip.Entry("xl/styles.xml", StylesXml(s.book));
  s.zip.Finish();
  s.closed = true;
}

}  // namespace quarnel
