#pragma once
// What a built report printed, as the tests of the data families read it back.
#include <QStringList>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/script/parser.h"
#include "engine/views/memo_view.h"
#include "report_data/adapter_core.h"

namespace quarnel::test {

// The texts of every memo on every prepared page, in page order.
inline QStringList PreparedMemoTexts(TjqReport& report) {
  QStringList texts;
  for (int p = 0; p < report.PreparedPages->Count(); ++p) {
    report.PreparedPages->RebuildPage(p);
    for (const auto& v : report.PreparedPages->Pages(p).Page->ObjectList)
      if (auto* memo = dynamic_cast<TjqMemoView*>(v.get())) texts << memo->Memo.Text().trimmed();
  }
  return texts;
}

// Builds the report twice in one run after the first parameter of its query Query1 took
// value, as the given type, from an expression; what it printed ("failed" when a build failed,
// both builds' texts when the second printed otherwise).
inline QStringList PrintedWithParameter(TjqReport& report, TFieldType type,
                                        const Variant& value) {
  auto* query = dynamic_cast<TjqQueryParams*>(report.FindObject(QStringLiteral("Query1")));
  if (!query) return {QStringLiteral("no Query1")};
  query->SetParamType(0, type);
  query->SetParamKind(0, 1);
  query->SetParamText(0, QStringLiteral("V"));
  jqVariables->SetVariable(QStringLiteral("V"), value);
  if (!report.PrepareReport()) return {QStringLiteral("failed")};
  const QStringList first = PreparedMemoTexts(report);
  if (!report.PrepareReport())
    return first + QStringList{QStringLiteral("second build failed: ") + jqLoadErrorMessage};
  const QStringList second = PreparedMemoTexts(report);
  return second == first ? first : first + QStringList{QStringLiteral("second build:")} + second;
}

}  // namespace quarnel::test
