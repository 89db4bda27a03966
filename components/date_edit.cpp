#include "components/date_edit.h"

#include <cmath>

#include "components/date_util.h"
#include "components/edit_glyphs.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"

namespace quarnel {

namespace {

TDateTime Today() { return std::trunc(Date()); }

}  // namespace

TCustomDateEdit::TCustomDateEdit(TComponent* owner, QWidget* parent)
    : TCustomComboEdit(owner, parent) {
  SetDefaultGlyphCount(2);
  SetCreating(true);
  dateFormat_ = StandardDateFormat(FourDigitYearInUse()).left(10);
  MakePopup();
  SetGlyphKind(gkDefault);
  SetCreating(false);
  // The classic edit watched the main window for settings changes; here the platform says so.
  settingsSubscription_ = SubscribeFormatSettingsChanged([this] { UpdateFormat(); });
}

TCustomDateEdit::~TCustomDateEdit() {
  UnsubscribeFormatSettingsChanged(settingsSubscription_);
  if (popup_) popup_->OnCloseUp = nullptr;
  SetPopup(nullptr);
}

void TCustomDateEdit::MakePopup() {
  popup_ = NewPopupCalendar(this, layoutDirection() == Qt::RightToLeft);
  popup_->OnCloseUp = [this](TPopupWindow* popup, bool accept) { ClosePopup(popup, accept); };
  popup_->SetColor(popupColor_);
  SetPopup(popup_.get());
}

const TBitmap* TCustomDateEdit::DefaultGlyphBitmap(bool& callerFrees) {
  callerFrees = false;
  return KzResourceBitmap(QStringLiteral("DEDITBMP"));
}

bool TCustomDateEdit::FourDigitYearInUse() const {
  return yearDigits_ == dyFour || (yearDigits_ == dyDefault && FourDigitYearFormat);
}

bool TCustomDateEdit::TextStored() const {
  const QChar separator = DefaultFormatSettings().DateSeparator;
  for (QChar c : Text()) {
    if (c != QChar(0) && c != QLatin1Char(' ') && c != blanksChar_ && c != separator) return true;
  }
  return false;
}

TDateTime TCustomDateEdit::GetDate() const {
  const TDateTime fallback = defaultToday_ ? Today() : EmptyDate;
  return DateFromTextOr(dateFormat_, Text(), fallback);
}

void TCustomDateEdit::SetDate(TDateTime value) {
  if (!DateValueValid(value) || value == EmptyDate) value = defaultToday_ ? Today() : EmptyDate;
  const TDateTime old = GetDate();
  SetText(value != EmptyDate ? FormatDateTime(dateFormat_, value) : QString());
  SetModified(GetDate() != old);
}

void TCustomDateEdit::SetYearDigits(TYearDigits value) {
  if (value == yearDigits_) return;
  yearDigits_ = value;
  UpdateFormat();
}

void TCustomDateEdit::SetStartOfWeek(TDayOfWeekName value) {
  if (value == startOfWeek_) return;
  startOfWeek_ = value;
  UpdatePopupCalendar();
}

void TCustomDateEdit::SetWeekends(TDaysOfWeek value) {
  if (value == weekends_) return;
  weekends_ = value;
  UpdatePopupCalendar();
}

void TCustomDateEdit::SetWeekendColor(TColor value) {
  if (value == weekendColor_) return;
  weekendColor_ = value;
  UpdatePopupCalendar();
}

void TCustomDateEdit::SetBlanksChar(QChar value) {
  if (value.unicode() < 32) value = QLatin1Char(' ');
  if (value == blanksChar_) return;
  blanksChar_ = value;
  UpdateFormat();
}

void TCustomDateEdit::SetCalendarStyle(TCalendarStyle value) {
  if (value == CalendarStyle()) return;
  if (value == csDialog) {
    if (PopupVisible()) ClosePopup(popup_.get(), false);
    SetPopup(nullptr);
    popup_.reset();
  } else {
    MakePopup();
    UpdatePopupCalendar();
  }
}

void TCustomDateEdit::SetPopupColor(TColor value) {
  if (value == PopupColor()) return;
  if (popup_) popup_->SetColor(value);
  popupColor_ = value;
}

void TCustomDateEdit::SetCalendarHints(const QStringList& hints) {
  hints_ = hints.mid(0, 4);
  if (!IsDesigning()) UpdatePopupCalendar();
}

void TCustomDateEdit::UpdatePopupCalendar() {
  if (popup_) ConfigurePopupCalendar(popup_.get(), startOfWeek_, weekends_, weekendColor_, hints_);
}

void TCustomDateEdit::UpdateFormat() {
  const TDateTime old = GetDate();
  const QString oldFormat = dateFormat_;
  dateFormat_ = StandardDateFormat(FourDigitYearInUse()).left(10);
  const QString mask = StandardDateMask(blanksChar_, FourDigitYearInUse());
  if (mask != EditMask() || dateFormat_ != oldFormat) {
    SetEditMask(QString());
    SetEditMask(mask);
  }
  UpdatePopupCalendar();
  SetDate(old);
}

void TCustomDateEdit::ApplyDate(TDateTime value) {
  SetDate(value);
  if (DirectInput()) SelectAll();
}

void TCustomDateEdit::ValidateText() {
  if (!TextStored()) return;
  formatting_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{formatting_};
  try {
    SetDate(DateFromText(dateFormat_, Text()));
  } catch (const EConvertError&) {
    if (isEnabled() && isVisible()) setFocus(Qt::OtherFocusReason);
    if (InvalidDateMessage) throw EConvertError(InvalidDateMessage(Text()));
    throw;
  } catch (...) {
    if (isEnabled() && isVisible()) setFocus(Qt::OtherFocusReason);
    throw;
  }
}

void TCustomDateEdit::DoExit() {
  if (checkOnExit_ && !IsDesigning()) ValidateText();
  TCustomComboEdit::DoExit();
}

void TCustomDateEdit::Change() {
  if (!formatting_) TCustomComboEdit::Change();
}

void TCustomDateEdit::KeyDown(quint16& key, TShiftState shift) {
  if (PopupVisible() && popup_) {
    switch (key) {
      case VK_PRIOR:
      case VK_NEXT:
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
      case VK_ADD:
      case VK_SUBTRACT:
        popup_->HandleKey(key, shift);
        key = 0;
        return;
      default:
        break;
    }
  } else if (shift == TShiftState() && DirectInput() && (key == VK_ADD || key == VK_SUBTRACT)) {
    TDateTime current = GetDate();
    if (current == EmptyDate) current = Now();
    ApplyDate(current + (key == VK_ADD ? 1 : -1));
    key = 0;
    return;
  }
  TCustomComboEdit::KeyDown(key, shift);
}

void TCustomDateEdit::KeyPress(QChar& key) {
  const bool dateKey = key == QLatin1Char('+') || key == QLatin1Char('-') ||
                       key == QLatin1Char('T') || key == QLatin1Char('t');
  if (dateKey && PopupVisible() && popup_) {
    popup_->HandleChar(key);
    key = QChar();
    return;
  }
  if (dateKey && DirectInput()) {
    if (key == QLatin1Char('T') || key == QLatin1Char('t')) ApplyDate(Today());
    key = QChar();
    return;
  }
  TCustomComboEdit::KeyPress(key);
}

void TCustomDateEdit::ButtonAction() {
  TCustomComboEdit::ButtonAction();
  if (CalendarStyle() != csDialog) return;
  TDateTime date = GetDate();
  bool action = AskDate(date, dialogTitle_, startOfWeek_, weekends_, weekendColor_, hints_);
  if (isEnabled() && isVisible()) setFocus(Qt::OtherFocusReason);
  if (!action) return;
  if (OnAcceptDate) OnAcceptDate(this, date, action);
  if (!action) return;
  SetDate(date);
  if (hasFocus() && DirectInput()) SelectAll();
}

void TCustomDateEdit::LoadPopupValue(const Variant& value) {
  if (popup_) {
    popup_->WriteValue(Variant::FromDate(DateFromTextOr(dateFormat_, VarToStr(value), Today())));
  }
}

bool TCustomDateEdit::ConfirmPopupValue(Variant& value) {
  if (!OnAcceptDate) return true;
  TDateTime date = EmptyDate;
  if (!value.IsNull() && !value.IsEmpty()) {
    try {
      date = value.AsDateTime();
    } catch (const std::exception&) {
      date = defaultToday_ ? Today() : EmptyDate;
    }
  }
  bool action = true;
  OnAcceptDate(this, date, action);
  if (action) value = Variant::FromDate(date);
  return action;
}

void TCustomDateEdit::TakePopupValue(const Variant& value) {
  SetDate(value.AsDateTime());
  if (Modified()) TCustomMaskEdit::Change();
}

TDateEdit::TDateEdit(TComponent* owner, QWidget* parent) : TCustomDateEdit(owner, parent) {
  UpdateFormat();
}

}  // namespace quarnel
