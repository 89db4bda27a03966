#include "oracle_direct/sql_editor.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "oracle_direct/dataset.h"
#include "oracle_direct/logon.h"
#include "oracle_direct/oracle_errors.h"
#include "oracle_direct/preferences.h"
#include "oracle_direct/query.h"
#include "oracle_direct/query_design_link.h"
#include "oracle_direct/script.h"
#include "oracle_direct/session.h"
#include "oracle_direct/sql_editor_glyphs.h"
#include "oracle_direct/variables_editor.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/color.h"
#include "platform/printing/printer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/screen.h"

namespace quarnel::oradirect {
namespace {

const QString kSqlEditorSection = QStringLiteral("SQL Editor");
const QString kBlanks = QStringLiteral("    ");
constexpr int kMaxListColumnWidth = 300;

// The drag handle between the grid and the text: dragging moves the text pane's edge.
class TSplitterHandle final : public QWidget {
 public:
  TSplitterHandle(QWidget* parent, std::function<void(int)> moved)
      : QWidget(parent), moved_(std::move(moved)) {
    setCursor(Qt::SplitVCursor);
    setFixedHeight(4);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { y_ = event->globalPosition().y(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const int y = static_cast<int>(event->globalPosition().y());
    moved_(y - static_cast<int>(y_));
    y_ = y;
  }

 private:
  std::function<void(int)> moved_;
  qreal y_ = 0;
};

bool IsEditorWordChar(QChar c) {
  return c == u'#' || c == u'$' || c == u'.' || c == u'_' ||
         (c.unicode() < 128 && (c.isLetterOrNumber()));
}

TFontData ReadFont(const QString& subKey, const QString& defaultName) {
  TFontData font;
  font.Name = defaultName;
  font.Color = clWindowText;
  TFont size(font);
  size.SetSize(8);
  font = size.Data();
  if (OpenPreferenceKey(kSqlEditorSection + u'\\' + subKey)) {
    TFont read(font);
    read.SetName(ReadStringPreference(QStringLiteral("Name"), defaultName));
    read.SetColor(
        static_cast<TColor>(ReadIntegerPreference(QStringLiteral("Color"), clWindowText)));
    read.SetSize(ReadIntegerPreference(QStringLiteral("Size"), 8));
    read.SetStyle(static_cast<TFontStyles>(ReadIntegerPreference(QStringLiteral("Style"), 0)));
    font = read.Data();
    ClosePreferenceKey();
  }
  return font;
}

}  // namespace

QString& TSQLEditForm::ShownName() {
  static QString name;
  return name;
}

TSQLEditForm::TSQLEditForm() {
  SetName(QStringLiteral("SQLEditForm"));
  SetKeyPreview(true);

  SQLEditSession = new TOracleSession(this);
  SQLEditSession->SetName(QStringLiteral("SQLEditSession"));
  SQLEditSession->SetCursor(crHourGlass);
  TSessionPreferences& prefs = SQLEditSession->Preferences();
  prefs.SetIntegerPrecision(0);
  prefs.SetFloatPrecision(0);
  prefs.SetSmallIntPrecision(-1);
  prefs.SetConvertCRLF(true);
  prefs.SetTrimStringFields(true);
  prefs.SetZeroDateIsNull(true);
  SQLEditLogon = new TOracleLogon(this);
  SQLEditLogon->SetName(QStringLiteral("SQLEditLogon"));
  SQLEditLogon->SetSession(SQLEditSession);
  SQLEditLogon->Retries = 2;
  SQLEditLogon->Options = ldAuto | ldDatabase | ldDatabaseList | ldLogonHistory;
  SQLEditLogon->AliasDropDownCount = 8;
  SQLEditLogon->HistoryRegSection = QStringLiteral("Software\\Tessaline\\VEK\\LogonHistory");
  SQLEditLogon->HistorySize = 6;
  SQLEditLogon->HistoryWithPassword = false;
  SQLEditQuery = new TOracleQuery(this);
  SQLEditQuery->SetName(QStringLiteral("SQLEditQuery"));
  SQLEditQuery->SetSession(SQLEditSession);
  SQLEditQuery->SetReadBuffer(25);
  SQLEditQuery->SetThreaded(true);
  SQLEditQuery->SetThreadSynchronized(true);
  SQLEditQuery->SetBindNamedOnly(true);
  SQLEditQuery->OnThreadExecuted = [this](TOracleQuery*) { ThreadExecuted(); };
  SQLEditQuery->OnThreadRecord = [this](TOracleQuery*) { ThreadRecord(); };
  SQLEditQuery->OnThreadFinished = [this](TOracleQuery*) { ThreadFinished(); };
  SQLEditQuery->OnThreadError = [this](TOracleQuery*, int code, const QString& message) {
    ThreadError(code, message);
  };
  SQLEditScript = new TOracleScript(this);
  SQLEditScript->SetName(QStringLiteral("SQLEditScript"));
  SQLEditScript->SetSession(SQLEditSession);
  SQLEditScript->OutputOptions = 0;

  OpenHelp.DefaultExt = QStringLiteral("hlp");
  OpenHelp.FileName = QStringLiteral("*.hlp");
  OpenHelp.Filter = QStringLiteral("Help files|*.hlp|All files|*.*");
  OpenHelp.Title = QStringLiteral("Find SQL helpfile");
  OpenHelp.Options |= ofPathMustExist | ofFileMustExist;
  for (TFileDialogRequest* request : {&OpenSQL, &SaveSQL}) {
    request->DefaultExt = QStringLiteral("sql");
    request->Filter = QStringLiteral("SQL files|*.sql|All files|*.*");
  }
  OpenSQL.Title = QStringLiteral("Open SQL File");
  SaveSQL.Title = QStringLiteral("Save SQL File");

  // One row of picture buttons, the hint naming each: all of them show at the default width.
  auto* toolBar = new QToolBar(this);
  toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  toolBar->setIconSize(QSize(16, 16));
  toolBar->setFloatable(false);
  toolBar->setMovable(false);
  auto button = [&](QToolButton*& target, const char* name, const char* hint) {
    target = new QToolButton(toolBar);
    target->setObjectName(QString::fromLatin1(name));
    target->setIcon(SQLEditorGlyph(target->objectName()));
    target->setToolTip(QString::fromLatin1(hint));
    target->setFocusPolicy(Qt::NoFocus);
    toolBar->addWidget(target);
  };
  button(LogonBtn, "LogonBtn", "Logon");
  button(ExecuteBtn, "ExecuteBtn", "Execute statement  (Ctrl+R)");
  button(DescribeBtn, "DescribeBtn", "Parse select statement  (Ctrl+D)");
  button(VariablesBtn, "VariablesBtn", "Edit variables  (Ctrl+P)");
  button(HelpBtn, "HelpBtn", "SQL Help  (F1)");
  toolBar->addSeparator();
  button(LoadBtn, "LoadBtn", "Load file");
  button(SaveBtn, "SaveBtn", "Save file");
  button(PrintBtn1, "PrintBtn1", "Print (portrait)");
  button(PrintBtn2, "PrintBtn2", "Print (landscape)");
  PrintBtn2->setProperty("Tag", 1);
  button(SetupBtn, "SetupBtn", "Preferences");
  toolBar->addSeparator();
  button(BreakBtn, "BreakBtn", "Break  (Esc)");
  BreakBtn->setEnabled(false);
  button(ExportBtn, "ExportBtn", "Link to Pardrel");
  button(KSBtn, "KSBtn", "Execute Kestrune");
  toolBar->addSeparator();
  button(OkayBtn, "OkayBtn", "Accept  (Ctrl+Enter)");
  button(ExitBtn, "ExitBtn", "Exit  (Alt-F4)");
  // The window does not get narrower than its buttons: none hides behind the bar's arrow.
  toolBar->setMinimumWidth(toolBar->sizeHint().width());

  SetupPopup = new QMenu(this);
  connect(SetupPopup->addAction(QStringLiteral("Printer setup...")), &QAction::triggered, this,
          [this] { PrinterSetupClick(); });
  connect(SetupPopup->addAction(QStringLiteral("SQL editor font...")), &QAction::triggered, this,
          [this] { TextFontClick(); });
  connect(SetupPopup->addAction(QStringLiteral("Result grid font...")), &QAction::triggered, this,
          [this] { ListFontClick(); });

  TabControl = new QTabBar(this);
  TabControl->addTab(QStringLiteral("Script"));
  TabControl->addTab(QStringLiteral("Commands"));
  SQLEdit = new QPlainTextEdit(this);
  SQLEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  SQLEdit->setTabChangesFocus(false);
  SQLEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SQLEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  CommandResults = new QPlainTextEdit(this);
  CommandResults->hide();
  SplitterPanel = new TSplitterHandle(this, [this](int dy) { MoveSplitter(dy); });
  ListView = new QTreeWidget(this);
  ListView->setRootIsDecorated(false);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->header()->setSectionsClickable(false);
  ListView->header()->setStretchLastSection(false);
  ListView->setColumnCount(0);
  ListView->setHeaderLabels({});
  PBox = new QWidget(this);
  PBox->hide();
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar);
  layout->addWidget(TabControl);
  layout->addWidget(SQLEdit);
  layout->addWidget(CommandResults);
  layout->addWidget(SplitterPanel);
  layout->addWidget(ListView, 1);
  layout->addWidget(StatusBar);
  resize(640, 480);
  SQLEdit->setFixedHeight(160);

  connect(LogonBtn, &QToolButton::clicked, this, [this] { LogonBtnClick(); });
  connect(ExecuteBtn, &QToolButton::clicked, this, [this] { ExecuteBtnClick(); });
  connect(DescribeBtn, &QToolButton::clicked, this, [this] { DescribeBtnClick(); });
  connect(VariablesBtn, &QToolButton::clicked, this, [this] { VariablesBtnClick(); });
  connect(HelpBtn, &QToolButton::clicked, this, [this] { HelpBtnClick(); });
  connect(LoadBtn, &QToolButton::clicked, this, [this] { LoadBtnClick(); });
  connect(SaveBtn, &QToolButton::clicked, this, [this] { SaveBtnClick(); });
  connect(PrintBtn1, &QToolButton::clicked, this, [this] { Print(false); });
  connect(PrintBtn2, &QToolButton::clicked, this, [this] { Print(true); });
  connect(SetupBtn, &QToolButton::clicked, this,
          [this] { SetupPopup->popup(SetupBtn->mapToGlobal(QPoint(0, SetupBtn->height()))); });
  connect(BreakBtn, &QToolButton::clicked, this, [this] { BreakBtnClick(); });
  connect(ExportBtn, &QToolButton::clicked, this, [this] { ExportBtnClick(); });
  connect(KSBtn, &QToolButton::clicked, this, [this] { KSBtnClick(); });
  connect(OkayBtn, &QToolButton::clicked, this, [this] { OkayBtnClick(); });
  connect(ExitBtn, &QToolButton::clicked, this, [this] { ExitBtnClick(); });
  connect(SQLEdit, &QPlainTextEdit::textChanged, this, [this] {
    if (TrackChanges_) OkayBtn->setEnabled(true);
  });
  OnKeyDown = [this](TObject*, quint16& key, TShiftState shift) { FormKeyDown(key, shift); };
  // Closing the window by its frame asks like the exit button.
  OnCloseQuery = [this](TObject*, bool& canClose) {
    if (ModalResult() == mrCancel && OkayBtn->isEnabled()) {
      const int answer = ConfirmDialog(QStringLiteral("Save changes to ") + ShownName() + u'?',
                                       QStringLiteral("Confirm"), QStringLiteral("YNC"));
      if (answer == mrYes) {
        OkayBtnClick();
      } else if (answer != mrNo) {
        canClose = false;
      }
    }
    // Every way out (the buttons, the frame, the program's end) passes here.
    if (canClose) canClose = SettlePendingChange();
  };

  LoadKestrune(static_cast<quintptr>(winId()));
  KSBtn->setEnabled(KestruneLoaded());
  Link_ = std::make_unique<TPardrelListener>();
  Link_->OnReply = [this](const TPardrelReply& reply) { ApplyReply(reply); };

  SplitterY_ = SQLEdit->height();
  if (OpenPreferenceKey(kSqlEditorSection)) {
    SetBounds(ReadIntegerPreference(QStringLiteral("Left"), Left()),
              ReadIntegerPreference(QStringLiteral("Top"), Top()),
              ReadIntegerPreference(QStringLiteral("Width"), Width()),
              ReadIntegerPreference(QStringLiteral("Height"), Height()));
    SQLEdit->setFixedHeight(
        qMax(20, ReadIntegerPreference(QStringLiteral("Splitter"), SQLEdit->height())));
    const int state = ReadIntegerPreference(QStringLiteral("State"), 0);
    if (state == 1 || state == 2) SetWindowState(static_cast<TWindowState>(state));
    SQLFolder_ = ReadStringPreference(QStringLiteral("SQL Files"), SQLFolder_);
    ClosePreferenceKey();
  }
}

TSQLEditForm::~TSQLEditForm() {
  if (SQLEditQuery->ThreadIsRunning()) SQLEditQuery->BreakThread();
  if (OpenPreferenceKey(kSqlEditorSection)) {
    if (WindowState() == wsNormal) {
      WriteIntegerPreference(QStringLiteral("Left"), Left());
      WriteIntegerPreference(QStringLiteral("Top"), Top());
      WriteIntegerPreference(QStringLiteral("Width"), Width());
      WriteIntegerPreference(QStringLiteral("Height"), Height());
    }
    WriteIntegerPreference(QStringLiteral("State"), static_cast<int>(WindowState()));
    WriteIntegerPreference(QStringLiteral("Splitter"), SQLEdit->height());
    WriteStringPreference(QStringLiteral("SQL Files"), SQLFolder_);
    ClosePreferenceKey();
  }
  UnloadKestrune();
  Link_.reset();
  // The query's session may belong to the caller: it must not keep a pointer to our query.
  SQLEditQuery->SetSession(nullptr);
}

void TSQLEditForm::LoadFonts() {
  TextFont.SetData(ReadFont(QStringLiteral("TextFont"), QStringLiteral("Courier New")));
  ListFont.SetData(ReadFont(QStringLiteral("ListFont"), QStringLiteral("MS Sans Serif")));
  ApplyFonts();
}

void TSQLEditForm::ApplyFonts() {
  auto apply = [](QWidget* widget, const TFont& font) {
    widget->setFont(ToQFont(font.Data()));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, ColorToQColor(font.Color()));
    widget->setPalette(palette);
  };
  apply(SQLEdit, TextFont);
  for (QWidget* widget :
       {static_cast<QWidget*>(ListView), static_cast<QWidget*>(CommandResults), PBox})
    apply(widget, ListFont);
}

void TSQLEditForm::WriteFont(const QString& subKey, const TFontData& data) {
  if (!OpenPreferenceKey(kSqlEditorSection + u'\\' + subKey)) return;
  const TFont font(data);
  WriteStringPreference(QStringLiteral("Name"), font.Name());
  WriteIntegerPreference(QStringLiteral("Color"), static_cast<int>(font.Color()));
  WriteIntegerPreference(QStringLiteral("Size"), font.Size());
  WriteIntegerPreference(QStringLiteral("Style"), font.Style());
  ClosePreferenceKey();
}

void TSQLEditForm::TextFontClick() {
  TFontData font = TextFont.Data();
  if (!UiService().FontDialog(font)) return;
  WriteFont(QStringLiteral("TextFont"), font);
  LoadFonts();
}

void TSQLEditForm::ListFontClick() {
  TFontData font = ListFont.Data();
  if (!UiService().FontDialog(font)) return;
  WriteFont(QStringLiteral("ListFont"), font);
  LoadFonts();
}

void TSQLEditForm::PrinterSetupClick() {
  TPrinter& printer = Printer();
  QString device, driver, port;
  std::optional<TDeviceMode> mode;
  TPrinterSetupRequest request;
  try {
    printer.GetPrinter(device, driver, port, mode);
  } catch (const std::exception&) {
    // No printer list: the dialog still lets the user pick one.
  }
  request.PrinterName = device;
  if (mode) {
    request.Orientation = mode->Orientation;
    request.PaperSize = mode->PaperSize;
    request.PaperWidth = mode->PaperWidth;
    request.PaperHeight = mode->PaperLength;
  }
  if (!UiService().PrinterSetupDialog(request)) return;
  try {
    const int index = printer.Printers().indexOf(request.PrinterName);
    if (index >= 0 && request.PrinterName != device) printer.SetPrinterIndex(index);
    printer.GetPrinter(device, driver, port, mode);
    if (!mode) return;
    // The orientation is chosen again by the portrait or landscape print command.
    mode->Orientation = qint16(request.Orientation);
    mode->Fields |= DM_ORIENTATION;
    if (request.PaperSize != 0) {
      mode->PaperSize = qint16(request.PaperSize);
      mode->Fields |= DM_PAPERSIZE;
    }
    if (request.PaperWidth > 0 && request.PaperHeight > 0) {
      mode->PaperWidth = qint16(request.PaperWidth);
      mode->PaperLength = qint16(request.PaperHeight);
      mode->Fields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    }
    printer.SetPrinter(device, driver, port, mode);
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
}

int TSQLEditForm::TextWidth(const QString& text) const {
  return QFontMetrics(PBox->font()).horizontalAdvance(text);
}

void TSQLEditForm::ShowSessionState() {
  TOracleSession* session = SQLEditQuery->Session();
  StatusBar->showMessage(session != nullptr && session->Connected()
                             ? QStringLiteral("Connected")
                             : QStringLiteral("Not connected"));
}

void TSQLEditForm::SetText(const QString& text) {
  TrackChanges_ = false;
  SQLEdit->setPlainText(text);
  TrackChanges_ = true;
}

bool TSQLEditForm::EnsureLogon() {
  TOracleSession* session = SQLEditQuery->Session();
  if (session == nullptr) return false;
  if (session->Connected()) return true;
  try {
    ApplyLogonPreferences(*SQLEditLogon);
    SQLEditLogon->Execute();
    if (SQLEditSession->Connected()) StoreLastLogon(*SQLEditSession);
  } catch (const Exception& e) {
    ShowError(e.Message());
  }
  ShowSessionState();
  return session->Connected();
}

void TSQLEditForm::LogonBtnClick() {
  SQLEditSession->LogOff();
  SQLEditLogon->Options &= ~static_cast<TLogonOptions>(ldAuto);
  try {
    ApplyLogonPreferences(*SQLEditLogon);
    SQLEditLogon->Options &= ~static_cast<TLogonOptions>(ldAuto);
    SQLEditLogon->Execute();
    if (SQLEditSession->Connected()) StoreLastLogon(*SQLEditSession);
  } catch (const Exception& e) {
    ShowError(e.Message());
  }
  ShowSessionState();
}

void TSQLEditForm::SetBusy(bool busy) {
  BreakBtn->setEnabled(busy);
  ExecuteBtn->setEnabled(!busy);
  DescribeBtn->setEnabled(!busy);
  Screen().SetCursor(busy ? crAppStart : crDefault);
  if (busy) StatusBar->showMessage(QStringLiteral("Executing..."));
}

void TSQLEditForm::ExecuteBtnClick() {
  if (!EnsureLogon()) return;
  ListView->clear();
  ListView->setColumnCount(0);
  ListView->setSortingEnabled(false);
  if (SQLEditQuery->ThreadIsRunning()) return;
  SetBusy(true);
  try {
    SQLEditQuery->SQL().SetText(SQLEdit->toPlainText());
    SQLEditQuery->Execute();
  } catch (const Exception& e) {
    SetBusy(false);
    ShowError(e.Message());
  }
}

void TSQLEditForm::ThreadExecuted() {
  runNote_.clear();
  if (SQLEditQuery->FunctionCode() != 4) {
    try {
      if (SQLEditQuery->Session() != SQLEditSession) {
        NotePendingChange();
      } else if (SQLEditSession->Connected()) {
        SQLEditSession->Rollback();
        runNote_ = RollbackNote();
      }
    } catch (const Exception& e) {
      ShowError(e.Message());
    }
  }
  QStringList captions;
  for (int i = 0; i < SQLEditQuery->FieldCount(); ++i) captions << SQLEditQuery->FieldName(i);
  ListView->setColumnCount(static_cast<int>(captions.size()));
  ListView->setHeaderLabels(captions);
  for (int i = 0; i < captions.size(); ++i) {
    const int type = SQLEditQuery->FieldType(i);
    const bool right = type == 3 || type == 4;
    ListView->headerItem()->setTextAlignment(
        i, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    ListView->header()->resizeSection(i, TextWidth(captions[i] + kBlanks));
  }
}

void TSQLEditForm::ThreadRecord() {
  auto* item = new QTreeWidgetItem;
  for (int i = 0; i < SQLEditQuery->FieldCount(); ++i) {
    const int type = SQLEditQuery->FieldType(i);
    QString text;
    if (!SQLEditQuery->FieldIsNull(i)) {
      if (type == 24) {
        text = QStringLiteral("<Long Raw>");
      } else if (type == 113) {
        text = QStringLiteral("<BLOB>");
      } else if (type == 3 || type == 4) {
        const double value = SQLEditQuery->FieldFloat(i);
        const int precision = SQLEditQuery->FieldPrecision(i);
        text = precision != 0 ? FloatToStrF(value, TFloatFormat::ffFixed, precision,
                                            SQLEditQuery->FieldScale(i))
                              : FloatToStr(value);
      } else {
        text = SQLEditQuery->FieldValue(i).AsString();
      }
    }
    item->setText(i, text);
    if (type == 3 || type == 4) item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    const int width = qMin(kMaxListColumnWidth, TextWidth(text + kBlanks));
    if (width > ListView->header()->sectionSize(i)) ListView->header()->resizeSection(i, width);
  }
  ListView->addTopLevelItem(item);
  StatusBar->showMessage(QString::number(SQLEditQuery->RowsProcessed()) +
                         QStringLiteral(" rows processed"));
}

void TSQLEditForm::ThreadFinished() {
  SetBusy(false);
  if (StatusBar->currentMessage() == QStringLiteral("Executing..."))
    StatusBar->showMessage(runNote_.isEmpty() ? QStringLiteral("OK") : runNote_);
  runNote_.clear();
}

namespace {

// The statement's first word, upper-cased.
QString FirstWord(const QString& sql) {
  static const QRegularExpression kFirstWord(QStringLiteral("^\\s*([A-Za-z]+)"));
  return kFirstWord.match(sql).captured(1).toUpper();
}

// Data changes: the function codes of INSERT, UPDATE, DELETE and PL/SQL blocks, and MERGE.
bool ChangesData(int functionCode, const QString& word) {
  return functionCode == 3 || functionCode == 5 || functionCode == 9 || functionCode == 34 ||
         word == u"INSERT" || word == u"UPDATE" || word == u"DELETE" || word == u"MERGE" ||
         word == u"BEGIN" || word == u"DECLARE";
}

// Statements that end the transaction: COMMIT, ROLLBACK (not to a savepoint) and the
// definitions, which Oracle commits around.
bool EndsTransaction(const QString& sql, const QString& word) {
  static const QRegularExpression kToSavepoint(QStringLiteral("^\\s*ROLLBACK(\\s+WORK)?\\s+TO\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
  if (word == u"ROLLBACK") return !kToSavepoint.match(sql).hasMatch();
  return word == u"COMMIT" || word == u"CREATE" || word == u"DROP" || word == u"ALTER" ||
         word == u"TRUNCATE" || word == u"GRANT" || word == u"REVOKE" || word == u"COMMENT" ||
         word == u"RENAME";
}

}  // namespace

void TSQLEditForm::NotePendingChange() {
  const QString sql = SQLEditQuery->SQL().Text();
  const QString word = FirstWord(sql);
  if (EndsTransaction(sql, word)) {
    PendingChange_ = false;
    return;
  }
  if (!ChangesData(SQLEditQuery->FunctionCode(), word)) return;
  PendingChange_ = true;
  runNote_ = (SQLEditQuery->FunctionCode() == 34 || word == u"BEGIN" || word == u"DECLARE"
                  ? QStringLiteral("Блок выполнен.")
                  : QStringLiteral("Изменено строк: %1.").arg(SQLEditQuery->RowsProcessed())) +
             QStringLiteral(" Изменение не зафиксировано: оно ждет COMMIT или ROLLBACK.");
}

bool TSQLEditForm::SettlePendingChange() {
  if (!PendingChange_) return true;
  TOracleSession* session = SQLEditQuery->Session();
  if (session == nullptr || !session->Connected()) {
    PendingChange_ = false;
    return true;
  }
  const int answer = ConfirmDialog(
      QStringLiteral("Изменения данных, сделанные в окне SQL, не зафиксированы.\n"
                     "Зафиксировать их (COMMIT)? «Нет» отменит их (ROLLBACK)."),
      QStringLiteral("Confirm"), QStringLiteral("YNC"));
  if (answer != mrYes && answer != mrNo) return false;
  try {
    if (answer == mrYes)
      session->Commit();
    else
      session->Rollback();
  } catch (const Exception& e) {
    ShowError(e.Message());
    return false;
  }
  PendingChange_ = false;
  return true;
}

QString TSQLEditForm::RollbackNote() const {
  // The editor's own logon never keeps a change of data: what a statement changed is undone
  // right after it, and the author is told so instead of a bare "OK".
  const QString word = FirstWord(SQLEditQuery->SQL().Text());
  const int code = SQLEditQuery->FunctionCode();
  const bool changesRows = code == 3 || code == 5 || code == 9 || word == u"INSERT" ||
                           word == u"UPDATE" || word == u"DELETE" || word == u"MERGE";
  if (changesRows)
    return QStringLiteral("Изменение данных отменено (ROLLBACK): окно SQL не сохраняет "
                          "изменений, оно только проверяет команды.");
  if (word == u"COMMIT")
    return QStringLiteral("COMMIT: фиксировать нечего — изменения каждой команды окно SQL "
                          "отменяет (ROLLBACK) сразу после нее.");
  return {};
}

void TSQLEditForm::SetCaret(int line, int column) {
  const QTextBlock block = SQLEdit->document()->findBlockByNumber(qMax(0, line - 1));
  if (!block.isValid()) return;
  QTextCursor cursor(block);
  cursor.setPosition(block.position() + qBound(0, column - 1, block.length() - 1));
  SQLEdit->setTextCursor(cursor);
  SQLEdit->setFocus();
}

void TSQLEditForm::ShowError(const QString& message) {
  StatusBar->showMessage(message);
  ShowMessage(message);
}

void TSQLEditForm::ThreadError(int code, const QString& message) {
  Q_UNUSED(code);
  SetCaret(SQLEditQuery->ErrorLine(), SQLEditQuery->ErrorPosition());
  ShowError(message);
}

void TSQLEditForm::BreakBtnClick() {
  if (SQLEditQuery->ThreadIsRunning()) SQLEditQuery->BreakThread();
}

void TSQLEditForm::DescribeBtnClick() {
  if (!EnsureLogon()) return;
  try {
    if (DescribeTable(SQLEdit->toPlainText())) return;
    SQLEditQuery->SQL().SetText(SQLEdit->toPlainText());
    SQLEditQuery->Describe();
    StatusBar->showMessage(SQLEditQuery->FunctionCode() == 4
                               ? QStringLiteral("OK")
                               : QStringLiteral("Cannot parse this SQL statement"));
  } catch (const Exception& e) {
    SetCaret(SQLEditQuery->ErrorLine(), SQLEditQuery->ErrorPosition());
    ShowError(e.Message());
  }
}

bool TSQLEditForm::DescribeTable(const QString& text) {
  // [DESC[RIBE]] [owner.]name, each name bare or quoted.
  static const QRegularExpression kShape(
      QStringLiteral("^\\s*(?:(DESC(?:RIBE)?)\\s+)?(?:(\"[^\"]+\"|[A-Za-z][\\w$#]*)\\s*\\.\\s*)?"
                     "(\"[^\"]+\"|[A-Za-z][\\w$#]*)\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = kShape.match(text);
  if (!m.hasMatch()) return false;
  // Oracle's names: bare ones upper-case, quoted ones as written.
  auto oracleName = [](const QString& name) {
    return name.startsWith(u'"') ? name.mid(1, name.size() - 2) : name.toUpper();
  };
  const bool asked = !m.captured(1).isEmpty();
  const QString owner = m.captured(2).isEmpty() ? QString() : oracleName(m.captured(2));
  const QString name = oracleName(m.captured(3));
  TOracleQuery columns;
  columns.SetSession(SQLEditQuery->Session());
  columns.SQL().SetText(
      QStringLiteral("select column_name, nullable, data_type, data_length, data_precision, "
                     "data_scale from ") +
      (owner.isEmpty() ? QStringLiteral("sys.user_tab_columns where")
                       : QStringLiteral("sys.all_tab_columns where owner = :owner and")) +
      QStringLiteral(" table_name = :name order by column_id"));
  if (!owner.isEmpty()) {
    columns.DeclareVariable(QStringLiteral("owner"), 5);  // string
    columns.SetVariable(QStringLiteral("owner"), Variant(owner));
  }
  columns.DeclareVariable(QStringLiteral("name"), 5);  // string
  columns.SetVariable(QStringLiteral("name"), Variant(name));
  columns.Execute();
  if (columns.Eof()) {
    // A lone word that names no table may still be a statement.
    if (!asked) return false;
    ShowError(QStringLiteral("ORA-04043: object %1 does not exist")
                  .arg(owner.isEmpty() ? name : owner + u'.' + name));
    return true;
  }
  ListView->clear();
  ListView->setSortingEnabled(false);
  const QStringList captions{QStringLiteral("Name"), QStringLiteral("Null?"),
                             QStringLiteral("Type")};
  ListView->setColumnCount(static_cast<int>(captions.size()));
  ListView->setHeaderLabels(captions);
  for (int i = 0; i < captions.size(); ++i)
    ListView->header()->resizeSection(i, TextWidth(captions[i] + kBlanks));
  for (; !columns.Eof(); columns.Next()) {
    const QString type = columns.FieldText(2);
    QString shown = type;
    if (type == QLatin1String("NUMBER") && !columns.FieldIsNull(4)) {
      shown += u'(' + columns.FieldText(4);
      if (!columns.FieldIsNull(5) && columns.FieldInteger(5) != 0)
        shown += u',' + columns.FieldText(5);
      shown += u')';
    } else if (type == QLatin1String("VARCHAR2") || type == QLatin1String("CHAR") ||
               type == QLatin1String("NVARCHAR2") || type == QLatin1String("NCHAR") ||
               type == QLatin1String("RAW")) {
      shown += u'(' + columns.FieldText(3) + u')';
    }
    auto* item = new QTreeWidgetItem;
    const QStringList cells{columns.FieldText(0),
                            columns.FieldText(1) == QLatin1String("N") ? QStringLiteral("NOT NULL")
                                                                       : QString(),
                            shown};
    for (int i = 0; i < cells.size(); ++i) {
      item->setText(i, cells[i]);
      const int width = qMin(kMaxListColumnWidth, TextWidth(cells[i] + kBlanks));
      if (width > ListView->header()->sectionSize(i)) ListView->header()->resizeSection(i, width);
    }
    ListView->addTopLevelItem(item);
  }
  StatusBar->showMessage(QStringLiteral("OK"));
  return true;
}

void TSQLEditForm::VariablesBtnClick() {
  SQLEditQuery->SQL().SetText(SQLEdit->toPlainText());
  if (EditQueryVariables(SQLEditQuery)) OkayBtn->setEnabled(true);
}

QString TSQLEditForm::WordAtCaret() const {
  const QTextCursor cursor = SQLEdit->textCursor();
  const QString line = cursor.block().text();
  int start = cursor.positionInBlock();
  int end = start;
  while (start > 0 && IsEditorWordChar(line[start - 1])) --start;
  while (end < line.size() && IsEditorWordChar(line[end])) ++end;
  return line.mid(start, end - start);
}

void TSQLEditForm::HelpBtnClick() {
  if (HelpFile.isEmpty()) {
    ShowMessage(
        QStringLiteral("This is the first time you use SQL help.\r\nYou must now select "
                       "the helpfile you want to use..."));
    if (OpenOracleKey(QString())) {
      // "EXECUTE_SQL" names the value of the same key that holds the help folder.
      const QString holder = ReadStringPreference(QStringLiteral("EXECUTE_SQL"), QString());
      const QString folder = holder.isEmpty() ? QString() : ReadStringPreference(holder, QString());
      if (!folder.isEmpty()) OpenHelp.InitialDir = folder;
      ClosePreferenceKey();
    }
    if (!UiService().OpenFileDialog(OpenHelp)) return;
    HelpFile = OpenHelp.FileName;
    if (OpenPreferenceKey(QString())) {
      WriteStringPreference(QStringLiteral("SQLHelp"), HelpFile);
      ClosePreferenceKey();
    }
  }
  UiService().ShowHelp(HelpFile, WordAtCaret());
}

void TSQLEditForm::LoadBtnClick() {
  OpenSQL.InitialDir = SQLFolder_;
  OpenSQL.FileName = SQLFileName_;
  if (!UiService().OpenFileDialog(OpenSQL)) return;
  const QFileInfo info(OpenSQL.FileName);
  SQLFolder_ = info.absolutePath();
  SQLFileName_ = info.fileName();
  QFile file(OpenSQL.FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowError(QStringLiteral("Cannot open file %1").arg(OpenSQL.FileName));
    return;
  }
  SQLEdit->setPlainText(DecodeText(TTextEncoding::Ansi, file.readAll()));
}

void TSQLEditForm::SaveBtnClick() {
  SaveSQL.InitialDir = SQLFolder_;
  SaveSQL.FileName = SQLFileName_;
  if (!UiService().SaveFileDialog(SaveSQL)) return;
  const QFileInfo info(SaveSQL.FileName);
  SQLFolder_ = info.absolutePath();
  SQLFileName_ = info.fileName();
  QString text = SQLEdit->toPlainText();
  if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
  text.replace(u'\n', QStringLiteral("\r\n"));
  QFile file(SaveSQL.FileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(EncodeText(TTextEncoding::Ansi, text)) < 0) {
    ShowError(QStringLiteral("Cannot create file %1").arg(SaveSQL.FileName));
  }
}

void TSQLEditForm::Print(bool landscape) {
  TPrinter& printer = Printer();
  try {
    QString device, driver, port;
    std::optional<TDeviceMode> mode;
    printer.GetPrinter(device, driver, port, mode);
    if (mode) {
      mode->Orientation = landscape ? 2 : 1;
      printer.SetPrinter(device, driver, port, mode);
    }
    printer.Title = QStringLiteral("SQL Editor");
    printer.BeginDoc();
    TCanvas& canvas = *printer.Canvas();
    const int pageHeight = printer.PageHeight();
    canvas.Font().Assign(TextFont);
    int y = 0;
    const QStringList lines = SQLEdit->toPlainText().split(u'\n');
    for (const QString& line : lines) {
      canvas.TextOut(1, y, line);
      y += canvas.TextHeight(QStringLiteral("Xy"));
    }
    const int columns = ListView->columnCount();
    if (columns > 0) {
      canvas.Font().Assign(ListFont);
      const int lineHeight = canvas.TextHeight(QStringLiteral("Xy"));
      const double ratio = double(printer.DeviceCaps().LogPixelsX) / double(logicalDpiX());
      auto printLine = [&](const QStringList& texts, bool bold) {
        canvas.Font().SetStyle(bold ? ListFont.Style() | fsBold : ListFont.Style());
        int x = 1;
        for (int c = 0; c < columns; ++c) {
          const int width = static_cast<int>(ListView->header()->sectionSize(c) * ratio);
          // Cells are aligned like their column's header.
          const int align = ListView->headerItem()->textAlignment(c) & Qt::AlignHorizontal_Mask;
          const QString& text = texts.value(c);
          int tx = x;
          if (align & Qt::AlignRight)
            tx = x + width - canvas.TextWidth(text);
          else if (align & Qt::AlignHCenter)
            tx = x + (width - canvas.TextWidth(text)) / 2;
          canvas.TextRect(TRect{x, y, x + width, y + lineHeight}, tx, y, text);
          x += width;
        }
        y += lineHeight;
      };
      QStringList header;
      for (int c = 0; c < columns; ++c) header << ListView->headerItem()->text(c);
      y += 2 * lineHeight;
      if (y + lineHeight > pageHeight) {
        printer.NewPage();
        y = 1 + 2 * lineHeight;
      }
      printLine(header, true);
      for (int r = 0; r < ListView->topLevelItemCount(); ++r) {
        if (y + lineHeight > pageHeight) {
          printer.NewPage();
          y = 1 + 2 * lineHeight;
          printLine(header, true);
        }
        QStringList texts;
        for (int c = 0; c < columns; ++c) texts << ListView->topLevelItem(r)->text(c);
        printLine(texts, false);
      }
    }
    printer.EndDoc();
  } catch (const Exception& e) {
    if (printer.Printing()) printer.Abort();
    ShowError(e.Message());
  }
}

void TSQLEditForm::MoveSplitter(int dy) {
  setUpdatesEnabled(false);
  SQLEdit->setFixedHeight(qMax(20, SQLEdit->height() + dy));
  SplitterY_ = SQLEdit->height();
  setUpdatesEnabled(true);
}

void TSQLEditForm::ExportBtnClick() {
  SQLEditQuery->SQL().SetText(SQLEdit->toPlainText());
  SendToPardrel(*SQLEditQuery, ShownName());
}

void TSQLEditForm::ApplyReply(const TPardrelReply& reply) {
  ApplyPardrelReply(reply, *SQLEditQuery);
  SQLEdit->setPlainText(reply.SQL);
  OkayBtn->setEnabled(true);
  raise();
  activateWindow();
}

void TSQLEditForm::KSBtnClick() {
  QString text = SQLEdit->toPlainText();
  if (ExecuteKestrune(SQLEditQuery->Session(), text)) SQLEdit->setPlainText(text);
}

void TSQLEditForm::OkayBtnClick() { SetModalResult(mrOk); }

void TSQLEditForm::ExitBtnClick() {
  if (!OkayBtn->isEnabled()) {
    SetModalResult(mrCancel);
    return;
  }
  const int answer = ConfirmDialog(QStringLiteral("Save changes to ") + ShownName() + u'?',
                                   QStringLiteral("Confirm"), QStringLiteral("YNC"));
  if (answer == mrYes) {
    SetModalResult(mrOk);
  } else if (answer == mrNo) {
    OkayBtn->setEnabled(false);  // the answer was given: the close query must not ask again
    SetModalResult(mrCancel);
  }
}

void TSQLEditForm::FormKeyDown(quint16& key, TShiftState shift) {
  auto run = [&key](QToolButton* button, auto&& action) {
    if (button->isEnabled()) action();
    key = 0;
  };
  if (shift & ssCtrl) {
    switch (key) {
      case 'R':
        return run(ExecuteBtn, [this] { ExecuteBtnClick(); });
      case 'D':
        return run(DescribeBtn, [this] { DescribeBtnClick(); });
      case 'P':
        return run(VariablesBtn, [this] { VariablesBtnClick(); });
      case VK_RETURN:
        return run(OkayBtn, [this] { OkayBtnClick(); });
      default:
        return;
    }
  }
  switch (key) {
    case VK_F1:
      return run(HelpBtn, [this] { HelpBtnClick(); });
    case VK_F8:
      return run(ExecuteBtn, [this] { ExecuteBtnClick(); });
    case VK_ESCAPE:
      return run(BreakBtn, [this] { BreakBtnClick(); });
    default:
      return;
  }
}

bool EditQuerySQL(TOracleQuery* query) {
  if (query == nullptr) return false;
  TSQLEditForm form;
  while (form.TabControl->count() > 0) form.TabControl->removeTab(0);
  form.LoadFonts();
  form.SQLEditQuery->SetSQL(query->SQL());
  // The editor's query has no variables of its own yet: a plain copy keeps their values.
  query->Variables().AssignTo(form.SQLEditQuery->Variables());
  form.SQLEditQuery->SetStringFieldsOnly(query->StringFieldsOnly());
  if (OpenPreferenceKey(QString())) {
    form.HelpFile = ReadStringPreference(QStringLiteral("SQLHelp"), QString());
    ClosePreferenceKey();
  }
  if (TOracleSession* session = query->Session()) {
    if (session->Connected()) {
      form.LogonBtn->setEnabled(false);
      form.SQLEditQuery->SetSession(session);
    } else {
      form.SQLEditSession->SetLogonUsername(session->LogonUsername());
      form.SQLEditSession->SetLogonPassword(session->LogonPassword());
      form.SQLEditSession->SetLogonDatabase(session->LogonDatabase());
    }
  } else if (OpenPreferenceKey(QStringLiteral("Logon"))) {
    form.SQLEditSession->SetLogonUsername(
        ReadStringPreference(QStringLiteral("Username"), QString()));
    form.SQLEditSession->SetLogonDatabase(
        ReadStringPreference(QStringLiteral("Database"), QString()));
    ClosePreferenceKey();
  }
  form.ShowSessionState();
  form.SetText(query->SQL().Text());
  TComponent* shown = query;
  if (auto* dataSet = dynamic_cast<TOracleDataSet*>(query->Owner())) shown = dataSet;
  TSQLEditForm::ShownName() = shown->Name();
  form.SetCaption((shown->Owner() != nullptr ? shown->Owner()->Name() : QString()) + u'.' +
                  shown->Name() + QStringLiteral(" SQL Editor"));
  form.OkayBtn->setEnabled(false);
  if (form.ShowModal() != mrOk) return false;
  query->SQL().SetText(form.SQLEdit->toPlainText());
  form.SQLEditQuery->Variables().AssignTo(query->Variables());
  return true;
}

}  // namespace quarnel::oradirect
