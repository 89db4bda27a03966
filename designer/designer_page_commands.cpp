// The designer window's page commands (add, delete, reorder by dragging the tabs), Select all,
// the Toolbars submenu, the help commands, the units toggle and the hook-up of the commands.
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "designer/combo_box.h"
#include "designer/designer.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/dock.h"
#include "designer/insp_form.h"
#include "designer/speed_button.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/string_table.h"
#include "engine/views/band_view.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace quarnel {

std::function<void(int topic)> jqDesignerHelpTopic;

namespace {

const char* const kTabMime = "application/x-quarnel-page-tab";
const char* const kFilterName = "CommandFilter";

// Watches the tabs (dragging), the status bar (units toggle), the font-name box (font editor)
// and, in the help-tool mode, every mouse press of the application.
class TCommandFilter final : public QObject {
 public:
  explicit TCommandFilter(TjqDesignerForm* form) : QObject(form), form_(form) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // While the window is being destroyed its controls still send events.
    if (!qobject_cast<TjqDesignerForm*>(parent())) return false;
    bool handled = false;
    RunShowingErrors([&] { handled = Handle(watched, event); });
    return handled;
  }

 private:
  bool Handle(QObject* watched, QEvent* event) {
    TjqDesignerForm& f = *form_;
    if (f.HelpMode && event->type() == QEvent::MouseButtonPress) {
      HelpPress(qobject_cast<QWidget*>(watched),
                static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      return true;
    }
    if (watched == f.Tab1) return TabEvent(event);
    if (watched == f.StatusBar1) {
      if (event->type() == QEvent::MouseButtonPress) {
        const QWidget* units = f.StatusBar1->findChild<QWidget*>(QStringLiteral("StatusPanel0"));
        f.UnitsToggle = static_cast<QMouseEvent*>(event)->position().x() <
                        (units ? units->geometry().right() + 1 : 75);
      } else if (event->type() == QEvent::MouseButtonDblClick && f.UnitsToggle) {
        f.SetUnits((f.Units + 1) % 3);
      }
      return false;
    }
    if ((watched == f.C2 || watched == f.C2->lineEdit()) &&
        event->type() == QEvent::MouseButtonDblClick) {
      f.C2DblClick();
      return true;
    }
    return false;
  }

  bool TabEvent(QEvent* event) {
    TjqDesignerForm& f = *form_;
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
          f.Popup2->popup(mouse->globalPosition().toPoint());
          return true;
        }
        f.TabDragging = true;
        f.TabDragStart = mouse->position().toPoint();
        return false;
      }
      case QEvent::MouseButtonRelease:
        f.TabDragging = false;
        return false;
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!f.TabDragging || (mouse->position().toPoint() - f.TabDragStart).manhattanLength() <
                                  QApplication::startDragDistance()) {
          return false;
        }
        f.TabDragging = false;
        auto* drag = new QDrag(f.Tab1);
        auto* data = new QMimeData;
        data->setData(QLatin1String(kTabMime), QByteArray::number(f.EditedPageIndex));
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
        return true;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (drag->source() == f.Tab1 && drag->mimeData()->hasFormat(QLatin1String(kTabMime))) {
          drag->acceptProposedAction();
        } else {
          drag->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() != f.Tab1) return false;
        f.Tab1DragDrop(drop->position().toPoint());
        drop->acceptProposedAction();
        return true;
      }
      default:
        return false;
    }
  }

  // The control pressed: the receiver of the press, or what lies under the mouse when the
  // window's capture received it.
  void HelpPress(QWidget* receiver, QPoint global) {
    TjqDesignerForm& f = *form_;
    f.HelpMode = false;
    qApp->removeEventFilter(this);
    f.HelpBtn->SetDown(false);
    Screen().SetCursor(crDefault);
    if (QWidget::mouseGrabber() == &f) f.releaseMouse();
    QWidget* hit = receiver && receiver != &f ? receiver : QApplication::widgetAt(global);
    TComponent* control = nullptr;
    for (QWidget* w = hit; w && !control; w = w->parentWidget()) {
      if (w == &f) break;
      control = dynamic_cast<TComponent*>(w);
    }
    if (!control || control == f.HelpBtn) return;
    auto* widget = dynamic_cast<QWidget*>(control);
    int topic = 400 + int(control->Tag());
    if (widget && widget->parentWidget() == f.Panel4) {
      // Every add-in object button shares one topic.
      topic = 430 + std::min(int(control->Tag()), 5);
    }
    if (jqDesignerHelpTopic) jqDesignerHelpTopic(topic);
  }

  TjqDesignerForm* form_;
};

// The commands' filter of a window, made once.
TCommandFilter* FilterOf(TjqDesignerForm* form) {
  QObject* found =
      form->findChild<QObject*>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly);
  if (auto* filter = static_cast<TCommandFilter*>(found)) return filter;
  auto* filter = new TCommandFilter(form);
  filter->setObjectName(QLatin1String(kFilterName));
  return filter;
}

}  // namespace

void TjqDesignerForm::ConnectFileCommands() {
  const auto bind = [this](QAction* item, void (TjqDesignerForm::*op)()) {
    connect(item, &QAction::triggered, this,
            [this, op] { RunShowingErrors([&] { (this->*op)(); }); });
  };
  const auto button = [this](TjqTBButton* control, void (TjqDesignerForm::*op)()) {
    control->OnClick = [this, op](TObject*) { RunShowingErrors([&] { (this->*op)(); }); };
  };
  button(FileBtn1, &TjqDesignerForm::FileBtn1Click);
  button(FileBtn2, &TjqDesignerForm::FileBtn2Click);
  bind(N19, &TjqDesignerForm::FileBtn2Click);
  button(FileBtn3, &TjqDesignerForm::FileBtn3Click);
  bind(N20, &TjqDesignerForm::FileBtn3Click);
  bind(N17, &TjqDesignerForm::N20Click);
  bind(N8, &TjqDesignerForm::N8Click);
  button(FileBtn4, &TjqDesignerForm::FileBtn4Click);
  bind(N39, &TjqDesignerForm::FileBtn4Click);
  button(PgB1, &TjqDesignerForm::PgB1Click);
  bind(N29, &TjqDesignerForm::PgB1Click);
  button(PgB4, &TjqDesignerForm::PgB4Click);
  bind(N15, &TjqDesignerForm::PgB4Click);
  button(PgB2, &TjqDesignerForm::PgB2Click);
  bind(N30, &TjqDesignerForm::PgB2Click);
  bind(N16, &TjqDesignerForm::SelAllBClick);
  bind(N14, &TjqDesignerForm::N14Click);
  bind(N22, &TjqDesignerForm::N22Click);
  N22->setShortcut(QKeySequence(Qt::Key_F1));
  button(HelpBtn, &TjqDesignerForm::HelpBtnClick);
  // The help tool's next click releases the button.
  HelpBtn->SetAllowAllUp(true);
  bind(N35, &TjqDesignerForm::HelpBtnClick);
  N35->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
  connect(N6, &QAction::triggered, this, [this] { RunShowingErrors([&] { EditSelected(); }); });
  connect(N36, &QAction::triggered, this, [this] { RunShowingErrors([&] { EditSelected(); }); });
  connect(N37, &QMenu::aboutToShow, this, [this] { N37Click(); });
  for (QAction* item : {Pan1, Pan2, Pan3, Pan4, Pan5, Pan6, Pan7, Pan8}) {
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, item] {
      // The item toggles its mark itself before this runs; Pan2Click toggles it again.
      item->setChecked(!item->isChecked());
      RunShowingErrors([&] { Pan2Click(item); });
    });
  }
  OnCloseQuery = [this](TObject*, bool& canClose) {
    RunShowingErrors([&] { canClose = FormCloseQuery(); });
  };
  TCommandFilter* filter = FilterOf(this);
  Tab1->setAcceptDrops(true);
  Tab1->setContextMenuPolicy(Qt::PreventContextMenu);
  Tab1->installEventFilter(filter);
  StatusBar1->installEventFilter(filter);
  C2->installEventFilter(filter);
  if (C2->lineEdit()) C2->lineEdit()->installEventFilter(filter);
}

// ---- pages

bool TjqDesignerForm::PageMayBeAdded() {
  if (!jqCurReport || jqCurReport->Pages->Count() < jqMaxPages) return true;
  UiService().MessageBox(jqTooManyPagesMessage(), jqLoadStr(55206), MB_OK | MB_ICONERROR);
  return false;
}

void TjqDesignerForm::PgB1Click() {
  TjqReport* report = jqCurReport;
  if (!report) return;
  if (!PageMayBeAdded()) return;
  ResetSelection();
  const int index = report->Pages->Add();
  EditedPage = report->Pages->Pages(index);
  EditedPage->CreateUniqueName();
  if (PgB3Click()) {
    SetModified(true);
    SwitchPage(index);
  } else {
    EditedPage = nullptr;
    report->Pages->Delete(index);
    SwitchPage(EditedPageIndex);
  }
}

void TjqDesignerForm::PgB4Click() {
  TjqReport* report = jqCurReport;
  if (!report) return;
  if (!PageMayBeAdded()) return;
  const int index = report->Pages->Add();
  EditedPage = report->Pages->Pages(index);
  EditedPage->CreateUniqueName();
  EditedPage->PageKind = ptDialog;
  SetModified(true);
  SwitchPage(index);
}

void TjqDesignerForm::PgB2Click() {
  TjqReport* report = jqCurReport;
  if (!report || report->Pages->Count() <= 1) return;
  if (UiService().MessageBox(jqLoadStr(55005), jqLoadStr(55006), MB_YESNO | MB_ICONQUESTION) !=
      IDYES) {
    return;
  }
  const int deleted = EditedPageIndex;
  SetModified(true);
  UnselectAll();
  EditedPage = nullptr;
  report->Pages->Delete(deleted);
  {
    const bool sync = std::exchange(tabSync_, true);
    Tab1->removeTab(deleted);
    Tab1->setCurrentIndex(0);
    tabSync_ = sync;
  }
  for (int p = 0; p < report->Pages->Count(); ++p) {
    TjqPage* page = report->Pages->Pages(p);
    for (int i = page->Count() - 1; i >= 0; --i) {
      auto* sub = dynamic_cast<TjqSubReportView*>(page->Objects(i));
      if (!sub) continue;
      if (sub->PageIndex == deleted) {
        page->Delete(i);
      } else if (sub->PageIndex > deleted) {
        --sub->PageIndex;
      }
    }
  }
  SwitchPage(0);
  ClearUndo();
  ClearRedo();
}

bool TjqDesignerForm::Tab1DragDrop(QPoint at) {
  TjqReport* report = jqCurReport;
  const int target = Tab1->tabAt(at);
  if (!report || target < 0 || target >= report->Pages->Count()) return false;
  const int dragged = EditedPageIndex;
  // Sub-reports keep showing the same pages.
  RenumberSubReports(dragged, -1);
  if (target < dragged) {
    for (int i = dragged - 1; i >= target; --i) RenumberSubReports(i, i + 1);
  } else {
    for (int i = dragged + 1; i <= target; ++i) RenumberSubReports(i, i - 1);
  }
  RenumberSubReports(-1, target);
  {
    const bool sync = std::exchange(tabSync_, true);
    Tab1->moveTab(dragged, target);
    tabSync_ = sync;
  }
  report->Pages->Move(dragged, target);
  UpdateTabTexts();
  ClearUndo();
  ClearRedo();
  SetModified(true);
  // Index, tab and page all name the dropped page.
  SwitchPage(target);
  return true;
}

void TjqDesignerForm::SelAllBClick() {
  if (Surface) Surface->DrawMarks(1);
  SelectAll();
  if (Surface) {
    Surface->ComputeSelectionBounds();
    Surface->DrawMarks(1);
  }
  SelectionChanged();
}

// ---- tools

void TjqDesignerForm::N37Click() {
  const std::pair<QAction*, TjqToolBar*> bars[] = {{Pan1, Panel1}, {Pan2, Panel2}, {Pan3, Panel3},
                                                   {Pan4, Panel4}, {Pan6, Panel5}, {Pan7, Panel6}};
  for (const auto& [item, bar] : bars) item->setChecked(bar->IsShown());
  Pan5->setChecked(InspForm && InspForm->isVisible());
  Pan8->setChecked(!InsFieldsWindow.isNull());
}

void TjqDesignerForm::Pan2Click(QAction* item) {
  item->setChecked(!item->isChecked());
  const bool on = item->isChecked();
  const QAction* const items[] = {Pan1, Pan2, Pan3, Pan4, Pan6, Pan5, Pan7, Pan8};
  const int tag = int(std::find(std::begin(items), std::end(items), item) - std::begin(items));
  TjqToolBar* const bars[] = {Panel1, Panel2, Panel3, Panel4, Panel5, nullptr, Panel6};
  if (tag < 7 && bars[tag]) {
    TjqToolBar* bar = bars[tag];
    TjqDock* dock = bar->Dock();
    if (on && !bar->Floating() && dock) bar->DockToDefault(dock);
    bar->ShowBar(on);
    if (dock) dock->AdjustBounds();
  } else if (tag == 5) {
    if (InspForm) {
      if (on) {
        InspForm->ShowUnfolded();
      } else {
        InspForm->hide();
      }
    }
  } else if (tag == 7) {
    SwitchInsFields(on);
  }
}

// ---- help

void TjqDesignerForm::N22Click() {
  if (jqDesignerHelpTopic) jqDesignerHelpTopic(0);
}

void TjqDesignerForm::HelpBtnClick() {
  HelpBtn->SetDown(true);
  Screen().SetCursor(crHelp);
  HelpMode = true;
  grabMouse();
  qApp->installEventFilter(FilterOf(this));
}

void TjqDesignerForm::C2DblClick() { FontEditor(nullptr); }

}  // namespace quarnel
