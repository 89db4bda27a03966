#pragma once
// TjqBarCodeView: the report object that prints a barcode. Its first memo line is the code: a
// constant, or an expression in square brackets evaluated when the report is built. The view
// renders the symbol (one pixel per module) and the human-readable text into a metafile and
// stretches it into its rectangle, so that its extent along the bars is always the symbol's
// width times Zoom. On the device every module gets the same whole number of pixels, so that
// the symbol stays readable at any zoom and printer resolution.
#include <memory>

#include "engine/model/view.h"
#include "platform/rtl/component.h"

namespace quarnel {

class TjqBarcode;
class TMetafile;

class TjqBarCodeView : public TjqView {
  QUARNEL_OBJECT(TjqBarCodeView, TjqView)

 public:
  TjqBarCodeView();
  ~TjqBarCodeView() override;

  void DefineProperties() override;
  // Generator errors (a non-numeric code of a numeric type) propagate to the page's drawing.
  void Draw(TCanvas* canvas) override;
  // Writes the evaluated code; an expression that fails takes the build's expression-error
  // path. No band alignment applies.
  void StreamOut(TStream& stream) override;
  // The common record, then the 24-byte block; a block of DataFormat 1 holds twice the zoom.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  void FillPopupMenu(QMenu*) override {}
  void ShowEditor() override;

  std::unique_ptr<TjqBarcode> Barcode;
  quint8 CalcCheckSum = 1;
  quint8 ShowText = 1;
  quint8 Reserved = 0;
  quint8 BarType = 3;  // Code 39
  qint32 DataFormat = 2;
  double Zoom = 1.0;
  double Rotation = 0;  // 0, 90, 180 or 270 degrees

 private:
  // Stretches the symbol, recorded at one unit per module, into the scaled view.
  void DrawSymbol(const TMetafile& symbol);
};

class TjqBarCodeObject final : public TComponent {
  QUARNEL_OBJECT(TjqBarCodeObject, TComponent)

 public:
  using TComponent::TComponent;
};

// Module start and end: the palette entry (hint 55338, picture "JQ_BARCODEVIEW").
void jqRegisterBarCodeView();
void jqUnRegisterBarCodeView();

}  // namespace quarnel
