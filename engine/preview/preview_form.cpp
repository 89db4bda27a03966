#include "engine/preview/preview_form.h"

#include <QGuiApplication>
#include <QScreen>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/string_table.h"
#include "engine/model/view_support.h"
#include "engine/preview/export_filter.h"
#include "engine/preview/preview_internal.h"
#include "engine/preview/preview_layout.h"
#include "engine/print/print_dialog.h"
#include "engine/model/printer.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/rtl/heap_trim.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

using namespace preview_detail;

double jqLastZoomScale = 1.0;
quint8 jqLastZoomMode = 0;

namespace {

// A plain Qt tool button, used until a library with the report library's speed buttons
// installs its own.
class TQtPreviewButton final : public TjqPreviewToolButton {
 public:
  TQtPreviewButton(QWidget* parent, bool flat) : button_(new QToolButton(parent)) {
    button_->setAutoRaise(flat);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connection_ = QObject::connect(button_, &QToolButton::clicked, [this] {
      if (OnClick) OnClick();
    });
  }
  ~TQtPreviewButton() override { QObject::disconnect(connection_); }

  QWidget* Widget() override { return button_; }
  QString Caption() const override { return button_->text(); }
  void SetCaption(const QString& caption) override {
    button_->setText(caption);
    button_->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly
                                                  : Qt::ToolButtonTextOnly);
  }
  QString Hint() const override { return button_->toolTip(); }
  void SetHint(const QString& hint) override { button_->setToolTip(hint); }
  void SetGlyph(const QImage& glyph) override {
    button_->setIcon(QIcon(QPixmap::fromImage(glyph)));
    button_->setIconSize(glyph.size());
  }
  bool GrayedInactive() const override { return grayed_; }
  void SetGrayedInactive(bool value) override { grayed_ = value; }
  bool Down() const override { return button_->isChecked(); }
  void SetDown(bool value) override {
    button_->setCheckable(value || button_->isCheckable());
    button_->setChecked(value);
  }
  void SetMargin(int) override {}

 private:
  QToolButton* button_;
  QMetaObject::Connection connection_;
  bool grayed_ = true;
};

// The glyphs of the toolbar and the page buttons, drawn here on a transparent ground.
QImage NewGlyph(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

QImage OpenGlyph() {
  QImage g = NewGlyph(16, 16);
  QPainter p(&g);
  p.setPen(QColor(0, 0, 0));
  p.setBrush(QColor(255, 255, 128));
  p.drawRect(1, 4, 13, 9);
  p.drawLine(1, 4, 3, 2);
  p.drawLine(3, 2, 7, 2);
  p.drawLine(7, 2, 8, 4);
  p.setBrush(QColor(192, 192, 0));
  p.drawPolygon(QPolygon({QPoint(1, 13), QPoint(4, 7), QPoint(15, 7), QPoint(14, 13)}));
  return g;
}

QImage SaveGlyph() {
  QImage g = NewGlyph(16, 16);
  QPainter p(&g);
  p.setPen(QColor(0, 0, 0));
  p.setBrush(QColor(0, 0, 128));
  p.drawRect(1, 1, 13, 13);
  p.setBrush(QColor(255, 255, 255));
  p.drawRect(4, 1, 7, 5);
  p.setBrush(QColor(192, 192, 192));
  p.drawRect(4, 9, 7, 5);
  return g;
}

QImage PrintGlyph() {
  QImage g = NewGlyph(16, 16);
  QPainter p(&g);
  p.setPen(QColor(0, 0, 0));
  p.setBrush(QColor(255, 255, 255));
  p.drawRect(4, 1, 7, 5);
  p.setBrush(QColor(192, 192, 192));
  p.drawRect(1, 6, 13, 6);
  p.setBrush(QColor(255, 255, 255));
  p.drawRect(4, 10, 7, 5);
  p.fillRect(11, 8, 2, 1, QColor(0, 160, 0));
  return g;
}

QImage PageSetupGlyph() {
  QImage g = NewGlyph(16, 16);
  QPainter p(&g);
  p.setPen(QColor(0, 0, 0));
  p.setBrush(QColor(255, 255, 255));
  p.drawRect(2, 1, 11, 14);
  p.setPen(QPen(QColor(0, 0, 255), 1, Qt::DotLine));
  p.drawRect(4, 3, 7, 10);
  return g;
}

QImage FindGlyph() {
  QImage g = NewGlyph(16, 16);
  QPainter p(&g);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(0, 0, 0), 2));
  p.setBrush(QColor(192, 224, 255));
  p.drawEllipse(2, 2, 8, 8);
  p.drawLine(9, 9, 14, 14);
  return g;
}

QImage HelpGlyph() {
  QImage g = NewGlyph(16, 16);
  QPainter p(&g);
  p.setPen(QColor(0, 0, 128));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(14);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
  return g;
}

QImage ExitGlyph() {
  QImage g = NewGlyph(16, 16);
  QPainter p(&g);
  p.setPen(QColor(0, 0, 0));
  p.setBrush(QColor(128, 64, 0));
  p.drawRect(3, 1, 9, 14);
  p.fillRect(9, 8, 2, 2, QColor(255, 255, 0));
  return g;
}

QImage ArrowGlyph(bool up) {
  QImage g = NewGlyph(8, 5);
  QPainter p(&g);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0));
  if (up)
    p.drawPolygon(QPolygon({QPoint(0, 4), QPoint(7, 4), QPoint(3, 0)}));
  else
    p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(7, 0), QPoint(3, 4)}));
  return g;
}

std::unique_ptr<TjqPreviewToolButton> MakeButton(QWidget* parent, bool flat) {
  if (jqPreviewToolKit.CreateButton) return jqPreviewToolKit.CreateButton(parent, flat);
  return std::make_unique<TQtPreviewButton>(parent, flat);
}

QWidget* MakeSeparator(QWidget* parent, const QString& name) {
  auto* separator = new QWidget(parent);
  separator->setObjectName(name);
  separator->setFixedSize(8, 24);
  return separator;
}

QFrame* MakeBevel(QWidget* parent, const QString& name, QFrame::Shape shape) {
  auto* bevel = new QFrame(parent);
  bevel->setObjectName(name);
  bevel->setFrameShape(shape);
  bevel->setFrameShadow(QFrame::Sunken);
  return bevel;
}

}  // namespace

TjqPreviewToolKit jqPreviewToolKit;

// ---- the window

TjqPreviewForm::TjqPreviewForm(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqPreviewForm"));
  CreateControls();
  SetKeyPreview(true);
  // Unmaximized, the window still shows a page, within the screen.
  QSize size(1000, 900);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size());
  resize(size);
  SetWindowState(wsMaximized);
  OnKeyDown = [this](TObject*, quint16& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnShow = [this](TObject*) { FormShow(); };
  OnActivate = [this](TObject*) { FormActivate(); };
  OnDeactivate = [this](TObject*) { FormDeactivate(); };
  OnClose = [this](TObject*, TCloseAction& action) {
    if (jqPreviewToolKit.SavePlacement) jqPreviewToolKit.SavePlacement(*this);
    action = caFree;
  };
  FormCreate();
}

TjqPreviewForm::~TjqPreviewForm() {
  if (helpMode_) {
    releaseMouse();
    Screen().SetCursor(crDefault);
  }
  if (ShownReport) ShownReport->RemoveFreeNotification(this);
  HeldPages.reset();
  jqReturnFreedMemory();
}

void TjqPreviewForm::Notification(TComponent* component, TOperation operation) {
  TForm::Notification(component, operation);
  if (operation == opRemove && component == ShownReport) {
    // The pages belong to a report that is going away.
    ShownReport = nullptr;
    HeldPages.reset();
    jqReturnFreedMemory();
    Search.Reset();
    PageBox->Invalidate();
    ShowPageNum();
  }
}

void TjqPreviewForm::CreateControls() {
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);

  ToolPanel = new QWidget(this);
  ToolPanel->setObjectName(QStringLiteral("TPanel"));
  ToolPanel->setFixedHeight(33);
  Bevel2 = MakeBevel(ToolPanel, QStringLiteral("Bevel2"), QFrame::HLine);
  Bevel2->setFixedHeight(2);
  Panel1 = new QWidget(ToolPanel);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedSize(273, 24);
  auto* toolLayout = new QVBoxLayout(ToolPanel);
  toolLayout->setContentsMargins(0, 0, 0, 0);
  toolLayout->setSpacing(0);
  toolLayout->addWidget(Bevel2);
  toolLayout->addSpacing(4);
  auto* stripRow = new QHBoxLayout;
  stripRow->setContentsMargins(4, 0, 0, 0);
  stripRow->addWidget(Panel1);
  stripRow->addStretch(1);
  toolLayout->addLayout(stripRow);
  toolLayout->addStretch(1);

  auto* strip = new QHBoxLayout(Panel1);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(0);
  auto button = [&](const QString& name, int width, int tag, const QImage& glyph,
                    void (TjqPreviewForm::*handler)()) {
    std::unique_ptr<TjqPreviewToolButton> b = MakeButton(Panel1, true);
    b->Widget()->setObjectName(name);
    b->Widget()->setFixedSize(width, 24);
    SetHelpTag(b->Widget(), tag);
    if (!glyph.isNull()) b->SetGlyph(glyph);
    b->SetGrayedInactive(false);
    b->OnClick = [this, handler] { HandleEvent([&] { (this->*handler)(); }); };
    strip->addWidget(b->Widget());
    return b;
  };
  ZoomBtn =
      button(QStringLiteral("ZoomBtn"), 53, kTagZoom, QImage(), &TjqPreviewForm::ZoomBtnClick);
  ZoomBtn->SetCaption(QStringLiteral("200%"));
  ZoomBtn->SetMargin(3);
  jqTBSeparator1 = MakeSeparator(Panel1, QStringLiteral("jqTBSeparator1"));
  strip->addWidget(jqTBSeparator1);
  LoadBtn =
      button(QStringLiteral("LoadBtn"), 24, kTagOpen, OpenGlyph(), &TjqPreviewForm::LoadBtnClick);
  SaveBtn =
      button(QStringLiteral("SaveBtn"), 24, kTagSave, SaveGlyph(), &TjqPreviewForm::SaveBtnClick);
  PrintBtn = button(QStringLiteral("PrintBtn"), 24, kTagPrint, PrintGlyph(),
                    &TjqPreviewForm::PrintBtnClick);
  PageSetupBtn = button(QStringLiteral("PageSetupBtn"), 24, kTagPrint, PageSetupGlyph(),
                        &TjqPreviewForm::PageSetupBtnClick);
  jqTBSeparator2 = MakeSeparator(Panel1, QStringLiteral("jqTBSeparator2"));
  strip->addWidget(jqTBSeparator2);
  FindBtn =
      button(QStringLiteral("FindBtn"), 24, kTagFind, FindGlyph(), &TjqPreviewForm::FindBtnClick);
  HelpBtn = button(QStringLiteral("HelpBtn"), 24, 0, HelpGlyph(), &TjqPreviewForm::HelpBtnClick);
  jqTBSeparator3 = MakeSeparator(Panel1, QStringLiteral("jqTBSeparator3"));
  strip->addWidget(jqTBSeparator3);
  ExitBtn =
      button(QStringLiteral("ExitBtn"), 24, kTagExit, ExitGlyph(), &TjqPreviewForm::ExitBtnClick);
  strip->addStretch(1);
  main->addWidget(ToolPanel);

  PreviewPanel = new QWidget(this);
  PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
  auto* area = new QVBoxLayout(PreviewPanel);
  area->setContentsMargins(0, 0, 0, 0);
  area->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  ScrollBox1 = new QWidget(PreviewPanel);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setFocusPolicy(Qt::StrongFocus);
  SetHelpTag(ScrollBox1, kTagPageArea);
  row->addWidget(ScrollBox1, 1);
  RPanel = new QWidget(PreviewPanel);
  RPanel->setObjectName(QStringLiteral("RPanel"));
  RPanel->setFixedWidth(16);
  row->addWidget(RPanel);
  area->addLayout(row, 1);
  BPanel = new QWidget(PreviewPanel);
  BPanel->setObjectName(QStringLiteral("BPanel"));
  BPanel->setFixedHeight(18);
  area->addWidget(BPanel);
  main->addWidget(PreviewPanel, 1);

  VScrollBar = new QScrollBar(Qt::Vertical, RPanel);
  VScrollBar->setObjectName(QStringLiteral("VScrollBar"));
  VScrollBar->setRange(0, 32000);
  VScrollBar->setSingleStep(10);
  VScrollBar->setPageStep(200);
  VScrollBar->setFocusPolicy(Qt::NoFocus);
  PgUp = MakeButton(RPanel, false);
  PgUp->Widget()->setObjectName(QStringLiteral("PgUp"));
  PgUp->Widget()->setFixedSize(16, 16);
  PgUp->SetGlyph(ArrowGlyph(true));
  PgUp->OnClick = [this] { HandleEvent([this] { PgUpClick(); }); };
  PgDown = MakeButton(RPanel, false);
  PgDown->Widget()->setObjectName(QStringLiteral("PgDown"));
  PgDown->Widget()->setFixedSize(16, 16);
  PgDown->SetGlyph(ArrowGlyph(false));
  PgDown->OnClick = [this] { HandleEvent([this] { PgDownClick(); }); };

  Bevel1 = MakeBevel(BPanel, QStringLiteral("Bevel1"), QFrame::Panel);
  Bevel1->setGeometry(0, 0, 81, 18);
  Label1 = new QLabel(BPanel);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(4, 2, 75, 14);
  SetHelpTag(Label1, kTagStatus);
  Bevel3 = MakeBevel(BPanel, QStringLiteral("Bevel3"), QFrame::Panel);
  Bevel3->setGeometry(82, 0, 200, 18);
  Label2 = new QLabel(BPanel);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(86, 2, 194, 14);
  SetHelpTag(Label2, kTagStatus);
  HScrollBar = new QScrollBar(Qt::Horizontal, BPanel);
  HScrollBar->setObjectName(QStringLiteral("HScrollBar"));
  HScrollBar->setRange(0, 32000);
  HScrollBar->setSingleStep(10);
  HScrollBar->setPageStep(200);
  HScrollBar->setFocusPolicy(Qt::NoFocus);
  HScrollBar->setGeometry(283, 1, 100, 16);

  connect(VScrollBar, &QScrollBar::valueChanged, this,
          [this](int value) { HandleEvent([&] { VScroll(value); }); });
  connect(HScrollBar, &QScrollBar::valueChanged, this,
          [this](int value) { HandleEvent([&] { HScroll(value); }); });
  RPanel->installEventFilter(this);
  BPanel->installEventFilter(this);

  ProcMenu = new QMenu(this);
  ProcMenu->setObjectName(QStringLiteral("ProcMenu"));
  ZoomGroup = new QActionGroup(ProcMenu);
  ZoomGroup->setExclusive(true);
  auto item = [&](const QString& text, int tag) {
    QAction* action = ProcMenu->addAction(text);
    action->setData(tag);
    action->setCheckable(true);
    ZoomGroup->addAction(action);
    connect(action, &QAction::triggered, this,
            [this, action] { HandleEvent([&] { ZoomItemClick(action); }); });
    return action;
  };
  for (int percent : {200, 150, 100, 75, 50, 25, 10}) {
    QAction* action = item(QString::number(percent) + QLatin1Char('%'), percent);
    action->setObjectName(QStringLiteral("Zoom%1").arg(percent));
    if (percent == 100) action->setChecked(true);
    PercentItems.push_back(action);
  }
  N1 = item(QStringLiteral("N1"), 1);
  N2 = item(QStringLiteral("N2"), 2);
  N3 = item(QStringLiteral("N3"), 3);
  N4 = ProcMenu->addSeparator();
  N5 = ProcMenu->addAction(QStringLiteral("N5"));
  N6 = ProcMenu->addAction(QStringLiteral("N6"));
  N7 = ProcMenu->addAction(QStringLiteral("N7"));
  N1->setObjectName(QStringLiteral("N1"));
  N2->setObjectName(QStringLiteral("N2"));
  N3->setObjectName(QStringLiteral("N3"));
  N4->setObjectName(QStringLiteral("N4"));
  N5->setObjectName(QStringLiteral("N5"));
  N6->setObjectName(QStringLiteral("N6"));
  N7->setObjectName(QStringLiteral("N7"));
  connect(N5, &QAction::triggered, this, [this] { HandleEvent([this] { EditBtnClick(); }); });
  connect(N6, &QAction::triggered, this, [this] { HandleEvent([this] { NewPageBtnClick(); }); });
  connect(N7, &QAction::triggered, this, [this] { HandleEvent([this] { DelPageBtnClick(); }); });
}

void TjqPreviewForm::FormCreate() {
  PageBox = new TjqPBox(this, ScrollBox1);
  auto* boxLayout = new QVBoxLayout(ScrollBox1);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  boxLayout->addWidget(PageBox);
  ScrollBox1->installEventFilter(this);
  PageBox->installEventFilter(this);
  WheelFactor = 1;
}

void TjqPreviewForm::Localize() {
  N1->setText(jqLoadStr(53020));
  N2->setText(jqLoadStr(53021));
  N3->setText(jqLoadStr(53022));
  N5->setText(jqLoadStr(53029));
  N6->setText(jqLoadStr(53030));
  N7->setText(jqLoadStr(53031));
  ZoomBtn->SetHint(jqLoadStr(53024));
  LoadBtn->SetHint(jqLoadStr(53025));
  SaveBtn->SetHint(jqLoadStr(53026));
  PrintBtn->SetHint(jqLoadStr(53027));
  FindBtn->SetHint(jqLoadStr(53028));
  HelpBtn->SetHint(jqLoadStr(53032));
  ExitBtn->SetHint(jqLoadStr(53023));
}

void TjqPreviewForm::FormShow() {
  Localize();
  if (jqPreviewToolKit.RestorePlacement) jqPreviewToolKit.RestorePlacement(*this);
}

void TjqPreviewForm::FormActivate() {
  Application().SetHelpFile(QStringLiteral("JQuser.hlp"));
  SetActiveControl(ScrollBox1);
}

void TjqPreviewForm::FormDeactivate() { Application().SetHelpFile(SavedHelpFile); }

void TjqPreviewForm::Guarded(const std::function<void()>& command) { HandleEvent(command); }

int TjqPreviewForm::PageCount() const { return HeldPages ? HeldPages->Count() : 0; }

bool TjqPreviewForm::ToolbarOnWindow() const { return ToolPanel->window() == this; }

bool TjqPreviewForm::PrintersListed() const {
  return jqGlobalPrinter != nullptr && jqGlobalPrinter->VirtualIndex > 0;
}

void TjqPreviewForm::ShowForReport(TjqReport* report) {
  TakePages(report);
  ApplyReportOptions();
  ResetView(true);
  HScrollBar->setValue(0);
  VScrollBar->setValue(0);
  SavedHelpFile = Application().HelpFile();
  if (report->ModalPreview)
    ShowModal();
  else
    Show();
}

void TjqPreviewForm::TakePages(TjqReport* report) {
  if (!report) return;
  if (ShownReport != report) {
    if (ShownReport) ShownReport->RemoveFreeNotification(this);
    ShownReport = report;
    ShownReport->FreeNotification(this);
  }
  HeldPages = std::move(report->PreparedPages);
  report->PreparedPages = std::make_unique<TjqEMFPages>(report);
}

void TjqPreviewForm::ReturnPages() {
  if (!ShownReport || !HeldPages) return;
  ShownReport->PreparedPages = std::move(HeldPages);
}

void TjqPreviewForm::ApplyReportOptions() {
  TjqReport* report = ShownReport;
  if (!report) return;
  if (!report->IsDesigning()) {
    const TjqPreviewButtons buttons = report->PreviewButtons;
    ZoomBtn->Widget()->setVisible(buttons & pbZoom);
    LoadBtn->Widget()->setVisible(buttons & pbLoad);
    SaveBtn->Widget()->setVisible(buttons & pbSave);
    PrintBtn->Widget()->setVisible(buttons & pbPrint);
    FindBtn->Widget()->setVisible(buttons & pbFind);
    PageSetupBtn->Widget()->setVisible(buttons & pbPageSetup);
    const bool onWindow = ToolbarOnWindow();
    HelpBtn->Widget()->setVisible(onWindow && (buttons & pbHelp));
    ExitBtn->Widget()->setVisible(onWindow && (buttons & pbExit));
    jqTBSeparator1->setVisible(!ZoomBtn->Widget()->isHidden());
    jqTBSeparator3->setVisible(!FindBtn->Widget()->isHidden() || !HelpBtn->Widget()->isHidden());
  }
  PrintBtn->Widget()->setEnabled(PrintersListed());
  // Page setup rebuilds the report: it is offered only when the shown report can be rebuilt.
  PageSetupBtn->Widget()->setEnabled(PrintBtn->Widget()->isEnabled() && report->Rebuildable);
  const bool pageEdits = jqDesignerClass && report->ModifyPrepared;
  N4->setVisible(pageEdits);
  N5->setVisible(pageEdits);
  N6->setVisible(pageEdits);
  N7->setVisible(pageEdits);
  switch (report->InitialZoom) {
    case pzPageWidth:
      jqLastZoomMode = jqzmPageWidth;
      break;
    case pzOnePage:
      jqLastZoomMode = jqzmWholePage;
      break;
    case pzTwoPages:
      jqLastZoomMode = jqzmTwoPages;
      break;
    default:
      break;
  }
  bool grayed = report->GrayedButtons;
  if (jqDesignerClass) {
    TRegIniFile settings(QStringLiteral("Software\\Quorvellan\\") + Application().Title());
    grayed = settings.ReadBool(QStringLiteral("Form\\TjqDesignerForm"),
                               QStringLiteral("GrayButtons"), false);
  }
  for (TjqPreviewToolButton* b : {ZoomBtn.get(), LoadBtn.get(), SaveBtn.get(), PrintBtn.get(),
                                  PageSetupBtn.get(), FindBtn.get(), HelpBtn.get(), ExitBtn.get()})
    b->SetGrayedInactive(grayed);
}

void TjqPreviewForm::ResetView(bool reset) {
  Scale = jqLastZoomScale;
  ZoomMode = jqLastZoomMode;
  QAction* checked = nullptr;
  if (ZoomMode == jqzmPageWidth) checked = N1;
  if (ZoomMode == jqzmWholePage) checked = N2;
  if (ZoomMode == jqzmTwoPages) checked = N3;
  if (!checked)
    for (QAction* a : PercentItems)
      if (a->data().toInt() == jqRoundPx(Scale * 100)) checked = a;
  if (checked) checked->setChecked(true);
  if (reset) {
    CurPageNo = 1;
    ScrollX = ScrollY = LastHPos = LastVPos = 0;
    HScrollBar->setValue(0);
    VScrollBar->setValue(0);
  }
  ShowPageNum();
  FormResize();
  if (HeldPages)
    for (int i = 0; i < HeldPages->Count(); ++i) jqReleasePreparedPage(*HeldPages, i);
  N7->setEnabled(PageCount() > 1);
  PageBox->Invalidate();
}

void TjqPreviewForm::FormResize() {
  if (!HeldPages || HeldPages->Count() == 0 || layingOut_) return;
  const TjqScopedValue<bool> busy(layingOut_, true);
  PaintEnabled = false;
  TjqScopeExit paintAgain([this] { PaintEnabled = true; });
  CurPageNo = std::clamp(CurPageNo, 1, HeldPages->Count());

  std::vector<QSize> sizes;
  sizes.reserve(size_t(HeldPages->Count()));
  for (int i = 0; i < HeldPages->Count(); ++i) {
    const TjqPageGeometry& g = HeldPages->Pages(i).Geometry;
    sizes.emplace_back(g.PageWidth, g.PageHeight);
  }
  const int boxWidth = PageBox->width();
  const int boxHeight = PageBox->height();
  const TjqPreviewLayout layout =
      jqLayoutPreviewPages(sizes, CurPageNo - 1, ZoomMode, Scale, boxWidth, boxHeight);
  Scale = layout.Scale;
  QAction* checked = nullptr;
  if (ZoomMode == jqzmPageWidth) checked = N1;
  if (ZoomMode == jqzmWholePage) checked = N2;
  if (ZoomMode == jqzmTwoPages) checked = N3;
  if (!checked)
    for (QAction* a : PercentItems)
      if (a->data().toInt() == jqRoundPx(Scale * 100)) checked = a;
  if (checked) checked->setChecked(true);
  ZoomBtn->SetCaption(QString::number(jqRoundPx(Scale * 100)) + QLatin1Char('%'));
  for (int i = 0; i < HeldPages->Count(); ++i)
    HeldPages->Pages(i).PageRect = layout.PageRects[size_t(i)];

  const int pgDownTop = RPanel->height() - 16;
  PgDown->Widget()->move(0, pgDownTop);
  PgUp->Widget()->move(0, pgDownTop - 16);
  VScrollBar->setGeometry(0, 0, 16, std::max(pgDownTop - 16 - 1, 0));
  HScrollBar->setGeometry(
      HScrollBar->x(), 1,
      std::max(BPanel->width() - HScrollBar->x() - (RPanel->isHidden() ? 0 : VScrollBar->width()),
               0),
      16);

  HScrollBar->setMaximum(layout.HorzRange);
  HScrollBar->setEnabled(layout.HorzRange > 0);
  VScrollBar->setMaximum(layout.VertRange);
  VScrollBar->setEnabled(layout.VertRange > 0);
  paintAgain.Dismiss();
  PaintEnabled = true;
  if (isVisible()) SetActiveControl(ScrollBox1);
  SetToCurPage();
  PageBox->Invalidate();
}

void TjqPreviewForm::ShowPageNum() {
  if (!HeldPages) {
    Label1->clear();
    return;
  }
  if (PageShownHook) PageShownHook();
  FitPageCounter();
  Label1->setText(jqLoadStr(55004) + QLatin1Char(' ') + QString::number(CurPageNo) +
                  QLatin1Char('/') + QString::number(HeldPages->Count()));
}

void TjqPreviewForm::FitPageCounter() {
  // Room for the widest number of this many pages on both sides of the slash, never less than
  // the counter's first width; the status text and the scroll bar move along.
  const int digits = int(QString::number(HeldPages->Count()).size());
  const QString widest = jqLoadStr(55004) + QLatin1Char(' ') + QString(digits, u'8') +
                         QLatin1Char('/') + QString(digits, u'8');
  const int width = std::max(75, Label1->fontMetrics().horizontalAdvance(widest) + 4);
  if (width == Label1->width()) return;
  const int shift = width - Label1->width();
  Label1->resize(width, Label1->height());
  Bevel1->resize(Bevel1->width() + shift, Bevel1->height());
  Bevel3->move(Bevel3->x() + shift, Bevel3->y());
  Label2->move(Label2->x() + shift, Label2->y());
  const int right = HScrollBar->x() + HScrollBar->width();
  HScrollBar->setGeometry(HScrollBar->x() + shift, HScrollBar->y(),
                          std::max(right - HScrollBar->x() - shift, 0), HScrollBar->height());
}

void TjqPreviewForm::SetToCurPage() {
  if (!HeldPages || CurPageNo < 1 || CurPageNo > HeldPages->Count()) return;
  const int top = HeldPages->Pages(CurPageNo - 1).PageRect.Top;
  if (top != ScrollY + jqPreviewGap) {
    // Scrolling picks the page at the top of the view; the page asked for stays current.
    const int page = CurPageNo;
    VScrollBar->setValue(top - jqPreviewGap);
    CurPageNo = page;
    ShowPageNum();
  }
}

void TjqPreviewForm::VScroll(int position) {
  const int delta = LastVPos - position;
  LastVPos = position;
  ScrollY = -position;
  PageBox->ScrollPicture(0, delta);
  if (!HeldPages) return;
  const int index = jqPreviewPageAtScroll(PageRects(*HeldPages), ScrollY);
  if (index >= 0) CurPageNo = index + 1;
  ShowPageNum();
}

void TjqPreviewForm::HScroll(int position) {
  const int delta = LastHPos - position;
  LastHPos = position;
  ScrollX = -position;
  PageBox->ScrollPicture(delta, 0);
}

// ---- the panel

TjqPreview::TjqPreview(TComponent* owner, QWidget* parent)
    : QFrame(parent), TComponent(owner), form_(std::make_unique<TjqPreviewForm>()) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  form_->Localize();
  form_->PageShownHook = [this] { PageShown(); };
  SetScrollBars(ssBoth);
}

TjqPreview::~TjqPreview() {
  // The page area and the toolbar go back into the hidden window, which frees them (and the
  // pages it holds) with itself.
  if (wheelSource_) wheelSource_->removeEventFilter(this);
  if (form_) {
    TjqPreviewForm& f = *form_;
    if (f.PreviewPanel->parentWidget() != &f) {
      f.PreviewPanel->setParent(&f);
      static_cast<QVBoxLayout*>(f.layout())->addWidget(f.PreviewPanel, 1);
    }
    if (f.ToolPanel->parentWidget() != &f) {
      f.ToolPanel->setParent(&f);
      static_cast<QVBoxLayout*>(f.layout())->insertWidget(0, f.ToolPanel);
    }
  }
  form_.reset();
}

void TjqPreview::SetScrollBars(TScrollStyle value) {
  scrollBars_ = value;
  ApplyScrollBars();
}

void TjqPreview::ApplyScrollBars() {
  TjqPreviewForm& f = *form_;
  f.RPanel->setVisible(scrollBars_ == ssVertical || scrollBars_ == ssBoth);
  f.BPanel->setVisible(scrollBars_ == ssHorizontal || scrollBars_ == ssBoth);
}

void TjqPreview::SetShowToolbar(bool value) {
  showToolbar_ = value;
  PlaceToolbar();
}

void TjqPreview::PlaceToolbar() {
  TjqPreviewForm& f = *form_;
  if (showToolbar_) {
    if (f.ToolPanel->parentWidget() == this) return;
    f.ToolPanel->setParent(this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, f.ToolPanel);
    f.ToolPanel->show();
  } else {
    if (f.ToolPanel->parentWidget() == &f) return;
    f.ToolPanel->setParent(&f);
    static_cast<QVBoxLayout*>(f.layout())->insertWidget(0, f.ToolPanel);
  }
  if (f.ShownReport) f.ApplyReportOptions();
}

void TjqPreview::AttachReport(TjqReport* report) {
  if (!report) return;
  TjqPreviewForm& f = *form_;
  if (f.PreviewPanel->parentWidget() != this) {
    f.PreviewPanel->setParent(this);
    layout()->addWidget(f.PreviewPanel);
  }
  PlaceToolbar();
  f.PreviewPanel->show();
  f.TakePages(report);
  f.ApplyReportOptions();
  f.ResetView(true);
  if (PopupMenu) f.PopupMenu = PopupMenu;
  QWidget* parentForm = window();
  if (parentForm != wheelSource_) {
    if (wheelSource_) wheelSource_->removeEventFilter(this);
    wheelSource_ = parentForm;
    if (parentForm && parentForm != this) parentForm->installEventFilter(this);
  }
  f.WheelFactor = 3;
}

void TjqPreview::ReleasePages() { form_->ReturnPages(); }

bool TjqPreview::HoldsPages() const { return form_->HeldPages != nullptr; }

int TjqPreview::CurrentPage() const { return form_->CurPageNo; }

void TjqPreview::PageShown() {
  if (OnPageChanged) OnPageChanged(this, CurrentPage());
}

void TjqPreview::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  HandleEvent([this] { form_->FormResize(); });
}

void TjqPreview::moveEvent(QMoveEvent* event) {
  QFrame::moveEvent(event);
  HandleEvent([this] { form_->FormResize(); });
}

bool TjqPreview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == wheelSource_ && event->type() == QEvent::Wheel) {
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (delta != 0) HandleEvent([&] { form_->MouseWheel(delta < 0); });
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

// ---- the report's preview entry and links

void TjqReport::ShowPreparedReport() {
  jqCurReport = jqMasterReport = this;
  jqDocMode = 1;
  jqCurBand = nullptr;
  if (PreparedPages->Count() == 0) return;
  QString caption = jqLoadStr(55207);
  if (!Title.isEmpty()) caption += QStringLiteral(" - ") + Title;
  auto* panel = dynamic_cast<TjqPreview*>(Preview());
  if (IsDesigning() || !panel) {
    auto* form = new TjqPreviewForm(IsDesigning() ? nullptr : this);
    if (MDIPreview) form->SetWindowState(wsNormal);
    form->BaseCaption = caption;
    if (PagesIncomplete) caption += QStringLiteral(" (отчет не полный: построение прервано)");
    form->SetCaption(caption);
    form->ShowForReport(this);
    ProcessMessages();
  } else {
    panel->AttachReport(this);
  }
}

void jqRegisterPreview() { TjqEMFPages::OpenLink = jqOpenReportLink; }

}  // namespace quarnel
