#include "platform/ui/qt_ui_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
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

// A size as the file list shows it.
QString SizeText(qint64 bytes) {
  if (bytes < 1024) return QStringLiteral("%1 байт").arg(bytes);
  static const char16_t* const kUnits[] = {u"КБ", u"МБ", u"ГБ", u"ТБ"};
  double value = double(bytes);
  int unit = -1;
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  return QString::number(value, 'f', 2).replace(u'.', u',') + u' ' +
         QString::fromUtf16(kUnits[unit]);
}

// The file list's size, type and date columns in Russian whatever the machine's locale: Qt takes
// them from the system's locale, and has no Russian word for a folder's type.
class TRussianFileColumns final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
      return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    switch (index.column()) {
      case 1:
        return info.isDir() ? QString() : SizeText(info.size());
      case 2:
        if (info.isDir()) return QStringLiteral("Папка");
        return QIdentityProxyModel::data(index, role);
      default:
        return info.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    }
  }
};

// Runs a file dialog for request; true when the user chose something.
bool RunFileDialog(TFileDialogRequest& request, bool save) {
  QFileDialog dialog(DialogParent(), request.Title, request.InitialDir);
  dialog.setProxyModel(new TRussianFileColumns(&dialog));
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

// The font as the dialog shows it: in points, whatever device the description belongs to. It
// is the face the program draws with (a face the machine lacks shows as the one standing in for
// it) in the style the machine picks for it by name, so that the dialog preselects the style the
// font has: an upright style named "Roman" or "Book" is otherwise taken for another one.
QFont DialogFont(const TFontData& data) {
  const TFont font(data);
  QFont result(font.Name());
  if (font.Size() > 0) result.setPointSize(font.Size());
  result.setBold(font.Style() & fsBold);
  result.setItalic(font.Style() & fsItalic);
  result.setUnderline(font.Style() & fsUnderline);
  result.setStrikeOut(font.Style() & fsStrikeOut);
  const QFontInfo drawn(result);
  if (!QFontDatabase::families().contains(font.Name(), Qt::CaseInsensitive))
    result.setFamily(drawn.family());
  result.setStyleName(drawn.styleName());
  return result;
}

// The sixteen colours of the font dialog's colour box, in its order.
struct NamedColor {
  TColor color;
  const char16_t* name;
};
constexpr NamedColor kFontColors[] = {
    {clBlack, u"Черный"},      {clMaroon, u"Бордовый"},   {clGreen, u"Зеленый"},
    {clOlive, u"Оливковый"},   {clNavy, u"Темно-синий"},  {clPurple, u"Фиолетовый"},
    {clTeal, u"Сине-зеленый"}, {clGray, u"Серый"},        {clSilver, u"Серебряный"},
    {clRed, u"Красный"},       {clLime, u"Ярко-зеленый"}, {clYellow, u"Желтый"},
    {clBlue, u"Синий"},        {clFuchsia, u"Фуксия"},    {clAqua, u"Морская волна"},
    {clWhite, u"Белый"},
};

// The colour box ("Color") that the dialog shows under its effects, as the classic font dialog
// does. A colour outside the sixteen (a system colour, a mixed one) is listed as it is, first.
QComboBox* AddColorBox(QFontDialog& dialog, TColor current) {
  auto* box = new QComboBox(&dialog);
  box->setObjectName(QStringLiteral("Color"));
  auto swatch = [](TColor color) {
    QPixmap pixmap(24, 12);
    pixmap.fill(ColorToQColor(color));
    return QIcon(pixmap);
  };
  for (const NamedColor& c : kFontColors)
    box->addItem(swatch(c.color), QString::fromUtf16(c.name), QVariant::fromValue(c.color));
  int index = box->findData(QVariant::fromValue(current));
  if (index < 0) {
    const QColor rgb = ColorToQColor(current);
    box->insertItem(0, swatch(current), rgb.name(QColor::HexRgb).toUpper(),
                    QVariant::fromValue(current));
    index = 0;
  }
  box->setCurrentIndex(index);
  auto* label = new QLabel(QStringLiteral("&Цвет:"), &dialog);
  label->setBuddy(box);
  QGroupBox* effects = nullptr;
  for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
    if (!group->findChildren<QCheckBox*>().isEmpty()) effects = group;
  if (effects && effects->layout()) {
    effects->layout()->addWidget(label);
    effects->layout()->addWidget(box);
  } else if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
  }
  return box;
}

// What the user can change in the font dialog.
bool SameChoice(const QFont& a, const QFont& b) {
  return a.family() == b.family() && a.pointSize() == b.pointSize() && a.bold() == b.bold() &&
         a.italic() == b.italic() && a.underline() == b.underline() &&
         a.strikeOut() == b.strikeOut();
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
  dialog.setOkButtonText(QStringLiteral("ОК"));
  dialog.setCancelButtonText(QStringLiteral("Отмена"));
  if (dialog.exec() != QDialog::Accepted) return false;
  value = dialog.textValue();
  return true;
}

bool QtUiService::PasswordQuery(const QString& caption, const QString& prompt, QString& value) {
  QInputDialog dialog(DialogParent());
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setTextEchoMode(QLineEdit::Password);
  dialog.setOkButtonText(QStringLiteral("ОК"));
  dialog.setCancelButtonText(QStringLiteral("Отмена"));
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
  QFileDialog dialog(DialogParent(), caption, folder);
  dialog.setProxyModel(new TRussianFileColumns(&dialog));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  folder = dialog.selectedFiles().front();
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
    QPushButton* help =
        buttons->addButton(QStringLiteral("&Справка"), QDialogButtonBox::HelpRole);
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
  QFontDialog dialog(DialogParent());
  // Our own widgets only: the colour box goes into the dialog.
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  const QFont start = DialogFont(font);
  dialog.setCurrentFont(start);
  QComboBox* color = AddColorBox(dialog, font.Color);
  const QFont shown = dialog.currentFont();
  if (dialog.exec() != QDialog::Accepted) return false;
  const QFont chosen = dialog.currentFont();
  TFont result(font);
  result.SetColor(color->currentData().value<TColor>());
  // Nothing changed: the font stays as it was, down to a face this machine lacks.
  if (SameChoice(chosen, shown)) {
    font = result.Data();
    return true;
  }
  // The face the name stood for keeps the name.
  if (chosen.family().compare(start.family(), Qt::CaseInsensitive) != 0)
    result.SetName(chosen.family());
  if (chosen.pointSize() > 0) result.SetSize(chosen.pointSize());
  result.SetStyle(TFontStyles((chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                              (chosen.underline() ? fsUnderline : 0) |
                              (chosen.strikeOut() ? fsStrikeOut : 0)));
  font = result.Data();
  return true;
}

bool QtUiService::ColorDialog(TColor& color, bool /*fullOpen: Qt's dialog is always full*/) {
  const QColor shown = ColorToQColor(color);
  const QColor chosen = QColorDialog::getColor(shown, DialogParent());
  if (!chosen.isValid()) return false;
  // Nothing changed: a system or transparent colour stays what it was.
  if (chosen.rgb() == shown.rgb()) return true;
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
