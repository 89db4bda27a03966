#pragma once
// What a built report printed, as the tests of the data families read it back.
#include <QStringList>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/views/memo_view.h"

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

}  // namespace quarnel::test
