#pragma once
// Shared pieces of the build tests: the engine with the standard views, the report model and the
// build registered; a report placed on an owner component with the sample database; helpers that
// put bands and memos on a page; and the prepared pages decoded into (page, object, left, top,
// width, height, text) tuples.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/build/band_engine.h"
#include "engine/build/build_driver.h"
#include "engine/build/page_builder.h"
#include "engine/build/progress_form.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/printer.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "engine/views/standard_views.h"
#include "platform/db/bde/query.h"
#include "platform/tests/db/db_test_support.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel::test {

// One object of a prepared page.
struct Printed {
  int page = 0;
  QString name;
  int left = 0, top = 0, width = 0, height = 0;
  QString text;  // the memo's lines joined by "\n", line marks removed

  friend bool operator==(const Printed&, const Printed&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Printed& p) {
    return os << "{page " << p.page << ", " << p.name.toStdString() << ", " << p.left << ", "
              << p.top << ", " << p.width << ", " << p.height << ", \"" << p.text.toStdString()
              << "\"}";
  }
};

// Registration before the engine starts, so that the progress window is made at start-up.
struct BuildRegistration {
  BuildRegistration() {
    jqRegisterStandardViews();
    jqRegisterReportModel();
    jqRegisterBuildDriver();
    jqRegisterProgressForm();
  }
};

class BuildTest : public ::testing::Test {
 protected:
  BuildTest() {
    report = new TjqReport(&owner);
    report->SetName(QStringLiteral("Report1"));
    report->ShowProgress = false;
    jqCurReport = report;
  }
  ~BuildTest() override {
    jqCurReport = jqMasterReport = nullptr;
    jqCurPage = nullptr;
    jqCurBand = nullptr;
    jqCurView = nullptr;
  }

  // A report page with the given margins (pixels).
  TjqPage* AddPage(int left = 20, int top = 20, int right = 20, int bottom = 20) {
    const int index = report->Pages->Add();
    TjqPage* page = report->Pages->Pages(index);
    page->PageMargins = {left, top, right, bottom};
    return page;
  }

  static TjqBandView* AddBand(TjqPage* page, int type, const QString& name, int top, int height,
                              const QString& dataSource = QString()) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = name;
    band->SetBandType(type);
    band->SetBounds(0, top, 700, height);
    band->Flags = 0;
    band->FormatStr = dataSource;
    TjqBandView* result = band.get();
    page->Add(std::move(band));
    return result;
  }

  // A memo in a fixed-pitch font (Courier New, pinned to Liberation Mono), not stretched.
  static TjqMemoView* AddMemo(TjqPage* page, const QString& name, int left, int top, int width,
                              int height, const QString& text) {
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = name;
    memo->SetBounds(left, top, width, height);
    memo->Memo.SetText(text);
    memo->Flags = TjqMemoView::flWordWrap;
    memo->Font.SetName(QStringLiteral("Courier New"));
    memo->Font.SetSize(10);
    TjqMemoView* result = memo.get();
    page->Add(std::move(memo));
    return result;
  }

  // A query on the sample database and the engine data set that walks it, both on the owner.
  TQuery* AddQuery(const QString& queryName, const QString& dataSetName, const QString& sql) {
    if (dbFile.isEmpty()) dbFile = MakeSampleDb();
    auto* query = new TQuery(&owner);
    query->SetName(queryName);
    query->SetDatabaseName(dbFile);
    query->SetSQL(sql);
    auto* dataSet = new TjqDBDataSet(&owner);
    dataSet->SetName(dataSetName);
    dataSet->SetDataSet(query);
    return query;
  }

  // Every object of every prepared page in stream order.
  std::vector<Printed> Decode() {
    std::vector<Printed> out;
    TjqEMFPages& pages = *report->PreparedPages;
    for (int i = 0; i < pages.Count(); ++i) {
      pages.RebuildPage(i);
      for (const auto& v : pages.Pages(i).Page->ObjectList) {
        QString text = v->Memo.ToStringList().join(u'\n');
        text.remove(QChar(1));
        out.push_back({i, v->Name, v->Left, v->Top, v->Width, v->Height, text});
      }
      pages.Pages(i).Page.reset();
    }
    jqCurPage = nullptr;
    return out;
  }

  // The texts of the objects of that name, in print order.
  static QStringList Texts(const std::vector<Printed>& items, const QString& name) {
    QStringList out;
    for (const Printed& p : items)
      if (p.name == name) out << p.text;
    return out;
  }
  static std::vector<Printed> Named(const std::vector<Printed>& items, const QString& name) {
    std::vector<Printed> out;
    for (const Printed& p : items)
      if (p.name == name) out.push_back(p);
    return out;
  }

  int MessageBoxes() const {
    int n = 0;
    for (const TUiCall& c : ui.Calls()) n += c.Kind == ucMessageBox ? 1 : 0;
    return n;
  }
  QString LastMessage() const {
    for (auto it = ui.Calls().rbegin(); it != ui.Calls().rend(); ++it)
      if (it->Kind == ucMessageBox) return it->Text;
    return QString();
  }

  BuildRegistration registration;
  TjqEngineScope engine;
  TjqPrinterScope printer;
  TScriptedUiService ui;
  TUiServiceScope uiScope{ui};
  TComponent owner;
  TjqReport* report = nullptr;  // owned by owner
  QString dbFile;
};

}  // namespace quarnel::test
