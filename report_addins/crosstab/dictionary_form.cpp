#include "report_addins/crosstab/dictionary_form.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "report_addins/crosstab/cross_view.h"

namespace quarnel {

TDictionaryForm::TDictionaryForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("DictionaryForm"));
  SetBorderStyle(bsToolWindow);
  SetPosition(poScreenCenter);
  SetClientSize(198, 128);
  setWindowTitle(QStringLiteral("Dictionary editor"));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(0, 0, 198, 89);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  OkButton = new QPushButton(QStringLiteral("Ok"), this);
  OkButton->setGeometry(24, 96, 75, 25);
  OkButton->setDefault(true);
  BindModalResult(OkButton, mrOk);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setGeometry(104, 96, 75, 25);
  BindModalResult(CancelButton, mrCancel);
  SetCancelButton(CancelButton);
}

void jqFillCrossDictionary(TjqCrossView& view) {
  if (view.Dictionary.Count() > 0) return;
  for (int line = 1; line <= 3; ++line)
    if (line < view.Memo.Count())
      for (const QString& item : jqCrossSplitItems(view.Memo.Get(line)))
        view.Dictionary.Add((line < 3 ? jqCrossItemName(item) : item) + u'=');
}

void jqEditCrossDictionary(TjqCrossView& view) {
  jqFillCrossDictionary(view);
  TDictionaryForm form;
  QString text = view.Dictionary.Text();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.endsWith(u'\n')) text.chop(1);
  form.Memo1->setPlainText(text);
  if (form.ShowModal() != mrOk) return;
  view.Dictionary.Clear();
  for (const QString& line : form.Memo1->toPlainText().split(u'\n'))
    if (!line.isEmpty()) view.Dictionary.Add(line);
}

}  // namespace quarnel
