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

// Places on a dialog page a database object and a query object of one set, named Database1 and
// Query1, set up by fill; the query reads sql.
template <class Database, class Query>
void PlaceDatabaseAndQuery(TjqPage& dialog, const QString& sql,
                           const std::function<void(Database&, Query&)>& fill) {
  auto d = std::make_unique<Database>();
  auto q = std::make_unique<Query>();
  Database* database = d.get();
  Query* query = q.get();
  dialog.Add(std::move(d));
  dialog.Add(std::move(q));
  database->SetPropValue(QStringLiteral("Name"), QStringLiteral("Database1"));
  query->SetPropValue(QStringLiteral("Name"), QStringLiteral("Query1"));
  fill(*database, *query);
  query->SetPropValue(QStringLiteral("SQL"), sql);
}

}  // namespace quarnel::test
