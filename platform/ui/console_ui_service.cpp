#include "platform/ui/console_ui_service.h"

#include <QGuiApplication>
#include <cstdio>

#include "platform/ui/form.h"

namespace quarnel {

namespace {

void WriteToStandardError(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
  std::fflush(stderr);
}

}  // namespace

TConsoleUiService::TConsoleUiService(std::function<void(const QString&)> write)
    : write_(write ? std::move(write) : WriteToStandardError) {}

void TConsoleUiService::Tell(const QString& caption, const QString& text, bool error) {
  if (error) {
    ++errors_;
    lastError_ = text;
  }
  const QString body = MessageLines(text);
  write_((caption.isEmpty() ? body : caption + QStringLiteral(": ") + body) + u'\n');
}

bool TConsoleUiService::Refuse(const QString& what) {
  write_(what + QStringLiteral(": no window can be shown; cancelled\n"));
  return false;
}

int TConsoleUiService::MessageBox(const QString& text, const QString& caption, int flags) {
  Tell(caption, text, (flags & MB_ICONMASK) == MB_ICONERROR);
  return ClosedMessageBoxResult(flags);
}

int TConsoleUiService::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  Tell(MessageDlgCaption(type), text, type == mtError);
  if (buttons.testFlag(mbCancel)) return mrCancel;
  if (buttons.testFlag(mbNo)) return mrNo;
  if (buttons.testFlag(mbOK)) return mrOk;
  return mrCancel;
}

bool TConsoleUiService::InputQuery(const QString& caption, const QString& prompt, QString&) {
  return Refuse(caption.isEmpty() ? prompt : caption + QStringLiteral(": ") + prompt);
}

bool TConsoleUiService::PasswordQuery(const QString& caption, const QString& prompt,
                                      QString& value) {
  value.clear();
  return Refuse(caption.isEmpty() ? prompt : caption + QStringLiteral(": ") + prompt);
}

bool TConsoleUiService::OpenFileDialog(TFileDialogRequest& request) {
  return Refuse(request.Title.isEmpty() ? QStringLiteral("Open file") : request.Title);
}

bool TConsoleUiService::SaveFileDialog(TFileDialogRequest& request) {
  return Refuse(request.Title.isEmpty() ? QStringLiteral("Save file") : request.Title);
}

bool TConsoleUiService::BrowseForFolder(const QString& caption, QString&) {
  return Refuse(caption.isEmpty() ? QStringLiteral("Choose folder") : caption);
}

bool TConsoleUiService::FontDialog(TFontData&) { return Refuse(QStringLiteral("Font")); }

bool TConsoleUiService::ColorDialog(TColor&, bool) { return Refuse(QStringLiteral("Colour")); }

bool TConsoleUiService::PrinterSetupDialog(TPrinterSetupRequest&) {
  return Refuse(QStringLiteral("Printer setup"));
}

bool TConsoleUiService::PageSetupDialog(TPageSetupRequest&) {
  return Refuse(QStringLiteral("Page setup"));
}

bool PlatformShowsNoWindows() {
  const QString platform = QGuiApplication::platformName();
  return platform == u"offscreen" || platform == u"minimal";
}

}  // namespace quarnel
