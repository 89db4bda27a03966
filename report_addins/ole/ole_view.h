#pragma once
// TjqOLEView: an embedded object of another application on a report page. The object lives in a
// container that keeps its stored block unchanged and draws its cached presentation; it comes
// from report forms, prepared pages or a blob field, and the dialog TjqOleForm copies it in and
// out. Objects cannot be inserted or run here: there are no object servers.
#include <QString>
#include <memory>

#include "engine/model/view.h"
#include "platform/rtl/component.h"
#include "platform/ui/form.h"

class QLabel;
class QPushButton;

namespace quarnel {

class TOleContainer;

class TjqOLEView : public TjqView {
  QUARNEL_OBJECT(TjqOLEView, TjqView)

 public:
  TjqOLEView();
  ~TjqOLEView() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  void LoadFromBlobField(TField* field) override;
  void Draw(TCanvas* canvas) override;
  // The has-object byte and, when set, the container's block.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // Setting an object's extent needs its server; the stored block keeps its own.
  void Resized() override {}
  void ShowEditor() override;

  TOleContainer& Container() { return *OleContainer; }
  std::unique_ptr<TOleContainer> OleContainer;

 private:
  // The cached presentation: stretched into the view, or at its own extent when not Stretched.
  bool DrawObject(TCanvas& canvas);
};

// The OLE dialog: shows the object and takes it over on Close; the close box discards.
class TjqOleForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqOleForm, TForm)

 public:
  TjqOleForm();
  ~TjqOleForm() override;

  void FormShow();

  std::unique_ptr<TOleContainer> OleContainer1;
  QWidget* OleView = nullptr;  // paints OleContainer1
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button4 = nullptr;
};

class TjqOLEObject final : public TComponent {
  QUARNEL_OBJECT(TjqOLEObject, TComponent)

 public:
  using TComponent::TComponent;
};

// The module's dialog (nullptr outside the module's life).
TjqOleForm* jqOleForm();

// Module start and end: the palette entry (hint 55222) and the dialog.
void jqRegisterOLEView();
void jqUnRegisterOLEView();

}  // namespace quarnel
