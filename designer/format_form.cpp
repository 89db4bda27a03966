#include "designer/format_form.h"

#include <QEvent>
#include <QTimer>
#include <algorithm>

#include "designer/dialog_buttons.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "platform/rtl/codepages.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, int w) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(x, y, w, 21);
  return e;
}

QLabel* Label(QWidget* parent, const char* name, int text, int x, int y, QWidget* buddy) {
  auto* l = new QLabel(jqLoadStr(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setBuddy(buddy);
  // One line high, as wide as its text: it ends before the next row's edit begins.
  l->setGeometry(x, y, l->sizeHint().width(), 16);
  return l;
}

}  // namespace

TjqFmtForm::TjqFmtForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqFmtForm"));
  SetCaption(jqLoadStr(53420));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(276, 217);
  GroupBox2 = new QGroupBox(this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(4, 4, 268, 177);
  CatLB = new QListWidget(GroupBox2);
  CatLB->setObjectName(QStringLiteral("CatLB"));
  CatLB->setGeometry(8, 12, 105, 89);
  TypeLB = new QListWidget(GroupBox2);
  TypeLB->setObjectName(QStringLiteral("TypeLB"));
  TypeLB->setGeometry(120, 12, 141, 89);
  DecEdit = Edit(GroupBox2, "DecEdit", 132, 108, 41);
  SplEdit = Edit(GroupBox2, "SplEdit", 132, 132, 41);
  SplEdit->setMaxLength(1);
  FormatEdit = Edit(GroupBox2, "FormatEdit", 120, 152, 141);
  Label1 = Label(GroupBox2, "Label1", 53422, 8, 112, DecEdit);
  Label2 = Label(GroupBox2, "Label2", 53423, 8, 136, SplEdit);
  Label3 = Label(GroupBox2, "Label3", 53424, 8, 156, FormatEdit);
  // The edits stand right of the widest label, whatever font the desktop gives the labels.
  const int editLeft = std::max({132, Label1->width() + 16, Label2->width() + 16});
  for (QLineEdit* edit : {DecEdit, SplEdit}) edit->move(editLeft, edit->y());
  Button1 = jqOkButton(this, "Button1", 116, 188);
  Button2 = jqCancelButton(this, "Button2", 196, 188);
  connect(CatLB, &QListWidget::itemClicked, this, [this] { CatLBClick(); });
  connect(TypeLB, &QListWidget::currentRowChanged, this, [this] { TypeLBClick(); });
  SplEdit->installEventFilter(this);
  OnShow = [this](TObject*) { FormActivate(); };
  OnHide = [this](TObject*) { FormDeactivate(); };
  OnCloseQuery = [this](TObject*, bool& canClose) { FormCloseQuery(canClose); };
}

bool TjqFmtForm::eventFilter(QObject* watched, QEvent* event) {
  // Entering the separator edit selects its character, so that typing replaces it.
  if (watched == SplEdit && event->type() == QEvent::FocusIn) {
    QTimer::singleShot(0, SplEdit, [this] { SplEdit->selectAll(); });
  }
  return TForm::eventFilter(watched, event);
}

void TjqFmtForm::FormActivate() {
  CatLB->clear();
  for (int id = 55130; id <= 55134; ++id) CatLB->addItem(jqLoadStr(id));
  CatLB->setCurrentRow(std::min(4, (Format >> 24) & 0x0F));
  CatLBClick();
  const int subtype = (Format >> 16) & 0xFF;
  if (subtype < TypeLB->count()) TypeLB->setCurrentRow(subtype);
  UpdateEdits();
}

void TjqFmtForm::CatLBClick() {
  const int category = std::max(0, CatLB->currentRow());
  const QSignalBlocker block(TypeLB);
  TypeLB->clear();
  for (int subtype = 0; subtype < 5; ++subtype) {
    const QString text = jqLoadStr(55150 + 5 * category + subtype);
    if (!text.isEmpty()) TypeLB->addItem(text);
  }
  TypeLB->setCurrentRow(0);
  UpdateEdits();
}

void TjqFmtForm::TypeLBClick() { UpdateEdits(); }

void TjqFmtForm::UpdateEdits() {
  const bool number = CatLB->currentRow() == 1;
  jqEnableControls({DecEdit, SplEdit, Label1, Label2}, number);
  if (number) {
    DecEdit->setText(QString::number((Format >> 8) & 0xFF));
    // The code keeps the separator as a byte of the report's code page, as the build reads it;
    // a code without one shows an empty edit (the build then prints the locale's comma).
    const auto separator = static_cast<unsigned char>(Format & 0xFF);
    SplEdit->setText(separator ? QString(CodePageToChar(TCodePage::Cp1251, separator)) : QString());
  } else {
    DecEdit->clear();
    SplEdit->clear();
  }
  const bool other = TypeLB->currentRow() == 4;
  jqEnableControls({FormatEdit, Label3}, other);
  if (other) {
    FormatEdit->setText(FormatStr);
  } else {
    FormatEdit->clear();
  }
}

int TjqFmtForm::Separator() const {
  if (SplEdit->text().isEmpty()) return ',';
  const int byte = CharToCodePage(TCodePage::Cp1251, SplEdit->text()[0].unicode());
  return byte > 0 ? byte : -1;
}

int TjqFmtForm::Decimals(bool* valid) const {
  bool ok = false;
  const int value = DecEdit->text().trimmed().toInt(&ok);
  // Empty or not a number means 0, as before; only numbers outside the byte are refused.
  if (valid) *valid = !ok || (value >= 0 && value <= 255);
  return ok ? value : 0;
}

void TjqFmtForm::FormCloseQuery(bool& canClose) {
  if (ModalResult() != mrOk) return;
  bool valid = true;
  Decimals(&valid);
  if (!valid) {
    canClose = false;
    QString field = jqLoadStr(53422);
    field.remove(QLatin1Char('&'));
    ShowMessage(QStringLiteral("Поле «%1»: допустимо число от 0 до 255.").arg(field));
    DecEdit->setFocus();
    DecEdit->selectAll();
    return;
  }
  // The separator is kept as one byte of the report's code page: a character it lacks would
  // print as another one.
  if (Separator() >= 0) return;
  canClose = false;
  QString field = jqLoadStr(53423);
  field.remove(QLatin1Char('&'));
  ShowMessage(QStringLiteral("Поле «%1»: знак «%2» нельзя сохранить в формате, выберите другой "
                             "(например «,» или «.»).")
                  .arg(field, SplEdit->text()));
  SplEdit->setFocus();
  SplEdit->selectAll();
}

void TjqFmtForm::FormDeactivate() {
  if (ModalResult() != mrOk) return;
  const int separator = std::max(0, Separator());
  Format = (std::max(0, CatLB->currentRow()) << 24) + (std::max(0, TypeLB->currentRow()) << 16) +
           (Decimals(nullptr) << 8) + separator;
  if (FormatEdit->isEnabled()) FormatStr = FormatEdit->text();
}

bool jqEditDisplayFormat(qint32& format, QString& formatStr) {
  TjqFmtForm form;
  form.Format = format;
  form.FormatStr = formatStr;
  if (form.ShowModal() != mrOk) return false;
  format = form.Format;
  formatStr = form.FormatStr;
  return true;
}

}  // namespace quarnel
