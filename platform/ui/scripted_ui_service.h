#pragma once
// A UI service for tests: every question is recorded as it was asked and answered from a queue,
// in order. A question that finds the queue empty gets the answer of a user who closes the
// dialog (Cancel, or the only button) and is counted in Unanswered().
#include <deque>
#include <vector>

#include "platform/ui/ui_service.h"

namespace quarnel {

enum TUiCallKind {
  ucMessageBox,
  ucMessageDlg,
  ucInputQuery,
  ucOpenFile,
  ucSaveFile,
  ucBrowseForFolder,
  ucFolderDialog,
  ucFontDialog,
  ucColorDialog,
  ucPrinterSetup,
  ucPageSetup,
  ucShowHelp,  // Value: the help file, Text: the keyword; takes no answer
  ucOpenWithDesktop,
  ucPasswordQuery  // Value stays empty: the answer is never recorded
};

// One question as it was asked.
struct TUiCall {
  TUiCallKind Kind = ucMessageBox;
  QString Caption;  // caption or title
  QString Text;     // message text or prompt
  int Flags = 0;    // MB_ flags; for message dialogs the TMsgDlgButtons bits; for folder
                    // dialogs 1 help button, 2 name line
  TMsgDlgType DlgType = mtCustom;
  QString Value;  // initial input text or folder
  TFileDialogRequest File;
  TFontData Font;
  TColor Color = 0;
  TPageSetupRequest Page;  // printer setup: Page.Printer
};

// One answer. For message boxes and dialogs Result is the button (ID or mr code); for the other
// dialogs a non-zero Result means the user confirmed, with the values below.
struct TUiAnswer {
  int Result = 0;
  QString Text;         // input text, folder, or file name
  QStringList Files;    // more than one file; empty means {Text}; folders browsed through
  bool Help = false;    // the folder dialog's Help button is pressed
  int FilterIndex = 0;  // 0 keeps the request's
  TFontData Font;
  TColor Color = 0;
  TPageSetupRequest Page;

  static TUiAnswer Button(int result);
  static TUiAnswer Cancel() { return Button(0); }
  static TUiAnswer Input(const QString& text);
  static TUiAnswer File(const QString& fileName, int filterIndex = 0);
  static TUiAnswer Folder(const QString& folder) { return Input(folder); }
  static TUiAnswer ChosenFont(const TFontData& font);
  static TUiAnswer ChosenColor(TColor color);
  static TUiAnswer ChosenPage(const TPageSetupRequest& page);
};

class TScriptedUiService final : public TUiService {
 public:
  void Queue(TUiAnswer answer) { answers_.push_back(std::move(answer)); }
  const std::vector<TUiCall>& Calls() const { return calls_; }
  int Unanswered() const { return unanswered_; }
  int Pending() const { return static_cast<int>(answers_.size()); }

  int MessageBox(const QString& text, const QString& caption, int flags) override;
  int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
  bool PasswordQuery(const QString& caption, const QString& prompt, QString& value) override;
  bool OpenFileDialog(TFileDialogRequest& request) override;
  bool SaveFileDialog(TFileDialogRequest& request) override;
  bool BrowseForFolder(const QString& caption, QString& folder) override;
  // The scripted user selects the answer's Files in turn and then its Text, presses Help when
  // the answer says so and the button is there, and confirms (a non-zero Result) only when OK
  // is enabled for the last selection.
  bool FolderDialog(TFolderDialogRequest& request) override;
  bool FontDialog(TFontData& font) override;
  bool ColorDialog(TColor& color, bool fullOpen) override;
  bool PrinterSetupDialog(TPrinterSetupRequest& request) override;
  bool PageSetupDialog(TPageSetupRequest& request) override;
  void ShowHelp(const QString& helpFile, const QString& keyword) override;
  // Records the target in Text; a non-zero Result means the program started.
  bool OpenWithDesktop(const QString& target) override;

 private:
  // Records call and takes the next answer (or the closing answer with result closed).
  TUiAnswer Ask(TUiCall call, int closed);
  // Asks call; when the answer confirms, take(answer) copies the choice back.
  template <class Take>
  bool Confirm(TUiCall call, Take&& take);
  bool AnswerFile(TUiCallKind kind, TFileDialogRequest& request);

  std::vector<TUiCall> calls_;
  std::deque<TUiAnswer> answers_;
  int unanswered_ = 0;
};

}  // namespace quarnel
