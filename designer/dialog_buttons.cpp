#include "designer/dialog_buttons.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "engine/model/string_table.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

QPushButton* ModalButton(TForm* form, const char* name, int text, int x, int y, int result) {
  auto* b = new QPushButton(jqLoadStr(text), form);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(x, y, 75, 25);
  form->BindModalResult(b, result);
  return b;
}

}  // namespace

void jqSetupDialog(TForm* form, const char* name, int caption, int width, int height) {
  form->SetName(QString::fromLatin1(name));
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poScreenCenter);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  form->setFont(font);
  form->SetClientSize(width, height);
  if (caption) form->SetCaption(jqLoadStr(caption));
}

QPushButton* jqOkButton(TForm* form, const char* name, int x, int y, bool isDefault) {
  QPushButton* b = ModalButton(form, name, 55000, x, y, mrOk);
  b->setDefault(isDefault);
  return b;
}

QPushButton* jqCancelButton(TForm* form, const char* name, int x, int y) {
  QPushButton* b = ModalButton(form, name, 55001, x, y, mrCancel);
  form->SetCancelButton(b);
  return b;
}

QCheckBox* jqCheckBox(QWidget* parent, const char* name, int text, int x, int y, int width) {
  auto* c = new QCheckBox(text ? jqLoadStr(text) : QString(), parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(x, y, width, 17);
  return c;
}

bool jqRefuseValue(TForm* form, QLineEdit* edit, const QLabel* label, const QString& rule) {
  edit->setFocus();
  edit->selectAll();
  QString field = label->text();
  field.remove(QLatin1Char('&'));
  UiService().MessageBox(
      QStringLiteral("Значение «%1» в поле «%2» должно быть %3.").arg(edit->text(), field, rule),
      form->Caption(), MB_OK | MB_ICONERROR);
  return false;
}

bool jqWholeNumberIn(const QLineEdit* edit, int low, int high) {
  int value = 0;
  return TryStrToInt(edit->text().trimmed(), value) && value >= low && value <= high;
}

}  // namespace quarnel
