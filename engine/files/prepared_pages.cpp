#include "engine/files/prepared_pages.h"

#include <QDesktopServices>
#include <QHash>
#include <QUrl>
#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "engine/files/report.h"
#include "engine/model/dialog_control.h"
#include "engine/model/globals.h"
#include "engine/model/memo_record_sink.h"
#include "engine/model/model_links.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/model/stored_bounds.h"
#include "engine/model/string_table.h"
#include "engine/model/view.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/printing/printer.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/large_blocks.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_room.h"
#include "platform/rtl/utf8_text.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

[[noreturn]] void DamagedAt(qint64 offset, const QString& what) {
  throw EReadError(
      QStringLiteral("Подготовленный отчет поврежден (смещение %1): %2").arg(offset).arg(what));
}

[[noreturn]] void Damaged(TStream& stream, const QString& what) {
  DamagedAt(stream.Position(), what);
}

bool IsDamageReport(const Exception& e) {
  return e.Message().startsWith(QStringLiteral("Подготовленный отчет поврежден (смещение "));
}

// Bytes of a damaged file taken for text: control characters show as \xNN.
QString Printable(const QString& text) {
  QString shown;
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else
      shown += c;
  }
  return shown;
}

// Why a read failed, fit for the middle of a message: a short read says what ran out
// (shortRead), and it is never empty.
QString Reason(const std::exception& e, const QString& shortRead) {
  const auto* ours = dynamic_cast<const Exception*>(&e);
  const QString message = ours ? ours->Message() : QString::fromUtf8(e.what());
  // The platform streams' text for a read past the end.
  if (dynamic_cast<const EReadError*>(&e) && message == u"Stream read error") return shortRead;
  const QString shown = Printable(message).trimmed();
  return shown.isEmpty() ? QStringLiteral("нечитаемые данные") : shown;
}

// Where a page's object stream lies in a prepared-report file: messages name file offsets.
struct TPageOrigin {
  int page = 0;       // 1-based
  qint64 offset = 0;  // of the object stream's first byte
};

int RoundPx(double x) {
  if (!std::isfinite(x)) return 0;
  const double r = std::nearbyint(x);
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return int(r);
}

std::unique_ptr<TMemoryStream> NewPageStream(qint64 capacity = 0,
                                             std::shared_ptr<TMemoryPool> pool = {}) {
  auto stream = std::make_unique<TMemoryStream>();
  stream->SetUtf8Strings(true);
  if (pool) stream->SetPool(std::move(pool));
  if (capacity > 0) stream->SetCapacity(capacity);
  stream->WriteUInt8(jqCurrentStreamVersion);
  return stream;
}

// Memos of a build differ mostly in place and text. A page keeps a plain memo as its place, its
// text and the number of a shared record that holds the rest of its prepared bytes; reading
// puts the memo's plain record together again, byte for byte.
constexpr quint8 kCompactMemo = 0xC3;  // no object type of a file has this code
// Looks that vary per row (a tag filled from a field) stop being shared past this many.
constexpr std::size_t kMaxSharedRecords = 4096;
constexpr qint64 kPlaceBytes = 8;  // Left and Top
constexpr qint64 kMidBytes = 26;   // Width, Height, flags, frame and fill

// Walks a record's bytes; running past the end clears ok instead of reading on.
struct TByteCursor {
  const uchar* p;
  const uchar* end;
  bool ok = true;

  bool Skip(qint64 n) {
    if (!ok || n < 0 || end - p < n) return ok = false;
    p += n;
    return true;
  }
  int U8() { return Skip(1) ? p[-1] : 0; }
  int U16() { return Skip(2) ? p[-2] | (p[-1] << 8) : 0; }
  void SkipString() { Skip(U16() + 1); }
};

// A compact memo's head: its type byte and four numbers of at most five bytes each.
constexpr int kCompactHeadRoom = 1 + 4 * 5;

char* PutVarint(char* out, quint32 value) {
  while (value >= 0x80) {
    *out++ = char(value | 0x80);
    value >>= 7;
  }
  *out++ = char(value);
  return out;
}

// Four UTF-16 units read as one word (lanes in memory order) and written back the same way.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the word-wide steps take the lanes as little-endian");
// Whether each of the four units is a letter UTF-8 writes in two bytes (0x80 to 0x7FF).
constexpr bool FourTwoByteLetters(quint64 units) {
  constexpr quint64 kLanes = 0x8000800080008000ULL;
  return (units & 0xF800F800F800F800ULL) == 0 &&
         (((units & 0x0780078007800780ULL) + 0x7F807F807F807F80ULL) & kLanes) == kLanes;
}
// The eight UTF-8 bytes of four such letters, in the order they are written.
constexpr quint64 TwoBytesEach(quint64 units) {
  return 0x80C080C080C080C0ULL | ((units & 0x003F003F003F003FULL) << 8) |
         ((units >> 6) & 0x001F001F001F001FULL);
}
// The text of UTF-8 bytes. A page's values are Latin and Cyrillic letters, digits and signs:
// those are decoded without the general decoder's set-up, which cost as much as the rest of
// exporting a memo's line. Any other form (four bytes, or damage) is left to that decoder.
//
// The text is written into text's own room where no other string shares it and it is large
// enough: a memo's value each time into the one before's room, without allocating.
void Utf8Into(QString& text, const char* bytes, qint64 size) {
  // A size past what the simple decoder takes is the general decoder's, before any room is
  // sized for it.
  if (size > 0x7FFFFFFF) {
    text = QString::fromUtf8(bytes, size);
    return;
  }
  // A UTF-8 text never has more UTF-16 units than bytes: the room always suffices.
  QChar* const room = jqRoomFor(text, qsizetype(size));
  const auto* p = reinterpret_cast<const uchar*>(bytes);
  quint32 units = 0;
  bool cut = false;
  if (!jqDecodeSimpleUtf8(p, p + size, reinterpret_cast<char*>(room), quint32(size), units, cut)) {
    text = QString::fromUtf8(bytes, size);
    return;
  }
  if (qint64(units) != size) text.resize(qsizetype(units));
}
QString TextOfUtf8(const char* bytes, qint64 size) {
  QString text;
  Utf8Into(text, bytes, size);
  return text;
}
quint32 ZigZag(qint32 v) { return (quint32(v) << 1) ^ quint32(v >> 31); }
qint32 UnZigZag(quint32 v) { return qint32(v >> 1) ^ -qint32(v & 1); }

// The blocks of a view's and a memo's look, as their classes lay them out: each is compared
// whole, so each must hold its fields with no gap between them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr std::size_t kViewLookSize =
    offsetof(TjqView, GapY) + sizeof(TjqView::GapY) - offsetof(TjqView, Width);
static_assert(kViewLookSize == sizeof(TjqView::Width) + sizeof(TjqView::Height) +
                                   sizeof(TjqView::Flags) + sizeof(TjqView::FrameTyp) +
                                   sizeof(TjqView::FrameWidth) + sizeof(TjqView::FrameColor) +
                                   sizeof(TjqView::FrameStyle) + sizeof(TjqView::Restrictions) +
                                   sizeof(TjqView::FillColor) + sizeof(TjqView::GapX) +
                                   sizeof(TjqView::GapY),
              "the view's look is one block from Width to GapY");
constexpr std::size_t kMemoLookSize = offsetof(TjqMemoView, CharSpacing) +
                                      sizeof(TjqMemoView::CharSpacing) -
                                      offsetof(TjqMemoView, Alignment);
static_assert(kMemoLookSize == sizeof(TjqMemoView::Alignment) + sizeof(TjqMemoView::LineSpacing) +
                                   sizeof(TjqMemoView::CharSpacing),
              "the memo's look is one block from Alignment to CharSpacing");
#pragma GCC diagnostic pop

// Everything a plain memo's prepared record holds but its place and its text, as the record
// writes it: memos alike in all of it share one record. The view's and the memo's blocks are
// kept as their bytes: equal bytes are equal fields (a frame width too, NaN or not), and the
// rare fields that are equal in unequal bytes (a frame width of -0) only miss the shared record.
struct TMemoLook {
  QString name, tag, fontName;
  std::array<char, kViewLookSize> view{};
  std::array<char, kMemoLookSize> memo{};
  quint8 subVersion = 0, bandAlign = 0;
  TFontStyles fontStyle = 0;
  quint8 charset = 0;
  qint32 fontHeight = 0, fontPixelsPerInch = 0;  // the size the record holds follows from them
  qint32 fontColor = 0;

  static const char* ViewBlock(const TjqMemoView& m) {
    return reinterpret_cast<const char*>(&m.Width);
  }
  static const char* MemoBlock(const TjqMemoView& m) {
    return reinterpret_cast<const char*>(&m.Alignment);
  }

  explicit TMemoLook(const TjqMemoView& m)
      : name(m.Name),
        tag(m.Tag),
        fontName(m.Font.Name()),
        subVersion(m.SubVersion),
        bandAlign(m.BandAlign),
        fontStyle(m.Font.Style()),
        charset(m.Font.Charset()),
        fontHeight(m.Font.Height()),
        fontPixelsPerInch(m.Font.PixelsPerInch()),
        fontColor(m.Font.Color()) {
    std::memcpy(view.data(), ViewBlock(m), kViewLookSize);
    std::memcpy(memo.data(), MemoBlock(m), kMemoLookSize);
  }

  bool Matches(const TjqMemoView& m) const {
    return std::memcmp(view.data(), ViewBlock(m), kViewLookSize) == 0 &&
           std::memcmp(memo.data(), MemoBlock(m), kMemoLookSize) == 0 && bandAlign == m.BandAlign &&
           subVersion == m.SubVersion && fontColor == m.Font.Color() &&
           charset == m.Font.Charset() && fontStyle == m.Font.Style() &&
           fontHeight == m.Font.Height() && fontPixelsPerInch == m.Font.PixelsPerInch() &&
           Same(name, m.Name) && Same(tag, m.Tag) && Same(fontName, m.Font.Name());
  }

  // The names of a look are copies of the memo's, row after row: the same characters in memory
  // (shared data, or a literal's) need no compare, and neither do two empty names (a tag,
  // mostly, which shares no data).
  [[gnu::always_inline]] static bool Same(const QString& a, const QString& b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a.isEmpty() || a == b);
  }
};

class TCompactMemos {
  // A compact entry's head: kind, shared record, place and the text's length (varints).
  static constexpr qsizetype kEntryHead = 24;

  // The shared record of memo's look that a memo of the same view used last, or -1 (the look
  // then remembered with the record that Append finds for the memo's plain record next).
  int SharedRecord(const TjqMemoView& memo, const TMemoryStream& page) {
    pending_.reset();
    if (!page.Utf8Strings() || memo.TypeCode != otMemo || memo.PreparedMode != 1) return -1;
    for (const TKnownLook& known : looks_)
      if (known.view == &memo) {
        if (known.look.Matches(memo)) return known.record;
        break;
      }
    pending_.emplace(TKnownLook{&memo, TMemoLook(memo), -1});
    return -1;
  }

  // Writes a compact entry's kind, record and place; the text's length goes after.
  static char* EntryHead(char* p, const TjqMemoView& memo, int record) {
    *p++ = char(kCompactMemo);
    p = PutVarint(p, (quint32(record) << 1) | 1);
    p = PutVarint(p, ZigZag(memo.Left));
    return PutVarint(p, ZigZag(memo.Top));
  }

 public:
  void Clear() {
    records_.clear();
    index_.clear();
    storedForms_.clear();
    storedIndex_.clear();
    storedRecent_.fill({});
    recent_.fill(-1);
    looks_.clear();
    pending_.reset();
  }

  // The compact form of memo, written to page without its plain record being made, when the
  // memo's look is one whose record a memo of the same view used last. Otherwise false, and
  // the look is remembered with the record that Append finds for the memo's plain record next.
  bool TakeMemo(const TjqMemoView& memo, TMemoryStream& page) {
    if (memo.ExpandedMemo.Count() != 1) {
      pending_.reset();
      return false;
    }
    return TakeMemo(memo, memo.ExpandedMemo.Get(0), page);
  }

  // TakeMemo for a memo whose one line is line.
  bool TakeMemo(const TjqMemoView& memo, const QString& line, TMemoryStream& page) {
    const int record = SharedRecord(memo, page);
    if (record < 0) return false;
    // The line as the plain record's memo block holds it, in UTF-8 (page streams are). A short
    // line is encoded straight into the entry; others (and surrogates) take the library's way.
    constexpr qsizetype kShort = 200;
    char entry[kEntryHead + 3 * kShort];
    char* p = EntryHead(entry, memo, record);
    const qsizetype n = line.size();
    const char16_t* chars = reinterpret_cast<const char16_t*>(line.constData());
    // The text goes after room for its length: one byte where no text of n units can need
    // more, else two (a short line has fewer than 16384 bytes), and then it moves back by one
    // when its length takes one byte.
    char* const text = p + (3 * n < 0x80 ? 1 : 2);
    char* t = text;
    bool direct = n <= kShort;
    for (qsizetype i = 0; direct && i < n;) {
      char16_t c = chars[i];
      if (c < 0x80) {
        *t++ = char(c);
        ++i;
      } else if (c < 0x800) {
        // A run of two-byte letters (Cyrillic, Greek, accented Latin) stays here, four letters
        // at a time while the next four are all such letters, then letter by letter.
        for (; i + 4 <= n; i += 4, t += 8) {
          quint64 units;
          std::memcpy(&units, chars + i, sizeof units);
          if (!FourTwoByteLetters(units)) break;
          const quint64 bytes = TwoBytesEach(units);
          std::memcpy(t, &bytes, sizeof bytes);
        }
        for (; i < n && (c = chars[i]) >= 0x80 && c < 0x800; ++i) {
          *t++ = char(0xC0 | (c >> 6));
          *t++ = char(0x80 | (c & 0x3F));
        }
      } else if (c < 0xD800 || c > 0xDFFF) {
        *t++ = char(0xE0 | (c >> 12));
        *t++ = char(0x80 | ((c >> 6) & 0x3F));
        *t++ = char(0x80 | (c & 0x3F));
        ++i;
      } else {
        direct = false;
      }
    }
    if (!direct) {
      const QByteArray bytes = line.toUtf8();
      if (bytes.size() > 0xFFFF) return false;
      p = PutVarint(p, quint32(bytes.size()));
      page.Append(entry, p - entry);
      page.Append(bytes.constData(), bytes.size());
      return true;
    }
    const qsizetype bytes = t - text;
    char* const end = PutVarint(p, quint32(bytes));
    if (end != text) std::memmove(end, text, std::size_t(bytes));
    page.Append(entry, end + bytes - entry);
    return true;
  }

  // TakeMemo for a memo whose one line is given as its UTF-8 bytes.
  bool TakeMemoUtf8(const TjqMemoView& memo, QByteArrayView line, TMemoryStream& page) {
    const int record = SharedRecord(memo, page);
    const qsizetype n = line.size();
    if (record < 0 || n > 0xFFFF) return false;
    // A short line goes with its entry in one step.
    constexpr qsizetype kShort = 256;
    char entry[kEntryHead + kShort];
    char* p = PutVarint(EntryHead(entry, memo, record), quint32(n));
    if (n <= kShort) {
      if (n > 0) std::memcpy(p, line.data(), std::size_t(n));
      page.Append(entry, p + n - entry);
    } else {
      page.Append(entry, p - entry);
      page.Append(line.data(), n);
    }
    return true;
  }

  // Appends one object in prepared form (type byte first) to target: compact when it is a
  // plain memo record, as written, otherwise unchanged. Returns the shared record the memo
  // took, or -1 when it went unchanged.
  int Append(const char* data, qint64 size, TMemoryStream& target) {
    const auto* begin = reinterpret_cast<const uchar*>(data);
    // A look waiting for its record is dropped by any record but a compact memo's.
    const std::optional<TKnownLook> pending = std::exchange(pending_, std::nullopt);
    const auto plain = [&] {
      target.WriteBuffer(data, size);
      return -1;
    };
    if (size < 1 || begin[0] != otMemo) return plain();
    TByteCursor c{begin + 1, begin + size};
    c.SkipString();  // name
    c.Skip(2);       // record versions
    const uchar* place = c.p;
    c.Skip(kPlaceBytes);
    const uchar* mid = c.p;
    c.Skip(kMidBytes);
    const uchar* memo = c.p;
    const uchar* line = nullptr;
    int lineLength = 0;
    int lines = 0;
    const int count = c.U16();
    if (count == 0) {
      c.Skip(1);
    } else {
      for (bool more = true; more && c.ok;) {
        const int length = c.U16();
        if (lines++ == 0) line = c.p, lineLength = length;
        c.Skip(length);
        more = c.U8() != 0;
      }
    }
    const uchar* memoEnd = c.p;
    c.Skip(2);       // restrictions
    c.SkipString();  // tag
    c.Skip(9);       // gaps and band alignment
    c.SkipString();  // font name
    c.Skip(24);      // font size, style, colour, alignment, charset, spacings
    if (!c.ok || c.p != c.end) return plain();

    const qint64 headSize = place - (begin + 1);
    const qint64 tailSize = c.end - memoEnd;
    // The memos of a band come back row after row with the same look: the records used last
    // are compared in place before a key is made and hashed.
    int record = -1;
    for (int r : recent_) {
      if (r < 0) continue;
      const QByteArray& known = records_[std::size_t(r)];
      const char* k = known.constData();
      if (known.size() == headSize + kMidBytes + tailSize &&
          std::memcmp(k, begin + 1, std::size_t(headSize)) == 0 &&
          std::memcmp(k + headSize, mid, kMidBytes) == 0 &&
          std::memcmp(k + headSize + kMidBytes, memoEnd, std::size_t(tailSize)) == 0) {
        record = r;
        break;
      }
    }
    if (record < 0) {
      key_.resize(0);
      key_.append(reinterpret_cast<const char*>(begin + 1), headSize);
      key_.append(reinterpret_cast<const char*>(mid), kMidBytes);
      key_.append(reinterpret_cast<const char*>(memoEnd), tailSize);
      const auto found = index_.constFind(key_);
      if (found != index_.constEnd()) {
        record = *found;
      } else {
        if (records_.size() >= kMaxSharedRecords) return plain();
        record = int(records_.size());
        const QByteArray own(key_.constData(), key_.size());
        records_.push_back(own);
        index_.insert(own, record);
      }
      recent_[nextRecent_] = record;
      nextRecent_ = (nextRecent_ + 1) % int(recent_.size());
    }
    if (pending) {
      TKnownLook known = *pending;
      known.record = record;
      Remember(std::move(known));
    }
    const bool single = count == 1 && lines == 1;
    const uchar* text = single ? line : memo;
    const qint64 textSize = single ? lineLength : memoEnd - memo;
    char head[kCompactHeadRoom];
    char* p = head;
    *p++ = char(kCompactMemo);
    p = PutVarint(p, (quint32(record) << 1) | (single ? 1 : 0));
    p = PutVarint(p, ZigZag(qFromLittleEndian<qint32>(place)));
    p = PutVarint(p, ZigZag(qFromLittleEndian<qint32>(place + 4)));
    p = PutVarint(p, quint32(textSize));
    target.WriteBuffer(head, p - head);
    target.WriteBuffer(text, textSize);
    return record;
  }

  // One compact memo as the page holds it; text points into the page's stream.
  struct Entry {
    quint32 record = 0;
    bool single = false;  // text is the memo's only line; else it is the whole memo block
    qint32 left = 0;
    qint32 top = 0;
    const char* text = nullptr;
    qint64 textSize = 0;
  };

  // Reads the compact memo at source's position (just past its type byte) and moves past it.
  Entry Read(TMemoryStream& source) const {
    qint64 at = source.Position();
    const Entry e = Read(reinterpret_cast<const uchar*>(source.Memory()), source.Size(), at);
    source.SetPosition(at);
    return e;
  }

  // A number of any length, or at the end of the bytes.
  [[gnu::noinline]] static quint32 LongVarint(TByteCursor& c) {
    quint32 value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const int b = c.U8();
      if (!c.ok) break;
      value |= quint32(b & 0x7F) << shift;
      if (!(b & 0x80)) return value;
    }
    throw EReadError(QStringLiteral("Stream read error"));
  }

  // The same over the bytes of a page of size bytes, from at (moved past the memo).
  Entry Read(const uchar* begin, qint64 size, qint64& at) const {
    TByteCursor c{begin + at, begin + size};
    const auto varint = [&c]() __attribute__((always_inline)) {
      // Most numbers of a page (a look, a short text) take a byte, and a place on the page
      // two.
      if (c.end - c.p >= 2) {
        if (c.p[0] < 0x80) return quint32(*c.p++);
        if (c.p[1] < 0x80) {
          const quint32 value = quint32(c.p[0] & 0x7F) | (quint32(c.p[1]) << 7);
          c.p += 2;
          return value;
        }
      }
      return LongVarint(c);
    };
    Entry e;
    const quint32 head = varint();
    e.record = head >> 1;
    e.single = (head & 1) != 0;
    e.left = UnZigZag(varint());
    e.top = UnZigZag(varint());
    const quint32 textSize = varint();
    e.text = reinterpret_cast<const char*>(c.p);
    e.textSize = textSize;
    if (!c.Skip(textSize)) throw EReadError(QStringLiteral("Stream read error"));
    if (e.record >= records_.size())
      throw EReadError(QStringLiteral("неизвестная общая запись %1").arg(e.record));
    at = c.p - begin;
    return e;
  }

  // Reads the compact memo at source's position (just past its type byte) and puts the memo's
  // plain record (without the type byte) into out, positioned at its start.
  void Expand(TMemoryStream& source, TMemoryStream& out) const {
    const Entry e = Read(source);
    const QByteArray& record = records_[e.record];
    const qint64 headSize =
        2 + (uchar(record[0]) | (uchar(record[1]) << 8)) + 1 + 2;  // name and versions
    out.SetSize(0);
    out.SetPosition(0);
    out.WriteBuffer(record.constData(), headSize);
    out.WriteInt32(e.left);
    out.WriteInt32(e.top);
    out.WriteBuffer(record.constData() + headSize, kMidBytes);
    if (e.single) {
      out.WriteUInt16(1);
      out.WriteUInt16(quint16(e.textSize));
      out.WriteBuffer(e.text, e.textSize);
      out.WriteUInt8(0);
    } else {
      out.WriteBuffer(e.text, e.textSize);
    }
    out.WriteBuffer(record.constData() + headSize + kMidBytes,
                    record.size() - headSize - kMidBytes);
    out.SetPosition(0);
  }

  std::size_t RecordCount() const { return records_.size(); }

  // A file's page holds its memos plain, in code page 1251. A memo at stored's position (on its
  // type byte, in a page of the current object version) whose look a memo read before took a
  // shared record for goes to target in compact form straight from its bytes, and stored moves
  // past it; its text is all there is to read. Otherwise false, and nothing moved.
  bool TakeStored(TMemoryStream& stored, TMemoryStream& target) {
    const auto* data = reinterpret_cast<const uchar*>(stored.Memory());
    TStoredMemo m;
    if (!WalkStored(data + stored.Position(), data + stored.Size(), m)) return false;
    const int record = StoredRecord(m);
    if (record < 0) return false;
    // The memo block as the page keeps it: UTF-8, a line count that counts the lines. A line
    // takes at most three bytes a character and its length and separator.
    const auto& utf8 = Cp1251ToUtf8();
    text_.resize(3 + 3 * (m.memoEnd - m.memo));
    char* t = text_.data();
    if (m.lines != 1) {
      *t++ = char(m.lines & 0xFF);
      *t++ = char(m.lines >> 8);
      if (m.lines == 0) *t++ = 0;
    }
    const uchar* b = m.memo + 2;
    for (int i = 0; i < m.lines; ++i) {
      const int length = b[0] | (b[1] << 8);
      b += 2;
      char* const line = m.lines != 1 ? t + 2 : t;
      char* u = line;
      for (const uchar* e = b + length; b < e; ++b) {
        const auto& bytes = utf8[*b];
        // A line with a line break in it is left to the views to read.
        if (bytes[0] == 0 || *b == 10 || *b == 13) return false;
        std::memcpy(u, bytes.data() + 1, 3);
        u += bytes[0];
      }
      ++b;  // the separator
      const qint64 size = u - line;
      if (size > 0xFFFF) return false;
      if (m.lines != 1) {
        t[0] = char(size & 0xFF);
        t[1] = char(size >> 8);
        *u++ = i + 1 < m.lines ? char(13) : char(0);
      }
      t = u;
    }
    text_.resize(t - text_.data());
    // As a view reads them, places lie within the coordinate bounds.
    const auto bounded = [](const uchar* p) {
      return std::clamp(qFromLittleEndian<qint32>(p), -jqMaxStoredCoordinate,
                        jqMaxStoredCoordinate);
    };
    char head[kCompactHeadRoom];
    char* p = head;
    *p++ = char(kCompactMemo);
    p = PutVarint(p, (quint32(record) << 1) | (m.lines == 1 ? 1 : 0));
    p = PutVarint(p, ZigZag(bounded(m.place)));
    p = PutVarint(p, ZigZag(bounded(m.place + 4)));
    p = PutVarint(p, quint32(text_.size()));
    target.WriteBuffer(head, p - head);
    target.WriteBuffer(text_.constData(), text_.size());
    stored.SetPosition(m.end - data);
    return true;
  }

  // The memo that began at `at` of stored (on its type byte) and ends at stored's position was
  // read into a view and took shared record: memos of a file with the same look take it too.
  void NoteStored(TMemoryStream& stored, qint64 at, int record) {
    const auto* data = reinterpret_cast<const uchar*>(stored.Memory());
    TStoredMemo m;
    if (record < 0 || storedIndex_.size() >= qsizetype(kMaxSharedRecords) ||
        !WalkStored(data + at, data + stored.Position(), m) ||
        m.end != data + stored.Position())
      return;
    StoredKey(m);
    storedIndex_.insert(storedKey_, record);
  }

  // A file's page holds memos plain, in code page 1251. The compact memo at source's position
  // (on its type byte) goes to target in that form straight from its bytes, when a memo of the
  // same shared record was written in it before (NoteStoredForm) and its text needs no
  // replacement; source then moves past it. Otherwise false, and nothing moved or written.
  bool StoreCompact(TMemoryStream& source, TMemoryStream& target) {
    const qint64 at = source.Position();
    Entry e;
    try {
      source.SetPosition(at + 1);
      e = Read(source);
    } catch (const Exception&) {
      source.SetPosition(at);  // the views report the damage
      return false;
    }
    const TStoredForm* form = e.record < storedForms_.size() && storedForms_[e.record].known
                                  ? &storedForms_[e.record]
                                  : nullptr;
    block_.resize(0);
    if (!form || !StoredBlock(e, block_)) {
      source.SetPosition(at);
      return false;
    }
    const auto bounded = [](qint32 v) {
      return std::clamp(v, -jqMaxStoredCoordinate, jqMaxStoredCoordinate);
    };
    char place[kPlaceBytes];
    qToLittleEndian<qint32>(bounded(e.left), place);
    qToLittleEndian<qint32>(bounded(e.top), place + 4);
    const char type = char(otMemo);
    target.WriteBuffer(&type, 1);
    target.WriteBuffer(form->head.constData(), form->head.size());
    target.WriteBuffer(place, kPlaceBytes);
    target.WriteBuffer(form->mid.constData(), form->mid.size());
    target.WriteBuffer(block_.constData(), block_.size());
    target.WriteBuffer(form->tail.constData(), form->tail.size());
    return true;
  }

  // The compact memo at `at` of source (on its type byte) was read into a view and written to
  // target from `written` on, in code page 1251, with nothing replaced: the other memos of its
  // shared record take the same bytes around their place and text.
  void NoteStoredForm(TMemoryStream& source, qint64 at, TMemoryStream& target, qint64 written) {
    const qint64 keep = source.Position();
    Entry e;
    try {
      source.SetPosition(at + 1);
      e = Read(source);
    } catch (const Exception&) {
      source.SetPosition(keep);
      return;
    }
    source.SetPosition(keep);
    const auto* data = reinterpret_cast<const uchar*>(target.Memory());
    TStoredMemo m;
    if (!WalkStored(data + written, data + target.Size(), m) || m.end != data + target.Size())
      return;
    if (storedForms_.size() <= e.record) storedForms_.resize(e.record + 1);
    TStoredForm& form = storedForms_[e.record];
    form.head = QByteArray(reinterpret_cast<const char*>(m.head), m.place - m.head);
    form.mid = QByteArray(reinterpret_cast<const char*>(m.mid), kMidBytes);
    form.tail = QByteArray(reinterpret_cast<const char*>(m.memoEnd), m.end - m.memoEnd);
    form.known = true;
  }

 private:
  // A shared record as a file holds it: the bytes before the place, between place and memo
  // block, and after the memo block.
  struct TStoredForm {
    QByteArray head, mid, tail;
    bool known = false;
  };

  // The memo block of entry e in code page 1251; false when a line has a character the code
  // page lacks, is too long for one stream string or goes on in pieces (the views write those).
  static bool StoredBlock(const Entry& e, QVarLengthArray<char, 512>& out) {
    const auto& table = Cp1251FromUnicode();
    // One line of UTF-8 as a stream string of code page 1251.
    const auto line = [&](const uchar* p, const uchar* end) {
      const qsizetype start = out.size();
      out.resize(start + 2);
      while (p < end) {
        char16_t c;
        if (p[0] < 0x80) {
          c = p[0];
          p += 1;
        } else if ((p[0] & 0xE0) == 0xC0 && end - p >= 2) {
          c = char16_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
          p += 2;
        } else if ((p[0] & 0xF0) == 0xE0 && end - p >= 3) {
          c = char16_t(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
          p += 3;
        } else {
          return false;
        }
        const uchar b = table[c];
        if (b == 0 && c != 0) return false;
        out.append(char(b));
      }
      const qsizetype length = out.size() - start - 2;
      if (length > 0xFFFF) return false;
      out[start] = char(length & 0xFF);
      out[start + 1] = char(length >> 8);
      return true;
    };
    const auto* text = reinterpret_cast<const uchar*>(e.text);
    const uchar* const end = text + e.textSize;
    if (e.single) {
      out.append(char(1));
      out.append(char(0));
      if (!line(text, end)) return false;
      out.append(char(0));
      return true;
    }
    TByteCursor c{text, end};
    const int count = c.U16();
    if (!c.ok) return false;
    out.append(char(count & 0xFF));
    out.append(char(count >> 8));
    if (count == 0) {
      if (c.U8() != 0 || c.p != end) return false;
      out.append(char(0));
      return true;
    }
    for (int i = 0; i < count; ++i) {
      const int length = c.U16();
      const uchar* at = c.p;
      if (!c.Skip(length) || !line(at, c.p)) return false;
      const int separator = c.U8();
      if (!c.ok || separator != (i + 1 < count ? 13 : 0)) return false;
      out.append(char(separator));
    }
    return c.p == end;
  }

  // Per UTF-16 code unit its code page 1251 byte; 0 for a character the code page lacks.
  static const std::array<uchar, 0x10000>& Cp1251FromUnicode() {
    static const std::array<uchar, 0x10000> table = [] {
      std::array<uchar, 0x10000> t{};
      for (int b = 1; b < 256; ++b) {
        const QString c = DecodeCodePage(TCodePage::Cp1251, QByteArray(1, char(b)));
        bool replaced = false;
        const QByteArray back = EncodeCodePage(TCodePage::Cp1251, c, &replaced);
        if (c.size() == 1 && !replaced && back == QByteArray(1, char(b)))
          t[c.at(0).unicode()] = uchar(b);
      }
      return t;
    }();
    return table;
  }

  struct TKnownLook {
    const TjqMemoView* view = nullptr;  // compared, never used: the view may be gone
    TMemoLook look;
    int record = -1;
  };
  // One look per view, for the few views a band writes row after row.
  void Remember(TKnownLook known) {
    for (TKnownLook& k : looks_)
      if (k.view == known.view) {
        k = std::move(known);
        return;
      }
    constexpr std::size_t kKnownLooks = 16;
    if (looks_.size() >= kKnownLooks) looks_.erase(looks_.begin());
    looks_.push_back(std::move(known));
  }

  // A plain memo record of a file's page, as far as the compact form needs it.
  struct TStoredMemo {
    const uchar* head = nullptr;  // name and record versions
    const uchar* place = nullptr;
    const uchar* mid = nullptr;
    const uchar* memo = nullptr;  // the memo block
    const uchar* memoEnd = nullptr;
    const uchar* end = nullptr;  // of the record
    int lines = 0;
  };

  // Walks the memo record at begin (on its type byte) as the current object version writes it;
  // false for anything else, which the views read.
  static bool WalkStored(const uchar* begin, const uchar* end, TStoredMemo& m) {
    TByteCursor c{begin, end};
    if (c.U8() != otMemo) return false;
    m.head = c.p;
    c.SkipString();  // name
    if (c.U8() != 2) return false;  // the record version that has a band alignment
    c.Skip(1);
    m.place = c.p;
    c.Skip(kPlaceBytes);
    m.mid = c.p;
    c.Skip(kMidBytes);
    m.memo = c.p;
    m.lines = 0;
    if (c.U16() == 0) {
      c.Skip(1);
    } else {
      for (;;) {
        c.Skip(c.U16());
        ++m.lines;
        const int separator = c.U8();
        if (!c.ok || separator == 0) break;
        // Pieces of a long line and other separators are left to the views.
        if (separator != 13) return false;
      }
    }
    m.memoEnd = c.p;
    c.Skip(2);       // restrictions
    c.SkipString();  // tag
    c.Skip(9);       // gaps and band alignment
    c.SkipString();  // font name
    c.Skip(24);      // font size, style, colour, alignment, charset, spacings
    m.end = c.p;
    return c.ok;
  }

  // The shared record a stored memo's look took, or -1. The looks of a band's memos come back
  // row after row: the ones met last are compared in place before a key is made and hashed.
  int StoredRecord(const TStoredMemo& m) {
    const qint64 headSize = m.place - m.head;
    const qint64 tailSize = m.end - m.memoEnd;
    for (const TStoredLook& known : storedRecent_) {
      const char* k = known.key.constData();
      if (known.key.size() == headSize + kMidBytes + tailSize &&
          std::memcmp(k, m.head, std::size_t(headSize)) == 0 &&
          std::memcmp(k + headSize, m.mid, kMidBytes) == 0 &&
          std::memcmp(k + headSize + kMidBytes, m.memoEnd, std::size_t(tailSize)) == 0)
        return known.record;
    }
    StoredKey(m);
    const auto found = storedIndex_.constFind(storedKey_);
    if (found == storedIndex_.constEnd()) return -1;
    storedRecent_[nextStoredRecent_] = {found.key(), *found};
    nextStoredRecent_ = (nextStoredRecent_ + 1) % int(storedRecent_.size());
    return *found;
  }

  // The look of a stored memo: all its bytes but its place and its memo block.
  void StoredKey(const TStoredMemo& m) {
    storedKey_.resize(0);
    storedKey_.append(reinterpret_cast<const char*>(m.head), m.place - m.head);
    storedKey_.append(reinterpret_cast<const char*>(m.mid), kMidBytes);
    storedKey_.append(reinterpret_cast<const char*>(m.memoEnd), m.end - m.memoEnd);
  }

  // Code page 1251 in UTF-8: per byte its length, then its bytes.
  static const std::array<std::array<char, 4>, 256>& Cp1251ToUtf8() {
    static const std::array<std::array<char, 4>, 256> table = [] {
      std::array<std::array<char, 4>, 256> t{};
      for (int b = 0; b < 256; ++b) {
        const QByteArray bytes =
            DecodeCodePage(TCodePage::Cp1251, QByteArray(1, char(b))).toUtf8();
        // A character beyond three bytes would be no code page 1251: such bytes stay unread.
        if (bytes.size() > 3) continue;
        t[std::size_t(b)][0] = char(bytes.size());
        std::memcpy(t[std::size_t(b)].data() + 1, bytes.constData(), std::size_t(bytes.size()));
      }
      return t;
    }();
    return table;
  }

  struct TStoredLook {
    QByteArray key;
    int record = -1;
  };
  std::vector<TStoredForm> storedForms_;  // by shared record, once a save wrote one
  QVarLengthArray<char, 512> block_;
  QHash<QByteArray, int> storedIndex_;  // a stored memo's look, its shared record
  std::array<TStoredLook, 8> storedRecent_;
  int nextStoredRecent_ = 0;
  QByteArray storedKey_;
  QVarLengthArray<char, 512> text_;

  std::vector<QByteArray> records_;
  QHash<QByteArray, int> index_;
  QByteArray key_;
  std::vector<TKnownLook> looks_;
  std::optional<TKnownLook> pending_;
  std::array<int, 8> recent_{-1, -1, -1, -1, -1, -1, -1, -1};
  int nextRecent_ = 0;
};

// A page not rebuilt draws its memos straight from their compact records, without a view per
// memo: one memo per shared record stands for every memo of that look and takes each one's
// place and text in turn. Memos of a band share few looks; a page of thousands of memos of
// their own names has as many looks, so only the looks met last are kept, and one that went is
// read again when met. Drawing changes a memo's geometry only between BeginDraw and EndDraw,
// so a look drawn once is as it was read. Lines, pictures and memos kept whole are read into
// views of their own. Objects that move themselves while drawn (aligned to their band's
// neighbours, or sized to their text) and other kinds of objects need the rebuilt page.
class TCompactDrawer {
 public:
  TCompactDrawer() { lines_.SetUtf8Strings(true); }
  ~TCompactDrawer() { Clear(); }
  TCompactDrawer(const TCompactDrawer&) = delete;
  TCompactDrawer& operator=(const TCompactDrawer&) = delete;

  void Clear() {
    Release();
    for (const auto& [record, look] : looks_)
      if (jqCurView == look.view.get()) jqCurView = nullptr;
    looks_.clear();
    lookOf_.clear();
    drawable_.clear();
  }

  // Reads the page for Draw; false (and nothing kept) when it needs the rebuilt page.
  bool Take(TMemoryStream& page, const TCompactMemos& memos) {
    Release();
    if (page.Size() < 1) return false;
    TjqScopedValue<quint8> keepVersion(jqStreamVersion);
    const qint64 keep = page.Position();
    bool all = true;
    try {
      // The page's bytes are walked here; the stream moves only for objects read whole.
      const auto* bytes = reinterpret_cast<const uchar*>(page.Memory());
      const qint64 size = page.Size();
      jqStreamVersion = bytes[0];
      qint64 at = 1;
      all = jqStreamVersion <= jqCurrentStreamVersion;
      while (all && at < size) {
        const quint8 type = bytes[at++];
        if (type == kCompactMemo) {
          const qint64 start = at;
          const TCompactMemos::Entry e = memos.Read(bytes, size, at);
          all = jqStreamVersion == jqCurrentStreamVersion && page.Utf8Strings() &&
                Drawable(e.record, page, start, memos);
          items_.push_back({nullptr, e, true, start});
        } else if (type == otMemo) {
          // Memos of looks beyond the shared ones are read again when drawn: a page of
          // thousands of them keeps no view for each.
          const qint64 start = at;
          all = DrawnAlone(*ReadPlain(page, start));
          items_.push_back({nullptr, {}, false, start});
          at = page.Position();
        } else if (type == otLine || type == otPicture) {
          std::unique_ptr<TjqView> view = jqCreateObject(type, QString());
          view->PreparedMode = 1;
          page.SetPosition(at);
          view->LoadFromStream(page);
          view->PreparedMode = 0;
          at = page.Position();
          all = DrawnAlone(*view);
          items_.push_back({view.get(), {}, false, 0});
          own_.push_back(std::move(view));
        } else {
          all = false;
        }
      }
    } catch (const Exception&) {
      all = false;  // the rebuilt page reports the damage
    }
    page.SetPosition(keep);
    if (!all) {
      Release();
      return false;
    }
    page_ = &page;
    memos_ = &memos;
    version_ = jqStreamVersion;
    return true;
  }

  // Hands each object of the page Take read to draw, in the page's order; a look first gets
  // the place and text of its memo.
  template <class DrawView>
  void Draw(const DrawView& draw) {
    for (const TItem& item : items_) draw(Ready(item));
  }

  // Hands each object of the page Take read to an export, as Draw does, after prepare has set
  // it for exporting; a look comes with the one-line form of its memos (found once, when first
  // exported), every other object with nullptr.
  template <class Prepare, class ExportView>
  void Export(const Prepare& prepare, const ExportView& exportView) {
    for (const TItem& item : items_) {
      TjqView& view = Ready(item);
      prepare(view);
      const TjqOneLineForm* form = nullptr;
      if (item.compact) {
        TLook& look = *lookOf_[item.memo.record];
        if (!look.formKnown) {
          look.form = static_cast<TjqMemoView&>(view).OneLineForm();
          look.formKnown = true;
        }
        if (look.form) form = &*look.form;
      }
      exportView(view, form);
    }
  }

  // The last object of the page Take read that hit answers true for, each made ready as Draw
  // makes it: its number among the page's objects, -1 when none.
  template <class Hit>
  int FindLast(const Hit& hit) {
    for (int i = int(items_.size()) - 1; i >= 0; --i)
      if (hit(Ready(items_[std::size_t(i)]))) return i;
    return -1;
  }

  // Object number item of the page Take read, with its place and text, as a view of its own
  // that outlives Release.
  std::unique_ptr<TjqView> Alone(int item) {
    const TItem& it = items_.at(std::size_t(item));
    if (it.compact) return ReadCompact(*page_, it.at, *memos_);
    if (!it.view) return ReadPlainAgain(it.at);
    for (auto& view : own_)
      if (view.get() == it.view) return std::move(view);
    return nullptr;
  }

  // Lets go of the page Take read; the view drawn last stops being the current view.
  void Release() {
    for (const TItem& item : items_)
      if (item.view && jqCurView == item.view) jqCurView = nullptr;
    // Their room too where it is large: a page of a hundred thousand memos would keep
    // megabytes. An ordinary page's is kept for the next, which would grow it again.
    if (items_.capacity() > kKeptItems)
      std::vector<TItem>().swap(items_);
    else
      items_.clear();
    std::vector<std::unique_ptr<TjqView>>().swap(own_);
    if (plain_ && jqCurView == plain_.get()) jqCurView = nullptr;
    plain_.reset();
    page_ = nullptr;
    memos_ = nullptr;
  }

 private:
  struct TLook {
    std::unique_ptr<TjqView> view;
    quint64 used = 0;  // when last met
    // How its memos' one-line values are exported, found when first exported.
    std::optional<TjqOneLineForm> form;
    bool formKnown = false;
  };
  struct TItem {
    TjqView* view;  // an object kept read whole; nullptr for a memo read when met
    TCompactMemos::Entry memo;  // a compact memo's place and text
    bool compact;
    qint64 at;  // where a memo's record starts in the page
  };
  // Looks kept between drawings: enough for the memos of any band, a few hundred kilobytes.
  static constexpr std::size_t kKeptLooks = 256;
  // The objects of a page whose list is kept between pages: a few hundred kilobytes at most.
  static constexpr std::size_t kKeptItems = 4096;

  // The item's view; a look is given the place and text of its memo.
  TjqView& Ready(const TItem& item) {
    if (!item.compact && item.view) return *item.view;
    if (!item.compact) {
      if (plain_ && jqCurView == plain_.get()) jqCurView = nullptr;
      plain_ = ReadPlainAgain(item.at);
      return *plain_;
    }
    const TCompactMemos::Entry& e = item.memo;
    TjqView& view = *Look(e.record, *page_, item.at, *memos_);
    view.Left = e.left;
    view.Top = e.top;
    if (e.single && view.Memo.Count() == 1 && !view.Memo.Sorted()) {
      // The look's one line before takes this memo's: the list is neither emptied nor grown,
      // and the text goes into the room of a value before that nothing holds any more.
      Utf8Into(spareText_, e.text, e.textSize);
      view.Memo.PutSwapping(0, spareText_);
    } else if (e.single) {
      view.Memo.Clear();
      view.Memo.Add(TextOfUtf8(e.text, e.textSize));
    } else {
      lines_.SetSize(0);
      lines_.SetPosition(0);
      lines_.WriteBuffer(e.text, e.textSize);
      lines_.SetPosition(0);
      jqReadMemo(lines_, view.Memo);
    }
    return view;
  }

  // The memo of the compact record at `at` of page (just past its type byte), read whole.
  static std::unique_ptr<TjqView> ReadCompact(TMemoryStream& page, qint64 at,
                                              const TCompactMemos& memos) {
    const qint64 keep = page.Position();
    page.SetPosition(at);
    TMemoryStream plain;
    plain.SetUtf8Strings(true);
    memos.Expand(page, plain);
    page.SetPosition(keep);
    return ReadPlain(plain, 0);
  }

  // The plain memo record at `at` of stream (just past its type byte); stream is left past it.
  static std::unique_ptr<TjqView> ReadPlain(TMemoryStream& stream, qint64 at) {
    stream.SetPosition(at);
    std::unique_ptr<TjqView> view = jqCreateObject(otMemo, QString());
    view->PreparedMode = 1;
    view->LoadFromStream(stream);
    view->PreparedMode = 0;
    return view;
  }

  // A plain memo of the page Take read, read again; the page keeps its position.
  std::unique_ptr<TjqView> ReadPlainAgain(qint64 at) {
    TjqScopedValue<quint8> keepVersion(jqStreamVersion, version_);
    const qint64 keep = page_->Position();
    std::unique_ptr<TjqView> view = ReadPlain(*page_, at);
    page_->SetPosition(keep);
    return view;
  }

  static bool DrawnAlone(const TjqView& view) {
    return view.BandAlign == baNone &&
           !(view.TypeCode == otMemo && (view.Flags & TjqMemoView::flAutoWidth));
  }

  // Whether the memos of record can be drawn through a look, read from the compact memo at
  // `at` when first met.
  bool Drawable(quint32 record, TMemoryStream& page, qint64 at, const TCompactMemos& memos) {
    if (drawable_.size() < memos.RecordCount()) drawable_.resize(memos.RecordCount(), 0);
    if (drawable_[record] == 0) Look(record, page, at, memos);
    return drawable_[record] > 0;
  }

  // The memo standing for record, read from the compact memo at `at` when not kept; nullptr
  // when its memos are not drawn this way.
  TjqView* Look(quint32 record, TMemoryStream& page, qint64 at, const TCompactMemos& memos) {
    if (drawable_.size() < memos.RecordCount()) drawable_.resize(memos.RecordCount(), 0);
    if (drawable_[record] < 0) return nullptr;
    if (record < lookOf_.size() && lookOf_[record]) {
      TLook& kept = *lookOf_[record];
      kept.used = ++clock_;
      return kept.view.get();
    }
    std::unique_ptr<TjqView> view = ReadCompact(page, at, memos);
    // A class put in the memo's place may keep state of its own from drawing to drawing.
    const bool drawable =
        &view->ClassInfo() == &TjqMemoView::StaticClassInfo() && DrawnAlone(*view);
    drawable_[record] = drawable ? 1 : -1;
    if (!drawable) return nullptr;
    if (looks_.size() >= kKeptLooks) {
      auto oldest = looks_.begin();
      for (auto it = looks_.begin(); it != looks_.end(); ++it)
        if (it->second.used < oldest->second.used) oldest = it;
      if (jqCurView == oldest->second.view.get()) jqCurView = nullptr;
      lookOf_[oldest->first] = nullptr;
      looks_.erase(oldest);
    }
    TjqView* look = view.get();
    if (lookOf_.size() <= record) lookOf_.resize(std::size_t(record) + 1, nullptr);
    lookOf_[record] = &looks_.emplace(record, TLook{std::move(view), ++clock_}).first->second;
    return look;
  }

  std::unordered_map<quint32, TLook> looks_;  // by shared record, the ones met last
  std::vector<TLook*> lookOf_;   // by shared record: its look in looks_, nullptr when not kept
  std::vector<qint8> drawable_;  // by shared record: 1 through a look, -1 not, 0 not known yet
  quint64 clock_ = 0;
  std::vector<TItem> items_;  // the page Take read
  std::vector<std::unique_ptr<TjqView>> own_;
  TMemoryStream* page_ = nullptr;  // the page Take read, its records and its version
  const TCompactMemos* memos_ = nullptr;
  quint8 version_ = 0;
  std::unique_ptr<TjqView> plain_;  // the plain memo met last
  TMemoryStream lines_;  // a memo's lines, for reading them
  QString spareText_;    // a look's value before, whose room the next value may take
};

// Reads a page's object stream (from its start) object by object. With origin, the stream is a
// page of a file, and a failure names the page, the object and the file offset.
class TPageObjectReader {
 public:
  TPageObjectReader(TMemoryStream& source, const TPageOrigin* origin = nullptr,
                    const TCompactMemos* compact = nullptr)
      : source_(source), origin_(origin), compact_(compact) {
    source.SetPosition(0);
    if (source.Size() == 0) return;
    jqStreamVersion = source.ReadUInt8();
    if (jqStreamVersion > jqCurrentStreamVersion)
      DamagedAt(Base(), Where() + QStringLiteral("объекты версии %1").arg(jqStreamVersion));
  }

  bool AtEnd() const { return source_.Position() >= source_.Size(); }
  // The stream's version of its objects.
  quint8 Version() const { return jqStreamVersion; }
  // Counts an object the caller took from the stream itself, for the numbers in messages.
  void Took() { ++read_; }

  // The next object, read into a view.
  std::unique_ptr<TjqView> Next() {
    TMemoryStream& source = source_;
    const qint64 start = source.Position();
    std::unique_ptr<TjqView> view;
    // The object by number, and by name once its record gave one.
    const auto named = [&] {
      return view && !view->Name.isEmpty()
                 ? Object() + QStringLiteral(" \"%1\"").arg(Printable(view->Name))
                 : Object();
    };
    try {
      const quint8 type = source.ReadUInt8();
      if (type == kCompactMemo && compact_) {
        thread_local TMemoryStream record;
        record.SetUtf8Strings(source.Utf8Strings());
        compact_->Expand(source, record);
        view = jqCreateObject(otMemo, QString());
        view->PreparedMode = 1;
        view->LoadFromStream(record);
        view->PreparedMode = 0;
        ++read_;
        return view;
      }
      QString className;
      if (type == otAddIn) className = jqReadStringByVersion(source);
      try {
        view = jqCreateObject(type, className);
      } catch (const EClassNotFound&) {
        source.SetPosition(start);
        DamagedAt(Base() + start, Object() + QStringLiteral(": неизвестный класс объекта \"%1\"")
                                                 .arg(Printable(className)));
      }
      if (!view) {
        source.SetPosition(start);
        DamagedAt(Base() + start,
                  Object() + QStringLiteral(": неизвестный тип объекта %1").arg(type));
      }
      // Data objects and dialog controls are never printed: one on a page is damage, and
      // reading it would open its component (a database takes its name in the session).
      if (dynamic_cast<TjqControl*>(view.get())) {
        QString name;
        try {
          name = jqReadStringByVersion(source);
        } catch (const Exception&) {
          name.clear();
        }
        source.SetPosition(start);
        DamagedAt(Base() + start,
                  Object() + QStringLiteral(" \"%1\" (%2): объект данных или элемент диалога "
                                            "не печатается, на странице его быть не может")
                                 .arg(Printable(name), view->ClassName()));
      }
      view->PreparedMode = 1;
      view->LoadFromStream(source);
      view->PreparedMode = 0;
    } catch (const Exception& e) {
      if (IsDamageReport(e)) throw;
      DamagedAt(Base() + source.Position(),
                named() + QStringLiteral(": ") +
                    Reason(e, QStringLiteral("объект выходит за конец страницы")));
    } catch (const std::exception& e) {
      DamagedAt(Base() + source.Position(), named() + QStringLiteral(": ") + Reason(e, QString()));
    }
    ++read_;
    return view;
  }

 private:
  qint64 Base() const { return origin_ ? origin_->offset : 0; }
  // Made only for a message: pages are read again each time they are drawn.
  QString Where() const {
    return origin_ ? QStringLiteral("страница %1, ").arg(origin_->page)
                   : QStringLiteral("объекты страницы, ");
  }
  QString Object() const { return Where() + QStringLiteral("объект %1").arg(read_ + 1); }

  TjqScopedValue<quint8> keepVersion_{jqStreamVersion};
  // An unknown class is this page's damage, not a form load's list of missing classes.
  TjqScopedValue<quint8> keepLoadError_{jqLoadError};
  TjqScopedValue<QString> keepLoadErrorMessage_{jqLoadErrorMessage};
  TMemoryStream& source_;
  const TPageOrigin* origin_;
  const TCompactMemos* compact_;
  int read_ = 0;
};

// Reads the objects of a page's object stream (from its start) into views.
std::vector<std::unique_ptr<TjqView>> ReadPageObjects(TMemoryStream& source,
                                                      const TPageOrigin* origin = nullptr,
                                                      const TCompactMemos* compact = nullptr) {
  TPageObjectReader reader(source, origin, compact);
  std::vector<std::unique_ptr<TjqView>> views;
  while (!reader.AtEnd()) views.push_back(reader.Next());
  return views;
}

// Writes one view in prepared form, its type byte first, at the current stream version.
void WritePageObject(TjqView& view, TMemoryStream& target) {
  TjqScopedValue<quint8> keepVersion(jqStreamVersion);
  jqStreamVersion = jqCurrentStreamVersion;
  view.PreparedMode = 1;
  target.WriteUInt8(view.TypeCode);
  if (view.TypeCode == otAddIn) jqWriteString(target, view.ClassName());
  view.ExpandedMemo.Assign(view.Memo);
  view.SaveToStream(target);
  view.PreparedMode = 0;
}

// Writes views as a page's object stream at the current version.
void WritePageObjects(const std::vector<TjqView*>& views, TMemoryStream& target) {
  target.WriteUInt8(jqCurrentStreamVersion);
  for (TjqView* view : views) WritePageObject(*view, target);
}

// Writes a page's objects as a file holds them (code page 1251); the names of objects whose
// texts the code page could not hold go to replaced. A compact memo whose shared record an
// earlier memo has shown in that form goes straight from its bytes; the other objects are read
// into views and written again.
void StorePageObjects(TMemoryStream& source, TMemoryStream& target, QStringList& replaced,
                      TCompactMemos& memos) {
  TPageObjectReader reader(source, nullptr, &memos);
  target.WriteUInt8(jqCurrentStreamVersion);
  const bool current = reader.Version() == jqCurrentStreamVersion && source.Utf8Strings();
  while (!reader.AtEnd()) {
    const qint64 at = source.Position();
    const bool compact = current && uchar(source.Memory()[at]) == kCompactMemo;
    if (compact && memos.StoreCompact(source, target)) {
      reader.Took();
      continue;
    }
    const std::unique_ptr<TjqView> view = reader.Next();
    const qint64 written = target.Size();
    const int replacedBefore = target.ReplacedTexts();
    WritePageObject(*view, target);
    if (target.ReplacedTexts() != replacedBefore)
      replaced.append(view->Name);
    else if (compact)
      memos.NoteStoredForm(source, at, target, written);
  }
}

// "1-3, 5" for pages 1, 2, 3, 5 (ascending, 1-based).
QString PageRanges(const QList<int>& pages) {
  QStringList parts;
  for (qsizetype i = 0; i < pages.size();) {
    qsizetype j = i;
    while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1) ++j;
    parts << (j == i ? QString::number(pages[i])
                     : QStringLiteral("%1-%2").arg(pages[i]).arg(pages[j]));
    i = j + 1;
  }
  return parts.join(QStringLiteral(", "));
}

qint32 ReadPageCount(TStream& stream, int version) {
  const qint32 count = stream.ReadInt32();
  const qint64 minRecord = version >= 24 ? 36 : 16;
  if (count < 0 || qint64(count) * minRecord > stream.Size() - stream.Position())
    Damaged(stream, QStringLiteral("число страниц %1 больше, чем вмещает файл").arg(count));
  return count;
}

// The fields before a page's objects; returns the checked next-page position.
qint32 ReadPageHead(TStream& stream, int version, int index, TjqPreparedPageRec& rec) {
  const qint32 next = stream.ReadInt32();
  rec.PaperSize = stream.ReadUInt16();
  rec.PaperWidth = stream.ReadInt32();
  rec.PaperHeight = stream.ReadInt32();
  rec.Orientation = stream.ReadUInt8();
  rec.Bin = version >= 24 ? stream.ReadInt32() : -1;
  rec.WithinMargins = stream.ReadUInt8();
  if (version >= 24) {
    rec.Margins.Left = stream.ReadInt32();
    rec.Margins.Top = stream.ReadInt32();
    rec.Margins.Right = stream.ReadInt32();
    rec.Margins.Bottom = stream.ReadInt32();
  }
  if (next < stream.Position() || next > stream.Size())
    Damaged(stream, QStringLiteral("начало следующей страницы %1 после страницы %2 за пределами файла")
                        .arg(next)
                        .arg(index + 1));
  return next;
}

void ApplyGeometry(TjqPreparedPageRec& rec) {
  if (!jqGlobalPrinter) return;
  jqGlobalPrinter->ApplyPageSettings(rec.PaperSize, rec.PaperWidth, rec.PaperHeight, rec.Bin,
                                     rec.Orientation, false);
  jqGlobalPrinter->GetPageGeometry(rec.Geometry);
}

}  // namespace

void jqOpenReportLink(const QString& target) {
  const QUrl url(target.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
                   !url.host().isEmpty();
  const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
  if (url.isValid() && (web || mail)) {
    QDesktopServices::openUrl(url);
    return;
  }
  UiService().MessageBox(
      QStringLiteral("Ссылка \"%1\" не открыта: открываются только адреса http, https и mailto.")
          .arg(target),
      jqLoadStr(55206), MB_OK | MB_ICONWARNING);
}

// Only web and mail addresses open by default: a report must not start programs or open files.
std::function<void(const QString& target)> TjqEMFPages::OpenLink = jqOpenReportLink;

TjqPreparedPageRec::TjqPreparedPageRec() = default;
TjqPreparedPageRec::~TjqPreparedPageRec() = default;

namespace {

// Hands a memo's record to the compact records of one build's pages.
class TPagesMemoSink final : public TjqMemoRecordSink {
 public:
  explicit TPagesMemoSink(TCompactMemos& memos) : memos_(memos) {}
  void Target(TMemoryStream* page) { page_ = page; }
  bool Take(TjqMemoView& memo) override { return page_ && memos_.TakeMemo(memo, *page_); }
  bool TakeLine(TjqMemoView& memo, const QString& line) override {
    return page_ && memos_.TakeMemo(memo, line, *page_);
  }
  bool TakeLineUtf8(TjqMemoView& memo, QByteArrayView line) override {
    return page_ && memos_.TakeMemoUtf8(memo, line, *page_);
  }

 private:
  TCompactMemos& memos_;
  TMemoryStream* page_ = nullptr;
};

}  // namespace

struct TjqEMFPages::TSharedRecords {
  TSharedRecords() { scratch.SetUtf8Strings(true); }

  TCompactMemos memos;
  TPagesMemoSink sink{memos};
  TCompactDrawer drawer;
  TMemoryStream scratch;
  // The room of the pages' object streams: the pages of a build are filled one after the
  // other and kept together, so they are cut from a few large blocks instead of each taking
  // fresh memory of its own. Renewed when the pages are cleared.
  std::shared_ptr<TMemoryPool> pool = std::make_shared<TMemoryPool>();
};

TjqMemoRecordSink* jqPagesMemoRecordSink(TjqEMFPages& pages, int pageNo) {
  if (pageNo < 0 || pageNo >= pages.Count()) return nullptr;
  TPagesMemoSink& sink = pages.shared_->sink;
  sink.Target(pages.pageList_[std::size_t(pageNo)]->Stream.get());
  return &sink;
}

TjqEMFPages::TjqEMFPages(TjqReport* report)
    : Report(report), shared_(std::make_unique<TSharedRecords>()) {}

void TjqEMFPages::AppendObject(int index, TMemoryStream& object) {
  TMemoryStream& stream = *Pages(index).Stream;
  stream.Seek(0, soFromEnd);
  if (stream.Utf8Strings() == object.Utf8Strings())
    shared_->memos.Append(object.Memory(), object.Size(), stream);
  else
    stream.WriteBuffer(object.Memory(), object.Size());
}

TMemoryStream& TjqEMFPages::ObjectScratch() {
  // An empty stream is positioned at its start. Most memos of a build leave it so (the pages
  // take their compact record without it): emptied only where it is not.
  TMemoryStream& scratch = shared_->scratch;
  if (scratch.Size() != 0 || scratch.Position() != 0) scratch.SetSize(0);
  return scratch;
}

TjqEMFPages::~TjqEMFPages() { Clear(); }

TjqPreparedPageRec& TjqEMFPages::Pages(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return *pageList_[std::size_t(index)];
}

// A record of a chunk gives up what it holds when its page goes; the record itself goes with
// its chunk.
void TjqEMFPages::TPageRecDeleter::operator()(TjqPreparedPageRec* rec) const {
  if (!inChunk) {
    delete rec;
    return;
  }
  rec->Stream.reset();
  rec->Page.reset();
}

TjqEMFPages::TPageRecPtr TjqEMFPages::NewChunkRec() {
  // A report of a page or two takes a small chunk; one that goes on takes large ones.
  const auto chunkRecs = [](std::size_t chunk) -> std::size_t { return chunk == 0 ? 16 : 1024; };
  if (recChunks_.empty() || recChunkUsed_ == chunkRecs(recChunks_.size() - 1)) {
    recChunks_.push_back(std::make_unique<TjqPreparedPageRec[]>(chunkRecs(recChunks_.size())));
    recChunkUsed_ = 0;
  }
  return TPageRecPtr(&recChunks_.back()[recChunkUsed_++], TPageRecDeleter{true});
}

void TjqEMFPages::Clear() {
  // All pages go at once: deleting them one by one from the front would move the rest of the
  // list every time, which grows with the square of the page count. Records of chunks go with
  // their chunks, one after the other in memory.
  if (jqCurPage)
    for (const auto& rec : pageList_)
      if (jqCurPage == rec->Page.get()) jqCurPage = nullptr;
  for (TPageRecPtr& rec : pageList_)
    if (rec.get_deleter().inChunk) rec.release();
  pageList_.clear();
  recChunks_.clear();
  recChunkUsed_ = 0;
  shared_->drawer.Clear();
  shared_->memos.Clear();
  shared_->pool = std::make_shared<TMemoryPool>();
}

void TjqEMFPages::Insert(int index, const TjqPage& page) {
  TPageRecPtr rec = NewChunkRec();
  // Pages of one report are much alike: room for the most the few pages before hold saves
  // growing the new page's stream step by step. The margin is small: room left over is touched
  // all the same when the pool's memory is first used, and it adds up over many pages.
  qint64 room = 0;
  for (int i = std::min(index, Count()) - 1, seen = 0; i >= 0 && seen < 4; --i, ++seen)
    if (const auto& stream = pageList_[std::size_t(i)]->Stream)
      room = std::max(room, stream->Size());
  // The page before a new last page is full: the room its stream did not use goes back.
  if (index >= Count() && Count() > 0 && pageList_.back()->Stream)
    pageList_.back()->Stream->FitRoom();
  rec->Stream = NewPageStream(room > 0 ? room + room / 32 + 64 : 0, shared_->pool);
  rec->PaperSize = quint16(page.PaperSize);
  rec->PaperWidth = page.PaperWidth;
  rec->PaperHeight = page.PaperHeight;
  rec->Orientation = page.PaperOrientation;
  rec->Bin = page.PaperBin;
  rec->WithinMargins = page.WithinMargins ? 1 : 0;
  rec->Margins = page.PageMargins;
  rec->Geometry = page.PageGeometry;
  if (index < 0) index = 0;
  if (index >= Count())
    pageList_.push_back(std::move(rec));
  else
    pageList_.insert(pageList_.begin() + index, std::move(rec));
}

void TjqEMFPages::Add(const TjqPage& page) {
  Insert(Count(), page);
  if (jqCurReport && jqCurReport->OnBeginPage) jqCurReport->OnBeginPage(jqPageNo);
  if (jqMasterReport && jqMasterReport != jqCurReport && jqMasterReport->OnBeginPage)
    jqMasterReport->OnBeginPage(jqPageNo);
}

void TjqEMFPages::Delete(int index) {
  Pages(index);
  if (jqCurPage && jqCurPage == pageList_[std::size_t(index)]->Page.get()) jqCurPage = nullptr;
  pageList_.erase(pageList_.begin() + index);
}

void TjqEMFPages::RebuildPage(int index) {
  TjqPreparedPageRec& rec = Pages(index);
  if (jqCurPage && jqCurPage == rec.Page.get()) jqCurPage = nullptr;
  rec.Page.reset();
  auto page = std::make_unique<TjqPage>(rec.PaperSize, rec.PaperWidth, rec.PaperHeight, rec.Bin,
                                        rec.Orientation);
  page->PageMargins = rec.Margins;
  page->WithinMargins = rec.WithinMargins != 0;
  jqCurPage = page.get();
  std::vector<std::unique_ptr<TjqView>> views;
  try {
    views = ReadPageObjects(*rec.Stream, nullptr, &shared_->memos);
  } catch (...) {
    jqCurPage = nullptr;
    throw;
  }
  for (auto& view : views) {
    TjqView* v = view.get();
    page->Add(std::move(view));
    auto* memo = dynamic_cast<TjqMemoView*>(v);
    if (memo && (memo->Flags & TjqMemoView::flAutoWidth) && jqMeasureBitmap)
      memo->Draw(&jqMeasureBitmap->Canvas());
  }
  rec.Page = std::move(page);
}

void TjqEMFPages::SavePage(int index) {
  TjqPreparedPageRec& rec = Pages(index);
  if (!rec.Page) return;
  rec.Stream->Clear();
  WritePageObjects(rec.Page->ObjectPointers(), *rec.Stream);
  jqStreamVersion = jqCurrentStreamVersion;
}

void TjqEMFPages::Draw(int index, TCanvas& canvas, const TRect& rect) {
  QStringList errors;
  Draw(index, canvas, rect, errors);
  if (!errors.isEmpty()) throw Exception(errors.front());
}

void TjqEMFPages::Draw(int index, TCanvas& canvas, const TRect& rect, QStringList& errors) {
  TjqPreparedPageRec& rec = Pages(index);
  TPrinter* device = jqGlobalPrinter ? jqGlobalPrinter->PlatformPrinter : nullptr;
  const bool printing = device && device->Printing() && device->Canvas() == &canvas;
  const bool recording = dynamic_cast<TMetafileCanvas*>(&canvas) != nullptr;
  jqDocMode = 1;
  if (rec.Visible == 0) {
    if (jqCurPage && jqCurPage == rec.Page.get()) jqCurPage = nullptr;
    rec.Page.reset();
    return;
  }
  if (rec.Geometry.PageWidth <= 0 || rec.Geometry.PageHeight <= 0) {
    if (!rec.Page) RebuildPage(index);
    jqCurPage = rec.Page.get();
    return;
  }
  const double kx = double(rect.Width()) / rec.Geometry.PageWidth;
  const double ky = double(rect.Height()) / rec.Geometry.PageHeight;
  const auto draw = [&](TjqView& view) {
    if (!printing && !recording) {
      const TRect r(RoundPx(view.Left * kx + rect.Left - 10),
                    RoundPx(view.Top * ky + rect.Top - 10),
                    RoundPx((view.Left + view.Width) * kx + rect.Left + 10),
                    RoundPx((view.Top + view.Height) * ky + rect.Top + 10));
      if (!canvas.RectVisible(r)) return;
    }
    view.ScaleX = kx;
    view.ScaleY = ky;
    view.OffsetX = rect.Left;
    view.OffsetY = rect.Top;
    view.PrinterOutput = printing ? 1 : 0;
    // Named as the designer names it: a page may hold several objects of the kind.
    if (std::optional<QString> error = view.DrawOrMark(&canvas))
      errors.append(view.Name.isEmpty() ? *error : view.Name + QStringLiteral(": ") + *error);
  };
  // A page not rebuilt is drawn from its compact records, printed or shown: its memos need no
  // views of their own, and a page of a hundred thousand memos takes some megabytes, not a
  // gigabyte of views.
  if (!rec.Page && shared_->drawer.Take(*rec.Stream, shared_->memos)) {
    jqCurPage = nullptr;
    shared_->drawer.Draw(draw);
    shared_->drawer.Release();
    return;
  }
  if (!rec.Page) RebuildPage(index);
  jqCurPage = rec.Page.get();
  for (const auto& view : rec.Page->ObjectList) draw(*view);
}

void TjqEMFPages::ExportPage(int index, bool sharedViews) {
  TjqPreparedPageRec& rec = Pages(index);
  // Handed over from the compact records, as the page is drawn, to a filter that keeps no view
  // past the call: reading a view per memo costs more than most filters' own work.
  if (sharedViews && !rec.Page && shared_->drawer.Take(*rec.Stream, shared_->memos)) {
    jqCurPage = nullptr;
    // Whether the filter takes memos' lines, asked once for the page: it is the filter's own
    // setting.
    const bool takesLines = jqExportTakesLines();
    shared_->drawer.Export(
        [](TjqView& view) {
          // As a view read afresh: the preview may have drawn this one zoomed.
          view.ScaleX = view.ScaleY = 1.0;
          view.OffsetX = view.OffsetY = 0;
          view.PrinterOutput = 0;
        },
        [takesLines](TjqView& view, const TjqOneLineForm* form) {
          if (form)
            static_cast<TjqMemoView&>(view).ExportData(form, takesLines);
          else
            view.ExportData();
        });
    shared_->drawer.Release();
    return;
  }
  RebuildPage(index);
  for (const auto& view : rec.Page->ObjectList) view->ExportData();
  if (jqCurPage == rec.Page.get()) jqCurPage = nullptr;
  rec.Page.reset();
}

bool TjqEMFPages::MayShowText(int index, const std::function<bool(const QString& line)>& shows) {
  TjqPreparedPageRec& rec = Pages(index);
  if (rec.Page || !shared_->drawer.Take(*rec.Stream, shared_->memos)) return true;
  bool may = false;
  shared_->drawer.Draw([&](TjqView& view) {
    if (may || view.TypeCode == otLine) return;
    if (view.TypeCode != otMemo || (view.Flags & TjqMemoView::flWordBreak)) {
      may = true;
      return;
    }
    for (int i = 0; i < view.Memo.Count() && !may; ++i) may = shows(view.Memo.Get(i));
  });
  shared_->drawer.Release();
  return may;
}

bool TjqEMFPages::ObjectAtPoint(int index, const TPoint& point, QString& text, int& cursor,
                                bool click) {
  text.clear();
  TjqPreparedPageRec& rec = Pages(index);
  double kx = 1, ky = 1;
  int ox = 0, oy = 0;
  if (rec.WithinMargins == 0 && rec.Geometry.PageWidth > 0 && rec.Geometry.PageHeight > 0) {
    const TjqPageGeometry& g = rec.Geometry;
    kx = double(g.PrintWidth - rec.Margins.Left - rec.Margins.Right) / g.PageWidth;
    ky = double(g.PrintHeight - rec.Margins.Top - rec.Margins.Bottom) / g.PageHeight;
    ox = rec.Margins.Left + g.OffsetX;
    oy = rec.Margins.Top + g.OffsetY;
  }
  const auto under = [&](const TjqView& view) {
    const TRect r(RoundPx(view.Left * kx + ox), RoundPx(view.Top * ky + oy),
                  RoundPx((view.Left + view.Width) * kx + ox),
                  RoundPx((view.Top + view.Height) * ky + oy));
    return r.Contains(point);
  };
  // A page not rebuilt is searched in its compact records, as it is drawn; only the object hit
  // is read whole, for the handlers, which may draw pages again while they run.
  std::unique_ptr<TjqView> alone;
  TjqView* view = nullptr;
  if (!rec.Page && shared_->drawer.Take(*rec.Stream, shared_->memos)) {
    const int hit = shared_->drawer.FindLast(under);
    if (hit >= 0) alone = shared_->drawer.Alone(hit);
    shared_->drawer.Release();
    view = alone.get();
  } else {
    if (!rec.Page) RebuildPage(index);
    const auto& objects = rec.Page->ObjectList;
    const auto it = std::find_if(objects.rbegin(), objects.rend(),
                                 [&](const auto& v) { return under(*v); });
    if (it != objects.rend()) view = it->get();
  }
  if (!view) return false;
  const bool link = view->Name.startsWith(QStringLiteral("URL"));
  // A hit answers true when a handler took it or the object is a link.
  bool result = link;
  if (click) {
    if (Report && Report->OnObjectClick) {
      result = true;
      try {
        Report->OnObjectClick(view);
      } catch (...) {
      }
    }
    if (link) {
      if (!view->Tag.contains(u'@')) {
        if (OpenLink) OpenLink(view->Tag);
      } else {
        text = view->Tag;
      }
    }
  } else {
    if (Report && Report->OnMouseOverObject) {
      result = true;
      try {
        Report->OnMouseOverObject(view, cursor);
      } catch (...) {
      }
    }
    if (link) {
      cursor = crHandPoint;
      text = view->Tag;
    }
  }
  return result;
}

void TjqEMFPages::LoadFromStream(TStream* stream, const TjqPagesProgress& progress) {
  if (!stream) {
    Clear();
    return;
  }
  const qint64 start = stream->Position();
  const int printerIndex = jqGlobalPrinter ? jqGlobalPrinter->SelectedIndex : 0;
  const QString printerName = Report ? Report->PrinterName : QString();
  std::vector<std::unique_ptr<TjqPreparedPageRec>> pages;
  // The loaded pages' shared memo records and room, taken over only when all was read.
  auto loaded = std::make_unique<TSharedRecords>();
  quint8 generator = 0;
  try {
    try {
      int version = stream->ReadUInt8();
      const bool versioned = version >= 24 && version <= 31;
      if (!versioned) {
        version = 0;
        stream->SetPosition(start);
      }
      const quint8 flag = stream->ReadUInt8();
      // Only a file that starts with a known version can be a compressed prepared report; any
      // other first bytes are no prepared report at all.
      if (versioned && (flag == 1 || flag == 255))
        throw EReadError(QStringLiteral(
            "Подготовленный отчет сжат, а сжатые подготовленные отчеты не читаются"));
      if (flag == 0) {
        LoadCurrentFormat(*stream, version, *loaded, pages, progress);
        generator = stream->ReadUInt8();
        // Bytes after the last page mean a page count that lost pages: refused, not dropped.
        if (stream->Position() < stream->Size())
          Damaged(*stream, QStringLiteral("после последней из %2 страниц лишние байты: %1")
                               .arg(stream->Size() - stream->Position())
                               .arg(pages.size()));
      } else if (versioned) {
        Damaged(*stream, QStringLiteral("неизвестный признак формата %1").arg(flag));
      } else {
        stream->SetPosition(start);
        LoadOldFormat(*stream, pages, progress);
      }
    } catch (const EAbort&) {
      throw;
    } catch (const Exception& e) {
      if (IsDamageReport(e) ||
          e.Message().startsWith(QStringLiteral("Подготовленный отчет сжат")))
        throw;
      Damaged(*stream, Reason(e, QStringLiteral("файл обрывается")));
    }
  } catch (...) {
    if (jqGlobalPrinter) jqGlobalPrinter->SelectPrinter(printerIndex);
    if (Report) Report->PrinterName = printerName;
    throw;
  }
  Clear();
  pageList_.reserve(pages.size());
  for (auto& rec : pages) pageList_.emplace_back(rec.release(), TPageRecDeleter{false});
  shared_->memos = std::move(loaded->memos);
  shared_->pool = std::move(loaded->pool);
  if (Report) Report->InfoGeneratorVersion = generator;
}

namespace {

// Asks progress on after each page; false stops the job.
void NotePage(const TjqPagesProgress& progress, int done, int count) {
  if (progress && !progress(done, count)) throw EAbort(QStringLiteral("Operation aborted"));
}

}  // namespace

void TjqEMFPages::LoadCurrentFormat(TStream& stream, int version, TSharedRecords& into,
                                    std::vector<std::unique_ptr<TjqPreparedPageRec>>& pages,
                                    const TjqPagesProgress& progress) {
  const QString printer = jqReadString(stream);
  if (Report) Report->SelectPrinter(printer);
  const qint32 count = ReadPageCount(stream, version);
  TMemoryStream stored;   // one page as the file holds it: code page 1251
  TMemoryStream compact;  // the same page as it is kept
  compact.SetUtf8Strings(true);
  TMemoryStream& object = into.scratch;
  for (qint32 i = 0; i < count; ++i) {
    auto rec = std::make_unique<TjqPreparedPageRec>();
    const qint32 next = ReadPageHead(stream, version, i, *rec);
    const TPageOrigin origin{i + 1, stream.Position()};
    // Read straight into the page's room: no buffer between.
    stored.SetSize(std::max<qint64>(next - origin.offset, 0));
    stream.ReadBuffer(stored.Memory(), stored.Size());
    stored.SetPosition(0);
    compact.SetSize(0);
    compact.SetPosition(0);
    compact.WriteUInt8(jqCurrentStreamVersion);
    // Each object is kept as a build keeps it. A memo whose look an earlier memo of the file
    // brought is taken straight from its bytes; the others are read into views and written
    // again, and then the kept page is read once more, so that a page that loads also draws.
    const auto keptDamage = [&](const Exception& e) {
      QString reason = Reason(e, {});
      const QString inPage = QStringLiteral("объекты страницы, ");
      const qsizetype inner = reason.indexOf(inPage);
      if (inner >= 0) reason = reason.mid(inner + inPage.size());
      DamagedAt(origin.offset, QStringLiteral("страница %1: %2").arg(i + 1).arg(reason));
    };
    bool readAgain = false;
    try {
      TPageObjectReader reader(stored, &origin);
      const bool current = stored.Size() > 0 && reader.Version() == jqCurrentStreamVersion;
      while (!reader.AtEnd()) {
        if (current && into.memos.TakeStored(stored, compact)) {
          reader.Took();
          continue;
        }
        const qint64 at = stored.Position();
        const std::unique_ptr<TjqView> view = reader.Next();
        readAgain = true;
        try {
          // As in a build, only plain memos take the compact form; other objects may hold
          // positions within the page's stream and are written straight into it.
          if (typeid(*view) != typeid(TjqMemoView)) {
            WritePageObject(*view, compact);
            continue;
          }
          object.SetSize(0);
          object.SetPosition(0);
          WritePageObject(*view, object);
          const int record = into.memos.Append(object.Memory(), object.Size(), compact);
          if (current) into.memos.NoteStored(stored, at, record);
        } catch (const Exception& e) {
          keptDamage(e);
        }
      }
    } catch (const Exception& e) {
      if (IsDamageReport(e)) throw;
      DamagedAt(origin.offset, QStringLiteral("страница %1: %2").arg(i + 1).arg(Reason(e, {})));
    }
    if (readAgain) {
      try {
        ReadPageObjects(compact, nullptr, &into.memos);
      } catch (const Exception& e) {
        keptDamage(e);
      }
    }
    rec->Stream = std::make_unique<TMemoryStream>();
    rec->Stream->SetUtf8Strings(true);
    rec->Stream->SetPool(into.pool);
    rec->Stream->SetCapacity(compact.Size());
    rec->Stream->WriteBuffer(compact.Memory(), compact.Size());
    ApplyGeometry(*rec);
    pages.push_back(std::move(rec));
    NotePage(progress, i + 1, count);
  }
}

void TjqEMFPages::LoadOldFormat(TStream& stream,
                                std::vector<std::unique_ptr<TjqPreparedPageRec>>& pages,
                                const TjqPagesProgress& progress) {
  TStringList printerLines;
  jqReadOldMemo(stream, printerLines);
  if (printerLines.Count() > 0 && Report) Report->SelectPrinter(printerLines.Get(0));
  // The page records of the older format have the fields of version 0.
  const qint32 count = ReadPageCount(stream, 0);
  for (qint32 i = 0; i < count; ++i) {
    auto rec = std::make_unique<TjqPreparedPageRec>();
    const qint32 next = ReadPageHead(stream, 0, i, *rec);
    ApplyGeometry(*rec);
    const qint64 metafileAt = stream.Position();
    const QByteArray metafileBytes = stream.ReadBytes(next - metafileAt);
    auto metafile = std::make_unique<TMetafile>();
    try {
      metafile->LoadFromBytes(metafileBytes);
    } catch (const std::exception& e) {
      DamagedAt(metafileAt, QStringLiteral("страница %1, рисунок страницы: %2")
                                .arg(i + 1)
                                .arg(Reason(e, QStringLiteral("рисунок обрывается"))));
    }
    // The old page becomes a page holding one full-page picture.
    TjqPictureView view;
    view.SetBounds(0, 0, rec->Geometry.PageWidth, rec->Geometry.PageHeight);
    view.Picture().SetGraphic(std::move(metafile));
    rec->Stream = NewPageStream();
    rec->Stream->WriteUInt8(otPicture);
    TjqScopedValue<quint8> keepVersion(jqStreamVersion);
    jqStreamVersion = jqCurrentStreamVersion;
    view.PreparedMode = 1;
    view.SaveToStream(*rec->Stream);
    pages.push_back(std::move(rec));
    NotePage(progress, i + 1, count);
  }
}

void TjqEMFPages::SaveToStream(TStream* stream, const TjqPagesProgress& progress) {
  if (!stream) return;
  // The file's offsets count from where it starts; the position is counted here rather than
  // asked of the stream, which may have to hand its buffer to the system to answer.
  qint64 position = stream->Position();
  TMemoryStream chunk;    // code page 1251 for the file: the head, then one page at a time
  int noted = 0;          // of the chunk's replaced texts
  TMemoryStream objects;  // one page's objects
  const auto put = [&] {
    for (; noted < chunk.ReplacedTexts(); ++noted) stream->NoteReplacedText();
    stream->WriteBuffer(chunk.Memory(), chunk.Size());
    position += chunk.Size();
    chunk.SetSize(0);
    chunk.SetPosition(0);
  };
  chunk.WriteUInt8(jqCurrentStreamVersion);
  chunk.WriteUInt8(0);  // never compressed
  const TjqPrinter* printer = jqGlobalPrinter;
  jqWriteString(chunk, printer && printer->SelectedIndex >= 0 &&
                               printer->SelectedIndex < printer->PrinterNames.Count()
                           ? printer->PrinterNames.Get(printer->SelectedIndex)
                           : QString());
  chunk.WriteInt32(Count());
  put();
  ReplacedTextObjects.clear();
  std::vector<std::pair<QString, QList<int>>> replaced;  // object name, its pages
  int pageNo = 0;
  for (const auto& rec : pageList_) {
    ++pageNo;
    chunk.WriteInt32(0);  // the next page's position, known once the objects are written
    chunk.WriteUInt16(rec->PaperSize);
    chunk.WriteInt32(rec->PaperWidth);
    chunk.WriteInt32(rec->PaperHeight);
    chunk.WriteUInt8(rec->Orientation);
    chunk.WriteInt32(rec->Bin);
    chunk.WriteUInt8(rec->WithinMargins);
    chunk.WriteInt32(rec->Margins.Left);
    chunk.WriteInt32(rec->Margins.Top);
    chunk.WriteInt32(rec->Margins.Right);
    chunk.WriteInt32(rec->Margins.Bottom);
    // Objects keep positions that count from their page's first object byte (a picture's
    // end), so they are written apart from the page's head.
    QStringList names;
    objects.SetSize(0);
    objects.SetPosition(0);
    const int replacedBefore = objects.ReplacedTexts();
    StorePageObjects(*rec->Stream, objects, names, shared_->memos);
    for (int n = replacedBefore; n < objects.ReplacedTexts(); ++n) chunk.NoteReplacedText();
    chunk.WriteBuffer(objects.Memory(), objects.Size());
    for (const QString& name : names) {
      auto it = std::find_if(replaced.begin(), replaced.end(),
                             [&](const auto& entry) { return entry.first == name; });
      if (it == replaced.end()) it = replaced.insert(replaced.end(), {name, {}});
      if (it->second.isEmpty() || it->second.last() != pageNo) it->second.append(pageNo);
    }
    const qint64 end = position + chunk.Size();
    // The file names each page's end in 32 bits with a sign: that is as far as it reaches.
    if (end > 0x7FFFFFFF)
      throw EWriteError(
          QStringLiteral("Подготовленный отчет не помещается в файл: файл подготовленного "
                         "отчета не может быть больше 2 ГБ, а страница %1 из %2 выходит за "
                         "этот предел.")
              .arg(pageNo)
              .arg(Count()));
    chunk.SetPosition(0);
    chunk.WriteInt32(qint32(end));
    put();
    NotePage(progress, pageNo, Count());
  }
  chunk.WriteUInt8(Report ? Report->InfoGeneratorVersion : jqGeneratorVersion);
  put();
  for (const auto& [name, pages] : replaced)
    ReplacedTextObjects.append(QStringLiteral("%1 (стр. %2)").arg(name, PageRanges(pages)));
}

}  // namespace quarnel
