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
#include "engine/model/stored_bounds.h"
#include "engine/views/line_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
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
  void DrawAll() {
    TBitmap bitmap;
    bitmap.SetSize(200, 280);
    TjqEMFPages& pages = *report->PreparedPages;
    for (int i = 0; i < pages.Count() && i < 3; ++i)
      pages.Draw(i, bitmap.Canvas(), TRect(0, 0, 200, 280));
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

}  // namespace
}  // namespace quarnel::test
