#include "designer/object_editors.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "designer/combo_edit.h"
#include "designer/dialog_buttons.h"
#include "designer/expression_builder.h"
#include "designer/text_editor_glyphs.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/printer.h"
#include "engine/model/string_table.h"
#include "engine/model/view.h"
#include "platform/graphics/canvas.h"

namespace quarnel {

namespace {

QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->move(x, y);
  return label;
}

QLineEdit* LineEdit(QWidget* parent, const char* name, int x, int y, int w) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setGeometry(x, y, w, 21);
  return edit;
}

// The printer icon: a grey printer with a white sheet over the transparent olive.
void DrawPrinterIcon(TBitmap& bitmap) {
  bitmap.SetSize(18, 16);
  TCanvas& c = bitmap.Canvas();
  c.Brush().SetColor(TColor(0x008080));
  c.FillRect(TRect(0, 0, 18, 16));
  c.Brush().SetColor(clWhite);
  c.FillRect(TRect(5, 1, 13, 7));
  c.Brush().SetColor(clGray);
  c.FillRect(TRect(1, 7, 17, 13));
  c.Brush().SetColor(clBlack);
  c.FillRect(TRect(3, 13, 15, 15));
  c.Brush().SetColor(clLime);
  c.FillRect(TRect(13, 9, 15, 10));
}

class PrinterItemDelegate : public QStyledItemDelegate {
 public:
  explicit PrinterItemDelegate(TjqDocOptForm* form) : QStyledItemDelegate(form), form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    TBitmap buffer;
    buffer.SetSize(option.rect.width(), option.rect.height());
    TCanvas& canvas = buffer.Canvas();
    const bool selected = option.state & QStyle::State_Selected;
    canvas.Brush().SetColor(selected ? clHighlight : clWindow);
    canvas.Font().SetColor(selected ? clHighlightText : clWindowText);
    form_->DrawPrinterItem(canvas, TRect(0, 0, option.rect.width(), option.rect.height()),
                           index.row());
    painter->drawImage(option.rect.topLeft(), buffer.Image());
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 16);
  }

 private:
  TjqDocOptForm* form_;
};

}  // namespace

// ---- restrictions

TjqRestrictionsForm::TjqRestrictionsForm(TComponent* owner, QWidget* parent)
    : TForm(owner, parent) {
  jqSetupDialog(this, "jqRestrictionsForm", 53260, 237, 224);
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(8, 4, 221, 177);
  CB1 = jqCheckBox(GroupBox1, "CB1", 53261, 12, 16, 200);
  CB2 = jqCheckBox(GroupBox1, "CB2", 53262, 12, 38, 200);
  Cb3 = jqCheckBox(GroupBox1, "Cb3", 53263, 12, 60, 200);
  CB4 = jqCheckBox(GroupBox1, "CB4", 53264, 12, 82, 200);
  CB5 = jqCheckBox(GroupBox1, "CB5", 53265, 12, 104, 200);
  CB6 = jqCheckBox(GroupBox1, "CB6", 53266, 12, 126, 200);
  CB7 = jqCheckBox(GroupBox1, "CB7", 53267, 12, 148, 200);
  Button1 = jqOkButton(this, "Button1", 72, 192);
  Button2 = jqCancelButton(this, "Button2", 154, 192);
}

void TjqRestrictionsForm::SetBits(int bits) {
  const QCheckBox* boxes[] = {CB1, CB2, Cb3, CB4, CB5, CB6, CB7};
  for (int i = 0; i < 7; ++i) const_cast<QCheckBox*>(boxes[i])->setChecked(bits & (1 << i));
}

int TjqRestrictionsForm::Bits() const {
  const QCheckBox* boxes[] = {CB1, CB2, Cb3, CB4, CB5, CB6, CB7};
  int bits = 0;
  for (int i = 0; i < 7; ++i)
    if (boxes[i]->isChecked()) bits |= 1 << i;
  return bits;
}

// ---- additional attributes

TjqAttrEditorForm::TjqAttrEditorForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  jqSetupDialog(this, "jqAttrEditorForm", 53740, 285, 89);
  GB1 = new QGroupBox(this);
  GB1->setObjectName(QStringLiteral("GB1"));
  GB1->setGeometry(4, 0, 277, 49);
  Edit1 = new TjqComboEdit(this, GB1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(8, 16, 261, 21);
  Edit1->SetButtonHint(jqLoadStr(53575));
  jqSetTextEditorGlyph(Edit1->Button(), QStringLiteral("InsExprBtn"));
  Edit1->OnButtonClick = [this](TObject*) { jqSpeedButton1Click(); };
  Button1 = jqOkButton(this, "Button1", 124, 58);
  Button2 = jqCancelButton(this, "Button2", 206, 58);
}

int TjqAttrEditorForm::Edit(TjqView* view) {
  Edit1->Edit()->setText(view->Tag);
  const int result = ShowModal();
  if (result == mrOk) {
    if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
    view->Tag = Edit1->Edit()->text();
  }
  return result;
}

void TjqAttrEditorForm::jqSpeedButton1Click() {
  // The builder takes the focus, and a line edit that loses it may drop its selection: the
  // place to insert at is taken before.
  QLineEdit* edit = Edit1->Edit();
  const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  const int length = edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
  const QString expression = jqPickExpression();
  if (expression.isEmpty()) return;
  edit->setSelection(start, length);
  edit->insert(expression);
}

// ---- report options

TjqDocOptForm::TjqDocOptForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  jqSetupDialog(this, "jqDocOptForm", 53370, 361, 289);
  Prop = new QTabWidget(this);
  Prop->setObjectName(QStringLiteral("Prop"));
  Prop->setGeometry(4, 4, 353, 249);
  General = new QWidget;
  General->setObjectName(QStringLiteral("General"));
  Documents = new QWidget;
  Documents->setObjectName(QStringLiteral("Documents"));
  Prop->addTab(General, jqLoadStr(55656));
  Prop->addTab(Documents, jqLoadStr(55658));

  GroupBox1 = new QGroupBox(jqLoadStr(53371), General);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(4, 4, 337, 137);
  LB1 = new QListWidget(GroupBox1);
  LB1->setObjectName(QStringLiteral("LB1"));
  LB1->setGeometry(8, 16, 321, 90);
  LB1->setItemDelegate(new PrinterItemDelegate(this));
  LB1->setUniformItemSizes(true);
  CB1 = jqCheckBox(GroupBox1, "CB1", 53372, 8, 112, 321);
  GroupBox2 = new QGroupBox(jqLoadStr(53373), General);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(4, 146, 337, 69);
  CB2 = jqCheckBox(GroupBox2, "CB2", 53374, 8, 18, 321);
  CB3 = jqCheckBox(GroupBox2, "CB3", 55657, 8, 40, 321);

  GroupBox3 = new QGroupBox(jqLoadStr(55659), Documents);
  GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
  GroupBox3->setGeometry(4, 4, 337, 69);
  L1 = Label(GroupBox3, "L1", jqLoadStr(55660), 8, 20);
  E1 = LineEdit(GroupBox3, "E1", 90, 16, 239);
  L2 = Label(GroupBox3, "L2", jqLoadStr(55661), 8, 44);
  E2 = LineEdit(GroupBox3, "E2", 90, 40, 239);
  GroupBox4 = new QGroupBox(jqLoadStr(55662), Documents);
  GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
  GroupBox4->setGeometry(4, 76, 337, 45);
  L3 = Label(GroupBox4, "L3", jqLoadStr(55663), 8, 20);
  E3 = LineEdit(GroupBox4, "E3", 42, 16, 37);
  L7 = Label(GroupBox4, "L7", jqLoadStr(55664), 86, 20);
  E4 = LineEdit(GroupBox4, "E4", 120, 16, 37);
  L8 = Label(GroupBox4, "L8", jqLoadStr(55665), 164, 20);
  E5 = LineEdit(GroupBox4, "E5", 210, 16, 37);
  L9 = Label(GroupBox4, "L9", jqLoadStr(55666), 254, 20);
  E6 = LineEdit(GroupBox4, "E6", 292, 16, 37);
  GroupBox5 = new QGroupBox(jqLoadStr(55667), Documents);
  GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
  GroupBox5->setGeometry(4, 124, 337, 93);
  L4 = Label(GroupBox5, "L4", jqLoadStr(55668), 8, 16);
  M1 = new QPlainTextEdit(GroupBox5);
  M1->setObjectName(QStringLiteral("M1"));
  M1->setGeometry(90, 14, 239, 40);
  L5 = Label(GroupBox5, "L5", jqLoadStr(55670), 8, 60);
  LM1 = Label(GroupBox5, "LM1", QString(), 90, 60);
  L6 = Label(GroupBox5, "L6", jqLoadStr(55669), 8, 74);
  LM2 = Label(GroupBox5, "LM2", QString(), 90, 74);

  Button1 = jqOkButton(this, "Button1", 198, 260);
  Button2 = jqCancelButton(this, "Button2", 280, 260);
  DrawPrinterIcon(Image1);
}

void TjqDocOptForm::showEvent(QShowEvent* event) {
  FillPrinters();
  TForm::showEvent(event);
}

void TjqDocOptForm::FillPrinters() {
  LB1->clear();
  if (!jqGlobalPrinter) return;
  for (int i = 0; i < jqGlobalPrinter->PrinterNames.Count(); ++i)
    LB1->addItem(jqGlobalPrinter->PrinterNames[i]);
  LB1->setCurrentRow(jqGlobalPrinter->SelectedIndex);
}

void TjqDocOptForm::DrawPrinterItem(TCanvas& canvas, const TRect& rect, int index) {
  canvas.FillRect(rect);
  // Olive is the icon's transparent colour.
  const QImage icon = Image1.Image();
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x)
      if (icon.pixel(x, y) != qRgb(128, 128, 0))
        canvas.SetPixels(rect.Left + 2 + x, rect.Top + y,
                         TColor(qRed(icon.pixel(x, y)) | (qGreen(icon.pixel(x, y)) << 8) |
                                (qBlue(icon.pixel(x, y)) << 16)));
  canvas.Brush().SetStyle(bsClear);
  if (index >= 0 && index < LB1->count())
    canvas.TextOut(rect.Left + 24, rect.Top + 1, LB1->item(index)->text());
}

}  // namespace quarnel
