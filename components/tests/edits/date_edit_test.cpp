// The date edit: format and mask in the locale's order, dates in and out, year digits, keys,
// the drop-down and the dialog, validation on exit and settings changes.
#include "components/date_edit.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "components/date_util.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel {
namespace {

const TDateTime kToday = 46185;  // 12 June 2026

class DateEditTest : public testing::Test {
 protected:
  DateEditTest() {
    SetClock([] { return kToday + 0.25; });
    InitDateUtil();  // the Russian short format has four year digits
    form_.SetClientSize(300, 120);
    edit_ = new TDateEdit(&form_, &form_);
    edit_->setGeometry(10, 10, 120, 21);
    other_ = new QPushButton(QStringLiteral("other"), &form_);
    other_->setGeometry(10, 60, 75, 25);
    form_.show();
    form_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
    edit_->setFocus();
  }
  ~DateEditTest() override { SetClock({}); }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(edit_, key, modifiers);
  }

  TScriptedUiService ui_;
  TUiServiceScope scope_{ui_};
  TForm form_;
  TDateEdit* edit_;
  QPushButton* other_;
};

TEST_F(DateEditTest, FormatMaskAndDates) {
  EXPECT_EQ(edit_->DateFormat(), QStringLiteral("DD/MM/YYYY"));
  EXPECT_EQ(edit_->EditMask(), QStringLiteral("!99/99/9999;1; "));
  EXPECT_EQ(edit_->EditText(), QStringLiteral("  .  .    "));
  EXPECT_EQ(edit_->GetDate(), EmptyDate);
  EXPECT_EQ(edit_->ButtonWidth(), 21);
  EXPECT_EQ(edit_->NumGlyphs(), 2);
  edit_->SetDate(EncodeDate(2024, 12, 25));
  EXPECT_EQ(edit_->EditText(), QStringLiteral("25.12.2024"));
  EXPECT_EQ(edit_->GetDate(), EncodeDate(2024, 12, 25));
  EXPECT_TRUE(edit_->Modified());
  edit_->SetDate(EncodeDate(2024, 12, 25));
  EXPECT_FALSE(edit_->Modified());  // the date already shown
  // Four and two year digits keep the date.
  edit_->SetYearDigits(dyTwo);
  EXPECT_EQ(edit_->EditText(), QStringLiteral("25.12.24"));
  EXPECT_EQ(edit_->EditMask(), QStringLiteral("!99/99/99;1; "));
  EXPECT_EQ(edit_->GetDate(), EncodeDate(2024, 12, 25));
  edit_->SetYearDigits(dyFour);
  EXPECT_EQ(edit_->EditText(), QStringLiteral("25.12.2024"));
  // EmptyDate and dates outside 1 to 9999 empty the text, or give today with DefaultToday.
  struct Row {
    const char* name;
    TDateTime value;
    bool defaultToday;
    TDateTime want;
  };
  const Row rows[] = {{"empty", EmptyDate, false, EmptyDate},
                      {"empty, today", EmptyDate, true, kToday},
                      {"after 9999", EncodeDate(9999, 12, 31) + 5, false, EmptyDate},
                      {"before year 1", EncodeDate(1, 1, 1) - 5, true, kToday}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    edit_->SetDefaultToday(row.defaultToday);
    edit_->SetDate(row.value);
    EXPECT_EQ(edit_->GetDate(), row.want);
  }
  edit_->SetDefaultToday(false);
  edit_->SetDate(EmptyDate);
  EXPECT_EQ(edit_->EditText(), QStringLiteral("  .  .    "));
}

TEST_F(DateEditTest, TypingAndKeys) {
  QTest::keyClicks(edit_, QStringLiteral("25"));
  EXPECT_EQ(edit_->EditText(), QStringLiteral("25.  .    "));
  EXPECT_EQ(edit_->GetDate(), EmptyDate);          // half-typed: the default
  QTest::keyClicks(edit_, QStringLiteral("x12"));  // a letter is refused, the literal skipped
  QTest::keyClicks(edit_, QStringLiteral("2024"));
  EXPECT_EQ(edit_->EditText(), QStringLiteral("25.12.2024"));
  EXPECT_EQ(edit_->GetDate(), EncodeDate(2024, 12, 25));
  Key(Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(edit_->GetDate(), EncodeDate(2024, 12, 26));
  Key(Qt::Key_Minus, Qt::KeypadModifier);
  Key(Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(edit_->GetDate(), EncodeDate(2024, 12, 24));
  Key(Qt::Key_T);
  EXPECT_EQ(edit_->GetDate(), kToday);
  // Numpad plus on an empty edit shows tomorrow.
  edit_->SetDate(EmptyDate);
  Key(Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(edit_->GetDate(), kToday + 1);
  // Without DirectInput neither works.
  edit_->SetDate(EmptyDate);
  edit_->SetDirectInput(false);
  Key(Qt::Key_Plus, Qt::KeypadModifier);
  Key(Qt::Key_T);
  EXPECT_EQ(edit_->GetDate(), EmptyDate);
}

TEST_F(DateEditTest, CheckOnExitRaisesAndKeepsTheFocus) {
  edit_->SetCheckOnExit(true);
  QTest::keyClicks(edit_, QStringLiteral("25"));
  other_->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(ui_.Calls().size(), 1u);
  EXPECT_TRUE(ui_.Calls()[0].Text.startsWith(QStringLiteral("''25.  .    '' is not a valid date")));
  EXPECT_TRUE(edit_->hasFocus());
  // Back in the edit the text is selected; a good date typed over it passes.
  EXPECT_EQ(edit_->selectedText(), QStringLiteral("25.  .    "));
  QTest::keyClicks(edit_, QStringLiteral("25122024"));
  other_->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(ui_.Calls().size(), 1u);
  EXPECT_EQ(edit_->GetDate(), EncodeDate(2024, 12, 25));
  // Without CheckOnExit a half-typed date leaves quietly.
  edit_->SetCheckOnExit(false);
  edit_->setFocus();
  edit_->SetText(QStringLiteral("3"));
  other_->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(ui_.Calls().size(), 1u);
}

TEST_F(DateEditTest, PopupExchangesTheDate) {
  edit_->SetDate(EncodeDate(2024, 12, 25));
  ASSERT_EQ(edit_->CalendarStyle(), csPopup);
  Key(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(edit_->PopupVisible());
  TPopupCalendar* popup = edit_->PopupCalendar();
  EXPECT_EQ(popup->ReadValue().AsDateTime(), EncodeDate(2024, 12, 25));
  Key(Qt::Key_Right);  // goes to the calendar
  Key(Qt::Key_PageDown);
  EXPECT_EQ(popup->ReadValue().AsDateTime(), EncodeDate(2025, 1, 26));
  EXPECT_EQ(edit_->GetDate(), EncodeDate(2024, 12, 25));
  Key(Qt::Key_Escape);  // keeps the text
  EXPECT_FALSE(edit_->PopupVisible());
  EXPECT_EQ(edit_->GetDate(), EncodeDate(2024, 12, 25));
  int changes = 0;
  edit_->OnChange = [&](TObject*) { ++changes; };
  Key(Qt::Key_Down, Qt::AltModifier);
  Key(Qt::Key_PageDown);
  Key(Qt::Key_Return);
  EXPECT_EQ(edit_->GetDate(), EncodeDate(2025, 1, 25));
  EXPECT_GE(changes, 1);
  // OnAcceptDate may veto.
  edit_->OnAcceptDate = [](TObject*, TDateTime&, bool& action) { action = false; };
  Key(Qt::Key_Down, Qt::AltModifier);
  Key(Qt::Key_PageDown);
  Key(Qt::Key_Return);
  EXPECT_EQ(edit_->GetDate(), EncodeDate(2025, 1, 25));
  // Hints beyond the fourth are dropped and reach the buttons.
  edit_->SetCalendarHints({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")});
  EXPECT_EQ(edit_->CalendarHints().size(), 4);
  EXPECT_EQ(popup->Buttons()[3]->Hint(), QStringLiteral("4"));
  edit_->SetStartOfWeek(Sun);
  EXPECT_EQ(popup->Calendar().StartOfWeek(), Sun);
}

// Drives the modal date dialog once it shows.
void WhenDialogShows(std::function<void(TSelectDateDlg&)> script) {
  QTimer::singleShot(0, [script = std::move(script)] {
    TSelectDateDlg* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<TSelectDateDlg*>(w); d && d->isVisible()) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    script(*dialog);
  });
}

TEST_F(DateEditTest, DialogStyle) {
  edit_->SetCalendarStyle(csDialog);
  EXPECT_EQ(edit_->PopupCalendar(), nullptr);
  edit_->SetDate(EncodeDate(2024, 12, 25));
  WhenDialogShows([](TSelectDateDlg& dialog) {
    EXPECT_EQ(dialog.Calendar->CalendarDate(), EncodeDate(2024, 12, 25));
    dialog.CancelButton->click();
  });
  edit_->HandleButtonClick();
  EXPECT_EQ(edit_->GetDate(), EncodeDate(2024, 12, 25));
  WhenDialogShows([](TSelectDateDlg& dialog) {
    dialog.Calendar->MonthForward();
    dialog.OkButton->click();
  });
  edit_->HandleButtonClick();
  EXPECT_EQ(edit_->GetDate(), EncodeDate(2025, 1, 25));
  edit_->OnAcceptDate = [](TObject*, TDateTime&, bool& action) { action = false; };
  WhenDialogShows([](TSelectDateDlg& dialog) {
    dialog.Calendar->MonthForward();
    dialog.OkButton->click();
  });
  edit_->HandleButtonClick();
  EXPECT_EQ(edit_->GetDate(), EncodeDate(2025, 1, 25));
  edit_->SetCalendarStyle(csPopup);
  EXPECT_NE(edit_->PopupCalendar(), nullptr);
}

TEST_F(DateEditTest, FollowsFormatSettingChanges) {
  edit_->SetDate(EncodeDate(2024, 12, 25));
  TFormatSettings fs = TFormatSettings::Russian();
  fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  fs.DateSeparator = QLatin1Char('-');
  {
    TDefaultFormatSettingsScope scope(fs);
    EXPECT_EQ(edit_->DateFormat(), QStringLiteral("YYYY/MM/DD"));
    EXPECT_EQ(edit_->EditMask(), QStringLiteral("!9999/99/99;1; "));
    EXPECT_EQ(edit_->EditText(), QStringLiteral("2024-12-25"));
  }
  EXPECT_EQ(edit_->EditText(), QStringLiteral("25.12.2024"));
}

}  // namespace
}  // namespace quarnel
