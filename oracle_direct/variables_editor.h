#pragma once
// The modal variables editor: declares, renames, retypes and deletes the bind variables of one
// query, gives them values and scans the SQL text for the ones it uses. It edits a copy held by a
// work query of its own and copies it back only on OK.
#include <QString>
#include <memory>

#include "platform/ui/form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quarnel::oradirect {

class TOracleQuery;
class TVariables;

// The type list's entries in order and the variable type codes they stand for.
inline constexpr int VariableTypeCount = 15;
int VariableTypeCode(int index);
// The list index of a type code; -1 for a code the list lacks.
int VariableTypeIndex(int code);
// The type's name in the list lines; "?" for an unknown code.
QString VariableTypeName(int code);
// Upper-cased and prefixed with ":" unless it already starts with it.
QString NormalVariableName(const QString& name);

class TVariablesForm final : public TForm {
 public:
  TVariablesForm();
  ~TVariablesForm() override;

  // The variables to edit; their owner query is the source written back on OK.
  void SetVariables(TVariables& variables);
  TOracleQuery* WorkQuery() const { return WorkQuery_.get(); }
  bool Modified() const { return Modified_; }

  QGroupBox* DeclareGroup;
  QLabel* VarLabel;
  QListWidget* VarList;
  QLabel* TypeLabel;
  QComboBox* TypeList;
  QLabel* NameLabel;
  QLineEdit* NameEdit;
  QLabel* ValueLabel;
  QLineEdit* ValueEdit;
  QCheckBox* TableCheck;
  QLabel* TableSizeLabel;
  QLineEdit* TableSizeEdit;
  QLabel* StringSizeLabel;
  QLineEdit* StringSizeEdit;
  QWidget* MemoryPanel;
  QLabel* MemoryLabel;
  QPushButton* NewBtn;
  QPushButton* DeleteBtn;
  QPushButton* ScanBtn;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;

  // The handlers the controls run; public so that a caller can drive the form as a user would.
  void NewBtnClick();
  void DeleteBtnClick();
  void ScanBtnClick();
  void OKBtnClick();
  void HelpBtnClick();
  // Leaving a field; false when the value was refused and the focus went back to it.
  bool ValueEditExit();
  bool SizeEditExit(QLineEdit* edit);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormActivate();
  void FillList();
  void FitList();
  void SelectVariable(int index);
  void ShowVariable();
  void EnableControls();
  void UpdateMemory();
  void NameOrTypeChanged(bool typeChanged);
  void TableCheckClick();
  int Selected() const;
  QString ListLine(int index) const;
  void SetModified() { Modified_ = true; }

  TOracleQuery* Source_ = nullptr;
  std::unique_ptr<TOracleQuery> WorkQuery_;
  bool Modified_ = false;
  bool Updating_ = false;
  bool Activated_ = false;
};

// Shows the editor for the query's variables; true when closed with OK and something changed.
bool EditQueryVariables(TOracleQuery* query);

}  // namespace quarnel::oradirect
