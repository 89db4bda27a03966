#include "designer/insert_fields_form.h"

#include "designer/dialog_buttons.h"
#include "designer/dictionary_lists.h"
#include "designer/text_editor_glyphs.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "platform/ui/control.h"

namespace quarnel {

TjqInsertFieldsForm::TjqInsertFieldsForm(TComponent* owner, QWidget* parent)
    : TForm(owner, parent) {
  jqSetupDialog(this, "jqInsertFieldsForm", 53630, 301, 241);
  Label1 = new QLabel(jqLoadStr(53631), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 8, 153, 13);
  DatasetCB = new QComboBox(this);
  DatasetCB->setObjectName(QStringLiteral("DatasetCB"));
  DatasetCB->setGeometry(8, 24, 153, 21);
  DatasetCB->setItemDelegate(
      new TjqGlyphItemDelegate(jqTextEditorGlyph(QStringLiteral("DataSet")), DatasetCB));
  Label1->setBuddy(DatasetCB);
  FieldsL = new QListWidget(this);
  FieldsL->setObjectName(QStringLiteral("FieldsL"));
  FieldsL->setGeometry(8, 52, 153, 181);
  FieldsL->setSelectionMode(QAbstractItemView::ExtendedSelection);
  jqSetListGlyph(FieldsL, QStringLiteral("Field"));
  GroupBox1 = new QGroupBox(jqLoadStr(53632), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(168, 20, 125, 61);
  HorzRB = new QRadioButton(jqLoadStr(53633), GroupBox1);
  HorzRB->setObjectName(QStringLiteral("HorzRB"));
  HorzRB->setGeometry(8, 16, 113, 17);
  HorzRB->setChecked(true);
  VertRB = new QRadioButton(jqLoadStr(53634), GroupBox1);
  VertRB->setObjectName(QStringLiteral("VertRB"));
  VertRB->setGeometry(8, 36, 113, 17);
  HeaderCB = new QCheckBox(jqLoadStr(53635), this);
  HeaderCB->setObjectName(QStringLiteral("HeaderCB"));
  HeaderCB->setGeometry(168, 90, 125, 17);
  HeaderCB->setChecked(true);
  BandCB = new QCheckBox(jqLoadStr(53636), this);
  BandCB->setObjectName(QStringLiteral("BandCB"));
  BandCB->setGeometry(168, 110, 125, 17);
  BandCB->setChecked(true);
  Button1 = jqOkButton(this, "Button1", 193, 176);
  Button2 = jqCancelButton(this, "Button2", 193, 208);
  connect(DatasetCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this] { GuardEvent([this] { DatasetCBChange(); }); });
  OnShow = [this](TObject*) { FormShow(); };
}

void TjqInsertFieldsForm::FormShow() {
  const QSignalBlocker quiet(DatasetCB);
  DatasetCB->clear();
  QStringList names = jqDictionaryDatasets();
  names.sort(Qt::CaseInsensitive);
  DatasetCB->addItems(names);
  if (DatasetCB->count() > 0) DatasetCB->setCurrentIndex(0);
  DatasetCBChange();
}

void TjqInsertFieldsForm::DatasetCBChange() {
  DataSet = nullptr;
  FieldsL->clear();
  TjqDataDictionary* dictionary = jqCurDictionary();
  const QString chosen = DatasetCB->currentText();
  if (!dictionary || chosen.isEmpty()) return;
  try {
    DataSet = jqFindReportComponent(dictionary->GetRealFieldName(chosen));
  } catch (const EClassNotFound&) {
    DataSet = nullptr;
  }
  FieldsL->addItems(jqDictionaryFields(chosen));
}

QStringList TjqInsertFieldsForm::SelectedFields() const {
  QStringList result;
  for (int i = 0; i < FieldsL->count(); ++i) {
    if (FieldsL->item(i)->isSelected()) result << FieldsL->item(i)->text();
  }
  return result;
}

}  // namespace quarnel
