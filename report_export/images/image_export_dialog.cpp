#include "report_export/images/image_export_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/model/string_table.h"
#include "report_export/matrix/hint_room.h"

namespace quarnel {

TjqImgFltSet::TjqImgFltSet(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqImgFltSet"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(292, 200);

  GroupPageRange = new QGroupBox(this);
  GroupPageRange->setGeometry(4, 4, 284, 80);
  Label7 = new QLabel(GroupPageRange);
  Label7->move(12, 22);
  E_Range = new QLineEdit(GroupPageRange);
  E_Range->setGeometry(80, 18, 192, 21);
  Label1 = new QLabel(GroupPageRange);
  Label1->setGeometry(12, 44, 264, 32);
  Label1->setWordWrap(true);

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setGeometry(4, 88, 284, 76);
  Label2 = new QLabel(GroupBox1);
  Label2->move(12, 22);
  Quality = new QLineEdit(GroupBox1);
  Quality->setGeometry(200, 18, 72, 21);
  CropPage = new QCheckBox(GroupBox1);
  CropPage->setGeometry(12, 46, 130, 17);
  Mono = new QCheckBox(GroupBox1);
  Mono->setGeometry(150, 46, 126, 17);

  OK = new QPushButton(this);
  OK->setGeometry(132, 170, 75, 25);
  OK->setDefault(true);
  Cancel = new QPushButton(this);
  Cancel->setGeometry(213, 170, 75, 25);
  BindModalResult(OK, mrOk);
  BindModalResult(Cancel, mrCancel);
  SetCancelButton(Cancel);
  FormCreate();
}

TjqImgFltSet::~TjqImgFltSet() = default;

void TjqImgFltSet::FormCreate() {
  OK->setText(jqLoadStr(55000));
  Cancel->setText(jqLoadStr(55001));
  SetCaption(jqLoadStr(54878));
  GroupPageRange->setTitle(jqLoadStr(53044));
  Label7->setText(jqLoadStr(53047));
  Label7->adjustSize();
  Label7->setBuddy(E_Range);
  Label1->setText(jqLoadStr(53048));
  jqGiveHintRoom(Label1);
  GroupBox1->setTitle(jqLoadStr(54879));
  Label2->setText(jqLoadStr(54880));
  Label2->adjustSize();
  Label2->setBuddy(Quality);
  CropPage->setText(jqLoadStr(54881));
  Mono->setText(jqLoadStr(54882));
}

}  // namespace quarnel
