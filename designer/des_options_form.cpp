#include "designer/des_options_form.h"

#include <QEvent>
#include <QFont>

#include "designer/combo_box.h"
#include "designer/designer_form.h"
#include "designer/dialog_buttons.h"
#include "designer/placement.h"
#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/views/band_view.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/settings/settings_file.h"

namespace quarnel {

namespace {

// The registry section of the open designer window's class.
QString Section() {
  const QString name =
      jqCurrentDesigner ? jqCurrentDesigner->ClassName() : QStringLiteral("TjqDesignerForm");
  return QStringLiteral("Form\\") + name;
}

QGroupBox* Group(QWidget* parent, const char* name, int text, QRect at) {
  auto* g = new QGroupBox(jqLoadStr(text), parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setGeometry(at);
  return g;
}

QRadioButton* Radio(QWidget* parent, const char* name, int text, int x, int y, int w) {
  auto* r = new QRadioButton(jqLoadStr(text), parent);
  r->setObjectName(QString::fromLatin1(name));
  r->setGeometry(x, y, w, 17);
  return r;
}

QLabel* Label(QWidget* parent, const char* name, int text, int x, int y, int w) {
  auto* l = new QLabel(jqLoadStr(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(x, y, w, 16);
  return l;
}

TjqComboBox* SizeBox(TjqDesOptionsForm* form, QWidget* parent, const char* name, int x, int y) {
  auto* box = new TjqComboBox(form, parent);
  box->SetName(QString::fromLatin1(name));
  box->setEditable(true);
  for (int size : {8, 9, 10, 11, 12, 14}) box->addItem(QString::number(size));
  box->setGeometry(x, y, 53, 21);
  return box;
}

QLabel* Sample(QWidget* parent, const char* name, QRect at) {
  auto* panel = new QLabel(QStringLiteral("AaBbCcDdEe"), parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setAlignment(Qt::AlignCenter);
  panel->setGeometry(at);
  return panel;
}

// The sample's font from the boxes; a size that is no whole number keeps the sample's size.
void UpdateSample(QLabel* sample, const QComboBox* name, const QComboBox* size) {
  QFont font = sample->font();
  font.setFamily(name->currentText());
  bool whole = false;
  const int points = size->currentText().trimmed().toInt(&whole);
  if (whole && points > 0) font.setPointSize(points);
  sample->setFont(font);
}

}  // namespace

TjqDesOptionsForm::TjqDesOptionsForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  // Wider than the classic form: the longer check boxes of "Прочее" show whole.
  jqSetupDialog(this, "jqDesOptionsForm", 53280, 387, 360);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setGeometry(4, 4, 379, 318);
  Tab1 = new QWidget;
  Tab1->setObjectName(QStringLiteral("Tab1"));
  Tab2 = new QWidget;
  Tab2->setObjectName(QStringLiteral("Tab2"));
  PageControl1->addTab(Tab1, jqLoadStr(53281));
  PageControl1->addTab(Tab2, jqLoadStr(53304));

  GroupBox1 = Group(Tab1, "GroupBox1", 53282, QRect(4, 4, 201, 61));
  CB1 = jqCheckBox(GroupBox1, "CB1", 53286, 8, 18, 189);
  CB2 = jqCheckBox(GroupBox1, "CB2", 53287, 8, 38, 189);
  GroupBox2 = Group(Tab1, "GroupBox2", 53283, QRect(208, 4, 161, 61));
  CB6 = jqCheckBox(GroupBox2, "CB6", 0, 8, 20, 17);
  Label1 = Label(GroupBox2, "Label1", 53293, 26, 18, 131);
  Label1->setWordWrap(true);
  Label1->resize(131, 36);
  Label1->installEventFilter(this);
  GroupBox3 = Group(Tab1, "GroupBox3", 53284, QRect(4, 68, 201, 81));
  RB6 = Radio(GroupBox3, "RB6", 53294, 8, 18, 189);
  RB7 = Radio(GroupBox3, "RB7", 53295, 8, 38, 189);
  RB8 = Radio(GroupBox3, "RB8", 53296, 8, 58, 189);
  GroupBox4 = Group(Tab1, "GroupBox4", 53285, QRect(208, 68, 161, 81));
  RB1 = Radio(GroupBox4, "RB1", 53289, 8, 18, 149);
  RB2 = Radio(GroupBox4, "RB2", 53290, 8, 38, 149);
  RB3 = Radio(GroupBox4, "RB3", 53291, 8, 58, 149);
  GroupBox5 = Group(Tab1, "GroupBox5", 53297, QRect(4, 152, 201, 133));
  CB3 = jqCheckBox(GroupBox5, "CB3", 53288, 8, 18, 189);
  CB4 = jqCheckBox(GroupBox5, "CB4", 53298, 8, 40, 189);
  CB5 = jqCheckBox(GroupBox5, "CB5", 53299, 8, 62, 189);
  CB7 = jqCheckBox(GroupBox5, "CB7", 53311, 8, 84, 189);
  CB8 = jqCheckBox(GroupBox5, "CB8", 55652, 8, 106, 189);
  GroupBox6 = Group(Tab1, "GroupBox6", 53300, QRect(208, 152, 161, 81));
  RB9 = Radio(GroupBox6, "RB9", 53301, 8, 18, 149);
  RB10 = Radio(GroupBox6, "RB10", 53302, 8, 38, 149);
  RB11 = Radio(GroupBox6, "RB11", 53303, 8, 58, 149);

  GroupBox7 = Group(Tab2, "GroupBox7", 53305, QRect(4, 4, 325, 125));
  ERB1 = Radio(GroupBox7, "ERB1", 53306, 8, 18, 309);
  ERB2 = Radio(GroupBox7, "ERB2", 53307, 8, 38, 309);
  Label2 = Label(GroupBox7, "Label2", 53308, 24, 60, 100);
  TextFontNameCB = new TjqFontComboBox(this, GroupBox7);
  TextFontNameCB->SetName(QStringLiteral("TextFontNameCB"));
  TextFontNameCB->setGeometry(24, 76, 157, 21);
  Label3 = Label(GroupBox7, "Label3", 53309, 188, 60, 60);
  TextFontSizeCB = SizeBox(this, GroupBox7, "TextFontSizeCB", 188, 76);
  SampleTextPanel = Sample(GroupBox7, "SampleTextPanel", QRect(248, 60, 69, 57));
  GroupBox8 = Group(Tab2, "GroupBox8", 53310, QRect(4, 132, 325, 85));
  Label4 = Label(GroupBox8, "Label4", 53308, 24, 18, 100);
  ScriptFontNameCB = new TjqFontComboBox(this, GroupBox8);
  ScriptFontNameCB->SetName(QStringLiteral("ScriptFontNameCB"));
  ScriptFontNameCB->setGeometry(24, 34, 157, 21);
  Label5 = Label(GroupBox8, "Label5", 53309, 188, 18, 60);
  ScriptFontSizeCB = SizeBox(this, GroupBox8, "ScriptFontSizeCB", 188, 34);
  SampleScriptPanel = Sample(GroupBox8, "SampleScriptPanel", QRect(248, 18, 69, 57));
  GroupBox9 = Group(Tab2, "GroupBox9", 55650, QRect(4, 220, 325, 45));
  CB9 = jqCheckBox(GroupBox9, "CB9", 55651, 8, 18, 309);

  Button1 = jqOkButton(this, "Button1", 228, 328);
  Button2 = jqCancelButton(this, "Button2", 308, 328);
  // The label's accelerator reaches the check box it stands for, and shows as a mark, not "&".
  Label1->setBuddy(CB6);
  FitTexts();

  // The editor fonts as last stored.
  TRegIniFile ini(jqSettingsKey);
  const QString section = Section();
  TextFontNameCB->setCurrentText(
      ini.ReadString(section, QStringLiteral("TextFontName"), QStringLiteral("Arial")));
  TextFontSizeCB->setCurrentText(
      ini.ReadString(section, QStringLiteral("TextFontSize"), QStringLiteral("10")));
  ScriptFontNameCB->setCurrentText(
      ini.ReadString(section, QStringLiteral("ScriptFontName"), QStringLiteral("Courier New")));
  ScriptFontSizeCB->setCurrentText(
      ini.ReadString(section, QStringLiteral("ScriptFontSize"), QStringLiteral("10")));
  const bool objectFont = ini.ReadBool(section, QStringLiteral("UseDefaultFont"), true);
  ERB1->setChecked(objectFont);
  ERB2->setChecked(!objectFont);
  ERB1Click();
  UpdateTextSample();
  UpdateScriptSample();

  connect(ERB1, &QRadioButton::toggled, this, [this] { ERB1Click(); });
  for (QComboBox* box :
       {static_cast<QComboBox*>(TextFontNameCB), static_cast<QComboBox*>(TextFontSizeCB)}) {
    connect(box, &QComboBox::currentTextChanged, this, [this] { UpdateTextSample(); });
  }
  for (QComboBox* box :
       {static_cast<QComboBox*>(ScriptFontNameCB), static_cast<QComboBox*>(ScriptFontSizeCB)}) {
    connect(box, &QComboBox::currentTextChanged, this, [this] { UpdateScriptSample(); });
  }
  OnHide = [this](TObject*) { FormHide(); };
}

TjqDesOptionsForm::~TjqDesOptionsForm() = default;

// The texts set the columns' widths: a font wider than the classic one (or a longer
// translation) widens the groups and the dialog instead of cutting the texts.
void TjqDesOptionsForm::FitTexts() {
  const auto widest = [](std::initializer_list<QWidget*> controls) {
    int w = 0;
    for (QWidget* c : controls) w = std::max(w, c->sizeHint().width());
    return w;
  };
  const int left = std::max(
      201, 16 + widest({CB1, CB2, CB3, CB4, CB5, CB7, CB8, RB6, RB7, RB8}));
  int right = std::max(161, 16 + widest({RB1, RB2, RB3, RB9, RB10, RB11}));
  // The label of "Прорисовка объектов" takes two lines at most beside its check box.
  const int labelLine = Label1->fontMetrics().horizontalAdvance(
      QString(Label1->text()).remove(QLatin1Char('&')));
  right = std::max(right, 26 + 8 + std::min(labelLine, labelLine / 2 + 60));
  const int labelWidth = right - 26 - 8;
  const int labelHeight = std::max(36, Label1->heightForWidth(labelWidth));
  Label1->resize(labelWidth, labelHeight);
  const int row1 = std::max(61, 18 + labelHeight + 6);
  for (QWidget* c : std::initializer_list<QWidget*>{CB1, CB2, CB3, CB4, CB5, CB7, CB8, RB6, RB7, RB8})
    c->resize(left - 12, c->height());
  for (QWidget* c : std::initializer_list<QWidget*>{RB1, RB2, RB3, RB9, RB10, RB11}) c->resize(right - 12, c->height());
  const int x2 = 4 + left + 3;
  GroupBox1->setGeometry(4, 4, left, row1);
  GroupBox2->setGeometry(x2, 4, right, row1);
  const int y2 = 4 + row1 + 3;
  GroupBox3->setGeometry(4, y2, left, 81);
  GroupBox4->setGeometry(x2, y2, right, 81);
  const int y3 = y2 + 81 + 3;
  GroupBox5->setGeometry(4, y3, left, 133);
  GroupBox6->setGeometry(x2, y3, right, 81);
  const int editors = std::max(325, 16 + widest({ERB1, ERB2, CB9}));
  for (QWidget* c : std::initializer_list<QWidget*>{ERB1, ERB2, CB9}) c->resize(editors - 16, c->height());
  for (QGroupBox* g : {GroupBox7, GroupBox8, GroupBox9}) g->resize(editors, g->height());
  const int pageWidth = std::max(x2 + right + 6, editors + 12);
  const int pageHeight = std::max(318, y3 + 133 + 34);
  PageControl1->setGeometry(4, 4, pageWidth, pageHeight);
  const int w = pageWidth + 8, h = pageHeight + 42;
  Button2->move(w - 79, pageHeight + 10);
  Button1->move(w - 159, pageHeight + 10);
  SetClientSize(w, h);
}

void TjqDesOptionsForm::ERB1Click() {
  jqEnableControls({Label2, TextFontNameCB, Label3, TextFontSizeCB}, ERB2->isChecked());
}

void TjqDesOptionsForm::UpdateTextSample() {
  UpdateSample(SampleTextPanel, TextFontNameCB, TextFontSizeCB);
}

void TjqDesOptionsForm::UpdateScriptSample() {
  UpdateSample(SampleScriptPanel, ScriptFontNameCB, ScriptFontSizeCB);
}

bool TjqDesOptionsForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label1 &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    CB6->setChecked(!CB6->isChecked());
    return true;
  }
  return TForm::eventFilter(watched, event);
}

void TjqDesOptionsForm::FormHide() {
  if (ModalResult() != mrOk) return;
  settings::WriteAtOnce([this] {
    TRegIniFile ini(jqSettingsKey);
    const QString section = Section();
    ini.WriteString(section, QStringLiteral("TextFontName"), TextFontNameCB->currentText());
    ini.WriteString(section, QStringLiteral("TextFontSize"), TextFontSizeCB->currentText());
    ini.WriteString(section, QStringLiteral("ScriptFontName"), ScriptFontNameCB->currentText());
    ini.WriteString(section, QStringLiteral("ScriptFontSize"), ScriptFontSizeCB->currentText());
    ini.WriteBool(section, QStringLiteral("UseDefaultFont"), ERB1->isChecked());
  });
}

void TjqDesOptionsForm::Preset(const TjqDesignerForm& d) {
  CB1->setChecked(d.GridShow);
  CB2->setChecked(d.GridAlign);
  CB8->setChecked(d.DisableUndo);
  CB9->setChecked(d.SyntaxHighlight);
  RB1->setChecked(d.GridStep.x == 4);
  RB2->setChecked(d.GridStep.x == 8);
  RB3->setChecked(d.GridStep.x == 18);
  CB6->setChecked(d.Selection == 1);
  RB6->setChecked(d.Units == 0);
  RB7->setChecked(d.Units == 1);
  RB8->setChecked(d.Units == 2);
  CB3->setChecked(!d.GrayButtons);
  CB4->setChecked(d.EditAfterInsert);
  CB5->setChecked(jqShowBandTitles);
  RB10->setChecked(d.PagePosition == 3);
  RB11->setChecked(d.PagePosition == 4);
  RB9->setChecked(d.PagePosition == 5);
  CB7->setChecked(jqLocale()->LocalizedPropNames);
}

void TjqDesOptionsForm::Apply(TjqDesignerForm& d) {
  d.SetGridShow(CB1->isChecked());
  d.SetGridAlign(CB2->isChecked());
  d.DisableUndo = CB8->isChecked();
  if (CB9->isChecked() != d.SyntaxHighlight) d.SwapEditors();
  d.SyntaxHighlight = CB9->isChecked();
  d.SetGridStep(RB1->isChecked() ? 4 : RB2->isChecked() ? 8 : 18);
  d.Selection = CB6->isChecked() ? 1 : 0;
  d.SetUnits(RB6->isChecked() ? 0 : RB7->isChecked() ? 1 : 2);
  d.PagePosition = RB9->isChecked() ? 5 : RB10->isChecked() ? 3 : 4;
  d.SetGrayButtons(!CB3->isChecked());
  d.EditAfterInsert = CB4->isChecked();
  jqShowBandTitles = CB5->isChecked();
  jqLocale()->LocalizedPropNames = CB7->isChecked();
  d.SwitchPage(d.EditedPageIndex);
}

void TjqDesignerForm::N14Click() {
  TjqDesOptionsForm form;
  form.Preset(*this);
  if (form.ShowModal() == mrOk) form.Apply(*this);
}

}  // namespace quarnel
