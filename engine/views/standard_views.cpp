#include "engine/views/standard_views.h"

#include "engine/model/fixed_properties.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/views/band_view.h"
#include "engine/views/line_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace quarnel {

namespace {

// The placeholder of an empty picture in the designer: a small landscape in a frame.
std::unique_ptr<TBitmap> MakeEmptyPictureBitmap() {
  auto bmp = std::make_unique<TBitmap>(16, 16, pf24bit);
  TCanvas& c = bmp->Canvas();
  c.Brush().SetColor(clWhite);
  c.FillRect(TRect(0, 0, 16, 16));
  c.Brush().SetColor(RGB(128, 128, 128));
  c.FrameRect(TRect(0, 0, 16, 16));
  c.Brush().SetColor(RGB(160, 208, 255));
  c.FillRect(TRect(1, 1, 15, 10));
  c.Pen().SetColor(RGB(0, 128, 0));
  c.Brush().SetColor(RGB(0, 160, 0));
  c.Polygon({TPoint(1, 14), TPoint(6, 7), TPoint(10, 11), TPoint(12, 9), TPoint(14, 14)});
  c.Brush().SetColor(RGB(255, 208, 0));
  c.Pen().SetColor(RGB(255, 208, 0));
  c.Ellipse(10, 2, 14, 6);
  return bmp;
}

}  // namespace

void jqRegisterStandardViews() {
  jqSetStandardViewClass(otMemo, jqViewClassOf<TjqMemoView>());
  jqSetStandardViewClass(otPicture, jqViewClassOf<TjqPictureView>());
  jqSetStandardViewClass(otBand, jqViewClassOf<TjqBandView>());
  jqSetStandardViewClass(otSubReport, jqViewClassOf<TjqSubReportView>());
  jqSetStandardViewClass(otLine, jqViewClassOf<TjqLineView>());
  // Bands declare by band type and page, subreports by page: those declare every time.
  jqRegisterFixedProperties(TjqMemoView::StaticClassInfo());
  jqRegisterFixedProperties(TjqPictureView::StaticClassInfo());
  jqRegisterFixedProperties(TjqLineView::StaticClassInfo());
  jqRegisterBitmapResource(QStringLiteral("JQ_EMPTY"), MakeEmptyPictureBitmap);
}

}  // namespace quarnel
