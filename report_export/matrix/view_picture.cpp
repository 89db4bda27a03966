#include "report_export/matrix/view_picture.h"

#include "engine/model/view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace quarnel {

std::unique_ptr<TBitmap> jqDrawViewPicture(TjqView& view, int width, int height) {
  auto bitmap = std::make_unique<TBitmap>(width, height);
  TCanvas& canvas = bitmap->Canvas();
  canvas.Brush().SetColor(view.FillColor == clTransparent ? clWhite : view.FillColor);
  canvas.FillRect(TRect(0, 0, width, height));
  const int left = view.Left, top = view.Top;
  view.Left = 0;
  view.Top = 0;
  try {
    view.Draw(&canvas);
  } catch (...) {
    view.Left = left;
    view.Top = top;
    throw;
  }
  view.Left = left;
  view.Top = top;
  return bitmap;
}

}  // namespace quarnel
