#pragma once
// TjqCSVExport: the prepared pages as delimiter-separated text, a line per text line of a page
// and a field per column of 64 page pixels. Items falling into one column are joined into its
// field; a field holding the delimiter, a quote or a line break is quoted, inner quotes doubled.
// The file is in code page 1251 (866 with ConvertToOEM); there is no header line and nothing
// marks the end of a page.
#include <QChar>

#include <string>

#include "report_export/text/text_export.h"

namespace quarnel {

class TjqCSVExport final : public TjqTextExport {
  QUARNEL_OBJECT(TjqCSVExport, TjqTextExport)

 public:
  // Registers the filter as "Файл CSV (*.csv)".
  explicit TjqCSVExport(TComponent* owner = nullptr);
  ~TjqCSVExport() override;

  QChar Delimiter = u';';

  int ShowModal() override;
  void OnEndPage() override;

 private:
  // The page being written and the field being gathered, kept for their room.
  std::string page_;
  std::string field_;
};

}  // namespace quarnel
