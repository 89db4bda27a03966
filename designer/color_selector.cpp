#include "designer/color_selector.h"

#include "designer/speed_button.h"
#include "engine/model/string_table.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/dialogs.h"

namespace quarnel {

const std::array<TColor, 16> jqPaletteColors = {
    clWhite, clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal,
    clGray,  clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua,
};

namespace {

constexpr int kTransparentTag = 16;
constexpr int kOtherTag = 17;

// A swatch: a square of the colour framed in the shadow colour on a face-coloured bitmap whose
// last row stays face-coloured, so the button takes the face as transparent.
void PaintSwatch(TBitmap& bitmap, int width, int height, int square, TColor color) {
  bitmap.SetSize(width, height);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(TRect(0, 0, width, height));
  canvas.Pen().SetColor(clBtnShadow);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetStyle(psSolid);
  canvas.Brush().SetColor(color);
  canvas.Rectangle(0, 0, square, square);
}

}  // namespace

TColorSelector::TColorSelector(TForm* owner) : TjqCustomControl(owner, owner) {
  SetName(QStringLiteral("ColorSelector"));
  SetBounds(Left(), Top(), 96, 132);
  const auto make = [this](int tag, int left, int top, int width, int height) {
    auto* button = new TjqSpeedButton(Owner(), this);
    button->SetBounds(left, top, width, height);
    button->SetGroupIndex(1);
    button->SetFlat(true);
    button->SetGrayedInactive(false);
    button->SetTag(tag);
    button->OnClick = [this](TObject* sender) { ButtonClick(sender); };
    buttons_[tag] = button;
    return button;
  };
  TBitmap glyph;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      TjqSpeedButton* button = make(r * 4 + c, 4 + 22 * c, 4 + 22 * r, 22, 22);
      PaintSwatch(glyph, 16, 17, 16, jqPaletteColors[r * 4 + c]);
      button->SetGlyph(&glyph);
    }
  }
  make(kTransparentTag, 4, 92, 88, 18)->SetCaption(jqLoadStr(55229));
  OtherButton = make(kOtherTag, 4, 110, 88, 18);
  OtherButton->SetCaption(jqLoadStr(55230));
}

TColorSelector::~TColorSelector() = default;

void TColorSelector::Paint(TCanvas& canvas) {
  TRect r = ClientRect();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(r);
  jqFrame3D(canvas, r, clBtnHighlight, clBtnShadow);
}

void TColorSelector::ButtonClick(TObject* sender) {
  const auto* button = dynamic_cast<TComponent*>(sender);
  if (!button) return;
  const int tag = int(button->Tag());
  if (tag < kTransparentTag) {
    SelectedColor = jqPaletteColors[tag];
  } else if (tag == kTransparentTag) {
    SelectedColor = clTransparent;
  } else {
    SetVisible(false);
    TColorDialog dialog;
    dialog.Color = ShownColor;
    dialog.FullOpen = true;
    if (!dialog.Execute()) return;
    SelectedColor = dialog.Color;
  }
  SetVisible(false);
  if (OnColorPicked) OnColorPicked(this);
}

void TColorSelector::ShowColor(TColor color) {
  ShownColor = color;
  for (int i = 0; i <= kTransparentTag; ++i) {
    const TColor entry = i < kTransparentTag ? jqPaletteColors[i] : clTransparent;
    if (entry == color) {
      buttons_[i]->SetDown(true);
      OtherButton->SetGlyph(nullptr);
      return;
    }
  }
  TBitmap glyph;
  PaintSwatch(glyph, 12, 13, 12, color);
  OtherButton->SetGlyph(&glyph);
}

TjqPopupListBox::TjqPopupListBox(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("jqPopupListBox"));
  SetBorderStyle(bsNone);
  SetClientSize(115, 63);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);
  List = new QListWidget(this);
  List->setObjectName(QStringLiteral("List"));
  List->setFrameShape(QFrame::Box);
  List->setUniformItemSizes(true);
  List->setStyleSheet(QStringLiteral("QListWidget::item { height: 11px; }"));
}

TjqPopupListBox::~TjqPopupListBox() = default;

}  // namespace quarnel
