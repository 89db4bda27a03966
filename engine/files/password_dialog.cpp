#include "engine/files/password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/model/string_table.h"

namespace quarnel {

TjqPasswForm::TjqPasswForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqPasswForm"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(249, 96);

  L1 = new QLabel(this);
  L1->setObjectName(QStringLiteral("L1"));
  L1->setGeometry(4, 12, 241, 13);
  L2 = new QLabel(this);
  L2->setObjectName(QStringLiteral("L2"));
  L2->setGeometry(4, 0, 241, 13);
  L2->setVisible(false);
  E1 = new QLineEdit(this);
  E1->setObjectName(QStringLiteral("E1"));
  E1->setGeometry(4, 32, 241, 21);
  E1->setEchoMode(QLineEdit::Password);
  E1->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // '*'
  OK = new QPushButton(this);
  OK->setObjectName(QStringLiteral("OK"));
  OK->setGeometry(100, 68, 69, 21);
  OK->setDefault(true);
  BindModalResult(OK, mrOk);
  Cancel = new QPushButton(this);
  Cancel->setObjectName(QStringLiteral("Cancel"));
  Cancel->setGeometry(176, 68, 69, 21);
  BindModalResult(Cancel, mrCancel);
  SetCancelButton(Cancel);

  OnShow = [this](TObject*) { FormShow(); };
  FormCreate();
}

TjqPasswForm::~TjqPasswForm() = default;

void TjqPasswForm::FormCreate() {
  SetCaption(jqLoadStr(55653));
  L1->setText(jqLoadStr(55654));
  L2->setText(jqLoadStr(55655));
  OK->setText(jqLoadStr(55000));
  Cancel->setText(jqLoadStr(55001));
}

void TjqPasswForm::FormShow() { E1->setFocus(); }

}  // namespace quarnel
