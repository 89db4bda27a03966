#pragma once
// The one replaceable service behind every standard question the system asks the user: message
// boxes, input boxes, file, folder, font, colour, printer-setup and page-setup dialogs.
// Production shows Qt dialogs (QtUiService); tests install a TScriptedUiService that records
// each question and answers from a queue.
#include <QFlags>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <utility>
#include <vector>

#include "platform/graphics/font.h"

namespace quarnel {

// Message box flags: buttons, icon and default button.
inline constexpr int MB_OK = 0x0000;
inline constexpr int MB_OKCANCEL = 0x0001;
inline constexpr int MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr int MB_YESNOCANCEL = 0x0003;
inline constexpr int MB_YESNO = 0x0004;
inline constexpr int MB_RETRYCANCEL = 0x0005;
inline constexpr int MB_ICONHAND = 0x0010;
inline constexpr int MB_ICONERROR = MB_ICONHAND;
inline constexpr int MB_ICONSTOP = MB_ICONHAND;
inline constexpr int MB_ICONQUESTION = 0x0020;
inline constexpr int MB_ICONEXCLAMATION = 0x0030;
inline constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr int MB_ICONASTERISK = 0x0040;
inline constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr int MB_DEFBUTTON1 = 0x0000;
inline constexpr int MB_DEFBUTTON2 = 0x0100;
inline constexpr int MB_DEFBUTTON3 = 0x0200;
inline constexpr int MB_TYPEMASK = 0x000F;
inline constexpr int MB_ICONMASK = 0x00F0;
inline constexpr int MB_DEFMASK = 0x0F00;

// Message box results.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : unsigned {
  mbYes = 0x001,
  mbNo = 0x002,
  mbOK = 0x004,
  mbCancel = 0x008,
  mbAbort = 0x010,
  mbRetry = 0x020,
  mbIgnore = 0x040,
  mbAll = 0x080,
  mbNoToAll = 0x100,
  mbYesToAll = 0x200,
  mbHelp = 0x400,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

enum TOpenOption : unsigned {
  ofReadOnly = 0x0001,
  ofOverwritePrompt = 0x0002,
  ofHideReadOnly = 0x0004,
  ofAllowMultiSelect = 0x0008,
  ofPathMustExist = 0x0010,
  ofFileMustExist = 0x0020,
  ofNoChangeDir = 0x0040,
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

// An open or save dialog. Filter is the classic "Name|*.x;*.y|Name2|*.z" text; FilterIndex is
// 1-based. On acceptance FileName (and Files, for multiple selection) and FilterIndex hold the
// choice.
struct TFileDialogRequest {
  QString Title;
  QString Filter;
  int FilterIndex = 1;
  QString InitialDir;
  QString FileName;
  QString DefaultExt;  // without the point
  TOpenOptions Options = ofHideReadOnly;
  QStringList Files;
};

// The printer-setup dialog picks a printer and its paper settings.
struct TPrinterSetupRequest {
  QString PrinterName;
  int Orientation = 1;  // 1 portrait, 2 landscape
  int PaperSize = 0;    // classic paper code, 0 when unknown
  int PaperWidth = 0;   // 0.1 mm
  int PaperHeight = 0;  // 0.1 mm
};

// The page-setup dialog: paper settings and margins in hundredths of a millimetre.
struct TPageSetupRequest {
  TPrinterSetupRequest Printer;
  int MarginLeft = 0;
  int MarginTop = 0;
  int MarginRight = 0;
  int MarginBottom = 0;
};

// A folder dialog whose owner follows the browsing: it learns when the dialog is up and when
// the selection changes, and decides whether OK may be pressed for the selected folder.
struct TFolderDialogRequest {
  QString Caption;  // the text above the folder tree
  QString Root;     // the top of the tree; empty for the file system's root
  QString Folder;   // selected first; on acceptance the chosen folder
  bool CenterOnScreen = false;
  bool ShowHelp = false;  // adds a "&Help" push button
  // A line under the tree shows the selected folder and takes a typed name, which may name a
  // folder that does not exist yet; OnSelChanged hears of typed names too.
  bool NameLine = false;
  std::function<void()> OnInitialized;
  // Returns whether OK is enabled for path (empty when the item has no path).
  std::function<bool(const QString& path)> OnSelChanged;
  std::function<void()> OnHelp;
};

class TUiService {
 public:
  virtual ~TUiService() = default;

  // MB_ flags in, ID result out.
  virtual int MessageBox(const QString& text, const QString& caption, int flags) = 0;
  // A message dialog captioned by its type; returns the modal result (mrYes, mrNo, ...) of the
  // button, mrCancel when it is closed otherwise.
  virtual int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
  // value is the initial text and, when the user confirms, the answer.
  virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
  // An input box whose text is masked as it is typed, for passwords. value is the answer when
  // the user confirms; it starts empty. The base refuses, for services that cannot mask.
  virtual bool PasswordQuery(const QString& caption, const QString& prompt, QString& value);
  virtual bool OpenFileDialog(TFileDialogRequest& request) = 0;
  virtual bool SaveFileDialog(TFileDialogRequest& request) = 0;
  virtual bool BrowseForFolder(const QString& caption, QString& folder) = 0;
  // True when the user confirmed; request.Folder then holds the choice. The base asks
  // BrowseForFolder and accepts its answer only when OK would be enabled for it.
  virtual bool FolderDialog(TFolderDialogRequest& request);
  // The dialog changes name, size, style and colour; the rest of the font stays.
  virtual bool FontDialog(TFontData& font) = 0;
  // A system colour starts the dialog at its resolved value; the answer is plain RGB.
  virtual bool ColorDialog(TColor& color, bool fullOpen) = 0;
  virtual bool PrinterSetupDialog(TPrinterSetupRequest& request) = 0;
  virtual bool PageSetupDialog(TPageSetupRequest& request) = 0;
  // Opens a help file at a keyword. The base hands the file to the desktop's handler and says
  // plainly when there is none.
  virtual void ShowHelp(const QString& helpFile, const QString& keyword);
  // Opens a file or an address with the desktop's program for it (xdg-open); false when that
  // program could not be started. The base starts xdg-open detached.
  virtual bool OpenWithDesktop(const QString& target);
};

// The service in force: the one installed last, else the Qt dialogs.
TUiService& UiService();

// Installs a service for its lifetime and puts the previous one back afterwards.
class TUiServiceScope final {
 public:
  explicit TUiServiceScope(TUiService& service);
  ~TUiServiceScope();
  TUiServiceScope(const TUiServiceScope&) = delete;
  TUiServiceScope& operator=(const TUiServiceScope&) = delete;

 private:
  TUiService* previous_;
};

// The classic free routines over the service.
int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons);
// An OK box captioned with the application title.
void ShowMessage(const QString& text);
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
bool PasswordQuery(const QString& caption, const QString& prompt, QString& value);
// The answer, or def when the user cancels.
QString InputBox(const QString& caption, const QString& prompt, const QString& def);

// What closing a message box of these MB_ flags without choosing gives: the escape answer.
int ClosedMessageBoxResult(int flags);

// Message texts break lines with CR (or CR LF), as the classic boxes read them; what shows
// them here wants LF, or the parts run together.
QString MessageLines(QString text);
// The caption of a message dialog of this type (the runtime library's English words; the
// application title for mtCustom).
QString MessageDlgCaption(TMsgDlgType type);

// Splits a classic filter text into (name, patterns) pairs; patterns keep their ";" separators.
// A trailing "|" or a name without patterns is ignored.
std::vector<std::pair<QString, QString>> SplitFileFilter(const QString& filter);

}  // namespace quarnel
