#include "report_export/matrix/view_picture.h"

#include <QImage>
#include <algorithm>
#include <typeinfo>

#include "components/rich_edit.h"
#include "engine/model/scoped_value.h"
#include "engine/model/view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/richtext/rich_edit.h"
#include "report_addins/rich/rich_view.h"
#include "report_addins/shapes/round_rect_view.h"

namespace quarnel {

namespace {

QImage DrawOn(TjqView& view, int width, int height, TColor background) {
  TBitmap bitmap(width, height);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(background);
  canvas.FillRect(TRect(0, 0, width, height));
  const TjqScopedValue<int> left(view.Left, 0);
  const TjqScopedValue<int> top(view.Top, 0);
  view.Draw(&canvas);
  return bitmap.Image().convertToFormat(QImage::Format_RGB32);
}

// Drawn once on white and once on black: a pixel the view paints reads the same on both, one
// it leaves reads as the background, and an edge drawn with partial cover lies in between. The
// picture of both, see-through where they differ; nullptr when nothing was painted.
std::unique_ptr<TBitmap> MergedPicture(const QImage& onWhite, const QImage& onBlack) {
  const int width = onWhite.width(), height = onWhite.height();
  QImage merged(width, height, QImage::Format_ARGB32);
  bool painted = false, seeThrough = false;
  for (int y = 0; y < height; ++y) {
    const QRgb* w = reinterpret_cast<const QRgb*>(onWhite.constScanLine(y));
    const QRgb* b = reinterpret_cast<const QRgb*>(onBlack.constScanLine(y));
    QRgb* out = reinterpret_cast<QRgb*>(merged.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int spread = std::max({qRed(w[x]) - qRed(b[x]), qGreen(w[x]) - qGreen(b[x]),
                                   qBlue(w[x]) - qBlue(b[x]), 0});
      const int alpha = 255 - std::min(spread, 255);
      if (alpha == 0) {
        out[x] = qRgba(255, 255, 255, 0);
        seeThrough = true;
        continue;
      }
      painted = true;
      if (alpha < 255) seeThrough = true;
      // The colour of a partly covering pixel is what it adds over black, undone by its cover.
      const auto unmix = [alpha](int c) { return std::min(255, c * 255 / alpha); };
      out[x] = qRgba(unmix(qRed(b[x])), unmix(qGreen(b[x])), unmix(qBlue(b[x])), alpha);
    }
  }
  if (!painted) return nullptr;
  auto bitmap = std::make_unique<TBitmap>(width, height);
  bitmap->SetImage(seeThrough ? merged : onWhite);
  return bitmap;
}

}  // namespace

std::unique_ptr<TBitmap> jqDrawViewPicture(TjqView& view, int width, int height) {
  if (view.FillColor != clTransparent && view.FillColor != clNone) {
    // A filled view paints every pixel of its box.
    auto bitmap = std::make_unique<TBitmap>(width, height);
    TCanvas& canvas = bitmap->Canvas();
    canvas.Brush().SetColor(view.FillColor);
    canvas.FillRect(TRect(0, 0, width, height));
    const TjqScopedValue<int> left(view.Left, 0);
    const TjqScopedValue<int> top(view.Top, 0);
    view.Draw(&canvas);
    return bitmap;
  }
  return MergedPicture(DrawOn(view, width, height, clWhite), DrawOn(view, width, height, clBlack));
}

bool jqHasRoundedBody(const TjqView& view) {
  // Most views are plain memos, told apart at once: a cast that fails compares type names.
  if (typeid(view) == typeid(TjqMemoView)) return false;
  const auto* round = dynamic_cast<const TjqRoundRectView*>(&view);
  return round && round->RoundRect && !round->Gradient();
}

std::unique_ptr<TBitmap> jqDrawRoundedBody(TjqView& view, int width, int height, int scale,
                                           bool withFill) {
  if (!jqHasRoundedBody(view)) return nullptr;
  // Finer as the preview draws it zoomed.
  const TjqScopedValue<double> scaleX(view.ScaleX, double(scale)), scaleY(view.ScaleY, double(scale));
  width *= scale;
  height *= scale;
  // Without its text, and its body in the colour of the paper under it on each drawing: the
  // body, white on the page, reads as see-through, and hides the shadow's inside as it does
  // there.
  TStringList noText;
  view.Memo.SwapLines(noText);
  struct PutBack {
    TjqView& view;
    TStringList& text;
    ~PutBack() { view.Memo.SwapLines(text); }
  } putBack{view, noText};
  const auto onPaper = [&](TColor paper, TColor fill) {
    const TjqScopedValue<TColor> body(view.FillColor, fill);
    return DrawOn(view, width, height, paper);
  };
  if (view.FillColor == clTransparent || view.FillColor == clNone)
    return MergedPicture(onPaper(clWhite, clWhite), onPaper(clBlack, clBlack));
  if (withFill)
    return MergedPicture(onPaper(clWhite, view.FillColor), onPaper(clBlack, view.FillColor));
  // A filled body's fill is its text's (a cell's, square): the paper outside its rounding stays
  // opaque, to hide the fill's corners, and the inside shows the fill under it.
  return MergedPicture(onPaper(clWhite, clWhite), onPaper(clWhite, clBlack));
}

std::optional<QStringList> jqRichViewParagraphs(TjqView* view) {
  // Only add-in objects hold rich text: memos come by the thousand, and each cast costs.
  if (!view || view->TypeCode != otAddIn) return std::nullopt;
  QString text;
  if (auto* rich = dynamic_cast<TjqRichView*>(view); rich && rich->RichControl)
    text = rich->RichControl->Text();
  else if (auto* kz = dynamic_cast<TjqKzRichView*>(view); kz && kz->RichControl)
    text = kz->RichControl->Text();
  else
    return std::nullopt;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.remove(QChar(1));
  QStringList paragraphs = text.split(QLatin1Char('\n'));
  while (!paragraphs.isEmpty() && paragraphs.back().trimmed().isEmpty()) paragraphs.removeLast();
  return paragraphs;
}

}  // namespace quarnel
