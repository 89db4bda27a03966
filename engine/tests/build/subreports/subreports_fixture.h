#pragma once
// The build test fixture with sub-reports, cross bands and aggregates plugged into the band
// engine, a sub-report object helper and a row comparison that reads numbers as numbers.
#include <QStringList>
#include <cmath>

#include "engine/model/printer.h"
#include "engine/tests/build/build/build_test_support.h"
#include "platform/db/dataset.h"

namespace quarnel::test {

// The build driver's registration plugs sub-reports, cross bands and aggregates in.
class SubReportsTest : public BuildTest {
 protected:

  static TjqSubReportView* AddSubReport(TjqPage* page, const QString& name, int left, int top,
                                        int pageIndex) {
    auto sub = std::make_unique<TjqSubReportView>();
    sub->Name = name;
    sub->SetBounds(left, top, 300, 16);
    sub->PageIndex = pageIndex;
    TjqSubReportView* result = sub.get();
    page->Add(std::move(sub));
    return result;
  }

  // The detail query takes its parameters from the current record of the master query.
  void LinkDetail(TQuery* master, TQuery* detail) {
    auto* source = new TDataSource(&owner);
    source->SetDataSet(master);
    detail->SetDataSource(source);
  }

  // A vertical strip band (cross header, data or footer) over the whole page height.
  static TjqBandView* AddStrip(TjqPage* page, int type, const QString& name, int left, int width,
                               const QString& dataSource = QString()) {
    TjqBandView* band = AddBand(page, type, name, 0, 1000, dataSource);
    band->SetBounds(left, 0, width, 1000);
    return band;
  }

  // Rows of '|'-separated fields: numbers compare as numbers (either decimal separator; to the
  // four decimals a currency keeps), everything else as text.
  static void ExpectSameRows(const QStringList& actual, const QStringList& expected) {
    ASSERT_EQ(actual.size(), expected.size()) << actual.join(u'\n').toStdString();
    for (qsizetype r = 0; r < actual.size(); ++r) {
      const QStringList a = actual[r].split(u'|');
      const QStringList e = expected[r].split(u'|');
      ASSERT_EQ(a.size(), e.size()) << actual[r].toStdString();
      for (qsizetype f = 0; f < a.size(); ++f) {
        bool okA = false, okE = false;
        const double x = QString(a[f]).replace(u',', u'.').toDouble(&okA);
        const double y = e[f].toDouble(&okE);
        if (okA && okE)
          EXPECT_NEAR(x, y, std::max(5e-5, 1e-12 * std::fabs(y)))
              << "row " << r << ": " << actual[r].toStdString() << " / "
              << expected[r].toStdString();
        else
          EXPECT_EQ(a[f], e[f]) << "row " << r;
      }
    }
  }

  QString LastMessage() const {
    for (auto it = ui.Calls().rbegin(); it != ui.Calls().rend(); ++it)
      if (it->Kind == ucMessageBox) return it->Text;
    return QString();
  }

  // Pages get their paper geometry from the engine's printer.
  TjqPrinterScope printer;
};

}  // namespace quarnel::test
