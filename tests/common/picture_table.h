#pragma once
// Pictures for tests: a SQLite table of pictures for the tests of pictures read from blob fields,
// pics (id, img), with rows 1 to count holding a small bitmap, except the rows named in damaged,
// whose bytes are a bitmap cut short; a two-coloured JPEG.
#include <sqlite3.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include "platform/graphics/bitmap.h"

namespace quarnel::test {

inline QString WritePictureTable(const QString& file, int count, const QList<int>& damaged) {
  QFile::remove(file);
  sqlite3* db = nullptr;
  sqlite3_open(file.toUtf8().constData(), &db);
  sqlite3_exec(db, "CREATE TABLE pics (id INTEGER, img BLOB)", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO pics VALUES (?, ?)", -1, &insert, nullptr);
  const QByteArray good = TBitmap(4, 3, pf24bit).SaveToBytes();
  const QByteArray bad = good.left(30);
  for (int id = 1; id <= count; ++id) {
    const QByteArray& bytes = damaged.contains(id) ? bad : good;
    sqlite3_bind_int(insert, 1, id);
    sqlite3_bind_blob(insert, 2, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return file;
}

// A JPEG of w x h pixels: a red left half and a blue right half, so that a reader can tell
// which part of a picture was kept.
inline QByteArray TwoColourJpeg(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::blue);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 2; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 95);
  return bytes;
}

}  // namespace quarnel::test
