#pragma once
// What the engine knows of the visual designer: the abstract designer window, the abstract
// object-editor form, the designer-class slot and the inspector's editor hooks. The designer
// library derives its window from TjqReportDesigner and stores its class in jqDesignerClass at
// start-up; engine objects reach the open designer only through these operations. The engine
// works with no designer linked.
#include <QString>
#include <functional>
#include <memory>

#include "engine/model/jq_object.h"
#include "platform/ui/form.h"

namespace quarnel {

class TjqPage;
class TjqView;

class TjqReportDesigner : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqReportDesigner, TForm)

 public:
  // fullDesign: true when the report's design command opened the designer, false when the
  // preview opened it to edit one prepared page. The form has no owner.
  explicit TjqReportDesigner(bool fullDesign);
  ~TjqReportDesigner() override;

  // The page shown; views read it while drawing at design time. Set to nullptr on a designer
  // suspended while another one edits a prepared page.
  TjqPage* EditedPage = nullptr;
  bool FullDesign = false;

  virtual bool IsModified() = 0;
  // Data components call it with true after their editors changed a query or table.
  virtual void SetModified(bool value) = 0;
  // Around changes of the selected objects: the designer records an undo step before and
  // repaints and refreshes afterwards.
  virtual void BeforeObjectsChange() = 0;
  virtual void AfterObjectsChange() = 0;
  virtual void RepaintPage() = 0;
  virtual void SelectObjectByName(const QString& name) = 0;
  // "[" + field + "]", or empty text when cancelled.
  virtual QString PickDBField() = 0;
  // The expression in square brackets, or empty text when cancelled.
  virtual QString PickExpression() = 0;
};

// The designer window's class: its virtual constructor. Empty when no designer is linked.
using TjqReportDesignerClass = std::function<std::unique_ptr<TjqReportDesigner>(bool fullDesign)>;

template <class T>
TjqReportDesignerClass jqReportDesignerClassOf() {
  return [](bool fullDesign) -> std::unique_ptr<TjqReportDesigner> {
    return std::make_unique<T>(fullDesign);
  };
}

extern TjqReportDesignerClass jqDesignerClass;
// The open designer window (the newest one while a page edit runs over a suspended one).
extern TjqReportDesigner* jqCurrentDesigner;

// A design page or an object of one is being freed (a load, a build or a preview read the
// report anew): no designer window goes on showing or pointing at it. The destructors of pages
// and objects call these; a designer whose page goes shows none until it switches pages again.
void jqDesignPageGone(const TjqPage* page);
void jqDesignViewGone(const TjqView* view);
// Called for every designer window alive: the window drops its own references to the object
// (its selection, its tools); set by the designer library at start-up.
extern std::function<void(TjqReportDesigner* designer, const TjqView* view)> jqDesignerViewGone;

// Editor hooks, filled by the designer window when it is created. Each takes the object to edit
// or nullptr (the designer's last selected object).
extern TjqEditorHook jqMemoEditor;
extern TjqEditorHook jqTagEditor;
extern TjqEditorHook jqRestrictionsEditor;
extern TjqEditorHook jqHighlightEditor;
extern TjqEditorHook jqFontEditor;
extern TjqEditorHook jqPictureEditor;
extern TjqEditorHook jqDataFieldEditor;
extern TjqEditorHook jqDataSourceEditor;
extern TjqEditorHook jqCrossDataSourceEditor;
extern TjqEditorHook jqGroupEditor;

// Base of the per-object editor dialogs.
class TjqObjEditorForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqObjEditorForm, TForm)

 public:
  explicit TjqObjEditorForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqObjEditorForm() override;

  // Shows the dialog for the object, applies the result and returns the modal result. The base
  // shows nothing and answers mrOk.
  virtual int ShowEditor(TjqView* view);
};

}  // namespace quarnel
