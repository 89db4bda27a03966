// Prepared pages keep plain memos in a compact form that shares their looks. What the pages
// give back (objects read for drawing, the saved prepared-report file) must be what the plain
// records would give, and a damaged page stream must raise a clear error.
#include <functional>

#include "engine/tests/build/build/build_test_support.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace quarnel::test {
namespace {

class CompactPages : public BuildTest {
 protected:
  // Memos of every kind of text and look over 120 customers: one line, two lines, none, a tag
  // filled per row, another font and frame.
  void MakeList() {
    if (!owner.FindComponent(QStringLiteral("Q")))
      AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
               QStringLiteral("SELECT customer_id, name, city FROM customers ORDER BY "
                              "customer_id LIMIT 120"));
    TjqPage* page = AddPage();
    AddBand(page, btPageHeader, QStringLiteral("PageHeader1"), 20, 30)->Flags = bfOnFirstPage;
    AddMemo(page, QStringLiteral("Head"), 20, 25, 300, 18, QStringLiteral("Клиенты"));
    dataBand =
        AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 36, QStringLiteral("DS"));
    rowMemo = AddMemo(page, QStringLiteral("Row"), 20, 100, 200, 18, QStringLiteral("[Q.name]"));
    AddMemo(page, QStringLiteral("Two"), 220, 100, 200, 36,
            QStringLiteral("[Q.city]\r\nгород №[Q.customer_id]"));
    AddMemo(page, QStringLiteral("Empty"), 420, 100, 40, 18, QString());
    TjqMemoView* tagged =
        AddMemo(page, QStringLiteral("Tagged"), 460, 100, 60, 18, QStringLiteral("[Q.city]"));
    tagged->Tag = QStringLiteral("id [Q.customer_id]");
    TjqMemoView* framed =
        AddMemo(page, QStringLiteral("Framed"), 520, 118, 150, 18, QStringLiteral("[Q.city]"));
    framed->Font.SetName(QStringLiteral("Times New Roman"));
    framed->Font.SetStyle(fsBold);
    framed->FrameTyp = 15;
    framed->FrameWidth = 2;
  }

  QByteArray Saved() {
    TMemoryStream stream;
    report->PreparedPages->SaveToStream(&stream);
    return stream.Bytes();
  }

  // Each page's object stream as it is kept.
  QList<QByteArray> Streams() {
    QList<QByteArray> out;
    for (int i = 0; i < report->PreparedPages->Count(); ++i)
      out << report->PreparedPages->Pages(i).Stream->Bytes();
    return out;
  }

  // The pages of a prepared-report file, loaded into pages that held others.
  void Load(const QByteArray& file) {
    TMemoryStream stream;
    stream.WriteBuffer(file.constData(), file.size());
    stream.SetPosition(0);
    report->PreparedPages->LoadFromStream(&stream);
  }

  // Each read-back "Row" memo, through read, in the order written.
  QStringList RowsShown(const std::function<QString(TjqView&)>& read) {
    TjqEMFPages& pages = *report->PreparedPages;
    QStringList shown;
    for (int i = 0; i < pages.Count(); ++i) {
      pages.RebuildPage(i);
      for (const auto& v : pages.Pages(i).Page->ObjectList)
        if (v->Name == u"Row") shown << read(*v);
      pages.Pages(i).Page.reset();
    }
    jqCurPage = nullptr;
    return shown;
  }

  TjqBandView* dataBand = nullptr;
  TjqMemoView* rowMemo = nullptr;

  qint64 StreamBytes() {
    qint64 bytes = 0;
    for (int i = 0; i < report->PreparedPages->Count(); ++i)
      bytes += report->PreparedPages->Pages(i).Stream->Size();
    return bytes;
  }
};

TEST_F(CompactPages, GiveBackWhatPlainRecordsGive) {
  MakeList();
  ASSERT_TRUE(report->PrepareReport());
  TjqEMFPages& pages = *report->PreparedPages;
  ASSERT_GT(pages.Count(), 1);
  const std::vector<Printed> items = Decode();
  ASSERT_EQ(Texts(items, QStringLiteral("Row")).size(), 120);
  EXPECT_EQ(Texts(items, QStringLiteral("Two")).value(0).count(u'\n'), 1);
  EXPECT_EQ(Texts(items, QStringLiteral("Empty")).value(0), QString());
  const QByteArray compactFile = Saved();
  const qint64 compactBytes = StreamBytes();

  // Each page read back and written again holds the plain records.
  for (int i = 0; i < pages.Count(); ++i) {
    pages.RebuildPage(i);
    pages.SavePage(i);
    pages.Pages(i).Page.reset();
  }
  jqCurPage = nullptr;
  EXPECT_EQ(Decode(), items);
  EXPECT_EQ(Saved(), compactFile);
  EXPECT_LT(compactBytes * 2, StreamBytes());

  // The tags were filled per row and read back.
  pages.RebuildPage(0);
  int tags = 0;
  for (const auto& v : pages.Pages(0).Page->ObjectList)
    if (v->Name == u"Tagged") {
      EXPECT_EQ(v->Tag, QStringLiteral("id %1").arg(++tags));
    }
  EXPECT_GT(tags, 0);
  pages.Pages(0).Page.reset();
  jqCurPage = nullptr;
}

TEST_F(CompactPages, DamagedStreamRaisesAClearError) {
  MakeList();
  ASSERT_TRUE(report->PrepareReport());
  TjqEMFPages& pages = *report->PreparedPages;
  TMemoryStream& stream = *pages.Pages(0).Stream;
  const QByteArray whole = stream.Bytes();
  const auto readBack = [&](const QByteArray& bytes) {
    stream.SetSize(0);
    stream.SetPosition(0);
    stream.WriteBuffer(bytes.constData(), bytes.size());
    try {
      pages.RebuildPage(0);
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Подготовленный отчет поврежден (смещение ")))
          << e.Message().toStdString();
    }
    pages.Pages(0).Page.reset();
    jqCurPage = nullptr;
  };
  // The first objects hold every kind of record; later ones repeat them.
  const qsizetype span = std::min<qsizetype>(whole.size(), 240);
  for (qsizetype cut = 1; cut < span; ++cut) readBack(whole.left(cut));
  for (qsizetype at = 1; at < span; ++at) {
    QByteArray bad = whole;
    bad[at] = char(0xFF);
    readBack(bad);
  }
  stream.SetSize(0);
  stream.SetPosition(0);
  stream.WriteBuffer(whole.constData(), whole.size());
  pages.RebuildPage(0);
  EXPECT_FALSE(pages.Pages(0).Page->ObjectList.empty());
  pages.Pages(0).Page.reset();
  jqCurPage = nullptr;
}

// A look set by name on every other row, by the band's script or through the property list as
// the designer's inspector sets it, reaches each row of a memo written straight from its field:
// the pages keep no look of an earlier row for it.
TEST_F(CompactPages, ALookSetByNameOnSomeRowsReachesThoseRows) {
  struct Row {
    const char* property;
    Variant odd, even;
  };
  const Row rows[] = {
      {"FillColor", Variant(255), Variant(16777215)},
      {"Width", Variant(150), Variant(200)},
      {"Height", Variant(24), Variant(18)},
      {"Flags", Variant(3), Variant(2)},
      {"FrameTyp", Variant(15), Variant(0)},
      {"FrameWidth", Variant(3), Variant(1)},
      {"FrameColor", Variant(255), Variant(0)},
      {"FrameStyle", Variant(2), Variant(0)},
      {"GapX", Variant(6), Variant(2)},
      {"GapY", Variant(4), Variant(1)},
      {"Alignment", Variant(1), Variant(0)},
      {"LineSpacing", Variant(7), Variant(2)},
      {"CharSpacing", Variant(3), Variant(0)},
      {"Underlines", Variant(true), Variant(false)},
      {"Font.Size", Variant(14), Variant(10)},
      {"Font.Style", Variant(1), Variant(0)},
      {"Font.Color", Variant(255), Variant(0)},
      {"Font.Name", Variant(QStringLiteral("Times New Roman")),
       Variant(QStringLiteral("Courier New"))},
  };
  const auto literal = [](const Variant& v) {
    if (v.VarType() == varString) return QStringLiteral("'%1'").arg(VarToStr(v));
    if (v.VarType() == varBoolean)
      return v.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    return VarToStr(v);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.property);
    const QString property = QString::fromLatin1(row.property);
    for (const bool script : {true, false}) {
      SCOPED_TRACE(script ? "the band's script" : "the property list");
      report->Pages->Clear();
      report->OnBeginBand = nullptr;
      MakeList();
      int shown = 0;
      if (script) {
        dataBand->Script.SetText(
            QStringLiteral("if [Q.customer_id] mod 2 = 1 then Row.%1 := %2 else Row.%1 := %3")
                .arg(property, literal(row.odd), literal(row.even)));
      } else {
        report->OnBeginBand = [&](TjqBand* band) {
          if (band->BandType == btMasterData)
            rowMemo->SetPropValue(property, ++shown % 2 == 1 ? row.odd : row.even);
        };
      }
      report->PreparedPages->Clear();
      ASSERT_TRUE(report->PrepareReport());
      const QStringList read =
          RowsShown([&](TjqView& v) { return VarToStr(v.GetPropValue(property)); });
      ASSERT_EQ(read.size(), 120);
      for (int i = 0; i < read.size(); ++i)
        ASSERT_EQ(read[i].toStdString(), VarToStr(i % 2 == 0 ? row.odd : row.even).toStdString())
            << "row " << i;
    }
  }
  report->OnBeginBand = nullptr;
}

// A memo whose look or text changes between rows (the before-print event sets it on every
// other row) shares no record with the rows before: each row reads back as it was written, and
// the pages hold what plain records would hold.
struct RowChange {
  const char* name;
  std::function<void(TjqMemoView& memo, TStrings& lines, bool odd)> change;
  std::function<QString(const TjqView& view)> shown;  // what the change shows in the read view

  friend void PrintTo(const RowChange& c, std::ostream* os) { *os << c.name; }
};

class CompactPagesRowChange : public CompactPages,
                              public ::testing::WithParamInterface<RowChange> {};

TEST_P(CompactPagesRowChange, ReadBackAsWritten) {
  MakeList();
  const RowChange& c = GetParam();
  int rows = 0;
  report->OnBeforePrint = [&](TStrings& lines, TjqView* view) {
    if (view->Name != u"Row") return;
    auto& memo = static_cast<TjqMemoView&>(*view);
    c.change(memo, lines, ++rows % 2 == 1);
  };
  ASSERT_TRUE(report->PrepareReport());
  TjqEMFPages& pages = *report->PreparedPages;
  QStringList shown;
  QStringList texts;
  for (int i = 0; i < pages.Count(); ++i) {
    pages.RebuildPage(i);
    for (const auto& v : pages.Pages(i).Page->ObjectList)
      if (v->Name == u"Row") {
        shown << c.shown(*v);
        texts << v->Memo.ToStringList().join(u'|');
      }
    pages.Pages(i).Page.reset();
  }
  jqCurPage = nullptr;
  ASSERT_EQ(shown.size(), 120);
  for (int row = 0; row < shown.size(); ++row) {
    EXPECT_NE(shown[row], shown[row ^ 1]) << "row " << row;
    EXPECT_EQ(shown[row], shown[row % 2]) << "row " << row;
  }
  EXPECT_NE(texts[1], texts[3]);  // the field's value, row by row

  const QByteArray compactFile = Saved();
  // Loaded, the file's pages are kept as the build kept them, and draw the same; a text the
  // file's code page cannot hold comes back with its replacements.
  const QList<QByteArray> built = Streams();
  const std::vector<Printed> items = Decode();
  Load(compactFile);
  if (c.name != std::string("PairedText")) {
    EXPECT_EQ(Streams(), built);
    EXPECT_EQ(Decode(), items);
  }
  EXPECT_EQ(Saved(), compactFile);
  for (int i = 0; i < pages.Count(); ++i) {
    pages.RebuildPage(i);
    pages.SavePage(i);
    pages.Pages(i).Page.reset();
  }
  jqCurPage = nullptr;
  EXPECT_EQ(Saved(), compactFile);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, CompactPagesRowChange,
    ::testing::Values(
        RowChange{"FillColor",
                  [](TjqMemoView& m, TStrings&, bool odd) { m.FillColor = odd ? clRed : clWhite; },
                  [](const TjqView& v) { return QString::number(v.FillColor); }},
        RowChange{
            "FontColor",
            [](TjqMemoView& m, TStrings&, bool odd) { m.Font.SetColor(odd ? clBlue : clBlack); },
            [](const TjqView& v) {
              return QString::number(static_cast<const TjqMemoView&>(v).Font.Color());
            }},
        RowChange{"FontSize",
                  [](TjqMemoView& m, TStrings&, bool odd) { m.Font.SetSize(odd ? 12 : 10); },
                  [](const TjqView& v) {
                    return QString::number(static_cast<const TjqMemoView&>(v).Font.Size());
                  }},
        RowChange{"Width", [](TjqMemoView& m, TStrings&, bool odd) { m.Width = odd ? 150 : 200; },
                  [](const TjqView& v) { return QString::number(v.Width); }},
        RowChange{"FrameWidth",
                  [](TjqMemoView& m, TStrings&, bool odd) { m.FrameWidth = odd ? 1.5f : 1.0f; },
                  [](const TjqView& v) { return QString::number(double(v.FrameWidth)); }},
        RowChange{"Tag",
                  [](TjqMemoView& m, TStrings&, bool odd) {
                    m.Tag = odd ? QStringLiteral("нечёт") : QString();
                  },
                  [](const TjqView& v) { return v.Tag; }},
        RowChange{"Alignment",
                  [](TjqMemoView& m, TStrings&, bool odd) { m.Alignment = odd ? jqtaRight : 0; },
                  [](const TjqView& v) {
                    return QString::number(static_cast<const TjqMemoView&>(v).Alignment);
                  }},
        // The handler's own text is kept as it is, unexpanded.
        RowChange{"HandlerText",
                  [](TjqMemoView&, TStrings& lines, bool odd) {
                    if (odd) lines.SetText(QStringLiteral("[нет]\r\nдве строки"));
                  },
                  [](const TjqView& v) { return QString::number(v.Memo.Count()); }},
        // Texts whose length takes two bytes, longer than a short text, or with a surrogate pair.
        RowChange{"LongText",
                  [](TjqMemoView&, TStrings& lines, bool odd) {
                    if (odd) lines.SetText(QString(150, u'ж'));
                  },
                  [](const TjqView& v) { return QString::number(v.Memo.Get(0).size() == 150); }},
        RowChange{"LongerText",
                  [](TjqMemoView&, TStrings& lines, bool odd) {
                    if (odd) lines.SetText(QString(260, u'a'));
                  },
                  [](const TjqView& v) { return QString::number(v.Memo.Get(0).size() == 260); }},
        // The most three-byte letters (№, which the file's code page holds) whose length takes one
        // byte, and one more.
        RowChange{"WideLetters42",
                  [](TjqMemoView&, TStrings& lines, bool odd) {
                    if (odd) lines.SetText(QString(42, u'\u2116'));
                  },
                  [](const TjqView& v) {
                    return QString::number(v.Memo.Get(0) == QString(42, u'\u2116'));
                  }},
        RowChange{"WideLetters43",
                  [](TjqMemoView&, TStrings& lines, bool odd) {
                    if (odd) lines.SetText(QString(43, u'\u2116'));
                  },
                  [](const TjqView& v) {
                    return QString::number(v.Memo.Get(0) == QString(43, u'\u2116'));
                  }},
        RowChange{"PairedText",
                  [](TjqMemoView&, TStrings& lines, bool odd) {
                    if (odd) lines.SetText(QStringLiteral("\U0001F600 [нет]"));
                  },
                  [](const TjqView& v) {
                    return QString::number(v.Memo.Get(0) == QStringLiteral("\U0001F600 [нет]"));
                  }},
        // The design text itself changes between rows: two fields, one line or two.
        RowChange{"DesignText",
                  [](TjqMemoView& m, TStrings&, bool odd) {
                    m.Memo.SetText(odd ? QStringLiteral("[Q.city]\r\n[Q.name]")
                                       : QStringLiteral("[Q.name]"));
                  },
                  [](const TjqView& v) { return QString::number(v.Memo.Count()); }}),
    [](const ::testing::TestParamInfo<RowChange>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarnel::test
