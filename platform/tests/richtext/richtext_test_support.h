#pragma once
// Small helpers of the rich-text tests: fixture bytes and encoded pictures.
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <ostream>

#include "tests/common/test_support.h"

// Readable failures for texts; every source of the rich-text test areas sees it, so that the
// printer is the same in all of them.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace quarnel::test {

// The bytes of a file in the test area's data folder (empty when it cannot be read).
inline QByteArray FixtureBytes(const char* name) {
  QFile f(dataPath(QString::fromLatin1(name)));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A picture of one colour, encoded in format ("PNG", "JPEG", "BMP").
inline QByteArray EncodedPicture(QSize size, QColor color, const char* format) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

}  // namespace quarnel::test
