#pragma once
// A shown designer window over a report built in code, with helpers that drive its surface by
// mouse and its key handling by keys.
#include <QTest>

#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/dock.h"
#include "designer/speed_button.h"
#include "designer/tests/designer_test_support.h"
#include "platform/ui/keys.h"

namespace quarnel::test {

class EditingTestBase : public DesignerTestBase {
 protected:
  EditingTestBase() {
    report.Pages->Add();
    page = report.Pages->Pages(0);
    page->WithinMargins = false;
    OpenWindow();
  }
  ~EditingTestBase() override { CloseWindow(); }

  void OpenWindow() {
    form = std::make_unique<TjqDesignerForm>(true);
    jqCurrentDesigner = form.get();
    form->resize(1000, 700);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    surface = form->Surface;
    // Toolbar commands follow the first selection change.
    form->SelectionChanged();
  }
  void CloseWindow() {
    form.reset();
    jqCurrentDesigner = nullptr;
  }

  TjqMemoView* Memo(const QString& name, int x, int y, int w, int h) {
    return AddMemo(page, name, x, y, w, h);
  }
  TjqBandView* Band(const QString& name, int type, int y, int h) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = name;
    band->SetBandType(type);
    band->SetBounds(0, y, 700, h);
    TjqBandView* result = band.get();
    page->Add(std::move(band));
    return result;
  }
  void Select(std::initializer_list<TjqView*> views) {
    form->UnselectAll();
    for (TjqView* v : views) v->Selected = 1;
    jqSelectedCount = int(views.size());
    jqSelectionAnchor = nullptr;
    surface->ComputeSelectionBounds();
    form->SelectionChanged();
  }
  // A key as the window's key handling sees it.
  void Key(quint16 key, TShiftState shift = {}) { form->FormKeyDown(form.get(), key, shift); }

  // Mouse on the surface.
  void Hover(QPoint at, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseMove(surface, at);
    SendMove(at, Qt::NoButton, mods);
  }
  void Press(QPoint at, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mousePress(surface, b, mods, at);
  }
  void DragTo(QPoint at, Qt::KeyboardModifiers mods = {}) { SendMove(at, Qt::LeftButton, mods); }
  void Release(QPoint at, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseRelease(surface, Qt::LeftButton, mods, at);
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    Hover(from, mods);
    Press(from, mods);
    DragTo(to, mods);
    Release(to, mods);
  }
  void SendMove(QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), surface->mapToGlobal(QPointF(at)),
                     Qt::NoButton, buttons, mods);
    QApplication::sendEvent(surface, &move);
  }

  TjqPage* page = nullptr;
  std::unique_ptr<TjqDesignerForm> form;
  TjqDesignerPage* surface = nullptr;
};

}  // namespace quarnel::test
