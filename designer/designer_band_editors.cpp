// The designer's Edit-object command and the band editors behind the engine's hooks.
#include "designer/band_editors.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "engine/files/design_page.h"
#include "engine/model/engine_types.h"
#include "engine/model/view.h"
#include "engine/views/band_view.h"

namespace quarnel {

namespace {

int BandTypeOf(TjqView* view) {
  auto* band = dynamic_cast<TjqBandView*>(view);
  return band ? band->GetBandType() : -1;
}

}  // namespace

bool jqChooseBandTypeByDialog(bool subReportPage, int& bandType) {
  TjqBandTypesForm dialog;
  dialog.ForSubReportPage = subReportPage;
  dialog.Prepare();
  if (dialog.ShowModal() != mrOk) return false;
  bandType = dialog.ChosenType;
  return true;
}

void TjqDesignerForm::EditSelected() {
  TjqView* view = LastSelectedView();
  if (!view || (view->Restrictions & 4)) return;
  if (auto* sub = dynamic_cast<TjqSubReportView*>(view)) {
    SwitchPage(sub->PageIndex);
  } else {
    if (Surface) Surface->DrawMarks(1);
    if (dynamic_cast<TjqBandView*>(view)) {
      const int type = BandTypeOf(view);
      std::unique_ptr<TjqObjEditorForm> editor;
      if (type == btMasterData || type == btDetailData || type == btSubDetailData)
        editor = std::make_unique<TjqBandEditorForm>();
      else if (type == btGroupHeader)
        editor = std::make_unique<TjqGroupEditorForm>();
      else if (type == btCrossData)
        editor = std::make_unique<TjqVBandEditorForm>();
      if (editor)
        editor->ShowEditor(view);
      else if (Surface)
        Surface->SkipNextDown = false;  // nothing opened: the next press is a press again
    } else {
      view->ShowEditor();
    }
    if (Surface) {
      TRegion region = view->GetClipRgn(true);
      Surface->DrawPage(jqLastSelectedIndex(), &region);
    }
  }
  ShowStatusName();
  RefreshInspector();
  if (QWidget* focused = focusWidget()) focused->clearFocus();
}

void TjqDesignerForm::DataSourceEditor(TObject*) { ShowObjEditor(new TjqBandEditorForm); }
void TjqDesignerForm::CrossDataSourceEditor(TObject*) { ShowObjEditor(new TjqVBandEditorForm); }
void TjqDesignerForm::GroupEditor(TObject*) { ShowObjEditor(new TjqGroupEditorForm); }

}  // namespace quarnel
