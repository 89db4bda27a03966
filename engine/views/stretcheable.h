#pragma once
// TjqStretcheable: base of the views whose height follows their content (the memo, the line and
// the rich-text add-ins). The band engine asks it for heights and sets its drawing phase before
// it writes the view into a prepared page.
#include "engine/model/view.h"

namespace quarnel {

// DrawPhase values.
enum : quint8 {
  dpWhole = 0,     // the whole output
  dpMeasured = 1,  // CalcHeight has measured the view; it holds its laid-out content
  dpSplit = 2,     // output of the part of a split view that fits the page
};

class TjqStretcheable : public TjqView {
  QUARNEL_OBJECT(TjqStretcheable, TjqView)

 public:
  // After the inherited methods: CALCHEIGHT answers CalcHeight as an integer.
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;

  // The height in pixels the content needs at the present width.
  virtual int CalcHeight() = 0;
  // The smallest height that still shows content (one line).
  virtual int MinHeight() = 0;
  // The height of the view's area below its last whole line.
  virtual int RemainingHeight() = 0;

  // Set to dpMeasured by CalcHeight and to dpSplit by the band engine; StreamOut ends with
  // dpWhole.
  quint8 DrawPhase = dpWhole;
};

}  // namespace quarnel
