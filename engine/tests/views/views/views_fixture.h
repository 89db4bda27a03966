#pragma once
// Shared set-up of the view tests: the engine-wide objects, clean build state and links, and
// small helpers for hand-built stream bytes and drawn images.
#include <gtest/gtest.h>

#include <QImage>
#include <initializer_list>

#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/stream_utils.h"
#include "engine/model/view.h"
#include "engine/views/band_view.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/streams.h"

namespace quarnel::test {

class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    jqModelLinks = TjqModelLinks{};
    jqBandViewLinks = TjqBandViewLinks{};
    jqCurReport = jqMasterReport = nullptr;
    jqCurPage = nullptr;
    jqCurBand = nullptr;
    jqCurView = nullptr;
    jqDocMode = 0;
    jqFirstPass = 0;
    jqStreamVersion = jqCurrentStreamVersion;
    jqCurrentDesigner = nullptr;
    jqShowBandTitles = true;
  }

  // A stand-in for the report: the links only compare it with nullptr.
  static TjqReport* FakeReport() {
    static int dummy;
    return reinterpret_cast<TjqReport*>(&dummy);
  }

  TjqEngineScope engine;
};

// Little-endian pieces of hand-built stream bytes.
struct Bytes {
  QByteArray b;
  Bytes& U8(int v) {
    b.append(char(v));
    return *this;
  }
  Bytes& U16(int v) {
    U8(v & 0xFF);
    return U8((v >> 8) & 0xFF);
  }
  Bytes& I32(qint32 v) {
    for (int i = 0; i < 4; ++i) U8(int((quint32(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  // Stream string (version 23 on): length, bytes, zero.
  Bytes& Str(const QByteArray& s) {
    U16(int(s.size()));
    b.append(s);
    return U8(0);
  }
  // Zero-terminated string of the forms before version 23.
  Bytes& OldStr(const QByteArray& s) {
    b.append(s);
    return U8(0);
  }
  Bytes& Raw(const QByteArray& s) {
    b.append(s);
    return *this;
  }
};

// The written bytes of a stream.
inline QByteArray StreamBytes(TMemoryStream& s) { return s.Bytes(); }

// An image target with a white page.
struct Page {
  QImage image;
  TImageCanvas canvas;
  Page(int w, int h) : image(w, h, QImage::Format_RGB32), canvas(&image) { image.fill(Qt::white); }
  QRgb At(int x, int y) {
    canvas.Pixels(0, 0);  // settle the painter
    return image.pixel(x, y) & 0xFFFFFF;
  }
  // Columns (or rows) of the rectangle that hold a pixel darker than light grey.
  bool Dark(int x, int y) {
    const QRgb p = At(x, y);
    return qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128;
  }
  int RightmostInk(int left, int top, int right, int bottom) {
    canvas.Pixels(0, 0);
    for (int x = right - 1; x >= left; --x)
      for (int y = top; y < bottom; ++y)
        if (Dark(x, y)) return x;
    return -1;
  }
  int LeftmostInk(int left, int top, int right, int bottom) {
    canvas.Pixels(0, 0);
    for (int x = left; x < right; ++x)
      for (int y = top; y < bottom; ++y)
        if (Dark(x, y)) return x;
    return -1;
  }
  int BottommostInk(int left, int top, int right, int bottom) {
    canvas.Pixels(0, 0);
    for (int y = bottom - 1; y >= top; --y)
      for (int x = left; x < right; ++x)
        if (Dark(x, y)) return y;
    return -1;
  }
  int TopmostInk(int left, int top, int right, int bottom) {
    canvas.Pixels(0, 0);
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (Dark(x, y)) return y;
    return -1;
  }
};

}  // namespace quarnel::test
