#include "components/directory_edit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "components/edit_glyphs.h"
#include "components/file_routines.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

const QString kRoot = QStringLiteral("/");

QStringList DroppedFiles(const QMimeData* data) {
  QStringList names;
  if (data == nullptr) return names;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) names << url.toLocalFile();
  }
  return names;
}

}  // namespace

// ---- file and folder edit

TFileDirEdit::TFileDirEdit(TComponent* owner, QWidget* parent) : TCustomComboEdit(owner, parent) {
  SetCreating(true);
  SetGlyphKind(gkDefault);
  SetCreating(false);
}

const TBitmap* TFileDirEdit::DefaultGlyphBitmap(bool& callerFrees) {
  callerFrees = false;
  return KzResourceBitmap(QStringLiteral("FEDITBMP"));
}

void TFileDirEdit::SetAcceptFiles(bool value) {
  acceptFiles_ = value;
  setAcceptDrops(value && !IsDesigning());
}

void TFileDirEdit::DropFiles(const QStringList& names) {
  if (names.isEmpty()) return;
  ClearDroppedNames();
  // Names are taken whole, however long.
  for (const QString& name : names) {
    TakeDroppedName(name);
    if (!multipleDirs_) break;
  }
  if (OnDropFiles) OnDropFiles(this);
}

void TFileDirEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptFiles_ && !DroppedFiles(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TFileDirEdit::dropEvent(QDropEvent* event) {
  const QStringList names = DroppedFiles(event->mimeData());
  if (!acceptFiles_ || names.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  GuardEvent([&] { DropFiles(names); });
}

// ---- folder edit

TDirectoryEdit::TDirectoryEdit(TComponent* owner, QWidget* parent) : TFileDirEdit(owner, parent) {}

void TDirectoryEdit::AddName(const QString& name) {
  const QString text = Text();
  SetText(!text.isEmpty() && MultipleDirs() ? text + QLatin1Char(';') + name : name);
}

void TDirectoryEdit::ButtonAction() {
  TFileDirEdit::ButtonAction();
  QString name = Text();
  bool action = true;
  if (OnBeforeDialog) OnBeforeDialog(this, name, action);
  if (action) {
    if (name.isEmpty()) name = initialDir_.isEmpty() ? kRoot : initialDir_;
    if (!FolderExists(name)) name = kRoot;
    if (DialogKind == dkWin32) {
      action = BrowseForFolder(name, DialogText, HelpContext);
    } else {
      action = SelectDirectory(name, DialogOptions, HelpContext);
    }
  }
  if (isEnabled() && isVisible()) setFocus(Qt::OtherFocusReason);
  if (OnAfterDialog) OnAfterDialog(this, name, action);
  if (!action) return;
  if (hasSelectedText()) del();
  AddName(name);
  if (FolderExists(name)) initialDir_ = name;
}

void TDirectoryEdit::TakeDroppedName(const QString& name) {
  const QFileInfo info(name);
  QString folder = name;
  if (!info.isDir()) {
    folder = info.path();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  }
  AddName(folder);
}

QString TDirectoryEdit::ConvertedName(QString (*convert)(const QString&)) const {
  const QStringList parts = MultipleDirs() ? Text().split(QLatin1Char(';')) : QStringList{Text()};
  QStringList converted;
  for (const QString& part : parts) {
    const QString name = convert(part);
    if (!name.isEmpty()) converted << name;
  }
  return converted.join(QLatin1Char(';'));
}

QString TDirectoryEdit::LongName() const { return ConvertedName(&LongPathForm); }

QString TDirectoryEdit::ShortName() const { return ConvertedName(&ShortPathForm); }

}  // namespace quarnel
