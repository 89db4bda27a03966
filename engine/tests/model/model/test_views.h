#pragma once
// Small view classes the model tests create through the registries.
#include "engine/model/stream_utils.h"
#include "engine/model/view.h"

namespace quarnel::test {

class TestView : public TjqView {
  QUARNEL_OBJECT(TestView, TjqView)

 public:
  TestView() { NameStem = QStringLiteral("Test"); }
  void Draw(TCanvas* canvas) override {
    PrepareDraw(canvas);
    BeginDraw();
    DrawBackground();
    DrawFrame();
    EndDraw();
  }
};

class OtherView : public TestView {
  QUARNEL_OBJECT(OtherView, TestView)
};

// A view with its own record after the common one, as subclasses write theirs.
class ExtendedView : public TestView {
  QUARNEL_OBJECT(ExtendedView, TestView)

 public:
  qint32 Extra = 0;
  void LoadFromStream(TStream& stream) override {
    TjqView::LoadFromStream(stream);
    Extra = jqReadInteger(stream);
  }
  void SaveToStream(TStream& stream) override {
    TjqView::SaveToStream(stream);
    jqWriteInteger(stream, Extra);
  }
};

}  // namespace quarnel::test
