// The designer's editors behind the engine's property-editor hooks.
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/insp_form.h"
#include "designer/object_editors.h"
#include "designer/picture_editor.h"
#include "engine/files/design_page.h"
#include "engine/model/globals.h"
#include "engine/model/view.h"
#include "engine/views/memo_view.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

TjqView* AsView(TObject* object) { return dynamic_cast<TjqView*>(object); }

}  // namespace

void TjqDesignerForm::ShowObjEditor(TjqObjEditorForm* editor) {
  std::unique_ptr<TjqObjEditorForm> owned(editor);
  TjqView* view = LastSelectedView();
  if (!view || !CanEditObject()) return;
  owned->ShowEditor(view);
  owned.reset();
  RepaintLastSelected();
  RefreshInspector();
}

void TjqDesignerForm::PictureEditor(TObject*) { ShowObjEditor(new TjqGEditorForm); }

void TjqDesignerForm::TagEditor(TObject* object) {
  TjqView* view = AsView(object);
  if (!view) view = LastSelectedView();
  if (!view || (view->Restrictions & 4)) return;
  if (Surface) Surface->DrawMarks(1);
  TjqAttrEditorForm editor;
  editor.Edit(view);
  RepaintLastSelected();
  RefreshInspector();
}

void TjqDesignerForm::RestrictionsEditor(TObject* object) {
  TjqView* view = AsView(object);
  if (!view) view = LastSelectedView();
  if (!view || !EditedPage) return;
  TjqRestrictionsForm dialog;
  dialog.SetBits(view->Restrictions);
  if (dialog.ShowModal() != mrOk) return;
  if (Surface) Surface->DrawMarks(1);
  const int bits = dialog.Bits();
  bool any = false;
  for (TjqView* v : jqSelectedViews(EditedPage)) {
    v->Restrictions = quint16(bits);
    any = true;
  }
  if (!any) view->Restrictions = quint16(bits);
  // No undo step, but the change must not be lost on closing.
  SetModified(true);
  RepaintLastSelected();
  RefreshInspector();
}

void TjqDesignerForm::DataFieldEditor(TObject*) {
  TjqView* view = LastSelectedView();
  if (!view || !CanEditObject()) return;
  const QString field = PickDBField();
  if (!field.isEmpty()) {
    BeforeObjectsChange();
    view->SetPropValue(QStringLiteral("DataField"), Variant(field));
  }
  FillInspector();
  if (InspForm) InspForm->RowsChanged();
  RepaintLastSelected();
}

void TjqDesignerForm::FontEditor(TObject*) {
  TjqView* view = LastSelectedView();
  if (!view || !CanEditObject()) return;
  auto* memo = dynamic_cast<TjqMemoView*>(view);
  const TFontData preset = memo ? memo->Font.Data() : TFontData();
  TFontData chosen = preset;
  if (UiService().FontDialog(chosen)) {
    BeforeObjectsChange();
    for (TjqView* v : jqSelectedViews(EditedPage)) {
      auto* m = dynamic_cast<TjqMemoView*>(v);
      if (!m || (m->Restrictions & 8)) continue;
      if (chosen.Name != preset.Name) m->Font.SetName(chosen.Name);
      if (chosen.Height != preset.Height) m->Font.SetHeight(chosen.Height);
      if (chosen.Color != preset.Color) m->Font.SetColor(chosen.Color);
      if (chosen.Style != preset.Style) m->Font.SetStyle(chosen.Style);
      if (chosen.Charset != preset.Charset) {
        m->Font.SetCharset(chosen.Charset);
        jqNewCharset = chosen.Charset;
      }
    }
    AfterObjectsChange();
  }
  RepaintLastSelected();
  RefreshInspector();
}

}  // namespace quarnel
