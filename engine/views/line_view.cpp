#include "engine/views/line_view.h"

#include "engine/model/engine_types.h"
#include "engine/model/view_support.h"

namespace quarnel {

TjqLineView::TjqLineView() {
  TypeCode = otLine;
  NameStem = QStringLiteral("Line");
  FrameTyp = frLeft;
  FillColor = clWhite;
}

TjqLineView::~TjqLineView() = default;

void TjqLineView::DefineProperties() {
  TjqStretcheable::DefineProperties();
  AddProperty(QStringLiteral("Stretched"), pkBoolean);
}

void TjqLineView::Draw(TCanvas* canvas) {
  PrepareDraw(canvas);
  if (Height < Width) {
    Height = 0;
    FrameTyp = frTop;
  } else {
    Width = 0;
    FrameTyp = frLeft;
  }
  BeginDraw();
  DrawFrame();
  EndDraw();
}

void TjqLineView::WriteXMLElement(TStream& stream) {
  TjqStretcheable::WriteXMLElement(stream);
  if (!(Flags & flStretched))
    jqWriteXMLAttr(stream, QStringLiteral("Stretched"), QStringLiteral("False"));
}

TRegion TjqLineView::GetClipRgn(bool grow10) {
  const double fw = FrameWidth;
  const bool dbl = FrameStyle == jqpsDouble;
  const int before = int(fw * (dbl ? 1.5 : 0.5));
  const int inner = int((fw - 1) / 2);
  const int after = dbl ? int(fw + inner) : inner;
  TRect r(Left, Top, Left + Width + 1, Top + Height + 1);
  if (FrameTyp == frLeft) {
    r.Left -= before;
    r.Right += after;
  } else {
    r.Top -= before;
    r.Bottom += after;
  }
  if (grow10) r = r.Inflate(10, 10);
  return TRegion(r);
}

}  // namespace quarnel
