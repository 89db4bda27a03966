#include "components/edit_glyphs.h"

#include <map>
#include <memory>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace quarnel {

namespace {

constexpr TColor kKey = RGB(128, 128, 0);  // olive: the bottom-left pixel stays transparent

std::unique_ptr<TBitmap> Blank(int width, int height, TColor background) {
  auto bitmap = std::make_unique<TBitmap>(width, height);
  TCanvas& c = bitmap->Canvas();
  c.Brush().SetColor(background);
  c.FillRect(TRect(0, 0, width, height));
  return bitmap;
}

void Fill(TCanvas& c, int l, int t, int r, int b, TColor color) {
  c.Brush().SetColor(color);
  c.FillRect(TRect(l, t, r, b));
}

// An open folder, 14 x 12.
std::unique_ptr<TBitmap> FolderGlyph() {
  auto bitmap = Blank(14, 12, kKey);
  TCanvas& c = bitmap->Canvas();
  Fill(c, 1, 2, 6, 3, clBlack);    // the tab
  Fill(c, 0, 3, 13, 11, clBlack);  // outline
  Fill(c, 1, 4, 12, 10, clYellow);
  Fill(c, 1, 6, 12, 7, RGB(192, 128, 0));  // the fold
  bitmap->SetTransparentColor(kKey);
  return bitmap;
}

// A calendar sheet, then its disabled form beside it: 28 x 12.
std::unique_ptr<TBitmap> CalendarGlyph() {
  auto bitmap = Blank(28, 12, kKey);
  TCanvas& c = bitmap->Canvas();
  for (int i = 0; i < 2; ++i) {
    const int x = 14 * i;
    const TColor ink = i == 0 ? clBlack : clGray;
    Fill(c, x + 1, 0, x + 13, 12, ink);
    Fill(c, x + 2, 3, x + 12, 11, clWhite);
    Fill(c, x + 2, 1, x + 12, 3, i == 0 ? clRed : clSilver);
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 4; ++col) c.SetPixels(x + 3 + col * 2 + (row % 2), 5 + row * 2, ink);
    }
  }
  bitmap->SetTransparentColor(kKey);
  return bitmap;
}

// The combo-box arrow: a black triangle 7 wide on the face colour, 11 x 6.
std::unique_ptr<TBitmap> ComboArrow() {
  auto bitmap = Blank(11, 6, clSilver);
  TCanvas& c = bitmap->Canvas();
  for (int row = 0; row < 4; ++row) Fill(c, 2 + row, 1 + row, 9 - row, 2 + row, clBlack);
  bitmap->SetTransparentColor(clSilver);
  return bitmap;
}

// Navigation arrows, 8 x 6 monochrome: a single or a double triangle pointing left or right.
std::unique_ptr<TBitmap> Arrow(bool left, bool twice) {
  auto bitmap = Blank(8, 6, clWhite);
  TCanvas& c = bitmap->Canvas();
  const int count = twice ? 2 : 1;
  const int start = twice ? 1 : 2;
  for (int k = 0; k < count; ++k) {
    for (int col = 0; col < 3; ++col) {
      // Column col of a triangle whose point is on the outside edge.
      const int x = start + k * 3 + (left ? col : 2 - col);
      Fill(c, x, 2 - col, x + 1, 4 + col, clBlack);
    }
  }
  bitmap->SetMonochrome(true);
  return bitmap;
}

}  // namespace

const TBitmap* KzResourceBitmap(const QString& name) {
  static std::map<QString, std::unique_ptr<TBitmap>> made;
  if (auto it = made.find(name); it != made.end()) return it->second.get();
  std::unique_ptr<TBitmap> bitmap;
  if (name == QLatin1String("FEDITBMP")) {
    bitmap = FolderGlyph();
  } else if (name == QLatin1String("DEDITBMP")) {
    bitmap = CalendarGlyph();
  } else if (name == QLatin1String("COMBOARROW")) {
    bitmap = ComboArrow();
  } else if (name == QLatin1String("PREV2")) {
    bitmap = Arrow(true, true);
  } else if (name == QLatin1String("PREV1")) {
    bitmap = Arrow(true, false);
  } else if (name == QLatin1String("NEXT1")) {
    bitmap = Arrow(false, false);
  } else if (name == QLatin1String("NEXT2")) {
    bitmap = Arrow(false, true);
  } else {
    return nullptr;
  }
  return (made[name] = std::move(bitmap)).get();
}

}  // namespace quarnel
