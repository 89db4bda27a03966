#pragma once
// The two rich-text report objects. Each shows formatted text (RTF) whose bracket groups are
// replaced by their values while the report is built; the height can follow the content, and a
// view taller than the room left on a page continues on the next pages in parts. A view keeps
// its text in a hidden rich-edit control; expansion, measuring and cutting run on a copy in one
// work control per class, shared by all its views.
//
// TjqRichView holds the platform's rich edit (TRichEdit); TjqKzRichView the utility library's
// (TKzRichEdit), measures in one pass and prints straight onto the printer.
#include <QString>
#include <memory>

#include "engine/views/stretcheable.h"
#include "platform/rtl/component.h"

namespace quarnel {

class TRichEdit;
class TKzRichEdit;
class TRichTextDocument;

// What both rich views share: the record, part output, heights, drawing and the text-only flag.
class TjqRichViewBase : public TjqStretcheable {
  QUARNEL_OBJECT(TjqRichViewBase, TjqStretcheable)

 public:
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void LoadFromBlobField(TField* field) override;
  void Draw(TCanvas* canvas) override;
  void StreamOut(TStream& stream) override;
  // HasText, EndPos (patched behind the RTF) and the RTF. A stored EndPos outside the block
  // raises EReadError naming the view; the reader never leaves the block.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void FillPopupMenu(QMenu* popup) override;
  int CalcHeight() override;
  int MinHeight() override { return 8; }
  int RemainingHeight() override;

  // The height the work text from FirstChar needs at the view's width.
  virtual int ContentHeight() = 0;

  qint32 PartStart = 0;
  qint32 PartEnd = 0;
  qint32 FirstChar = 0;
  bool SaveExpanded = false;

 protected:
  // The view's own text and the class's work control.
  virtual TRichTextDocument& ViewText() = 0;
  virtual TRichTextDocument& WorkText() = 0;
  virtual void SaveControl(TStream& stream, bool work) = 0;
  virtual void LoadControl(TStream& stream) = 0;
  // Copies the view's text into the work control and expands it unless text-only.
  virtual void PrepareWork() = 0;
  // Measures the work text (render false) or draws the view's text into DrawArea.
  virtual void FormatRange(bool render) = 0;

  // Rendering through a metafile at the unscaled size, onto the canvas (preview and print) or
  // through a bitmap one pixel larger (the designer).
  void RenderThroughMetafile(TRichTextDocument& text, bool opaqueBack);
  // Sets PartEnd to the first work character that does not fit the view's current height.
  void MeasurePart();
  int FormatText(TRichTextDocument& text, TCanvas* canvas, TRect& rect, int first, bool render);
  void DeleteWork(int start, int count);

  // The geometry before BeginDraw scaled it.
  int unscaledWidth_ = 0, unscaledHeight_ = 0, unscaledGapX_ = 0, unscaledGapY_ = 0;
};

class TjqRichView : public TjqRichViewBase {
  QUARNEL_OBJECT(TjqRichView, TjqRichViewBase)

 public:
  TjqRichView();
  ~TjqRichView() override;

  void DefineProperties() override;
  void WriteXMLElement(TStream& stream) override;
  void ShowEditor() override;
  // Binary search over the height in pixels; an empty text gives 8 + 2 * GapY.
  int ContentHeight() override;
  // Replaces the bracket groups of control's text by their values; the search resumes behind
  // each inserted value.
  void ExpandBrackets(TRichEdit& control);

  std::unique_ptr<TRichEdit> RichControl;

 protected:
  TRichTextDocument& ViewText() override;
  TRichTextDocument& WorkText() override;
  void SaveControl(TStream& stream, bool work) override;
  void LoadControl(TStream& stream) override;
  void PrepareWork() override;
  void FormatRange(bool render) override;
};

class TjqKzRichView : public TjqRichViewBase {
  QUARNEL_OBJECT(TjqKzRichView, TjqRichViewBase)

 public:
  TjqKzRichView();
  ~TjqKzRichView() override;

  void DefineProperties() override;
  void ShowEditor() override;
  // One measuring pass; 0 for an empty text.
  int ContentHeight() override;
  // The search runs on the text as a string (a line break is two characters there, one in the
  // control) and resumes behind each inserted value.
  void ExpandKzBrackets(TKzRichEdit& control);

  std::unique_ptr<TKzRichEdit> RichControl;

 protected:
  TRichTextDocument& ViewText() override;
  TRichTextDocument& WorkText() override;
  void SaveControl(TStream& stream, bool work) override;
  void LoadControl(TStream& stream) override;
  void PrepareWork() override;
  void FormatRange(bool render) override;
};

class TjqRichObject final : public TComponent {
  QUARNEL_OBJECT(TjqRichObject, TComponent)

 public:
  using TComponent::TComponent;
};

// Copies the whole content of source into destination through an RTF stream (the protected
// attribute of the source's text is cleared first).
void CopyRichText(TRichEdit& destination, TRichEdit& source);
// The same without touching the source.
void CopyKzRichText(TKzRichEdit& destination, TKzRichEdit& source);
// The work controls shared by the views of each class; nullptr outside the module's life.
TRichEdit* jqRichWorkControl();
TKzRichEdit* jqKzRichWorkControl();
// The editor dialog of TjqRichView (kz false) or TjqKzRichView (nullptr outside the module).
class TjqRichFormBase;
TjqRichFormBase* jqRichEditorForm(bool kz);
// Sets the text-only flag of every selected, modifiable object of the designer's page.
void jqToggleTextOnly(bool textOnly);

// Module start and end: the palette entries (hints 55343 and 55223).
void jqRegisterKzRichView();
void jqUnRegisterKzRichView();
void jqRegisterRichView();
void jqUnRegisterRichView();

}  // namespace quarnel
