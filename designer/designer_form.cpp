#include "designer/designer_form.h"

#include <QGuiApplication>
#include <QScreen>

#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <climits>
#include <utility>

#include "designer/color_selector.h"
#include "designer/combo_box.h"
#include "designer/designer.h"
#include "designer/designer_bitmaps.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/dock.h"
#include "designer/expression_builder.h"
#include "designer/format_form.h"
#include "designer/ins_fields_form.h"
#include "designer/insp_form.h"
#include "designer/memo_form.h"
#include "designer/menu_painter.h"
#include "designer/page_form.h"
#include "designer/placement.h"
#include "designer/speed_button.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "platform/settings/reg_ini_file.h"
#include "platform/settings/settings_file.h"
#include "platform/ui/screen.h"

namespace quarnel {

namespace {

// The property of a colour tool button that keeps the colour its glyph shows.
constexpr char kGlyphColor[] = "jqGlyphColor";

const QString kInspSection = QStringLiteral("Form\\TjqInspForm");

// The add-in palette hint: a whole number names a string-table text.
QString HintText(const QString& hint) {
  bool number = false;
  const int id = hint.toInt(&number);
  return number ? jqLoadStr(id) : hint;
}

// An add-in's palette hint; a hint that other add-ins share (the data objects of every database
// family say the same) is told apart by the class it inserts, without its "Tjq".
QString PaletteHint(int index) {
  const QString hint = HintText(jqAddIns[index].PaletteHint);
  bool shared = false;
  for (int i = 0; i < jqAddInsCount && !shared; ++i)
    shared = i != index && HintText(jqAddIns[i].PaletteHint) == hint;
  if (!shared || !jqAddIns[index].ViewClass) return hint;
  QString name = jqAddIns[index].ViewClass->ClassName();
  if (name.startsWith(QStringLiteral("Tjq"))) name.remove(0, 3);
  return hint + QStringLiteral(" (") + name + u')';
}

QMenu* AddMenu(QMenuBar* bar, const QString& name) {
  QMenu* menu = bar->addMenu(QString());
  menu->setObjectName(name);
  return menu;
}

QMenu* AddSubMenu(QMenu* parent, const QString& name) {
  QMenu* menu = parent->addMenu(QString());
  menu->setObjectName(name);
  return menu;
}

QAction* AddItem(QMenu* menu, const QString& name) {
  QAction* action = menu->addAction(QString());
  action->setObjectName(name);
  return action;
}

}  // namespace

TjqDesignerForm::TjqDesignerForm(bool fullDesign) : TjqReportDesigner(fullDesign) {
  SetName(QStringLiteral("jqDesignerForm"));
  suspended_ = jqCurrentDesigner;
  // Large enough to show a page with the tools around it, within the screen (and never smaller
  // than the designer ever opened).
  QSize size(1200, 900);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size());
  resize(size.expandedTo(QSize(900, 640)));
  Image1.SetImage(jqColorGlyphStrip());
  Image2.SetImage(jqInsertFieldsIcon());
  CreateControls();
  CreateMenus();
  PlainEditor = new TjqEditorForm1(nullptr, this);
  MenuPainter = new TjqMenuPainter(this);
  // 1. Texts.
  SetTexts();
  // 2.
  jqToolbarSync = true;
  FirstShow = true;
  // 3. The surface.
  Surface = new TjqDesignerPage(this, ScrollBox1->widget());
  // The right button's press opens the object popup (the surface's mouse handling).
  Surface->setContextMenuPolicy(Qt::PreventContextMenu);
  Surface->setMouseTracking(true);
  // 4. The colour palette.
  Palette = new TColorSelector(this);
  // 5., 6.
  CreateAddInButtons();
  CreateToolsItems();
  // 8. Wheel scrolling.
  ScrollBox1->viewport()->installEventFilter(this);
  PBox1->installEventFilter(this);
  ConnectCommands();

  ConnectFileCommands();
  ConnectDialogCommands();
  connect(N42, &QAction::triggered, this, [this] { GuardEvent([this] { N42Click(); }); });

  OnShow = [this](TObject*) { FormShow(); };
  SetKeyPreview(true);
  OnKeyDown = [this](TObject* sender, quint16& key, TShiftState shift) {
    FormKeyDown(sender, key, shift);
  };
}

TjqDesignerForm::~TjqDesignerForm() {
  ClearUndo();
  ClearRedo();
  try {
    // The fields window closes with the designer: both keep their settings in one write.
    settings::WriteAtOnce([this] {
      SaveSettings();
      if (jqInsFieldsForm && jqInsFieldsForm->Owner() == this) delete jqInsFieldsForm;
    });
  } catch (const std::exception& e) {
    qWarning("designer settings not saved: %s", e.what());
  }
  // A prepared page's editor never names the report's file.
  if (jqCurReport && FullDesign) jqCurReport->ReportFileName = DocumentName;
  if (DialogPageForm) DialogPageForm->hide();
  resizeHandled_ = false;
  // The bars outlive this part of the window while its bases tear down the rest.
  ScrollBox1->horizontalScrollBar()->disconnect(this);
  ScrollBox1->verticalScrollBar()->disconnect(this);
  delete Surface;
  Surface = nullptr;
  delete DialogPageForm;
  DialogPageForm = nullptr;
  delete Palette;
  Palette = nullptr;
  // The hooks must not point at a freed window: a page edit gives them back to the designer it
  // suspended; otherwise nothing answers them.
  if (auto* suspended = qobject_cast<TjqDesignerForm*>(suspended_.data())) {
    suspended->InstallEditorHooks();
  } else {
    for (TjqEditorHook* hook :
         {&jqMemoEditor, &jqPictureEditor, &jqTagEditor, &jqRestrictionsEditor, &jqHighlightEditor,
          &jqDataFieldEditor, &jqDataSourceEditor, &jqCrossDataSourceEditor, &jqGroupEditor,
          &jqFontEditor}) {
      *hook = nullptr;
    }
    jqFormatEditorDialog = nullptr;
  }
}

// ---- creation

TjqTBButton* TjqDesignerForm::Button(TjqToolBar* bar, const QString& name, int tag) {
  auto* button = new TjqTBButton(this, bar);
  button->SetName(name);
  button->SetTag(tag);
  button->SetFlat(true);
  if (std::unique_ptr<TBitmap> bitmap = jqLocale()->LoadBmp(jqToolGlyphResource(name))) {
    button->SetGlyph(bitmap.get());
  }
  button->OnClick = [this, button](TObject*) { ButtonClick(button); };
  return button;
}

void TjqDesignerForm::CreateControls() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  MainMenu1->setGeometry(0, 0, width(), MainMenu1->sizeHint().height());
  jqSetAlign(MainMenu1, alTop);

  const auto makeDock = [this](const QString& name, TAlign align, QRect at) {
    auto* dock = new TjqDock(this, this);
    dock->SetName(name);
    dock->setGeometry(at);
    dock->SetAlign(align);
    return dock;
  };
  jqDock1 = makeDock(QStringLiteral("jqDock1"), alTop, QRect(0, 100, width(), 1));
  StatusBar1 = new QWidget(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setGeometry(0, height() - 19, width(), 19);
  jqSetAlign(StatusBar1, alBottom);
  jqDock3 = makeDock(QStringLiteral("jqDock3"), alBottom, QRect(0, height() - 100, width(), 1));
  jqDock2 = makeDock(QStringLiteral("jqDock2"), alLeft, QRect(0, 200, 1, 100));
  jqDock4 = makeDock(QStringLiteral("jqDock4"), alRight, QRect(width() - 1, 200, 1, 100));

  // The status bar: panels of 75, 230 and the rest, where the selected object's name shows whole.
  auto* statusLayout = new QHBoxLayout(StatusBar1);
  statusLayout->setContentsMargins(0, 1, 0, 0);
  statusLayout->setSpacing(2);
  const int widths[] = {75, 230, 50};
  for (int i = 0; i < 3; ++i) {
    auto* panel = new QLabel(StatusBar1);
    panel->setObjectName(QStringLiteral("StatusPanel") + QString::number(i));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    if (i == 0) {
      // The unit's name shows whole in the window's font ("Миллиметры").
      int unit = widths[0];
      for (int id : {55330, 55331, 55332})
        unit = std::max(unit, panel->fontMetrics().horizontalAdvance(jqLoadStr(id)) + 10);
      panel->setFixedWidth(unit);
    } else if (i < 2)
      panel->setFixedWidth(widths[i]);
    else
      panel->setMinimumWidth(widths[i]);
    statusLayout->addWidget(panel, i < 2 ? 0 : 1);
  }
  Panel7 = new QWidget(StatusBar1);
  Panel7->setObjectName(QStringLiteral("Panel7"));
  PBox1 = new QWidget(Panel7);
  PBox1->setObjectName(QStringLiteral("PBox1"));
  Panel7->hide();

  // The client area: page tabs over the scroll box.
  TabArea = new QWidget(this);
  TabArea->setObjectName(QStringLiteral("TabArea"));
  jqSetAlign(TabArea, alClient);
  auto* tabLayout = new QVBoxLayout(TabArea);
  tabLayout->setContentsMargins(0, 0, 0, 0);
  tabLayout->setSpacing(0);
  Tab1 = new QTabBar(TabArea);
  Tab1->setObjectName(QStringLiteral("Tab1"));
  Tab1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Tab1, &QTabBar::customContextMenuRequested, this,
          [this](const QPoint& at) { Popup2->popup(Tab1->mapToGlobal(at)); });
  ScrollBox1 = new QScrollArea(TabArea);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setWidgetResizable(false);
  auto* content = new QWidget();
  content->setObjectName(QStringLiteral("ScrollBox1Content"));
  content->setAutoFillBackground(true);
  content->resize(10, 10);
  ScrollBox1->setWidget(content);
  // The surface buffers what is seen of it: scrolling shows another part.
  for (QScrollBar* bar : {ScrollBox1->horizontalScrollBar(), ScrollBox1->verticalScrollBar()}) {
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      if (Surface && resizeHandled_) GuardEvent([this] { Surface->VisibleAreaChanged(); });
    });
  }
  tabLayout->addWidget(Tab1);
  tabLayout->addWidget(ScrollBox1, 1);
  connect(Tab1, &QTabBar::currentChanged, this, [this](int index) { Tab1Change(index); });

  const auto makeBar = [this](const QString& name, TjqDock* dock) {
    auto* bar = new TjqToolBar(this, this);
    bar->SetName(name);
    return bar;
  };
  Panel1 = makeBar(QStringLiteral("Panel1"), jqDock1);
  Panel2 = makeBar(QStringLiteral("Panel2"), jqDock1);
  Panel3 = makeBar(QStringLiteral("Panel3"), jqDock1);
  Panel4 = makeBar(QStringLiteral("Panel4"), jqDock2);
  Panel5 = makeBar(QStringLiteral("Panel5"), jqDock1);
  Panel6 = makeBar(QStringLiteral("Panel6"), jqDock3);

  // Standard.
  FileBtn1 = Button(Panel2, QStringLiteral("FileBtn1"), 40);
  FileBtn2 = Button(Panel2, QStringLiteral("FileBtn2"), 41);
  FileBtn3 = Button(Panel2, QStringLiteral("FileBtn3"), 42);
  FileBtn4 = Button(Panel2, QStringLiteral("FileBtn4"), 43);
  new TjqTBSeparator(this, Panel2);
  CutB = Button(Panel2, QStringLiteral("CutB"), 44);
  CopyB = Button(Panel2, QStringLiteral("CopyB"), 45);
  PstB = Button(Panel2, QStringLiteral("PstB"), 46);
  new TjqTBSeparator(this, Panel2);
  UndoB = Button(Panel2, QStringLiteral("UndoB"), 47);
  RedoB = Button(Panel2, QStringLiteral("RedoB"), 48);
  new TjqTBSeparator(this, Panel2);
  ZB1 = Button(Panel2, QStringLiteral("ZB1"), 49);
  ZB2 = Button(Panel2, QStringLiteral("ZB2"), 50);
  SelAllB = Button(Panel2, QStringLiteral("SelAllB"), 51);
  new TjqTBSeparator(this, Panel2);
  PgB1 = Button(Panel2, QStringLiteral("PgB1"), 52);
  PgB2 = Button(Panel2, QStringLiteral("PgB2"), 53);
  PgB3 = Button(Panel2, QStringLiteral("PgB3"), 54);
  PgB4 = Button(Panel2, QStringLiteral("PgB4"), 70);
  new TjqTBSeparator(this, Panel2);
  GB1 = Button(Panel2, QStringLiteral("GB1"), 55);
  GB1->SetAllowAllUp(true);
  GB1->SetGroupIndex(1);
  GB2 = Button(Panel2, QStringLiteral("GB2"), 56);
  GB2->SetAllowAllUp(true);
  GB2->SetGroupIndex(2);
  GB3 = Button(Panel2, QStringLiteral("GB3"), 57);
  new TjqTBSeparator(this, Panel2);
  HelpBtn = Button(Panel2, QStringLiteral("HelpBtn"), 0);
  HelpBtn->SetGroupIndex(100);
  ExitB = Button(Panel2, QStringLiteral("ExitB"), 58);
  ExitB->SetWidth(60);

  // Text.
  C2 = new TjqFontComboBox(this, Panel3);
  C2->SetName(QStringLiteral("C2"));
  C2->SetTag(7);
  C2->resize(150, 21);
  // A font name can be typed as well as picked; Enter applies it.
  C2->SetReadOnly(false);
  C3 = new TjqComboBox(this, Panel3);
  C3->SetName(QStringLiteral("C3"));
  C3->SetTag(8);
  C3->resize(42, 21);
  for (int size : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) {
    C3->addItem(QString::number(size));
  }
  new TjqTBSeparator(this, Panel3);
  FnB1 = Button(Panel3, QStringLiteral("FnB1"), 9);
  FnB1->SetAllowAllUp(true);
  FnB1->SetGroupIndex(7);
  FnB2 = Button(Panel3, QStringLiteral("FnB2"), 10);
  FnB2->SetAllowAllUp(true);
  FnB2->SetGroupIndex(8);
  FnB3 = Button(Panel3, QStringLiteral("FnB3"), 18);
  FnB3->SetAllowAllUp(true);
  FnB3->SetGroupIndex(9);
  new TjqTBSeparator(this, Panel3);
  AlB1 = Button(Panel3, QStringLiteral("AlB1"), 11);
  AlB2 = Button(Panel3, QStringLiteral("AlB2"), 12);
  AlB3 = Button(Panel3, QStringLiteral("AlB3"), 13);
  AlB8 = Button(Panel3, QStringLiteral("AlB8"), 22);
  for (TjqTBButton* b : {AlB1, AlB2, AlB3, AlB8}) b->SetGroupIndex(4);
  AlB4 = Button(Panel3, QStringLiteral("AlB4"), 14);
  AlB4->SetAllowAllUp(true);
  AlB4->SetGroupIndex(5);
  AlB5 = Button(Panel3, QStringLiteral("AlB5"), 15);
  AlB6 = Button(Panel3, QStringLiteral("AlB6"), 15);
  AlB7 = Button(Panel3, QStringLiteral("AlB7"), 15);
  for (TjqTBButton* b : {AlB5, AlB6, AlB7}) b->SetGroupIndex(6);
  new TjqTBSeparator(this, Panel3);
  ClB2 = Button(Panel3, QStringLiteral("ClB2"), 17);
  HlB1 = Button(Panel3, QStringLiteral("HlB1"), 59);

  // Frame.
  JqB1 = Button(Panel1, QStringLiteral("JqB1"), 1);
  JqB2 = Button(Panel1, QStringLiteral("JqB2"), 2);
  JqB3 = Button(Panel1, QStringLiteral("JqB3"), 3);
  JqB4 = Button(Panel1, QStringLiteral("JqB4"), 4);
  int group = 10;
  for (TjqTBButton* b : {JqB1, JqB2, JqB3, JqB4}) {
    b->SetAllowAllUp(true);
    b->SetGroupIndex(group++);
  }
  JqB5 = Button(Panel1, QStringLiteral("JqB5"), 20);
  JqB6 = Button(Panel1, QStringLiteral("JqB6"), 21);
  new TjqTBSeparator(this, Panel1);
  ClB1 = Button(Panel1, QStringLiteral("ClB1"), 5);
  ClB3 = Button(Panel1, QStringLiteral("ClB3"), 19);
  C4 = new TjqComboBox(this, Panel1);
  C4->SetName(QStringLiteral("C4"));
  C4->SetTag(6);
  C4->resize(48, 21);
  for (const char* width :
       {"0,1", "0,5", "1", "1,5", "2", "3", "4", "5", "6", "7", "8", "9", "10"}) {
    C4->addItem(QLatin1String(width));
  }
  StB1 = Button(Panel1, QStringLiteral("StB1"), 0);
  for (TjqTBButton* b : {ClB1, ClB2, ClB3}) {
    b->OnClick = [this, b](TObject*) {
      jqPaletteButton = b;
      const QPoint at = b->mapTo(this, QPoint(0, 0));
      if (Palette->isVisible() && Palette->Left() == at.x()) {
        Palette->SetVisible(false);
        return;
      }
      LinePanel->hide();
      Palette->SetBounds(at.x(), at.y() + 26, Palette->Width(), Palette->Height());
      Palette->raise();
      Palette->SetVisible(true);
      // The colour the glyph was painted with, as it was: a system colour stays one, so that
      // the colour dialog closed with OK and no change gives the objects back their own.
      const QVariant painted = b->property(kGlyphColor);
      Palette->ShowColor(painted.isValid() ? TColor(painted.toLongLong()) : clTransparent);
    };
  }

  // Objects.
  OB1 = Button(Panel4, QStringLiteral("OB1"), -1);
  OB2 = Button(Panel4, QStringLiteral("OB2"), 0);
  OB3 = Button(Panel4, QStringLiteral("OB3"), 2);
  OB4 = Button(Panel4, QStringLiteral("OB4"), 1);
  OB5 = Button(Panel4, QStringLiteral("OB5"), 3);
  OB6 = Button(Panel4, QStringLiteral("OB6"), 4);
  for (TjqTBButton* b : {OB1, OB2, OB3, OB4, OB5, OB6}) b->SetGroupIndex(1);

  // Alignment.
  TjqTBButton** align[] = {&Align1, &Align2, &Align3, &Align4, &Align5,
                           &Align6, &Align7, &Align8, &Align9, &Align10};
  for (int i = 0; i < 10; ++i) {
    *align[i] = Button(Panel5, QStringLiteral("Align") + QString::number(i + 1), 60);
    if (i == 4) new TjqTBSeparator(this, Panel5);
  }

  // The frame styles.
  LinePanel = new QWidget(this);
  LinePanel->setObjectName(QStringLiteral("LinePanel"));
  LinePanel->setAutoFillBackground(true);
  LinePanel->resize(26, 6 * 22 + 4);
  TjqSpeedButton** styles[] = {&jqSpeedButton1, &jqSpeedButton2, &jqSpeedButton3,
                               &jqSpeedButton4, &jqSpeedButton5, &jqSpeedButton6};
  for (int i = 0; i < 6; ++i) {
    auto* button = new TjqSpeedButton(this, LinePanel);
    button->SetName(QStringLiteral("jqSpeedButton") + QString::number(i + 1));
    button->SetTag(25 + i);
    button->SetFlat(true);
    button->SetGroupIndex(1);
    button->SetBounds(2, 2 + 22 * i, 22, 22);
    if (std::unique_ptr<TBitmap> bitmap =
            jqLocale()->LoadBmp(jqToolGlyphResource(button->Name()))) {
      button->SetGlyph(bitmap.get());
    }
    *styles[i] = button;
  }
  LinePanel->hide();

  // Controls line up along their bar in creation order; the combo boxes keep their width.
  for (TjqToolBar* bar : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6}) {
    for (QObject* child : bar->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (w && !w->isWindow() && jqAlignOf(w) == alNone) jqSetAlign(w, alLeft);
    }
    bar->AdjustSize();
  }
  Panel2->DockToDefault(jqDock1);
  Panel3->DockToDefault(jqDock1);
  Panel1->DockToDefault(jqDock1);
  Panel5->DockToDefault(jqDock1);
  Panel4->DockToDefault(jqDock2);
  Panel6->DockToDefault(jqDock3);

  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->SetName(QStringLiteral("OpenDialog1"));
  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->SetName(QStringLiteral("SaveDialog1"));
  FontDialog1 = new TFontDialog(this);
  FontDialog1->SetName(QStringLiteral("FontDialog1"));
  ImageList1 = std::make_unique<TImageList>(16, 16);
}

void TjqDesignerForm::CreateMenus() {
  FileMenu = AddMenu(MainMenu1, QStringLiteral("FileMenu"));
  N23 = AddItem(FileMenu, QStringLiteral("N23"));
  N19 = AddItem(FileMenu, QStringLiteral("N19"));
  N20 = AddItem(FileMenu, QStringLiteral("N20"));
  N17 = AddItem(FileMenu, QStringLiteral("N17"));
  FileMenu->addSeparator();
  N42 = AddItem(FileMenu, QStringLiteral("N42"));
  N8 = AddItem(FileMenu, QStringLiteral("N8"));
  N25 = AddItem(FileMenu, QStringLiteral("N25"));
  N39 = AddItem(FileMenu, QStringLiteral("N39"));
  FileMenu->addSeparator();
  N10 = AddItem(FileMenu, QStringLiteral("N10"));
  connect(N10, &QAction::triggered, this, [this] { ExitBClick(); });

  EditMenu = AddMenu(MainMenu1, QStringLiteral("EditMenu"));
  N46 = AddItem(EditMenu, QStringLiteral("N46"));
  N48 = AddItem(EditMenu, QStringLiteral("N48"));
  EditMenu->addSeparator();
  N11 = AddItem(EditMenu, QStringLiteral("N11"));
  N12 = AddItem(EditMenu, QStringLiteral("N12"));
  N13 = AddItem(EditMenu, QStringLiteral("N13"));
  N27 = AddItem(EditMenu, QStringLiteral("N27"));
  N28 = AddItem(EditMenu, QStringLiteral("N28"));
  N36 = AddItem(EditMenu, QStringLiteral("N36"));
  EditMenu->addSeparator();
  N29 = AddItem(EditMenu, QStringLiteral("N29"));
  N15 = AddItem(EditMenu, QStringLiteral("N15"));
  N30 = AddItem(EditMenu, QStringLiteral("N30"));
  EditMenu->addSeparator();
  N32 = AddItem(EditMenu, QStringLiteral("N32"));
  N33 = AddItem(EditMenu, QStringLiteral("N33"));

  ToolMenu = AddMenu(MainMenu1, QStringLiteral("ToolMenu"));
  N37 = AddSubMenu(ToolMenu, QStringLiteral("N37"));
  QAction** bars[] = {&Pan1, &Pan2, &Pan3, &Pan4, &Pan5, &Pan6, &Pan7, &Pan8};
  for (int i = 0; i < 8; ++i)
    *bars[i] = AddItem(N37, QStringLiteral("Pan") + QString::number(i + 1));
  MastMenu = AddSubMenu(ToolMenu, QStringLiteral("MastMenu"));
  MastMenu->setEnabled(false);
  N14 = AddItem(ToolMenu, QStringLiteral("N14"));

  HelpMenu = AddMenu(MainMenu1, QStringLiteral("HelpMenu"));
  N22 = AddItem(HelpMenu, QStringLiteral("N22"));
  N35 = AddItem(HelpMenu, QStringLiteral("N35"));
  HelpMenu->addSeparator();
  N34 = AddItem(HelpMenu, QStringLiteral("N34"));

  Popup1 = new QMenu(this);
  Popup1->setObjectName(QStringLiteral("Popup1"));
  N2 = AddItem(Popup1, QStringLiteral("N2"));
  N1 = AddItem(Popup1, QStringLiteral("N1"));
  N3 = AddItem(Popup1, QStringLiteral("N3"));
  N5 = AddItem(Popup1, QStringLiteral("N5"));
  N16 = AddItem(Popup1, QStringLiteral("N16"));
  Popup1->addSeparator();
  N6 = AddItem(Popup1, QStringLiteral("N6"));

  Popup2 = new QMenu(this);
  Popup2->setObjectName(QStringLiteral("Popup2"));
  N41 = AddItem(Popup2, QStringLiteral("N41"));
  N43 = AddItem(Popup2, QStringLiteral("N43"));
  N44 = AddItem(Popup2, QStringLiteral("N44"));
  N45 = AddItem(Popup2, QStringLiteral("N45"));
}

void TjqDesignerForm::SetTexts() {
  CaptionBase = jqLoadStr(53080);
  SetCaption(CaptionBase);
  const struct {
    TjqToolBar* bar;
    int id;
  } bars[] = {{Panel1, 53081}, {Panel2, 53082}, {Panel3, 53083},
              {Panel4, 53084}, {Panel5, 53085}, {Panel6, 53086}};
  for (const auto& b : bars) b.bar->SetCaption(jqLoadStr(b.id));
  ExitB->SetCaption(jqLoadStr(53105));
  const struct {
    TControl* control;
    int id;
  } hints[] = {
      {FileBtn1, 53087}, {FileBtn2, 53088}, {FileBtn3, 53089}, {FileBtn4, 53090}, {CutB, 53091},
      {CopyB, 53092},    {PstB, 53093},     {UndoB, 53094},    {RedoB, 53095},    {ZB1, 53096},
      {ZB2, 53097},      {SelAllB, 53098},  {PgB1, 53099},     {PgB2, 53100},     {PgB3, 53101},
      {PgB4, 53193},     {GB1, 53102},      {GB2, 53103},      {GB3, 53104},      {HelpBtn, 53032},
      {ExitB, 53106},    {AlB1, 53107},     {AlB2, 53108},     {AlB3, 53109},     {AlB4, 53110},
      {AlB5, 53111},     {AlB6, 53112},     {AlB7, 53113},     {AlB8, 53114},     {FnB1, 53115},
      {FnB2, 53116},     {FnB3, 53117},     {ClB2, 53118},     {HlB1, 53119},     {JqB1, 53122},
      {JqB2, 53123},     {JqB3, 53124},     {JqB4, 53125},     {JqB5, 53126},     {JqB6, 53127},
      {ClB1, 53128},     {ClB3, 53129},     {OB1, 53132},      {OB2, 53133},      {OB3, 53134},
      {OB4, 53135},      {OB5, 53136},      {OB6, 53137},      {Align1, 53138},   {Align2, 53139},
      {Align3, 53140},   {Align4, 53141},   {Align5, 53142},   {Align6, 53143},   {Align7, 53144},
      {Align8, 53145},   {Align9, 53146},   {Align10, 53147},  {StB1, 53191},
  };
  for (const auto& h : hints) h.control->SetHint(jqLoadStr(h.id));
  C3->setToolTip(jqLoadStr(53120));
  C2->setToolTip(jqLoadStr(53121));
  C4->setToolTip(jqLoadStr(53130));
  const struct {
    QAction* item;
    int id;
  } items[] = {
      {N2, 53148},   {N1, 53149},   {N3, 53150},   {N5, 53151},   {N16, 53152},  {N6, 53153},
      {N23, 53155},  {N19, 53156},  {N20, 53157},  {N17, 53188},  {N42, 53158},  {N8, 53159},
      {N25, 53160},  {N39, 53161},  {N10, 53162},  {N46, 53164},  {N48, 53165},  {N11, 53166},
      {N12, 53167},  {N13, 53168},  {N27, 53169},  {N28, 53170},  {N36, 53171},  {N29, 53172},
      {N15, 53192},  {N30, 53173},  {N32, 53174},  {N33, 53175},  {N14, 53179},  {Pan1, 53180},
      {Pan2, 53181}, {Pan3, 53182}, {Pan4, 53183}, {Pan5, 53184}, {Pan6, 53185}, {Pan7, 53186},
      {Pan8, 53450}, {N34, 53187},  {N22, 53189},  {N35, 53190},
  };
  for (const auto& i : items) i.item->setText(jqLoadStr(i.id));
  const struct {
    QMenu* menu;
    int id;
  } menus[] = {
      {FileMenu, 53154}, {EditMenu, 53163}, {ToolMenu, 53176}, {N37, 53177}, {MastMenu, 53178}};
  for (const auto& m : menus) m.menu->setTitle(jqLoadStr(m.id));
  HelpMenu->setTitle(QStringLiteral("&?"));
  MainMenu1->setGeometry(0, 0, width(), MainMenu1->sizeHint().height());
  // The page-tab popup repeats the page commands of the Edit menu.
  const std::pair<QAction*, QAction*> twins[] = {{N41, N29}, {N43, N30}, {N44, N25}, {N45, N15}};
  for (const auto& [twin, item] : twins) {
    twin->setText(item->text());
    connect(twin, &QAction::triggered, item, &QAction::trigger);
  }
  const std::pair<TjqTBButton*, const char*> fontGlyphs[] = {
      {FnB1, "JQ_BOLD"}, {FnB2, "JQ_ITALIC"}, {FnB3, "JQ_UNDRLINE"}};
  for (const auto& [button, resource] : fontGlyphs) {
    if (std::unique_ptr<TBitmap> glyph = jqLocale()->LoadBmp(QLatin1String(resource))) {
      button->SetGlyph(glyph.get());
    }
  }
}

void TjqDesignerForm::CreateAddInButtons() {
  for (int i = 0; i < jqAddInsCount; ++i) {
    const TjqAddInObjectInfo& info = jqAddIns[i];
    auto* button = new TjqTBButton(this, Panel4);
    button->SetVisible(info.IsDialogControl == 0);
    if (info.PaletteBitmap) button->SetGlyph(info.PaletteBitmap);
    button->SetHint(PaletteHint(i));
    button->SetGroupIndex(1);
    button->SetFlat(true);
    button->SetBounds(button->Left(), button->Top(), 22, 22);
    button->SetTag(10 + i);
    button->SetGrayedInactive(false);
    button->OnMouseDown = [](TObject*, TMouseButton, TShiftState shift, int, int) {
      jqStickyTool = shift.testFlag(ssShift);
    };
  }
  Panel4->AdjustSize();
}

void TjqDesignerForm::CreateToolsItems() {
  if (!FullDesign) return;
  QAction* insertFields = AddItem(MastMenu, QStringLiteral("InsertFieldsItem"));
  insertFields->setText(jqLoadStr(55305));
  insertFields->setIcon(QIcon(QPixmap::fromImage(Image2.Image())));
  connect(insertFields, &QAction::triggered, this, [this] { InsertDBFields(); });
  MastMenu->setEnabled(true);
  Panel6->SetBounds(Panel6->Left(), Panel6->Top(), std::max(Panel6->Width(), 26),
                    std::max(Panel6->Height(), 26));
  auto* insertButton = new TjqTBButton(this, Panel6);
  insertButton->SetName(QStringLiteral("InsertFieldsBtn"));
  insertButton->SetBounds(insertButton->Left(), insertButton->Top(), 22, 22);
  insertButton->SetFlat(true);
  insertButton->SetGlyph(&Image2);
  insertButton->SetHint(insertFields->text());
  insertButton->SetTag(36);
  insertButton->OnClick = [this](TObject*) { InsertDBFields(); };
  Panel6->AdjustSize();
  for (int i = 0; i < jqToolsCount; ++i) {
    const TjqToolsInfo& info = jqTools[i];
    const QString caption = HintText(info.Caption);
    QAction* item = AddItem(MastMenu, QStringLiteral("ToolItem") + QString::number(i));
    item->setText(caption);
    if (info.ButtonBitmap) item->setIcon(QIcon(QPixmap::fromImage(info.ButtonBitmap->Image())));
    const TNotifyEvent onClick = info.OnClick;
    connect(item, &QAction::triggered, this, [this, onClick] {
      if (onClick) GuardEvent([&] { onClick(this); });
    });
    MastMenu->setEnabled(true);
    Panel6->SetBounds(Panel6->Left(), Panel6->Top(), std::max(Panel6->Width(), 26),
                      std::max(Panel6->Height(), 26));
    auto* button = new TjqTBButton(this, Panel6);
    button->SetBounds(button->Left(), button->Top(), 22, 22);
    button->SetFlat(true);
    if (info.ButtonBitmap) button->SetGlyph(info.ButtonBitmap);
    button->SetHint(caption);
    button->SetTag(36);
    button->OnClick = [this, onClick](TObject*) {
      if (onClick) onClick(this);
    };
    Panel6->AdjustSize();
  }
}

// ---- showing

void TjqDesignerForm::FormShow() {
  // 1.
  Screen().SetCursors(kPencilCursor, jqPencilCursor(), QPoint(0, 15));
  Panel7->hide();
  // 2.
  const bool full = FullDesign;
  for (QWidget* w : std::initializer_list<QWidget*>{FileBtn1, FileBtn4, OB3, OB5, FileBtn2, PgB1,
                                                    PgB2, PgB3, PgB4}) {
    EnableCommand(w, full);
  }
  for (QAction* a : {N23, N39, N19, N29, N41, N30, N43, N25, N44, N15, N45, N42, N8}) {
    EnableCommand(a, full);
  }
  EnableCommand(FileBtn3, true);
  EnableCommand(N17, true);
  EnableCommand(N20, true);
  // 3.
  if (!inspFormCreated_) CreateInspForm();
  if (!OnChooseBandType) OnChooseBandType = jqChooseBandTypeByDialog;
  inspFormCreated_ = true;
  // 4.
  ClearUndo();
  ClearRedo();
  SetModified(false);
  jqToolbarSync = true;
  jqDocMode = 0;
  // 5.
  jqNewFontName = C2->count() > 0 ? C2->itemText(0) : QString();
  if (C2->findText(QStringLiteral("Arial"), Qt::MatchFixedString) >= 0) {
    jqNewFontName = QStringLiteral("Arial");
  }
  jqNewFontSize = 10;
  // 6.
  SwitchPage(0);
  if (DialogPageForm) DialogPageForm->show();
  // 7. A report without a file name is "Untitled", so that Save asks for a name.
  const QString fileName = jqCurReport ? jqCurReport->ReportFileName : QString();
  SetDocumentName(FullDesign && !fileName.isEmpty() ? fileName : jqLoadStr(55209));
  // A file that holds nothing yet (a report the shell has just created) has no report saved in
  // it: the report starts as changed, so that Save writes it and closing asks before the shell
  // lets the empty file go.
  if (FullDesign && !fileName.isEmpty()) {
    const QFileInfo file(fileName);
    if (file.isFile() && file.size() == 0) SetModified(true);
  }
  // A prepared page being edited is named by its report, in the user's words.
  if (!FullDesign) {
    const bool named = !fileName.isEmpty() && fileName != jqLoadStr(55209);
    SetCaption(CaptionBase + QStringLiteral(" - ") +
               (named ? QFileInfo(fileName).fileName() : QStringLiteral("Без имени")));
  }
  // 8.
  UnselectAll();
  Surface->Pressed = false;
  Surface->Moved = false;
  Surface->RubberBand = false;
  Surface->ResizeCorner = 0;
  Surface->ResetMouseState();
  UpdateToolbarState();
  OB1->SetDown(true);
  jqPaintColorGlyph(clBlack, ClB1, 1);
  jqPaintColorGlyph(clBlack, ClB2, 0);
  jqPaintColorGlyph(clBlack, ClB3, 2);
  Palette->SetVisible(false);
  LinePanel->hide();
  RefreshInspector();
  // 9.
  LoadSettings();
  FormResize();
  resizeHandled_ = true;
  InstallEditorHooks();
  if (FirstShow) SetupOwnerDrawnMenus();
  // 10.
  if (jqDesignerComponent && jqDesignerComponent->OnShow) jqDesignerComponent->OnShow(this);
  FirstShow = false;
}

void TjqDesignerForm::FormResize() {
  ScrollBox1->horizontalScrollBar()->setValue(0);
  ScrollBox1->verticalScrollBar()->setValue(0);
  Surface->Layout();
  // Inside the second panel: the first is as wide as its longest unit name needs.
  const QWidget* units = StatusBar1->findChild<QWidget*>(QStringLiteral("StatusPanel0"));
  Panel7->setGeometry((units ? units->width() : 75) + 5, 3, 230, StatusBar1->height() - 3);
  PBox1->setGeometry(0, 0, Panel7->width(), Panel7->height());
  Panel7->show();
}

void TjqDesignerForm::resizeEvent(QResizeEvent* event) {
  TjqReportDesigner::resizeEvent(event);
  if (resizeHandled_ && Surface && EditedPageType == ptReport) Surface->Layout();
}

bool TjqDesignerForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PBox1 && event->type() == QEvent::Paint) {
    PaintStatusPanel();
    return true;
  }
  if (watched == ScrollBox1->viewport()) {
    if (event->type() == QEvent::Wheel) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      QScrollBar* bar = ScrollBox1->verticalScrollBar();
      bar->setValue(bar->value() + (wheel->angleDelta().y() > 0 ? -8 : 8));
      return true;
    }
    if (event->type() == QEvent::Resize && resizeHandled_ && Surface &&
        EditedPageType == ptReport) {
      Surface->Layout();
      GuardEvent([this] { Surface->VisibleAreaChanged(); });
    }
  }
  return TjqReportDesigner::eventFilter(watched, event);
}

void TjqDesignerForm::ExitBClick() { SetModalResult(mrOk); }

void TjqDesignerForm::Tab1Change(int index) {
  if (!tabSync_ && index >= 0 && index != EditedPageIndex) SwitchPage(index);
}

// ---- protocol

bool TjqDesignerForm::IsModified() { return jqCurReport && jqCurReport->Modified; }

void TjqDesignerForm::SetModified(bool value) {
  if (jqCurReport) jqCurReport->Modified = value;
  FileBtn3->SetEnabled(value);
  N20->setEnabled(value);
}

void TjqDesignerForm::BeforeObjectsChange() { RecordUndo(ukEdit); }

void TjqDesignerForm::AfterObjectsChange() {
  if (Surface) {
    Surface->DrawMarks(1);
    Surface->DrawPage(jqLastSelectedIndex(), nullptr);
  }
  FillInspector();
  RefreshInspector();
}

void TjqDesignerForm::RepaintPage() {
  if (Surface) Surface->DrawPage(10000, nullptr);
}

void TjqDesignerForm::SelectObjectByName(const QString& name) {
  if (!EditedPage) return;
  if (TjqView* view = EditedPage->FindObject(name)) {
    UnselectAll();
    view->Selected = 1;
    jqSelectedCount = 1;
    UpdateToolbarState();
    RepaintPage();
    Surface->ComputeSelectionBounds();
    RefreshInspector();
    ShowStatusName();
    return;
  }
  if (!name.startsWith(QStringLiteral("Page"), Qt::CaseInsensitive)) return;
  bool ok = false;
  const int number = name.mid(4).toInt(&ok);
  // A name without a valid page number selects nothing.
  if (ok && jqCurReport && number >= 1 && number <= jqCurReport->Pages->Count())
    SwitchPage(number - 1);
}

QString TjqDesignerForm::PickDBField() { return jqPickDBField(); }

QString TjqDesignerForm::PickExpression() { return jqPickExpression(); }

// ---- window operations

void TjqDesignerForm::SwitchPage(int index) {
  TjqReport* report = jqCurReport;
  if (!report || index < 0 || index >= report->Pages->Count()) return;
  // 1.
  EditedPageIndex = index;
  EditedPage = report->Pages->Pages(index);
  EditedPageType = EditedPage->PageKind;
  jqCurPage = EditedPage;
  // 2.
  if (EditedPageType == ptDialog && !DialogPageForm) {
    if (jqIsVisible(OB2)) SwapPalette();
    DialogPageForm = new TjqPageForm(this);
    PlacePageForm();
    DialogPageForm->OnCloseQuery = [this](TObject* sender, bool& canClose) {
      RefusePageFormClose(sender, canClose);
    };
    DialogPageForm->OnKeyDown = [this](TObject* sender, quint16& key, TShiftState shift) {
      PageFormKeyDown(sender, key, shift);
    };
    Surface->Color = clBtnFace;
    Surface->SetParent(DialogPageForm);
    Surface->show();
    DialogPageForm->setWindowIcon(windowIcon());
    DialogPageForm->show();
  } else if (EditedPageType == ptReport && DialogPageForm) {
    // 3.
    DialogPageForm->OnResize = nullptr;
    if (!jqIsVisible(OB2)) SwapPalette();
    Surface->SetParent(ScrollBox1->widget());
    Surface->SetAlign(alNone);
    Surface->Color = clWhite;
    Surface->show();
    delete DialogPageForm;
    DialogPageForm = nullptr;
  }
  // 4.
  if (DialogPageForm) {
    DialogPageForm->OnResize = nullptr;
    PlacePageForm();
    DialogPageForm->OnResize = [this](TObject* sender) { PageFormBoundsChanged(sender); };
    DialogPageForm->SetCaption(EditedPage->FormCaption);
    QPalette palette = DialogPageForm->palette();
    palette.setColor(QPalette::Window, ColorToQColor(EditedPage->FormColor));
    DialogPageForm->setPalette(palette);
  }
  // 5.
  ScrollBox1->horizontalScrollBar()->setValue(0);
  ScrollBox1->verticalScrollBar()->setValue(0);
  Surface->Layout();
  UpdateTabTexts();
  {
    const bool sync = std::exchange(tabSync_, true);
    Tab1->setCurrentIndex(index);
    tabSync_ = sync;
  }
  ResetSelection();
  jqArrangeBands();
  if (jqDocMode == 0 && jqGridBrush) {
    // Lets every object set up what it needs for drawing before the first paint.
    for (TjqView* view : EditedPage->ObjectPointers())
      Surface->DrawObject(view, jqGridBrush->Canvas());
  }
  RepaintPage();
}

void TjqDesignerForm::UpdateTabTexts() {
  TjqReport* report = jqCurReport;
  if (!report) return;
  const int pages = report->Pages->Count();
  QStringList texts;
  for (int i = 0; i < pages; ++i) {
    QString text;
    for (int p = 0; p < pages && text.isEmpty(); ++p) {
      for (TjqView* view : report->Pages->Pages(p)->ObjectPointers()) {
        const auto* sub = dynamic_cast<const TjqSubReportView*>(view);
        if (sub && sub->PageIndex == i) {
          text = view->Name;
          break;
        }
      }
    }
    texts << (text.isEmpty() ? jqLoadStr(55004) + QString::number(i + 1) : text);
  }
  const bool sync = std::exchange(tabSync_, true);
  if (Tab1->count() == pages) {
    for (int i = 0; i < pages; ++i) {
      if (Tab1->tabText(i) != texts[i]) Tab1->setTabText(i, texts[i]);
    }
  } else {
    while (Tab1->count() > 0) Tab1->removeTab(0);
    for (const QString& text : texts) Tab1->addTab(text);
  }
  tabSync_ = sync;
}

void TjqDesignerForm::SwapPalette() {
  for (QObject* child : Panel4->children()) {
    auto* button = qobject_cast<TjqTBButton*>(child);
    if (!button || button == OB1) continue;
    button->SetVisible(!button->Visible());
    button->SetBounds(1000, 1000, 22, 22);
  }
  Panel4->AdjustSize();
  if (TjqFloatWindow* window = Panel4->FloatWindow()) {
    window->SetClientArea(Panel4->Width(), Panel4->Height());
  }
}

void TjqDesignerForm::SetGridStep(int step) {
  if (step == GridStep.x) return;
  GridStep.x = GridStep.y = step;
  RepaintPage();
}

void TjqDesignerForm::SetGridShow(bool value) {
  if (value == GridShow) return;
  GridShow = value;
  GB1->SetDown(value);
  RepaintPage();
}

void TjqDesignerForm::SetGridAlign(bool value) {
  if (value == GridAlign) return;
  GB2->SetDown(value);
  GridAlign = value;
}

void TjqDesignerForm::SetUnits(int units) {
  Units = quint8(units);
  SetStatusText(0, jqLoadStr(55330 + units));
  RefreshInspector();
}

void TjqDesignerForm::SetGrayButtons(bool value) {
  GrayButtons = value;
  for (TjqToolBar* bar : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6}) {
    for (QObject* child : bar->children()) {
      if (auto* button = qobject_cast<TjqSpeedButton*>(child)) button->SetGrayedInactive(value);
    }
  }
}

QString TjqDesignerForm::DiskStamp(const QString& fileName) {
  struct stat st {};
  if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &st) != 0 ||
      !S_ISREG(st.st_mode))
    return QString();
  return QStringLiteral("%1:%2:%3:%4.%5")
      .arg(quint64(st.st_dev))
      .arg(quint64(st.st_ino))
      .arg(qint64(st.st_size))
      .arg(qint64(st.st_mtim.tv_sec))
      .arg(qint64(st.st_mtim.tv_nsec));
}

void TjqDesignerForm::SetDocumentName(const QString& name) {
  DocumentName = name;
  DocumentOnDisk = DiskStamp(name);
  SetCaption(CaptionBase + QStringLiteral(" - ") + QFileInfo(name).fileName());
}

double TjqDesignerForm::PixelsToUnits(double x) const {
  switch (Units) {
    case 1:
      return x / 18 * 5;
    case 2:
      return x / 18 * 5 / 25.4;
    default:
      return x;
  }
}

double TjqDesignerForm::UnitsToPixels(double x) const {
  switch (Units) {
    case 1:
      return x / 5 * 18;
    case 2:
      return x * 25.4 / 5 * 18;
    default:
      return x;
  }
}

void TjqDesignerForm::SelectAll() {
  jqSelectedCount = 0;
  if (!EditedPage) return;
  for (TjqView* view : EditedPage->ObjectPointers()) {
    view->Selected = 1;
    ++jqSelectedCount;
  }
}

void TjqDesignerForm::UnselectAll() {
  jqSelectedCount = 0;
  if (!EditedPage) return;
  for (TjqView* view : EditedPage->ObjectPointers()) view->Selected = 0;
}

void TjqDesignerForm::ResetSelection() {
  UnselectAll();
  UpdateToolbarState();
  RefreshInspector();
}

void TjqDesignerForm::EnableCommand(QAction* item, bool enabled) { item->setEnabled(enabled); }

void TjqDesignerForm::EnableCommand(QWidget* control, bool enabled) {
  if (jqDesignerComponent && jqDesignerComponent->HideDisabledButtons) {
    if (auto* c = dynamic_cast<TControl*>(control)) {
      c->SetVisible(enabled);
    } else {
      control->setVisible(enabled);
    }
    if (auto* bar = qobject_cast<TjqToolBar*>(control->parentWidget())) bar->AdjustSize();
  } else {
    control->setEnabled(enabled);
  }
}

void TjqDesignerForm::SwapEditors() {
  delete SyntaxEditor;
  SyntaxEditor = nullptr;
  delete PlainEditor;
  PlainEditor = nullptr;
  SyntaxHighlight = !SyntaxHighlight;
  if (SyntaxHighlight) {
    SyntaxEditor = new TjqEditorForm(nullptr, this);
  } else {
    PlainEditor = new TjqEditorForm1(nullptr, this);
  }
}

void TjqDesignerForm::InstallEditorHooks() {
  const auto hook = [this](void (TjqDesignerForm::*op)(TObject*)) {
    return TjqEditorHook([this, op](TObject* object) { (this->*op)(object); });
  };
  jqMemoEditor = hook(&TjqDesignerForm::MemoEditor);
  jqPictureEditor = hook(&TjqDesignerForm::PictureEditor);
  jqTagEditor = hook(&TjqDesignerForm::TagEditor);
  jqRestrictionsEditor = hook(&TjqDesignerForm::RestrictionsEditor);
  jqHighlightEditor = hook(&TjqDesignerForm::HighlightEditor);
  jqDataFieldEditor = hook(&TjqDesignerForm::DataFieldEditor);
  jqDataSourceEditor = hook(&TjqDesignerForm::DataSourceEditor);
  jqCrossDataSourceEditor = hook(&TjqDesignerForm::CrossDataSourceEditor);
  jqGroupEditor = hook(&TjqDesignerForm::GroupEditor);
  jqFontEditor = hook(&TjqDesignerForm::FontEditor);
  jqFormatEditorDialog = jqEditDisplayFormat;
}

// ---- settings

void TjqDesignerForm::LoadSettings() {
  TRegIniFile ini(jqSettingsKey);
  const auto integer = [&](const QString& name, int def) {
    return ini.ReadInteger(kDesignerFormSection, name, def);
  };
  const auto boolean = [&](const QString& name, bool def) {
    return ini.ReadBool(kDesignerFormSection, name, def);
  };
  // Restored before the designer's own values.
  if (InspForm) jqRestoreFormPosition(*InspForm);
  InspVisible = ini.ReadBool(kInspSection, QStringLiteral("isVisible"), true);
  // Without a stored divider the inspector fits it to the names it lists.
  const int storedSplit = ini.ReadInteger(kInspSection, QStringLiteral("SplitPos"), INT_MIN);
  InspSplitPos = storedSplit == INT_MIN ? 75 : std::max(20, storedSplit);
  // The inspector was made before the values were read; later showings keep what the user did.
  if (InspForm && FirstShow) {
    InspForm->SplitX = InspSplitPos;
    InspForm->SplitMoved = storedSplit != INT_MIN;
    InspForm->setVisible(InspVisible);
  }
  // Only the steps the options offer; anything else would make dragging impossible.
  const int grid = integer(QStringLiteral("GridSize"), 4);
  SetGridStep(grid == 4 || grid == 8 || grid == 18 ? grid : 4);
  SetGridAlign(boolean(QStringLiteral("GridAlign"), true));
  SetGridShow(boolean(QStringLiteral("GridShow"), true));
  const int units = integer(QStringLiteral("Units"), 0);
  SetUnits(units >= 0 && units <= 2 ? units : 0);
  SetGrayButtons(boolean(QStringLiteral("GrayButtons"), false));
  EditAfterInsert = boolean(QStringLiteral("EditAfterInsert"), true);
  const int selection = integer(QStringLiteral("Selection"), 1);
  Selection = quint8(selection == 0 ? 0 : 1);
  const int position = integer(QStringLiteral("PagePosition"), 5);
  PagePosition = quint8(position >= 3 && position <= 5 ? position : 5);
  jqShowBandTitles = boolean(QStringLiteral("BandTitles"), true);
  jqLocale()->LocalizedPropNames = boolean(QStringLiteral("LocalizedPropNames"), false);
  UnlimitedHeight = boolean(QStringLiteral("UnlimitedHeight"), false);
  DisableUndo = boolean(QStringLiteral("DisableUndo"), false);
  const bool syntax = boolean(QStringLiteral("SyntaxHighlight"), true);
  if (syntax != SyntaxHighlight) SwapEditors();
  SyntaxHighlight = syntax;
  InsFieldsVisible = ini.ReadBool(kInsFieldsFormSection, QStringLiteral("isVisible"), true);

  if (FullDesign && InsFieldsVisible) SwitchInsFields(true);

  for (TjqToolBar* bar : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6}) {
    jqRestoreToolBarPosition(*bar);
  }
  Panel6->SetBounds(Panel6->Left(), Panel6->Top(), std::max(Panel6->Width(), 26),
                    std::max(Panel6->Height(), 26));
  // Its grip counts: the bar goes only when it holds no tool.
  if (Panel6->Controls().size() < 2) Panel6->ShowBar(false);
  for (TjqDock* dock : {jqDock1, jqDock2, jqDock3, jqDock4}) dock->AdjustBounds();
  jqRestoreFormPosition(*this);
}

void TjqDesignerForm::SaveSettings() {
  // Closing the designer sets some sixty values: they reach the file in one replacement.
  settings::WriteAtOnce([this] {
    TRegIniFile ini(jqSettingsKey);
    ini.WriteBool(kDesignerFormSection, QStringLiteral("GridShow"), GridShow);
    ini.WriteBool(kDesignerFormSection, QStringLiteral("GridAlign"), GridAlign);
    ini.WriteInteger(kDesignerFormSection, QStringLiteral("GridSize"), GridStep.x);
    ini.WriteInteger(kDesignerFormSection, QStringLiteral("Units"), Units);
    ini.WriteBool(kDesignerFormSection, QStringLiteral("GrayButtons"), GrayButtons);
    ini.WriteBool(kDesignerFormSection, QStringLiteral("EditAfterInsert"), EditAfterInsert);
    ini.WriteInteger(kDesignerFormSection, QStringLiteral("Selection"), Selection);
    ini.WriteInteger(kDesignerFormSection, QStringLiteral("PagePosition"), PagePosition);
    ini.WriteBool(kDesignerFormSection, QStringLiteral("BandTitles"), jqShowBandTitles);
    if (InspForm) {
      InspVisible = !InspForm->isHidden();
      InspSplitPos = InspForm->SplitX;
    }
    ini.WriteBool(kInspSection, QStringLiteral("isVisible"), InspVisible);
    ini.WriteInteger(kInspSection, QStringLiteral("SplitPos"), InspSplitPos);
    ini.WriteBool(kInsFieldsFormSection, QStringLiteral("isVisible"),
                  jqInsFieldsForm && jqInsFieldsForm->isVisible());
    ini.WriteBool(kDesignerFormSection, QStringLiteral("LocalizedPropNames"),
                  jqLocale()->LocalizedPropNames);
    ini.WriteBool(kDesignerFormSection, QStringLiteral("UnlimitedHeight"), UnlimitedHeight);
    ini.WriteBool(kDesignerFormSection, QStringLiteral("DisableUndo"), DisableUndo);
    ini.WriteBool(kDesignerFormSection, QStringLiteral("SyntaxHighlight"), SyntaxHighlight);
    for (TjqToolBar* bar : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6}) {
      jqSaveToolBarPosition(*bar);
    }
    if (InspForm) jqSaveFormPosition(*InspForm);
    jqSaveFormPosition(*this);
  });
}

// ---- the status bar

QString TjqDesignerForm::StatusText(int panel) const {
  const auto* label =
      StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel") + QString::number(panel));
  return label ? label->text() : QString();
}

void TjqDesignerForm::SetStatusText(int panel, const QString& text) {
  if (auto* label =
          StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel") + QString::number(panel))) {
    label->setText(text);
  }
}

// ---- the dialog-page window

// The page's bounds are also where the dialog shows when the report runs, so they stay as stored
// until the user moves or sizes the window; only the designer's own view of it avoids the tabs,
// which the user needs to leave the page.
void TjqDesignerForm::PlacePageForm() {
  DialogPageForm->SetBounds(EditedPage->FormLeft, EditedPage->FormTop, EditedPage->FormWidth,
                            EditedPage->FormHeight);
  const QRect tabs(Tab1->mapToGlobal(QPoint(0, 0)), Tab1->size());
  if (isVisible() && DialogPageForm->frameGeometry().intersects(tabs))
    DialogPageForm->SetBounds(EditedPage->FormLeft, tabs.bottom() + 1, EditedPage->FormWidth,
                              EditedPage->FormHeight);
  pageFormPlaced_ = QRect(DialogPageForm->Left(), DialogPageForm->Top(), DialogPageForm->Width(),
                          DialogPageForm->Height());
}

void TjqDesignerForm::PageFormBoundsChanged(TObject*) {
  if (!DialogPageForm || !EditedPage) return;
  // The window system reporting the place the designer chose is no change of the page.
  if (QRect(DialogPageForm->Left(), DialogPageForm->Top(), DialogPageForm->Width(),
            DialogPageForm->Height()) == pageFormPlaced_)
    return;
  EditedPage->FormLeft = DialogPageForm->Left();
  EditedPage->FormTop = DialogPageForm->Top();
  EditedPage->FormWidth = DialogPageForm->Width();
  EditedPage->FormHeight = DialogPageForm->Height();
  SetModified(true);
}

void TjqDesignerForm::RefusePageFormClose(TObject*, bool& canClose) { canClose = false; }

void TjqDesignerForm::PageFormKeyDown(TObject* sender, quint16& key, TShiftState shift) {
  if (shift.testFlag(ssCtrl)) {
    if (key == 'C') {
      key = VK_INSERT;
    } else if (key == 'X') {
      key = VK_DELETE;
      shift = (shift & ~TShiftState(ssCtrl)) | ssShift;
    } else if (key == 'V') {
      key = VK_INSERT;
      shift = (shift & ~TShiftState(ssCtrl)) | ssShift;
    } else if (key == 'A') {
      SelectAll();
    }
  }
  FormKeyDown(sender, key, shift);
}

// ---- operations of the editing features

QString jqBracketExpression(const QString& text) {
  if (text.isEmpty()) return text;
  const bool bracketed = text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')) &&
                         !text.mid(1, 255).contains(QLatin1Char('['));
  return bracketed ? text : QLatin1Char('[') + text + QLatin1Char(']');
}

// ---- colour glyphs

void jqPaintColorGlyph(TColor color, TjqSpeedButton* button, int slot) {
  const QImage strip = jqColorGlyphStrip();
  QImage glyph = strip.copy(slot * 32, 0, 32, 16).convertToFormat(QImage::Format_RGB32);
  const QRgb red = qRgb(255, 0, 0);
  const QRgb with = ColorToQColor(color == clTransparent ? clBtnFace : color).rgb();
  for (int y = 0; y < glyph.height(); ++y) {
    for (int x = 0; x < glyph.width(); ++x) {
      if (glyph.pixel(x, y) == red) glyph.setPixel(x, y, with);
    }
  }
  if (color == clTransparent) {
    const QRgb face = ColorToQColor(clBtnFace).rgb();
    for (int x = 1; x <= 14; ++x) glyph.setPixel(x, 13, face);
  }
  TBitmap bitmap;
  bitmap.SetImage(glyph);
  button->SetGlyph(&bitmap);
  button->SetNumGlyphs(2);
  button->setProperty(kGlyphColor, qint64(color));
}

}  // namespace quarnel
