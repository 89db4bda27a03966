#include "report_data/dialog_controls/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <utility>

#include "components/date_edit.h"
#include "components/date_util.h"
#include "designer/lines_editor_form.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/script/parser.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/shortcuts.h"

namespace quarnel {

namespace {

QString BoolText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

QString Attr(const QString& name, const QString& value) {
  return QStringLiteral(" %1=\"%2\"").arg(name, value);
}

// The list methods of a widget's string list: the list is copied out, handed to the engine's
// list methods and written back when they changed it.
template <class Setter>
void ListMethod(const QStringList& items, Setter setter, const QString& callName,
                const QString& listName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) {
  TStringList list;
  list.AddStrings(items);
  TjqObject::DoStringsMethod(list, AnsiUpperCase(callName), listName, arg1, arg2, arg3, answer);
  const QStringList after = list.ToStringList();
  if (after != items) setter(after);
}

QStringList ComboItems(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

QStringList ListItems(const QListWidget* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->item(i)->text();
  return items;
}

QString LinesText(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text;
}

// Opens the designer's list editor on text; true with the edited text when the user confirmed
// and the object may be modified.
bool EditLines(const TjqView& view, QString& text) {
  TjqLinesEditorForm editor;
  editor.SetText(text);
  if (editor.ShowModal() != mrOk || (view.Restrictions & jqrDontModify)) return false;
  text = editor.Text();
  return true;
}

template <class Change>
void ChangeObjects(Change change) {
  TjqReportDesigner* designer = jqCurrentDesigner;
  if (designer) designer->BeforeObjectsChange();
  change();
  if (designer) designer->AfterObjectsChange();
}

// The text of a lookup-style item up to its first ';'.
QString LookupShown(const QString& item) {
  const int semicolon = item.indexOf(u';');
  return semicolon < 0 ? item : item.left(semicolon);
}

// Items of the owner-drawn styles: the brush, then the text up to ';' at (2, 1).
class LookupItemDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect,
                      option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QRect r = option.rect.adjusted(2, 1, 0, 0);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      LookupShown(index.data(Qt::DisplayRole).toString()));
  }
};

// A combo box that shows only the part before ';' in its closed box while owner-drawn.
class StyledComboBox final : public QComboBox {
 public:
  explicit StyledComboBox(QWidget* parent) : QComboBox(parent) {}
  bool OwnerDrawn = false;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!OwnerDrawn) {
      QComboBox::paintEvent(event);
      return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = LookupShown(option.currentText);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }
};

class ComboKeyFilter final : public QObject {
 public:
  explicit ComboKeyFilter(TjqComboBoxControl* owner) : owner_(owner) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    return owner_->ComboKeyDown(VirtualKeyOf(*static_cast<QKeyEvent*>(event)));
  }

 private:
  TjqComboBoxControl* owner_;
};

// Watches the button's parent so that a cancel button becomes the Escape button of the window
// the build puts it on.
class ParentWatch final : public QObject {
 public:
  explicit ParentWatch(std::function<void()> changed) : changed_(std::move(changed)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ParentChange) changed_();
    return false;
  }

 private:
  std::function<void()> changed_;
};

void SetConst(const char* name, int value) {
  if (jqConsts) jqConsts->SetVariable(QString::fromLatin1(name), value);
}

}  // namespace

int jqViewVersion(const TjqView& view) { return view.StreamVersion * 10 + view.SubVersion; }

// ---- label

TjqLabelControl::TjqLabelControl() {
  Label = new QLabel(ControlPocket());
  Label->setText(QStringLiteral("Label"));
  AttachControl(Label);
  NameStem = QStringLiteral("Label");
  SetConst("taLeftJustify", 0);
  SetConst("taRightJustify", 1);
  SetConst("taCenter", 2);
  TakeLabelSize();
}

TjqLabelControl::~TjqLabelControl() { delete Label; }

void TjqLabelControl::TakeLabelSize() {
  Label->adjustSize();
  Width = Label->width();
  Height = Label->height();
}

void TjqLabelControl::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqStdControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"ALIGNMENT") {
    alignment_ = value.AsInteger();
    const Qt::Alignment h = alignment_ == 1   ? Qt::AlignRight
                            : alignment_ == 2 ? Qt::AlignHCenter
                                              : Qt::AlignLeft;
    Label->setAlignment(h | Qt::AlignTop);
  } else if (name == u"AUTOSIZE") {
    autoSize_ = value.AsBoolean();
  } else if (name == u"CAPTION") {
    Label->setText(value.AsString());
  } else if (name == u"WORDWRAP") {
    Label->setWordWrap(value.AsBoolean());
  }
}

Variant TjqLabelControl::GetPropValue(const QString& propertyName) {
  Variant result = TjqStdControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"ALIGNMENT") return alignment_;
  if (name == u"AUTOSIZE") return autoSize_;
  if (name == u"CAPTION") return Label->text();
  if (name == u"WORDWRAP") return Label->wordWrap();
  return result;
}

void TjqLabelControl::DefineProperties() {
  TjqStdControl::DefineProperties();
  AddEnumProperty(QStringLiteral("Alignment"),
                  QStringLiteral("taLeftJustify;taRightJustify;taCenter"), {0, 1, 2});
  AddProperty(QStringLiteral("AutoSize"), pkBoolean);
  AddProperty(QStringLiteral("Caption"), pkText);
  AddProperty(QStringLiteral("WordWrap"), pkBoolean);
}

void TjqLabelControl::LoadFromStream(TStream& stream) {
  TjqStdControl::LoadFromStream(stream);
  SetPropValue(QStringLiteral("ALIGNMENT"), static_cast<int>(jqReadByte(stream)));
  autoSize_ = jqReadByte(stream) != 0;
  Label->setText(jqReadString(stream));
  Label->setWordWrap(jqReadByte(stream) != 0);
  if (autoSize_) TakeLabelSize();
}

void TjqLabelControl::SaveToStream(TStream& stream) {
  TjqStdControl::SaveToStream(stream);
  jqWriteByte(stream, static_cast<quint8>(alignment_));
  jqWriteByte(stream, autoSize_ ? 1 : 0);
  jqWriteString(stream, Label->text());
  jqWriteByte(stream, Label->wordWrap() ? 1 : 0);
}

void TjqLabelControl::WriteXMLElement(TStream& stream) {
  TjqStdControl::WriteXMLElement(stream);
  jqXMLWrite(stream, Attr(QStringLiteral("Alignment"), QString::number(alignment_)) +
                         Attr(QStringLiteral("AutoSize"), BoolText(autoSize_)) +
                         Attr(QStringLiteral("Caption"), jqStrToXML(Label->text())) +
                         Attr(QStringLiteral("WordWrap"), BoolText(Label->wordWrap())));
}

void TjqLabelControl::Draw(TCanvas* canvas) {
  PrepareDraw(canvas);
  if (GetPropValue(QStringLiteral("AUTOSIZE")).AsBoolean()) {
    TakeLabelSize();
  } else {
    Label->resize(std::max(0, Width), std::max(0, Height));
  }
  BeginDraw();
  PaintDesignControl();
  EndDraw();
}

// ---- edit

TjqEditControl::TjqEditControl() {
  Edit = new QLineEdit(ControlPocket());
  Edit->setText(QStringLiteral("Edit"));
  AttachControl(Edit);
  SetControlColor(clWindow);
  NameStem = QStringLiteral("Edit");
  Width = 121;
  Height = 21;
}

TjqEditControl::~TjqEditControl() { delete Edit; }

void TjqEditControl::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqStdControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"TEXT")
    Edit->setText(value.AsString());
  else if (name == u"READONLY")
    Edit->setReadOnly(value.AsBoolean());
}

Variant TjqEditControl::GetPropValue(const QString& propertyName) {
  Variant result = TjqStdControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"TEXT") return Edit->text();
  if (name == u"READONLY") return Edit->isReadOnly();
  return result;
}

void TjqEditControl::DefineProperties() {
  TjqStdControl::DefineProperties();
  AddProperty(QStringLiteral("Text"), pkText);
  AddProperty(QStringLiteral("ReadOnly"), pkBoolean);
}

void TjqEditControl::LoadFromStream(TStream& stream) {
  TjqStdControl::LoadFromStream(stream);
  Edit->setText(jqReadString(stream));
  Edit->setReadOnly(jqReadByte(stream) != 0);
}

void TjqEditControl::SaveToStream(TStream& stream) {
  TjqStdControl::SaveToStream(stream);
  jqWriteString(stream, Edit->text());
  jqWriteByte(stream, Edit->isReadOnly() ? 1 : 0);
}

void TjqEditControl::WriteXMLElement(TStream& stream) {
  TjqStdControl::WriteXMLElement(stream);
  jqXMLWrite(stream, Attr(QStringLiteral("Text"), jqStrToXML(Edit->text())) +
                         Attr(QStringLiteral("ReadOnly"), BoolText(Edit->isReadOnly())));
}

// ---- memo

TjqMemoControl::TjqMemoControl() {
  Memo = new QPlainTextEdit(ControlPocket());
  Memo->setPlainText(QStringLiteral("Memo"));
  AttachControl(Memo);
  SetControlColor(clWindow);
  NameStem = QStringLiteral("Memo");
  Width = 185;
  Height = 89;
}

TjqMemoControl::~TjqMemoControl() { delete Memo; }

QString TjqMemoControl::Text() const {
  return Memo->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

void TjqMemoControl::SetText(const QString& text) {
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  Memo->setPlainText(plain);
}

void TjqMemoControl::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqStdControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"READONLY")
    Memo->setReadOnly(value.AsBoolean());
  else if (name == u"TEXT")
    SetText(value.AsString());
}

Variant TjqMemoControl::GetPropValue(const QString& propertyName) {
  Variant result = TjqStdControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"LINES.COUNT") {
    TStringList lines;
    lines.SetText(Text());
    return lines.Count();
  }
  if (name == u"READONLY") return Memo->isReadOnly();
  if (name == u"TEXT") return Text();
  return result;
}

void TjqMemoControl::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                              const Variant& arg3, Variant& answer) {
  TjqStdControl::DoMethod(callName, arg1, arg2, arg3, answer);
  if (!answer.IsNull()) return;
  TStringList lines;
  lines.SetText(Text());
  ListMethod(
      lines.ToStringList(), [this](const QStringList& after) { SetText(after.join(u"\r\n")); },
      callName, QStringLiteral("LINES"), arg1, arg2, arg3, answer);
}

void TjqMemoControl::DefineProperties() {
  TjqStdControl::DefineProperties();
  AddProperty(QStringLiteral("Lines"), pkEditor | pkSingleSelection,
              [this](TObject*) { LinesEditor(); });
  AddProperty(QStringLiteral("Lines.Count"), 0);
  AddProperty(QStringLiteral("ReadOnly"), pkBoolean);
  AddProperty(QStringLiteral("Text"), 0);
}

void TjqMemoControl::LinesEditor() {
  QString text = Text();
  if (EditLines(*this, text)) ChangeObjects([&] { SetText(text); });
}

void TjqMemoControl::LoadFromStream(TStream& stream) {
  TjqStdControl::LoadFromStream(stream);
  SetText(jqReadString(stream));
  Memo->setReadOnly(jqReadByte(stream) != 0);
}

void TjqMemoControl::SaveToStream(TStream& stream) {
  TjqStdControl::SaveToStream(stream);
  jqWriteString(stream, Text());
  jqWriteByte(stream, Memo->isReadOnly() ? 1 : 0);
}

void TjqMemoControl::WriteXMLElement(TStream& stream) {
  TjqStdControl::WriteXMLElement(stream);
  jqXMLWrite(stream, Attr(QStringLiteral("Lines.Text"), jqStrToXML(Text())) +
                         Attr(QStringLiteral("ReadOnly"), BoolText(Memo->isReadOnly())));
}

// ---- button

TjqButtonControl::TjqButtonControl() {
  Button = new QPushButton(ControlPocket());
  Button->setText(QStringLiteral("Button"));
  Button->setAutoDefault(false);
  AttachControl(Button);
  parentWatch_ = std::make_unique<ParentWatch>([this] { BindCancel(); });
  Button->installEventFilter(parentWatch_.get());
  NameStem = QStringLiteral("Button");
  Width = 75;
  Height = 25;
}

TjqButtonControl::~TjqButtonControl() {
  if (auto* form = dynamic_cast<TForm*>(Button->window()); form && cancel_)
    form->SetCancelButton(nullptr);
  delete Button;
}

void TjqButtonControl::BindCancel() {
  if (auto* form = dynamic_cast<TForm*>(Button->window()); form && cancel_)
    form->SetCancelButton(Button);
}

void TjqButtonControl::SetCancel(bool value) {
  if (cancel_ && !value) {
    if (auto* form = dynamic_cast<TForm*>(Button->window())) form->SetCancelButton(nullptr);
  }
  cancel_ = value;
  BindCancel();
}

bool TjqButtonControl::Default() const { return Button->isDefault(); }
void TjqButtonControl::SetDefault(bool value) { Button->setDefault(value); }

void TjqButtonControl::SetModalResult(int value) {
  modalResult_ = value;
  SetCancel(value == 2);
  SetDefault(value == 1);
}

void TjqButtonControl::ControlClick() {
  if (jqDocMode != 0 && modalResult_ != 0) {
    if (auto* form = dynamic_cast<TForm*>(Button->window())) form->SetModalResult(modalResult_);
  }
  TjqStdControl::ControlClick();
}

void TjqButtonControl::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqStdControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"CANCEL")
    SetCancel(value.AsBoolean());
  else if (name == u"CAPTION")
    Button->setText(value.AsString());
  else if (name == u"DEFAULT")
    SetDefault(value.AsBoolean());
  else if (name == u"MODALRESULT")
    SetModalResult(value.AsInteger());
}

Variant TjqButtonControl::GetPropValue(const QString& propertyName) {
  Variant result = TjqStdControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"CANCEL") return cancel_;
  if (name == u"CAPTION") return Button->text();
  if (name == u"DEFAULT") return Default();
  if (name == u"MODALRESULT") return modalResult_;
  return result;
}

void TjqButtonControl::DefineProperties() {
  TjqStdControl::DefineProperties();
  AddProperty(QStringLiteral("Cancel"), 0);
  AddProperty(QStringLiteral("Caption"), pkText);
  AddProperty(QStringLiteral("Default"), 0);
  AddEnumProperty(QStringLiteral("ModalResult"), QStringLiteral("mrNone;mrOk;mrCancel"), {0, 1, 2});
}

void TjqButtonControl::LoadFromStream(TStream& stream) {
  TjqStdControl::LoadFromStream(stream);
  Button->setText(jqReadString(stream));
  SetModalResult(jqReadWord(stream));
}

void TjqButtonControl::SaveToStream(TStream& stream) {
  TjqStdControl::SaveToStream(stream);
  jqWriteString(stream, Button->text());
  jqWriteWord(stream, static_cast<quint16>(modalResult_));
}

void TjqButtonControl::WriteXMLElement(TStream& stream) {
  TjqStdControl::WriteXMLElement(stream);
  jqXMLWrite(stream, Attr(QStringLiteral("Caption"), jqStrToXML(Button->text())) +
                         Attr(QStringLiteral("ModalResult"), QString::number(modalResult_)));
}

// ---- check box and radio button

namespace {
QAbstractButton* CheckWidget(QWidget* control) { return static_cast<QAbstractButton*>(control); }
}  // namespace

void TjqCheckControlBase::SetAlignment(int value) {
  alignment_ = value;
  // taLeftJustify puts the caption left of the box.
  PlatformControl->setLayoutDirection(value == 0 ? Qt::RightToLeft : Qt::LeftToRight);
}

void TjqCheckControlBase::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqStdControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"ALIGNMENT")
    SetAlignment(value.AsInteger());
  else if (name == u"CHECKED")
    CheckWidget(PlatformControl)->setChecked(value.AsBoolean());
  else if (name == u"CAPTION")
    CheckWidget(PlatformControl)->setText(value.AsString());
}

Variant TjqCheckControlBase::GetPropValue(const QString& propertyName) {
  Variant result = TjqStdControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"ALIGNMENT") return alignment_;
  if (name == u"CHECKED") return CheckWidget(PlatformControl)->isChecked();
  if (name == u"CAPTION") return CheckWidget(PlatformControl)->text();
  return result;
}

void TjqCheckControlBase::DefineProperties() {
  TjqStdControl::DefineProperties();
  AddEnumProperty(QStringLiteral("Alignment"), QStringLiteral("taLeftJustify;taRightJustify"),
                  {0, 1});
  AddProperty(QStringLiteral("Checked"), pkBoolean);
  AddProperty(QStringLiteral("Caption"), pkText);
}

void TjqCheckControlBase::LoadFromStream(TStream& stream) {
  TjqStdControl::LoadFromStream(stream);
  SetAlignment(jqReadByte(stream));
  CheckWidget(PlatformControl)->setChecked(jqReadByte(stream) != 0);
  CheckWidget(PlatformControl)->setText(jqReadString(stream));
}

void TjqCheckControlBase::SaveToStream(TStream& stream) {
  TjqStdControl::SaveToStream(stream);
  jqWriteByte(stream, static_cast<quint8>(alignment_));
  jqWriteByte(stream, CheckWidget(PlatformControl)->isChecked() ? 1 : 0);
  jqWriteString(stream, CheckWidget(PlatformControl)->text());
}

void TjqCheckControlBase::WriteXMLElement(TStream& stream) {
  TjqStdControl::WriteXMLElement(stream);
  jqXMLWrite(
      stream,
      Attr(QStringLiteral("Caption"), jqStrToXML(CheckWidget(PlatformControl)->text())) +
          Attr(QStringLiteral("Alignment"), QString::number(alignment_)) +
          Attr(QStringLiteral("Checked"), BoolText(CheckWidget(PlatformControl)->isChecked())));
}

TjqCheckBoxControl::TjqCheckBoxControl() {
  CheckBox = new QCheckBox(ControlPocket());
  CheckBox->setText(QStringLiteral("CheckBox"));
  AttachControl(CheckBox);
  NameStem = QStringLiteral("CheckBox");
  Width = 97;
  Height = 17;
}

TjqCheckBoxControl::~TjqCheckBoxControl() { delete CheckBox; }

TjqRadioButtonControl::TjqRadioButtonControl() {
  RadioButton = new QRadioButton(ControlPocket());
  RadioButton->setText(QStringLiteral("RadioButton"));
  AttachControl(RadioButton);
  NameStem = QStringLiteral("RadioButton");
  Width = 113;
  Height = 17;
}

TjqRadioButtonControl::~TjqRadioButtonControl() { delete RadioButton; }

// ---- list box

TjqListBoxControl::TjqListBoxControl() {
  ListBox = new QListWidget(ControlPocket());
  AttachControl(ListBox);
  SetControlColor(clWindow);
  NameStem = QStringLiteral("ListBox");
  Width = 121;
  Height = 97;
}

TjqListBoxControl::~TjqListBoxControl() { delete ListBox; }

namespace {
void SetListItems(QListWidget* box, const QStringList& items) {
  box->clear();
  box->addItems(items);
}
void SetComboItems(QComboBox* box, const QStringList& items) {
  const QString text = box->currentText();
  box->clear();
  box->addItems(items);
  if (box->isEditable()) box->setEditText(text);
}
}  // namespace

void TjqListBoxControl::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqStdControl::SetPropValue(propertyName, value);
  if (AnsiUpperCase(propertyName) == u"ITEMINDEX") ListBox->setCurrentRow(value.AsInteger());
}

Variant TjqListBoxControl::GetPropValue(const QString& propertyName) {
  Variant result = TjqStdControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"ITEMINDEX") return ListBox->currentRow();
  if (name == u"ITEMS.COUNT") return ListBox->count();
  return result;
}

void TjqListBoxControl::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                                 const Variant& arg3, Variant& answer) {
  TjqStdControl::DoMethod(callName, arg1, arg2, arg3, answer);
  if (!answer.IsNull()) return;
  ListMethod(
      ListItems(ListBox), [this](const QStringList& after) { SetListItems(ListBox, after); },
      callName, QStringLiteral("ITEMS"), arg1, arg2, arg3, answer);
}

void TjqListBoxControl::DefineProperties() {
  TjqStdControl::DefineProperties();
  AddProperty(QStringLiteral("Items"), pkEditor | pkSingleSelection,
              [this](TObject*) { ItemsEditor(); });
  AddProperty(QStringLiteral("ItemIndex"), 0);
  AddProperty(QStringLiteral("Items.Count"), 0);
}

void TjqListBoxControl::ItemsEditor() {
  QString text = LinesText(ListItems(ListBox));
  if (!EditLines(*this, text)) return;
  TStringList lines;
  lines.SetText(text);
  ChangeObjects([&] { SetListItems(ListBox, lines.ToStringList()); });
}

void TjqListBoxControl::LoadFromStream(TStream& stream) {
  TjqStdControl::LoadFromStream(stream);
  TStringList items;
  jqReadMemo(stream, items);
  SetListItems(ListBox, items.ToStringList());
}

void TjqListBoxControl::SaveToStream(TStream& stream) {
  TjqStdControl::SaveToStream(stream);
  TStringList items;
  items.AddStrings(ListItems(ListBox));
  jqWriteMemo(stream, items);
}

void TjqListBoxControl::WriteXMLElement(TStream& stream) {
  TjqStdControl::WriteXMLElement(stream);
  jqXMLWrite(stream, Attr(QStringLiteral("Items.Text"), jqStrToXML(LinesText(ListItems(ListBox)))));
}

// ---- combo box

TjqComboBoxControl::TjqComboBoxControl() {
  auto* box = new StyledComboBox(ControlPocket());
  ComboBox = box;
  AttachControl(ComboBox);
  SetControlColor(clWindow);
  keyFilter_ = std::make_unique<ComboKeyFilter>(this);
  ComboBox->installEventFilter(keyFilter_.get());
  SetStyle(0);
  NameStem = QStringLiteral("ComboBox");
  Width = 145;
  Height = 21;
  SetConst("csDropDown", 0);
  SetConst("csDropDownList", 2);
  SetConst("csLookup", 3);
}

TjqComboBoxControl::~TjqComboBoxControl() { delete ComboBox; }

void TjqComboBoxControl::SetStyle(int style) {
  if (style < 0 || style > 4) throw Exception(QStringLiteral("Invalid property value"));
  style_ = style;
  // Drop-down and simple boxes have an edit part; the others choose from the list only.
  const bool editable = style <= 1;
  if (ComboBox->isEditable() != editable) {
    ComboBox->setEditable(editable);
    if (editable) ComboBox->lineEdit()->installEventFilter(keyFilter_.get());
  }
  // Only the owner-drawn styles draw their items themselves; the others show the whole text.
  auto* styled = static_cast<StyledComboBox*>(ComboBox);
  if (styled->OwnerDrawn != (style >= 3)) {
    styled->OwnerDrawn = style >= 3;
    QAbstractItemDelegate* old = ComboBox->itemDelegate();
    if (styled->OwnerDrawn)
      ComboBox->setItemDelegate(new LookupItemDelegate(ComboBox));
    else
      ComboBox->setItemDelegate(new QStyledItemDelegate(ComboBox));
    delete old;
  }
  ComboBox->update();
}

bool TjqComboBoxControl::ComboKeyDown(quint16 key) {
  if (style_ != 2 || (key != VK_DELETE && key != VK_BACK)) return false;
  ComboBox->setCurrentIndex(-1);
  return true;
}

void TjqComboBoxControl::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqStdControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"ITEMINDEX")
    ComboBox->setCurrentIndex(value.AsInteger());
  else if (name == u"STYLE")
    SetStyle(value.AsInteger());
}

Variant TjqComboBoxControl::GetPropValue(const QString& propertyName) {
  Variant result = TjqStdControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"ITEMINDEX") return ComboBox->currentIndex();
  if (name == u"ITEMS.COUNT") return ComboBox->count();
  if (name == u"STYLE") return style_;
  if (name == u"TEXT") {
    QString text = ComboBox->currentText();
    const int semicolon = text.indexOf(u';');
    // A lookup item "name;code" shows the name and reads as the code.
    if (style_ == 3 && semicolon >= 0) text = text.mid(semicolon + 1, 255).trimmed();
    return text;
  }
  return result;
}

void TjqComboBoxControl::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                                  const Variant& arg3, Variant& answer) {
  TjqStdControl::DoMethod(callName, arg1, arg2, arg3, answer);
  if (!answer.IsNull()) return;
  ListMethod(
      ComboItems(ComboBox), [this](const QStringList& after) { SetComboItems(ComboBox, after); },
      callName, QStringLiteral("ITEMS"), arg1, arg2, arg3, answer);
}

void TjqComboBoxControl::DefineProperties() {
  TjqStdControl::DefineProperties();
  AddProperty(QStringLiteral("Items"), pkEditor | pkSingleSelection,
              [this](TObject*) { ItemsEditor(); });
  AddProperty(QStringLiteral("ItemIndex"), 0);
  AddProperty(QStringLiteral("Items.Count"), 0);
  AddEnumProperty(QStringLiteral("Style"), QStringLiteral("csDropDown;csDropDownList;csLookup"),
                  {0, 2, 3});
  AddProperty(QStringLiteral("Text"), 0);
}

void TjqComboBoxControl::ItemsEditor() {
  QString text = LinesText(ComboItems(ComboBox));
  if (!EditLines(*this, text)) return;
  TStringList lines;
  lines.SetText(text);
  ChangeObjects([&] { SetComboItems(ComboBox, lines.ToStringList()); });
}

void TjqComboBoxControl::LoadFromStream(TStream& stream) {
  TjqStdControl::LoadFromStream(stream);
  TStringList items;
  jqReadMemo(stream, items);
  SetComboItems(ComboBox, items.ToStringList());
  const int v = jqViewVersion(*this);
  if (v <= 10) return;
  int style = jqReadByte(stream);
  // Files before version 21 stored the position in the list drop-down, drop-down list, lookup.
  if (v <= 20) style = style == 1 ? 2 : style == 2 ? 3 : 0;
  if (style > 4) style = 0;
  SetPropValue(QStringLiteral("STYLE"), style);
}

void TjqComboBoxControl::SaveToStream(TStream& stream) {
  SubVersion = 1;
  TjqStdControl::SaveToStream(stream);
  TStringList items;
  items.AddStrings(ComboItems(ComboBox));
  jqWriteMemo(stream, items);
  jqWriteByte(stream, static_cast<quint8>(style_));
}

void TjqComboBoxControl::WriteXMLElement(TStream& stream) {
  TjqStdControl::WriteXMLElement(stream);
  jqXMLWrite(stream,
             Attr(QStringLiteral("Items.Text"), jqStrToXML(LinesText(ComboItems(ComboBox)))) +
                 Attr(QStringLiteral("Style"), QString::number(style_)));
}

// ---- date edit

namespace {

constexpr quint16 kShift = 0x2000;
constexpr quint16 kCtrl = 0x4000;
constexpr quint16 kAlt = 0x8000;

}  // namespace

QString jqShortCutList() {
  QString list = jqLoadStr(55076);
  auto add = [&list](quint16 shortCut) { list += u';' + ShortCutToText(shortCut); };
  for (quint16 c = 'A'; c <= 'Z'; ++c) add(kCtrl | c);
  for (quint16 prefix : {quint16(0), kCtrl, kShift, quint16(kShift | kCtrl)})
    for (quint16 f = VK_F1; f <= VK_F12; ++f) add(prefix | f);
  add(VK_INSERT);
  add(kShift | VK_INSERT);
  add(kCtrl | VK_INSERT);
  add(VK_DELETE);
  add(kShift | VK_DELETE);
  add(kCtrl | VK_DELETE);
  add(kAlt | VK_BACK);
  add(kShift | kAlt | VK_BACK);
  return list;
}

TjqDateEditControl::TjqDateEditControl() {
  DateEdit = new TDateEdit(nullptr, ControlPocket());
  DateEdit->SetButtonWidth(19);
  AttachControl(DateEdit);
  DateEdit->OnButtonClick = [this](TObject*) { ControlClick(); };
  SetControlColor(clWindow);
  NameStem = QStringLiteral("DateEdit");
  Width = 145;
  Height = 21;
  SetConst("swMon", 1);
  SetConst("swSun", 0);
  SetConst("dyDefault", 0);
  SetConst("dyFour", 1);
  SetConst("dyTwo", 2);
}

TjqDateEditControl::~TjqDateEditControl() { delete DateEdit; }

void TjqDateEditControl::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqStdControl::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"DATE")
    SetDate(value);
  else if (name == u"CLICKKEY")
    DateEdit->SetClickKey(TextToShortCut(value.AsString()));
  else if (name == u"STARTOFWEEK")
    DateEdit->SetStartOfWeek(static_cast<TDayOfWeekName>(value.AsInteger() == 1 ? Mon : Sun));
  else if (name == u"YEARDIGITS")
    DateEdit->SetYearDigits(static_cast<TYearDigits>(std::clamp(value.AsInteger(), 0, 2)));
  else if (name == u"TEXT")
    DateEdit->setText(value.AsString());
}

void TjqDateEditControl::SetDate(const Variant& value) {
  // An empty text (the inspector's row cleared, a script's '') empties the edit.
  if (value.IsNull() || (value.VarType() == varString && value.AsString().trimmed().isEmpty())) {
    DateEdit->SetDate(EmptyDate);
    return;
  }
  TDateTime date = EmptyDate;
  try {
    date = value.AsDateTime();
  } catch (const Exception&) {
    throw EConvertError(NoDateMessage(value.AsString()));
  }
  DateEdit->SetDate(date);
}

QString TjqDateEditControl::NoDateMessage(const QString& text) const {
  return QStringLiteral("\"%1\" не является датой; дата вводится как %2.")
      .arg(text.trimmed(), DateToStr(Date()));
}

void TjqDateEditControl::BeforePageShown() {
  // The user hears of a date that does not exist on leaving the edit, naming it.
  DateEdit->SetCheckOnExit(true);
  DateEdit->InvalidDateMessage = [this](const QString& text) {
    toldOnLeaving_ = !checkingInput_;
    return QStringLiteral("%1: %2").arg(Name, NoDateMessage(text));
  };
  toldOnLeaving_ = false;
  DateEdit->OnKeyDown = [this](TObject*, quint16&, TShiftState) { toldOnLeaving_ = false; };
}

void TjqDateEditControl::CheckInput() {
  if (!DateEdit->isVisible() || !DateEdit->isEnabled()) return;
  const TjqScopedValue<bool> checking(checkingInput_, true);
  // A click on the page's OK takes the focus from the edit first, which told the user already:
  // the page stays open without telling it twice. A key pressed in the edit since asks anew.
  if (std::exchange(toldOnLeaving_, false)) {
    try {
      DateEdit->ValidateText();
    } catch (const EConvertError&) {
      throw EAbort(QString());
    }
    return;
  }
  DateEdit->ValidateText();
}

Variant TjqDateEditControl::GetPropValue(const QString& propertyName) {
  Variant result = TjqStdControl::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"DATE") {
    // An empty edit has no date; the empty date would print as the base date.
    const TDateTime date = DateEdit->GetDate();
    return date == EmptyDate ? Variant(QString()) : Variant::FromDate(date);
  }
  if (name == u"CLICKKEY") return ShortCutToText(DateEdit->ClickKey());
  if (name == u"STARTOFWEEK") return DateEdit->StartOfWeek() == Mon ? 1 : 0;
  if (name == u"YEARDIGITS") return static_cast<int>(DateEdit->YearDigits());
  if (name == u"TEXT") return DateEdit->text();
  return result;
}

void TjqDateEditControl::DefineProperties() {
  TjqStdControl::DefineProperties();
  // Listed so that the author can give the edit the date it shows first.
  AddProperty(QStringLiteral("Date"), pkText);
  AddEnumProperty(QStringLiteral("ClickKey"), jqShortCutList(), {Variant::Null()});
  AddEnumProperty(QStringLiteral("StartOfWeek"), QStringLiteral("swMon;swSun"), {1, 0});
  AddEnumProperty(QStringLiteral("YearDigits"), QStringLiteral("dyDefault;dyFour;dyTwo"),
                  {0, 1, 2});
  AddProperty(QStringLiteral("Text"), 0);
}

void TjqDateEditControl::LoadFromStream(TStream& stream) {
  TjqStdControl::LoadFromStream(stream);
  SetPropValue(QStringLiteral("STARTOFWEEK"), static_cast<int>(jqReadByte(stream)));
  SetPropValue(QStringLiteral("YEARDIGITS"), static_cast<int>(jqReadByte(stream)));
  const int v = jqViewVersion(*this);
  if (v > 20)
    DateEdit->SetClickKey(jqReadWord(stream));
  else if (v > 10)
    DateEdit->SetClickKey(jqReadByte(stream));
  if (v > 21) DateEdit->SetDate(stream.ReadDouble());
}

void TjqDateEditControl::SaveToStream(TStream& stream) {
  // Version 21 keeps the modifiers: the key byte first, where older readers look for it.
  // Version 22 adds the date the author gave the edit, after all that older readers read (they
  // pass over it by the object's end position); an edit without a date stays at 21.
  const TDateTime date = DateEdit->GetDate();
  SubVersion = date == EmptyDate ? 1 : 2;
  TjqStdControl::SaveToStream(stream);
  jqWriteByte(stream, static_cast<quint8>(GetPropValue(QStringLiteral("STARTOFWEEK")).AsInteger()));
  jqWriteByte(stream, static_cast<quint8>(GetPropValue(QStringLiteral("YEARDIGITS")).AsInteger()));
  jqWriteWord(stream, DateEdit->ClickKey());
  if (date != EmptyDate) stream.WriteDouble(date);
}

}  // namespace quarnel
