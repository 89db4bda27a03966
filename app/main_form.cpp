#include "app/main_form.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/db_form.h"
#include "app/help.h"
#include "app/reports_form.h"
#include "app/shell_widgets.h"
#include "components/directory_edit.h"
#include "components/placement.h"
#include "designer/designer.h"
#include "engine/files/report.h"
#include "engine/model/registries.h"
#include "platform/rtl/codepages.h"
#include "platform/settings/settings_file.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

const QString kReportExt = QStringLiteral(".jqf");
constexpr int kFolderRole = Qt::UserRole;
constexpr int kFileNameRole = Qt::UserRole + 1;

// The two list images: 0 a report page, 1 a folder.
QIcon ListImage(int index) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  if (index == 0) {
    p.setBrush(Qt::white);
    p.drawRect(2, 0, 11, 15);
    for (int y = 3; y < 14; y += 3) p.drawLine(4, y, 11, y);
  } else {
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(0, 3, 15, 11);
    p.drawRect(0, 1, 6, 2);
  }
  return QIcon(pixmap);
}

// The byte a character sorts by: Latin letters fold to upper case, the rest keep their
// code-page-1251 byte (characters the code page lacks sort after it, by their code).
int SortKey(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'a' && u <= u'z') return u - (u'a' - u'A');
  const int byte = CharToCodePage(TCodePage::Cp1251, u);
  return byte >= 0 ? byte : 0x100 + u;
}

// A desktop-entry Exec argument: quoted, with the characters the quoting reserves escaped,
// then escaped again as a string value.
QString ExecArgument(const QString& path) {
  QString quoted;
  for (QChar c : path) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  quoted = u'"' + quoted + u'"';
  return quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
}

QToolButton* FlatButton(const QString& caption, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(caption);
  button->setAutoRaise(true);
  return button;
}

QLabel* LinkLabel(const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  label->setCursor(Qt::PointingHandCursor);
  return label;
}

}  // namespace

TfMain::TfMain(const QString& commandLine, TComponent* owner)
    : TForm(owner), commandLine_(commandLine) {
  SetName(QStringLiteral("fMain"));
  SetCaption(QStringLiteral("Quarnel"));
  resize(577, 424);
  setMinimumSize(536, 368);
  SetPosition(poDesktopCenter);
  ExecutableFolder = QCoreApplication::applicationDirPath();

  auto* info = new QWidget(this);
  auto* infoLayout = new QVBoxLayout(info);
  lName = new QLabel(QStringLiteral("Quarnel v2.1"), info);
  QFont titleFont = lName->font();
  titleFont.setBold(true);
  titleFont.setPointSize(titleFont.pointSize() + 4);
  lName->setFont(titleFont);
  infoLayout->addWidget(lName);
  infoLayout->addWidget(new QLabel(
      QStringLiteral("Оболочка для дизайна произвольных  отчетов в Quorvellan 2.54"), info));
  auto* links = new QHBoxLayout;
  Label3 = LinkLabel(QStringLiteral("Quorvellan"), info);
  Label5 = LinkLabel(QStringLiteral("Quarnel"), info);
  Label6 = LinkLabel(QStringLiteral("написать автору"), info);
  for (QLabel* label : {Label3, Label5, Label6}) {
    label->installEventFilter(this);
    links->addWidget(label);
  }
  links->addStretch();
  infoLayout->addLayout(links);

  eDir = new TDirectoryEdit(this, this);
  eDir->SetName(QStringLiteral("eDir"));
  eDir->OnChange = [this](TObject*) { RunShowingErrors([this] { RefreshList(); }); };
  eDir->OnKeyUp = [this](TObject*, quint16& key, TShiftState) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) RunShowingErrors([this] { RefreshList(); });
  };

  eFile = new QTreeWidget(this);
  eFile->setObjectName(QStringLiteral("eFile"));
  eFile->setColumnCount(3);
  eFile->setHeaderLabels(
      {QStringLiteral("отчет"), QStringLiteral("дата"), QStringLiteral("размер")});
  eFile->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  eFile->setColumnWidth(0, 250);
  // Wide enough for a whole date and time in the list's font.
  eFile->setColumnWidth(
      1, std::max(90, eFile->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00")) +
                          10));
  eFile->setColumnWidth(2, 55);
  eFile->setRootIsDecorated(false);
  eFile->setSelectionBehavior(QAbstractItemView::SelectRows);
  eFile->setSelectionMode(QAbstractItemView::SingleSelection);
  eFile->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  eFile->setSortingEnabled(false);
  eFile->installEventFilter(this);
  connect(eFile, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    RunShowingErrors([this, item] { OpenEntry(item); });
  });
  connect(eFile, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (refreshing_ || column != 0) return;
    const QString text = item->text(0);
    RunShowingErrors([this, item, text] { RenameEntry(item, text); });
  });

  bPreview = jqPlainButton(QStringLiteral("Просмотр..."), this);
  New = jqPlainButton(QStringLiteral("Новый..."), this);
  bDesign = jqPlainButton(QStringLiteral("Дизайн..."), this);
  bDB = jqPlainButton(QStringLiteral("Соединения..."), this);
  BitBtn1 = jqPlainButton(QStringLiteral("Выход"), this);
  connect(bPreview, &QPushButton::clicked, this,
          [this] { RunShowingErrors([this] { PreviewClick(); }); });
  connect(New, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { NewClick(); }); });
  connect(bDesign, &QPushButton::clicked, this,
          [this] { RunShowingErrors([this] { DesignClick(); }); });
  connect(bDB, &QPushButton::clicked, this, [this] {
    RunShowingErrors([this] {
      if (DB) DB->ShowModal();
    });
  });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { Close(); });

  SpeedButton1 = FlatButton(QStringLiteral("на рабочий стол"), this);
  SpeedButton1->setToolTip(QStringLiteral("Положить ярлык на рабочий стол"));
  SpeedButton2 = FlatButton(QStringLiteral("руководство"), this);
  SpeedButton3 = FlatButton(QStringLiteral("помощь"), this);
  connect(SpeedButton1, &QToolButton::clicked, this,
          [this] { RunShowingErrors([this] { ShortcutClick(); }); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] {
    RunShowingErrors([this] { OpenHelpPage(ExecutableFolder, kHelpManualPage); });
  });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] {
    RunShowingErrors([this] { OpenHelpPage(ExecutableFolder, kHelpContentsPage); });
  });

  Action1 = new QAction(this);
  Action1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
  Action1->setShortcutContext(Qt::WindowShortcut);
  addAction(Action1);
  connect(Action1, &QAction::triggered, this, [this] {
    QTreeWidgetItem* item = eFile->currentItem();
    if (item && item->isSelected() && !item->data(0, kFolderRole).toBool())
      eFile->editItem(item, 0);
  });

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {bPreview, New, bDesign, bDB}) buttons->addWidget(b);
  buttons->addStretch();
  for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3}) buttons->addWidget(b);
  buttons->addWidget(BitBtn1);
  auto* listColumn = new QVBoxLayout;
  listColumn->addWidget(eDir);
  listColumn->addWidget(eFile);
  auto* body = new QHBoxLayout;
  body->addLayout(listColumn, 1);
  body->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(info);
  layout->addLayout(body, 1);

  fsMain = new TFormStorage(this);
  fsMain->SetName(QStringLiteral("fsMain"));
  fsMain->SetUseRegistry(true);
  fsMain->SetIniFileName(QStringLiteral("Software\\Halvick"));
  fsMain->SetIniSection(QStringLiteral("Quarnel"));
  fsMain->SetOptions(fpState | fpPosition);
  // The links' addresses are settings of their own: a label without one is hidden.
  for (auto [label, ident] : {std::pair{Label3, "LibraryPage"}, std::pair{Label5, "AuthorPage"},
                              std::pair{Label6, "AuthorMail"}}) {
    const QString address = fsMain->ReadSectionString(QString::fromLatin1(ident), QString());
    label->setProperty("address", address);
    label->setVisible(!address.isEmpty());
  }

  OnShow = [this](TObject*) {
    if (shown_) return;
    shown_ = true;
    RunShowingErrors([this] { FirstShow(); });
  };
  OnClose = [this](TObject*, TCloseAction&) { RunShowingErrors([this] { StoreSettings(); }); };
  OpenTopicOnF1(*this, kMainWindowHelpTopic);
  // Chains the form's events: the placement is read before OnShow and written at close.
  fsMain->Loaded();
}

TfMain::~TfMain() = default;

QString TfMain::Folder() const { return eDir->Text(); }

void TfMain::RefreshList() {
  const QString folder = Folder();
  TCursorScope hourglass;
  QScopedValueRollback<bool> guard(refreshing_, true);
  eFile->setUpdatesEnabled(false);
  struct Resume {
    QWidget* list;
    ~Resume() { list->setUpdatesEnabled(true); }
  } resume{eFile};
  eFile->clear();
  const QFileInfo dir(folder);
  if (folder.isEmpty() || !dir.isDir()) return;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::NoSort);
  QList<QFileInfo> listed;
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    if (name == QStringLiteral(".")) continue;
    if (entry.isDir() || (entry.isFile() && name.endsWith(kReportExt, Qt::CaseSensitive)))
      listed.append(entry);
  }
  std::sort(listed.begin(), listed.end(), [](const QFileInfo& a, const QFileInfo& b) {
    if (a.isDir() != b.isDir()) return a.isDir();
    return CompareNames(a.fileName(), b.fileName()) < 0;
  });
  QTreeWidgetItem* current = nullptr;
  for (const QFileInfo& entry : listed) {
    auto* item = new QTreeWidgetItem(eFile);
    const bool isFolder = entry.isDir();
    item->setText(0, entry.fileName());
    item->setText(1, entry.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    item->setText(2, QString::number(entry.size()));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setIcon(0, ListImage(isFolder ? 1 : 0));
    item->setData(0, kFolderRole, isFolder);
    item->setData(0, kFileNameRole, entry.fileName());
    if (!isFolder) item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (entry.fileName() == CurFile) current = item;
  }
  if (current) {
    eFile->setCurrentItem(current);
    current->setSelected(true);
    eFile->scrollToItem(current);
  }
}

void TfMain::OpenEntry(QTreeWidgetItem* item) {
  if (!item) return;
  if (!item->data(0, kFolderRole).toBool()) {
    PreviewClick();
    return;
  }
  QString dir = Folder();
  if (item->text(0).trimmed() == QStringLiteral("..")) {
    // The folder just left becomes the entry to select in its parent.
    const int slash = dir.size() >= 2 ? dir.lastIndexOf(u'/', dir.size() - 2) : -1;
    if (slash < 0) return;
    CurFile = dir.mid(slash + 1);
    dir = slash == 0 ? QStringLiteral("/") : dir.left(slash);
  } else {
    CurFile = QStringLiteral("..");
    dir = (dir.endsWith(u'/') ? dir : dir + u'/') + item->text(0);
  }
  eDir->SetText(dir);
  // Setting the same text changes nothing, yet the list is wanted afresh.
  if (!eFile->currentItem() || eFile->currentItem()->text(0) != CurFile) RefreshList();
}

QTreeWidgetItem* TfMain::SelectedReport() const {
  QTreeWidgetItem* item = eFile->currentItem();
  if (!item || !item->isSelected() || item->data(0, kFolderRole).toBool()) return nullptr;
  return item;
}

bool TfMain::ReportFileThere(const QString& fileName) {
  if (QFileInfo(fileName).isFile()) return true;
  // Removed or renamed by someone else since the list was read.
  ShowMessage(QStringLiteral("Файл %1 не существует.").arg(fileName));
  return false;
}

void TfMain::SetDesignerFolders() {
  Reports->jqDesigner1->OpenDir = eDir->InitialDir();
  Reports->jqDesigner1->SaveDir = eDir->InitialDir();
}

namespace {

// Refreshes the list when the command ends, however it ends.
struct TRefreshAfter {
  TfMain* Form;
  ~TRefreshAfter() { Form->RefreshList(); }
};

}  // namespace

TjqReport* TfMain::LoadSelected() {
  QTreeWidgetItem* item = SelectedReport();
  if (!item) return nullptr;
  const QString fileName = Folder() + u'/' + item->text(0);
  if (!ReportFileThere(fileName)) return nullptr;
  SetDesignerFolders();
  TjqReport* report = Reports->jqReport1;
  // A file that does not load (the engine has said why) is neither previewed nor designed: the
  // report held from before is another file's.
  return report->LoadFromFile(fileName) ? report : nullptr;
}

void TfMain::PreviewClick() {
  TRefreshAfter refresh{this};
  if (TjqReport* report = LoadSelected()) {
    // A logon that failed or was cancelled as the report loaded has been told; the preview
    // ends there rather than asking again.
    if (!jqLoadLogonEnded) report->ShowReport();
    CurFile = QFileInfo(report->ReportFileName).fileName();
  }
}

void TfMain::DesignClick() {
  TRefreshAfter refresh{this};
  if (QTreeWidgetItem* item = SelectedReport()) CurFile = item->text(0);
  if (TjqReport* report = LoadSelected()) report->DesignReport();
}

bool TfMain::AcceptableName(const QString& name) {
  return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
         !name.contains(u'/') && !name.contains(QChar(0));
}

void TfMain::NewClick() {
  QString answer;
  if (!InputQuery(QStringLiteral("Новый отчет"),
                  QStringLiteral("Введите название нового отчета (без .jqf):"), answer))
    return;
  if (!AcceptableName(answer)) {
    ShowMessage(QStringLiteral("Недопустимое название отчета: \"%1\".").arg(answer));
    return;
  }
  const QString name = answer + kReportExt;
  const QString fileName = Folder() + u'/' + name;
  if (QFileInfo::exists(fileName)) {
    CurFile = name;
    RefreshList();
    ShowMessage(QStringLiteral("Отчет %1 уже существует.").arg(name));
    return;
  }
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
  file.close();
  CurFile = name;
  RefreshList();
  SetDesignerFolders();
  // What the designer saved shows in the list (its size, a name saved under).
  TRefreshAfter refresh{this};
  TjqReport* report = Reports->jqReport1;
  report->Clear();
  report->ReportFileName = fileName;
  // The empty file only holds the name while the report is designed: unsaved, it goes again.
  struct TDropUnsaved {
    TfMain* Form;
    QString FileName;
    ~TDropUnsaved() {
      const QFileInfo file(FileName);
      if (file.isFile() && file.size() == 0 && QFile::remove(FileName)) Form->RefreshList();
    }
  } dropUnsaved{this, fileName};
  report->DesignReport();
}

bool TfMain::RenameEntry(QTreeWidgetItem* item, const QString& text) {
  const QString oldName = item->data(0, kFileNameRole).toString();
  const auto fallBack = [&] {
    QScopedValueRollback<bool> guard(refreshing_, true);
    item->setText(0, oldName);
    return false;
  };
  if (item->data(0, kFolderRole).toBool() || text == oldName) return fallBack();
  const QString oldFile = Folder() + u'/' + oldName;
  if (!QFileInfo(oldFile).isFile()) {
    fallBack();
    ReportFileThere(oldFile);
    return false;
  }
  QString newName = text;
  if (!newName.endsWith(kReportExt, Qt::CaseSensitive)) newName += kReportExt;
  if (!AcceptableName(text) || !AcceptableName(newName)) {
    fallBack();
    ShowMessage(QStringLiteral("Недопустимое название отчета: \"%1\".").arg(text));
    return false;
  }
  // QFile::rename never replaces an existing target.
  if (!QFile::rename(oldFile, Folder() + u'/' + newName)) return fallBack();
  QScopedValueRollback<bool> guard(refreshing_, true);
  item->setText(0, newName);
  item->setData(0, kFileNameRole, newName);
  return true;
}

bool TfMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == eFile && event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    QTreeWidgetItem* item = eFile->currentItem();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && item && item->isSelected() &&
        item->data(0, kFolderRole).toBool() && !eFile->isPersistentEditorOpen(item)) {
      RunShowingErrors([this, item] { OpenEntry(item); });
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonRelease)
    for (QLabel* label : {Label3, Label5, Label6})
      if (watched == label) RunShowingErrors([this, label] { OpenLink(label); });
  return TForm::eventFilter(watched, event);
}

void TfMain::OpenLink(const QLabel* label) {
  TCursorScope hourglass;
  QString address = label->property("address").toString();
  if (address.isEmpty()) return;
  if (label == Label6) address = QStringLiteral("mailto:%1?SUBJECT=%2").arg(address, lName->text());
  if (!UiService().OpenWithDesktop(address))
    ShowMessage(QStringLiteral("Не удалось открыть %1.").arg(address));
}

void TfMain::OpenProgramFile(const QString& name) { OpenFileIn(ExecutableFolder, name); }

void TfMain::OpenFileIn(const QString& folder, const QString& name, const QString& anchor) {
  TCursorScope hourglass;
  const QString path = QDir(folder).filePath(name);
  QString target = path;
  if (!anchor.isEmpty()) {
    QUrl url = QUrl::fromLocalFile(path);
    url.setFragment(anchor);
    target = url.toString(QUrl::FullyEncoded);
  }
  if (!QFileInfo(path).isFile())
    ShowMessage(QStringLiteral("Файл %1 не найден.").arg(path));
  else if (!UiService().OpenWithDesktop(target))
    ShowMessage(QStringLiteral("Не удалось открыть файл %1.").arg(path));
}

QString TfMain::DesktopFolder() {
  const QString home = QDir::homePath();
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = home + QStringLiteral("/.config");
  QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
  if (dirs.open(QIODevice::ReadOnly | QIODevice::Text)) {
    while (!dirs.atEnd()) {
      const QString line = QString::fromUtf8(dirs.readLine()).trimmed();
      if (!line.startsWith(QStringLiteral("XDG_DESKTOP_DIR="))) continue;
      QString value = line.mid(16);
      if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
      if (value.startsWith(QStringLiteral("$HOME"))) value = home + value.mid(5);
      if (value.startsWith(u'/') && QFileInfo(value).isDir()) return value;
    }
  }
  const QString fallback = home + QStringLiteral("/Desktop");
  return QFileInfo(fallback).isDir() ? fallback : QString();
}

QString TfMain::DesktopEntry(const QString& program) {
  return QStringLiteral(
             "[Desktop Entry]\nType=Application\nName=Quarnel\n"
             "Comment=Quarnel - оболочка Quorvellan\nExec=%1\nTerminal=false\n")
      .arg(ExecArgument(program));
}

void TfMain::ShortcutClick() {
  TCursorScope hourglass;
  const QString desktop = DesktopFolder();
  if (desktop.isEmpty()) {
    ShowMessage(QStringLiteral("Папка рабочего стола не найдена: ярлык не создан."));
    return;
  }
  const QString fileName = desktop + QStringLiteral("/Quarnel.desktop");
  QSaveFile file(fileName);
  const QByteArray text = DesktopEntry(QCoreApplication::applicationFilePath()).toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                           QFileDevice::ReadOther | QFileDevice::ExeOther) ||
      !file.commit())
    ShowMessage(QStringLiteral("Не удалось записать ярлык %1.").arg(fileName));
}

int TfMain::CompareNames(const QString& a, const QString& b) {
  const int n = std::min(a.size(), b.size());
  for (int i = 0; i < n; ++i) {
    const int d = SortKey(a[i]) - SortKey(b[i]);
    if (d != 0) return d;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

void TfMain::FirstShow() {
  eFile->setColumnWidth(
      0, fsMain->ReadSectionInteger(QStringLiteral("WidthFile"), eFile->columnWidth(0)));
  // A folder named on the command line is listed, with nothing to preview.
  const bool namedFolder = !commandLine_.isEmpty() && QFileInfo(commandLine_).isDir();
  if (namedFolder) {
    CurFile.clear();
    eDir->SetText(QDir(commandLine_).absolutePath());
  } else if (!commandLine_.isEmpty()) {
    // The folder is made absolute before it becomes the current directory, so that a relative
    // name on the command line still lists the folder it names.
    const QFileInfo named(commandLine_);
    CurFile = named.fileName();
    eDir->SetText(named.absolutePath());
  } else {
    QString dir = fsMain->ReadSectionString(QStringLiteral("CurDir"), QString());
    eDir->SetText(dir.isEmpty() ? ExecutableFolder : dir);
    CurFile = fsMain->ReadSectionString(QStringLiteral("CurFile"), QString());
  }
  if (QFileInfo(Folder()).isDir()) QDir::setCurrent(Folder());
  RefreshList();
  update();
  if (DB) {
    DB->cbLoadDBs->setChecked(fsMain->ReadSectionInteger(QStringLiteral("cbLoadDBs"), 0) != 0);
    DB->OpenDialog1.InitialDir = Folder();
    DB->SaveDialog1.InitialDir = Folder();
    if (DB->cbLoadDBs->isChecked()) {
      // Shown while it connects, so that the user sees what is going on.
      DB->Show();
      struct THideAfter {
        TfDB* Form;
        ~THideAfter() { Form->Hide(); }
      } hide{DB};
      DB->UseRegistryTarget();
      DB->LoadList();
    }
  }
  // Whatever settings file was found damaged so far is told once the window stands.
  QTimer::singleShot(0, this, [] { RunShowingErrors([] { TfDB::ShowSettingsDamage(); }); });
  if (commandLine_.isEmpty() || namedFolder) return;
  // The preview runs once the window stands on the screen.
  QTimer::singleShot(0, this, [this] {
    RunShowingErrors([this] {
      const QString fileName = QDir::current().filePath(CurFile);
      if (!ReportFileThere(fileName)) return;
      TjqReport* report = Reports->jqReport1;
      if (report->LoadFromFile(fileName) && !jqLoadLogonEnded) report->ShowReport();
    });
  });
}

void TfMain::StoreSettings() {
  settings::WriteAtOnce([this] {
    if (QFileInfo(Folder()).isDir())
      fsMain->WriteSectionString(QStringLiteral("CurDir"), Folder());
    fsMain->WriteSectionString(QStringLiteral("CurFile"), CurFile);
    fsMain->WriteSectionInteger(QStringLiteral("WidthFile"), eFile->columnWidth(0));
    if (DB)
      fsMain->WriteSectionInteger(QStringLiteral("cbLoadDBs"), DB->cbLoadDBs->isChecked() ? 1 : 0);
  });
}

}  // namespace quarnel
