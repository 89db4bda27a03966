#include "report_export/rtf/rtf_dialogs.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/model/string_table.h"

namespace quarnel {

namespace {

template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

TjqRTF_rsExportForm::TjqRTF_rsExportForm() {
  SetName(QStringLiteral("jqRTF_rsExportForm"));
  SetCaption(jqLoadStr(54820));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(265, 252);

  GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
  GroupBox1->setGeometry(8, 4, 249, 204);
  RG1 = Named(new QGroupBox(QStringLiteral(" Создать файл RTF как: "), GroupBox1), "RG1");
  RG1->setGeometry(8, 14, 233, 62);
  RG1Table = new QRadioButton(QStringLiteral("Таблицу"), RG1);
  RG1Table->setGeometry(10, 18, 200, 17);
  RG1Layers = new QRadioButton(QStringLiteral("Слои"), RG1);
  RG1Layers->setGeometry(10, 38, 200, 17);
  RG1Table->setChecked(true);
  CB1 = Named(new QCheckBox(QStringLiteral("Экспорт картинок и OLE-объектов"), GroupBox1),
              "CB1");
  CB1->setGeometry(4, 84, 243, 17);
  CB1->setChecked(true);
  CB2 = Named(new QCheckBox(QStringLiteral("OLE-объекты как картинки"), GroupBox1), "CB2");
  CB2->setGeometry(10, 104, 233, 17);
  Label1 = Named(new QLabel(jqLoadStr(54806), GroupBox1), "Label1");
  Label1->move(10, 134);
  Label2 = Named(new QLabel(QStringLiteral("X"), GroupBox1), "Label2");
  Label2->move(10, 161);
  E1 = Named(new QLineEdit(QStringLiteral("1"), GroupBox1), "E1");
  E1->setGeometry(24, 158, 64, 21);
  Label3 = Named(new QLabel(QStringLiteral("Y"), GroupBox1), "Label3");
  Label3->move(106, 161);
  E2 = Named(new QLineEdit(QStringLiteral("1"), GroupBox1), "E2");
  E2->setGeometry(120, 158, 64, 21);

  Button1 = Named(new QPushButton(jqLoadStr(55000), this), "Button1");
  Button1->setGeometry(52, 218, 75, 25);
  Button1->setDefault(true);
  BindModalResult(Button1, mrOk);
  Button2 = Named(new QPushButton(jqLoadStr(55001), this), "Button2");
  Button2->setGeometry(138, 218, 75, 25);
  BindModalResult(Button2, mrCancel);
  SetCancelButton(Button2);
}

TjqRTF_rsExportForm::~TjqRTF_rsExportForm() = default;

int TjqRTF_rsExportForm::ItemIndex() const {
  if (RG1Table->isChecked()) return 0;
  return RG1Layers->isChecked() ? 1 : -1;
}

void TjqRTF_rsExportForm::SetItemIndex(int index) {
  RG1Table->setChecked(index == 0);
  RG1Layers->setChecked(index == 1);
}

TjqRtfExpSet::TjqRtfExpSet(TComponent* owner, QWidget* parent)
    : TjqSheetExportSet(owner, parent, 62) {
  SetName(QStringLiteral("jqRtfExpSet"));
  // The quality group stands right of the page groups; nothing opens the document afterwards.
  SetClientSize(483, 194);
  Panel1->setGeometry(4, 4, 475, 156);
  GroupCellProp->setGeometry(302, 4, 169, 62);
  CB_OpenExcel->hide();
  CB_PageBreaks = QualityBox(0, 0);
  CB_Pictures = QualityBox(0, 1);
  for (QCheckBox* box : {CB_PageBreaks, CB_Pictures}) box->resize(150, 17);
  CB_PageBreaks->setObjectName(QStringLiteral("CB_PageBreaks"));
  CB_Pictures->setObjectName(QStringLiteral("CB_Pictures"));
  CB_PageBreaks->setChecked(true);
  CB_Pictures->setChecked(true);
  OK->setGeometry(320, 164, 75, 25);
  Cancel->setGeometry(404, 164, 75, 25);
  SetCaption(jqLoadStr(54871));
  CB_PageBreaks->setText(jqLoadStr(54860));
  CB_Pictures->setText(jqLoadStr(54863));
}

TjqRtfExpSet::~TjqRtfExpSet() = default;

}  // namespace quarnel
