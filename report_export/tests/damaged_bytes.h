#pragma once
// Bytes a reader must survive: every copy of a good record with one byte set to each of a few
// values that mean most to a reader (all bits, a continued number, nothing).
#include <QByteArray>

namespace quarnel::test {

// Calls read with each copy of bytes that has one byte damaged.
template <class Read>
void ForEachDamagedByte(const QByteArray& bytes, Read&& read) {
  for (qsizetype at = 0; at < bytes.size(); ++at)
    for (const char damage : {'\xFF', '\x80', '\x00'}) {
      QByteArray damaged = bytes;
      damaged[at] = damage;
      read(static_cast<const QByteArray&>(damaged));
    }
}

}  // namespace quarnel::test
