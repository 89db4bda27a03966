#pragma once
// Shared set-up of the adapter families' report tests: the engine with the report model and the
// build registered, a scripted UI, and helpers that place objects, save and load report forms,
// add a data band with one memo and read the texts of the prepared pages. A family's fixture
// registers its adapters and frees the report before unregistering them.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "engine/build/build_driver.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/registries.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/variant.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_data/tests/prepared_texts.h"

namespace quarnel::test {

class AdapterReportTest : public ::testing::Test {
 protected:
  AdapterReportTest() {
    jqRegisterStandardViews();
    jqRegisterReportModel();
    jqRegisterBuildDriver();
    jqDocMode = 0;
    jqFirstPass = 0;
    jqStreamVersion = jqCurrentStreamVersion;
  }
  ~AdapterReportTest() override {
    report_.reset();
    jqCurReport = nullptr;
    jqCurView = nullptr;
    jqCurPage = nullptr;
    jqDocMode = 0;
  }

  TjqReport& NewReport() {
    report_ = std::make_unique<TjqReport>(&owner_);
    jqCurReport = report_.get();
    report_->Pages->Add();
    return *report_;
  }
  TjqPage& Page(int index = 0) { return *report_->Pages->Pages(index); }
  // A dialog page added to the report; its index.
  int AddDialogPage() {
    const int index = report_->Pages->Add();
    Page(index).PageKind = ptDialog;
    return index;
  }
  template <class View>
  View* Place(int page, const QString& name) {
    auto view = std::make_unique<View>();
    View* result = view.get();
    Page(page).Add(std::move(view));
    result->SetPropValue(QStringLiteral("Name"), name);
    return result;
  }
  template <class View>
  View* Find(const char* name) {
    return dynamic_cast<View*>(report_->FindObject(QString::fromLatin1(name)));
  }
  QByteArray SaveForm() {
    TMemoryStream s;
    report_->SaveToStream(s);
    return s.Bytes();
  }
  // Frees the current report (and its adapters), then loads bytes into a new one.
  bool LoadForm(const QByteArray& bytes) {
    report_.reset();
    report_ = std::make_unique<TjqReport>(&owner_);
    jqCurReport = report_.get();
    TMemoryStream in;
    in.WriteBytes(bytes);
    in.SetPosition(0);
    return report_->LoadFromStream(in);
  }
  // A band of the first page over a data set, holding one memo with text.
  void AddBand(int type, const QString& dataSet, int top, const QString& text) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = QStringLiteral("Band%1").arg(top);
    band->SetBandType(type);
    band->SetBounds(0, top, 700, 20);
    band->Flags = TjqBandView::flPrintIfSubsetEmpty;
    band->FormatStr = dataSet;
    Page(0).Add(std::move(band));
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = QStringLiteral("Memo%1").arg(top);
    memo->SetBounds(10, top + 2, 300, 16);
    memo->Memo.Add(text);
    Page(0).Add(std::move(memo));
  }
  // Every declared property of every object of the report, as "object.property=value"; a
  // property that cannot be read shows its error.
  QStringList PropertySnapshot() {
    QStringList lines;
    for (int p = 0; p < report_->Pages->Count(); ++p) {
      for (TjqView* view : Page(p).ObjectPointers()) {
        view->DefineProperties();
        for (const auto& rec : view->PropertyList()) {
          QString value;
          try {
            value = VarToStr(view->ReadProperty(*rec));
          } catch (const std::exception& e) {
            value = QStringLiteral("<error> ") + QString::fromUtf8(e.what());
          }
          lines << view->Name + u'.' + rec->PropertyName + u'=' + value;
        }
      }
    }
    return lines;
  }
  // The memo texts of the prepared pages, in order.
  QStringList PreparedTexts() {
    return PreparedMemoTexts(*report_);
  }
  // What the build said when it failed: its error and every message shown.
  std::string Said() const {
    QString said = jqLoadErrorMessage;
    for (const auto& call : ui_.Calls()) said += u'\n' + call.Text;
    return said.toStdString();
  }

  TjqEngineScope engine_;
  TjqPrinterScope printer_;
  TScriptedUiService ui_;
  TUiServiceScope uiScope_{ui_};
  TComponent owner_;
  std::unique_ptr<TjqReport> report_;
};

}  // namespace quarnel::test
