#pragma once
// A report over a query of its dialog page, written to a file, as the tests that start the
// program or its main window on a saved report need one.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "platform/rtl/component.h"

namespace quarnel::test {

// Writes a report of two pages: a dialog page holding what place puts there (a query named
// Query1 among it), and a first page whose master band runs over that query with one memo per
// text of memos, side by side.
inline void WriteDialogQueryReport(const QString& file, const std::function<void(TjqPage&)>& place,
                                   const QStringList& memos) {
  TComponent owner;
  TjqReport report(&owner);
  report.Pages->Add();
  TjqPage& dialog = *report.Pages->Pages(report.Pages->Add());
  dialog.PageKind = ptDialog;
  place(dialog);
  TjqPage& page = *report.Pages->Pages(0);
  auto band = std::make_unique<TjqBandView>();
  band->Name = QStringLiteral("Band1");
  band->SetBandType(btMasterData);
  band->SetBounds(0, 20, 700, 20);
  band->FormatStr = QStringLiteral("DialogForm._Query1");
  page.Add(std::move(band));
  for (int i = 0; i < memos.size(); ++i) {
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = QStringLiteral("Memo%1").arg(i + 1);
    memo->SetBounds(10 + 310 * i, 22, 300, 16);
    memo->Memo.Add(memos[i]);
    page.Add(std::move(memo));
  }
  report.SaveToFile(file);
}

}  // namespace quarnel::test
