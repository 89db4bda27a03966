#pragma once
// TjqStdControl: the base of the input controls of dialog pages. Each control wraps one Qt
// widget; colour, enabled state, font and texts live in the widget, the view keeps geometry,
// name, visibility, restrictions and the click script. Clicks run the script during a build only.
#include <QObject>
#include <memory>

#include "engine/model/dialog_control.h"
#include "platform/graphics/font.h"
#include "platform/rtl/component.h"

namespace quarnel {

class TjqStdControl : public TjqControl {
  QUARNEL_OBJECT(TjqStdControl, TjqControl)

 public:
  TjqStdControl();
  ~TjqStdControl() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  // The view's methods, then SETFOCUS.
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;
  // The view block, then colour, enabled state and font.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  // The designer's text and script editor, on the selected object.
  void ShowEditor() override;

  // Makes control the wrapped widget and sends its clicks to ControlClick.
  void AttachControl(QWidget* control);
  // Runs the script with this object as the current view; only during a build. A script error
  // is shown and the dialog stays open.
  virtual void ControlClick();
  void FontEditor();
  void ScriptEditor();

  // The widget's font and colour in the engine's terms; setting them restyles the widget.
  const TFont& ControlFont() const { return font_; }
  void SetControlFont(const TFont& font);
  TColor ControlColor() const { return color_; }
  void SetControlColor(TColor color);
  bool ControlEnabled() const;
  void SetControlEnabled(bool value);

 protected:
  // Windowed controls take the focus; the label does not.
  virtual bool CanFocus() const { return true; }

 private:
  void ApplyStyle();

  std::unique_ptr<QObject> clickFilter_;
  TFont font_;
  TColor color_ = clBtnFace;
};

// An empty component the application keeps so that the dialog controls are part of it.
class TjqDialogControls final : public TComponent {
  QUARNEL_OBJECT(TjqDialogControls, TComponent)

 public:
  explicit TjqDialogControls(TComponent* owner = nullptr) : TComponent(owner) {}
};

// The nine controls, label to date edit, each with its palette bitmap and hint.
void jqRegisterDialogControls();
// Removes the nine entries, then frees their bitmaps.
void jqUnRegisterDialogControls();

}  // namespace quarnel
