#include "designer/vared_form.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "designer/dialog_buttons.h"
#include "engine/model/string_table.h"
#include "engine/script/parser.h"

namespace quarnel {

TjqVaredForm::TjqVaredForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  jqSetupDialog(this, "jqVaredForm", 53360, 249, 269);
  Label1 = new QLabel(jqLoadStr(53361), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(4, 4);
  Label1->adjustSize();
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(4, 20, 241, 209);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab moves on to the buttons, as in a classic memo without WantTabs.
  Memo1->setTabChangesFocus(true);
  Label1->setBuddy(Memo1);
  Button4 = jqOkButton(this, "Button4", 88, 240, false);
  Button5 = jqCancelButton(this, "Button5", 168, 240);
  SetActiveControl(Memo1);
  OnShow = [this](TObject*) { FormShow(); };
  OnHide = [this](TObject*) { FormHide(); };
}

QString TjqVaredForm::ListToText(const TjqVariables& list) {
  QStringList lines;
  for (int i = 0; i < list.Count(); ++i) {
    const QString name = list.GetName(i);
    if (name.isEmpty())
      lines << QString();
    else if (name.startsWith(u' '))
      lines << name.mid(1);
    else
      lines << QLatin1Char(' ') + name;
  }
  return lines.join(QLatin1Char('\n'));
}

void TjqVaredForm::TextToList(const QString& text, const TjqVariables& old, TjqVariables& result) {
  result.Clear();
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (line.trimmed().isEmpty()) continue;
    const QString name =
        line.startsWith(u' ') ? line.mid(1, 255) : QLatin1Char(' ') + line.left(255);
    const Variant* value = old.FindVariable(name);
    result.SetVariable(name, value ? *value : Variant(QString()));
  }
}

void TjqVaredForm::FormShow() {
  if (Variables) Memo1->setPlainText(ListToText(*Variables));
  Memo1->setFocus();
}

void TjqVaredForm::FormHide() {
  if (ModalResult() != mrOk || !Variables) return;
  TjqVariables rebuilt;
  TextToList(Memo1->toPlainText(), *Variables, rebuilt);
  Variables->Assign(rebuilt);
}

}  // namespace quarnel
