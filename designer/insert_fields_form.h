#pragma once
// TjqInsertFieldsForm: the insert-fields dialog. The user picks a data set of the report's
// dictionary, some of its fields, a horizontal or vertical layout and whether headers and bands
// come along; the designer's insert-fields command turns the choice into objects.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/form.h"

namespace quarnel {

class TjqInsertFieldsForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqInsertFieldsForm, TForm)

 public:
  explicit TjqInsertFieldsForm(TComponent* owner = nullptr, QWidget* parent = nullptr);

  QLabel* Label1;
  QComboBox* DatasetCB;
  QListWidget* FieldsL;
  QGroupBox* GroupBox1;
  QRadioButton* HorzRB;
  QRadioButton* VertRB;
  QCheckBox* HeaderCB;
  QCheckBox* BandCB;
  QPushButton* Button1;
  QPushButton* Button2;
  // The component of the chosen data set; nullptr until one is chosen and found. Not owned.
  TComponent* DataSet = nullptr;

  void FormShow();
  void DatasetCBChange();
  // The selected fields in list order.
  QStringList SelectedFields() const;
};

}  // namespace quarnel
