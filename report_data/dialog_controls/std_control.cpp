#include "report_data/dialog_controls/std_control.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QWidget>

#include "engine/files/design_page.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/script/interpreter.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

// Turns a left-button release inside the widget into a click of the control. Buttons report
// their own clicks (keyboard included) through their signal instead.
class ClickFilter final : public QObject {
 public:
  explicit ClickFilter(TjqStdControl* owner) : owner_(owner) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      auto* widget = qobject_cast<QWidget*>(watched);
      if (mouse->button() == Qt::LeftButton && widget &&
          widget->rect().contains(mouse->position().toPoint()))
        owner_->ControlClick();
    }
    return false;
  }

 private:
  TjqStdControl* owner_;
};

bool IsGeometryName(const QString& name) {
  return name == u"LEFT" || name == u"TOP" || name == u"WIDTH" || name == u"HEIGHT";
}

}  // namespace

TjqStdControl::TjqStdControl() = default;
TjqStdControl::~TjqStdControl() = default;

void TjqStdControl::AttachControl(QWidget* control) {
  PlatformControl = control;
  clickFilter_ = std::make_unique<ClickFilter>(this);
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    QObject::connect(button, &QAbstractButton::clicked, clickFilter_.get(),
                     [this] { ControlClick(); });
  } else {
    control->installEventFilter(clickFilter_.get());
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
      area->viewport()->installEventFilter(clickFilter_.get());
  }
  ApplyStyle();
}

void TjqStdControl::SetControlFont(const TFont& font) {
  font_.Assign(font);
  ApplyStyle();
}

void TjqStdControl::SetControlColor(TColor color) {
  color_ = color;
  // The view's fill colour is the control's: the XML element then carries one Color attribute.
  FillColor = color;
  ApplyStyle();
}

bool TjqStdControl::ControlEnabled() const {
  return PlatformControl ? PlatformControl->isEnabled() : true;
}

void TjqStdControl::SetControlEnabled(bool value) {
  if (PlatformControl) PlatformControl->setEnabled(value);
}

void TjqStdControl::ApplyStyle() {
  if (!PlatformControl) return;
  PlatformControl->setFont(ToQFont(font_.Data()));
  QPalette palette = PlatformControl->palette();
  const QColor back = ColorToQColor(color_);
  const QColor text = ColorToQColor(font_.Color());
  palette.setColor(QPalette::Window, back);
  palette.setColor(QPalette::Base, back);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::ButtonText, text);
  PlatformControl->setPalette(palette);
  PlatformControl->setAutoFillBackground(true);
}

void TjqStdControl::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name.startsWith(u"FONT.")) {
    SetFontProp(font_, name, value);
    ApplyStyle();
  } else if (name == u"COLOR") {
    SetControlColor(static_cast<TColor>(value.AsInteger()));
  } else if (name == u"ENABLED") {
    SetControlEnabled(value.AsBoolean());
  }
  // While designing only the view changes; the widget follows at the next paint.
  if (jqDocMode == 1 && PlatformControl) {
    if (IsGeometryName(name))
      PlatformControl->setGeometry(Left, Top, Width, Height);
    else if (name == u"VISIBLE")
      PlatformControl->setVisible(Visible);
  }
}

Variant TjqStdControl::GetPropValue(const QString& propertyName) {
  Variant result = TjqControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name.startsWith(u"FONT.")) return GetFontProp(font_, name);
  if (name == u"COLOR") return static_cast<int>(color_);
  if (name == u"ENABLED") return ControlEnabled();
  return result;
}

void TjqStdControl::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                             const Variant& arg3, Variant& answer) {
  TjqControl::DoMethod(callName, arg1, arg2, arg3, answer);
  if (!answer.IsNull()) return;
  if (AnsiUpperCase(callName) == u"SETFOCUS" && PlatformControl && CanFocus())
    PlatformControl->setFocus();
}

void TjqStdControl::DefineProperties() {
  TjqControl::DefineProperties();
  AddProperty(QStringLiteral("Color"), pkColor);
  AddProperty(QStringLiteral("Enabled"), pkBoolean);
  AddProperty(QStringLiteral("Font"), pkEditor, [this](TObject*) { FontEditor(); });
  AddProperty(QStringLiteral("Font.Name"), 0);
  AddProperty(QStringLiteral("Font.Size"), 0);
  AddProperty(QStringLiteral("Font.Style"), 0);
  AddProperty(QStringLiteral("Font.Color"), 0);
  AddProperty(QStringLiteral("OnClick"), pkEditor | pkSingleSelection,
              [this](TObject*) { ScriptEditor(); });
}

void TjqStdControl::LoadFromStream(TStream& stream) {
  TjqControl::LoadFromStream(stream);
  SetControlColor(static_cast<TColor>(stream.ReadInt32()));
  SetControlEnabled(stream.ReadUInt8() != 0);
  TFont font;
  jqReadFont(stream, font);
  SetControlFont(font);
}

void TjqStdControl::SaveToStream(TStream& stream) {
  TjqControl::SaveToStream(stream);
  stream.WriteInt32(static_cast<qint32>(color_));
  stream.WriteUInt8(ControlEnabled() ? 1 : 0);
  jqWriteFont(stream, font_);
}

void TjqStdControl::WriteXMLElement(TStream& stream) {
  TjqControl::WriteXMLElement(stream);
  // The font name is escaped like every other text, so any name keeps the element well formed.
  QString text = QStringLiteral(" Font.Name=\"%1\" Font.Height=\"%2\" Font.Color=\"%3\"")
                     .arg(jqStrToXML(font_.Name()))
                     .arg(font_.Height())
                     .arg(static_cast<qint32>(font_.Color()));
  // Color itself is the view's attribute (the fill colour follows the control's).
  text += QStringLiteral(" Font.Style=\"%1\"").arg(static_cast<int>(font_.Style()));
  if (!ControlEnabled()) text += QStringLiteral(" Enabled=\"False\"");
  jqXMLWrite(stream, text);
}

void TjqStdControl::ShowEditor() {
  if (jqMemoEditor) jqMemoEditor(nullptr);
}

void TjqStdControl::ScriptEditor() { ShowEditor(); }

void TjqStdControl::ControlClick() {
  if (jqDocMode == 0 || !jqInterpreter) return;
  jqCurView = this;
  TStringList compiled;
  // Compile errors stay unreported, as the classic control left them, but for a name the
  // language cannot take. A run-time error ends the build as an error of any other script does:
  // the page closes as its Cancel closes it (an OK button must not go on to build over what the
  // script left half done), and the build shows the error once, naming this control.
  try {
    jqInterpreter->PrepareToRun(Script, compiled, Name);
    jqInterpreter->DoScript(compiled);
  } catch (const std::exception& e) {
    if (!jqBuildRunning) {
      const auto* ours = dynamic_cast<const Exception*>(&e);
      ShowMessage(ours ? ours->Message() : QString::fromLocal8Bit(e.what()));
      return;
    }
    jqCurView = this;
    jqExprError(e);
    if (auto* form = PlatformControl ? dynamic_cast<TForm*>(PlatformControl->window()) : nullptr)
      form->SetModalResult(mrCancel);
  }
}

void TjqStdControl::FontEditor() {
  TFontData data = font_.Data();
  if (!UiService().FontDialog(data)) return;
  const TFont chosen(data);
  TjqReportDesigner* designer = jqCurrentDesigner;
  if (!designer || !designer->EditedPage) {
    if (!(Restrictions & jqrDontModify)) SetControlFont(chosen);
    return;
  }
  designer->BeforeObjectsChange();
  for (const auto& object : designer->EditedPage->ObjectList) {
    auto* control = dynamic_cast<TjqStdControl*>(object.get());
    if (control && control->Selected && !(control->Restrictions & jqrDontModify))
      control->SetControlFont(chosen);
  }
  designer->AfterObjectsChange();
}

}  // namespace quarnel
