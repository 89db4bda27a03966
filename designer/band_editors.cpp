#include "designer/band_editors.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <iterator>
#include <limits>

#include "designer/combo_edit.h"
#include "designer/designer_state.h"
#include "designer/dialog_buttons.h"
#include "designer/dictionary_lists.h"
#include "designer/text_editor_glyphs.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/model/string_table.h"
#include "engine/views/band_view.h"
#include "platform/rtl/strings.h"

namespace quarnel {

namespace {

bool StartsWithCount(const QString& text) {
  return !text.isEmpty() && text[0] >= QLatin1Char('1') && text[0] <= QLatin1Char('9');
}

// Whether a band can walk the data set: a database data set with nothing to walk, or a user data
// set that no handler or count drives (as the program's own holder keeps them), is no choice.
bool IsUsableBandSource(const TObject* object) {
  if (const auto* db = dynamic_cast<const TjqDBDataSet*>(object))
    return db->DataSet() != nullptr || db->DataSource() != nullptr;
  if (const auto* user = dynamic_cast<const TjqUserDataset*>(object))
    return user->OnFirst || user->OnNext || user->OnCheckEOF || user->RangeEnd == reCount;
  return true;
}

}  // namespace

QStringList jqBandSourceRows() {
  QStringList rows{jqLoadStr(55076), jqLoadStr(55333)};
  if (TjqDataDictionary* dictionary = jqCurDictionary()) {
    TStringList list;
    dictionary->GetBandDatasourceList(list);
    for (int i = 0; i < list.Count(); ++i)
      if (IsUsableBandSource(list.GetObject(i))) rows << list[i];
  }
  return rows;
}

int jqBandSourceRow(const QStringList& rows, const QString& text, QString& count) {
  if (StartsWithCount(text)) {
    count = text;
    return 1;
  }
  TjqDataDictionary* dictionary = jqCurDictionary();
  const QString alias = dictionary ? dictionary->GetAliasName(text) : text;
  const int row = rows.indexOf(alias);
  return row >= 2 ? row : 0;
}

QString jqBandSourceText(const QStringList& rows, int row, const QString& count) {
  if (row == 1) return count;
  const QString text = rows.value(std::max(row, 0));
  TjqDataDictionary* dictionary = jqCurDictionary();
  return dictionary ? dictionary->GetRealDataSourceName(text) : text;
}

bool jqIsCrossListable(int bandType) {
  return !(bandType <= 3 || bandType == btOverlay || (bandType >= 18 && bandType <= 20));
}

// ---- data band

TjqBandEditorForm::TjqBandEditorForm(TComponent* owner, QWidget* parent)
    : TjqObjEditorForm(owner, parent) {
  jqSetupDialog(this, "jqBandEditorForm", 53480, 221, 253);
  LB1 = new QListWidget(this);
  LB1->setObjectName(QStringLiteral("LB1"));
  LB1->setGeometry(8, 8, 205, 161);
  jqSetListGlyph(LB1, QStringLiteral("DataSet"), true);
  Label2 = new QLabel(jqLoadStr(53482), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(8, 180, 124, 16);
  Edit1 = new QLineEdit(QStringLiteral("1"), this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(136, 176, 77, 21);
  Label2->setBuddy(Edit1);
  Button1 = jqOkButton(this, "Button1", 56, 220);
  Button2 = jqCancelButton(this, "Button2", 138, 220);
  connect(LB1, &QListWidget::currentRowChanged, this, [this] { RowChosen(); });
  connect(LB1, &QListWidget::itemDoubleClicked, this, [this] { SetModalResult(mrOk); });
  // A record count that is no whole number would be read as a data set's name.
  OnCloseQuery = [this](TObject*, bool& canClose) {
    if (ModalResult() == mrOk && LB1->currentRow() == 1 &&
        !jqWholeNumberIn(Edit1, 0, std::numeric_limits<int>::max()))
      canClose = jqRefuseValue(this, Edit1, Label2, QStringLiteral("целым числом не меньше 0"));
  };
}

void TjqBandEditorForm::RowChosen() {
  const bool virtualRow = LB1->currentRow() == 1;
  Label2->setEnabled(virtualRow);
  Edit1->setEnabled(virtualRow);
}

int TjqBandEditorForm::ShowEditor(TjqView* view) {
  rows_ = jqBandSourceRows();
  LB1->clear();
  LB1->addItems(rows_);
  QString count = Edit1->text();
  LB1->setCurrentRow(jqBandSourceRow(rows_, view->FormatStr, count));
  Edit1->setText(count);
  RowChosen();
  const int result = ShowModal();
  if (result == mrOk) {
    if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
    view->FormatStr = jqBandSourceText(rows_, LB1->currentRow(), Edit1->text());
  }
  return result;
}

// ---- cross data band

TjqVBandEditorForm::TjqVBandEditorForm(TComponent* owner, QWidget* parent)
    : TjqObjEditorForm(owner, parent) {
  jqSetupDialog(this, "jqVBandEditorForm", 53485, 341, 221);
  GroupBox1 = new QGroupBox(jqLoadStr(53486), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(4, 4, 165, 177);
  LB1 = new QListWidget(GroupBox1);
  LB1->setObjectName(QStringLiteral("LB1"));
  LB1->setGeometry(8, 16, 149, 153);
  jqSetListGlyph(LB1, QStringLiteral("Band"));
  GroupBox2 = new QGroupBox(jqLoadStr(53487), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(172, 4, 165, 177);
  CB1 = new QComboBox(GroupBox2);
  CB1->setObjectName(QStringLiteral("CB1"));
  CB1->setGeometry(8, 16, 149, 22);
  CB1->setItemDelegate(
      new TjqGlyphItemDelegate(jqTextEditorGlyph(QStringLiteral("DataSet")), CB1, true));
  Label1 = new QLabel(jqLoadStr(53488), GroupBox2);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 48, 149, 16);
  Edit1 = new QLineEdit(GroupBox2);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(8, 66, 149, 21);
  Label1->setBuddy(Edit1);
  Button1 = jqOkButton(this, "Button1", 176, 188);
  Button2 = jqCancelButton(this, "Button2", 258, 188);
  connect(LB1, &QListWidget::currentRowChanged, this, [this] { BandChosen(); });
  connect(CB1, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this] { SourceChosen(); });
  connect(Edit1, &QLineEdit::editingFinished, this, [this] { StoreValue(); });
  OnCloseQuery = [this](TObject*, bool& canClose) {
    if (ModalResult() == mrOk && CB1->currentIndex() == 1 &&
        !jqWholeNumberIn(Edit1, 0, std::numeric_limits<int>::max()))
      canClose = jqRefuseValue(this, Edit1, Label1, QStringLiteral("целым числом не меньше 0"));
  };
}

void TjqVBandEditorForm::SourceChosen() {
  const bool virtualRow = CB1->currentIndex() == 1;
  Label1->setEnabled(virtualRow);
  Edit1->setEnabled(virtualRow);
  StoreValue();
}

void TjqVBandEditorForm::StoreValue() {
  if (current_ < 0 || current_ >= int(values_.size())) return;
  values_[current_].second = jqBandSourceText(rows_, CB1->currentIndex(), Edit1->text());
}

void TjqVBandEditorForm::BandChosen() {
  StoreValue();
  current_ = -1;  // no store while the controls are set
  const int row = LB1->currentRow();
  if (row < 0 || row >= int(values_.size())) return;
  QString count;
  const int source = jqBandSourceRow(rows_, values_[row].second, count);
  CB1->setCurrentIndex(source);
  if (source == 1) Edit1->setText(count);
  const bool virtualRow = source == 1;
  Label1->setEnabled(virtualRow);
  Edit1->setEnabled(virtualRow);
  current_ = row;
}

int TjqVBandEditorForm::ShowEditor(TjqView* view) {
  const QString text = view->FormatStr;
  const QString upper = text.toUpper();
  values_.clear();
  LB1->clear();
  TjqPage* page = jqCurrentDesigner ? jqCurrentDesigner->EditedPage : nullptr;
  if (page) {
    for (TjqView* object : page->ObjectPointers()) {
      auto* band = dynamic_cast<TjqBandView*>(object);
      if (!band || !jqIsCrossListable(band->GetBandType())) continue;
      // Whole entries only: the name at the start of the text or right after a ";".
      const QString key = band->Name.toUpper() + QLatin1Char('=');
      int at = upper.startsWith(key) ? 0 : -1;
      if (at < 0) {
        const int after = upper.indexOf(QLatin1Char(';') + key);
        if (after >= 0) at = after + 1;
      }
      QString value;
      if (at >= 0) {
        const int start = at + key.size();
        const int end = text.indexOf(QLatin1Char(';'), start);
        value = text.mid(start, end < 0 ? -1 : end - start);
      } else if (!text.contains(QLatin1Char(';'))) {
        value = text;
      } else {
        value = QStringLiteral("0");
      }
      values_.emplace_back(band->Name, value);
      LB1->addItem(band->Name + QStringLiteral(": ") + jqBandCaption(band->GetBandType()));
    }
  }
  if (values_.empty()) return mrCancel;
  rows_ = jqBandSourceRows();
  current_ = -1;
  CB1->clear();
  CB1->addItems(rows_);
  LB1->setCurrentRow(0);
  BandChosen();
  const int result = ShowModal();
  if (result == mrOk) {
    StoreValue();
    if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
    QString stored;
    for (const auto& [name, value] : values_) stored += name + QLatin1Char('=') + value + u';';
    view->FormatStr = stored;
  }
  return result;
}

// ---- band type chooser

QString jqBandCaption(int bandType) {
  static const char16_t* const captions[] = {
      u"Заголовок отчета",
      u"Подвал отчета",
      u"Заголовок страницы",
      u"Подвал страницы",
      u"Заголовок первого уровня",
      u"Данные первого уровня",
      u"Подвал первого уровня",
      u"Заголовок второго уровня",
      u"Данные второго уровня",
      u"Подвал второго уровня",
      u"Заголовок третьего уровня",
      u"Данные третьего уровня",
      u"Подвал третьего уровня",
      u"Оверлей",
      u"Заголовок колонки",
      u"Подвал колонки",
      u"Заголовок группы",
      u"Подвал группы",
      u"Кросс-заголовок",
      u"Кросс-данные",
      u"Кросс-подвал",
      u"Дочерняя секция",
  };
  static_assert(std::size(captions) == 22);
  if (bandType < 0 || bandType >= int(std::size(captions))) return jqBandNames[22];
  return QString::fromUtf16(captions[bandType]);
}

TjqBandTypesForm::TjqBandTypesForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  jqSetupDialog(this, "jqBandTypesForm", 0, 200, 100);
  GB1 = new QGroupBox(this);
  GB1->setObjectName(QStringLiteral("GB1"));
  Button1 = jqOkButton(this, "Button1", 0, 0);
  Button2 = jqCancelButton(this, "Button2", 0, 0);
}

void TjqBandTypesForm::showEvent(QShowEvent* event) {
  Prepare();
  TForm::showEvent(event);
}

void TjqBandTypesForm::Prepare() {
  if (prepared_) return;
  prepared_ = true;
  SetCaption(jqLoadStr(53510));
  GB1->setTitle(jqLoadStr(53511));
  // Each button is as wide as its caption with the style's mark before it; the columns as wide
  // as their widest button.
  auto* group = new QButtonGroup(this);
  int w = 0;
  for (int i = 0; i < 22; ++i) {
    auto* button = new QRadioButton(jqBandCaption(i), GB1);
    button->setProperty("Tag", i);
    w = std::max(w, button->sizeHint().width());
    const bool many = (i >= 4 && i <= 12) || i == 16 || i == 17 || i == 21;
    bool enabled = many || !jqPageHasBandType(i);
    if (ForSubReportPage && (i <= 3 || (i >= 14 && i <= 17))) enabled = false;
    button->setEnabled(enabled);
    group->addButton(button, i);
    connect(button, &QRadioButton::clicked, this, [this, i] { ChosenType = i; });
    // Made while the dialog shows (when nobody prepared it before), a button shows only when
    // told to.
    button->show();
    Buttons.push_back(button);
  }
  for (int i = 0; i < 22; ++i) {
    const int x = i <= 10 ? 12 : w + 42;
    const int y = i <= 10 ? 20 * i + 20 : 20 * i - 200;
    const QSize hint = Buttons[size_t(i)]->sizeHint();
    Buttons[size_t(i)]->setGeometry(x, y, hint.width(), std::max(17, hint.height()));
  }
  const int left = 8;
  GB1->setGeometry(left, 4, 2 * w + 54, 20 * 11 + 30);
  const int clientWidth = GB1->width() + 2 * left;
  SetClientSize(clientWidth, GB1->geometry().bottom() + 44);
  Button1->move(clientWidth - Button1->width() - Button2->width() - 10,
                GB1->geometry().bottom() + 10);
  Button2->move(clientWidth - Button1->width() - 5, GB1->geometry().bottom() + 10);
  for (QRadioButton* button : Buttons)
    if (button->isEnabled()) {
      button->setChecked(true);
      ChosenType = button->property("Tag").toInt();
      break;
    }
}

// ---- group header

TjqGroupEditorForm::TjqGroupEditorForm(TComponent* owner, QWidget* parent)
    : TjqObjEditorForm(owner, parent) {
  jqSetupDialog(this, "jqGroupEditorForm", 53490, 285, 89);
  GB1 = new QGroupBox(jqLoadStr(53491), this);
  GB1->setObjectName(QStringLiteral("GB1"));
  GB1->setGeometry(4, 0, 277, 49);
  Edit1 = new TjqComboEdit(this, GB1);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(8, 16, 261, 21);
  Edit1->SetButtonHint(jqLoadStr(53492));
  jqSetTextEditorGlyph(Edit1->Button(), QStringLiteral("InsDBBtn"));
  Edit1->OnButtonClick = [this](TObject*) { PickExpression(); };
  Button1 = jqOkButton(this, "Button1", 124, 58);
  Button2 = jqCancelButton(this, "Button2", 206, 58);
}

void TjqGroupEditorForm::PickExpression() {
  if (!jqCurrentDesigner) return;
  const QString expression = jqCurrentDesigner->PickExpression();
  if (!expression.isEmpty()) Edit1->Edit()->setText(expression);
}

int TjqGroupEditorForm::EditCondition(TjqView* view) {
  Edit1->Edit()->setText(view->FormatStr);
  const int result = ShowModal();
  if (result == mrOk) {
    if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
    view->FormatStr = Edit1->Edit()->text();
  }
  return result;
}

}  // namespace quarnel
