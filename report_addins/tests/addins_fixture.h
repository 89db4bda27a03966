#pragma once
// Shared set-up of the add-in tests: the engine with its standard views, the report model and
// the add-ins registered, a scripted UI, and helpers that round-trip report forms and prepared
// pages, draw a view on a white image and build a report over the sample database.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <memory>

#include "engine/build/build_driver.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/views/band_view.h"
#include "engine/views/standard_views.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/streams.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_addins/addins_registration.h"
#include "tests/common/test_support.h"

namespace quarnel::test {

// A designer window standing in for the open one: its pickers answer fixed texts and it counts
// the undo steps the objects ask for.
class TTestDesigner final : public TjqReportDesigner {
 public:
  TTestDesigner() : TjqReportDesigner(true) {}
  bool IsModified() override { return false; }
  void SetModified(bool) override {}
  void BeforeObjectsChange() override { ++Changes; }
  void AfterObjectsChange() override {}
  void RepaintPage() override {}
  void SelectObjectByName(const QString&) override {}
  QString PickDBField() override { return QStringLiteral("[Products.name]"); }
  QString PickExpression() override { return QStringLiteral("[DATE]"); }
  int Changes = 0;
};

class AddInsTest : public ::testing::Test {
 protected:
  AddInsTest() {
    jqRegisterStandardViews();
    jqRegisterReportModel();
    jqRegisterBuildDriver();
    jqRegisterAddIns();
    jqDocMode = 0;
    jqFirstPass = 0;
    jqStreamVersion = jqCurrentStreamVersion;
  }
  ~AddInsTest() override {
    jqCurReport = nullptr;
    jqCurView = nullptr;
    jqDocMode = 0;
  }

  // A report with one page, current.
  TjqReport& NewReport() {
    report_ = std::make_unique<TjqReport>(&owner_);
    jqCurReport = report_.get();
    report_->Pages->Add();
    return *report_;
  }
  TjqPage& Page() { return *report_->Pages->Pages(0); }

  template <class View>
  View* Place(std::unique_ptr<View> view, const QString& name, int left, int top, int width,
              int height) {
    view->Name = name;
    view->SetBounds(left, top, width, height);
    View* result = view.get();
    Page().Add(std::move(view));
    return result;
  }

  // The report form's bytes without the time of the save (its last 8 bytes); loading them into
  // a new report and saving again must give them.
  QByteArray SaveForm() {
    TMemoryStream s;
    report_->SaveToStream(s);
    return s.Bytes().chopped(8);
  }
  QByteArray ReloadForm(const QByteArray& bytes) {
    TMemoryStream in;
    in.WriteBytes(bytes + QByteArray(8, '\0'));
    in.SetPosition(0);
    report_ = std::make_unique<TjqReport>(&owner_);
    jqCurReport = report_.get();
    EXPECT_TRUE(report_->LoadFromStream(in));
    return SaveForm();
  }

  // The offset of the first byte where two streams differ, -1 when they are equal.
  static qsizetype FirstDifference(const QByteArray& a, const QByteArray& b) {
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i]) return i;
    return a.size() == b.size() ? -1 : std::min(a.size(), b.size());
  }

  // Draws one view on a white image (designing when docMode is 0).
  static QImage Draw(TjqView& view, int width, int height, quint8 docMode = 0) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    jqDocMode = docMode;
    {
      TImageCanvas canvas(&image);
      view.Draw(&canvas);
      canvas.EndPaint();
    }
    jqDocMode = 0;
    return image;
  }
  static QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

  // The sample database as a query data set named "Products" with the bound data set
  // "ProductsDS", owned by the test.
  void UseSampleProducts(const QString& sql) {
    const QString file = QDir(scratchDir()).filePath(QStringLiteral("sample.db"));
    QFile script(QStringLiteral(QUARNEL_SOURCE_DIR "/data/sample/sample_db.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    CreateDatabaseFromScript(file, QString::fromUtf8(script.readAll()));
    UseQuery(file, sql);
  }

  // The data set ProductsDS over a query of the SQLite database file.
  void UseQuery(const QString& file, const QString& sql) {
    auto* query = new TQuery(&owner_);
    query->SetName(QStringLiteral("Products"));
    query->SetDatabaseName(file);
    query->SetSQL(sql);
    auto* ds = new TjqDBDataSet(&owner_);
    ds->SetName(QStringLiteral("ProductsDS"));
    ds->SetDataSet(query);
  }

  // A master data band over ProductsDS at the top of the page.
  void AddDataBand(int top, int height) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = QStringLiteral("MasterData1");
    band->SetBandType(btMasterData);
    band->SetBounds(0, top, 700, height);
    band->Flags = 0;
    band->FormatStr = QStringLiteral("ProductsDS");
    Page().Add(std::move(band));
  }

  // Every object of prepared page index, rebuilt.
  std::vector<TjqView*> PreparedObjects(int index) {
    report_->PreparedPages->RebuildPage(index);
    std::vector<TjqView*> out;
    for (const auto& v : report_->PreparedPages->Pages(index).Page->ObjectList)
      out.push_back(v.get());
    return out;
  }

  TjqEngineScope engine_;
  TjqPrinterScope printer_;
  TScriptedUiService ui_;
  TUiServiceScope uiScope_{ui_};
  TComponent owner_;
  std::unique_ptr<TjqReport> report_;
};

}  // namespace quarnel::test
