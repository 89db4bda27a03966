#include "designer/combo_edit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>

namespace quarnel {

namespace {

// The inner edit: Enter and Escape go to the form as dialog keys first, so that its default and
// cancel buttons act on them, and then to the edit itself.
class DialogKeyEdit final : public QLineEdit {
 public:
  explicit DialogKeyEdit(QWidget* parent) : QLineEdit(parent) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      SendDialogKey(this, key, event->modifiers());
      QLineEdit::keyPressEvent(event);
      event->accept();  // the form has had it already
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
};

}  // namespace

TjqComboEdit::TjqComboEdit(TComponent* owner, QWidget* parent) : TjqCustomControl(owner, parent) {
  edit_ = new DialogKeyEdit(this);
  edit_->setFrame(false);
  edit_->move(3, 3);
  core_ = std::make_unique<TEditButtonCore>(
      this, [](QWidget* holder) { return new TjqSpeedButton(nullptr, holder); },
      [this] { ButtonClick(); });
  panel_ = core_->Holder();
  button_ = static_cast<TjqSpeedButton*>(core_->Button());
  setFocusProxy(edit_);
  FontChanged();
  resize(145, 21);
  PlaceButton();
}

TjqComboEdit::~TjqComboEdit() = default;

QString TjqComboEdit::Text() const { return edit_->text(); }

void TjqComboEdit::SetText(const QString& text) { edit_->setText(text); }

int TjqComboEdit::ItemHeight() const {
  return QFontMetrics(ToQFont(EffectiveFont().Data())).height();
}

void TjqComboEdit::PlaceButton() {
  const int side = Height() - 4;
  core_->Place(QRect(Width() - Height() + 2, 2, side, side));
}

void TjqComboEdit::Resized() {
  TjqCustomControl::Resized();
  PlaceButton();
}

void TjqComboEdit::FontChanged() {
  edit_->setFont(ToQFont(EffectiveFont().Data()));
  TjqCustomControl::FontChanged();
}

void TjqComboEdit::showEvent(QShowEvent* event) {
  TjqCustomControl::showEvent(event);
  if (created_) return;
  // The edit takes its width when the window is made; later resizes move only the button.
  created_ = true;
  edit_->resize(Width() - Height() - 4, ItemHeight());
}

void TjqComboEdit::changeEvent(QEvent* event) {
  TjqCustomControl::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) core_->EditEnabledChanged(isEnabled());
}

void TjqComboEdit::ButtonClick() {
  edit_->setFocus(Qt::OtherFocusReason);
  if (OnButtonClick) OnButtonClick(this);
}

void TjqComboEdit::Paint(TCanvas& canvas) {
  TRect r(0, 0, Width(), Height());
  jqFrame3D(canvas, r, clBtnShadow, clBtnHighlight);
  jqFrame3D(canvas, r, cl3DDkShadow, cl3DLight);
  canvas.Brush().SetColor(isEnabled() ? clWindow : clBtnFace);
  canvas.FillRect(r);
}

}  // namespace quarnel
