// Stream data of the engine's views: written and read back byte-identical, old-version records
// built by hand from the record tables (data/make_fixtures.py), and damaged records.
#include <QFile>
#include <functional>
#include <memory>

#include "engine/model/registries.h"
#include "engine/tests/views/views/views_fixture.h"
#include "engine/views/band_view.h"
#include "engine/views/line_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "engine/views/standard_views.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

using test::Bytes;
using test::ViewsTest;

class ViewStreamTest : public ViewsTest {
 protected:
  static QByteArray Save(TjqView& v, quint8 prepared = 0) {
    TMemoryStream s;
    v.PreparedMode = prepared;
    v.SaveToStream(s);
    return s.Bytes();
  }
  static void Load(TjqView& v, const QByteArray& bytes, quint8 prepared = 0) {
    TBytesStream s(bytes);
    v.PreparedMode = prepared;
    v.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size()) << "the record was not read to its end";
  }
  static QByteArray Fixture(const char* name) {
    QFile f(test::dataPath(QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
  }
  // Save, load into a fresh object, save again: the bytes must not change.
  template <class T>
  static void ExpectRoundTrip(T& original, quint8 prepared = 0) {
    const QByteArray first = Save(original, prepared);
    T copy;
    Load(copy, first, prepared);
    // A prepared record is read into Memo and written from ExpandedMemo.
    if (prepared) copy.ExpandedMemo.Assign(copy.Memo);
    const QByteArray second = Save(copy, prepared);
    qsizetype at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    EXPECT_EQ(second.size(), first.size());
    EXPECT_EQ(at, first.size()) << "first difference at offset " << at;
  }
  // Every shorter prefix of a record fails with a read error, never a crash.
  template <class T>
  static void ExpectTruncationFails(const QByteArray& record, quint8 prepared = 0) {
    for (int n = 0; n < record.size(); ++n) {
      T v;
      TBytesStream s(record.left(n));
      v.PreparedMode = prepared;
      EXPECT_THROW(v.LoadFromStream(s), Exception) << "prefix of " << n << " bytes";
    }
  }
};

TEST_F(ViewStreamTest, MemoRoundTrip) {
  TjqMemoView m;
  m.Name = QStringLiteral("Memo1");
  m.SetBounds(10, 20, 300, 40);
  m.Memo.SetText(QStringLiteral("Итого: [Sum #N2,2]\r\nвторая"));
  m.Font.SetName(QStringLiteral("Times New Roman"));
  m.Font.SetSize(13);
  m.Font.SetStyle(fsBold | fsUnderline);
  m.Font.SetColor(clRed);
  m.Alignment = jqtaCenter | jqtaMiddle;
  m.HighlightCondition = QStringLiteral("[Sum] > 100");
  m.HighlightFontStyle = 5;
  m.HighlightFontColor = clBlue;
  m.HighlightFillColor = clTransparent;
  m.LineSpacing = 4;
  m.CharSpacing = 1;
  m.Flags = 0x1FF;
  ExpectRoundTrip(m);
  m.ExpandedMemo.SetText(QStringLiteral("Итого: 12,50\x01"));
  ExpectRoundTrip(m, 1);

  // The tail after the view record, literally.
  TjqMemoView plain;
  TMemoryStream whole;
  plain.SaveToStream(whole);
  Bytes tail;
  tail.Str("Arial").I32(10).U16(0).I32(0).I32(0).U16(204);  // font, alignment, charset
  tail.U16(2).I32(0).I32(0xFFFFFF).Str("");                 // highlight
  tail.I32(2).I32(0);                                       // line and character spacing
  EXPECT_EQ(whole.Bytes().mid(whole.Bytes().size() - tail.b.size()), tail.b);

  // Prepared pages leave the highlight out.
  const QByteArray prepared = Save(plain, 1);
  Bytes preparedTail;
  preparedTail.Str("Arial").I32(10).U16(0).I32(0).I32(0).U16(204).I32(2).I32(0);
  EXPECT_TRUE(prepared.endsWith(preparedTail.b));
}

TEST_F(ViewStreamTest, MemoVersion21) {
  jqStreamVersion = 21;
  TjqMemoView m;
  Load(m, Fixture("memo_v21.bin"));
  EXPECT_EQ(m.Name, u"Memo1");  // made up: old forms store no names
  EXPECT_EQ(m.Left, 10);
  EXPECT_EQ(m.Height, 30);
  EXPECT_EQ(m.FrameTyp, frAll);
  EXPECT_FLOAT_EQ(m.FrameWidth, 2.0f);
  EXPECT_EQ(m.FormatStr, u"#");
  EXPECT_EQ(m.Memo.ToStringList(), (QStringList{"Итого: [Sum]", "конец"}));
  EXPECT_EQ(m.Font.Name(), u"Times New Roman");
  EXPECT_EQ(m.Font.Size(), 12);
  EXPECT_EQ(m.Font.Style(), fsBold);
  EXPECT_EQ(m.Font.Color(), 0x00FF00);
  EXPECT_EQ(m.Alignment, jqtaCenter);
  EXPECT_EQ(m.Font.Charset(), 204);  // from jqCharset below version 23
  EXPECT_EQ(m.HighlightFontStyle, 3);
  EXPECT_EQ(m.HighlightFontColor, 0x0000FF);
  EXPECT_EQ(m.HighlightFillColor, 0xFFFF00);
  EXPECT_EQ(m.HighlightCondition, u"Sum > 0");
  EXPECT_EQ(m.LineSpacing, 2);  // defaults below version 24
  EXPECT_EQ(m.CharSpacing, 0);
  EXPECT_EQ(m.Flags, 1 | TjqMemoView::flWordWrap);  // version 21 switches WordWrap on

  // Written again in the current form, it reads back the same.
  jqStreamVersion = jqCurrentStreamVersion;
  ExpectRoundTrip(m);
}

TEST_F(ViewStreamTest, MemoVersion23) {
  jqStreamVersion = 23;
  TjqMemoView m;
  Load(m, Fixture("memo_v23.bin"));
  EXPECT_EQ(m.Name, u"Memo7");
  EXPECT_EQ(m.Memo.ToStringList(), (QStringList{"a", "b"}));
  EXPECT_EQ(m.Script.ToStringList(), QStringList{"x := 1"});
  EXPECT_EQ(m.Font.Size(), 9);
  EXPECT_EQ(m.Alignment, jqtaRight);
  EXPECT_EQ(m.Flags, 3);  // WordWrap stays as stored
}

TEST_F(ViewStreamTest, BandRoundTripAndVersions) {
  TjqBandView b;
  b.Name = QStringLiteral("MasterData1");
  b.SetBandType(btMasterData);
  b.ChildBand = QStringLiteral("Child1");
  b.Master = QStringLiteral("M");
  b.Columns = 3;
  b.ColumnWidth = 150;
  b.ColumnGap = 7;
  b.NewColumnAfter = 5;
  b.FormatStr = QStringLiteral("Customers");
  ExpectRoundTrip(b);
  // The band writes its record as version 2.1 and its own data after the view record.
  const QByteArray bytes = Save(b);
  Bytes tail;
  tail.Str("Child1").I32(3).I32(150).I32(7).I32(5).Str("M");
  EXPECT_TRUE(bytes.endsWith(tail.b));
  EXPECT_EQ(b.SubVersion, 1);

  jqStreamVersion = 23;
  TjqBandView old;
  Load(old, Fixture("band_v23.bin"));
  EXPECT_EQ(old.Name, u"Band1");
  EXPECT_EQ(old.GetBandType(), btMasterData);
  EXPECT_EQ(old.FormatStr, u"Table1");
  EXPECT_EQ(old.Flags, 48 | 8);
  EXPECT_TRUE(old.ChildBand.isEmpty());
  EXPECT_EQ(old.Columns, 1);
  EXPECT_EQ(old.ColumnWidth, 200);
  EXPECT_EQ(old.ColumnGap, 20);
  EXPECT_EQ(old.NewColumnAfter, 1);
  EXPECT_TRUE(old.Master.isEmpty());

  jqStreamVersion = 25;
  TjqBandView v20;
  Load(v20, Fixture("band_v25_20.bin"));
  EXPECT_EQ(v20.GetBandType(), btGroupHeader);
  EXPECT_EQ(v20.FormatStr, u"[Field] > 1");
  EXPECT_EQ(v20.ChildBand, u"Child1");
  EXPECT_EQ(v20.Columns, 3);
  EXPECT_EQ(v20.NewColumnAfter, 4);
  EXPECT_TRUE(v20.Master.isEmpty());  // a record of version 2.0 has no master
  ExpectRoundTrip(v20);
}

TEST_F(ViewStreamTest, SubReportAndLine) {
  TjqSubReportView sub;
  sub.Name = QStringLiteral("SubReport1");
  sub.PageIndex = 3;
  ExpectRoundTrip(sub);
  EXPECT_TRUE(Save(sub).endsWith(Bytes().I32(3).b));

  jqStreamVersion = 22;
  TjqSubReportView old;
  Load(old, Fixture("subreport_v22.bin"));
  EXPECT_EQ(old.PageIndex, 2);
  EXPECT_EQ(old.Width, 200);

  jqStreamVersion = jqCurrentStreamVersion;
  TjqLineView line;
  line.Name = QStringLiteral("Line1");
  line.FrameWidth = 1.5f;
  ExpectRoundTrip(line);
  // The line has no data of its own.
  TjqLineView probe;
  TMemoryStream viewOnly;
  probe.TjqView::SaveToStream(viewOnly);
  EXPECT_EQ(Save(probe), viewOnly.Bytes());
}

TEST_F(ViewStreamTest, PictureRoundTripKeepsTheGraphicBytes) {
  TjqPictureView p;
  p.Name = QStringLiteral("Picture1");
  p.BlobType = btJPG;
  auto bmp = std::make_unique<TBitmap>(3, 2, pf24bit);
  bmp->Canvas().SetPixels(1, 1, clRed);
  const QByteArray graphic = bmp->SaveToBytes();
  p.Picture().SetGraphic(std::move(bmp));
  ExpectRoundTrip(p);

  // kind 1, BlobType, the absolute end position, then the bitmap file.
  const QByteArray bytes = Save(p);
  const int at = int(bytes.size() - graphic.size() - 6);
  EXPECT_EQ(bytes.mid(at, 6), Bytes().U8(gkBitmap).U8(btJPG).I32(int(bytes.size())).b);
  EXPECT_EQ(bytes.mid(at + 6), graphic);

  // In a stream that already holds data the end position counts from the stream's start.
  TMemoryStream s;
  s.WriteBytes("prefix");
  p.SaveToStream(s);
  s.SetPosition(6);
  TjqPictureView back;
  back.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.Size());
  ASSERT_NE(back.Picture().Graphic(), nullptr);
  EXPECT_EQ(back.Picture().Graphic()->SaveToBytes(), graphic);

  // An empty picture writes kind 0 and no data.
  TjqPictureView empty;
  const QByteArray none = Save(empty);
  EXPECT_EQ(none.right(6), Bytes().U8(gkNone).U8(btBMP).I32(int(none.size())).b);
  ExpectRoundTrip(empty);
}

TEST_F(ViewStreamTest, PictureRecordOfVersion10HasNoBlobType) {
  jqStreamVersion = 24;
  TjqPictureView p;
  p.BlobType = btICO;
  Load(p, Fixture("picture_v24_10.bin"));
  EXPECT_EQ(p.Name, u"Picture3");
  EXPECT_EQ(p.StreamVersion, 1);
  EXPECT_EQ(p.BlobType, btICO);  // not stored, unchanged
  ASSERT_NE(p.Picture().Graphic(), nullptr);
  EXPECT_TRUE(p.Picture().Graphic()->InheritsFrom(TBitmap::StaticClassInfo()));
  EXPECT_EQ(p.Picture().Width(), 2);
  EXPECT_EQ(p.Picture().Height(), 2);
}

TEST_F(ViewStreamTest, PictureKindsAndSkippedData) {
  TjqPictureView p;
  p.Picture().SetGraphic(std::make_unique<TBitmap>(2, 2, pf24bit));
  QByteArray bytes = Save(p);
  const int kindAt = int(bytes.size() - p.Picture().Graphic()->SaveToBytes().size() - 6);
  // A kind the stream does not know leaves the picture empty and skips to the end position.
  for (int kind : {0, 5, 200}) {
    SCOPED_TRACE(kind);
    QByteArray other = bytes;
    other[kindAt] = char(kind);
    TjqPictureView back;
    back.Picture().SetGraphic(std::make_unique<TBitmap>(1, 1, pf24bit));
    Load(back, other);
    EXPECT_EQ(back.Picture().Graphic(), nullptr);
  }
  // Bitmap data under the JPEG kind cannot be shown: the picture is empty, the stream continues
  // after it, and the bytes are saved again as they were, under their kind.
  QByteArray wrong = bytes;
  wrong[kindAt] = char(gkJPEG);
  TBytesStream s(wrong + "next");
  TjqPictureView back;
  back.LoadFromStream(s);
  EXPECT_TRUE(back.Picture().Empty());
  EXPECT_EQ(s.Position(), wrong.size());
  EXPECT_EQ(Save(back), wrong);
}

TEST_F(ViewStreamTest, BadEndPositionsAreLoadErrors) {
  TjqPictureView p;
  p.Name = QStringLiteral("Pic");
  p.Picture().SetGraphic(std::make_unique<TBitmap>(2, 2, pf24bit));
  const QByteArray bytes = Save(p);
  const int dataSize = int(p.Picture().Graphic()->SaveToBytes().size());
  const int endAt = int(bytes.size() - dataSize - 4);
  const int start = endAt + 4;
  for (qint32 end : {qint32(bytes.size() + 1), qint32(start), qint32(start - 1), qint32(-1),
                     qint32(0x7FFFFFFF)}) {
    SCOPED_TRACE(end);
    QByteArray bad = bytes;
    const QByteArray e = Bytes().I32(end).b;
    bad.replace(endAt, 4, e);
    TjqPictureView back;
    TBytesStream s(bad);
    try {
      back.LoadFromStream(s);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& error) {
      EXPECT_TRUE(error.Message().contains(u"Pic")) << error.Message().toStdString();
    }
  }
}

TEST_F(ViewStreamTest, TruncatedRecordsRaiseErrors) {
  TjqMemoView m;
  m.Memo.SetText(QStringLiteral("x"));
  m.HighlightCondition = QStringLiteral("1");
  ExpectTruncationFails<TjqMemoView>(Save(m));
  ExpectTruncationFails<TjqMemoView>(Save(m, 1), 1);
  TjqBandView b;
  ExpectTruncationFails<TjqBandView>(Save(b));
  TjqSubReportView sub;
  ExpectTruncationFails<TjqSubReportView>(Save(sub));
  TjqPictureView p;
  p.Picture().SetGraphic(std::make_unique<TBitmap>(2, 2, pf24bit));
  ExpectTruncationFails<TjqPictureView>(Save(p));
}

// Random damage to a record gives an error or a loaded object, never a crash or a hang.
TEST_F(ViewStreamTest, CorruptedRecordsNeverCrash) {
  TjqPictureView p;
  p.Picture().SetGraphic(std::make_unique<TBitmap>(2, 2, pf24bit));
  TjqMemoView m;
  m.Memo.SetText(QStringLiteral("text"));
  TjqBandView b;
  const std::vector<std::pair<QByteArray, std::function<std::unique_ptr<TjqView>()>>> records = {
      {Save(p), [] { return std::make_unique<TjqPictureView>(); }},
      {Save(m), [] { return std::make_unique<TjqMemoView>(); }},
      {Save(b), [] { return std::make_unique<TjqBandView>(); }},
  };
  quint32 seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (const auto& [record, make] : records) {
    for (int round = 0; round < 300; ++round) {
      QByteArray bad = record;
      for (int k = 0; k < 3; ++k) bad[int(next() % quint32(bad.size()))] = char(next() >> 16);
      auto v = make();
      TBytesStream s(bad);
      try {
        v->LoadFromStream(s);
      } catch (const Exception&) {
      }
    }
  }
}

TEST_F(ViewStreamTest, StandardViewsByTypeCodeAndAssign) {
  jqRegisterStandardViews();
  const struct {
    int type;
    const char* cls;
  } rows[] = {{otMemo, "TjqMemoView"},
              {otPicture, "TjqPictureView"},
              {otBand, "TjqBandView"},
              {otSubReport, "TjqSubReportView"},
              {otLine, "TjqLineView"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cls);
    const std::unique_ptr<TjqView> v = jqCreateObject(row.type, QString());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ClassName(), QString::fromLatin1(row.cls));
    EXPECT_EQ(v->TypeCode, row.type);
  }
  // A copy through the stream takes the memo's own data as well.
  TjqMemoView source, copy;
  source.Memo.SetText(QStringLiteral("Ёлка"));
  source.HighlightCondition = QStringLiteral("[X] > 1");
  source.LineSpacing = 7;
  source.Font.SetSize(16);
  copy.Assign(source);
  EXPECT_EQ(copy.Memo.Get(0), u"Ёлка");
  EXPECT_EQ(copy.HighlightCondition, u"[X] > 1");
  EXPECT_EQ(copy.LineSpacing, 7);
  EXPECT_EQ(copy.Font.Size(), 16);
}

}  // namespace
}  // namespace quarnel
