// Pictures whose stored data cannot be decoded: damaged files of every kind the form stores,
// data of one kind stored under another, random bytes. The report loads with one notice naming
// the object, and every save writes the stored bytes back unchanged under their own kind.
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QtEndian>

#include "engine/tests/files/report/report_test_support.h"
#include "platform/graphics/jpeg_image.h"
#include "tests/common/form_encoder.h"

namespace quarnel::test {
namespace {

enum : int { kBitmapKind = 1, kMetafileKind = 2, kIconKind = 3, kJpegKind = 4 };

QByteArray Png() {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A whole 1 x 1 GIF, made by hand: the platform has no GIF writer.
QByteArray Gif() {
  return QByteArray::fromHex(
      "474946383961010001008000"
      "00ffffff00000021f90401000000002c00000000010001000002024401003b");
}

QByteArray Bmp() { return TBitmap(5, 4, pf24bit).SaveToBytes(); }

QByteArray Jpeg() {
  TBitmap bitmap(16, 16, pf24bit);
  TJPEGImage jpeg;
  jpeg.Assign(bitmap);
  jpeg.Compress();
  return jpeg.SaveToBytes();
}

// An 8-bit run-length bitmap whose runs write far past its 4 x 4 pixels.
QByteArray RleBmp() {
  QByteArray b("BM");
  const QByteArray runs = QByteArray::fromHex("ff01ff01ff01ff01ff01ff01ff01ff01");
  const int offset = 14 + 40 + 2 * 4;
  auto i32 = [&b](qint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
  };
  auto i16 = [&b](qint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
  };
  i32(offset + runs.size());
  i32(0);
  i32(offset);
  i32(40);
  i32(4);
  i32(4);
  i16(1);
  i16(8);
  i32(1);  // BI_RLE8
  i32(runs.size());
  i32(0);
  i32(0);
  i32(2);
  i32(0);
  b += QByteArray::fromHex("000000ffffffff00");
  b += runs;
  return b;
}

// An icon file whose only image lies past its end.
QByteArray BrokenIcon() {
  return QByteArray::fromHex("000001000100202000000100200080040000ffff0000") + QByteArray(16, '\0');
}

// An enhanced metafile header record cut short, and a placeable metafile without records.
QByteArray BrokenEmf() { return QByteArray::fromHex("010000006c000000") + QByteArray(12, 'x'); }
QByteArray BrokenWmf() { return QByteArray::fromHex("d7cdc69a0000") + QByteArray(10, '\0'); }

QByteArray RandomBytes() {
  QRandomGenerator generator(115);
  QByteArray b(300, '\0');
  for (char& c : b) c = char(generator.bounded(256));
  return b;
}

struct Case {
  const char* name;
  int kind;
  QByteArray data;
};

std::vector<Case> Cases() {
  const QByteArray gif = Gif(), png = Png(), bmp = Bmp(), jpeg = Jpeg();
  return {
      {"a GIF cut inside its image", kBitmapKind, gif.left(gif.size() - 6)},
      {"a PNG cut inside its data", kBitmapKind, png.left(png.size() / 2)},
      {"a whole GIF under the bitmap kind", kBitmapKind, gif},
      {"a whole PNG under the bitmap kind", kBitmapKind, png},
      {"a bitmap cut inside its pixels", kBitmapKind, bmp.left(70)},
      {"a run-length bitmap running past its pixels", kBitmapKind, RleBmp()},
      {"random bytes under the bitmap kind", kBitmapKind, RandomBytes()},
      {"a JPEG with only its start", kJpegKind, jpeg.left(20)},
      {"a PNG under the JPEG kind", kJpegKind, png},
      {"random bytes under the JPEG kind", kJpegKind, RandomBytes()},
      {"an icon whose image lies past its end", kIconKind, BrokenIcon()},
      {"a bitmap under the icon kind", kIconKind, bmp},
      {"an enhanced metafile cut in its header", kMetafileKind, BrokenEmf()},
      {"a placeable metafile without records", kMetafileKind, BrokenWmf()},
      {"random bytes under the metafile kind", kMetafileKind, RandomBytes()},
  };
}

// A report page with one picture holding data of the kind given.
QByteArray FormWithPicture(int kind, const QByteArray& data) {
  FormEncoder f;
  f.AddPage(QStringLiteral("Page1"));
  EncodedView v;
  v.type = kPicture;
  v.name = QStringLiteral("Picture1");
  v.width = v.height = 40;
  FormBytes own;
  own.U8(kind);
  own.U8(0);
  own.I32(0);
  own.Bytes(data);
  v.own = own.Data();
  v.ownEndAt = 2;
  f.Add(v);
  return f.Form();
}

// The picture record of a saved form: its kind byte, or -1 when the data is not in the form.
int StoredKind(const QByteArray& form, const QByteArray& data) {
  const qsizetype at = form.indexOf(data);
  if (at < 6) return -1;
  const qint32 end = qFromLittleEndian<qint32>(form.constData() + at - 4);
  if (end != at + data.size()) return -1;
  return quint8(form[at - 6]);
}

class DamagedPicturesTest : public ReportTestBase {};

TEST_F(DamagedPicturesTest, UndecodedDataIsKeptThroughEverySave) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const int before = MessageBoxes();
    TjqReport report;
    TMemoryStream in;
    in.WriteBytes(FormWithPicture(c.kind, c.data));
    in.SetPosition(0);
    ASSERT_TRUE(report.LoadFromStream(in));
    // Told once, naming the object.
    ASSERT_EQ(MessageBoxes(), before + 1);
    EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("Picture1: данные рисунка")))
        << LastMessage().toStdString();
    auto* view = dynamic_cast<TjqPictureView*>(report.FindObject(QStringLiteral("Picture1")));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->Picture().Empty());

    const QByteArray saved = SaveForm(report);
    EXPECT_EQ(StoredKind(saved, c.data), c.kind);
    // The engine's own copy (each build saves and restores the report) keeps it too, quietly.
    TMemoryStream copy;
    copy.WriteBytes(saved);
    copy.SetPosition(0);
    ASSERT_TRUE(report.LoadFromStream(copy, TjqLoadOrigin::InternalCopy));
    EXPECT_EQ(MessageBoxes(), before + 1);
    EXPECT_EQ(StoredKind(SaveForm(report), c.data), c.kind);
  }
}

}  // namespace
}  // namespace quarnel::test
