#pragma once
// The month calendar grid TKzCalendar, its borderless form inside the date edit's drop-down
// (TLocCalendar), the drop-down itself (TPopupCalendar) and the modal date dialog
// (TSelectDateDlg, run by AskDate). Day and month names come from the platform's format
// settings.
#include <QLabel>
#include <QStringList>
#include <array>
#include <memory>

#include "components/combo_edit.h"
#include "components/speed_button.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

class QFrame;

namespace quarnel {

enum TDayOfWeekName : quint8 { Sun, Mon, Tue, Wed, Thu, Fri, Sat };
// A set of weekdays, one bit per TDayOfWeekName.
using TDaysOfWeek = quint8;
constexpr TDaysOfWeek DaySet(TDayOfWeekName day) { return TDaysOfWeek(1u << day); }

class TKzCalendar : public TCustomGrid {
  Q_OBJECT
  QUARNEL_OBJECT(TKzCalendar, TCustomGrid)

 public:
  explicit TKzCalendar(TComponent* owner = nullptr, QWidget* parent = nullptr);

  TDateTime CalendarDate() const { return date_; }
  void SetCalendarDate(TDateTime value);
  int Day() const;
  int Month() const;
  int Year() const;
  // Values below 1 are ignored; a year that makes an impossible date (29 February) raises
  // EConvertError.
  void SetDay(int value) { SetDatePart(3, value); }
  void SetMonth(int value) { SetDatePart(2, value); }
  void SetYear(int value) { SetDatePart(1, value); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  TDayOfWeekName StartOfWeek() const { return startOfWeek_; }
  void SetStartOfWeek(TDayOfWeekName value);
  bool UseCurrentDate() const { return useCurrentDate_; }
  void SetUseCurrentDate(bool value);
  TColor WeekendColor() const { return weekendColor_; }
  void SetWeekendColor(TColor value);
  TDaysOfWeek Weekends() const { return weekends_; }
  void SetWeekends(TDaysOfWeek value);

  int MonthDays() const;
  int MonthOffset() const { return monthOffset_; }
  QString CellCaption(int col, int row) const;
  bool ColumnIsWeekend(int col) const;
  void MonthBack() { ShiftMonth(-1); }
  void MonthForward() { ShiftMonth(1); }
  void YearBack();
  void YearForward();
  // Re-computes the month offset and the selected cell.
  virtual void Relayout(bool dayOnly = false);

  TNotifyEvent OnChange;

  // The calendar's keys, also when they come from the edit that owns its drop-down.
  void KeyDown(quint16& key, TShiftState shift) override;
  void KeyPress(QChar& key) override;

 protected:
  void DrawCell(TCanvas& canvas, int col, int row, const TRect& rect,
                TGridDrawState state) override;
  bool SelectCell(int col, int row) override;
  void Click() override;
  void Resized() override;

 private:
  void SetDatePart(int part, int value);
  void ShiftMonth(int delta);
  void Change();

  TDateTime date_ = 0;
  bool readOnly_ = false;
  TDayOfWeekName startOfWeek_ = Mon;
  bool useCurrentDate_ = true;
  TColor weekendColor_ = clRed;
  TDaysOfWeek weekends_ = DaySet(Sun);
  int monthOffset_ = 0;
  bool updating_ = false;
};

// The calendar of the drop-down: no border, no focus, today framed.
class TLocCalendar final : public TKzCalendar {
  Q_OBJECT
  QUARNEL_OBJECT(TLocCalendar, TKzCalendar)

 public:
  explicit TLocCalendar(TComponent* owner = nullptr, QWidget* parent = nullptr);

 protected:
  void DrawCell(TCanvas& canvas, int col, int row, const TRect& rect,
                TGridDrawState state) override;
};

// The four navigation buttons of the drop-down and the dialog: previous year, previous month,
// next month, next year.
using TNavigationButtons = std::array<TKzTimerSpeedButton*, 4>;

class TPopupCalendar final : public TPopupWindow {
  Q_OBJECT
  QUARNEL_OBJECT(TPopupCalendar, TPopupWindow)

 public:
  explicit TPopupCalendar(QWidget* editor);

  TKzCalendar& Calendar() const { return *calendar_; }
  QLabel& TitleLabel() const { return *title_; }
  const TNavigationButtons& Buttons() const { return buttons_; }
  // Background of the drop-down.
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  Variant ReadValue() override;
  void WriteValue(const Variant& value) override;
  // Keys and characters the edit passes on while the drop-down is open.
  void HandleKey(quint16& key, TShiftState shift);
  void HandleChar(QChar& key);

 private:
  void UpdateTitle();

  TLocCalendar* calendar_ = nullptr;  // children: the widget tree frees them
  QLabel* title_ = nullptr;
  TNavigationButtons buttons_{};
  TColor color_ = clBtnFace;
};

// The drop-down calendar of a date edit, scaled to the screen's pixels per inch.
std::unique_ptr<TPopupCalendar> NewPopupCalendar(QWidget* edit, bool rightToLeft = false);
// Takes the date edit's calendar settings; the first four non-empty hints go to the navigation
// buttons.
void ConfigurePopupCalendar(TPopupWindow* popup, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                            TColor weekendColor, const QStringList& hints);
// The message-box font of the desktop.
void UseMessageFont(TFont& font);

class TSelectDateDlg final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TSelectDateDlg, TForm)

 public:
  explicit TSelectDateDlg(TComponent* owner = nullptr);

  TKzCalendar* Calendar = nullptr;  // children of the form
  QLabel* TitleLabel = nullptr;
  TNavigationButtons Buttons{};
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

  // Shows date, today for EmptyDate or when it cannot be shown.
  void ShowDate(TDateTime date);

 private:
  void CalendarChange();
  void FormKeyDown(quint16& key, TShiftState shift);
};

// Runs the date dialog; true and the chosen date when it is closed with OK.
bool AskDate(TDateTime& date, const QString& caption, TDayOfWeekName startOfWeek,
             TDaysOfWeek weekends, TColor weekendColor, const QStringList& hints);

}  // namespace quarnel
