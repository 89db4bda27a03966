#include "designer/highlight_form.h"

#include "designer/combo_edit.h"
#include "designer/designer_form.h"
#include "designer/dialog_buttons.h"
#include "designer/expression_builder.h"
#include "designer/speed_button.h"
#include "designer/text_editor_glyphs.h"
#include "engine/model/string_table.h"
#include "platform/ui/dialogs.h"

namespace quarnel {

TjqHilightForm::TjqHilightForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqHilightForm"));
  SetCaption(jqLoadStr(53520));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(229, 253);
  const auto group = [this](const char* name, int text, int y, int h) {
    auto* g = new QGroupBox(jqLoadStr(text), this);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(4, y, 221, h);
    return g;
  };
  GroupBox3 = group("GroupBox3", 53521, 4, 49);
  GroupBox1 = group("GroupBox1", 53522, 56, 85);
  GroupBox2 = group("GroupBox2", 53527, 144, 73);
  Edit1 = new TjqComboEdit(this, GroupBox3);
  Edit1->SetName(QStringLiteral("Edit1"));
  Edit1->SetBounds(8, 18, 205, 21);
  Edit1->SetButtonHint(jqLoadStr(53575));
  jqSetTextEditorGlyph(Edit1->Button(), QStringLiteral("InsExprBtn"));
  Edit1->OnButtonClick = [this](TObject*) { Edit1ButtonClick(); };
  const auto colorButton = [this](QGroupBox* parent, const char* name, int text) {
    auto* b = new TjqSpeedButton(this, parent);
    b->SetName(QString::fromLatin1(name));
    b->SetBounds(126, 18, 87, 25);
    b->SetCaption(jqLoadStr(text));
    return b;
  };
  SpeedButton1 = colorButton(GroupBox1, "SpeedButton1", 53523);
  SpeedButton2 = colorButton(GroupBox2, "SpeedButton2", 53528);
  SpeedButton1->OnClick = [this](TObject*) { SpeedButton1Click(); };
  SpeedButton2->OnClick = [this](TObject*) { SpeedButton2Click(); };
  const auto check = [this](const char* name, int text, int y) {
    auto* c = new QCheckBox(jqLoadStr(text), GroupBox1);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(8, y, 116, 17);
    return c;
  };
  CB1 = check("CB1", 53524, 18);
  CB2 = check("CB2", 53525, 38);
  CB3 = check("CB3", 53526, 58);
  RB1 = new QRadioButton(jqLoadStr(53529), GroupBox2);
  RB1->setObjectName(QStringLiteral("RB1"));
  RB1->setGeometry(8, 20, 105, 17);
  RB1->setChecked(true);
  RB2 = new QRadioButton(jqLoadStr(53530), GroupBox2);
  RB2->setObjectName(QStringLiteral("RB2"));
  RB2->setGeometry(8, 44, 105, 17);
  connect(RB1, &QRadioButton::clicked, this, [this] { RB1Click(); });
  connect(RB2, &QRadioButton::clicked, this, [this] { RB1Click(); });
  Button3 = jqOkButton(this, "Button3", 70, 224);
  Button4 = jqCancelButton(this, "Button4", 150, 224);
  ColorDialog1 = new TColorDialog(this);
  OnShow = [this](TObject*) { FormActivate(); };
}

void TjqHilightForm::FormActivate() {
  jqPaintColorGlyph(FontColor, SpeedButton1, 0);
  jqPaintColorGlyph(FillColor, SpeedButton2, 1);
  if (FillColor == clTransparent) {
    RB1->setChecked(true);
  } else {
    RB2->setChecked(true);
  }
  RB1Click();
}

void TjqHilightForm::RB1Click() {
  SpeedButton2->SetEnabled(RB2->isChecked());
  if (RB1->isChecked()) FillColor = clTransparent;
}

void TjqHilightForm::SpeedButton1Click() {
  ColorDialog1->Color = FontColor;
  if (!ColorDialog1->Execute()) return;
  FontColor = ColorDialog1->Color;
  jqPaintColorGlyph(FontColor, SpeedButton1, 0);
}

void TjqHilightForm::SpeedButton2Click() {
  ColorDialog1->Color = FillColor;
  if (!ColorDialog1->Execute()) return;
  FillColor = ColorDialog1->Color;
  jqPaintColorGlyph(FillColor, SpeedButton2, 1);
}

void TjqHilightForm::Edit1ButtonClick() {
  TjqExprForm form(nullptr, this);
  form.ExprMemo->setPlainText(Edit1->Text());
  if (form.ShowModal() == mrOk) Edit1->SetText(form.ExprMemo->toPlainText());
}

}  // namespace quarnel
