// Exports write what the page shows: every filter writes a file for the sample report and for
// a page of overlapping objects, pictures of export cells look as the page draws the object, a
// memo descendant keeps its text, and written files get the modes a new or existing file has.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/richtext/rich_edit.h"
#include "report_addins/addins_registration.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_addins/rich/rich_view.h"
#include "report_addins/shapes/check_box_view.h"
#include "report_addins/shapes/round_rect_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_export/matrix/ie_matrix.h"
#include "report_export/spreadsheet/zk_excel_export.h"
#include "report_export/tests/every_filter.h"
#include "report_export/tests/page_export_fixture.h"
#include "report_export/tests/spreadsheet/xlsx_summary.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

class ExportFidelity : public PageExportTest {
 protected:
  ExportFidelity() { jqRegisterAddIns(); }
  ~ExportFidelity() override { jqUnRegisterAddIns(); }

  // Exports through every filter; each must write a file with content.
  void ExportEverywhere(const QString& stem) {
    for (const FilterRow& row : EveryFilter()) {
      SCOPED_TRACE(row.name);
      const QString path = Out(QStringLiteral("%1-%2.%3")
                                   .arg(stem, QString::fromLatin1(row.name).replace(' ', '-'),
                                        QLatin1String(row.extension)));
      std::unique_ptr<TjqExportFilter> filter = row.make();
      try {
        report->ExportTo(filter.get(), path);
      } catch (const Exception& e) {
        ADD_FAILURE() << e.Message().toStdString();
        continue;
      }
      const QString written =
          row.perPage ? Out(QStringLiteral("%1-%2_1.%3")
                                .arg(stem, QString::fromLatin1(row.name).replace(' ', '-'),
                                     QLatin1String(row.extension)))
                      : path;
      EXPECT_GT(QFileInfo(written).size(), 0) << written.toStdString();
    }
  }
};

TEST_F(ExportFidelity, SampleReportThroughEveryFilter) {
  report->LoadPreparedReport(QStringLiteral(
      QUARNEL_SOURCE_DIR "/engine/tests/files/saved_files/data/customer_orders.jqp"));
  ASSERT_GT(report->PreparedPages->Count(), 0);
  ExportEverywhere(QStringLiteral("orders"));
}

TEST_F(ExportFidelity, OverlappingObjectsThroughEveryFilter) {
  // A later object over an earlier one, one inside another, two that only touch, and a
  // rounded rectangle (a memo) under a memo.
  std::vector<std::unique_ptr<TjqView>> views;
  views.push_back(Memo({QStringLiteral("under"), TRect(10, 10, 200, 60), frAll}));
  views.push_back(Memo({QStringLiteral("over"), TRect(100, 30, 300, 90), frAll}));
  views.push_back(Memo({QStringLiteral("inside"), TRect(120, 40, 160, 50)}));
  views.push_back(Memo({QStringLiteral("left"), TRect(10, 120, 110, 140), frAll}));
  views.push_back(Memo({QStringLiteral("right"), TRect(110, 120, 210, 140), frAll}));
  auto round = std::make_unique<TjqRoundRectView>();
  round->SetBounds(10, 160, 200, 60);
  round->Memo.SetText(QStringLiteral("rounded"));
  views.push_back(std::move(round));
  views.push_back(Memo({QStringLiteral("on top"), TRect(50, 180, 250, 200)}));
  AddViews(std::move(views));
  ExportEverywhere(QStringLiteral("overlap"));

  // The external-layout export puts the later object's text where both lie and keeps the
  // earlier's text in the part left uncovered; the rounded rectangle keeps its text.
  const QString sheet = Out(QStringLiteral("overlap-external-layout-spreadsheet.xlsx"));
  const QString summary = XlsxSummary(sheet).join('\n');
  for (const char* text : {"under", "over", "inside", "left", "right", "rounded", "on top"})
    EXPECT_TRUE(summary.contains(QLatin1String(text))) << text << "\n" << summary.toStdString();
}

// What the page shows of a view: the view drawn at its place on a white page, cut out.
QImage AsOnPage(TjqView& view, int width, int height) {
  TBitmap page(view.Left + width + 10, view.Top + height + 10);
  page.Canvas().Brush().SetColor(clWhite);
  page.Canvas().FillRect(TRect(0, 0, page.Width(), page.Height()));
  view.Draw(&page.Canvas());
  return page.Image().copy(view.Left, view.Top, width, height);
}

// A framed, filled memo under a later one that covers its middle band: both parts left
// uncovered keep the fill and the frame of the memo's own edges, in the external-layout sheet
// as in the matrix writers' pieces.
TEST_F(ExportFidelity, UncoveredPartsKeepTheirFrameAndFill) {
  std::vector<std::unique_ptr<TjqView>> views;
  views.push_back(Memo({QStringLiteral("under"), TRect(10, 10, 200, 100), frAll}));
  views.back()->FillColor = clYellow;
  views.push_back(Memo({QStringLiteral("band"), TRect(10, 50, 200, 70)}));
  AddViews(std::move(views));

  const QString sheet = Out(QStringLiteral("uncovered.xlsx"));
  TZkJqExcelExport zk;
  zk.ShowDialog = false;
  zk.OpenAfterDone = false;
  report->ExportTo(&zk, sheet);
  const QStringList summary = XlsxSummary(sheet);
  const auto bordersOf = [&](const QString& cell) {
    const QString xf = Fact(summary, QStringLiteral("xf %1 ").arg(cell));
    const QString id = xf.section(QStringLiteral("border="), 1);
    return Fact(summary, QStringLiteral("border %1 ").arg(id)).section(u' ', 2);
  };
  // Rows: the upper part, the band, the lower part; the sides read left, right, top, bottom.
  EXPECT_TRUE(Fact(summary, QStringLiteral("cell A1")).endsWith(QStringLiteral("under")));
  EXPECT_TRUE(Fact(summary, QStringLiteral("cell A2")).endsWith(QStringLiteral("band")));
  EXPECT_EQ(Fact(summary, QStringLiteral("fill A1 ")), QStringLiteral("fill A1 FFFFFF00"));
  EXPECT_EQ(Fact(summary, QStringLiteral("fill A3 ")), QStringLiteral("fill A3 FFFFFF00"));
  EXPECT_TRUE(Fact(summary, QStringLiteral("fill A2 ")).isEmpty());
  EXPECT_EQ(bordersOf(QStringLiteral("A1")), QStringLiteral("thin thin thin -"));
  EXPECT_EQ(bordersOf(QStringLiteral("A3")), QStringLiteral("thin thin - thin"));

  // The matrix's pieces of the same memo: the upper one carries the text, both the fill, and
  // each the frame lines of the memo's edges it lies on.
  TjqIEMatrix m;
  m.ShowProgressWindow = false;
  std::vector<std::unique_ptr<TjqView>> again;
  again.push_back(Memo({QStringLiteral("under"), TRect(10, 10, 200, 100), frAll}));
  again.back()->FillColor = clYellow;
  again.push_back(Memo({QStringLiteral("band"), TRect(10, 50, 200, 70)}));
  for (auto& v : again) m.AddView(v.get());
  m.BuildGrid();
  const auto at = [&](int y) {
    for (int r = 0; r < m.RowCount(); ++r)
      if (m.YEdgeAt(r) <= y && y < m.YEdgeAt(r + 1)) return m.ObjectAt(0, r);
    return static_cast<TjqIEMObject*>(nullptr);
  };
  TjqIEMObject* upper = at(20);
  TjqIEMObject* lower = at(80);
  ASSERT_TRUE(upper && lower);
  EXPECT_EQ(upper->Text, QStringList{QStringLiteral("under")});
  EXPECT_TRUE(lower->Text.isEmpty());
  EXPECT_EQ(upper->Style->FillColor, clYellow);
  EXPECT_EQ(lower->Style->FillColor, clYellow);
  EXPECT_EQ(upper->Style->FrameLines, 8 | 4 | 1);
  EXPECT_EQ(lower->Style->FrameLines, 4 | 2 | 1);

  // A picture object (a framed, filled shape) under the same band: each part left uncovered is
  // the part of the picture the page shows there.
  TjqIEMatrix pm;
  pm.ShowProgressWindow = false;
  auto shape = std::make_unique<TjqShapeView>();
  shape->SetBounds(10, 10, 190, 90);
  shape->FillColor = clYellow;
  shape->FrameTyp = frAll;
  auto band = Memo({QStringLiteral("band"), TRect(10, 50, 200, 70)});
  pm.AddView(shape.get());
  pm.AddView(band.get());
  pm.BuildGrid();
  const QImage page = AsOnPage(*shape, 191, 91).convertToFormat(QImage::Format_RGB32);
  for (int y : {20, 80}) {
    SCOPED_TRACE(y);
    TjqIEMObject* part = nullptr;
    for (int r = 0; r < pm.RowCount(); ++r)
      if (pm.YEdgeAt(r) <= y && y < pm.YEdgeAt(r + 1)) part = pm.ObjectAt(0, r);
    ASSERT_TRUE(part && part->Picture);
    EXPECT_FALSE(part->IsText);
    const QImage cell = part->Picture->Image().convertToFormat(QImage::Format_RGB32);
    const int top = int(part->Top) - shape->Top;
    EXPECT_EQ(cell.height(), int(part->Height) + 1);
    EXPECT_EQ(cell, page.copy(0, top, cell.width(), cell.height()));
  }
}

TEST_F(ExportFidelity, CellPicturesLookAsThePageDrawsTheObject) {
  struct Kind {
    const char* name;
    std::function<std::unique_ptr<TjqView>()> make;
  };
  const Kind kinds[] = {
      {"barcode",
       [] {
         auto v = std::make_unique<TjqBarCodeView>();
         v->Memo.SetText(QStringLiteral("12345"));
         return std::unique_ptr<TjqView>(std::move(v));
       }},
      {"check box",
       [] {
         auto v = std::make_unique<TjqCheckBoxView>();
         v->Memo.SetText(QStringLiteral("1"));
         return std::unique_ptr<TjqView>(std::move(v));
       }},
      {"unfilled shape", [] { return std::unique_ptr<TjqView>(std::make_unique<TjqShapeView>()); }},
      {"filled shape",
       [] {
         auto v = std::make_unique<TjqShapeView>();
         v->FillColor = clYellow;
         return std::unique_ptr<TjqView>(std::move(v));
       }},
      {"rich text",
       [] {
         auto v = std::make_unique<TjqRichView>();
         v->RichControl->SetText(QStringLiteral("Текст"));
         return std::unique_ptr<TjqView>(std::move(v));
       }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<TjqView> view = kind.make();
    view->SetBounds(30, 20, 120, 50);
    TjqIEMatrix m;
    m.ShowProgressWindow = false;
    m.AddView(view.get());
    m.BuildGrid();
    TjqIEMObject* o = m.ObjectByIndex(0);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->Picture, nullptr);
    EXPECT_EQ(view->Left, 30);
    EXPECT_EQ(view->Top, 20);
    const QImage cell = o->Picture->Image().convertToFormat(QImage::Format_RGB32);
    const QImage page =
        AsOnPage(*view, cell.width(), cell.height()).convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < cell.height(); ++y)
      for (int x = 0; x < cell.width(); ++x)
        if (cell.pixel(x, y) != page.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << "of " << cell.width() * cell.height();
  }
}

mode_t ModeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
  ~UmaskScope() { ::umask(old_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t old_;
};

TEST_F(ExportFidelity, WrittenFilesTakeTheModeOfANewOrExistingFile) {
  AddMemos({{QStringLiteral("mode"), TRect(10, 10, 110, 30)}});
  struct Row {
    const char* name;
    mode_t umask;
    mode_t existing;  // 0: no file before the export
    mode_t expected;
  };
  const Row rows[] = {{"new under 022", 022, 0, 0644},
                      {"new under 077", 077, 0, 0600},
                      {"existing 0644 under 077", 077, 0644, 0644},
                      {"existing 0640 under 022", 022, 0640, 0640}};
  const std::vector<FilterRow> filters = EveryFilter();
  for (const FilterRow& filterRow : filters) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << filterRow.name << ", " << row.name);
      const QString target = Out(QStringLiteral("mode.%1").arg(QLatin1String(filterRow.extension)));
      // The picture filters' own files are the pages beside the name.
      const QString path =
          filterRow.perPage
              ? Out(QStringLiteral("mode_1.%1").arg(QLatin1String(filterRow.extension)))
              : target;
      QFile::remove(target);
      QFile::remove(path);
      if (row.existing) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), row.existing), 0);
      }
      std::unique_ptr<TjqExportFilter> filter = filterRow.make();
      {
        UmaskScope mask(row.umask);
        report->ExportTo(filter.get(), target);
      }
      EXPECT_GT(QFileInfo(path).size(), 3);
      EXPECT_EQ(ModeOf(path), row.expected) << std::oct << ModeOf(path);
      struct stat st {};
      ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
      EXPECT_EQ(st.st_uid, ::geteuid());
    }
  }
}

// An export that fails on its way keeps the file it would have replaced as it was (bytes and
// mode) and leaves no temporary file beside it. The picture filters' pages take their names only
// when the export ends: the first page's file of an earlier export stays as it was too.
TEST_F(ExportFidelity, AFailedExportKeepsTheExistingFiles) {
  AddMemos({{QStringLiteral("first"), TRect(10, 10, 110, 30)}});
  AddMemos({{QStringLiteral("second"), TRect(10, 10, 110, 30)}});
  int pages = 0;
  report->OnProgress = [&pages](int) {
    if (++pages == 2) throw EWriteError(QStringLiteral("disk full"));
  };
  const QByteArray earlier("the earlier document");
  for (const FilterRow& row : EveryFilter()) {
    SCOPED_TRACE(row.name);
    pages = 0;
    const QString folder = Out(QStringLiteral("failed-%1").arg(row.name).replace(' ', '-'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString extension = QLatin1String(row.extension);
    const QString firstPage = QStringLiteral("doc_1.") + extension;
    const QStringList kept = {QStringLiteral("doc.") + extension};
    for (const QString& name : kept + QStringList{firstPage}) {
      QFile old(folder + u'/' + name);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write(earlier);
      old.close();
      ASSERT_EQ(::chmod(QFile::encodeName(old.fileName()).constData(), 0640), 0);
    }
    std::unique_ptr<TjqExportFilter> filter = row.make();
    EXPECT_THROW(report->ExportTo(filter.get(), folder + QStringLiteral("/doc.") + extension),
                 EWriteError);
    EXPECT_EQ(pages, 2);
    for (const QString& name : kept) {
      EXPECT_EQ(FileBytes(folder + u'/' + name), earlier) << name.toStdString();
      EXPECT_EQ(ModeOf(folder + u'/' + name), mode_t(0640)) << name.toStdString();
    }
    EXPECT_EQ(FileBytes(folder + u'/' + firstPage), earlier);
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left, QStringList({kept.front(), firstPage})) << left.join(u' ').toStdString();
  }
  report->OnProgress = nullptr;
}

}  // namespace
}  // namespace quarnel::test
