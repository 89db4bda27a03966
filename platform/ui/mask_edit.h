#pragma once
// TCustomMaskEdit: a one-line edit with the classic edit mask ("!99/99/9999;1; "): the mask's
// literals stand in the text and cannot be typed over, each position takes only the characters
// its mask character allows and is shown with the blanks character while empty, typing
// overwrites, and Backspace and Delete blank positions instead of closing up the text. These are
// the classic rules, not Qt's input-mask rules. Without a mask it is a plain edit.
#include <QLineEdit>
#include <QString>
#include <functional>
#include <vector>

#include "platform/rtl/component.h"
#include "platform/rtl/mask_text.h"
#include "platform/ui/keys.h"

namespace quarnel {

class TCustomMaskEdit : public QLineEdit, public TComponent {
  Q_OBJECT
  QUARNEL_OBJECT(TCustomMaskEdit, TComponent)

 public:
  explicit TCustomMaskEdit(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TCustomMaskEdit() override;

  const QString& EditMask() const { return editMask_; }
  // A new mask formats the text again.
  void SetEditMask(const QString& mask);
  bool IsMasked() const { return !positions_.empty(); }
  // The value: with a mask, the shown text with the literals when the mask saves them (else
  // without) and blank positions as spaces.
  QString Text() const;
  void SetText(const QString& value);
  // The text as shown, blanks characters included.
  QString EditText() const { return text(); }
  bool Modified() const { return isModified(); }
  void SetModified(bool value) { setModified(value); }
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool value) { setReadOnly(value); }
  void SelectAll() { selectAll(); }
  // Whether the user may change the text now.
  virtual bool EditCanModify() const { return !isReadOnly(); }

  TNotifyEvent OnChange;
  // Key events of the edit: setting key to 0 (or the character to null) consumes it.
  std::function<void(TObject* sender, quint16& key, TShiftState shift)> OnKeyDown;
  std::function<void(TObject* sender, QChar& key)> OnKeyPress;
  std::function<void(TObject* sender, quint16& key, TShiftState shift)> OnKeyUp;

 protected:
  // After every change of the text; fires OnChange.
  virtual void Change();
  // Key handlers in the classic order: KeyDown with the key code (set it to 0 to consume the
  // key), then KeyPress with the character (set it to null to consume it).
  virtual void KeyDown(quint16& key, TShiftState shift);
  virtual void KeyPress(QChar& key);
  // Focus leaves the edit.
  virtual void DoExit() {}

  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct TPosition {
    bool Literal = false;
    QChar Char;  // the literal, or the mask character of a position
  };
  bool Accepts(const TPosition& position, QChar c) const;
  // The shown text for a value (blank positions in the blanks character).
  QString Formatted(const QString& value) const;
  // Types c at the cursor in the masked text; false when the position refuses it.
  bool TypeMasked(QChar c);
  void HandleKey(QKeyEvent* event);
  void BlankRange(int from, int to);
  int NextPosition(int from) const;
  int PreviousPosition(int from) const;
  void SetShown(const QString& shown, int cursor);

  QString editMask_;
  std::vector<TPosition> positions_;
  QChar blank_ = QLatin1Char('_');
  bool saveLiterals_ = true;
  bool formatting_ = false;
};

}  // namespace quarnel
