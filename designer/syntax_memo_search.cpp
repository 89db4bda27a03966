#include "designer/syntax_memo_search.h"

namespace quarnel {

TSynMemoSearch::TSynMemoSearch(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("SynMemoSearch"));
  SetCaption(QStringLiteral("Search"));
  SetBorderStyle(bsToolWindow);
  SetPosition(poScreenCenter);
  SetClientSize(243, 50);
  SetKeyPreview(true);
  Label1 = new QLabel(QStringLiteral("Text to find"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(6, 7);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(80, 4, 156, 21);
  Search = new QPushButton(QStringLiteral("Search"), this);
  Search->setObjectName(QStringLiteral("Search"));
  Search->setGeometry(111, 31, 58, 17);
  BindModalResult(Search, mrOk);
  Button1 = new QPushButton(QStringLiteral("Cancel"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(175, 31, 61, 17);
  BindModalResult(Button1, mrCancel);
  SetCancelButton(Button1);
  SetActiveControl(Edit1);
  OnKeyPress = [this](TObject*, QChar& key) { FormKeyPress(key); };
}

void TSynMemoSearch::FormKeyPress(QChar& key) {
  if (key == QLatin1Char('\r')) {
    key = QChar(0);
    SetModalResult(mrOk);
  }
}

}  // namespace quarnel
