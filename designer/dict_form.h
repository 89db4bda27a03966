#pragma once
// TjqDictForm: the modal editor of a report's data dictionary. Three pages edit working copies
// of the dictionary's lists: the variables in their categories with the value of each (a data
// field, a system variable or an expression), the data sets offered to report authors with
// aliases of data sets and fields and fields left out, and the aliases of the report data sets
// that bands use. OK writes the copies back (ApplyChanges); anything else drops them.
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "platform/ui/form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace quarnel {

class TjqComboEdit;
class TjqDataDictionary;
class TjqReport;
class TjqSpeedButton;
class TjqVariables;

class TjqDictForm final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqDictForm, TForm)

 public:
  // Image indexes of the tree nodes.
  enum : int {
    imNone = -1,
    imPlaceholder = 0,
    imDataSet = 1,
    imField = 2,
    imSystemVariable = 3,
    imExcludedField = 4,
    imCategory = 5,
    imVariable = 6,
    imBandSource = 7
  };

  explicit TjqDictForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqDictForm() override;

  // The report whose dictionary is edited; set by the caller before showing.
  TjqReport* TargetReport = nullptr;
  // Working copies, alive from showing to hiding.
  std::unique_ptr<TjqVariables> EditVariables;
  std::unique_ptr<TjqVariables> EditFieldAliases;
  std::unique_ptr<TjqVariables> EditSourceAliases;
  // The variable whose expression ExprEdit is editing, or null.
  QTreeWidgetItem* EditedNode = nullptr;
  bool Filling = false;

  QTabWidget* PageControl1;
  QWidget *TabSheet1, *TabSheet2, *TabSheet3;
  // Variables.
  QLabel *Label3, *Label4;
  QTreeWidget* VarTree;
  QComboBox* ValCombo;
  QListWidget* ValList;
  QCheckBox* ExprCB;
  TjqComboEdit* ExprEdit;
  TjqSpeedButton *NewCategoryBtn, *NewVarBtn, *EditBtn, *DelBtn, *EditListBtn;
  // Data sets and fields.
  QLabel* Label1;
  QListWidget* AllTablesLB;
  TjqSpeedButton *jqSpeedButton1, *jqSpeedButton2, *jqSpeedButton3, *jqSpeedButton4;
  QTreeWidget* FieldAliasesTree;
  QGroupBox* GroupBox1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QCheckBox* CB1;
  // Band data sources.
  QLabel* Label6;
  QListWidget* AllBandsLB;
  TjqSpeedButton *jqSpeedButton5, *jqSpeedButton6, *jqSpeedButton7, *jqSpeedButton8;
  QTreeWidget* BandDSTree;
  QGroupBox* GroupBox2;
  QLabel* Label5;
  QLineEdit* Edit2;
  QPushButton* Button1;
  QPushButton* Button2;

  // The format of drags between a page's list and tree; the data names the source widget.
  static QString DragFormat();
  // True while a variable-tree node is edited in place.
  bool VarTreeEditing() const;
  // The image index of a tree node.
  static int ImageIndex(const QTreeWidgetItem* node);

  void ApplyChanges();
  void FillVariableTree(bool reload);
  void ShowValue(const QString& value);
  void FillSourceCombo();
  void FillAliasPage();
  void AddDatasetNode(const QString& name);
  void FillSourcePage();

  // Variables page commands.
  void NewCategoryBtnClick();
  void NewVarBtnClick();
  void EditBtnClick();
  void DelBtnClick();
  void EditListBtnClick();
  // Alias page: ">", "<", ">>", "<<".
  void AddTablesClick();
  void RemoveTableClick();
  void AddAllTablesClick();
  void RemoveAllTablesClick();
  // Band data-source page: ">", "<", ">>", "<<".
  void AddBandsClick();
  void RemoveBandClick();
  void AddAllBandsClick();
  void RemoveAllBandsClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The controls the data-set page and the band data-source page share.
  struct TMoveNames {
    const char* Sheet;
    const char* Label;
    const char* List;
    int FirstButton;
    const char* Tree;
    const char* Box;
    const char* AliasLabel;
    const char* Edit;
  };
  struct TMovePage {
    QWidget* Sheet = nullptr;
    QLabel* Label = nullptr;
    QListWidget* List = nullptr;
    std::array<TjqSpeedButton*, 4> Moves{};
    QTreeWidget* Tree = nullptr;
    QGroupBox* Box = nullptr;
    QLabel* AliasLabel = nullptr;
    QLineEdit* Edit = nullptr;
  };
  TMovePage CreateMovePage(const TMoveNames& names, const QString& caption,
                           const QString& listCaption, int glyph, int boxHeight);
  // moves: ">", "<", ">>", "<<"; the first also answers a double click in the list.
  void ConnectMovePage(const TMovePage& page, const std::array<void (TjqDictForm::*)(), 4>& moves,
                       void (TjqDictForm::*treeChange)(), void (TjqDictForm::*store)());
  void CreateVariablesPage();
  void CreateAliasPage();
  void CreateSourcePage();
  // Moves the selected names of list (all of them) into tree: each becomes a key of aliases with
  // an empty alias and a node; the list then selects the row where the first one stood.
  void MoveToTree(QListWidget* list, bool all, TjqVariables& aliases, QTreeWidget* tree,
                  const std::function<void(const QString&)>& addNode);
  void FormShow();
  void FormHide();
  void Relayout();

  TjqDataDictionary* Dictionary() const;
  void ShowNoVariables();
  bool HasCategories() const;
  // The entry name behind a category or variable node.
  static QString EntryName(const QTreeWidgetItem* node);
  bool VarTreeEdited(QTreeWidgetItem* node, const QString& text);
  void VarTreeChange();
  void ValComboChange();
  void FillValList();
  void ValListClick();
  void ExprCBClick();
  void ExprButtonClick();
  // Stores ExprEdit's text as EditedNode's value.
  void StoreExpression();
  void SetVariableValue(QTreeWidgetItem* node, const QString& value);
  void UncheckExprQuietly();
  void SelectValRow(int row);
  bool VarTreeKey(int key, Qt::KeyboardModifiers modifiers);

  // Alias and data-source pages.
  QTreeWidgetItem* AliasRoot() const;
  QTreeWidgetItem* SourceRoot() const;
  void AliasTreeChange();
  void AliasTreeExpand(QTreeWidgetItem* node);
  void StoreAlias();
  void CB1Click();
  void SourceTreeChange();
  void StoreSourceAlias();
  QTreeWidgetItem* AddSourceNode(const QString& name, const QString& alias);
  bool DropOnPage(QObject* target, QEvent* event);

  // The node whose alias Edit1 (Edit2) shows.
  QTreeWidgetItem* aliasNode_ = nullptr;
  QTreeWidgetItem* sourceNode_ = nullptr;
  std::function<bool()> varTreeEditing_;
  // Set once every control exists: resizing lays them out from then on.
  bool created_ = false;
};

}  // namespace quarnel
