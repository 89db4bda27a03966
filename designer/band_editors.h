#pragma once
// The band dialogs: a data band's data source, the cross data band's sources per band, the type
// of a new band and a group header's condition.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include "engine/model/designer_protocol.h"
#include "platform/ui/form.h"

namespace quarnel {

class TjqBandView;
class TjqComboEdit;

// Row 0 "[Нет]", row 1 the virtual data set, then the dictionary's band data sources.
QStringList jqBandSourceRows();
// The row that shows a data-source text; count receives the text of a record count.
int jqBandSourceRow(const QStringList& rows, const QString& text, QString& count);
// The stored text of a chosen row.
QString jqBandSourceText(const QStringList& rows, int row, const QString& count);
// Listable for the cross data band: no titles, page header or footer, overlay or cross bands.
bool jqIsCrossListable(int bandType);
// The Russian caption of a band type (0..21) in the designer's dialogs; the type names of
// jqBandNames stay what new bands are named after ("MasterData1").
QString jqBandCaption(int bandType);

class TjqBandEditorForm : public TjqObjEditorForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqBandEditorForm, TjqObjEditorForm)

 public:
  explicit TjqBandEditorForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  int ShowEditor(TjqView* view) override;

  QListWidget* LB1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QPushButton *Button1, *Button2;

 private:
  void RowChosen();
  QStringList rows_;
};

class TjqVBandEditorForm : public TjqObjEditorForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqVBandEditorForm, TjqObjEditorForm)

 public:
  explicit TjqVBandEditorForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  int ShowEditor(TjqView* view) override;
  // Stores the shown value as the current band's.
  void StoreValue();

  QGroupBox *GroupBox1, *GroupBox2;
  QListWidget* LB1;
  QComboBox* CB1;
  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton *Button1, *Button2;

 private:
  void BandChosen();
  void SourceChosen();
  QStringList rows_;
  std::vector<std::pair<QString, QString>> values_;  // band name, value
  int current_ = -1;
};

class TjqBandTypesForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqBandTypesForm, TForm)

 public:
  explicit TjqBandTypesForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  // Lays the buttons out and enables them for the edited page (done on showing).
  void Prepare();

  QGroupBox* GB1;
  QPushButton *Button1, *Button2;
  std::vector<QRadioButton*> Buttons;
  bool ForSubReportPage = false;
  int ChosenType = 0;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool prepared_ = false;
};

class TjqGroupEditorForm : public TjqObjEditorForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqGroupEditorForm, TjqObjEditorForm)

 public:
  explicit TjqGroupEditorForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  int ShowEditor(TjqView* view) override { return EditCondition(view); }
  int EditCondition(TjqView* view);
  void PickExpression();

  QGroupBox* GB1;
  TjqComboEdit* Edit1;
  QPushButton *Button1, *Button2;
};

}  // namespace quarnel
