#include "oracle_oci/tests/database/database_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "oracle_oci/oci_error_dialog.h"
#include "oracle_oci/oci_login_dialog.h"

namespace quarnel::oci::test {

ModalAnswerer::ModalAnswerer() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  timer_.start(10);
}

ModalAnswerer::~ModalAnswerer() { timer_.stop(); }

void ModalAnswerer::LoginWith(const QString& password) {
  Login([password](TQKOciLoginFrm* form) {
    form->edtPassword->setText(password);
    form->btnOk->click();
  });
}

void ModalAnswerer::Cancel() {
  Login([](TQKOciLoginFrm* form) { form->btnCancel->click(); });
}

void ModalAnswerer::Tick() {
  if (busy_) return;
  busy_ = true;
  if (TQKOciErrorFrm* error = OCIErrorForm();
      error != nullptr && error->IsModal() && error->ModalResult() == mrNone) {
    ErrorsShown << error->ErrorText->text();
    error->OKBtn->click();
  } else if (TQKOciLoginFrm* login = OCILoginForm();
             login->IsModal() && login->ModalResult() == mrNone) {
    ++LoginsShown;
    if (logins_.empty()) {
      login->btnCancel->click();
    } else {
      LoginAnswer answer = std::move(logins_.front());
      logins_.pop_front();
      answer(login);
    }
  }
  busy_ = false;
}

}  // namespace quarnel::oci::test
