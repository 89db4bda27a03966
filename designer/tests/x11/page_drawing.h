#pragma once
// What the window tests read of the design page and the property window on the screen.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/insp_form.h"
#include "designer/tests/x11/x11_session.h"

namespace quarnel::test {

// Pixels of the page's band area (the surface's rows 95-225, 700 wide) on the screen that are
// not paper: a band's frame and caption, objects' frames and texts. A page drawn blank has none.
inline int PageInk(TjqDesignerForm& form) {
  const QPoint origin = form.Surface->mapToGlobal(QPoint(0, 95));
  const QImage shot =
      QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), 700, 130).toImage();
  int ink = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (qGray(shot.pixel(x, y)) < 160) ++ink;
  return ink;
}

// The selected object's DataField row chosen in the property window: where its "..." button
// stands on the screen, or "none".
inline QString DataFieldButton(TjqDesignerForm& form) {
  TjqInspForm* insp = form.InspForm;
  for (int i = 0; i < insp->RowCount(); ++i)
    if (insp->RowName(i) == u"DataField") insp->SelectRow(i);
  const bool shown = insp->EditBtn && insp->EditBtn->isVisible() && insp->CurrentProp() &&
                     insp->RowName(insp->SelectedRow) == u"DataField";
  return shown ? ScreenPoint(insp->EditBtn->mapToGlobal(insp->EditBtn->rect().center()))
               : QStringLiteral("none");
}

}  // namespace quarnel::test
