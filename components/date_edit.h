#pragma once
// TCustomDateEdit and TDateEdit: a combo edit for one date. The text is masked in the locale's
// day, month and year order; the button opens the drop-down calendar or the date dialog; numpad
// plus and minus step a day and "T" gives today; the text is parsed by the edit's own format.
// The edit follows the platform's notice that its format settings changed.
#include <QStringList>
#include <functional>
#include <memory>

#include "components/calendar.h"
#include "components/combo_edit.h"

namespace quarnel {

enum TCalendarStyle : quint8 { csPopup, csDialog };
enum TYearDigits : quint8 { dyDefault, dyFour, dyTwo };

// The chosen date may be changed by the handler; Action false vetoes it.
using TExecDateDialog = std::function<void(TObject* sender, TDateTime& date, bool& action)>;

class TCustomDateEdit : public TCustomComboEdit {
  Q_OBJECT
  QUARNEL_OBJECT(TCustomDateEdit, TCustomComboEdit)

 public:
  explicit TCustomDateEdit(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TCustomDateEdit() override;

  // The text parsed by the edit's format; today (DefaultToday) or EmptyDate when it does not
  // parse.
  TDateTime GetDate() const;
  // Shows the date in the edit's format; EmptyDate and invalid dates empty the text (or show
  // today with DefaultToday). Modified says whether the date changed.
  void SetDate(TDateTime value);
  TYearDigits YearDigits() const { return yearDigits_; }
  void SetYearDigits(TYearDigits value);
  TDayOfWeekName StartOfWeek() const { return startOfWeek_; }
  void SetStartOfWeek(TDayOfWeekName value);
  TDaysOfWeek Weekends() const { return weekends_; }
  void SetWeekends(TDaysOfWeek value);
  TColor WeekendColor() const { return weekendColor_; }
  void SetWeekendColor(TColor value);
  QChar BlanksChar() const { return blanksChar_; }
  void SetBlanksChar(QChar value);
  TCalendarStyle CalendarStyle() const { return popup_ ? csPopup : csDialog; }
  void SetCalendarStyle(TCalendarStyle value);
  TColor PopupColor() const { return popup_ ? popup_->Color() : popupColor_; }
  void SetPopupColor(TColor value);
  const QStringList& CalendarHints() const { return hints_; }
  // Lines beyond the fourth are dropped.
  void SetCalendarHints(const QStringList& hints);
  const QString& DialogTitle() const { return dialogTitle_; }
  void SetDialogTitle(const QString& title) { dialogTitle_ = title; }
  bool DefaultToday() const { return defaultToday_; }
  void SetDefaultToday(bool value) { defaultToday_ = value; }
  bool CheckOnExit() const { return checkOnExit_; }
  void SetCheckOnExit(bool value) { checkOnExit_ = value; }
  // The format the text is shown and parsed in ("DD/MM/YYYY").
  const QString& DateFormat() const { return dateFormat_; }
  bool FourDigitYearInUse() const;
  // Whether the text holds anything but blanks and separators.
  bool TextStored() const;
  TPopupCalendar* PopupCalendar() const { return popup_.get(); }

  // Computes the format and mask again and shows the same date in them.
  virtual void UpdateFormat();
  // Parses the text; raises EConvertError (after taking the focus back) when it is no date.
  void ValidateText();

  TExecDateDialog OnAcceptDate;
  // The message ValidateText refuses a text with (given the text); the platform's own when
  // unset.
  std::function<QString(const QString& text)> InvalidDateMessage;

 protected:
  virtual void ApplyDate(TDateTime value);
  const TBitmap* DefaultGlyphBitmap(bool& callerFrees) override;
  void ButtonAction() override;
  bool ConfirmPopupValue(Variant& value) override;
  void TakePopupValue(const Variant& value) override;
  void LoadPopupValue(const Variant& value) override;
  void Change() override;
  void KeyDown(quint16& key, TShiftState shift) override;
  void KeyPress(QChar& key) override;
  void DoExit() override;

 private:
  void UpdatePopupCalendar();
  void MakePopup();

  std::unique_ptr<TPopupCalendar> popup_;
  QChar blanksChar_ = QLatin1Char(' ');
  QString dialogTitle_ = QStringLiteral("Select a Date");
  bool defaultToday_ = false;
  bool checkOnExit_ = false;
  QStringList hints_;
  TColor popupColor_ = clBtnFace;
  TDayOfWeekName startOfWeek_ = Mon;
  TDaysOfWeek weekends_ = DaySet(Sun);
  TColor weekendColor_ = clRed;
  TYearDigits yearDigits_ = dyDefault;
  QString dateFormat_;
  bool formatting_ = false;
  int settingsSubscription_ = 0;
};

class TDateEdit final : public TCustomDateEdit {
  Q_OBJECT
  QUARNEL_OBJECT(TDateEdit, TCustomDateEdit)

 public:
  explicit TDateEdit(TComponent* owner = nullptr, QWidget* parent = nullptr);
};

}  // namespace quarnel
