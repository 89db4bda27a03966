// The page-image exports read back by other programs: PIL opens the BMP, TIFF and JPEG files and
// finds the red frame and the black text where they were drawn, tiffinfo shows the tags of a
// one-bit and an RGB page; cropping, page ranges, quality, the dialog and the export's own
// final step.
#include "report_export/images/image_export.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include "tests/common/python3.h"

#include "engine/model/registries.h"
#include "platform/tests/ui/ui_test_support.h"
#include "report_addins/addins_registration.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_addins/tests/barcode/barcode_symbols.h"
#include "report_export/images/image_export_dialog.h"
#include "report_export/tests/page_export_fixture.h"

namespace quarnel::test {
namespace {

const QString kPython = quarnel::test::Python3();
constexpr int kScale = TjqImgFltExport::kScale;

// A probe box "x1,y1,x2,y2" (both ends included) of the image over a box of report pixels.
QString Box(int x1, int y1, int x2, int y2) {
  return QStringLiteral("%1,%2,%3,%4").arg(x1 * kScale).arg(y1 * kScale).arg(x2 * kScale).arg(y2 * kScale);
}

struct Probe {
  QString format;
  QString mode;
  int width = 0;
  int height = 0;
  struct Counts {
    int red = 0, dark = 0, white = 0;
  };
  std::vector<Counts> boxes;
};

// What PIL sees in file: its format, mode, size and the pixels in each box "x1,y1,x2,y2".
Probe PilProbe(const QString& file, const QStringList& boxes) {
  const QString out =
      RunProgram(kPython, QStringList{dataPath(QStringLiteral("probe.py")), file} + boxes);
  Probe probe;
  const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (lines.isEmpty()) return probe;
  const QStringList head = lines[0].split(QLatin1Char(' '));
  if (head.size() != 4) return probe;
  probe.format = head[0];
  probe.mode = head[1];
  probe.width = head[2].toInt();
  probe.height = head[3].toInt();
  for (int i = 1; i < lines.size(); ++i) {
    const QStringList n = lines[i].split(QLatin1Char(' '));
    probe.boxes.push_back({n.value(0).toInt(), n.value(1).toInt(), n.value(2).toInt()});
  }
  return probe;
}

class ImageExportTest : public PageExportTest {
 protected:
  void SetUp() override {
    // Asked once for the whole program.
    static const bool pil =
        !RunProgram(kPython, {QStringLiteral("-c"), QStringLiteral("import PIL; print(1)")})
             .isEmpty();
    if (!pil) GTEST_SKIP() << "python3-pil is not installed";
  }

  // A red frame around (100, 80)-(300, 160) with black text inside.
  void AddFramedPage() {
    AddMemos({{QStringLiteral("HHHHHHHH"), TRect(100, 80, 300, 160), quint16(frAll), jqtaLeft,
               clRed, clBlack}});
  }
};

TEST_F(ImageExportTest, EveryFormatHoldsTheFrameAndTheTextWhereTheyWereDrawn) {
  AddFramedPage();
  const TjqPageGeometry page = report->PreparedPages->Pages(0).Geometry;
  struct Row {
    const char* name;
    std::function<std::unique_ptr<TjqImgFltExport>()> make;
    const char* file;
    const char* format;
  };
  const Row rows[] = {
      {"BMP", [] { return std::make_unique<TjqBMPExport>(); }, "page_1.bmp", "BMP"},
      {"TIFF", [] { return std::make_unique<TjqTIFFExport>(); }, "page_1.tif", "TIFF"},
      {"JPEG", [] { return std::make_unique<TjqJPEGExport>(); }, "page_1.jpg", "JPEG"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto filter = row.make();
    filter->ShowDialog = false;
    filter->CropImages = false;
    report->ExportTo(filter.get(), Out(QStringLiteral("page.") + QLatin1String(row.file).right(3)));
    const Probe probe = PilProbe(Out(QLatin1String(row.file)),
                                 {Box(98, 100, 102, 140),     // left frame line
                                  Box(150, 78, 250, 82),      // top frame line
                                  Box(298, 100, 302, 140),    // right frame line
                                  Box(104, 84, 200, 100),     // the text's first line
                                  Box(400, 300, 500, 400),    // blank page
                                  Box(140, 120, 290, 150)});  // blank inside the frame
    ASSERT_EQ(probe.boxes.size(), 6u);
    EXPECT_EQ(probe.format, QLatin1String(row.format));
    EXPECT_EQ(probe.width, page.PageWidth * kScale);
    EXPECT_EQ(probe.height, page.PageHeight * kScale);
    EXPECT_GT(probe.boxes[0].red, 30);
    EXPECT_GT(probe.boxes[1].red, 90);
    EXPECT_GT(probe.boxes[2].red, 30);
    EXPECT_EQ(probe.boxes[3].red, 0);
    EXPECT_GT(probe.boxes[3].dark, 20);
    EXPECT_EQ(probe.boxes[4].white, (100 * kScale + 1) * (100 * kScale + 1));
    EXPECT_EQ(probe.boxes[5].white, (150 * kScale + 1) * (30 * kScale + 1));
  }
}

TEST_F(ImageExportTest, TiffTagsOfAOneBitAndAnRgbPage) {
  if (RunProgram(QStringLiteral("tiffinfo"), {QStringLiteral("-h")}).isNull() &&
      !QFileInfo::exists(QStringLiteral("/usr/bin/tiffinfo"))) {
    GTEST_SKIP() << "tiffinfo is not installed";
  }
  AddFramedPage();
  for (const bool mono : {true, false}) {
    SCOPED_TRACE(mono ? "one bit" : "RGB");
    TjqTIFFExport filter;
    filter.ShowDialog = false;
    filter.Monochrome = mono;
    report->ExportTo(&filter, Out(QStringLiteral("tags.tif")));
    const QString info =
        RunProgram(QStringLiteral("tiffinfo"), {Out(QStringLiteral("tags_1.tif"))});
    ASSERT_FALSE(info.isEmpty());
    // The cropped page: the frame from (100, 80) to (300, 160) plus one report pixel.
    EXPECT_TRUE(info.contains(QStringLiteral("Image Width: %1 Image Length: %2")
                                  .arg(201 * kScale)
                                  .arg(81 * kScale)))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Resolution: 175.4, 175.4 pixels/inch")));
    EXPECT_TRUE(info.contains(QStringLiteral("Compression Scheme: None")));
    EXPECT_TRUE(info.contains(QStringLiteral("Rows/Strip: %1").arg(81 * kScale)));
    EXPECT_TRUE(info.contains(QStringLiteral("Software: Quorvellan")));
    EXPECT_TRUE(info.contains(QStringLiteral("Subfile Type: (0 = 0x0)")));
    if (mono) {
      EXPECT_TRUE(info.contains(QStringLiteral("Bits/Sample: 1")));
      EXPECT_TRUE(info.contains(QStringLiteral("Photometric Interpretation: min-is-black")));
      EXPECT_TRUE(info.contains(QStringLiteral("Samples/Pixel: 1")));
      // White stays white, the red frame turns black.
      const Probe probe =
          PilProbe(Out(QStringLiteral("tags_1.tif")), {Box(0, 0, 200, 0), Box(60, 40, 150, 60)});
      ASSERT_EQ(probe.boxes.size(), 2u);
      EXPECT_EQ(probe.mode, QStringLiteral("1"));
      EXPECT_EQ(probe.boxes[0].dark, 200 * kScale + 1);
      EXPECT_EQ(probe.boxes[1].white, (90 * kScale + 1) * (20 * kScale + 1));
    } else {
      EXPECT_TRUE(info.contains(QStringLiteral("Bits/Sample: 8")));
      EXPECT_TRUE(info.contains(QStringLiteral("Photometric Interpretation: RGB color")));
      EXPECT_TRUE(info.contains(QStringLiteral("Samples/Pixel: 3")));
      EXPECT_TRUE(info.contains(QStringLiteral("Planar Configuration: single image plane")));
    }
  }
}

TEST_F(ImageExportTest, CropCoversTheObjectsPlusOnePixel) {
  AddMemos({{QStringLiteral("a"), TRect(50, 40, 150, 90), quint16(frAll)},
            {QStringLiteral("b"), TRect(150, 100, 250, 140), quint16(frAll)}});
  TjqBMPExport filter;
  filter.ShowDialog = false;
  report->ExportTo(&filter, Out(QStringLiteral("crop.bmp")));
  const Probe probe = PilProbe(Out(QStringLiteral("crop_1.bmp")), {"0,0,0,0", "200,100,200,100"});
  EXPECT_EQ(probe.width, 201 * kScale);
  EXPECT_EQ(probe.height, 101 * kScale);
  ASSERT_EQ(probe.boxes.size(), 2u);
  EXPECT_EQ(probe.boxes[0].dark, 1);  // the first memo's top-left corner
}

TEST_F(ImageExportTest, RangeChoosesThePagesAndTheExportFileIsGone) {
  for (int i = 0; i < 3; ++i) AddMemos({{QString::number(i + 1), TRect(50, 40, 150, 90)}});
  // A page without objects gives a white page of its full size.
  AddViews({});
  TjqBMPExport filter;
  QString after;
  filter.OnAfterExport = [&](const QString& name) { after = name; };
  const QString target = Out(QStringLiteral("range.bmp"));
  auto exportRange = [&](const char* range) {
    WhenModal<TjqImgFltSet>([range](TjqImgFltSet* dialog) {
      dialog->E_Range->setText(QString::fromLatin1(range));
      dialog->OK->click();
    });
    report->ExportTo(&filter, target);
  };

  exportRange("2");
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_EQ(after, target);
  EXPECT_EQ(QDir(scratchDir()).entryList({QStringLiteral("range*")}),
            QStringList({QStringLiteral("range_2.bmp")}));

  exportRange("4");
  const Probe empty = PilProbe(Out(QStringLiteral("range_4.bmp")), {});
  const TjqPageGeometry page = report->PreparedPages->Pages(3).Geometry;
  EXPECT_EQ(empty.width, page.PageWidth * kScale);
  EXPECT_EQ(empty.height, page.PageHeight * kScale);

  // Ranges that choose nothing are refused before anything is written.
  for (const char* range : {"4-2", "9"}) {
    SCOPED_TRACE(range);
    QFile::remove(Out(QStringLiteral("range_1.bmp")));
    EXPECT_THROW(exportRange(range), EConvertError);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("range_1.bmp"))));
  }
}

TEST_F(ImageExportTest, PageFilesOfAnEarlierLongerExportGo) {
  for (int i = 0; i < 3; ++i) AddMemos({{QString::number(i + 1), TRect(50, 40, 150, 90)}});
  const QStringList earlier = {
      QStringLiteral("отчёт 1_4.bmp"),  QStringLiteral("отчёт 1_5.bmp"),
      QStringLiteral("отчёт 1_12.bmp"), QStringLiteral("отчёт 1_04.bmp"),
      QStringLiteral("отчёт 1_x.bmp"),  QStringLiteral("отчёт 1_4.jpg"),
      QStringLiteral("отчёт 11_4.bmp"), QStringLiteral("отчёт 1_4.bmp.txt")};
  for (const QString& name : earlier) {
    QFile file(Out(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier");
  }
  TjqBMPExport filter;
  filter.ShowDialog = false;
  report->ExportTo(&filter, Out(QStringLiteral("отчёт 1.bmp")));
  // Pages past the third of this name and kind are gone; every other file stays.
  QStringList left = QDir(scratchDir()).entryList(QDir::Files);
  left.sort();
  QStringList expected = {QStringLiteral("отчёт 1_1.bmp"),   QStringLiteral("отчёт 1_2.bmp"),
                          QStringLiteral("отчёт 1_3.bmp"),   QStringLiteral("отчёт 1_04.bmp"),
                          QStringLiteral("отчёт 1_x.bmp"),   QStringLiteral("отчёт 1_4.jpg"),
                          QStringLiteral("отчёт 11_4.bmp"),  QStringLiteral("отчёт 1_4.bmp.txt")};
  expected.sort();
  EXPECT_EQ(left, expected);
}

TEST_F(ImageExportTest, LowerQualityGivesASmallerJpeg) {
  AddFramedPage();
  qint64 sizes[2] = {};
  const int qualities[2] = {95, 10};
  for (int i = 0; i < 2; ++i) {
    TjqJPEGExport filter;
    filter.ShowDialog = false;
    filter.CropImages = false;
    filter.Quality = qualities[i];
    const QString name = Out(QStringLiteral("q%1.jpg").arg(qualities[i]));
    report->ExportTo(&filter, name);
    sizes[i] = QFileInfo(Out(QStringLiteral("q%1_1.jpg").arg(qualities[i]))).size();
  }
  EXPECT_GT(sizes[1], 0);
  EXPECT_LT(sizes[1], sizes[0]);
}

TEST_F(ImageExportTest, DialogSetsTheOptionsAndBadNumbersRaise) {
  AddFramedPage();
  AddFramedPage();
  TjqJPEGExport filter;
  WhenModal<TjqImgFltSet>([](TjqImgFltSet* dialog) {
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Экспорт в картинку"));
    EXPECT_EQ(dialog->Quality->text(), QStringLiteral("90"));
    EXPECT_TRUE(dialog->Quality->isEnabled());
    EXPECT_TRUE(dialog->CropPage->isChecked());
    dialog->Quality->setText(QStringLiteral("500"));
    dialog->Mono->setChecked(true);
    dialog->CropPage->setChecked(false);
    dialog->E_Range->setText(QStringLiteral("2"));
    dialog->OK->click();
  });
  report->ExportTo(&filter, Out(QStringLiteral("dialog.jpg")));
  EXPECT_EQ(filter.Quality, 100);
  EXPECT_TRUE(filter.Monochrome);
  EXPECT_FALSE(filter.CropImages);
  EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("dialog_1.jpg"))));
  EXPECT_TRUE(QFileInfo::exists(Out(QStringLiteral("dialog_2.jpg"))));

  TjqBMPExport bmp;
  struct Bad {
    const char* name;
    const char* quality;
    const char* range;
  };
  const Bad bad[] = {{"quality", "x", ""}, {"range", "90", "1,x"}, {"open range", "90", "2-"}};
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.name);
    WhenModal<TjqImgFltSet>([&row](TjqImgFltSet* dialog) {
      EXPECT_FALSE(dialog->Quality->isEnabled());
      dialog->Quality->setText(QString::fromLatin1(row.quality));
      dialog->E_Range->setText(QString::fromLatin1(row.range));
      // The values are read back after Cancel as well.
      dialog->Cancel->click();
    });
    EXPECT_THROW(report->ExportTo(&bmp, Out(QStringLiteral("bad.bmp"))), EConvertError);
  }
}

// Every barcode symbology zbar reads, exported as a picture in each format, reads back from the
// page image as it is; in the lossless formats every module is exactly kScale pixels.
TEST_F(ImageExportTest, BarcodesReadBack) {
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/zbarimg")))
    GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  jqRegisterAddIns();
  std::vector<std::unique_ptr<TjqView>> views;
  std::vector<QRect> cells;
  int y = 20;
  for (const Symbol& s : kSymbols) {
    auto view = std::make_unique<TjqBarCodeView>();
    view->BarType = s.type;
    view->CalcCheckSum = s.check;
    view->Memo.Clear();
    view->Memo.Add(QString::fromLatin1(s.code));
    const QList<int> w = ElementWidths(s);
    const int modules = std::accumulate(w.begin(), w.end(), 0);
    const int x = s.read ? 40 : 440;  // what zbar does not read stands aside
    view->SetBounds(x, y, modules, 36);
    cells.push_back(QRect(x - 20, y - 4, modules + 40, 36 + 8));
    views.push_back(std::move(view));
    y += 44;
  }
  AddViews(std::move(views));
  struct Row {
    const char* name;
    std::function<std::unique_ptr<TjqImgFltExport>()> make;
    const char* file;
    bool lossless;
  };
  const Row rows[] = {
      {"BMP", [] { return std::make_unique<TjqBMPExport>(); }, "bars_1.bmp", true},
      {"TIFF", [] { return std::make_unique<TjqTIFFExport>(); }, "bars_1.tif", true},
      {"JPEG", [] { return std::make_unique<TjqJPEGExport>(); }, "bars_1.jpg", false},
  };
  QStringList files;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto filter = row.make();
    filter->ShowDialog = false;
    filter->CropImages = false;
    report->ExportTo(filter.get(), Out(QStringLiteral("bars.") + QLatin1String(row.file).right(3)));
    // Qt has no TIFF reader here: ImageMagick turns the page into a PNG first.
    QString file = Out(QLatin1String(row.file));
    if (file.endsWith(QLatin1String(".tif"))) {
      RunProgram(QStringLiteral("convert"), {file, file + QStringLiteral(".png")});
      file += QStringLiteral(".png");
    }
    const QImage page = QImage(file).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(page.isNull());
    // One picture per symbol for zbar, which reads them all in one run, as the page shows
    // it: every module the same whole number of pixels (exact in the lossless formats).
    for (int i = 0; i < int(std::size(kSymbols)); ++i) {
      const QRect& c = cells[size_t(i)];
      const QRect cell(c.topLeft() * kScale, c.size() * kScale);
      if (row.lossless) {
        int module = 0;
        EXPECT_EQ(CheckModules(page, cell, ElementWidths(kSymbols[i]), &module).toStdString(), "")
            << kSymbols[i].name;
        EXPECT_EQ(module, kScale) << kSymbols[i].name;
      }
      if (!kSymbols[i].read) continue;
      files << Out(QStringLiteral("%1_%2.png").arg(QLatin1String(row.name)).arg(i));
      page.copy(cell).save(files.back());
    }
  }
  std::map<QString, QStringList> read = ZbarRead(files);
  for (const QString& file : files) {
    const int i = file.section(u'_', -1).section(u'.', 0, 0).toInt();
    EXPECT_EQ(read[file].join(u'|').toStdString(), std::string(kSymbols[i].read))
        << kSymbols[i].name << " in " << file.toStdString();
  }
}

TEST(ImageExportRegistration, EachFilterRegistersItsMaskWhileItLives) {
  TjqEngineScope engine;
  const int before = jqFiltersCount;
  {
    TjqBMPExport bmp;
    TjqTIFFExport tiff;
    TjqJPEGExport jpeg;
    ASSERT_EQ(jqFiltersCount, before + 3);
    const QStringList expected{"Файл BMP (*.bmp)|*.bmp", "Файл TIFF (*.tif)|*.tif",
                               "Файл JPEG (*.jpg)|*.jpg"};
    for (int i = 0; i < 3; ++i) {
      const TjqExportFilterInfo& info = jqFilters[before + i];
      EXPECT_EQ(info.Description + QStringLiteral("|") + info.FileMask, expected[i]);
    }
  }
  EXPECT_EQ(jqFiltersCount, before);
}

}  // namespace
}  // namespace quarnel::test
