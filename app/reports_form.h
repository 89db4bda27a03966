#pragma once
// The report holder: a window that is never shown and owns one instance of each report-side
// component the application uses (the report, the designer component, the module markers and
// the engine data sets), created in their stored order.
#include "platform/ui/form.h"

namespace quarnel {

class TjqDBDataSet;
class TjqDesigner;
class TjqReport;
class TjqUserDataset;

class TfReports final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TfReports, TForm)

 public:
  // Raises "You already have one TjqDesigner component" when a designer component exists.
  explicit TfReports(TComponent* owner = nullptr);
  ~TfReports() override;

  // Owned as components of the form.
  TjqReport* jqReport1 = nullptr;
  TjqDesigner* jqDesigner1 = nullptr;
  TjqDBDataSet* jqDBDataSet1 = nullptr;
  TjqUserDataset* jqUserDataset1 = nullptr;
};

}  // namespace quarnel
