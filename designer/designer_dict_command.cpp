// The designer's Variables command: the data dictionary editor for the report being designed.
#include "designer/designer_form.h"
#include "designer/dict_form.h"
#include "engine/model/globals.h"

namespace quarnel {

void TjqDesignerForm::N42Click() {
  TjqDictForm form(nullptr, this);
  form.TargetReport = jqCurReport;
  if (form.ShowModal() != mrOk) return;
  SetModified(true);
  RefreshInsFields();
}

}  // namespace quarnel
