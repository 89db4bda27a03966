#pragma once
// The designer tests' common set-up: the engine with the standard views, a printer, a scripted
// UI service and the designer module, and a report that the designer window edits.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "designer/designer.h"
#include "designer/tests/modal_support.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/placement.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel::test {

// A view that counts its Draw calls.
class TCountingView : public TjqView {
  QUARNEL_OBJECT(TCountingView, TjqView)

 public:
  void Draw(TCanvas* canvas) override {
    PrepareDraw(canvas);
    ++Draws;
  }
  int Draws = 0;
};

class DesignerTestBase : public ::testing::Test {
 protected:
  DesignerTestBase() {
    jqRegisterStandardViews();
    jqRegisterReportModel();
    jqCurReport = &report;
    // Every test starts from default settings.
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    registry.DeleteKey(QLatin1Char('\\') + jqSettingsKey);
  }
  ~DesignerTestBase() override { jqCurReport = nullptr; }

  // A memo at the given bounds, added to page.
  static TjqMemoView* AddMemo(TjqPage* page, const QString& name, int x, int y, int w, int h) {
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = name;
    memo->SetBounds(x, y, w, h);
    TjqMemoView* result = memo.get();
    page->Add(std::move(memo));
    return result;
  }

  TjqEngineScope engine;
  TjqPrinterScope printer;
  TScriptedUiService ui;
  TUiServiceScope uiScope{ui};
  TjqDesignerScope designer;
  TjqReport report;
};

}  // namespace quarnel::test
