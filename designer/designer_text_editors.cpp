// The designer window's text editors: the memo and script editor and the highlight command.
#include <QApplication>

#include "designer/combo_edit.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/highlight_form.h"
#include "designer/memo_form.h"
#include "engine/files/design_page.h"
#include "engine/views/memo_view.h"

namespace quarnel {

namespace {

TjqView* LastSelected() {
  const std::vector<TjqView*> objects = jqDesignerObjects();
  const int index = jqLastSelectedIndex();
  return index >= 0 && index < static_cast<int>(objects.size()) ? objects[index] : nullptr;
}

}  // namespace

void TjqDesignerForm::MemoEditor(TObject* object) {
  TjqView* view = object ? dynamic_cast<TjqView*>(object) : LastSelected();
  if (!view) return;
  TjqTextEditorBase* editor = SyntaxHighlight ? static_cast<TjqTextEditorBase*>(SyntaxEditor)
                                              : static_cast<TjqTextEditorBase*>(PlainEditor);
  if (!editor) return;
  if (editor->ShowEditor(view) == mrOk && Surface) {
    Surface->DrawMarks(1);
    RepaintPage();
  }
  if (QWidget* focused = focusWidget()) focused->clearFocus();
}

void TjqDesignerForm::HighlightEditor(TObject*) {
  auto* last = dynamic_cast<TjqMemoView*>(LastSelected());
  if (!last) return;
  TjqHilightForm form(nullptr, this);
  form.FontColor = last->HighlightFontColor;
  form.FillColor = last->HighlightFillColor;
  form.CB1->setChecked(last->HighlightFontStyle & 2);
  form.CB2->setChecked(last->HighlightFontStyle & 1);
  form.CB3->setChecked(last->HighlightFontStyle & 4);
  form.Edit1->SetText(last->HighlightCondition);
  if (form.ShowModal() != mrOk) return;
  RecordUndo(ukEdit);
  const quint16 bits = (form.CB1->isChecked() ? 2 : 0) | (form.CB2->isChecked() ? 1 : 0) |
                       (form.CB3->isChecked() ? 4 : 0);
  for (TjqView* view : jqSelectedViews(EditedPage)) {
    auto* memo = dynamic_cast<TjqMemoView*>(view);
    if (!memo) continue;
    memo->HighlightCondition = form.Edit1->Text();
    memo->HighlightFontColor = form.FontColor;
    memo->HighlightFillColor = form.FillColor;
    memo->HighlightFontStyle = quint16((memo->HighlightFontStyle & ~0xF) | bits);
  }
  RepaintPage();
}

}  // namespace quarnel
