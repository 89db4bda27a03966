#include "engine/model/designer_protocol.h"

namespace quarnel {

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

TjqReportDesigner::TjqReportDesigner(bool fullDesign) : TForm(nullptr), FullDesign(fullDesign) {}

TjqReportDesigner::~TjqReportDesigner() {
  if (jqCurrentDesigner == this) jqCurrentDesigner = nullptr;
}

TjqObjEditorForm::TjqObjEditorForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {}

TjqObjEditorForm::~TjqObjEditorForm() = default;

int TjqObjEditorForm::ShowEditor(TjqView*) { return mrOk; }

}  // namespace quarnel
