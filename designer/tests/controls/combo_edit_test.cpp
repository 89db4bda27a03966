// The combo edit: its geometry, the button, and Enter/Escape reaching the dialog's buttons.
#include "designer/combo_edit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/form.h"

namespace quarnel {
namespace {

class ComboEditTest : public testing::Test {
 protected:
  ComboEditTest() {
    form_.SetClientSize(300, 120);
    combo_ = new TjqComboEdit(&form_, &form_);
    combo_->SetBounds(10, 10, 150, 21);
    ok_ = new QPushButton(QStringLiteral("OK"), &form_);
    ok_->setGeometry(10, 60, 75, 25);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), &form_);
    cancel_->setGeometry(100, 60, 75, 25);
    form_.BindModalResult(ok_, mrOk);
    form_.BindModalResult(cancel_, mrCancel);
    form_.SetCancelButton(cancel_);
    form_.show();
    form_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
  }

  TForm form_;
  TjqComboEdit* combo_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

TEST_F(ComboEditTest, ButtonPanelAndEditGeometry) {
  EXPECT_EQ(combo_->ButtonPanel()->geometry(), QRect(131, 2, 17, 17));
  EXPECT_EQ(combo_->Button()->BoundsRect(), Bounds(0, 0, 17, 17));
  EXPECT_EQ(combo_->Edit()->width(), 125);
  EXPECT_EQ(combo_->Edit()->height(), combo_->ItemHeight());

  // A resize places the button again; the edit keeps the width it was made with.
  combo_->SetBounds(10, 10, 200, 25);
  EXPECT_EQ(combo_->ButtonPanel()->geometry(), QRect(177, 2, 21, 21));
  EXPECT_EQ(combo_->Button()->BoundsRect(), Bounds(0, 0, 21, 21));
  EXPECT_EQ(combo_->Edit()->width(), 125);
}

TEST_F(ComboEditTest, EnterAndEscapeReachTheDialogButtons) {
  int okClicks = 0;
  QObject::connect(ok_, &QPushButton::clicked, [&] { ++okClicks; });
  int returns = 0;
  QObject::connect(combo_->Edit(), &QLineEdit::returnPressed, [&] { ++returns; });
  combo_->Edit()->setFocus();
  QTest::keyClicks(combo_->Edit(), QStringLiteral("abc"));
  QTest::keyClick(combo_->Edit(), Qt::Key_Return);
  EXPECT_EQ(okClicks, 1) << "the default button acts once";
  EXPECT_EQ(returns, 1) << "the edit's own handling runs too";
  EXPECT_EQ(form_.ModalResult(), mrOk);
  EXPECT_EQ(combo_->Text(), QStringLiteral("abc"));

  form_.SetModalResult(mrNone);
  QTest::keyClick(combo_->Edit(), Qt::Key_Escape);
  EXPECT_EQ(form_.ModalResult(), mrCancel);
}

TEST_F(ComboEditTest, ButtonClickFocusesTheEditAndFires) {
  ok_->setFocus();
  int clicks = 0;
  combo_->OnButtonClick = [&](TObject* sender) {
    EXPECT_EQ(sender, combo_);
    EXPECT_TRUE(combo_->Edit()->hasFocus());
    ++clicks;
  };
  QTest::mouseClick(combo_->Button(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);

  // A disabled combo edit ignores its button; enabling it again enables the button.
  combo_->SetEnabled(false);
  EXPECT_FALSE(combo_->ButtonEnabled());
  QTest::mouseClick(combo_->Button(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  combo_->SetEnabled(true);
  EXPECT_TRUE(combo_->ButtonEnabled());

  // ButtonEnabled False leaves the edit working.
  combo_->SetButtonEnabled(false);
  QTest::mouseClick(combo_->Button(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  combo_->Edit()->setFocus();
  QTest::keyClicks(combo_->Edit(), QStringLiteral("xy"));
  EXPECT_EQ(combo_->Text(), QStringLiteral("xy"));

  combo_->SetButtonHint(QStringLiteral("Pick"));
  EXPECT_EQ(combo_->GetButtonHint(), QStringLiteral("Pick"));
}

}  // namespace
}  // namespace quarnel
