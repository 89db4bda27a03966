// Every barcode the object offers, read back wherever it is drawn: in the designer, in the
// preview at each zoom the preview offers, and printed through the file printer at 300 and
// 600 dpi (the PDF rendered by pdftoppm). zbarimg reads the symbologies it knows; every symbol,
// read or not, is measured along a row of pixels: its bars and spaces must be the element widths
// of its pattern, each module the same whole number of device pixels.
#include <QFileInfo>
#include <memory>

#include "designer/designer.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "engine/model/view_support.h"
#include "engine/preview/preview_layout.h"
#include "engine/tests/preview/preview/preview_fixture.h"
#include "report_addins/addins_registration.h"
#include "report_addins/barcode/barcode.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_addins/tests/barcode/barcode_symbols.h"

namespace quarnel::test {
namespace {

// Where a symbol stands in a picture of the page, and what the picture must show there.
struct Placed {
  int symbol;
  QRect cell;  // the symbol and its quiet zone, in the picture's pixels
  bool exact;  // every module a whole number of pixels
};

struct Picture {
  QString where;
  QImage image;
  std::vector<Placed> symbols;
};

class BarcodeScanTest : public PreviewTest {
 protected:
  BarcodeScanTest() { jqRegisterAddIns(); }

  void SetUp() override {
    for (const char* tool : {"/usr/bin/zbarimg", "/usr/bin/pdftoppm"})
      if (!QFileInfo::exists(QLatin1String(tool))) GTEST_SKIP() << tool << " is not installed";
  }

  // Prepared pages with every symbol at the object zoom: rows of cells, each symbol in the
  // middle of its cell with a quiet zone of 30 zoomed modules on either side.
  struct Layout {
    int zoom;
    int firstPage;
    std::vector<std::pair<int, TRect>> cells;  // page of the report, cell in page pixels
  };
  Layout AddSymbolPages(int zoom) {
    int widest = 0;
    for (const Symbol& s : kSymbols) {
      const QList<int> w = ElementWidths(s);
      widest = std::max(widest, int(std::accumulate(w.begin(), w.end(), 0)));
    }
    const int cellWidth = (widest + 60) * zoom;
    // A4, or a sheet as wide as a cell where the symbols are wider.
    if (cellWidth + 40 <= 794)
      report->Pages->Pages(0)->ChangePaper(9, 0, 0, -1, 0);
    else
      report->Pages->Pages(0)->ChangePaper(jqCustomPaper, (cellWidth + 40) * 254 / 96 + 1, 2970, -1,
                                           0);
    Layout layout{zoom, report->PreparedPages->Count(), {}};
    const int viewHeight = 40 + 20 * zoom;
    const int cellHeight = viewHeight + 50;
    std::vector<std::unique_ptr<TjqView>> views;
    int page = layout.firstPage;
    int x = 20, y = 20;
    const TjqPageGeometry geometry = report->Pages->Pages(0)->PageGeometry;
    for (const Symbol& s : kSymbols) {
      if (x + cellWidth > geometry.PageWidth - 20) {
        x = 20;
        y += cellHeight;
      }
      if (y + cellHeight > geometry.PageHeight - 20) {
        AddViews(std::move(views));
        views.clear();
        ++page;
        x = y = 20;
      }
      auto view = std::make_unique<TjqBarCodeView>();
      view->BarType = s.type;
      view->CalcCheckSum = s.check;
      view->Zoom = zoom;
      view->Memo.Clear();
      view->Memo.Add(QString::fromLatin1(s.code));
      const QList<int> w = ElementWidths(s);
      const int modules = std::accumulate(w.begin(), w.end(), 0);
      view->SetBounds(x + 30 * zoom, y + 25, modules * zoom, viewHeight);
      views.push_back(std::move(view));
      layout.cells.push_back({page, TRect(x, y, x + cellWidth, y + cellHeight)});
      x += cellWidth;
    }
    AddViews(std::move(views));
    return layout;
  }

  // The page drawn as the preview draws it at a scale (or a fit of the page box).
  Picture PreviewPicture(const Layout& layout, int page, quint8 zoomMode, double scale,
                         const QString& where) {
    TjqPreparedPageRec& rec = report->PreparedPages->Pages(page);
    const QSize size(rec.Geometry.PageWidth, rec.Geometry.PageHeight);
    const TjqPreviewLayout placed = jqLayoutPreviewPages({size}, 0, zoomMode, scale, 820, 700);
    const double s = placed.Scale;
    const TRect pageRect(0, 0, jqRoundPx(size.width() * s), jqRoundPx(size.height() * s));
    const TRect content = jqPreviewContentRect(pageRect, jqPreviewPageArea(rec), s);
    Picture picture{where, QImage(pageRect.Width(), pageRect.Height(), QImage::Format_RGB32), {}};
    picture.image.fill(Qt::white);
    {
      TImageCanvas canvas(&picture.image);
      rec.Visible = 1;
      report->PreparedPages->Draw(page, canvas, content);
      rec.Visible = 0;
      report->PreparedPages->Draw(page, canvas, TRect());
      canvas.EndPaint();
    }
    const double kx = double(content.Width()) / rec.Geometry.PageWidth;
    const double ky = double(content.Height()) / rec.Geometry.PageHeight;
    Place(picture, layout, page, kx, ky, QPoint(content.Left, content.Top));
    return picture;
  }

  // Records the cells of the layout's symbols on page as they land in the picture.
  static void Place(Picture& picture, const Layout& layout, int page, double kx, double ky,
                    QPoint origin) {
    for (int i = 0; i < kSymbolCount; ++i) {
      const auto& [onPage, c] = layout.cells[size_t(i)];
      if (onPage != page) continue;
      const QRect cell = QRect(QPoint(jqRoundPx(c.Left * kx), jqRoundPx(c.Top * ky)),
                               QPoint(jqRoundPx(c.Right * kx) - 1, jqRoundPx(c.Bottom * ky) - 1))
                             .translated(origin)
                             .intersected(picture.image.rect());
      picture.symbols.push_back({i, cell, true});
    }
  }

  // Prints the layout's pages to a PDF at dpi and renders it at each of renders (dpi). The
  // modules must be whole pixels where the rendering is a multiple of the printer's.
  std::vector<Picture> Printed(const Layout& layout, int dpi, std::initializer_list<int> renders) {
    TPrinterInfo printer = TFilePrintBackend::StandardPrinter(QStringLiteral("Dpi%1").arg(dpi));
    printer.Dpi = dpi;
    printerScope.reset();
    files.AddPrinter(printer);
    files.SetDefaultPrinter(printer.Name);
    platform.Refresh();
    printerScope.emplace();
    const int last = layout.cells.back().first;
    report->PrintPreparedReport(QStringLiteral("%1-%2").arg(layout.firstPage + 1).arg(last + 1), 1,
                                true, ppAll);
    std::vector<Picture> pictures;
    if (files.Jobs().empty() || !files.Jobs().back().Finished) {
      ADD_FAILURE() << "no printed job at " << dpi << " dpi";
      return pictures;
    }
    const QString pdf = files.Jobs().back().FileName;
    // Every page at every resolution rendered at once, then each picture read in turn.
    struct Render {
      int render, page;
      QRect area;
      QString base;
      std::unique_ptr<QProcess> pdftoppm;
    };
    std::vector<Render> runs;
    for (int render : renders) {
      const double k = render / 96.0;
      for (int page = layout.firstPage; page <= last; ++page) {
        // Only the part of the sheet that holds the cells, and a margin for the printer's.
        QRect cells;
        for (const auto& [onPage, cell] : layout.cells)
          if (onPage == page) cells |= cell.ToQRect();
        const QRect area(
            QPoint(int(cells.left() * k), int(cells.top() * k)) - QPoint(100, 100),
            QPoint(int(cells.right() * k), int(cells.bottom() * k)) + QPoint(100, 100));
        const QString base =
            QDir(scratchDir())
                .filePath(QStringLiteral("printed%1_%2_%3").arg(dpi).arg(render).arg(page));
        const int n = page - layout.firstPage + 1;
        auto pdftoppm = std::make_unique<QProcess>();
        pdftoppm->start(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(render),
                         QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                         QString::number(n), QStringLiteral("-x"), QString::number(area.x()),
                         QStringLiteral("-y"), QString::number(area.y()), QStringLiteral("-W"),
                         QString::number(area.width()), QStringLiteral("-H"),
                         QString::number(area.height()), QStringLiteral("-singlefile"), pdf, base});
        runs.push_back({render, page, area, base, std::move(pdftoppm)});
      }
    }
    for (Render& run : runs) {
      const int render = run.render, page = run.page;
      const QRect& area = run.area;
      const QString& base = run.base;
      const double k = render / 96.0;
      run.pdftoppm->waitForFinished(120000);
      Picture picture{QStringLiteral("printed at %1 dpi, rendered at %2").arg(dpi).arg(render),
                      QImage(base + QStringLiteral(".pgm")),
                      {}};
      if (picture.image.isNull()) {
        ADD_FAILURE() << "pdftoppm rendered nothing for " << picture.where.toStdString();
        continue;
      }
      // The sheet holds the page where the printer's margins put it: the first cell's ink
      // tells where that is.
      Place(picture, layout, page, k, k, -area.topLeft());
      const QPoint shift = InkOrigin(picture.image) - FirstInk(page, k) + area.topLeft();
      for (Placed& p : picture.symbols) {
        p.cell.translate(shift);
        p.cell = p.cell.intersected(picture.image.rect());
        p.exact = render % dpi == 0;
      }
      pictures.push_back(std::move(picture));
    }
    return pictures;
  }

  // The top-left corner of the ink of a picture.
  static QPoint InkOrigin(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    int left = gray.width(), top = gray.height();
    for (int y = 0; y < gray.height(); ++y) {
      const uchar* line = gray.constScanLine(y);
      for (int x = 0; x < std::min(left, gray.width()); ++x) {
        if (line[x] < 128) {
          left = std::min(left, x);
          top = std::min(top, y);
          break;
        }
      }
    }
    return QPoint(left, top);
  }
  // Where the ink of the layout's symbols on page starts, at k pixels per page pixel.
  QPoint FirstInk(int page, double k) {
    int left = INT_MAX, top = INT_MAX;
    const TjqPage* prepared = nullptr;
    report->PreparedPages->RebuildPage(page);
    prepared = report->PreparedPages->Pages(page).Page.get();
    for (const auto& view : prepared->ObjectList) {
      auto* bar = dynamic_cast<TjqBarCodeView*>(view.get());
      if (!bar) continue;
      const QList<int> w = ElementWidths(kSymbols[SymbolOf(*bar)]);
      const int modules = std::accumulate(w.begin(), w.end(), 0);
      const int extent = jqRoundPx(bar->Width * k);
      const int m = extent / modules;
      left = std::min(left, jqRoundPx(bar->Left * k) + (extent - modules * m) / 2);
      top = std::min(top, jqRoundPx(bar->Top * k));
    }
    return QPoint(left, top);
  }
  static int SymbolOf(const TjqBarCodeView& bar) {
    for (int i = 0; i < kSymbolCount; ++i)
      if (kSymbols[i].type == bar.BarType && QLatin1String(kSymbols[i].code) == bar.Memo.Get(0) &&
          kSymbols[i].check == bar.CalcCheckSum)
        return i;
    return 0;
  }

  // Checks every symbol of every picture: the module widths, then one zbarimg run over all.
  void Verify(const std::vector<Picture>& pictures) {
    struct Shot {
      QString file, where;
      int symbol;
    };
    std::vector<Shot> shots;
    QStringList files;
    int n = 0;
    for (const Picture& picture : pictures) {
      const QImage gray = picture.image.convertToFormat(QImage::Format_Grayscale8);
      for (const Placed& p : picture.symbols) {
        const Symbol& s = kSymbols[p.symbol];
        int module = 0;
        if (p.exact) {
          EXPECT_EQ(CheckModules(gray, p.cell, ElementWidths(s), &module).toStdString(), "")
              << s.name << ", " << picture.where.toStdString();
        }
        if (!s.read) continue;
        const QString file = QDir(scratchDir()).filePath(QStringLiteral("symbol%1.png").arg(n++));
        // zbar finds no edges between modules of one pixel: such a picture, shown exact above,
        // is read with each pixel repeated three times.
        QImage shot = gray.copy(p.cell);
        if (module == 1) shot = shot.scaled(shot.size() * 3);
        shot.save(file);
        shots.push_back({file, picture.where, p.symbol});
        files << file;
      }
    }
    std::map<QString, QStringList> read = ZbarRead(files);
    for (const Shot& shot : shots) {
      const Symbol& s = kSymbols[shot.symbol];
      EXPECT_EQ(read[shot.file].join(u'|').toStdString(), std::string(s.read))
          << s.name << ", " << shot.where.toStdString() << " (" << shot.file.toStdString() << ")";
    }
  }
};

// The preview at each of its zooms: the object's zoom is chosen so that a module gets at least
// a device pixel (no reader can take less), a scale that is no whole number of pixels per module
// included.
TEST_F(BarcodeScanTest, PreviewAtEveryZoom) {
  struct Zoom {
    const char* name;
    quint8 mode;
    double scale;
    int objectZoom;
  };
  const Zoom zooms[] = {
      {"200%", jqzmFixed, 2.0, 1},         {"150%", jqzmFixed, 1.5, 1},
      {"100%", jqzmFixed, 1.0, 1},         {"75%", jqzmFixed, 0.75, 2},
      {"50%", jqzmFixed, 0.5, 3},          {"25%", jqzmFixed, 0.25, 5},
      {"10%", jqzmFixed, 0.1, 11},         {"page width", jqzmPageWidth, 1, 3},
      {"whole page", jqzmWholePage, 1, 2}, {"two pages", jqzmTwoPages, 1, 5},
  };
  std::map<int, Layout> layouts;
  for (int zoom : {1, 2, 3, 5, 11}) layouts.emplace(zoom, AddSymbolPages(zoom));
  std::vector<Picture> pictures;
  for (const Zoom& z : zooms) {
    const Layout& layout = layouts.at(z.objectZoom);
    for (int page = layout.firstPage; page <= layout.cells.back().first; ++page)
      pictures.push_back(PreviewPicture(layout, page, z.mode, z.scale,
                                        QStringLiteral("preview %1").arg(QLatin1String(z.name))));
  }
  Verify(pictures);
}

// Printed at 300 and 600 dpi, each sheet also rendered at the other resolution (a module of
// 6 printer pixels then takes 3 on the screen, 3 printer pixels take 6).
TEST_F(BarcodeScanTest, Printed) {
  const Layout layout = AddSymbolPages(1);
  std::vector<Picture> pictures = Printed(layout, 600, {600, 300});
  for (Picture& p : Printed(layout, 300, {300, 600})) pictures.push_back(std::move(p));
  Verify(pictures);
}

// The designer draws the objects at one pixel per module.
TEST_F(BarcodeScanTest, Designer) {
  TjqDesignerScope designerScope;
  const Layout layout = AddSymbolPages(1);
  // The design page holds the objects of the first prepared page.
  TjqPage& design = *report->Pages->Pages(0);
  report->PreparedPages->RebuildPage(layout.firstPage);
  for (const auto& view : report->PreparedPages->Pages(layout.firstPage).Page->ObjectList) {
    auto copy = std::make_unique<TjqBarCodeView>();
    copy->Assign(*view);
    design.Add(std::move(copy));
  }
  auto form = std::make_unique<TjqDesignerForm>(true);
  form->resize(1000, 1300);
  form->show();
  QApplication::processEvents();
  TjqDesignerPage* surface = form->Surface;
  surface->DrawPage(10000, nullptr);
  Picture picture{QStringLiteral("designer"), surface->Image().copy(), {}};
  Place(picture, layout, layout.firstPage, 1, 1, -surface->BufferArea().topLeft());
  Verify({picture});
  form.reset();
}

}  // namespace
}  // namespace quarnel::test
