// The recording canvas, replay, text records, and metafile files (EMF, placeable WMF).
#include "platform/graphics/metafile.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {
namespace {

// A scene using every kind of record.
void Scene(TCanvas& c) {
  c.Brush().SetColor(clAqua);
  c.Rectangle(2, 2, 50, 30);
  c.Font().SetName(QStringLiteral("Arial"));
  c.Font().SetHeight(-13);
  c.TextOut(5, 5, QStringLiteral("Hello"));
  c.SetTextJustification(6, 1);
  c.SetBkMode(TRANSPARENT);
  c.TextOut(5, 40, QStringLiteral("two words"));
  c.SetTextJustification(0, 0);
  TRect clip(60, 5, 90, 15);
  c.ExtTextOut(60, 5, ETO_CLIPPED | ETO_OPAQUE, &clip, QStringLiteral("clipped text"));
  c.Font().SetEscapement(900);
  c.TextOut(100, 80, QStringLiteral("Up"));
  c.Font().SetEscapement(0);
  c.Pen().SetWidth(3);
  c.Pen().SetColor(clRed);
  c.MoveTo(10, 60);
  c.LineTo(80, 70);
  c.Pen().SetWidth(1);
  c.Pen().SetStyle(psDash);
  c.Ellipse(20, 70, 60, 95);
  c.Pen().SetStyle(psSolid);
  c.IntersectClipRect(TRect(0, 0, 70, 100));
  c.Brush().SetColor(clYellow);
  c.Polygon({TPoint(60, 40), TPoint(80, 50), TPoint(60, 55)});
  c.SelectClipRgn(nullptr);
  c.Pen().SetMode(pmXor);
  c.Pen().SetColor(clWhite);
  c.MoveTo(0, 99);
  c.LineTo(110, 0);
  c.Pen().SetMode(pmCopy);
  TBitmap bitmap(3, 3);
  bitmap.Canvas().SetPixels(1, 1, clBlue);
  c.StretchDraw(TRect(100, 10, 112, 22), bitmap);
  c.FrameRect(TRect(95, 30, 110, 45));
  c.SetPixels(115, 50, clGreen);
}

QImage Paint(const std::function<void(TCanvas&)>& paint) {
  QImage image(120, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  TImageCanvas canvas(&image);
  paint(canvas);
  canvas.EndPaint();
  return image;
}

TEST(MetafileTest, RecordingReplaysIdentically) {
  TMetafile metafile;
  metafile.SetWidth(120);
  metafile.SetHeight(100);
  {
    TMetafileCanvas recorder(metafile);
    Scene(recorder);
  }
  EXPECT_TRUE(metafile.IsRecording());
  const QImage direct = Paint(Scene);
  const QImage replayed =
      Paint([&](TCanvas& c) { c.StretchDraw(TRect(0, 0, 120, 100), metafile); });
  EXPECT_EQ(direct, replayed);
  // The target's own clip limits the replay and survives it.
  const QImage clipped = Paint([&](TCanvas& c) {
    c.IntersectClipRect(TRect(0, 0, 40, 100));
    c.StretchDraw(TRect(0, 0, 120, 100), metafile);
    EXPECT_EQ(c.ClipRect(), TRect(0, 0, 40, 100));
  });
  EXPECT_EQ(clipped.copy(0, 0, 40, 100), direct.copy(0, 0, 40, 100));
  EXPECT_EQ(clipped.pixel(60, 20), qRgb(255, 255, 255));
}

TEST(MetafileTest, ReplayScalesCoordinates) {
  TMetafile metafile;
  {
    TMetafileCanvas recorder(metafile);
    recorder.Brush().SetColor(clRed);
    recorder.Pen().SetStyle(psClear);
    recorder.FillRect(TRect(10, 10, 20, 20));
  }
  EXPECT_EQ(metafile.Width(), 20);
  const QImage image = Paint([&](TCanvas& c) { c.StretchDraw(TRect(0, 0, 40, 40), metafile); });
  EXPECT_EQ(image.pixel(20, 20), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(39, 39), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(19, 19), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(40, 40), qRgb(255, 255, 255));
}

TEST(MetafileTest, TextRecordsAreListedInDrawingOrderWithBounds) {
  TMetafile metafile;
  {
    TMetafileCanvas recorder(metafile);
    Scene(recorder);
  }
  const std::vector<TMetafileTextItem> items = metafile.TextItems();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].Text, QStringLiteral("Hello"));
  EXPECT_EQ(items[1].Text, QStringLiteral("two words"));
  EXPECT_EQ(items[2].Text, QStringLiteral("clipped text"));
  EXPECT_EQ(items[3].Text, QStringLiteral("Up"));
  EXPECT_LT(items[0].RecordIndex, items[1].RecordIndex);
  EXPECT_EQ(metafile.Records()[items[0].RecordIndex].Kind, TMetaRecordKind::Text);

  QImage probe(1, 1, QImage::Format_RGB32);
  TImageCanvas measure(&probe);
  measure.Font().SetName(QStringLiteral("Arial"));
  measure.Font().SetHeight(-13);
  const QSize hello = measure.TextExtent(QStringLiteral("Hello"));
  EXPECT_EQ(items[0].Bounds, Bounds(5, 5, hello.width(), hello.height()));
  EXPECT_EQ(items[0].Font.Height, -13);
  EXPECT_EQ(items[0].Font.Name, QStringLiteral("Arial"));
  EXPECT_EQ(items[2].Bounds, TRect(60, 5, 90, 15));
  const QSize up = measure.TextExtent(QStringLiteral("Up"));
  EXPECT_EQ(items[3].Bounds, TRect(100, 80 - up.width(), 100 + up.height(), 80));
}

TEST(MetafileTest, RecordingCannotBeSavedAsAFile) {
  TMetafile metafile;
  {
    TMetafileCanvas recorder(metafile);
    recorder.FillRect(TRect(0, 0, 5, 5));
  }
  EXPECT_THROW(metafile.SaveToBytes(), EInvalidGraphicOperation);
}

// ---- metafile files ----

void Put16(QByteArray& b, int v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, qint64 v) {
  Put16(b, int(v & 0xFFFF));
  Put16(b, int((v >> 16) & 0xFFFF));
}

// An EMF of 100 x 50 pixels (frame 2646 x 1323 hundredths of a millimetre) with one red
// rectangle from (10, 10) to (50, 30).
QByteArray MakeEmf() {
  QByteArray records;
  auto record = [&](int type, std::initializer_list<qint64> values) {
    Put32(records, type);
    Put32(records, 8 + 4 * qint64(values.size()));
    for (qint64 v : values) Put32(records, v);
  };
  record(39, {1, 0, 0x0000FF, 0});  // brush 1: solid red
  record(37, {1});                  // select it
  record(43, {10, 10, 50, 30});     // rectangle
  record(14, {0, 16, 20});          // end
  QByteArray emf;
  Put32(emf, 1);
  Put32(emf, 88);
  for (int v : {0, 0, 99, 49, 0, 0, 2646, 1323}) Put32(emf, v);
  Put32(emf, 0x464D4520);
  Put32(emf, 0x10000);
  Put32(emf, 88 + records.size());
  Put32(emf, 5);
  Put16(emf, 2);
  Put16(emf, 0);
  for (int v : {0, 0, 0, 1024, 768, 320, 240}) Put32(emf, v);
  return emf + records;
}

// A placeable WMF of 100 x 50 units at 96 units per inch with one red rectangle.
QByteArray MakeWmf() {
  QByteArray records;
  auto record = [&](int function, std::initializer_list<int> words) {
    Put32(records, 3 + qint64(words.size()));
    Put16(records, function);
    for (int w : words) Put16(records, w);
  };
  record(0x020B, {0, 0});                  // window origin
  record(0x020C, {50, 100});               // window extent
  record(0x02FC, {0, 0x00FF, 0x0000, 0});  // red brush
  record(0x012D, {0});                     // select it
  record(0x041B, {30, 50, 10, 10});        // rectangle: bottom, right, top, left
  record(0x0000, {});
  QByteArray header;
  Put16(header, 1);
  Put16(header, 9);
  Put16(header, 0x300);
  Put32(header, (18 + records.size()) / 2);
  Put16(header, 1);
  Put32(header, 7);
  Put16(header, 0);
  QByteArray placeable;
  Put32(placeable, 0x9AC6CDD7);
  for (int v : {0, 0, 0, 100, 50, 96, 0, 0}) Put16(placeable, v);
  quint16 sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= qFromLittleEndian<quint16>(placeable.constData() + 2 * i);
  Put16(placeable, sum);
  return placeable + header + records;
}

TEST(MetafileTest, FilesKeepTheirBytesAndDraw) {
  struct Row {
    const char* name;
    QByteArray bytes;
    bool enhanced;
  };
  for (const Row& row : {Row{"emf", MakeEmf(), true}, Row{"wmf", MakeWmf(), false}}) {
    SCOPED_TRACE(row.name);
    TMetafile metafile;
    metafile.LoadFromBytes(row.bytes);
    EXPECT_EQ(metafile.Enhanced(), row.enhanced);
    EXPECT_EQ(metafile.Width(), 100);
    EXPECT_EQ(metafile.Height(), 50);
    EXPECT_EQ(metafile.SaveToBytes(), row.bytes);
    const QImage image = Paint([&](TCanvas& c) { c.StretchDraw(TRect(0, 0, 100, 50), metafile); });
    EXPECT_TRUE(metafile.RenderError().isEmpty()) << metafile.RenderError().toStdString();
    EXPECT_EQ(image.pixel(30, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(70, 40), qRgb(255, 255, 255));
  }
}

TEST(MetafileTest, DamagedFilesAreRefused) {
  const QByteArray emf = MakeEmf();
  const QByteArray wmf = MakeWmf();
  QByteArray badRecord = emf;
  badRecord[88 + 4] = char(3);  // a record size that is not a multiple of 4
  QByteArray badChecksum = wmf;
  badChecksum[20] = char(badChecksum[20] ^ 1);
  QByteArray noEnd = wmf.left(wmf.size() - 6);
  const struct {
    const char* name;
    QByteArray bytes;
  } rows[] = {
      {"empty", QByteArray()},           {"emf cut", emf.left(emf.size() - 10)},
      {"emf header only", emf.left(60)}, {"emf bad record", badRecord},
      {"wmf cut", wmf.left(30)},         {"wmf checksum", badChecksum},
      {"wmf without end", noEnd},        {"text", QByteArray("not a metafile at all")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TMetafile metafile;
    metafile.LoadFromBytes(MakeEmf());
    try {
      metafile.LoadFromBytes(row.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Metafile is not valid")));
    }
    EXPECT_EQ(metafile.SaveToBytes(), MakeEmf());  // unchanged
  }
}

}  // namespace
}  // namespace quarnel
