#include "components/graphics_routines.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/image_list.h"

namespace quarnel {

namespace {

// Paints the embossed look of the pixels that mask marks, at (x, y) of the canvas.
template <class Marked>
void PaintEmboss(TCanvas& canvas, int x, int y, int width, int height, Marked marked,
                 std::optional<TColor> highlight, TColor shadow) {
  if (highlight) {
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < width; ++col)
        if (marked(col, row)) canvas.SetPixels(x + col + 1, y + row + 1, *highlight);
  }
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      if (marked(col, row)) canvas.SetPixels(x + col, y + row, shadow);
}

}  // namespace

void PaintParentBackground(QWidget* control, TCanvas& canvas) {
  QWidget* parent = control != nullptr ? control->parentWidget() : nullptr;
  if (parent == nullptr) return;
  const QRect area = control->geometry();
  QImage image(area.size(), QImage::Format_RGB32);
  image.fill(parent->palette().color(parent->backgroundRole()));
  {
    QPainter painter(&image);
    parent->render(&painter, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    for (QObject* child : parent->children()) {
      if (child == control) break;
      auto* sibling = qobject_cast<QWidget*>(child);
      if (sibling == nullptr || !sibling->isVisible() || sibling->isWindow()) continue;
      const QRect overlap = sibling->geometry().intersected(area);
      if (overlap.isEmpty()) continue;
      sibling->render(&painter, overlap.topLeft() - area.topLeft(),
                      QRegion(overlap.translated(-sibling->pos())), QWidget::DrawChildren);
    }
  }
  canvas.DrawImage(TRect(0, 0, area.width(), area.height()), image,
                   TRect(0, 0, area.width(), area.height()));
}

void StretchTransparent(TCanvas& canvas, int x, int y, int w, int h, const TBitmap& bitmap,
                        TRect src, TColor transparent) {
  if (bitmap.Empty()) return;
  if (w < 1) w = bitmap.Width();
  if (h < 1) h = bitmap.Height();
  if (src.Width() == 0 || src.Height() == 0) src = TRect(0, 0, bitmap.Width(), bitmap.Height());
  const TRect dest(x, y, x + w, y + h);
  const QImage& image = bitmap.Image();
  if (transparent == clNone) {
    canvas.DrawImage(dest, image, src);
    return;
  }
  if (bitmap.Monochrome()) {
    transparent = clWhite;
  } else if (transparent == clDefault) {
    transparent = QColorToColor(QColor(image.pixel(0, image.height() - 1)));
  }
  canvas.DrawImageTransparent(dest, image, src, ColorToRGB(transparent));
}

std::unique_ptr<TBitmap> MakeDisabledBitmap(const TBitmap& bitmap, TColor keyColor) {
  auto result = std::make_unique<TBitmap>(bitmap.Width(), bitmap.Height());
  TCanvas& canvas = result->Canvas();
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(TRect(0, 0, bitmap.Width(), bitmap.Height()));
  const QImage& image = bitmap.Image();
  const QRgb key = ColorToQColor(keyColor).rgb() & 0xFFFFFF;
  auto marked = [&](int col, int row) { return (image.pixel(col, row) & 0xFFFFFF) != key; };
  PaintEmboss(canvas, 0, 0, bitmap.Width(), bitmap.Height(), marked, ColorToRGB(clBtnHighlight),
              ColorToRGB(clBtnShadow));
  return result;
}

void DrawDisabledListImage(const TImageList& list, TCanvas& canvas, int x, int y, int index,
                           TColor highlightColor, TColor shadowColor, bool withHighlight) {
  const QImage image = list.Image(index);
  if (image.isNull()) return;
  auto marked = [&](int col, int row) { return qAlpha(image.pixel(col, row)) != 0; };
  std::optional<TColor> highlight;
  if (withHighlight) highlight = ColorToRGB(highlightColor);
  PaintEmboss(canvas, x, y, image.width(), image.height(), marked, highlight,
              ColorToRGB(shadowColor));
}

QString EllipsizeText(const QString& text, TCanvas& canvas, int maxWidth) {
  QString result = text;
  const int length = static_cast<int>(text.size());
  for (int attempt = 1; canvas.TextWidth(result) > maxWidth && attempt <= length; ++attempt) {
    result = text.left(std::max(0, length - attempt - 1)) + QStringLiteral("...");
  }
  return result;
}

TColor PaletteColor(TColor color) { return (ColorToRGB(color) & 0x00FFFFFF) | 0x02000000; }

}  // namespace quarnel
