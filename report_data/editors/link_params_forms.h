#pragma once
// The master/detail link form and the query parameter form, written once for every family;
// each family names its own class as a thin subclass (TjqBDEFieldsLinkForm, TjqBDEParamsForm).
#include <QStringList>

#include "platform/ui/form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace quarnel {

class TDataSet;
class TjqComboEdit;
class TjqQueryParams;
class TjqTableLink;

// Pairs the fields of the table's current index, in order, with fields of the master.
class TjqFieldsLinkForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqFieldsLinkForm, TForm)

 public:
  TjqFieldsLinkForm(TjqTableLink* table, TDataSet* master);
  ~TjqFieldsLinkForm() override;

  // Showing: the initial text, the field names, the lists.
  void Prepare();
  void Rebuild();
  void AddLink();
  void ClearLinks();
  // Hiding: MasterFields := the current text after OK, the initial text otherwise.
  void Finish();
  const QString& CurrentText() const { return current_; }

  QListWidget* DetailLB = nullptr;
  QListWidget* MasterLB = nullptr;
  QPushButton* AddB = nullptr;
  QListWidget* JoinedLB = nullptr;
  QPushButton* ClearB = nullptr;
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;

 private:
  void UpdateAddButton();

  TjqTableLink* table_;
  TDataSet* master_;
  QString initial_;
  QString current_;
  QStringList masterNames_;
  QStringList indexNames_;
};

// Edits the type, kind and expression of each distinct parameter of a query adapter.
class TjqParamsForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqParamsForm, TForm)

 public:
  explicit TjqParamsForm(TjqQueryParams* query);
  ~TjqParamsForm() override;

  void Prepare();
  void SelectName(int row);
  void TypeChosen();
  void ValueKindClicked();
  void MasterKindClicked();
  void ValueLeft();
  void PickExpression();
  // Hiding while the value field is enabled stores its text.
  void Finish();

  QGroupBox* GroupBox1 = nullptr;
  QListWidget* ParamsLB = nullptr;
  QComboBox* TypeCB = nullptr;
  QRadioButton* ValueRB = nullptr;
  TjqComboEdit* ValueE = nullptr;
  QRadioButton* AssignRB = nullptr;
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;

 private:
  int Current() const;

  TjqQueryParams* query_;
  bool updating_ = false;
};

}  // namespace quarnel
