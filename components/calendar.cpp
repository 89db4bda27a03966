#include "components/calendar.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "components/date_util.h"
#include "components/edit_glyphs.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatting.h"

namespace quarnel {

namespace {

const char* const kHints[4] = {"Previous Year|", "Previous Month|", "Next Month|", "Next Year|"};
const char* const kGlyphs[4] = {"PREV2", "PREV1", "NEXT1", "NEXT2"};

QString MonthTitle(TDateTime date) { return FormatDateTime(QStringLiteral("MMMM, YYYY"), date); }

TKzTimerSpeedButton* NavigationButton(QWidget* parent, int index, int left, int top, int size,
                                      std::function<void()> action) {
  auto* button = new TKzTimerSpeedButton(nullptr, parent);
  button->SetBounds(left, top, size, size);
  button->SetGlyph(KzResourceBitmap(QString::fromLatin1(kGlyphs[index])));
  button->SetHint(QString::fromLatin1(kHints[index]));
  button->OnClick = [action = std::move(action)](TObject*) { action(); };
  button->show();
  return button;
}

// Runs an action when the watched widget is double-clicked (the month titles go to today).
class TDoubleClickAction final : public QObject {
 public:
  TDoubleClickAction(QWidget* watched, std::function<void()> action)
      : QObject(watched), action_(std::move(action)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) GuardEvent(action_);
    return false;
  }

 private:
  std::function<void()> action_;
};

int ScreenPixelsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? int(std::lround(screen->logicalDotsPerInch())) : 96;
}

// Scales a window and its children by the screen's pixels per inch over 96.
void ScaleForScreen(QWidget* window) {
  const int ppi = ScreenPixelsPerInch();
  if (ppi == 96) return;
  auto scale = [ppi](int v) { return v * ppi / 96; };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const QRect g = w->geometry();
    w->setGeometry(scale(g.x()), scale(g.y()), scale(g.width()), scale(g.height()));
  }
  window->resize(scale(window->width()), scale(window->height()));
}

}  // namespace

// ---- calendar grid

TKzCalendar::TKzCalendar(TComponent* owner, QWidget* parent) : TCustomGrid(owner, parent) {
  SetColCount(7);
  SetRowCount(7);
  SetFixedRows(1);
  SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goDrawFocusSelected);
  date_ = std::trunc(Date());
  Relayout();
}

int TKzCalendar::Day() const {
  int y = 0, m = 0, d = 0;
  DecodeDate(date_, y, m, d);
  return d;
}

int TKzCalendar::Month() const {
  int y = 0, m = 0, d = 0;
  DecodeDate(date_, y, m, d);
  return m;
}

int TKzCalendar::Year() const {
  int y = 0, m = 0, d = 0;
  DecodeDate(date_, y, m, d);
  return y;
}

void TKzCalendar::Change() {
  if (OnChange) OnChange(this);
}

void TKzCalendar::SetCalendarDate(TDateTime value) {
  if (value == date_) return;
  date_ = value;
  Relayout();
  Change();
}

void TKzCalendar::SetUseCurrentDate(bool value) {
  if (value == useCurrentDate_) return;
  useCurrentDate_ = value;
  if (value) {
    date_ = std::trunc(Date());
    Relayout();
  }
}

void TKzCalendar::SetStartOfWeek(TDayOfWeekName value) {
  if (value == startOfWeek_) return;
  startOfWeek_ = value;
  Relayout();
}

void TKzCalendar::SetWeekends(TDaysOfWeek value) {
  if (value == weekends_) return;
  weekends_ = value;
  Relayout();
}

void TKzCalendar::SetWeekendColor(TColor value) {
  if (value == weekendColor_) return;
  weekendColor_ = value;
  Invalidate();
}

int TKzCalendar::MonthDays() const { return MonthDayCount(Year(), Month()); }

QString TKzCalendar::CellCaption(int col, int row) const {
  if (row == 0) {
    return DefaultFormatSettings().ShortDayNames[size_t((col + startOfWeek_) % 7)];
  }
  const int n = col + monthOffset_ + (row - 1) * 7;
  return n >= 1 && n <= MonthDays() ? QString::number(n) : QString();
}

bool TKzCalendar::ColumnIsWeekend(int col) const {
  return weekends_ & DaySet(TDayOfWeekName((col + startOfWeek_) % 7));
}

void TKzCalendar::SetDatePart(int part, int value) {
  if (value < 1) return;
  int y = 0, m = 0, d = 0;
  DecodeDate(date_, y, m, d);
  switch (part) {
    case 1:
      if (value == y) return;
      y = value;
      break;
    case 2:
      if (value > 12 || value == m) return;
      m = value;
      d = std::min(d, MonthDayCount(y, m));
      break;
    default:
      if (value > MonthDays() || value == d) return;
      d = value;
      break;
  }
  date_ = EncodeDate(y, m, d);
  useCurrentDate_ = false;
  Relayout(part == 3);
  Change();
}

void TKzCalendar::YearBack() {
  if (YearIsLeap(Year()) && Month() == 2 && Day() == 29) SetDay(28);
  SetYear(Year() - 1);
}

void TKzCalendar::YearForward() {
  if (YearIsLeap(Year()) && Month() == 2 && Day() == 29) SetDay(28);
  SetYear(Year() + 1);
}

void TKzCalendar::ShiftMonth(int delta) {
  int y = 0, m = 0, d = 0;
  DecodeDate(date_, y, m, d);
  const int day = d;
  TDateTime edge = delta > 0 ? EncodeDate(y, m, MonthDayCount(y, m)) : EncodeDate(y, m, 1);
  edge += delta;
  DecodeDate(edge, y, m, d);
  SetCalendarDate(EncodeDate(y, m, std::min(day, MonthDayCount(y, m))));
}

void TKzCalendar::Relayout(bool dayOnly) {
  updating_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{updating_};
  const TDateTime first = EncodeDate(Year(), Month(), 1);
  const int c = (DayOfWeek(first) - startOfWeek_ + 7) % 7;
  monthOffset_ = c == 0 ? -5 : 2 - c;
  const int d = Day() - monthOffset_;
  MoveCurrent(d % 7, d / 7 + 1);
  if (dayOnly) repaint();
  Invalidate();
}

bool TKzCalendar::SelectCell(int col, int row) {
  return !CellCaption(col, row).isEmpty() && (updating_ || !readOnly_);
}

void TKzCalendar::Click() {
  const QString caption = CellCaption(Col(), Row());
  if (!caption.isEmpty()) SetDay(caption.toInt());
  TCustomGrid::Click();
}

void TKzCalendar::DrawCell(TCanvas& canvas, int col, int row, const TRect& rect,
                           TGridDrawState state) {
  if (ColumnIsWeekend(col) && !(state & gdSelected)) canvas.Font().SetColor(weekendColor_);
  TRect r = rect;
  canvas.Brush().SetStyle(bsClear);
  canvas.DrawText(CellCaption(col, row), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TKzCalendar::Resized() {
  TCustomGrid::Resized();
  const bool vert = Options() & (goVertLine | goFixedVertLine);
  SetDefaultColWidth((Width() - (vert ? 6 * GridLineWidth() : 0)) / 7);
  SetDefaultRowHeight((Height() - 6 * GridLineWidth()) / 7);
}

void TKzCalendar::KeyDown(quint16& key, TShiftState shift) {
  if (shift == TShiftState()) {
    if (key == VK_LEFT || key == VK_SUBTRACT) {
      if (Day() > 1) {
        SetDay(Day() - 1);
      } else {
        SetCalendarDate(date_ - 1);
      }
      key = 0;
      return;
    }
    if (key == VK_RIGHT || key == VK_ADD) {
      if (Day() < MonthDays()) {
        SetDay(Day() + 1);
      } else {
        SetCalendarDate(date_ + 1);
      }
      key = 0;
      return;
    }
  }
  TCustomGrid::KeyDown(key, shift);
}

void TKzCalendar::KeyPress(QChar& key) {
  if (key == QLatin1Char('T') || key == QLatin1Char('t')) {
    SetCalendarDate(std::trunc(Date()));
    key = QChar();
    return;
  }
  TCustomGrid::KeyPress(key);
}

// ---- the drop-down's calendar

TLocCalendar::TLocCalendar(TComponent* owner, QWidget* parent) : TKzCalendar(owner, parent) {
  setFocusPolicy(Qt::NoFocus);
  SetOptions(goFixedHorzLine);
  SetColor(clBtnFace);
  SetFixedColor(clBtnFace);
  SetUseCurrentDate(false);
  SetCalendarDate(std::trunc(Date()));
}

void TLocCalendar::DrawCell(TCanvas& canvas, int col, int row, const TRect& rect,
                            TGridDrawState state) {
  TKzCalendar::DrawCell(canvas, col, row, rect, state);
  if (row == 0) return;
  int y = 0, m = 0, d = 0;
  DecodeDate(Date(), y, m, d);
  if (y != Year() || m != Month() || CellCaption(col, row) != QString::number(d)) return;
  TRect frame = rect;
  Frame3D(canvas, frame, clBtnShadow, clBtnHighlight);
}

// ---- drop-down

TPopupCalendar::TPopupCalendar(QWidget* editor) : TPopupWindow(editor) {
  resize(std::max(187, 180), std::max(124, 120));
  auto* client = new QWidget(this);
  client->setGeometry(0, 0, width(), height());
  auto* top = new QWidget(client);
  top->setGeometry(0, 0, width() - 4, 18);
  const int topWidth = top->width();
  calendar_ = new TLocCalendar(nullptr, client);
  calendar_->SetBounds(0, 18, width(), height() - 18);
  calendar_->OnChange = [this](TObject*) { UpdateTitle(); };
  calendar_->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    int col = 0;
    int row = 0;
    if (button == mbLeft && !(shift & (ssShift | ssCtrl | ssAlt)) &&
        calendar_->MouseToCell(x, y, col, row) && row > 0 &&
        !calendar_->CellCaption(col, row).isEmpty()) {
      FinishPopup(true);
    }
  };
  const int lefts[4] = {-1, 12, topWidth - 26, topWidth - 13};
  const std::function<void()> actions[4] = {
      [this] { calendar_->YearBack(); }, [this] { calendar_->MonthBack(); },
      [this] { calendar_->MonthForward(); }, [this] { calendar_->YearForward(); }};
  for (int i = 0; i < 4; ++i)
    buttons_[size_t(i)] = NavigationButton(top, i, lefts[i], -1, 14, actions[i]);
  title_ = new QLabel(top);
  title_->setGeometry(29, 1, topWidth - 58, 14);
  title_->setAlignment(Qt::AlignCenter);
  new TDoubleClickAction(title_, [this] { calendar_->SetCalendarDate(std::trunc(Date())); });
  TFont font;
  UseMessageFont(font);
  setFont(ToQFont(font.Data()));
  UpdateTitle();
}

void TPopupCalendar::SetColor(TColor color) {
  color_ = color;
  calendar_->SetColor(color);
  calendar_->SetFixedColor(color);
  Invalidate();
}

void TPopupCalendar::UpdateTitle() { title_->setText(MonthTitle(calendar_->CalendarDate())); }

Variant TPopupCalendar::ReadValue() {
  return Variant::FromDate(IsDesigning() ? std::trunc(Date()) : calendar_->CalendarDate());
}

void TPopupCalendar::WriteValue(const Variant& value) {
  if (IsDesigning()) return;
  try {
    QString text = VarToStr(value);
    text.remove(DefaultFormatSettings().DateSeparator);
    if (!text.trimmed().isEmpty() && !value.IsNull() && !value.IsEmpty()) {
      calendar_->SetCalendarDate(value.AsDateTime());
    } else {
      calendar_->SetCalendarDate(std::trunc(Date()));
    }
  } catch (const std::exception&) {
    calendar_->SetCalendarDate(std::trunc(Date()));
  }
  UpdateTitle();
}

void TPopupCalendar::HandleKey(quint16& key, TShiftState shift) {
  const bool ctrl = shift & ssCtrl;
  if (key == VK_PRIOR) {
    ctrl ? calendar_->YearBack() : calendar_->MonthBack();
    key = 0;
  } else if (key == VK_NEXT) {
    ctrl ? calendar_->YearForward() : calendar_->MonthForward();
    key = 0;
  } else {
    calendar_->KeyDown(key, shift);
  }
}

void TPopupCalendar::HandleChar(QChar& key) { calendar_->KeyPress(key); }

std::unique_ptr<TPopupCalendar> NewPopupCalendar(QWidget* edit, bool rightToLeft) {
  auto popup = std::make_unique<TPopupCalendar>(edit);
  ScaleForScreen(popup.get());
  popup->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  return popup;
}

void ConfigurePopupCalendar(TPopupWindow* popup, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                            TColor weekendColor, const QStringList& hints) {
  auto* calendar = dynamic_cast<TPopupCalendar*>(popup);
  if (calendar == nullptr) return;
  calendar->Calendar().SetStartOfWeek(startOfWeek);
  calendar->Calendar().SetWeekendColor(weekendColor);
  calendar->Calendar().SetWeekends(weekends);
  for (int i = 0; i < std::min(4, int(hints.size())); ++i) {
    if (!hints[i].isEmpty()) calendar->Buttons()[size_t(i)]->SetHint(hints[i]);
  }
}

void UseMessageFont(TFont& font) {
  const QFont message = QApplication::font("QMessageBox");
  font.SetColor(clWindowText);
  if (message.family().isEmpty()) {
    font.SetName(QStringLiteral("MS Sans Serif"));
    font.SetSize(8);
  } else {
    font.SetName(message.family());
    font.SetSize(message.pointSize() > 0 ? message.pointSize() : 8);
  }
  font.SetStyle(TFontStyles());
}

// ---- date dialog

TSelectDateDlg::TSelectDateDlg(TComponent* owner) : TForm(owner) {
  SetCaption(QStringLiteral("Select a Date"));
  SetBorderStyle(bsToolWindow);
  SetClientSize(222, 154);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  TFont font;
  UseMessageFont(font);
  setFont(ToQFont(font.Data()));

  auto* top = new QFrame(this);
  top->setGeometry(0, 0, 222, 22);
  top->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  TitleLabel = new QLabel(top);
  TitleLabel->setGeometry(35, 4, 152, 14);
  TitleLabel->setAlignment(Qt::AlignCenter);
  QFont bold = TitleLabel->font();
  bold.setBold(true);
  TitleLabel->setFont(bold);
  TitleLabel->setStyleSheet(QStringLiteral("color: #0000ff"));
  new TDoubleClickAction(TitleLabel, [this] { ShowDate(std::trunc(Date())); });
  auto* client = new QFrame(this);
  client->setGeometry(0, 22, 222, 111);
  client->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Calendar = new TKzCalendar(nullptr, client);
  Calendar->SetBounds(0, 0, 222, 111);
  Calendar->SetColor(clWhite);
  Calendar->SetUseCurrentDate(false);
  Calendar->OnChange = [this](TObject*) { CalendarChange(); };
  Calendar->OnDblClick = [this](TObject*) { SetModalResult(mrOk); };
  const int lefts[4] = {3, 18, 188, 203};
  const std::function<void()> actions[4] = {
      [this] { Calendar->YearBack(); }, [this] { Calendar->MonthBack(); },
      [this] { Calendar->MonthForward(); }, [this] { Calendar->YearForward(); }};
  for (int i = 0; i < 4; ++i)
    Buttons[size_t(i)] = NavigationButton(top, i, lefts[i], 3, 16, actions[i]);
  auto* bottom = new QWidget(this);
  bottom->setGeometry(0, 133, 222, 21);
  OkButton = new QPushButton(QStringLiteral("OK"), bottom);
  OkButton->setGeometry(0, 0, 112, 21);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), bottom);
  CancelButton->setGeometry(111, 0, 111, 21);
  BindModalResult(OkButton, mrOk);
  BindModalResult(CancelButton, mrCancel);
  SetCancelButton(CancelButton);
  OnKeyDown = [this](TObject*, quint16& key, TShiftState shift) { FormKeyDown(key, shift); };
  ShowDate(std::trunc(Date()));
  SetActiveControl(Calendar);
}

void TSelectDateDlg::CalendarChange() { TitleLabel->setText(MonthTitle(Calendar->CalendarDate())); }

void TSelectDateDlg::ShowDate(TDateTime date) {
  if (date == EmptyDate) date = std::trunc(Date());
  try {
    Calendar->SetCalendarDate(date);
    CalendarChange();
  } catch (const std::exception&) {
    Calendar->SetCalendarDate(std::trunc(Date()));
    CalendarChange();
  }
}

void TSelectDateDlg::FormKeyDown(quint16& key, TShiftState shift) {
  const bool ctrl = shift & ssCtrl;
  switch (key) {
    case VK_TAB:
      shift == TShiftState(ssShift) ? Calendar->MonthBack() : Calendar->MonthForward();
      break;
    case VK_RETURN:
      SetModalResult(mrOk);
      break;
    case VK_ESCAPE:
      SetModalResult(mrCancel);
      break;
    case VK_PRIOR:
      ctrl ? Calendar->YearBack() : Calendar->MonthBack();
      break;
    case VK_NEXT:
      ctrl ? Calendar->YearForward() : Calendar->MonthForward();
      break;
    default:
      return;
  }
  TitleLabel->repaint();
  key = 0;
}

bool AskDate(TDateTime& date, const QString& caption, TDayOfWeekName startOfWeek,
             TDaysOfWeek weekends, TColor weekendColor, const QStringList& hints) {
  TSelectDateDlg dialog;
  if (!caption.isEmpty()) dialog.SetCaption(caption);
  ScaleForScreen(&dialog);
  dialog.ShowDate(date);
  dialog.Calendar->SetStartOfWeek(startOfWeek);
  dialog.Calendar->SetWeekends(weekends);
  dialog.Calendar->SetWeekendColor(weekendColor);
  for (int i = 0; i < std::min(4, int(hints.size())); ++i) {
    if (!hints[i].isEmpty()) dialog.Buttons[size_t(i)]->SetHint(hints[i]);
  }
  if (dialog.ShowModal() != mrOk) return false;
  date = dialog.Calendar->CalendarDate();
  return true;
}

}  // namespace quarnel
