#include "platform/ui/mask_edit.h"

#include <QKeyEvent>

#include "platform/rtl/formatting.h"
#include "platform/ui/control.h"

namespace quarnel {

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner, QWidget* parent)
    : QLineEdit(parent), TComponent(owner) {
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (!formatting_) Change();
  });
}

TCustomMaskEdit::~TCustomMaskEdit() = default;

void TCustomMaskEdit::SetEditMask(const QString& mask) {
  const QString value = Text();
  editMask_ = mask;
  positions_.clear();
  const TFormatSettings& fs = DefaultFormatSettings();
  for (int m = 0; m < mask.size(); ++m) {
    const TMaskCharType type = MaskGetCharType(mask, m);
    if (type == TMaskCharType::mcLiteral || type == TMaskCharType::mcIntlLiteral) {
      positions_.push_back({true, MaskIntlLiteralToChar(mask[m], fs)});
    } else if (type == TMaskCharType::mcMask || type == TMaskCharType::mcMaskOpt) {
      positions_.push_back({false, mask[m]});
    } else if (type == TMaskCharType::mcFieldSeparator || type == TMaskCharType::mcNone) {
      break;
    }
  }
  saveLiterals_ = MaskGetMaskSave(mask);
  blank_ = MaskGetMaskBlank(mask);
  if (blank_.isNull()) blank_ = QLatin1Char(' ');
  SetText(value);
}

bool TCustomMaskEdit::Accepts(const TPosition& position, QChar c) const {
  switch (position.Char.unicode()) {
    case '0':
    case '9':
      return c.isDigit();
    case '#':
      return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    case 'L':
    case 'l':
      return c.isLetter();
    case 'A':
    case 'a':
      return c.isLetterOrNumber();
    default:
      return c.isPrint();
  }
}

QString TCustomMaskEdit::Formatted(const QString& value) const {
  QString shown = FormatMaskText(editMask_, value);
  shown = shown.left(int(positions_.size()));
  while (shown.size() < int(positions_.size())) shown += QLatin1Char(' ');
  for (int i = 0; i < int(positions_.size()); ++i) {
    if (positions_[size_t(i)].Literal) {
      shown[i] = positions_[size_t(i)].Char;
    } else if (shown[i] == QLatin1Char(' ')) {
      shown[i] = blank_;
    }
  }
  return shown;
}

QString TCustomMaskEdit::Text() const {
  if (!IsMasked()) return text();
  const QString shown = text();
  QString value;
  for (int i = 0; i < shown.size() && i < int(positions_.size()); ++i) {
    const TPosition& p = positions_[size_t(i)];
    if (p.Literal) {
      if (saveLiterals_) value += shown[i];
    } else {
      value += shown[i] == blank_ ? QLatin1Char(' ') : shown[i];
    }
  }
  return value;
}

void TCustomMaskEdit::SetShown(const QString& shown, int cursor) {
  if (shown != text()) setText(shown);
  setCursorPosition(cursor);
}

void TCustomMaskEdit::SetText(const QString& value) {
  if (!IsMasked()) {
    if (value != text()) setText(value);
    return;
  }
  SetShown(Formatted(value), 0);
}

int TCustomMaskEdit::NextPosition(int from) const {
  while (from < int(positions_.size()) && positions_[size_t(from)].Literal) ++from;
  return from;
}

int TCustomMaskEdit::PreviousPosition(int from) const {
  --from;
  while (from >= 0 && positions_[size_t(from)].Literal) --from;
  return from;
}

void TCustomMaskEdit::BlankRange(int from, int to) {
  QString shown = text();
  for (int i = from; i < to && i < shown.size(); ++i) {
    if (!positions_[size_t(i)].Literal) shown[i] = blank_;
  }
  SetShown(shown, from);
}

bool TCustomMaskEdit::TypeMasked(QChar c) {
  if (hasSelectedText()) {
    const int start = selectionStart();
    BlankRange(start, start + int(selectedText().size()));
  }
  const int at = NextPosition(cursorPosition());
  if (at >= int(positions_.size()) || !Accepts(positions_[size_t(at)], c)) return false;
  QString shown = text();
  shown[at] = c;
  SetShown(shown, NextPosition(at + 1));
  setModified(true);
  return true;
}

void TCustomMaskEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomMaskEdit::KeyDown(quint16& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TCustomMaskEdit::KeyPress(QChar& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TCustomMaskEdit::keyPressEvent(QKeyEvent* event) {
  // No exception may leave the event handler: a failing key handler is shown to the user.
  event->accept();
  GuardEvent([&] { HandleKey(event); });
}

void TCustomMaskEdit::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  quint16 key = VirtualKeyOf(*event);
  if (key != 0 && OnKeyUp) GuardEvent([&] { OnKeyUp(this, key, ShiftStateOf(*event)); });
}

void TCustomMaskEdit::HandleKey(QKeyEvent* event) {
  quint16 key = VirtualKeyOf(*event);
  const TShiftState shift = ShiftStateOf(*event);
  if (key != 0) {
    KeyDown(key, shift);
    if (key == 0) {
      event->accept();
      return;
    }
  }
  QChar c = event->text().isEmpty() ? QChar() : event->text()[0];
  if (!c.isNull()) {
    KeyPress(c);
    if (c.isNull()) {
      event->accept();
      return;
    }
  }
  const bool editing = key == VK_BACK || key == VK_DELETE || (!c.isNull() && c.isPrint()) ||
                       event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
  if (editing && (isReadOnly() || !EditCanModify())) {
    event->accept();
    return;
  }
  if (!IsMasked()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
      event->matches(QKeySequence::Undo)) {
    event->accept();
    return;
  }
  if (key == VK_BACK) {
    if (hasSelectedText()) {
      const int start = selectionStart();
      BlankRange(start, start + int(selectedText().size()));
    } else {
      const int at = PreviousPosition(cursorPosition());
      if (at >= 0) BlankRange(at, at + 1);
    }
    setModified(true);
    event->accept();
    return;
  }
  if (key == VK_DELETE) {
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? start + int(selectedText().size()) : start + 1;
    BlankRange(start, end);
    setModified(true);
    event->accept();
    return;
  }
  if (!c.isNull() && c.isPrint() && !(shift & (ssCtrl | ssAlt))) {
    TypeMasked(c);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TCustomMaskEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  GuardEvent([this] { DoExit(); });
}

}  // namespace quarnel
