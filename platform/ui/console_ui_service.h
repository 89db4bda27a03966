#pragma once
// The UI service of a run that can show no window (the offscreen platform, a picture-only run):
// nobody could answer a dialog there, so no question waits. Messages go to standard error with
// their caption; each gets the answer of a user who closes it (OK for an OK box, else Cancel or
// No), and every other dialog is cancelled. Error messages are counted, so that the program can
// end with a failure status.
#include <QString>
#include <functional>

#include "platform/ui/ui_service.h"

namespace quarnel {

class TConsoleUiService final : public TUiService {
 public:
  // write receives each message as one text of whole lines; by default it goes to standard error.
  explicit TConsoleUiService(std::function<void(const QString&)> write = {});

  // Messages with the error icon (or of type mtError) told so far, and the text of the last one.
  int Errors() const { return errors_; }
  QString LastError() const { return lastError_; }

  int MessageBox(const QString& text, const QString& caption, int flags) override;
  int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
  bool PasswordQuery(const QString& caption, const QString& prompt, QString& value) override;
  bool OpenFileDialog(TFileDialogRequest& request) override;
  bool SaveFileDialog(TFileDialogRequest& request) override;
  bool BrowseForFolder(const QString& caption, QString& folder) override;
  bool FontDialog(TFontData& font) override;
  bool ColorDialog(TColor& color, bool fullOpen) override;
  bool PrinterSetupDialog(TPrinterSetupRequest& request) override;
  bool PageSetupDialog(TPageSetupRequest& request) override;

 private:
  void Tell(const QString& caption, const QString& text, bool error);
  bool Refuse(const QString& what);

  std::function<void(const QString&)> write_;
  int errors_ = 0;
  QString lastError_;
};

// True when the Qt platform in use puts no window on a screen (offscreen, minimal): a run there
// must not wait for a click.
bool PlatformShowsNoWindows();

}  // namespace quarnel
