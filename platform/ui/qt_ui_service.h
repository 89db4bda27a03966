#pragma once
// The production UI service: Qt's standard dialogs with the classic buttons and results.
#include "platform/ui/ui_service.h"

namespace quarnel {

class QtUiService final : public TUiService {
 public:
  int MessageBox(const QString& text, const QString& caption, int flags) override;
  int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
  bool PasswordQuery(const QString& caption, const QString& prompt, QString& value) override;
  bool OpenFileDialog(TFileDialogRequest& request) override;
  bool SaveFileDialog(TFileDialogRequest& request) override;
  bool BrowseForFolder(const QString& caption, QString& folder) override;
  bool FolderDialog(TFolderDialogRequest& request) override;
  bool FontDialog(TFontData& font) override;
  bool ColorDialog(TColor& color, bool fullOpen) override;
  bool PrinterSetupDialog(TPrinterSetupRequest& request) override;
  bool PageSetupDialog(TPageSetupRequest& request) override;
};

// The Qt name filters for a classic filter text ("Name (*.x *.y)" each).
QStringList QtNameFilters(const QString& filter);

}  // namespace quarnel
