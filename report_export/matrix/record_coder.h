#pragma once
// The records of pages kept on disk (TjqPageSpill), each coded against the record before it on
// its page: the box as short whole numbers, its top as the step from the top before; the fixed
// values that end a record (a font, frame and fill, a style's number), the tail, written only
// when it is not one of the page's last four, else named by its place; texts as a short length
// and their characters. A record of a list takes its text and a few bytes, where it took some
// sixty more: a long report's pages go to the disk and come back, and the kernel's copies of
// them cost more than the coding. The writer's and the reader's coder start each page afresh.
//
// Every reader here reads within [at, end) and says false for bytes that do not hold a value;
// it never reads past end, whatever the bytes.
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/rtl/string_room.h"
#include "report_export/matrix/page_spill.h"

namespace quarnel {

// A number in seven-bit groups, the lowest first: most of a record's take a byte. At most ten.
[[gnu::always_inline]] inline char* jqPutNumber(char* at, quint64 value) {
  while (value >= 0x80) {
    *at++ = char(value | 0x80);
    value >>= 7;
  }
  *at++ = char(value);
  return at;
}

// A signed number with its sign in the lowest bit, so that small ones of either sign stay short.
constexpr quint64 jqSignedNumber(qint64 value) {
  return (quint64(value) << 1) ^ quint64(value >> 63);
}
constexpr qint64 jqNumberSigned(quint64 n) { return qint64(n >> 1) ^ -qint64(n & 1); }
[[gnu::always_inline]] inline char* jqPutSigned(char* at, qint64 value) {
  return jqPutNumber(at, jqSignedNumber(value));
}

// Reads what jqPutNumber wrote of more than one byte (page_spill.cpp).
bool jqGetLongNumber(const char*& at, const char* end, quint64& value);

[[gnu::always_inline]] inline bool jqGetNumber(const char*& at, const char* end, quint64& value) {
  if (at < end && !(quint8(*at) & 0x80)) {
    value = quint8(*at++);
    return true;
  }
  // Two bytes: a box's edge on the page.
  if (end - at >= 2 && !(quint8(at[1]) & 0x80)) {
    value = (quint8(at[0]) & 0x7F) | quint64(quint8(at[1])) << 7;
    at += 2;
    return true;
  }
  return jqGetLongNumber(at, end, value);
}

[[gnu::always_inline]] inline bool jqGetSigned(const char*& at, const char* end, qint64& value) {
  quint64 n = 0;
  if (!jqGetNumber(at, end, n)) return false;
  value = jqNumberSigned(n);
  return true;
}

// A text: its length plus one (0 for a null text, kept distinct from an empty one), then its
// characters.
[[gnu::always_inline]] inline void jqPutText(TjqSpillWriter& out, const QString& text) {
  const qsizetype bytes = text.size() * 2;
  char* at = out.Room(10 + bytes);
  at = jqPutNumber(at, text.isNull() ? 0 : quint64(text.size()) + 1);
  if (bytes) std::memcpy(at, text.constData(), size_t(bytes));
  out.Wrote(at + bytes);
}

// Reads a text of jqPutText into text, in its own room where nothing else holds it.
[[gnu::always_inline]] inline bool jqGetText(const char*& at, const char* end, QString& text) {
  quint64 size = 0;
  if (!jqGetNumber(at, end, size)) return false;
  if (size == 0) {
    text = QString();
    return true;
  }
  --size;
  if (size > quint64(end - at) / 2) return false;
  QChar* room = jqRoomFor(text, qsizetype(size));
  if (size) std::memcpy(room, at, size_t(size) * 2);
  at += size * 2;
  return true;
}

// Bytes with their length before them; bytes is where they lie, valid as long as the bytes read.
inline void jqPutBytes(TjqSpillWriter& out, const char* data, qsizetype size) {
  char* at = jqPutNumber(out.Room(10 + size), quint64(size));
  if (size) std::memcpy(at, data, size_t(size));
  out.Wrote(at + size);
}
inline bool jqGetBytes(const char*& at, const char* end, const char*& bytes, qsizetype& size) {
  quint64 n = 0;
  if (!jqGetNumber(at, end, n) || n > quint64(end - at)) return false;
  bytes = at;
  size = qsizetype(n);
  at += n;
  return true;
}

// A record's box in page units.
struct TjqRecordBox {
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

// The head of a record (its flags, box and tail), coded against the heads before it on its
// page. Tail is a block of fixed values compared bit for bit.
template <class Tail>
class TjqRecordCoder {
  static_assert(std::is_trivially_copyable_v<Tail>);

 public:
  // The bits of a record's flags byte that are its writer's own.
  static constexpr int kOwnBits = 4;
  static constexpr quint8 kOwnFlags = (1 << kOwnBits) - 1;

  void StartPage() {
    lastTop_ = 0;
    tailsUsed_ = nextTail_ = 0;
  }

  // Writes the writer's own flags (within kOwnFlags), the box and the tail.
  void Write(TjqSpillWriter& out, quint8 flags, const TjqRecordBox& box, const Tail& tail) {
    int found = 0;
    for (int i = 0; i < tailsUsed_ && !found; ++i)
      if (Same(tails_[size_t(i)], tail)) found = i + 1;
    const bool whole = Whole(box.Left) && Whole(box.Top) && Whole(box.Width) && Whole(box.Height);
    char* const head = out.Room(1 + 4 * 10 + sizeof tail);
    char* at = head;
    *at++ = char((flags & kOwnFlags) | (whole ? 0 : kRawBox) | found << kTailShift);
    if (whole) {
      const auto top = qint64(box.Top);
      at = jqPutSigned(at, qint64(box.Left));
      at = jqPutSigned(at, top - lastTop_);
      at = jqPutSigned(at, qint64(box.Width));
      at = jqPutSigned(at, qint64(box.Height));
      lastTop_ = top;
    } else {
      // Rare: a box as its four values, bit for bit.
      for (const double v : {box.Left, box.Top, box.Width, box.Height}) {
        std::memcpy(at, &v, sizeof v);
        at += sizeof v;
      }
    }
    if (!found) {
      std::memcpy(at, &tail, sizeof tail);
      at += sizeof tail;
      Remember(tail);
    }
    out.Wrote(at);
  }

  // Reads a head Write wrote from [at, end), moving at past it; false when the bytes do not
  // hold one (at anywhere within them then).
  bool Read(const char*& at, const char* end, quint8& flags, TjqRecordBox& box, Tail& tail) {
    if (at >= end) return false;
    const auto head = quint8(*at++);
    flags = head & kOwnFlags;
    if (!(head & kRawBox)) {
      qint64 v[4];
      for (qint64& value : v)
        if (!jqGetSigned(at, end, value) || value < -kStepLimit || value > kStepLimit)
          return false;
      const qint64 top = lastTop_ + v[1];
      if (top < -kWholeLimit || top > kWholeLimit) return false;
      lastTop_ = top;
      box = {double(v[0]), double(top), double(v[2]), double(v[3])};
    } else {
      if (end - at < qsizetype(4 * sizeof(double))) return false;
      for (double* v : {&box.Left, &box.Top, &box.Width, &box.Height}) {
        std::memcpy(v, at, sizeof *v);
        at += sizeof *v;
        // A box is laid and sorted: damage that makes no number is refused here.
        if (!std::isfinite(*v)) return false;
      }
    }
    const int found = head >> kTailShift;
    if (found == 0) {
      if (end - at < qsizetype(sizeof tail)) return false;
      std::memcpy(&tail, at, sizeof tail);
      at += sizeof tail;
      Remember(tail);
    } else if (found <= tailsUsed_) {
      tail = tails_[size_t(found - 1)];
    } else {
      return false;
    }
    return true;
  }

 private:
  static constexpr quint8 kRawBox = 1 << kOwnBits;
  static constexpr int kTailShift = kOwnBits + 1;  // 0: the tail follows; k: the tail k - 1
  // Whole numbers up to this go as numbers: each comes back the same double.
  static constexpr qint64 kWholeLimit = qint64(1) << 53;
  static constexpr qint64 kStepLimit = qint64(1) << 54;  // a top's step spans two of them

  static bool Whole(double v) {
    // Bit for bit: a negative zero would come back positive.
    return std::fabs(v) <= double(kWholeLimit) &&
           std::bit_cast<quint64>(double(qint64(v))) == std::bit_cast<quint64>(v);
  }
  // Bit for bit, a word at a time where the tail is made of words.
  static bool Same(const Tail& a, const Tail& b) {
    if constexpr (sizeof(Tail) % sizeof(quint64) == 0) {
      quint64 x[sizeof(Tail) / sizeof(quint64)], y[sizeof(Tail) / sizeof(quint64)];
      std::memcpy(x, &a, sizeof x);
      std::memcpy(y, &b, sizeof y);
      quint64 differ = 0;
      for (size_t i = 0; i < std::size(x); ++i) differ |= x[i] ^ y[i];
      return differ == 0;
    } else {
      return std::memcmp(&a, &b, sizeof(Tail)) == 0;
    }
  }
  // A tail written or read in full: later records of the page may name it by its place.
  void Remember(const Tail& tail) {
    tails_[size_t(nextTail_)] = tail;
    nextTail_ = (nextTail_ + 1) % int(tails_.size());
    tailsUsed_ = std::max(tailsUsed_, nextTail_ == 0 ? int(tails_.size()) : nextTail_);
  }

  qint64 lastTop_ = 0;
  std::array<Tail, 4> tails_{};
  int tailsUsed_ = 0, nextTail_ = 0;
};

}  // namespace quarnel
