#pragma once
// The modal SQL editor of one query: it edits the statement, runs it on the query's worker
// thread into a result grid, describes it, edits its variables, loads, saves and prints SQL,
// looks words up in an SQL help file and reaches the query designer and the PL/SQL IDE. It works
// on its own query (and its own session unless the caller's is connected) and writes back only
// when the user accepts.
#include <QString>
#include <memory>

#include "platform/graphics/font.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_service.h"

class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QTabBar;
class QToolButton;
class QTreeWidget;

namespace quarnel::oradirect {

class TOracleLogon;
class TOracleQuery;
class TOracleScript;
class TOracleSession;
class TPardrelListener;
struct TPardrelReply;

class TSQLEditForm final : public TForm {
 public:
  TSQLEditForm();
  ~TSQLEditForm() override;

  QStatusBar* StatusBar;
  QToolButton* LogonBtn;
  QToolButton* ExecuteBtn;
  QToolButton* DescribeBtn;
  QToolButton* VariablesBtn;
  QToolButton* HelpBtn;
  QToolButton* LoadBtn;
  QToolButton* SaveBtn;
  QToolButton* PrintBtn1;
  QToolButton* PrintBtn2;
  QToolButton* SetupBtn;
  QToolButton* BreakBtn;
  QToolButton* ExportBtn;
  QToolButton* KSBtn;
  QToolButton* OkayBtn;
  QToolButton* ExitBtn;
  QTabBar* TabControl;
  QTreeWidget* ListView;
  QWidget* SplitterPanel;
  QPlainTextEdit* SQLEdit;
  QPlainTextEdit* CommandResults;
  QWidget* PBox;
  QMenu* SetupPopup;

  // Owned by the form as their owner.
  TOracleSession* SQLEditSession;
  TOracleLogon* SQLEditLogon;
  TOracleQuery* SQLEditQuery;
  TOracleScript* SQLEditScript;

  TFileDialogRequest OpenHelp, OpenSQL, SaveSQL;
  TFont TextFont, ListFont;

  // The name shown for the edited component, process-wide (the IDE link sends it too).
  static QString& ShownName();

  // What the buttons, keys and menu items run.
  bool EnsureLogon();
  void LogonBtnClick();
  void ExecuteBtnClick();
  void BreakBtnClick();
  void DescribeBtnClick();
  void VariablesBtnClick();
  void HelpBtnClick();
  void LoadBtnClick();
  void SaveBtnClick();
  void Print(bool landscape);
  void TextFontClick();
  void ListFontClick();
  void PrinterSetupClick();
  void ExportBtnClick();
  void KSBtnClick();
  void OkayBtnClick();
  void ExitBtnClick();
  // Moves the text pane's lower edge by dy pixels.
  void MoveSplitter(int dy);
  // The run of "#$._", letters and digits around the caret on its line.
  QString WordAtCaret() const;
  void LoadFonts();
  void ShowSessionState();
  void SetText(const QString& text);
  void ApplyReply(const TPardrelReply& reply);
  QString HelpFile;

 private:
  void ThreadExecuted();
  void ThreadRecord();
  void ThreadFinished();
  // What the status bar says after a statement that the editor rolled back; empty for others.
  QString RollbackNote() const;
  // After a statement on the caller's session: a change of data is noted as pending and the
  // status says so; COMMIT, ROLLBACK and definitions settle it.
  void NotePendingChange();
  // Asks whether to commit or roll back a pending change; false when the user stays.
  bool SettlePendingChange();
  void ThreadError(int code, const QString& message);
  void ShowError(const QString& message);
  void SetBusy(bool busy);
  void FormKeyDown(quint16& key, TShiftState shift);
  void WriteFont(const QString& subKey, const TFontData& font);
  void ApplyFonts();
  int TextWidth(const QString& text) const;
  void SetCaret(int line, int column);
  // Describe of "[DESC[RIBE]] [owner.]table": its columns from the dictionary views into the
  // grid; false when the text names no table (then it is described as a statement).
  bool DescribeTable(const QString& text);

  QString SQLFolder_, SQLFileName_;
  QString runNote_;
  bool TrackChanges_ = true;
  bool PendingChange_ = false;
  int SplitterY_ = 0;
  std::unique_ptr<TPardrelListener> Link_;
};

// Shows the editor for the query; true when the user accepted, and then the query's SQL text
// and variables are the editor's.
bool EditQuerySQL(TOracleQuery* query);

}  // namespace quarnel::oradirect
