#pragma once
// The expression builder and its pickers: TjqExprForm edits one expression and inserts what
// TjqFieldsForm (a data-set field), TjqVarForm (a dictionary or system variable) and TjqFuncForm
// with TjqFuncArgForm (a catalogued function and its arguments) return. Each dialog is made for
// one use, shown modally and freed by its caller.
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <array>

#include "platform/ui/form.h"

namespace quarnel {

class TjqComboEdit;
class TjqSpeedButton;

// The name itself when its upper-case form holds only A-Z, 0-9, "." and "_"; otherwise in "[" "]".
QString jqBracketName(const QString& name);

// The category selected when TjqVarForm last closed, the data set when TjqFieldsForm last closed.
extern QString jqLastVarCategory;
extern QString jqLastDataSet;

// The builder for an expression: its text in square brackets (unless it is one bracketed
// expression already), empty when cancelled or empty.
QString jqPickExpression();
// The field picker: "[" + field reference + "]", empty when cancelled or nothing was chosen.
QString jqPickDBField();

class TjqExprForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqExprForm, TForm)

 public:
  explicit TjqExprForm(TComponent* owner = nullptr, QWidget* parent = nullptr);

  QGroupBox* GroupBox1;
  QGroupBox* GroupBox2;
  QPlainTextEdit* ExprMemo;
  TjqSpeedButton* InsDBBtn;
  TjqSpeedButton* InsVarBtn;
  TjqSpeedButton* InsFuncBtn;
  // jqSpeedButton1 .. jqSpeedButton13: "+" to "Not".
  std::array<TjqSpeedButton*, 13> OperatorButtons{};
  QPushButton* Button1;
  QPushButton* Button2;

  // At the caret of ExprMemo, replacing its selection.
  void InsertText(const QString& text);
  void InsDBBtnClick();
  void InsVarBtnClick();
  void InsFuncBtnClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TjqFuncForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqFuncForm, TForm)

 public:
  explicit TjqFuncForm(TComponent* owner = nullptr, QWidget* parent = nullptr);

  QTreeWidget* Tree1;
  QListWidget* FuncLB;
  QLabel* FuncLabel;
  QLabel* DescrLabel;
  QPushButton* Button1;
  QPushButton* Button2;

  // The selected function name, empty when none.
  QString SelectedFunction() const;

 private:
  void TreeChange();
  void ShowDescription();
};

class TjqFuncArgForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqFuncArgForm, TForm)

 public:
  explicit TjqFuncArgForm(TComponent* owner = nullptr, QWidget* parent = nullptr);

  QLabel* FuncLabel;
  QLabel* DescrLabel;
  QLabel *Label1, *Label2, *Label3;
  TjqComboEdit *ArgEdit1, *ArgEdit2, *ArgEdit3;
  QPushButton* Button1;
  QPushButton* Button2;
  // Set by the caller to the function name; the whole call once the form has hidden.
  QString CallText;

 private:
  void FormShow();
  void FormHide();
  void ArgButtonClick(TjqComboEdit* edit);
};

class TjqVarForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqVarForm, TForm)

 public:
  explicit TjqVarForm(TComponent* owner = nullptr, QWidget* parent = nullptr);

  QListWidget* CategoryLB;
  QListWidget* VarLB;
  QPushButton* Button1;
  QPushButton* Button2;
  QString SelectedItem;

 private:
  void FormActivate();
  void FormDeactivate();
  void CategoryLBClick();
  bool SystemCategorySelected() const;
};

class TjqFieldsForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqFieldsForm, TForm)

 public:
  explicit TjqFieldsForm(TComponent* owner = nullptr, QWidget* parent = nullptr);

  QListWidget* DatasetsLB;
  QListWidget* FieldsLB;
  QPushButton* Button1;
  QPushButton* Button2;
  // data set + "." + the field name in double quotes; empty when no field was chosen.
  QString DBField;

 private:
  void FormShow();
  void FormHide();
  void DatasetsLBClick();
};

}  // namespace quarnel
