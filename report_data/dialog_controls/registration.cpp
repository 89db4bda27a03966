#include <array>

#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "report_data/dialog_controls/controls.h"
#include "report_data/dialog_controls/std_control.h"

namespace quarnel {

namespace {

struct ControlEntry {
  TjqViewClass ViewClass;
  const char* Bitmap;
  const char* Hint;
};

constexpr int kCount = 9;

const std::array<ControlEntry, kCount>& Entries() {
  static const std::array<ControlEntry, kCount> entries = {{
      {jqViewClassOf<TjqLabelControl>(), "JQ_LABELCONTROL", "55450"},
      {jqViewClassOf<TjqEditControl>(), "JQ_EDITCONTROL", "55451"},
      {jqViewClassOf<TjqMemoControl>(), "JQ_MEMOCONTROL", "55452"},
      {jqViewClassOf<TjqButtonControl>(), "JQ_BUTTONCONTROL", "55453"},
      {jqViewClassOf<TjqCheckBoxControl>(), "JQ_CHECKBOXCONTROL", "55454"},
      {jqViewClassOf<TjqRadioButtonControl>(), "JQ_RADIOBUTTONCONTROL", "55455"},
      {jqViewClassOf<TjqListBoxControl>(), "JQ_LISTBOXCONTROL", "55456"},
      {jqViewClassOf<TjqComboBoxControl>(), "JQ_COMBOBOXCONTROL", "55457"},
      {jqViewClassOf<TjqDateEditControl>(), "JQ_DATEEDITCONTROL", "55458"},
  }};
  return entries;
}

std::array<std::unique_ptr<TBitmap>, kCount>& Bitmaps() {
  static std::array<std::unique_ptr<TBitmap>, kCount> bitmaps;
  return bitmaps;
}

// Small pictures of each control on a button face: index as in Entries().
std::unique_ptr<TBitmap> DrawControlBitmap(int kind) {
  auto bitmap = std::make_unique<TBitmap>(16, 16);
  TCanvas& c = bitmap->Canvas();
  c.Brush().SetColor(clBtnFace);
  c.FillRect(TRect(0, 0, 16, 16));
  c.Pen().SetColor(clBlack);
  auto box = [&](int l, int t, int r, int b, TColor fill) {
    c.Brush().SetColor(fill);
    c.Rectangle(l, t, r, b);
  };
  auto bar = [&](int l, int t, int r, int b, TColor fill) {
    c.Brush().SetColor(fill);
    c.FillRect(TRect(l, t, r, b));
  };
  switch (kind) {
    case 0:  // label: a letter-like block
      bar(3, 3, 5, 13, clBlack);
      bar(3, 11, 11, 13, clBlack);
      break;
    case 1:  // edit
      box(1, 4, 15, 12, clWhite);
      bar(3, 6, 4, 10, clBlack);
      break;
    case 2:  // memo
      box(1, 1, 15, 15, clWhite);
      for (int y = 4; y < 13; y += 3) bar(3, y, 12, y + 1, clGray);
      break;
    case 3:  // button
      box(1, 4, 15, 12, clBtnFace);
      bar(5, 7, 11, 9, clBlack);
      break;
    case 4:  // check box
      box(2, 4, 10, 12, clWhite);
      bar(4, 7, 8, 9, clBlack);
      break;
    case 5:  // radio button
      c.Brush().SetColor(clWhite);
      c.Ellipse(2, 4, 10, 12);
      bar(5, 7, 7, 9, clBlack);
      break;
    case 6:  // list box
      box(1, 1, 15, 15, clWhite);
      bar(2, 5, 14, 8, clNavy);
      break;
    case 7:  // combo box
      box(1, 4, 15, 12, clWhite);
      bar(10, 7, 13, 9, clBlack);
      break;
    default:  // date edit: a small calendar
      box(2, 2, 14, 14, clWhite);
      bar(3, 3, 13, 6, clRed);
      bar(5, 8, 7, 10, clBlack);
      break;
  }
  return bitmap;
}

}  // namespace

void jqRegisterDialogControls() {
  for (int i = 0; i < kCount; ++i) {
    const ControlEntry& e = Entries()[static_cast<size_t>(i)];
    const QString resource = QString::fromLatin1(e.Bitmap);
    jqRegisterBitmapResource(resource, [i] { return DrawControlBitmap(i); });
    auto& bitmap = Bitmaps()[static_cast<size_t>(i)];
    if (!bitmap) bitmap = jqLocale()->LoadBmp(resource);
    jqRegisterControl(e.ViewClass, bitmap.get(), QString::fromLatin1(e.Hint));
  }
}

void jqUnRegisterDialogControls() {
  // The entries go first: they point at the bitmaps freed below.
  for (const ControlEntry& e : Entries()) jqUnRegisterObject(e.ViewClass);
  for (auto& bitmap : Bitmaps()) bitmap.reset();
}

}  // namespace quarnel
