#include "designer/dict_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

#include "designer/combo_edit.h"
#include "designer/designer_bitmaps.h"
#include "designer/dialog_buttons.h"
#include "designer/expression_builder.h"
#include "designer/speed_button.h"
#include "designer/text_editor_glyphs.h"
#include "designer/vared_form.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/script/parser.h"
#include "platform/db/dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/control.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

constexpr int kImageRole = Qt::UserRole;
// The name behind a node: the entry name of a category (with its leading blank) or variable,
// the bare name of a data set, field or report data set.
constexpr int kNameRole = Qt::UserRole + 1;
// The alias a node shows between "{" and "}".
constexpr int kAliasRole = Qt::UserRole + 2;

// Numbered names of new categories and variables run up to this.
constexpr int kMaxNameNumber = 1000;

const char* const kSystemNames[] = {"PAGE#",        "DATE",    "TIME",     "LINE#",
                                    "LINETHROUGH#", "COLUMN#", "CURRENT#", "TOTALPAGES"};
constexpr int kSystemCaptions[] = {55110, 55112, 55113, 55114, 55115, 55116, 55117, 55118};

QString NoneText() { return QStringLiteral("[Нет]"); }

QString NodeText(const QString& name, const QString& alias) {
  return alias.isEmpty() ? name : name + QStringLiteral(" {") + alias + QLatin1Char('}');
}

QString ValueText(const TjqVariables& list, const QString& name) {
  const Variant* value = list.FindVariable(name);
  return value && !value->IsNull() ? value->AsString() : QString();
}

// The glyphs this dialog adds to the text editors' set.
QImage DictGlyph(int image) {
  switch (image) {
    case TjqDictForm::imDataSet:
      return jqTextEditorGlyph(QStringLiteral("DataSet"));
    case TjqDictForm::imField:
      return jqTextEditorGlyph(QStringLiteral("Field"));
    case TjqDictForm::imCategory:
      return jqTextEditorGlyph(QStringLiteral("Category"));
    case TjqDictForm::imVariable:
      return jqTextEditorGlyph(QStringLiteral("Variable"));
    case TjqDictForm::imExcludedField:
      return jqPaintToolGlyph([](QPainter& p) {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(1, 5, 13, 5);
        p.fillRect(2, 6, 4, 4, QColor(0, 0, 128));
        p.setPen(QPen(QColor(192, 0, 0), 2));
        p.drawLine(4, 2, 12, 13);
        p.drawLine(12, 2, 4, 13);
      });
    case TjqDictForm::imSystemVariable:
      return jqPaintToolGlyph([](QPainter& p) {
        p.setPen(Qt::black);
        p.setBrush(QColor(192, 192, 192));
        p.drawEllipse(2, 2, 11, 11);
        p.setPen(QColor(0, 0, 128));
        p.drawLine(7, 4, 7, 8);
        p.drawLine(7, 8, 10, 10);
      });
    case TjqDictForm::imBandSource:
      return jqPaintToolGlyph([](QPainter& p) {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(1, 2, 13, 11);
        p.fillRect(2, 3, 12, 3, QColor(0, 128, 128));
        p.setPen(QColor(0, 128, 128));
        for (int y = 8; y < 13; y += 2) p.drawLine(3, y, 12, y);
      });
    default:
      return QImage();
  }
}

QIcon DictIcon(int image) {
  const QImage glyph = DictGlyph(image);
  return glyph.isNull() ? QIcon() : QIcon(QPixmap::fromImage(jqTransparentGlyph(glyph)));
}

// Tool-button glyphs of the variables page.
QImage ButtonGlyph(const QString& name) {
  return jqPaintToolGlyph([name](QPainter& p) {
    p.setPen(Qt::black);
    if (name == u"NewCategoryBtn" || name == u"NewVarBtn") {
      p.drawImage(
          0, 0,
          DictGlyph(name == u"NewCategoryBtn" ? TjqDictForm::imCategory : TjqDictForm::imVariable));
      p.setPen(QColor(192, 0, 0));
      p.drawLine(12, 0, 12, 6);
      p.drawLine(9, 3, 15, 3);
    } else if (name == u"EditBtn") {
      p.setBrush(QColor(255, 255, 0));
      p.drawPolygon(
          QPolygon({QPoint(3, 13), QPoint(4, 10), QPoint(12, 2), QPoint(14, 4), QPoint(6, 12)}));
    } else if (name == u"DelBtn") {
      p.setPen(QPen(QColor(128, 0, 0), 2));
      p.drawLine(3, 3, 12, 12);
      p.drawLine(12, 3, 3, 12);
    } else {
      p.setBrush(Qt::white);
      p.drawRect(2, 1, 11, 14);
      p.setPen(QColor(0, 0, 128));
      for (int y = 4; y <= 12; y += 3) p.drawLine(4, y, 11, y);
    }
  });
}

QTreeWidgetItem* NewNode(QTreeWidgetItem* parent, const QString& text, int image,
                         const QString& name) {
  auto* node = new QTreeWidgetItem(parent, QStringList(text));
  node->setData(0, kImageRole, image);
  node->setData(0, kNameRole, name);
  node->setIcon(0, DictIcon(image));
  return node;
}

void DeleteChildren(QTreeWidgetItem* node) { qDeleteAll(node->takeChildren()); }

// A page's list and tree drag their items with the name of the widget they come from, so that
// a drop knows what to move.
class TDragList final : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
    QMimeData* data = QListWidget::mimeData(items);
    if (data) data->setData(TjqDictForm::DragFormat(), objectName().toUtf8());
    return data;
  }
};

class TDragTree final : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
    QMimeData* data = QTreeWidget::mimeData(items);
    if (data) data->setData(TjqDictForm::DragFormat(), objectName().toUtf8());
    return data;
  }
};

QTreeWidget* NewTree(QWidget* parent, const char* name, int x, int y, int w, int h) {
  QTreeWidget* tree =
      std::string_view(name) == "VarTree" ? new QTreeWidget(parent) : new TDragTree(parent);
  tree->setObjectName(QString::fromLatin1(name));
  tree->setGeometry(x, y, w, h);
  tree->setHeaderHidden(true);
  tree->setIconSize(QSize(16, 16));
  return tree;
}

QListWidget* NewDataSetList(QWidget* parent, const char* name, const QImage& glyph) {
  auto* list = new TDragList(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setGeometry(5, 25, 210, 228);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setUniformItemSizes(true);
  list->setItemDelegate(new TjqGlyphItemDelegate(glyph, list));
  list->setDragEnabled(true);
  list->setDragDropMode(QAbstractItemView::DragOnly);
  return list;
}

// Adds a name to a data-set list at its place in the list's order (letter case ignored).
void AddSorted(QListWidget* list, const QString& name) {
  int row = 0;
  while (row < list->count() && AnsiCompareText(list->item(row)->text(), name) <= 0) ++row;
  list->insertItem(row, name);
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(x, y);
  label->adjustSize();
  return label;
}

TjqSpeedButton* NewButton(TForm* form, QWidget* parent, const QString& name, int x, int y,
                          int size) {
  auto* b = new TjqSpeedButton(form, parent);
  b->SetName(name);
  b->SetBounds(x, y, size, size);
  return b;
}

// The underlying name of a field that a data set's field list shows: the entry of realDataSet
// whose alias the text is, else the text itself.
QString RealFieldName(const TjqDataDictionary& dictionary, const QString& realDataSet,
                      const QString& shown) {
  const QString prefix = realDataSet + QLatin1Char('.');
  const TjqVariables& aliases = dictionary.FieldAliasList;
  for (int i = 0; i < aliases.Count(); ++i) {
    const QString key = aliases.GetName(i);
    if (key.startsWith(prefix, Qt::CaseInsensitive) &&
        AnsiSameText(aliases.GetValue(i).AsString(), shown))
      return key.mid(prefix.size());
  }
  return shown;
}

// Edits the variable-tree names in place; the form may refuse the new text.
class TNodeEditDelegate final : public QStyledItemDelegate {
 public:
  TNodeEditDelegate(std::function<bool(QTreeWidgetItem*, const QString&)> accept, QTreeWidget* tree)
      : QStyledItemDelegate(tree), accept_(std::move(accept)), tree_(tree) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    ++openEditors;
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    --openEditors;
    QStyledItemDelegate::destroyEditor(editor, index);
  }

  mutable int openEditors = 0;

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    QTreeWidgetItem* node = tree_->itemFromIndex(index);
    if (!edit || !node) return;
    // Read first: the form's own changes to the node refresh the editor from the model.
    const QString text = edit->text();
    bool accepted = false;
    GuardEvent([&] { accepted = accept_(node, text); });
    if (accepted) model->setData(index, text, Qt::EditRole);
  }

 private:
  std::function<bool(QTreeWidgetItem*, const QString&)> accept_;
  QTreeWidget* tree_;
};

TComponent* OwnerOf(TjqReport* report) {
  return report && jqModelLinks.ReportOwner ? jqModelLinks.ReportOwner(report) : nullptr;
}

}  // namespace

// ---- creation

TjqDictForm::TjqDictForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  jqSetupDialog(this, "jqDictForm", 0, 489, 401);
  SetCaption(QStringLiteral("Словарь данных"));
  SetBorderStyle(bsSizeable);
  setMinimumSize(489, 401);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setGeometry(4, 4, 481, 362);
  CreateVariablesPage();
  CreateAliasPage();
  CreateSourcePage();

  Button1 = new QPushButton(jqLoadStr(55000), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(330, 372, 75, 25);
  Button1->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, [this] {
    GuardEvent([this] {
      ApplyChanges();
      SetModalResult(mrOk);
    });
  });
  Button2 = jqCancelButton(this, "Button2", 410, 372);
  Button2->setAutoDefault(false);
  OnShow = [this](TObject*) { FormShow(); };
  OnHide = [this](TObject*) { FormHide(); };
  created_ = true;
}

TjqDictForm::~TjqDictForm() = default;

void TjqDictForm::CreateVariablesPage() {
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  PageControl1->addTab(TabSheet1, QStringLiteral("Переменные"));
  Label3 = NewLabel(TabSheet1, "Label3", QStringLiteral("&Переменные"), 4, 8);
  VarTree = NewTree(TabSheet1, "VarTree", 4, 24, 245, 230);
  VarTree->setEditTriggers(QAbstractItemView::SelectedClicked);
  auto* delegate = new TNodeEditDelegate(
      [this](QTreeWidgetItem* node, const QString& text) { return VarTreeEdited(node, text); },
      VarTree);
  VarTree->setItemDelegate(delegate);
  varTreeEditing_ = [delegate] { return delegate->openEditors > 0; };
  VarTree->installEventFilter(this);
  Label3->setBuddy(VarTree);
  Label4 = NewLabel(TabSheet1, "Label4", QStringLiteral("&Значения"), 260, 8);
  ValCombo = new QComboBox(TabSheet1);
  ValCombo->setObjectName(QStringLiteral("ValCombo"));
  ValCombo->setGeometry(260, 25, 207, 22);
  ValCombo->setIconSize(QSize(16, 16));
  Label4->setBuddy(ValCombo);
  ValList = new QListWidget(TabSheet1);
  ValList->setObjectName(QStringLiteral("ValList"));
  ValList->setGeometry(260, 52, 207, 201);
  ValList->setIconSize(QSize(16, 16));
  ValList->setUniformItemSizes(true);
  ExprCB = new QCheckBox(QStringLiteral("&Выражение"), TabSheet1);
  ExprCB->setObjectName(QStringLiteral("ExprCB"));
  ExprCB->move(4, 288);
  ExprCB->adjustSize();
  ExprEdit = new TjqComboEdit(this, TabSheet1);
  ExprEdit->SetName(QStringLiteral("ExprEdit"));
  ExprEdit->SetBounds(4, 308, 463, 21);
  TBitmap exprGlyph;
  exprGlyph.SetImage(jqTextEditorGlyph(QStringLiteral("InsExprBtn")));
  ExprEdit->SetGlyph(&exprGlyph);
  ExprEdit->SetButtonHint(jqLoadStr(53575));
  ExprEdit->Edit()->installEventFilter(this);
  ExprEdit->setEnabled(false);

  struct Tool {
    TjqSpeedButton** button;
    const char* name;
    int x;
    const char* hint;
  };
  const Tool tools[] = {{&NewCategoryBtn, "NewCategoryBtn", 6, "Новая категория"},
                        {&NewVarBtn, "NewVarBtn", 28, "Новая переменная"},
                        {&EditBtn, "EditBtn", 54, "Редактировать"},
                        {&DelBtn, "DelBtn", 76, "Удалить"},
                        {&EditListBtn, "EditListBtn", 102, "Редактировать список"}};
  for (const Tool& tool : tools) {
    const QString name = QString::fromLatin1(tool.name);
    TjqSpeedButton* b = NewButton(this, TabSheet1, name, tool.x, 256, 22);
    b->SetFlat(true);
    b->SetHint(QString::fromUtf8(tool.hint));
    TBitmap glyph;
    glyph.SetImage(ButtonGlyph(name));
    b->SetGlyph(&glyph);
    *tool.button = b;
  }
  NewCategoryBtn->OnClick = [this](TObject*) { NewCategoryBtnClick(); };
  NewVarBtn->OnClick = [this](TObject*) { NewVarBtnClick(); };
  EditBtn->OnClick = [this](TObject*) { EditBtnClick(); };
  DelBtn->OnClick = [this](TObject*) { DelBtnClick(); };
  EditListBtn->OnClick = [this](TObject*) { EditListBtnClick(); };

  connect(VarTree, &QTreeWidget::currentItemChanged, this,
          [this] { GuardEvent([this] { VarTreeChange(); }); });
  connect(ValCombo, &QComboBox::currentIndexChanged, this,
          [this] { GuardEvent([this] { ValComboChange(); }); });
  connect(ValList, &QListWidget::currentRowChanged, this,
          [this] { GuardEvent([this] { ValListClick(); }); });
  connect(ExprCB, &QCheckBox::toggled, this, [this] { GuardEvent([this] { ExprCBClick(); }); });
  connect(ExprEdit->Edit(), &QLineEdit::textEdited, this, [this] {
    QTreeWidgetItem* node = VarTree->currentItem();
    if (!EditedNode && node && ImageIndex(node) == imVariable) EditedNode = node;
  });
  ExprEdit->OnButtonClick = [this](TObject*) { ExprButtonClick(); };
}

TjqDictForm::TMovePage TjqDictForm::CreateMovePage(const TMoveNames& names, const QString& caption,
                                                   const QString& listCaption, int glyph,
                                                   int boxHeight) {
  TMovePage page;
  page.Sheet = new QWidget;
  page.Sheet->setObjectName(QString::fromLatin1(names.Sheet));
  PageControl1->addTab(page.Sheet, caption);
  page.Label = NewLabel(page.Sheet, names.Label, listCaption, 5, 8);
  page.List = NewDataSetList(page.Sheet, names.List, DictGlyph(glyph));
  const char* const captions[] = {">", "<", ">>", "<<"};
  for (int i = 0; i < 4; ++i) {
    page.Moves[i] =
        NewButton(this, page.Sheet, QStringLiteral("jqSpeedButton%1").arg(names.FirstButton + i),
                  226, 56 + 24 * i, 24);
    page.Moves[i]->SetCaption(QString::fromLatin1(captions[i]));
  }
  page.Tree = NewTree(page.Sheet, names.Tree, 258, 24, 210, 230);
  page.Tree->setRootIsDecorated(false);
  page.Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  page.Tree->setDragEnabled(true);
  page.Tree->setDragDropMode(QAbstractItemView::DragOnly);
  page.Tree->installEventFilter(this);
  page.Tree->addTopLevelItem(NewNode(nullptr, QString(), imNone, QString()));
  page.Box = new QGroupBox(QStringLiteral("&Опции"), page.Sheet);
  page.Box->setObjectName(QString::fromLatin1(names.Box));
  page.Box->setGeometry(258, 258, 210, boxHeight);
  page.AliasLabel = NewLabel(page.Box, names.AliasLabel, QStringLiteral("&Псевдоним"), 8, 16);
  page.Edit = new QLineEdit(page.Box);
  page.Edit->setObjectName(QString::fromLatin1(names.Edit));
  page.Edit->setGeometry(8, 30, 194, 21);
  page.Edit->installEventFilter(this);
  page.AliasLabel->setBuddy(page.Edit);
  for (QWidget* w : {page.Tree->viewport(), page.List->viewport()}) {
    w->setAcceptDrops(true);
    w->installEventFilter(this);
  }
  return page;
}

void TjqDictForm::ConnectMovePage(const TMovePage& page,
                                  const std::array<void (TjqDictForm::*)(), 4>& moves,
                                  void (TjqDictForm::*treeChange)(), void (TjqDictForm::*store)()) {
  for (int i = 0; i < 4; ++i) {
    const auto move = moves[i];
    page.Moves[i]->OnClick = [this, move](TObject*) { (this->*move)(); };
  }
  connect(page.List, &QListWidget::itemDoubleClicked, this,
          [this, add = moves[0]] { GuardEvent([this, add] { (this->*add)(); }); });
  connect(page.Tree, &QTreeWidget::currentItemChanged, this,
          [this, treeChange] { GuardEvent([this, treeChange] { (this->*treeChange)(); }); });
  connect(page.Edit, &QLineEdit::editingFinished, this,
          [this, store] { GuardEvent([this, store] { (this->*store)(); }); });
}

void TjqDictForm::CreateAliasPage() {
  const TMovePage page = CreateMovePage(
      {"TabSheet2", "Label1", "AllTablesLB", 1, "FieldAliasesTree", "GroupBox1", "Label2", "Edit1"},
      QStringLiteral("Данные из БД"), QStringLiteral("Все данные"), imDataSet, 76);
  TabSheet2 = page.Sheet;
  Label1 = page.Label;
  AllTablesLB = page.List;
  jqSpeedButton1 = page.Moves[0];
  jqSpeedButton2 = page.Moves[1];
  jqSpeedButton3 = page.Moves[2];
  jqSpeedButton4 = page.Moves[3];
  FieldAliasesTree = page.Tree;
  GroupBox1 = page.Box;
  Label2 = page.AliasLabel;
  Edit1 = page.Edit;
  CB1 = new QCheckBox(QStringLiteral("&Исключить поле из списка"), GroupBox1);
  CB1->setObjectName(QStringLiteral("CB1"));
  CB1->move(8, 54);
  CB1->adjustSize();
  ConnectMovePage(page,
                  {&TjqDictForm::AddTablesClick, &TjqDictForm::RemoveTableClick,
                   &TjqDictForm::AddAllTablesClick, &TjqDictForm::RemoveAllTablesClick},
                  &TjqDictForm::AliasTreeChange, &TjqDictForm::StoreAlias);
  connect(FieldAliasesTree, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* node) { GuardEvent([this, node] { AliasTreeExpand(node); }); });
  connect(CB1, &QCheckBox::clicked, this, [this] { GuardEvent([this] { CB1Click(); }); });
}

void TjqDictForm::CreateSourcePage() {
  const TMovePage page = CreateMovePage(
      {"TabSheet3", "Label6", "AllBandsLB", 5, "BandDSTree", "GroupBox2", "Label5", "Edit2"},
      QStringLiteral("Источники данных для бэндов"), QStringLiteral("Все источники данных"),
      imBandSource, 60);
  TabSheet3 = page.Sheet;
  Label6 = page.Label;
  AllBandsLB = page.List;
  jqSpeedButton5 = page.Moves[0];
  jqSpeedButton6 = page.Moves[1];
  jqSpeedButton7 = page.Moves[2];
  jqSpeedButton8 = page.Moves[3];
  BandDSTree = page.Tree;
  GroupBox2 = page.Box;
  Label5 = page.AliasLabel;
  Edit2 = page.Edit;
  ConnectMovePage(page,
                  {&TjqDictForm::AddBandsClick, &TjqDictForm::RemoveBandClick,
                   &TjqDictForm::AddAllBandsClick, &TjqDictForm::RemoveAllBandsClick},
                  &TjqDictForm::SourceTreeChange, &TjqDictForm::StoreSourceAlias);
}

// ---- showing, OK, hiding

void TjqDictForm::FormShow() {
  EditVariables = std::make_unique<TjqVariables>();
  EditFieldAliases = std::make_unique<TjqVariables>();
  EditSourceAliases = std::make_unique<TjqVariables>();
  // The value lists come first, so that the first node's value shows in them.
  FillSourceCombo();
  FillVariableTree(true);
  FillAliasPage();
  FillSourcePage();
  {
    TjqScopedValue<bool> filling(Filling, true);
    ExprCBClick();
  }
  PageControl1->setCurrentIndex(0);
  VarTree->setFocus();
}

void TjqDictForm::FormHide() {
  EditedNode = nullptr;
  aliasNode_ = nullptr;
  sourceNode_ = nullptr;
  EditVariables.reset();
  EditFieldAliases.reset();
  EditSourceAliases.reset();
}

void TjqDictForm::ApplyChanges() {
  TjqDataDictionary* dictionary = Dictionary();
  if (!dictionary || !EditVariables) return;
  // Edits still open in the controls count as made.
  StoreExpression();
  StoreAlias();
  StoreSourceAlias();
  dictionary->Variables.Assign(*EditVariables);
  dictionary->FieldAliasList.Assign(*EditFieldAliases);
  dictionary->SourceAliasList.Assign(*EditSourceAliases);
}

TjqDataDictionary* TjqDictForm::Dictionary() const {
  return TargetReport && TargetReport->Dictionary ? TargetReport->Dictionary.get() : nullptr;
}

int TjqDictForm::ImageIndex(const QTreeWidgetItem* node) {
  if (!node) return imNone;
  const QVariant image = node->data(0, kImageRole);
  return image.isValid() ? image.toInt() : imNone;
}

QString TjqDictForm::EntryName(const QTreeWidgetItem* node) {
  return node ? node->data(0, kNameRole).toString() : QString();
}

// ---- variables page

void TjqDictForm::ShowNoVariables() {
  VarTree->clear();
  auto* none = new QTreeWidgetItem(VarTree, QStringList(NoneText()));
  none->setData(0, kImageRole, imNone);
  VarTree->setRootIsDecorated(false);
  ExprCB->setEnabled(false);
}

bool TjqDictForm::VarTreeEditing() const { return varTreeEditing_ && varTreeEditing_(); }

bool TjqDictForm::HasCategories() const {
  for (int i = 0; i < VarTree->topLevelItemCount(); ++i)
    if (ImageIndex(VarTree->topLevelItem(i)) == imCategory) return true;
  return false;
}

void TjqDictForm::FillVariableTree(bool reload) {
  {
    TjqScopedValue<bool> filling(Filling, true);
    EditedNode = nullptr;
    VarTree->clear();
    if (reload && Dictionary()) EditVariables->Assign(Dictionary()->Variables);
    QTreeWidgetItem* category = nullptr;
    for (int i = 0; i < EditVariables->Count(); ++i) {
      const QString name = EditVariables->GetName(i);
      QTreeWidgetItem* node = nullptr;
      if (name.startsWith(u' ')) {
        category = NewNode(nullptr, name.mid(1).left(255), imCategory, name);
        VarTree->addTopLevelItem(category);
        node = category;
      } else if (category) {
        node = NewNode(category, name, imVariable, name);
      }
      if (node) node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    if (VarTree->topLevelItemCount() == 0) {
      ShowNoVariables();
    } else {
      VarTree->setRootIsDecorated(true);
      ExprCB->setEnabled(true);
    }
    VarTree->expandAll();
  }
  VarTree->setCurrentItem(VarTree->topLevelItem(0));
}

bool TjqDictForm::VarTreeEdited(QTreeWidgetItem* node, const QString& text) {
  const int image = ImageIndex(node);
  if (!EditVariables || (image != imCategory && image != imVariable)) return false;
  // An empty name or a leading blank would change the list's structure: such edits are refused
  // like a name that is taken.
  if (text.isEmpty() || text.startsWith(u' ')) return false;
  const QString oldName = EntryName(node);
  const QString newName = image == imCategory ? QLatin1Char(' ') + text : text;
  if (!AnsiSameText(newName, oldName) && EditVariables->IndexOf(newName) >= 0) return false;
  EditVariables->SetName(EditVariables->IndexOf(oldName), newName);
  node->setData(0, kNameRole, newName);
  return true;
}

void TjqDictForm::NewCategoryBtnClick() {
  if (!EditVariables) return;
  int number = 1;
  while (number <= kMaxNameNumber &&
         EditVariables->IndexOf(QStringLiteral(" Category%1").arg(number)) >= 0)
    ++number;
  if (number > kMaxNameNumber) {
    UiService().MessageBox(
        QStringLiteral("Все имена от Category1 до Category%1 заняты: новая категория не добавлена")
            .arg(kMaxNameNumber),
        Caption(), MB_OK | MB_ICONWARNING);
    return;
  }
  if (ImageIndex(VarTree->topLevelItem(0)) == imNone) {
    TjqScopedValue<bool> filling(Filling, true);
    VarTree->clear();
    VarTree->setRootIsDecorated(true);
    ExprCB->setEnabled(true);
  }
  const QString name = QStringLiteral("Category%1").arg(number);
  EditVariables->SetVariable(QLatin1Char(' ') + name, QString());
  QTreeWidgetItem* node = NewNode(nullptr, name, imCategory, QLatin1Char(' ') + name);
  node->setFlags(node->flags() | Qt::ItemIsEditable);
  VarTree->addTopLevelItem(node);
  VarTree->setCurrentItem(node);
  VarTree->editItem(node);
}

void TjqDictForm::NewVarBtnClick() {
  QTreeWidgetItem* current = VarTree->currentItem();
  if (!EditVariables || !current || !HasCategories()) return;
  QTreeWidgetItem* category = current->parent() ? current->parent() : current;
  if (ImageIndex(category) != imCategory) return;
  int number = 1;
  while (number <= kMaxNameNumber &&
         EditVariables->IndexOf(QStringLiteral("Variable%1").arg(number)) >= 0)
    ++number;
  if (number > kMaxNameNumber) {
    UiService().MessageBox(
        QStringLiteral("Все имена от Variable1 до Variable%1 заняты: новая переменная не добавлена")
            .arg(kMaxNameNumber),
        Caption(), MB_OK | MB_ICONWARNING);
    return;
  }
  StoreExpression();
  const QString name = QStringLiteral("Variable%1").arg(number);
  int end = EditVariables->IndexOf(EntryName(category)) + 1;
  while (end < EditVariables->Count() && !EditVariables->GetName(end).startsWith(u' ')) ++end;
  EditVariables->Insert(end, name);
  EditVariables->SetValue(end, QString());
  QTreeWidgetItem* node = NewNode(category, name, imVariable, name);
  node->setFlags(node->flags() | Qt::ItemIsEditable);
  category->setExpanded(true);
  VarTree->setCurrentItem(node);
  VarTree->editItem(node);
}

void TjqDictForm::EditBtnClick() {
  QTreeWidgetItem* node = VarTree->currentItem();
  const int image = ImageIndex(node);
  if (image == imCategory || image == imVariable) VarTree->editItem(node);
}

void TjqDictForm::DelBtnClick() {
  QTreeWidgetItem* node = VarTree->currentItem();
  const int image = ImageIndex(node);
  if (!EditVariables || (image != imCategory && image != imVariable)) return;
  if (EditedNode == node || (EditedNode && EditedNode->parent() == node)) EditedNode = nullptr;
  const int index = EditVariables->IndexOf(EntryName(node));
  if (index >= 0) {
    EditVariables->Delete(index);
    if (image == imCategory) {
      // Its variables: up to the next category or an entry without a name.
      while (index < EditVariables->Count()) {
        const QString name = EditVariables->GetName(index);
        if (name.isEmpty() || name.startsWith(u' ')) break;
        EditVariables->Delete(index);
      }
    }
  }
  delete node;
  if (VarTree->topLevelItemCount() == 0) {
    TjqScopedValue<bool> filling(Filling, true);
    ShowNoVariables();
  }
  VarTreeChange();
}

void TjqDictForm::EditListBtnClick() {
  if (!EditVariables) return;
  StoreExpression();
  TjqVaredForm form(nullptr, this);
  form.Variables = EditVariables.get();
  if (form.ShowModal() == mrOk) FillVariableTree(false);
  VarTree->setCurrentItem(VarTree->topLevelItem(0));
}

void TjqDictForm::VarTreeChange() {
  if (Filling) return;
  StoreExpression();
  QTreeWidgetItem* node = VarTree->currentItem();
  const int image = ImageIndex(node);
  if (!EditVariables || (image != imCategory && image != imVariable)) {
    UncheckExprQuietly();
    return;
  }
  ExprCB->setEnabled(image == imVariable);
  if (image != imVariable) UncheckExprQuietly();
  ShowValue(ValueText(*EditVariables, EntryName(node)));
}

void TjqDictForm::ShowValue(const QString& value) {
  TjqDataDictionary* dictionary = Dictionary();
  bool shown = false;
  const int systemItem = ValCombo->count() - 1;
  QString dataSetPart, fieldPart;
  TjqDataDictionary::SplitFieldRef(value, dataSetPart, fieldPart);
  if (dictionary && !dataSetPart.isEmpty()) {
    for (int i = 0; i < systemItem; ++i) {
      if (!AnsiSameText(dictionary->GetRealFieldName(ValCombo->itemText(i)), dataSetPart)) continue;
      {
        QSignalBlocker block(ValCombo);
        ValCombo->setCurrentIndex(i);
      }
      FillValList();
      for (int row = 1; row < ValList->count(); ++row) {
        if (AnsiSameText(RealFieldName(*dictionary, dataSetPart, ValList->item(row)->text()),
                         fieldPart)) {
          SelectValRow(row);
          shown = true;
          break;
        }
      }
      break;
    }
  }
  if (!shown && !value.trimmed().isEmpty() && systemItem >= 0) {
    for (int i = 0; i < 8; ++i) {
      if (!AnsiSameText(value, QString::fromLatin1(kSystemNames[i]))) continue;
      {
        QSignalBlocker block(ValCombo);
        ValCombo->setCurrentIndex(systemItem);
      }
      FillValList();
      SelectValRow(i + 1);
      shown = true;
      break;
    }
  }
  if (shown) {
    UncheckExprQuietly();
  } else if (!value.trimmed().isEmpty()) {
    ExprEdit->SetText(value);
    if (ExprCB->isChecked())
      ExprCBClick();
    else
      ExprCB->setChecked(true);
  } else {
    SelectValRow(0);
    UncheckExprQuietly();
  }
}

void TjqDictForm::FillSourceCombo() {
  QSignalBlocker block(ValCombo);
  ValCombo->clear();
  if (TjqDataDictionary* dictionary = Dictionary()) {
    TjqScopedValue<TjqReport*> current(jqCurReport, TargetReport);
    TStringList sets;
    dictionary->GetDatasetList(sets);
    const QIcon icon = DictIcon(imDataSet);
    for (int i = 0; i < sets.Count(); ++i) ValCombo->addItem(icon, sets.Get(i));
  }
  ValCombo->addItem(DictIcon(imSystemVariable), jqLoadStr(55075));
  ValCombo->setCurrentIndex(0);
  FillValList();
}

void TjqDictForm::ValComboChange() { FillValList(); }

void TjqDictForm::FillValList() {
  QSignalBlocker block(ValList);
  ValList->clear();
  ValList->addItem(NoneText());
  const int index = ValCombo->currentIndex();
  if (index < 0) return;
  if (index == ValCombo->count() - 1) {
    const QIcon icon = DictIcon(imSystemVariable);
    for (int id : kSystemCaptions) ValList->addItem(new QListWidgetItem(icon, jqLoadStr(id)));
    return;
  }
  TjqDataDictionary* dictionary = Dictionary();
  if (!dictionary) return;
  TjqScopedValue<TjqReport*> current(jqCurReport, TargetReport);
  TStringList fields;
  dictionary->GetFieldList(ValCombo->itemText(index), fields);
  const QIcon icon = DictIcon(imField);
  for (int i = 0; i < fields.Count(); ++i)
    ValList->addItem(new QListWidgetItem(icon, fields.Get(i)));
}

void TjqDictForm::SelectValRow(int row) {
  QSignalBlocker block(ValList);
  ValList->setCurrentRow(row);
}

void TjqDictForm::UncheckExprQuietly() {
  {
    QSignalBlocker block(ExprCB);
    ExprCB->setChecked(false);
  }
  ExprEdit->setEnabled(false);
  ExprEdit->SetText(QString());
}

void TjqDictForm::ValListClick() {
  QTreeWidgetItem* node = VarTree->currentItem();
  const int row = ValList->currentRow();
  TjqDataDictionary* dictionary = Dictionary();
  if (ImageIndex(node) != imVariable || row < 0 || !dictionary) return;
  UncheckExprQuietly();
  EditedNode = nullptr;
  QString value;
  if (row > 0 && ValCombo->currentIndex() == ValCombo->count() - 1) {
    value = QString::fromLatin1(kSystemNames[row - 1]);
  } else if (row > 0) {
    const QString dataSet = dictionary->GetRealFieldName(ValCombo->currentText());
    value = dataSet + QStringLiteral(".\"") +
            RealFieldName(*dictionary, dataSet, ValList->item(row)->text()) + QLatin1Char('"');
  }
  SetVariableValue(node, value);
}

void TjqDictForm::ExprCBClick() {
  if (ExprCB->isChecked()) {
    ExprEdit->setEnabled(true);
    if (!Filling) {
      if (!VarTree->hasFocus()) ExprEdit->Edit()->setFocus();
      SelectValRow(0);
    }
    return;
  }
  ExprEdit->setEnabled(false);
  ExprEdit->SetText(QString());
  if (Filling) return;
  SelectValRow(0);
  EditedNode = nullptr;
  QTreeWidgetItem* node = VarTree->currentItem();
  if (ImageIndex(node) == imVariable) SetVariableValue(node, QString());
}

void TjqDictForm::ExprButtonClick() {
  QTreeWidgetItem* node = VarTree->currentItem();
  if (ImageIndex(node) == imVariable) EditedNode = node;
  TjqScopedValue<TjqReport*> current(jqCurReport, TargetReport);
  TjqExprForm form(nullptr, this);
  form.ExprMemo->setPlainText(ExprEdit->Text());
  if (form.ShowModal() != mrOk) return;
  ExprEdit->SetText(form.ExprMemo->toPlainText());
  // The builder took the focus: the text is stored like typed text.
  if (ImageIndex(node) == imVariable) EditedNode = node;
}

void TjqDictForm::StoreExpression() {
  QTreeWidgetItem* node = EditedNode;
  EditedNode = nullptr;
  if (!EditVariables || ImageIndex(node) != imVariable || !ExprEdit->isEnabled()) return;
  SetVariableValue(node, ExprEdit->Text());
}

void TjqDictForm::SetVariableValue(QTreeWidgetItem* node, const QString& value) {
  const int index = EditVariables ? EditVariables->IndexOf(EntryName(node)) : -1;
  if (index >= 0) EditVariables->SetValue(index, value);
}

bool TjqDictForm::VarTreeKey(int key, Qt::KeyboardModifiers modifiers) {
  switch (key) {
    case Qt::Key_Insert:
      if (modifiers & Qt::ControlModifier || !HasCategories())
        NewCategoryBtnClick();
      else
        NewVarBtnClick();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      EditBtnClick();
      return true;
    case Qt::Key_Delete:
      DelBtnClick();
      return true;
    case Qt::Key_Escape:
      Button2->click();
      return true;
    default:
      return false;
  }
}

// ---- data sets and fields page

QTreeWidgetItem* TjqDictForm::AliasRoot() const { return FieldAliasesTree->topLevelItem(0); }

QTreeWidgetItem* TjqDictForm::SourceRoot() const { return BandDSTree->topLevelItem(0); }

void TjqDictForm::FillAliasPage() {
  TjqDataDictionary* dictionary = Dictionary();
  if (!dictionary) return;
  EditFieldAliases->Assign(dictionary->FieldAliasList);
  aliasNode_ = nullptr;
  QTreeWidgetItem* root = AliasRoot();
  root->setText(0, QStringLiteral("Данные и поля"));
  DeleteChildren(root);
  AllTablesLB->clear();
  TjqScopedValue<TjqReport*> current(jqCurReport, TargetReport);
  TComponent* owner = OwnerOf(TargetReport);
  TStringList all;
  jqGetComponents(owner, TDataSet::StaticClassInfo(), all);
  all.Sort();
  for (int i = 0; i < all.Count(); ++i) {
    const QString name = all.Get(i);
    TComponent* found = nullptr;
    try {
      found = jqFindComponent(owner, name);
    } catch (const Exception&) {
      found = nullptr;
    }
    if (!found || !dictionary->IsDatasetEnabled(name)) continue;
    if (EditFieldAliases->IndexOf(name) >= 0)
      AddDatasetNode(name);
    else
      AddSorted(AllTablesLB, name);
  }
  root->setExpanded(true);
  FieldAliasesTree->setCurrentItem(root);
}

void TjqDictForm::AddDatasetNode(const QString& name) {
  const QString alias = ValueText(*EditFieldAliases, name);
  QTreeWidgetItem* node = NewNode(AliasRoot(), NodeText(name, alias), imDataSet, name);
  node->setData(0, kAliasRole, alias);
  NewNode(node, NoneText(), imPlaceholder, QString());
}

void TjqDictForm::AliasTreeExpand(QTreeWidgetItem* node) {
  if (ImageIndex(node) != imDataSet || node->childCount() == 0 ||
      ImageIndex(node->child(node->childCount() - 1)) != imPlaceholder)
    return;
  DeleteChildren(node);
  const QString dataSet = EntryName(node);
  TStringList fields;
  try {
    TjqScopedValue<TjqReport*> current(jqCurReport, TargetReport);
    if (TComponent* found = jqFindComponent(OwnerOf(TargetReport), dataSet))
      jqGetFieldNames(found, fields);
  } catch (const Exception&) {
    // A data set whose fields cannot be read shows none.
    fields.Clear();
  }
  fields.Sort();
  for (int i = 0; i < fields.Count(); ++i) {
    const QString field = fields.Get(i);
    const int index = EditFieldAliases->IndexOf(dataSet + QLatin1Char('.') + field);
    const QString alias = index >= 0 ? EditFieldAliases->GetValue(index).AsString() : QString();
    const int image = index >= 0 && alias.isEmpty() ? imExcludedField : imField;
    QTreeWidgetItem* child = NewNode(node, NodeText(field, alias), image, field);
    child->setData(0, kAliasRole, alias);
  }
}

void TjqDictForm::AliasTreeChange() {
  StoreAlias();
  QTreeWidgetItem* node = FieldAliasesTree->currentItem();
  aliasNode_ = node;
  const int image = ImageIndex(node);
  if (!node || node == AliasRoot()) {
    Edit1->setText(QString());
  } else {
    const QString alias = node->data(0, kAliasRole).toString();
    Edit1->setText(alias.isEmpty() ? node->text(0) : alias);
  }
  QSignalBlocker block(CB1);
  CB1->setChecked(image == imExcludedField);
}

void TjqDictForm::StoreAlias() {
  QTreeWidgetItem* node = aliasNode_;
  if (!EditFieldAliases || !node || node == AliasRoot() || !Edit1->isModified()) return;
  Edit1->setModified(false);
  const QString alias = Edit1->text();
  const QString name = EntryName(node);
  const int image = ImageIndex(node);
  if (image == imField || image == imExcludedField) {
    const QString key = EntryName(node->parent()) + QLatin1Char('.') + name;
    // An emptied alias gives the field back its own name; leaving a field out is CB1's job.
    if (alias.isEmpty())
      EditFieldAliases->Delete(EditFieldAliases->IndexOf(key));
    else
      EditFieldAliases->SetVariable(key, alias);
    node->setData(0, kImageRole, imField);
    node->setIcon(0, DictIcon(imField));
    if (node == FieldAliasesTree->currentItem()) {
      QSignalBlocker block(CB1);
      CB1->setChecked(false);
    }
  } else if (image == imDataSet) {
    EditFieldAliases->SetVariable(name, alias);
  } else {
    return;
  }
  node->setData(0, kAliasRole, alias);
  node->setText(0, NodeText(name, alias));
}

void TjqDictForm::CB1Click() {
  StoreAlias();
  QTreeWidgetItem* node = FieldAliasesTree->currentItem();
  const int image = ImageIndex(node);
  if (!EditFieldAliases || (image != imField && image != imExcludedField)) {
    QSignalBlocker block(CB1);
    CB1->setChecked(false);
    return;
  }
  const QString field = EntryName(node);
  const QString key = EntryName(node->parent()) + QLatin1Char('.') + field;
  const bool exclude = CB1->isChecked();
  if (exclude)
    EditFieldAliases->SetVariable(key, QString());
  else
    EditFieldAliases->Delete(EditFieldAliases->IndexOf(key));
  const int newImage = exclude ? imExcludedField : imField;
  node->setData(0, kImageRole, newImage);
  node->setIcon(0, DictIcon(newImage));
  node->setData(0, kAliasRole, QString());
  node->setText(0, field);
  Edit1->setText(field);
}

void TjqDictForm::MoveToTree(QListWidget* list, bool all, TjqVariables& aliases, QTreeWidget* tree,
                             const std::function<void(const QString&)>& addNode) {
  int first = -1;
  for (int row = list->count() - 1; row >= 0; --row) {
    if (all || list->item(row)->isSelected()) first = row;
  }
  if (first < 0) return;
  for (int row = first; row < list->count();) {
    if (!all && !list->item(row)->isSelected()) {
      ++row;
      continue;
    }
    std::unique_ptr<QListWidgetItem> item(list->takeItem(row));
    aliases.SetVariable(item->text(), QString());
    addNode(item->text());
  }
  QTreeWidgetItem* root = tree->topLevelItem(0);
  root->setExpanded(true);
  tree->setCurrentItem(root);
  if (list->count() > 0) {
    list->clearSelection();
    list->setCurrentRow(std::min(first, list->count() - 1));
  }
}

void TjqDictForm::AddTablesClick() {
  if (!EditFieldAliases) return;
  StoreAlias();
  MoveToTree(AllTablesLB, false, *EditFieldAliases, FieldAliasesTree,
             [this](const QString& name) { AddDatasetNode(name); });
}

void TjqDictForm::RemoveTableClick() {
  QTreeWidgetItem* node = FieldAliasesTree->currentItem();
  if (!EditFieldAliases || ImageIndex(node) != imDataSet) return;
  StoreAlias();
  aliasNode_ = nullptr;
  const QString name = EntryName(node);
  // Every entry of its fields goes with it, expanded or not: entries left behind would keep the
  // list in use with nothing in it.
  const QString prefix = name + QLatin1Char('.');
  for (int i = EditFieldAliases->Count() - 1; i >= 0; --i)
    if (EditFieldAliases->GetName(i).startsWith(prefix, Qt::CaseInsensitive))
      EditFieldAliases->Delete(i);
  EditFieldAliases->Delete(EditFieldAliases->IndexOf(name));
  AddSorted(AllTablesLB, name);
  delete node;
  FieldAliasesTree->setCurrentItem(AliasRoot());
}

void TjqDictForm::AddAllTablesClick() {
  if (!EditFieldAliases) return;
  StoreAlias();
  MoveToTree(AllTablesLB, true, *EditFieldAliases, FieldAliasesTree,
             [this](const QString& name) { AddDatasetNode(name); });
}

void TjqDictForm::RemoveAllTablesClick() {
  if (!EditFieldAliases) return;
  aliasNode_ = nullptr;
  QTreeWidgetItem* root = AliasRoot();
  for (int i = 0; i < root->childCount(); ++i) AddSorted(AllTablesLB, EntryName(root->child(i)));
  EditFieldAliases->Clear();
  FieldAliasesTree->setCurrentItem(root);
  DeleteChildren(root);
  AliasTreeChange();
}

// ---- band data sources page

QTreeWidgetItem* TjqDictForm::AddSourceNode(const QString& name, const QString& alias) {
  QTreeWidgetItem* node = NewNode(SourceRoot(), NodeText(name, alias), imBandSource, name);
  node->setData(0, kAliasRole, alias);
  return node;
}

void TjqDictForm::FillSourcePage() {
  TjqDataDictionary* dictionary = Dictionary();
  if (!dictionary) return;
  EditSourceAliases->Assign(dictionary->SourceAliasList);
  sourceNode_ = nullptr;
  QTreeWidgetItem* root = SourceRoot();
  root->setText(0, QStringLiteral("Источники данных"));
  DeleteChildren(root);
  AllBandsLB->clear();
  TjqScopedValue<TjqReport*> current(jqCurReport, TargetReport);
  TStringList all;
  jqGetComponents(OwnerOf(TargetReport), TjqDataset::StaticClassInfo(), all);
  all.Sort();
  for (int i = 0; i < all.Count(); ++i) {
    const QString name = all.Get(i);
    const int index = EditSourceAliases->IndexOf(name);
    if (index >= 0)
      AddSourceNode(name, EditSourceAliases->GetValue(index).AsString());
    else
      AddSorted(AllBandsLB, name);
  }
  BandDSTree->expandAll();
  BandDSTree->setCurrentItem(root);
}

void TjqDictForm::SourceTreeChange() {
  StoreSourceAlias();
  QTreeWidgetItem* node = BandDSTree->currentItem();
  sourceNode_ = node;
  if (!node || node == SourceRoot()) {
    Edit2->setText(QString());
    return;
  }
  const QString alias = node->data(0, kAliasRole).toString();
  Edit2->setText(alias.isEmpty() ? node->text(0) : alias);
}

void TjqDictForm::StoreSourceAlias() {
  QTreeWidgetItem* node = sourceNode_;
  if (!EditSourceAliases || !node || node == SourceRoot() || !Edit2->isModified()) return;
  Edit2->setModified(false);
  const QString alias = Edit2->text();
  const QString name = EntryName(node);
  EditSourceAliases->SetVariable(name, alias);
  node->setData(0, kAliasRole, alias);
  node->setText(0, NodeText(name, alias));
}

void TjqDictForm::AddBandsClick() {
  if (!EditSourceAliases) return;
  StoreSourceAlias();
  MoveToTree(AllBandsLB, false, *EditSourceAliases, BandDSTree,
             [this](const QString& name) { AddSourceNode(name, QString()); });
}

void TjqDictForm::RemoveBandClick() {
  QTreeWidgetItem* node = BandDSTree->currentItem();
  if (!EditSourceAliases || ImageIndex(node) != imBandSource || node == SourceRoot()) return;
  StoreSourceAlias();
  sourceNode_ = nullptr;
  const QString name = EntryName(node);
  EditSourceAliases->Delete(EditSourceAliases->IndexOf(name));
  AddSorted(AllBandsLB, name);
  delete node;
  BandDSTree->setCurrentItem(SourceRoot());
}

void TjqDictForm::AddAllBandsClick() {
  if (!EditSourceAliases) return;
  StoreSourceAlias();
  MoveToTree(AllBandsLB, true, *EditSourceAliases, BandDSTree,
             [this](const QString& name) { AddSourceNode(name, QString()); });
}

void TjqDictForm::RemoveAllBandsClick() {
  if (!EditSourceAliases) return;
  sourceNode_ = nullptr;
  for (int i = 0; i < EditSourceAliases->Count(); ++i)
    AddSorted(AllBandsLB, EditSourceAliases->GetName(i));
  EditSourceAliases->Clear();
  BandDSTree->setCurrentItem(SourceRoot());
  DeleteChildren(SourceRoot());
  SourceTreeChange();
}

// ---- keys, focus, drags and layout

QString TjqDictForm::DragFormat() {
  return QStringLiteral("application/x-quarnel-dictionary-items");
}

bool TjqDictForm::DropOnPage(QObject* target, QEvent* event) {
  auto* drag = static_cast<QDropEvent*>(event);
  const QMimeData* data = drag->mimeData();
  if (!data || !data->hasFormat(DragFormat())) return false;
  const QString origin = QString::fromUtf8(data->data(DragFormat()));
  // Within this process the drag names its source widget as well; it must be the named one.
  const auto from = [&](QWidget* widget) {
    return origin == widget->objectName() && (!drag->source() || drag->source() == widget);
  };
  const bool toAliasTree = target == FieldAliasesTree->viewport() && from(AllTablesLB);
  const bool toTables = target == AllTablesLB->viewport() && from(FieldAliasesTree);
  const bool toSourceTree = target == BandDSTree->viewport() && from(AllBandsLB);
  const bool toBands = target == AllBandsLB->viewport() && from(BandDSTree);
  if (!toAliasTree && !toTables && !toSourceTree && !toBands) return false;
  if (event->type() != QEvent::Drop) {
    drag->acceptProposedAction();
    return true;
  }
  drag->setDropAction(Qt::CopyAction);
  drag->accept();
  GuardEvent([&] {
    if (toAliasTree) AddTablesClick();
    if (toTables) RemoveTableClick();
    if (toSourceTree) AddBandsClick();
    if (toBands) RemoveBandClick();
  });
  return true;
}

bool TjqDictForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    const bool page = watched == FieldAliasesTree->viewport() ||
                      watched == AllTablesLB->viewport() || watched == BandDSTree->viewport() ||
                      watched == AllBandsLB->viewport();
    // Only the page's own moves land here: the views would copy any other drop as new items.
    if (page && !DropOnPage(watched, event)) event->ignore();
    if (page) return true;
  }
  if (watched == ExprEdit->Edit()) {
    if (type == QEvent::FocusIn) {
      QTreeWidgetItem* node = VarTree->currentItem();
      if (ImageIndex(node) == imVariable) EditedNode = node;
    } else if (type == QEvent::FocusOut) {
      GuardEvent([this] { StoreExpression(); });
    }
  }
  if (type == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == VarTree && !VarTreeEditing()) {
      bool handled = false;
      GuardEvent([&] { handled = VarTreeKey(key->key(), key->modifiers()); });
      if (handled) return true;
    } else if (watched == FieldAliasesTree && enter) {
      Edit1->setFocus();
      return true;
    } else if (watched == FieldAliasesTree && key->key() == Qt::Key_Space) {
      CB1->click();
      return true;
    } else if (watched == BandDSTree && enter) {
      Edit2->setFocus();
      return true;
    } else if ((watched == Edit1 || watched == Edit2) && enter) {
      GuardEvent([&] {
        if (watched == Edit1)
          StoreAlias();
        else
          StoreSourceAlias();
      });
      (watched == Edit1 ? FieldAliasesTree : BandDSTree)->setFocus();
      return true;
    }
  }
  return TForm::eventFilter(watched, event);
}

void TjqDictForm::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  Relayout();
}

// The tree and lists grow with the dialog, the value controls keep to the right, the
// expression controls and the buttons to the bottom.
void TjqDictForm::Relayout() {
  if (!created_) return;
  const int dw = std::max(0, width() - 489);
  const int dh = std::max(0, height() - 401);
  PageControl1->setGeometry(4, 4, 481 + dw, 362 + dh);
  Button1->move(330 + dw, 372 + dh);
  Button2->move(410 + dw, 372 + dh);
  VarTree->setGeometry(4, 24, 245 + dw, 230 + dh);
  Label4->move(260 + dw, 8);
  ValCombo->move(260 + dw, 25);
  ValList->setGeometry(260 + dw, 52, 207, 201 + dh);
  ExprCB->move(4, 288 + dh);
  ExprEdit->SetBounds(4, 308 + dh, 463 + dw, 21);
  for (TjqSpeedButton* b : {NewCategoryBtn, NewVarBtn, EditBtn, DelBtn, EditListBtn})
    b->SetTop(VarTree->height() + 26);
}

}  // namespace quarnel
