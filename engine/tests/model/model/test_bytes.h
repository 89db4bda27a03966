#pragma once
// Expected stream contents written as byte values.
#include <QByteArray>
#include <initializer_list>

namespace quarnel::test {

inline QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(static_cast<char>(v));
  return b;
}

}  // namespace quarnel::test
