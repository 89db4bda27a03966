#pragma once
// TjqRichView: a report object showing rich text (RTF). Bracket groups in the text are replaced
// by their values while the report is built, the height can follow the content, and a view
// taller than the room left on a page continues on the next pages in parts. The view keeps its
// text in a hidden rich-edit control; expansion, measuring and cutting run on a copy in one work
// control shared by all rich views.
#include <QString>
#include <memory>

#include "engine/views/stretcheable.h"
#include "platform/rtl/component.h"

namespace quarnel {

class TRichEdit;

class TjqRichView : public TjqStretcheable {
  QUARNEL_OBJECT(TjqRichView, TjqStretcheable)

 public:
  TjqRichView();
  ~TjqRichView() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  void LoadFromBlobField(TField* field) override;
  void Draw(TCanvas* canvas) override;
  void StreamOut(TStream& stream) override;
  // HasText, EndPos (patched behind the RTF) and the RTF. A stored EndPos outside the block
  // raises EReadError naming the view.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  void FillPopupMenu(QMenu* popup) override;
  void ShowEditor() override;
  int CalcHeight() override;
  int MinHeight() override { return 8; }
  int RemainingHeight() override;

  TRichEdit& Control() { return *RichControl; }

  std::unique_ptr<TRichEdit> RichControl;
  qint32 PartStart = 0;
  qint32 PartEnd = 0;
  qint32 FirstChar = 0;
  bool SaveExpanded = false;

  // Replaces the bracket groups of control's text by their values (the work control's copy).
  void ExpandBrackets(TRichEdit& control);
  // The height the text from FirstChar needs at the view's width (binary search over pixels).
  int ContentHeight();

 private:
  void FormatRange(bool render);
  // Copies RichControl into the work control and expands it unless the view is text-only.
  void PrepareWork();

  // The geometry before BeginDraw scaled it: rendering formats at this size.
  int unscaledWidth_ = 0, unscaledHeight_ = 0, unscaledGapX_ = 0, unscaledGapY_ = 0;
};

class TjqRichObject final : public TComponent {
  QUARNEL_OBJECT(TjqRichObject, TComponent)

 public:
  using TComponent::TComponent;
};

// Copies the whole content of source into destination through an RTF stream (the protected
// attribute of the source's text is cleared first).
void CopyRichText(TRichEdit& destination, TRichEdit& source);
// The work control shared by all rich views; nullptr outside the module's life.
TRichEdit* jqRichWorkControl();
// Toggles the text-only flag of every selected, modifiable object of the designer's page.
void jqToggleTextOnly(bool textOnly);

// Module start and end: the palette entry (hint 55223).
void jqRegisterRichView();
void jqUnRegisterRichView();

}  // namespace quarnel
