#pragma once
// TjqLineView: a horizontal or vertical line drawn with the view's frame pen. A horizontal line
// is the top side of a view of height 0, a vertical one the left side of a view of width 0; it
// stretches so that a vertical line in a stretched band grows with the band.
#include "engine/views/stretcheable.h"

namespace quarnel {

class TjqLineView : public TjqStretcheable {
  QUARNEL_OBJECT(TjqLineView, TjqStretcheable)

 public:
  TjqLineView();
  ~TjqLineView() override;

  void DefineProperties() override;
  // Makes the view a horizontal line when it is wider than high, else a vertical one; the
  // change stays in the view.
  void Draw(TCanvas* canvas) override;
  void WriteXMLElement(TStream& stream) override;
  TRegion GetClipRgn(bool grow10) override;
  int CalcHeight() override { return Height; }
  int MinHeight() override { return 1; }
  int RemainingHeight() override { return 0; }
};

}  // namespace quarnel
