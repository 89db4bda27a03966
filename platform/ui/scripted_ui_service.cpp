#include "platform/ui/scripted_ui_service.h"

#include "platform/ui/form.h"

namespace quarnel {

namespace {

TUiCall Call(TUiCallKind kind) {
  TUiCall call;
  call.Kind = kind;
  return call;
}

}  // namespace

TUiAnswer TUiAnswer::Button(int result) {
  TUiAnswer answer;
  answer.Result = result;
  return answer;
}

TUiAnswer TUiAnswer::Input(const QString& text) {
  TUiAnswer answer = Button(mrOk);
  answer.Text = text;
  return answer;
}

TUiAnswer TUiAnswer::File(const QString& fileName, int filterIndex) {
  TUiAnswer answer = Input(fileName);
  answer.FilterIndex = filterIndex;
  return answer;
}

TUiAnswer TUiAnswer::ChosenFont(const TFontData& font) {
  TUiAnswer answer = Button(mrOk);
  answer.Font = font;
  return answer;
}

TUiAnswer TUiAnswer::ChosenColor(TColor color) {
  TUiAnswer answer = Button(mrOk);
  answer.Color = color;
  return answer;
}

TUiAnswer TUiAnswer::ChosenPage(const TPageSetupRequest& page) {
  TUiAnswer answer = Button(mrOk);
  answer.Page = page;
  return answer;
}

TUiAnswer TScriptedUiService::Ask(TUiCall call, int closed) {
  calls_.push_back(std::move(call));
  if (answers_.empty()) {
    ++unanswered_;
    return TUiAnswer::Button(closed);
  }
  TUiAnswer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

int TScriptedUiService::MessageBox(const QString& text, const QString& caption, int flags) {
  TUiCall call = Call(ucMessageBox);
  call.Caption = caption;
  call.Text = text;
  call.Flags = flags;
  return Ask(std::move(call), ClosedMessageBoxResult(flags)).Result;
}

int TScriptedUiService::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  TUiCall call = Call(ucMessageDlg);
  call.Text = text;
  call.DlgType = type;
  call.Flags = static_cast<int>(buttons.toInt());
  return Ask(std::move(call), mrCancel).Result;
}

template <class Take>
bool TScriptedUiService::Confirm(TUiCall call, Take&& take) {
  const TUiAnswer answer = Ask(std::move(call), mrNone);
  if (answer.Result == mrNone) return false;
  take(answer);
  return true;
}

bool TScriptedUiService::InputQuery(const QString& caption, const QString& prompt, QString& value) {
  TUiCall call = Call(ucInputQuery);
  call.Caption = caption;
  call.Text = prompt;
  call.Value = value;
  return Confirm(std::move(call), [&](const TUiAnswer& answer) { value = answer.Text; });
}

bool TScriptedUiService::PasswordQuery(const QString& caption, const QString& prompt,
                                       QString& value) {
  TUiCall call = Call(ucPasswordQuery);
  call.Caption = caption;
  call.Text = prompt;
  value.clear();
  return Confirm(std::move(call), [&](const TUiAnswer& answer) { value = answer.Text; });
}

bool TScriptedUiService::AnswerFile(TUiCallKind kind, TFileDialogRequest& request) {
  TUiCall call = Call(kind);
  call.Caption = request.Title;
  call.File = request;
  return Confirm(std::move(call), [&](const TUiAnswer& answer) {
    request.Files = answer.Files.isEmpty() ? QStringList{answer.Text} : answer.Files;
    request.FileName = request.Files.front();
    if (answer.FilterIndex > 0) request.FilterIndex = answer.FilterIndex;
  });
}

bool TScriptedUiService::OpenFileDialog(TFileDialogRequest& request) {
  return AnswerFile(ucOpenFile, request);
}

bool TScriptedUiService::SaveFileDialog(TFileDialogRequest& request) {
  return AnswerFile(ucSaveFile, request);
}

bool TScriptedUiService::BrowseForFolder(const QString& caption, QString& folder) {
  TUiCall call = Call(ucBrowseForFolder);
  call.Caption = caption;
  call.Value = folder;
  return Confirm(std::move(call), [&](const TUiAnswer& answer) { folder = answer.Text; });
}

bool TScriptedUiService::OpenWithDesktop(const QString& target) {
  TUiCall call = Call(ucOpenWithDesktop);
  call.Text = target;
  return Ask(std::move(call), 0).Result != 0;
}

bool TScriptedUiService::FolderDialog(TFolderDialogRequest& request) {
  TUiCall call = Call(ucFolderDialog);
  call.Caption = request.Caption;
  call.Value = request.Folder;
  call.Flags = (request.ShowHelp ? 1 : 0) | (request.NameLine ? 2 : 0);
  const TUiAnswer answer = Ask(std::move(call), mrNone);
  if (request.OnInitialized) request.OnInitialized();
  bool okEnabled = true;
  QStringList browsed = answer.Files;
  browsed << answer.Text;
  for (const QString& path : browsed) {
    okEnabled = request.OnSelChanged ? request.OnSelChanged(path) : true;
  }
  if (answer.Help && request.ShowHelp && request.OnHelp) request.OnHelp();
  if (answer.Result == mrNone || !okEnabled) return false;
  request.Folder = answer.Text;
  return true;
}

bool TScriptedUiService::FontDialog(TFontData& font) {
  TUiCall call = Call(ucFontDialog);
  call.Font = font;
  return Confirm(std::move(call), [&](const TUiAnswer& answer) { font = answer.Font; });
}

bool TScriptedUiService::ColorDialog(TColor& color, bool fullOpen) {
  TUiCall call = Call(ucColorDialog);
  call.Color = color;
  call.Flags = fullOpen ? 1 : 0;
  return Confirm(std::move(call), [&](const TUiAnswer& answer) { color = answer.Color; });
}

bool TScriptedUiService::PrinterSetupDialog(TPrinterSetupRequest& request) {
  TUiCall call = Call(ucPrinterSetup);
  call.Page.Printer = request;
  return Confirm(std::move(call), [&](const TUiAnswer& answer) { request = answer.Page.Printer; });
}

void TScriptedUiService::ShowHelp(const QString& helpFile, const QString& keyword) {
  TUiCall call = Call(ucShowHelp);
  call.Value = helpFile;
  call.Text = keyword;
  calls_.push_back(std::move(call));
}

bool TScriptedUiService::PageSetupDialog(TPageSetupRequest& request) {
  TUiCall call = Call(ucPageSetup);
  call.Page = request;
  return Confirm(std::move(call), [&](const TUiAnswer& answer) { request = answer.Page; });
}

}  // namespace quarnel
