#include "engine/model/designer_protocol.h"

#include <algorithm>
#include <vector>

namespace quarnel {

namespace {

// Every designer window alive, suspended ones included.
std::vector<TjqReportDesigner*>& Designers() {
  static std::vector<TjqReportDesigner*> designers;
  return designers;
}

}  // namespace

std::function<void(TjqReportDesigner* designer, const TjqView* view)> jqDesignerViewGone;

void jqDesignPageGone(const TjqPage* page) {
  for (TjqReportDesigner* designer : Designers())
    if (designer->EditedPage == page) designer->EditedPage = nullptr;
}

void jqDesignViewGone(const TjqView* view) {
  if (!jqDesignerViewGone) return;
  for (TjqReportDesigner* designer : Designers()) jqDesignerViewGone(designer, view);
}

TjqReportDesignerClass jqDesignerClass;
TjqReportDesigner* jqCurrentDesigner = nullptr;

TjqEditorHook jqMemoEditor;
TjqEditorHook jqTagEditor;
TjqEditorHook jqRestrictionsEditor;
TjqEditorHook jqHighlightEditor;
TjqEditorHook jqFontEditor;
TjqEditorHook jqPictureEditor;
TjqEditorHook jqDataFieldEditor;
TjqEditorHook jqDataSourceEditor;
TjqEditorHook jqCrossDataSourceEditor;
TjqEditorHook jqGroupEditor;

TjqReportDesigner::TjqReportDesigner(bool fullDesign) : TForm(nullptr), FullDesign(fullDesign) {
  Designers().push_back(this);
}

TjqReportDesigner::~TjqReportDesigner() {
  auto& designers = Designers();
  designers.erase(std::remove(designers.begin(), designers.end(), this), designers.end());
  if (jqCurrentDesigner == this) jqCurrentDesigner = nullptr;
}

TjqObjEditorForm::TjqObjEditorForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {}

TjqObjEditorForm::~TjqObjEditorForm() = default;

int TjqObjEditorForm::ShowEditor(TjqView*) { return mrOk; }

}  // namespace quarnel
