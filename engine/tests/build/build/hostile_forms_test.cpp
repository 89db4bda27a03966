// Forms and prepared reports whose stored numbers are extreme but storable (2^31-1, -2^31, -1):
// sizes, positions, gaps, spacings, frame widths, columns and page geometry. Each is loaded,
// built, drawn, saved and read back; nothing may overflow, hang or end the program, and a form
// says which values it bounded. The damager finds each field where the writer put it: the
// report is written twice with that field changed by one, and the bytes that differ are the
// field, so the cases follow the format wherever it moves.
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <functional>
#include <limits>
#include <string_view>

#include "engine/tests/build/build/build_test_support.h"
#include "engine/model/dialog_control.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stored_bounds.h"
#include "engine/views/line_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/streams.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

class HostileFormsTest : public BuildTest {
 public:
  // A title, a page header and five data rows, each with memos, a line and a framed memo.
  void Fill() {
    TjqPage* page = AddPage(30, 30, 30, 30);
    AddBand(page, btReportTitle, QStringLiteral("Title"), 20, 40);
    AddBand(page, btPageHeader, QStringLiteral("Header"), 70, 30);
    TjqBandView* data = AddBand(page, btMasterData, QStringLiteral("Data"), 110, 24,
                                QStringLiteral("5"));
    data->Columns = 2;
    data->ColumnWidth = 300;
    data->ColumnGap = 10;
    AddMemo(page, QStringLiteral("TitleMemo"), 10, 25, 400, 20, QStringLiteral("Заголовок"));
    TjqMemoView* memo =
        AddMemo(page, QStringLiteral("DataMemo"), 10, 112, 200, 18, QStringLiteral("Строка [LINE#]"));
    memo->FrameTyp = 15;
    memo->FrameWidth = 2;
    memo->LineSpacing = 2;
    memo->CharSpacing = 1;
    auto line = std::make_unique<TjqLineView>();
    line->Name = QStringLiteral("Rule");
    line->SetBounds(10, 96, 500, 0);
    line->FrameTyp = 1;
    page->Add(std::move(line));
  }

  TjqPage* Page() { return report->Pages->Pages(0); }
  TjqView* View(const QString& name) {
    for (const auto& v : Page()->ObjectList)
      if (v->Name == name) return v.get();
    return nullptr;
  }
  TjqMemoView* Memo(const QString& name) { return dynamic_cast<TjqMemoView*>(View(name)); }
  TjqBandView* Band(const QString& name) { return dynamic_cast<TjqBandView*>(View(name)); }

  QByteArray Form() {
    TMemoryStream s;
    report->SaveToStream(s);
    // The time of the last change ends the form and changes at every save.
    return s.Bytes().chopped(8);
  }
  QByteArray Prepared() {
    EXPECT_TRUE(report->PrepareReport());
    const QString file = scratchDir() + QStringLiteral("/located.jqp");
    report->SavePreparedReport(file);
    return FileBytes(file);
  }

  // Loads, builds, draws every page, saves and reads the prepared report back, draws again.
  void Exercise(const QByteArray& form) {
    TBytesStream in(form + QByteArray(8, '\0'));
    if (!report->LoadFromStream(in)) return;  // refused with a message: fine
    report->PrepareReport();
    DrawAll();
    const QString file = scratchDir() + QStringLiteral("/hostile.jqp");
    report->SavePreparedReport(file);
    report->LoadPreparedReport(file);
    DrawAll();
    TMemoryStream out;
    report->SaveToStream(out);
  }
  // A report of one page whose title holds Picture1 showing the graphic.
  TjqPictureView* TitlePicture(const TGraphic& graphic) {
    report->Pages->Clear();
    TjqPage* page = AddPage();
    AddBand(page, btReportTitle, QStringLiteral("Title1"), 20, 40);
    auto picture = std::make_unique<TjqPictureView>();
    picture->Name = QStringLiteral("Picture1");
    picture->SetBounds(10, 22, 100, 30);
    picture->Picture().Assign(&graphic);
    TjqPictureView* result = picture.get();
    page->Add(std::move(picture));
    return result;
  }
  void DrawAll() {
    TBitmap bitmap;
    bitmap.SetSize(200, 280);
    TjqEMFPages& pages = *report->PreparedPages;
    // A page is drawn only while it is shown, as the preview marks the pages it shows.
    for (int i = 0; i < pages.Count() && i < 3; ++i) {
      const TjqScopedValue<quint8> shown(pages.Pages(i).Visible, 1);
      pages.Draw(i, bitmap.Canvas(), TRect(0, 0, 200, 280));
    }
  }
};

// One stored number of the model: how to set it before saving.
struct Field {
  const char* name;
  std::function<void(HostileFormsTest&, qint32)> set;
  qint32 base;  // the value the report is saved with
};

// Where the bytes of two saves differ: the field's first byte. -1 when they do not differ.
qsizetype Locate(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return -1;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return i;
  return -1;
}

QByteArray Patched(QByteArray bytes, qsizetype at, qint32 value) {
  qToLittleEndian(value, bytes.data() + at);
  return bytes;
}

const qint32 kExtremes[] = {std::numeric_limits<qint32>::max(),
                            std::numeric_limits<qint32>::min(), -1, 1 << 24};

std::vector<Field> Fields() {
  using T = HostileFormsTest;
  const auto memo = [](const char* name, auto member) {
    return [name, member](T& t, qint32 v) { t.Memo(QString::fromLatin1(name))->*member = v; };
  };
  return {
      {"memo Left", memo("DataMemo", &TjqView::Left), 10},
      {"memo Top", memo("DataMemo", &TjqView::Top), 112},
      {"memo Width", memo("DataMemo", &TjqView::Width), 200},
      {"memo Height", memo("DataMemo", &TjqView::Height), 18},
      {"memo GapX", memo("DataMemo", &TjqView::GapX), 2},
      {"memo GapY", memo("DataMemo", &TjqView::GapY), 1},
      {"memo LineSpacing", memo("DataMemo", &TjqMemoView::LineSpacing), 2},
      {"memo CharSpacing", memo("DataMemo", &TjqMemoView::CharSpacing), 1},
      {"memo frame width", [](T& t, qint32 v) { t.Memo(QStringLiteral("DataMemo"))->FrameWidth = v; },
       2},
      {"memo font size",
       [](T& t, qint32 v) { t.Memo(QStringLiteral("DataMemo"))->Font.SetSize(v); }, 10},
      {"line Width", [](T& t, qint32 v) { t.View(QStringLiteral("Rule"))->Width = v; }, 500},
      {"line frame width",
       [](T& t, qint32 v) { t.View(QStringLiteral("Rule"))->FrameWidth = v; }, 1},
      {"band Top", [](T& t, qint32 v) { t.Band(QStringLiteral("Data"))->Top = v; }, 110},
      {"band Height", [](T& t, qint32 v) { t.Band(QStringLiteral("Header"))->Height = v; }, 30},
      {"band Columns", [](T& t, qint32 v) { t.Band(QStringLiteral("Data"))->Columns = v; }, 2},
      {"band ColumnWidth",
       [](T& t, qint32 v) { t.Band(QStringLiteral("Data"))->ColumnWidth = v; }, 300},
      {"band ColumnGap", [](T& t, qint32 v) { t.Band(QStringLiteral("Data"))->ColumnGap = v; },
       10},
      {"page left margin", [](T& t, qint32 v) { t.Page()->PageMargins.Left = v; }, 30},
      {"page bottom margin", [](T& t, qint32 v) { t.Page()->PageMargins.Bottom = v; }, 30},
      {"page columns", [](T& t, qint32 v) { t.Page()->ColumnCount = v; }, 1},
      {"page column gap", [](T& t, qint32 v) { t.Page()->ColumnGap = v; }, 0},
  };
}

TEST_F(HostileFormsTest, ExtremeStoredNumbersLoadBuildDrawAndSave) {
  Fill();
  const QByteArray original = Form();
  int cases = 0;
  for (const Field& field : Fields()) {
    SCOPED_TRACE(field.name);
    // Where the field stands in the form: written with base and base + 1.
    field.set(*this, field.base + 1);
    const QByteArray changed = Form();
    field.set(*this, field.base);
    const qsizetype at = Locate(original, changed);
    ASSERT_GE(at, 0) << "the field is not written";
    for (const qint32 value : kExtremes) {
      SCOPED_TRACE(value);
      QElapsedTimer timer;
      timer.start();
      Exercise(Patched(original, at, value));
      // Each case takes well under a second; a loop over a stored size would take hours.
      EXPECT_LT(timer.elapsed(), 20000);
      ++cases;
      // The report as it was, for the next case.
      TBytesStream again(original + QByteArray(8, '\0'));
      ASSERT_TRUE(report->LoadFromStream(again));
    }
  }
  EXPECT_EQ(cases, int(Fields().size() * std::size(kExtremes)));
}

// The same numbers in a prepared report: every field the build copies into its pages.
TEST_F(HostileFormsTest, ExtremeNumbersInPreparedPagesLoadAndDraw) {
  Fill();
  const QByteArray original = Prepared();
  const QString file = scratchDir() + QStringLiteral("/hostile.jqp");
  for (const Field& field : Fields()) {
    field.set(*this, field.base + 1);
    const QByteArray changed = Prepared();
    field.set(*this, field.base);
    const qsizetype at = Locate(original, changed);
    // Page geometry and band fields do not reach the prepared objects one to one.
    if (at < 0) continue;
    SCOPED_TRACE(field.name);
    for (const qint32 value : kExtremes) {
      SCOPED_TRACE(value);
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(Patched(original, at, value));
      out.close();
      try {
        report->LoadPreparedReport(file);
      } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
        continue;
      }
      DrawAll();
      report->SavePreparedReport(file);
    }
  }
}

// A form that holds such numbers says so when it is opened, naming the object and the values.
TEST_F(HostileFormsTest, BoundedValuesAreNamedWhenTheFormOpens) {
  Fill();
  const QByteArray original = Form();
  Memo(QStringLiteral("DataMemo"))->Width = 201;
  const qsizetype at = Locate(original, Form());
  ASSERT_GE(at, 0);
  const int before = MessageBoxes();
  TBytesStream in(Patched(original, at, std::numeric_limits<qint32>::max()) + QByteArray(8, '\0'));
  ASSERT_TRUE(report->LoadFromStream(in));
  EXPECT_EQ(Memo(QStringLiteral("DataMemo"))->Width, jqMaxStoredCoordinate);
  ASSERT_EQ(MessageBoxes(), before + 1);
  EXPECT_EQ(ui.Calls().back().Text,
            QStringLiteral("DataMemo: значения Width за пределами допустимого ограничены"));
}

// A template holding such numbers is bounded as a form is, told in the same words (it loaded
// without a word, and the designer then drew a memo of a font size in the millions).
TEST_F(HostileFormsTest, TemplatesAreBoundedAndToldAsFormsAre) {
  Fill();
  const QString file = scratchDir() + QStringLiteral("/hostile.jqt");
  const auto templateBytes = [&] {
    TStringList description;
    description.Add(QStringLiteral("Шаблон"));
    TPicture none;
    report->SaveTemplate(file, description, &none);
    return FileBytes(file);
  };
  const auto told = [&](size_t from) {
    QStringList texts;
    for (size_t i = from; i < ui.Calls().size(); ++i)
      if (ui.Calls()[i].Kind == ucMessageBox) texts << ui.Calls()[i].Text;
    return texts;
  };
  const QByteArray form = Form();
  const QByteArray original = templateBytes();
  for (const Field& field : Fields()) {
    SCOPED_TRACE(field.name);
    field.set(*this, field.base + 1);
    const QByteArray changedForm = Form();
    const QByteArray changed = templateBytes();
    field.set(*this, field.base);
    const qsizetype atForm = Locate(form, changedForm);
    const qsizetype at = Locate(original, changed);
    ASSERT_GE(atForm, 0);
    ASSERT_GE(at, 0);
    const qint32 value = std::numeric_limits<qint32>::max();

    size_t from = ui.Calls().size();
    TjqReport asForm;
    TBytesStream in(Patched(form, atForm, value) + QByteArray(8, '\0'));
    ASSERT_TRUE(asForm.LoadFromStream(in));
    const QStringList formTold = told(from);

    from = ui.Calls().size();
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(Patched(original, at, value));
    out.close();
    TjqReport asTemplate;
    TStringList description;
    asTemplate.LoadTemplate(file, description, true, nullptr);
    EXPECT_EQ(told(from), formTold);
    if (field.name == std::string_view("memo font size")) {
      ASSERT_FALSE(formTold.isEmpty());
      EXPECT_EQ(dynamic_cast<TjqMemoView*>(asTemplate.FindObject(QStringLiteral("DataMemo")))
                    ->Font.Size(),
                jqMaxStoredFontSize);
    }
  }
}

// A data object lying on a report page, inside a band (placed there, or a damaged page index):
// it is never printed, and the pages build and draw.
class TTestDataObject : public TjqNonVisualControl {
  QUARNEL_OBJECT(TTestDataObject, TjqNonVisualControl)
};

TEST_F(HostileFormsTest, DataObjectsOnAReportPageAreNeverPrinted) {
  Fill();
  auto object = std::make_unique<TTestDataObject>();
  object->Name = QStringLiteral("Database1");
  object->SetBounds(40, 114, 28, 28);
  Page()->Add(std::move(object));
  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> printed = Decode();
  EXPECT_FALSE(printed.empty());
  EXPECT_TRUE(Named(printed, QStringLiteral("Database1")).empty());
  EXPECT_EQ(Named(printed, QStringLiteral("DataMemo")).size(), 5u);
  DrawAll();
}

// A script that gives a data band another data source while the band's records are walked:
// from the band itself, its memo, a group footer and a page footer inside the walk, and from
// the title before it. The walk in progress ends over the data set it started with; a name
// that names no data set is refused in Russian naming the band and the name, wherever it is
// set; the band's own data set, named either way, binds again without a word.
TEST_F(HostileFormsTest, AScriptChangingADataBandsSourceNeverPullsItFromUnderTheWalk) {
  AddQuery(QStringLiteral("Goods"), QStringLiteral("GoodsDS"),
           QStringLiteral("SELECT product_id, product_id / 3 AS grp FROM products "
                          "WHERE product_id <= 6 ORDER BY product_id"));
  AddQuery(QStringLiteral("Other"), QStringLiteral("OtherDS"),
           QStringLiteral("SELECT product_id, 0 AS grp FROM products WHERE product_id BETWEEN 7 "
                          "AND 8"));
  struct Name {
    const char* text;
    int rowsFromTitle;  // -1: refused
  } names[] = {{"Товары", -1}, {"PageFooter1", -1}, {"Goods; Other", -1}, {"", 0},
               {"GoodsDS", 6},  {"Goods", 6},        {"OtherDS", 2}};
  const char* places[] = {"MasterData1", "Row", "GroupFooter1", "PageFooter1", "Title1"};
  for (const char* place : places) {
    for (const Name& name : names) {
      SCOPED_TRACE(std::string(place) + " sets '" + name.text + "'");
      report->Pages->Clear();
      TjqPage* page = AddPage();
      AddBand(page, btReportTitle, QStringLiteral("Title1"), 20, 20);
      AddBand(page, btGroupHeader, QStringLiteral("GroupHeader1"), 60, 20,
              QStringLiteral("[Goods.grp]"));
      AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 20,
              QStringLiteral("GoodsDS"))
          ->Flags = 2;  // each record on a page of its own: the page footer runs in the walk
      AddMemo(page, QStringLiteral("Row"), 20, 102, 200, 16, QStringLiteral("[Goods.product_id]"));
      AddBand(page, btGroupFooter, QStringLiteral("GroupFooter1"), 140, 20);
      AddBand(page, btPageFooter, QStringLiteral("PageFooter1"), 400, 20);
      for (const auto& v : page->ObjectList)
        if (v->Name == QLatin1String(place))
          v->Script.SetText(QStringLiteral("MasterData1.DataSource := '%1'")
                                .arg(QString::fromUtf8(name.text)));
      const int before = MessageBoxes();
      report->PrepareReport();
      const bool refused = name.rowsFromTitle < 0;
      if (refused) {
        ASSERT_EQ(MessageBoxes(), before + 1);
        const QString said = LastMessage();
        EXPECT_TRUE(said.contains(QStringLiteral("Бэнд MasterData1")) &&
                    said.contains(u'«' + QString::fromUtf8(name.text) + u'»'))
            << said.toStdString();
        EXPECT_FALSE(HasEnglish(said, {QStringLiteral("MasterData1"), QStringLiteral("PageFooter1"),
                                       QStringLiteral("Goods"), QStringLiteral("Other")}))
            << said.toStdString();
        continue;
      }
      EXPECT_EQ(MessageBoxes(), before) << LastMessage().toStdString();
      const QStringList rows = Texts(Decode(), QStringLiteral("Row"));
      if (QLatin1String(place) == QLatin1String("Title1"))
        EXPECT_EQ(rows.size(), name.rowsFromTitle);
      else
        EXPECT_EQ(rows, QStringList({"1", "2", "3", "4", "5", "6"}));
    }
  }
}

// A stored data band whose data source names something that is no data set (a data-source
// component, a query no report data set walks) is refused at build start in Russian naming the band and the name; a
// query a report data set walks is walked through it, as a script naming it is.
TEST_F(HostileFormsTest, AStoredDataSourceThatIsNoDataSetIsRefusedByName) {
  AddQuery(QStringLiteral("Goods"), QStringLiteral("GoodsDS"),
           QStringLiteral("SELECT product_id FROM products WHERE product_id <= 3 "
                          "ORDER BY product_id"));
  auto* loose = new TQuery(&owner);
  loose->SetName(QStringLiteral("Loose"));
  auto* link = new TDataSource(&owner);
  link->SetName(QStringLiteral("DataSource1"));
  link->SetDataSet(loose);
  struct Case {
    const char* source;
    int rows;  // -1: refused
  } cases[] = {{"DataSource1", -1}, {"Loose", -1}, {"GoodsDS", 3}, {"Goods", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    report->Pages->Clear();
    TjqPage* page = AddPage();
    AddBand(page, btReportTitle, QStringLiteral("Title1"), 20, 20);
    AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 20,
            QString::fromLatin1(c.source));
    AddMemo(page, QStringLiteral("Row"), 20, 102, 200, 16, QStringLiteral("[Goods.product_id]"));
    const int before = MessageBoxes();
    const bool built = report->PrepareReport();
    if (c.rows < 0) {
      EXPECT_FALSE(built);
      ASSERT_EQ(MessageBoxes(), before + 1);
      const QString said = LastMessage();
      EXPECT_TRUE(said.contains(QStringLiteral("Бэнд MasterData1: «%1» не набор данных")
                                    .arg(QString::fromLatin1(c.source))))
          << said.toStdString();
      EXPECT_FALSE(HasEnglish(said, {QStringLiteral("MasterData1"),
                                     QString::fromLatin1(c.source)}))
          << said.toStdString();
      continue;
    }
    EXPECT_TRUE(built);
    EXPECT_EQ(MessageBoxes(), before) << LastMessage().toStdString();
    EXPECT_EQ(Texts(Decode(), QStringLiteral("Row")), QStringList({"1", "2", "3"}));
  }
}

// Pictures drawn far larger than any page (set in the form or by the object's script, up to the
// largest coordinate): drawing scales only the part that shows, so the page draws at the scale
// the build uses and at its own size with the picture in it, and memory does not follow the
// drawn size.
TEST_F(HostileFormsTest, PicturesDrawnAtAnySizeCostOnlyWhatShows) {
  TBitmap bitmap(16, 12, pf24bit);
  bitmap.Canvas().Brush().SetColor(clRed);
  bitmap.Canvas().FillRect(TRect(0, 0, 16, 12));
  TJPEGImage jpeg;
  jpeg.Assign(bitmap);
  const TGraphic* graphics[] = {&bitmap, &jpeg};
  const qint32 sizes[] = {30000, 100000, std::numeric_limits<qint32>::max()};
  for (const TGraphic* graphic : graphics) {
    for (const qint32 size : sizes) {
      for (const bool byScript : {false, true}) {
        SCOPED_TRACE(graphic->ClassName().toStdString() + " drawn at " + std::to_string(size) +
                     (byScript ? " by its script" : " in the form"));
        TjqPictureView* picture = TitlePicture(*graphic);
        picture->Flags |= TjqPictureView::flStretched;
        if (byScript)
          picture->Script.SetText(
              QStringLiteral("begin Picture1.Width := %1; Picture1.Height := %1 end").arg(size));
        else
          picture->Width = picture->Height = size;
        const qint64 peak = PeakMemory();
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(report->PrepareReport()) << LastMessage().toStdString();
        TjqEMFPages& pages = *report->PreparedPages;
        ASSERT_GE(pages.Count(), 1);
        // Shown as the preview shows it: a quarter of its size, then at its own size.
        DrawAll();
        pages.Pages(0).Visible = 1;
        QImage image(800, 1100, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
          TImageCanvas canvas(&image);
          pages.Draw(0, canvas, TRect(0, 0, image.width(), image.height()));
          canvas.EndPaint();
        }
        pages.Pages(0).Visible = 0;
        int red = 0;
        for (int y = 0; y < image.height(); y += 4)
          for (int x = 0; x < image.width(); x += 4)
            red += qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 60;
        EXPECT_GT(red, 1000) << "the picture fills the page from its corner";
        EXPECT_LT(PeakMemory() - peak, qint64(300) << 20);
        EXPECT_LT(timer.elapsed(), 10000);
      }
    }
  }
}

// Picture files a script loads: a progressive JPEG of 900 bytes declaring 60,000 by 60,000
// points, and a PNG, which the picture classes do not read. Each is refused at once, in
// Russian, naming the object and the file; the memory stays where it was.
TEST_F(HostileFormsTest, PictureFilesAScriptLoadsAreRefusedNamingTheObject) {
  TBitmap bitmap(16, 12, pf24bit);
  TJPEGImage encoder;
  encoder.Assign(bitmap);
  encoder.SetProgressiveEncoding(true);
  QByteArray bomb = encoder.SaveToBytes();
  const qsizetype frame = bomb.indexOf(QByteArray("\xFF\xC2", 2));
  ASSERT_GT(frame, 0);
  qToBigEndian(quint16(60000), bomb.data() + frame + 5);
  qToBigEndian(quint16(60000), bomb.data() + frame + 7);
  QImage png(8, 8, QImage::Format_RGB32);
  png.fill(Qt::blue);
  const QString pngFile = scratchDir() + QStringLiteral("/picture.png");
  ASSERT_TRUE(png.save(pngFile, "PNG"));
  const QString bombFile = scratchDir() + QStringLiteral("/bomb.jpg");
  {
    QFile out(bombFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bomb);
  }
  const struct {
    QString file;
    QString said;
  } cases[] = {
      {bombFile, QStringLiteral("Рисунок JPEG слишком велик (60000 × 60000 точек)")},
      {pngFile, QStringLiteral("Рисунки с расширением .png не читаются")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    TitlePicture(bitmap)->Script.SetText(
        QStringLiteral("Picture1.LoadFromFile('%1')").arg(c.file));
    const int before = MessageBoxes();
    const qint64 peak = PeakMemory();
    QElapsedTimer timer;
    timer.start();
    report->PrepareReport();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_LT(PeakMemory() - peak, qint64(64) << 20);
    ASSERT_EQ(MessageBoxes(), before + 1);
    const QString said = LastMessage();
    EXPECT_TRUE(said.contains(QStringLiteral("Picture1: рисунок из файла «%1» не загружен. %2")
                                  .arg(c.file, c.said)))
        << said.toStdString();
    EXPECT_FALSE(HasEnglish(said, {c.file, QStringLiteral("Picture1"),
                                   QStringLiteral("LoadFromFile")}))
        << said.toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
