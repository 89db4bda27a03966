#pragma once
// Playing the user at the set's logon dialog offscreen.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

#include "oracle_direct/logon.h"

namespace quarnel::oradirect::test {

// Plays the user: each logon form that is modal and unanswered takes the next answer (which
// fills it and presses a button); with none left the user cancels.
class DialogUser final {
 public:
  using Answer = std::function<void(TLogOnForm* form)>;
  DialogUser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(10);
  }
  void Then(Answer answer) { answers_.push_back(std::move(answer)); }
  void Ok(const QString& password) {
    Then([password](TLogOnForm* form) {
      form->PasswordEdit->setText(password);
      form->OKBtn->click();
    });
  }
  // A change-password form: new password and verification.
  void NewPassword(const QString& first, const QString& second) {
    Then([first, second](TLogOnForm* form) {
      form->UsernameEdit->setText(first);
      form->PasswordEdit->setText(second);
      form->OKBtn->click();
    });
  }
  QStringList Captions;

 private:
  void Tick() {
    if (busy_) return;
    busy_ = true;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* form = dynamic_cast<TLogOnForm*>(widget);
      if (form == nullptr || !form->IsModal() || form->ModalResult() != mrNone) continue;
      Captions << form->Caption();
      if (answers_.empty()) {
        form->CancelBtn->click();
      } else {
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        answer(form);
      }
      break;
    }
    busy_ = false;
  }
  std::deque<Answer> answers_;
  QTimer timer_;
  bool busy_ = false;
};

}  // namespace quarnel::oradirect::test
