#pragma once
// The editors of an adapter's persistent fields: the fields editor itself, the list of the
// columns not yet made fields, and the form of a new lookup field. Each works on one data set,
// which stays closed while they run; every change applies to the data set at once.
#include "platform/ui/form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quarnel {

class TDataSet;

class TjqDBFieldsEditorForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqDBFieldsEditorForm, TForm)

 public:
  explicit TjqDBFieldsEditorForm(TDataSet* dataSet);
  ~TjqDBFieldsEditorForm() override;

  // A restricted object: fields can be looked at but not added or deleted.
  void SetReadOnly(bool value);
  void RefreshList();

  QListWidget* FieldsLB = nullptr;
  QPushButton* AddB = nullptr;
  QPushButton* AddLookupB = nullptr;
  QPushButton* SelectAllB = nullptr;
  QPushButton* DeleteB = nullptr;
  QPushButton* OkB = nullptr;

 private:
  void AddFields();
  void AddLookup();
  void DeleteSelected();

  TDataSet* dataSet_;
  bool readOnly_ = false;
};

class TjqDBFieldsListForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqDBFieldsListForm, TForm)

 public:
  explicit TjqDBFieldsListForm(TDataSet* dataSet);
  ~TjqDBFieldsListForm() override;

  // Fills the list with the definitions that have no field yet, all selected.
  void FillList();
  // Creates the fields of the selected lines.
  void CreateSelected();

  QListWidget* FieldsLB = nullptr;
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;

 private:
  TDataSet* dataSet_;
};

class TjqDBLookupFieldForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqDBLookupFieldForm, TForm)

 public:
  explicit TjqDBLookupFieldForm(TDataSet* dataSet);
  ~TjqDBLookupFieldForm() override;

  // Resolves the chosen data set and offers its fields for the lookup key and result.
  void DataSetChanged();
  // Creates the field; false (the form stays open) for a bad size of a string field.
  bool Accept();

  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* NameE = nullptr;
  QComboBox* TypeCB = nullptr;
  QLineEdit* SizeE = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QComboBox* KeyFieldsCB = nullptr;
  QComboBox* DatasetCB = nullptr;
  QComboBox* LookupKeysCB = nullptr;
  QComboBox* ResultFieldCB = nullptr;
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;

 private:
  TDataSet* dataSet_;
  TDataSet* lookupDataSet_ = nullptr;
};

}  // namespace quarnel
