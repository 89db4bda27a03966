#include "platform/ui/qt_ui_service.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace quarnel {

namespace {

// The window a dialog stays above.
QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

struct BoxButton {
  int result;
  const char16_t* text;
};

// Message boxes show the system's (Russian) button texts.
std::vector<BoxButton> BoxButtons(int type) {
  const BoxButton ok{IDOK, u"ОК"};
  const BoxButton cancel{IDCANCEL, u"Отмена"};
  const BoxButton yes{IDYES, u"Да"};
  const BoxButton no{IDNO, u"Нет"};
  const BoxButton abort{IDABORT, u"Прервать"};
  const BoxButton retry{IDRETRY, u"Повторить"};
  const BoxButton ignore{IDIGNORE, u"Пропустить"};
  switch (type) {
    case MB_OKCANCEL:
      return {ok, cancel};
    case MB_ABORTRETRYIGNORE:
      return {abort, retry, ignore};
    case MB_YESNOCANCEL:
      return {yes, no, cancel};
    case MB_YESNO:
      return {yes, no};
    case MB_RETRYCANCEL:
      return {retry, cancel};
    default:
      return {ok};
  }
}

QMessageBox::Icon BoxIcon(int icon) {
  switch (icon) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

struct DlgButton {
  TMsgDlgBtn button;
  int result;
  const char* text;
};

// Message dialogs carry the runtime library's own (English) texts.
constexpr DlgButton kDlgButtons[] = {
    {mbYes, mrYes, "&Yes"},
    {mbNo, mrNo, "&No"},
    {mbOK, mrOk, "OK"},
    {mbCancel, mrCancel, "Cancel"},
    {mbAbort, mrAbort, "&Abort"},
    {mbRetry, mrRetry, "&Retry"},
    {mbIgnore, mrIgnore, "&Ignore"},
    {mbAll, mrAll, "&All"},
    {mbNoToAll, mrNoToAll, "N&o to All"},
    {mbYesToAll, mrYesToAll, "Yes to &All"},
    {mbHelp, mrNone, "&Help"},
};

QMessageBox::Icon DlgIcon(TMsgDlgType type) {
  constexpr int kIcons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
  return BoxIcon(kIcons[type]);
}

// Runs a file dialog for request; true when the user chose something.
bool RunFileDialog(TFileDialogRequest& request, bool save) {
  QFileDialog dialog(DialogParent(), request.Title, request.InitialDir);
  const QStringList filters = QtNameFilters(request.Filter);
  dialog.setNameFilters(filters);
  if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size()) {
    dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  }
  dialog.setDefaultSuffix(request.DefaultExt);
  if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     !request.Options.testFlag(ofOverwritePrompt));
  } else if (request.Options.testFlag(ofAllowMultiSelect)) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else {
    dialog.setFileMode(request.Options.testFlag(ofFileMustExist) ? QFileDialog::ExistingFile
                                                                 : QFileDialog::AnyFile);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  request.Files = dialog.selectedFiles();
  request.FileName = request.Files.front();
  const qsizetype index = filters.indexOf(dialog.selectedNameFilter());
  if (index >= 0) request.FilterIndex = static_cast<int>(index) + 1;
  return true;
}

// The font as the dialog shows it: in points, whatever device the description belongs to.
QFont DialogFont(const TFontData& data) {
  const TFont font(data);
  QFont result(font.Name());
  if (font.Size() > 0) result.setPointSize(font.Size());
  result.setBold(font.Style() & fsBold);
  result.setItalic(font.Style() & fsItalic);
  result.setUnderline(font.Style() & fsUnderline);
  result.setStrikeOut(font.Style() & fsStrikeOut);
  return result;
}

void ToPrinter(const TPrinterSetupRequest& request, QPrinter& printer) {
  if (!request.PrinterName.isEmpty()) printer.setPrinterName(request.PrinterName);
  if (request.PaperSize > 0) {
    printer.setPageSize(QPageSize(QPageSize::id(request.PaperSize)));
  } else if (request.PaperWidth > 0 && request.PaperHeight > 0) {
    printer.setPageSize(QPageSize(QSizeF(request.PaperWidth / 10.0, request.PaperHeight / 10.0),
                                  QPageSize::Millimeter));
  }
  printer.setPageOrientation(request.Orientation == 2 ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait);
}

void FromPrinter(const QPrinter& printer, TPrinterSetupRequest& request) {
  const QPageLayout layout = printer.pageLayout();
  request.PrinterName = printer.printerName();
  request.Orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
  request.PaperSize = layout.pageSize().windowsId();
  const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
  request.PaperWidth = qRound(size.width() * 10);
  request.PaperHeight = qRound(size.height() * 10);
}

}  // namespace

QStringList QtNameFilters(const QString& filter) {
  QStringList filters;
  for (const auto& [name, patterns] : SplitFileFilter(filter)) {
    const QString group = u'(' + QString(patterns).replace(u';', u' ') + u')';
    // Names often show their patterns already: "Report (*.jqp)".
    const QString shown = name.trimmed();
    filters.append(shown.endsWith(group) ? shown : shown + u' ' + group);
  }
  return filters;
}

int QtUiService::MessageBox(const QString& text, const QString& caption, int flags) {
  QMessageBox box(BoxIcon(flags & MB_ICONMASK), caption, MessageLines(text), QMessageBox::NoButton,
                  DialogParent());
  const std::vector<BoxButton> buttons = BoxButtons(flags & MB_TYPEMASK);
  std::vector<QPushButton*> made;
  for (const BoxButton& button : buttons) {
    const QMessageBox::ButtonRole role = button.result == IDCANCEL || button.result == IDNO
                                             ? QMessageBox::RejectRole
                                             : QMessageBox::AcceptRole;
    made.push_back(box.addButton(QString::fromUtf16(button.text), role));
  }
  const size_t def = static_cast<size_t>((flags & MB_DEFMASK) >> 8);
  box.setDefaultButton(made[def < made.size() ? def : 0]);
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].result == IDCANCEL || buttons.size() == 1) box.setEscapeButton(made[i]);
  }
  box.exec();
  for (size_t i = 0; i < made.size(); ++i) {
    if (box.clickedButton() == made[i]) return buttons[i].result;
  }
  return IDCANCEL;
}

int QtUiService::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  QMessageBox box(DlgIcon(type), MessageDlgCaption(type), MessageLines(text), QMessageBox::NoButton,
                  DialogParent());
  std::vector<std::pair<QPushButton*, int>> made;
  for (const DlgButton& button : kDlgButtons) {
    if (buttons.testFlag(button.button)) {
      made.emplace_back(box.addButton(QString::fromLatin1(button.text), QMessageBox::ActionRole),
                        button.result);
    }
  }
  const auto find = [&](int result) -> QPushButton* {
    for (const auto& [widget, code] : made) {
      if (code == result) return widget;
    }
    return nullptr;
  };
  // The classic choice of the default and the cancel button.
  for (int result : {mrOk, mrYes, mrRetry}) {
    if (QPushButton* button = find(result)) {
      box.setDefaultButton(button);
      break;
    }
  }
  for (int result : {mrCancel, mrNo, mrOk}) {
    if (QPushButton* button = find(result)) {
      box.setEscapeButton(button);
      break;
    }
  }
  box.exec();
  for (const auto& [widget, code] : made) {
    if (box.clickedButton() == widget) return code;
  }
  return mrCancel;
}

bool QtUiService::InputQuery(const QString& caption, const QString& prompt, QString& value) {
  QInputDialog dialog(DialogParent());
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setTextValue(value);
  dialog.setOkButtonText(QStringLiteral("OK"));
  dialog.setCancelButtonText(QStringLiteral("Cancel"));
  if (dialog.exec() != QDialog::Accepted) return false;
  value = dialog.textValue();
  return true;
}

bool QtUiService::PasswordQuery(const QString& caption, const QString& prompt, QString& value) {
  QInputDialog dialog(DialogParent());
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setTextEchoMode(QLineEdit::Password);
  dialog.setOkButtonText(QStringLiteral("OK"));
  dialog.setCancelButtonText(QStringLiteral("Cancel"));
  value.clear();
  if (dialog.exec() != QDialog::Accepted) return false;
  value = dialog.textValue();
  return true;
}

bool QtUiService::OpenFileDialog(TFileDialogRequest& request) {
  return RunFileDialog(request, false);
}

bool QtUiService::SaveFileDialog(TFileDialogRequest& request) {
  return RunFileDialog(request, true);
}

bool QtUiService::BrowseForFolder(const QString& caption, QString& folder) {
  const QString chosen = QFileDialog::getExistingDirectory(DialogParent(), caption, folder);
  if (chosen.isEmpty()) return false;
  folder = chosen;
  return true;
}

bool QtUiService::FolderDialog(TFolderDialogRequest& request) {
  QDialog dialog(DialogParent());
  dialog.setWindowTitle(QApplication::applicationDisplayName());
  auto* layout = new QVBoxLayout(&dialog);
  auto* caption = new QLabel(request.Caption, &dialog);
  caption->setWordWrap(true);
  layout->addWidget(caption);
  auto* model = new QFileSystemModel(&dialog);
  model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  const QString root = request.Root.isEmpty() ? QDir::rootPath() : request.Root;
  model->setRootPath(root);
  auto* tree = new QTreeView(&dialog);
  tree->setModel(model);
  tree->setRootIndex(model->index(root));
  for (int column = 1; column < model->columnCount(); ++column) tree->hideColumn(column);
  tree->header()->hide();
  layout->addWidget(tree);
  QLineEdit* nameLine = nullptr;
  if (request.NameLine) {
    nameLine = new QLineEdit(&dialog);
    layout->addWidget(nameLine);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  if (request.ShowHelp) {
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    QObject::connect(help, &QPushButton::clicked, [&] {
      if (request.OnHelp) request.OnHelp();
    });
  }
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QString selected;
  auto choose = [&](const QString& path) {
    selected = path;
    const bool ok = request.OnSelChanged ? request.OnSelChanged(selected) : true;
    buttons->button(QDialogButtonBox::Ok)->setEnabled(ok);
  };
  auto selectionChanged = [&](const QModelIndex& index) {
    const QString path = index.isValid() ? model->filePath(index) : QString();
    if (nameLine) {
      const QSignalBlocker quiet(nameLine);
      nameLine->setText(QDir::toNativeSeparators(path));
    }
    choose(path);
  };
  if (nameLine)
    QObject::connect(nameLine, &QLineEdit::textEdited,
                     [&](const QString& text) { choose(QDir::fromNativeSeparators(text)); });
  QObject::connect(
      tree->selectionModel(), &QItemSelectionModel::currentChanged,
      [&](const QModelIndex& current, const QModelIndex&) { selectionChanged(current); });
  dialog.resize(360, 420);
  if (request.CenterOnScreen) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      dialog.move(area.x() + (area.width() - dialog.width()) / 2,
                  area.y() + (area.height() - dialog.height()) / 2);
    }
  }
  // Selecting the first folder reports the selection; with none the owner hears of no path.
  if (!request.Folder.isEmpty() && QFileInfo(request.Folder).isDir()) {
    tree->setCurrentIndex(model->index(request.Folder));
  } else {
    selectionChanged(QModelIndex());
  }
  if (request.OnInitialized) request.OnInitialized();
  if (dialog.exec() != QDialog::Accepted) return false;
  request.Folder = selected;
  return true;
}

bool QtUiService::FontDialog(TFontData& font) {
  QFontDialog dialog(DialogFont(font), DialogParent());
  if (dialog.exec() != QDialog::Accepted) return false;
  const QFont chosen = dialog.selectedFont();
  TFont result(font);
  result.SetName(chosen.family());
  if (chosen.pointSize() > 0) result.SetSize(chosen.pointSize());
  result.SetStyle(TFontStyles((chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                              (chosen.underline() ? fsUnderline : 0) |
                              (chosen.strikeOut() ? fsStrikeOut : 0)));
  font = result.Data();
  return true;
}

bool QtUiService::ColorDialog(TColor& color, bool /*fullOpen: Qt's dialog is always full*/) {
  const QColor chosen = QColorDialog::getColor(ColorToQColor(color), DialogParent());
  if (!chosen.isValid()) return false;
  color = RGB(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

bool QtUiService::PrinterSetupDialog(TPrinterSetupRequest& request) {
  QPrinter printer;
  ToPrinter(request, printer);
  QPrintDialog dialog(&printer, DialogParent());
  dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
  if (dialog.exec() != QDialog::Accepted) return false;
  FromPrinter(printer, request);
  return true;
}

bool QtUiService::PageSetupDialog(TPageSetupRequest& request) {
  QPrinter printer;
  ToPrinter(request.Printer, printer);
  printer.setPageMargins(QMarginsF(request.MarginLeft / 100.0, request.MarginTop / 100.0,
                                   request.MarginRight / 100.0, request.MarginBottom / 100.0),
                         QPageLayout::Millimeter);
  QPageSetupDialog dialog(&printer, DialogParent());
  if (dialog.exec() != QDialog::Accepted) return false;
  FromPrinter(printer, request.Printer);
  const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
  request.MarginLeft = qRound(margins.left() * 100);
  request.MarginTop = qRound(margins.top() * 100);
  request.MarginRight = qRound(margins.right() * 100);
  request.MarginBottom = qRound(margins.bottom() * 100);
  return true;
}

}  // namespace quarnel
