// The calendars: the month grid against python's calendar, navigation across month and year
// ends, read-only selection, the drop-down's value exchange and the date dialog.
#include "components/calendar.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "components/date_util.h"
#include "components/tests/library_environment.h"
#include "components/tests/python_oracle.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"

namespace quarnel {
namespace {

// Every month from 1900 to 2100 as python lays it out, weeks starting on Monday and on Sunday.
TEST(CalendarGridTest, MonthGridEqualsPython) {
  const QStringList lines = test::PythonLines(QStringLiteral(
      "import calendar,sys\n"
      "with open(sys.argv[1],'w') as f:\n"
      "  for first,name in ((0,'Mon'),(6,'Sun')):\n"
      "    c=calendar.Calendar(first)\n"
      "    for y in range(1900,2101):\n"
      "      for m in range(1,13):\n"
      "        weeks=c.monthdayscalendar(y,m)\n"
      "        weeks+= [[0]*7]*(6-len(weeks))\n"
      "        f.write('%s %d %d %s\\n'%(name,y,m,' '.join(str(d) for w in weeks for d in w)))\n"));
  TKzCalendar calendar;
  for (const QString& line : lines) {
    const QStringList parts = line.trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 3 + 42);
    calendar.SetStartOfWeek(parts[0] == QLatin1String("Mon") ? Mon : Sun);
    const int year = parts[1].toInt();
    const int month = parts[2].toInt();
    calendar.SetCalendarDate(EncodeDate(year, month, 1));
    for (int cell = 0; cell < 42; ++cell) {
      const QString want = parts[3 + cell] == QLatin1String("0") ? QString() : parts[3 + cell];
      ASSERT_EQ(calendar.CellCaption(cell % 7, cell / 7 + 1), want)
          << parts[0].toStdString() << " " << year << "-" << month << " cell " << cell;
    }
  }
  EXPECT_EQ(lines.size(), 2 * 201 * 12);
}

TEST(CalendarGridTest, HeaderWeekendsAndSelectedCell) {
  TKzCalendar calendar;
  calendar.SetCalendarDate(EncodeDate(2024, 9, 1));  // a Sunday
  EXPECT_EQ(calendar.MonthOffset(), -5);
  EXPECT_EQ(calendar.Col(), 6);
  EXPECT_EQ(calendar.Row(), 1);
  const auto& names = DefaultFormatSettings().ShortDayNames;
  EXPECT_EQ(calendar.CellCaption(0, 0), names[1]);  // Monday first
  EXPECT_TRUE(calendar.ColumnIsWeekend(6));
  calendar.SetStartOfWeek(Sun);
  EXPECT_EQ(calendar.CellCaption(0, 0), names[0]);
  EXPECT_TRUE(calendar.ColumnIsWeekend(0));
  EXPECT_FALSE(calendar.ColumnIsWeekend(6));
  EXPECT_EQ(calendar.Col(), 0);                      // 1 September now starts the first row
  calendar.SetCalendarDate(EncodeDate(2024, 7, 1));  // a Monday
  calendar.SetStartOfWeek(Mon);
  EXPECT_EQ(calendar.Col(), 0);
  EXPECT_EQ(calendar.Row(), 1);
}

TEST(CalendarGridTest, NavigationAcrossMonthAndYearEnds) {
  TKzCalendar calendar;
  struct Row {
    const char* name;
    TDateTime from;
    std::function<void(TKzCalendar&)> step;
    TDateTime want;
  };
  const Row rows[] = {
      {"31 January forward, leap", EncodeDate(2024, 1, 31),
       [](TKzCalendar& c) { c.MonthForward(); }, EncodeDate(2024, 2, 29)},
      {"31 January forward", EncodeDate(2023, 1, 31), [](TKzCalendar& c) { c.MonthForward(); },
       EncodeDate(2023, 2, 28)},
      {"31 March back", EncodeDate(2023, 3, 31), [](TKzCalendar& c) { c.MonthBack(); },
       EncodeDate(2023, 2, 28)},
      {"January back", EncodeDate(2024, 1, 15), [](TKzCalendar& c) { c.MonthBack(); },
       EncodeDate(2023, 12, 15)},
      {"29 February a year on", EncodeDate(2024, 2, 29), [](TKzCalendar& c) { c.YearForward(); },
       EncodeDate(2025, 2, 28)},
      {"29 February a year back", EncodeDate(2024, 2, 29), [](TKzCalendar& c) { c.YearBack(); },
       EncodeDate(2023, 2, 28)},
      {"right arrow on the last day", EncodeDate(2024, 4, 30),
       [](TKzCalendar& c) {
         quint16 key = VK_RIGHT;
         c.KeyDown(key, {});
       },
       EncodeDate(2024, 5, 1)},
      {"numpad minus on the first day", EncodeDate(2024, 3, 1),
       [](TKzCalendar& c) {
         quint16 key = VK_SUBTRACT;
         c.KeyDown(key, {});
       },
       EncodeDate(2024, 2, 29)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    calendar.SetCalendarDate(row.from);
    row.step(calendar);
    EXPECT_EQ(calendar.CalendarDate(), row.want);
  }
  // The last step re-laid the grid for February 2024 (a Thursday first).
  EXPECT_EQ(calendar.MonthOffset(), 2 - 4);
  // The Year setter alone cannot leave 29 February in a leap year.
  calendar.SetCalendarDate(EncodeDate(2024, 2, 29));
  EXPECT_THROW(calendar.SetYear(2023), EConvertError);
  EXPECT_EQ(calendar.CalendarDate(), EncodeDate(2024, 2, 29));
  calendar.SetMonth(13);  // ignored
  calendar.SetDay(0);     // ignored
  EXPECT_EQ(calendar.CalendarDate(), EncodeDate(2024, 2, 29));
}

TEST(CalendarGridTest, ReadOnlyRefusesDaysButNotNavigation) {
  QWidget parent;
  auto* calendar = new TKzCalendar(nullptr, &parent);
  calendar->SetBounds(0, 0, 210, 140);
  parent.show();
  calendar->SetCalendarDate(EncodeDate(2024, 7, 10));
  int changes = 0;
  calendar->OnChange = [&](TObject*) { ++changes; };
  const TRect cell = calendar->CellRect(0, 2);  // 8 July
  QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(cell.Left + 3, cell.Top + 3));
  EXPECT_EQ(calendar->CalendarDate(), EncodeDate(2024, 7, 8));
  calendar->SetReadOnly(true);
  const TRect other = calendar->CellRect(1, 2);
  QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(other.Left + 3, other.Top + 3));
  EXPECT_EQ(calendar->CalendarDate(), EncodeDate(2024, 7, 8));
  calendar->MonthForward();
  EXPECT_EQ(calendar->CalendarDate(), EncodeDate(2024, 8, 8));
  EXPECT_EQ(changes, 2);
  // An empty cell is never selected.
  const TRect empty = calendar->CellRect(0, 1);  // before 1 August (a Thursday)
  calendar->SetReadOnly(false);
  QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(empty.Left + 3, empty.Top + 3));
  EXPECT_EQ(calendar->CalendarDate(), EncodeDate(2024, 8, 8));
}

TEST(PopupCalendarTest, ValuesKeysAndTheClosingClick) {
  QWidget editor;
  auto popup = NewPopupCalendar(&editor);
  EXPECT_EQ(popup->width(), 187);
  EXPECT_EQ(popup->height(), 124);
  popup->WriteValue(Variant::FromDate(EncodeDate(2024, 12, 25)));
  EXPECT_EQ(popup->ReadValue().AsDateTime(), EncodeDate(2024, 12, 25));
  EXPECT_EQ(popup->TitleLabel().text(),
            FormatDateTime(QStringLiteral("MMMM, YYYY"), EncodeDate(2024, 12, 25)));
  quint16 key = VK_NEXT;
  popup->HandleKey(key, {});
  EXPECT_EQ(popup->ReadValue().AsDateTime(), EncodeDate(2025, 1, 25));
  key = VK_PRIOR;
  popup->HandleKey(key, ssCtrl);
  EXPECT_EQ(popup->ReadValue().AsDateTime(), EncodeDate(2024, 1, 25));
  // Null or a text of separators only gives today.
  popup->WriteValue(Variant::Null());
  EXPECT_EQ(popup->ReadValue().AsDateTime(), std::trunc(Date()));
  popup->WriteValue(Variant(QStringLiteral("  .  .    ")));
  EXPECT_EQ(popup->ReadValue().AsDateTime(), std::trunc(Date()));
  // Hints: four at most, empty lines keep the button's own.
  ConfigurePopupCalendar(popup.get(), Sun, DaySet(Sat) | DaySet(Sun), clBlue,
                         {QStringLiteral("a"), QString(), QStringLiteral("c"), QStringLiteral("d"),
                          QStringLiteral("e")});
  EXPECT_EQ(popup->Buttons()[0]->Hint(), QStringLiteral("a"));
  EXPECT_EQ(popup->Buttons()[1]->Hint(), QStringLiteral("Previous Month|"));
  EXPECT_EQ(popup->Buttons()[3]->Hint(), QStringLiteral("d"));
  EXPECT_EQ(popup->Calendar().StartOfWeek(), Sun);
  EXPECT_EQ(popup->Calendar().WeekendColor(), clBlue);
  // A release over a day closes with Accept; over the header row it does not.
  std::vector<bool> closes;
  popup->OnCloseUp = [&](TPopupWindow*, bool accept) { closes.push_back(accept); };
  popup->ShowAt(TPoint(10, 10));
  TKzCalendar& calendar = popup->Calendar();
  const TRect header = calendar.CellRect(2, 0);
  QTest::mouseClick(&calendar, Qt::LeftButton, {}, QPoint(header.Left + 2, header.Top + 2));
  EXPECT_TRUE(closes.empty());
  const TRect day = calendar.CellRect(3, 3);
  QTest::mouseClick(&calendar, Qt::LeftButton, {}, QPoint(day.Left + 2, day.Top + 2));
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_TRUE(closes[0]);
  // A double click on the title shows today.
  QTest::mouseDClick(&popup->TitleLabel(), Qt::LeftButton);
  EXPECT_EQ(popup->ReadValue().AsDateTime(), std::trunc(Date()));
  // Navigation buttons repeat while held.
  EXPECT_TRUE(popup->Buttons()[0]->AllowTimer());
}

// Drives the modal date dialog once it shows.
void WhenDialogShows(std::function<void(TSelectDateDlg&)> script) {
  QTimer::singleShot(0, [script = std::move(script)] {
    auto* dialog = qobject_cast<TSelectDateDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<TSelectDateDlg*>(w); d && d->isVisible()) dialog = d;
      }
    }
    ASSERT_NE(dialog, nullptr);
    script(*dialog);
  });
}

TEST(DateDialogTest, AskDateWithScriptedAnswers) {
  TDateTime date = EncodeDate(2024, 12, 25);
  WhenDialogShows([](TSelectDateDlg& dialog) {
    EXPECT_EQ(dialog.Caption(), QStringLiteral("Pick"));
    EXPECT_EQ(dialog.Calendar->CalendarDate(), EncodeDate(2024, 12, 25));
    EXPECT_EQ(dialog.Calendar->StartOfWeek(), Sun);
    EXPECT_EQ(dialog.Buttons[1]->Hint(), QStringLiteral("back"));
    QTest::keyClick(dialog.Calendar, Qt::Key_PageDown);
    dialog.OkButton->click();
  });
  EXPECT_TRUE(AskDate(date, QStringLiteral("Pick"), Sun, DaySet(Sun), clRed,
                      {QString(), QStringLiteral("back")}));
  EXPECT_EQ(date, EncodeDate(2025, 1, 25));
  // Cancel leaves the date as it was.
  WhenDialogShows([](TSelectDateDlg& dialog) {
    EXPECT_EQ(dialog.Caption(), QStringLiteral("Select a Date"));
    QTest::keyClick(dialog.Calendar, Qt::Key_PageUp, Qt::ControlModifier);
    dialog.CancelButton->click();
  });
  EXPECT_FALSE(AskDate(date, QString(), Mon, DaySet(Sun), clRed, {}));
  EXPECT_EQ(date, EncodeDate(2025, 1, 25));
  // An empty date opens at today.
  date = EmptyDate;
  WhenDialogShows([](TSelectDateDlg& dialog) {
    EXPECT_EQ(dialog.Calendar->CalendarDate(), std::trunc(Date()));
    QTest::keyClick(dialog.Calendar, Qt::Key_Return);
  });
  EXPECT_TRUE(AskDate(date, QString(), Mon, DaySet(Sun), clRed, {}));
  EXPECT_EQ(date, std::trunc(Date()));
}

}  // namespace
}  // namespace quarnel
