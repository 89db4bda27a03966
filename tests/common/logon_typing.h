#pragma once
// A user at a logon dialog that has just shown: types a password at once into whatever has the
// focus, or cancels with the mouse. The logon dialogs of both Oracle sets are tried with the same
// showings: a password typed at once must land in the password box whenever the user name is
// known.
#include <QAbstractButton>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

namespace quarnel::test {

// The boxes and the button of a logon dialog that the answers use.
struct TLogonDialogParts {
  QWidget* Password;
  QWidget* UserName;
  QAbstractButton* Cancel;
};

template <class Form>
class TLogonTyping final {
 public:
  using Answer = std::function<void(Form*)>;

  explicit TLogonTyping(std::function<TLogonDialogParts(Form*)> parts) : parts_(std::move(parts)) {}

  // Where the typing went at each showing: "password", "user" or "other".
  QStringList Focus;

  // Types text and Return into whatever has the focus; cancels when nothing has.
  Answer TypeAtOnce(const QString& text) {
    return [this, text](Form* form) {
      const TLogonDialogParts parts = parts_(form);
      QWidget* target = form->focusWidget();
      Focus << (target == parts.Password   ? QStringLiteral("password")
                : target == parts.UserName ? QStringLiteral("user")
                                           : QStringLiteral("other"));
      if (target == nullptr) return parts.Cancel->click();
      QTest::keyClicks(target, text);
      QTest::keyClick(target, Qt::Key_Return);
    };
  }
  Answer CancelByMouse() {
    return [this](Form* form) { QTest::mouseClick(parts_(form).Cancel, Qt::LeftButton); };
  }

  struct Case {
    const char* name;
    std::vector<Answer> answers;  // one per showing of the dialog
    bool connects;
    QStringList focus;
  };
  // The showings every logon dialog is tried at (the user name known, the password "tiger"):
  // the first, after a Cancel, and after a refused password.
  std::vector<Case> Cases() {
    return {
        {"first showing", {TypeAtOnce(QStringLiteral("tiger"))}, true, {"password"}},
        {"after a Cancel", {CancelByMouse()}, false, {}},
        {"the showing after the Cancel", {TypeAtOnce(QStringLiteral("tiger"))}, true, {"password"}},
        {"after a refused password",
         {TypeAtOnce(QStringLiteral("wrong")), TypeAtOnce(QStringLiteral("tiger"))},
         true,
         {"password", "password"}},
    };
  }

 private:
  std::function<TLogonDialogParts(Form*)> parts_;
};

}  // namespace quarnel::test
