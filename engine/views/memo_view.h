#pragma once
// TjqMemoView: the text object of a report page. Its lines hold text in which every [..] group
// is an expression replaced by its value at build time; it formats values, applies a highlight
// when a condition holds, stretches to its text, splits across pages, suppresses repeated
// values, draws with alignment, justification, rotation and underlines, and hands its lines to
// export filters one by one. The text layout lives in memo_layout.cpp.
#include <QString>
#include <functional>
#include <optional>
#include <typeinfo>

#include "engine/views/stretcheable.h"
#include "platform/graphics/font.h"

namespace quarnel {

class TjqMemoView;

// Where a memo's value of one line goes, worked out once for memos that differ only in their
// place and value (the memos of one look of a prepared page): all but the memo's Left and Top.
struct TjqOneLineForm {
  TRect Area;       // DrawArea as drawing sets it, less Left and Top
  qint32 GapX = 0;  // the gaps as drawing sets them
  qint32 GapY = 0;
  qint32 LineTop = 0;     // the line's top less Top
  qint32 FontHeight = 0;  // the canvas font's height, as the layout sets it
  qint32 Horz = 0;        // the horizontal alignment
  bool Wraps = false;
  // The line's place or its fit needs the value's width: the canvas takes the memo's font.
  bool Measures = false;
};

// Alignment bits: bits 0-1 horizontal (left, right, centre, 3 justified), then vertical text,
// vertical centre and bottom.
enum : int {
  jqtaLeft = 0,
  jqtaRight = 1,
  jqtaCenter = 2,
  jqtaJustify = 3,  // no constant of its own in the stored format
  jqtaHorzMask = 3,
  jqtaVertical = 4,
  jqtaMiddle = 8,
  jqtaDown = 16,
};

// The display-format dialog of the designer: edits a format code and pattern in place and
// answers true on OK. The designer installs it with its editor hooks; empty without a designer.
extern std::function<bool(qint32& format, QString& formatStr)> jqFormatEditorDialog;

class TjqMemoView : public TjqStretcheable {
  QUARNEL_OBJECT(TjqMemoView, TjqStretcheable)

 public:
  // The memo's meaning of the view's Flags.
  enum : quint16 {
    flStretched = 0x0001,
    flWordWrap = 0x0002,
    flWordBreak = 0x0004,
    flAutoWidth = 0x0008,
    flTextOnly = 0x0010,  // no expansion of [..] groups
    flSuppress = 0x0020,  // a text equal to the one printed last is not printed again
    flHideZeros = 0x0040,
    flUnderlines = 0x0080,
    flRTLReading = 0x0100,
  };

  TjqMemoView();
  ~TjqMemoView() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;
  // The blob field's content replaces ExpandedMemo.
  void LoadFromBlobField(TField* field) override;
  void Draw(TCanvas* canvas) override;
  void StreamOut(TStream& stream) override;
  // Each laid-out line reaches the export filter's OnText.
  void ExportData() override;
  // ExportData for a memo whose one-line form is known (nullptr: none), the filter's wish for
  // lines asked already: the memos of a prepared page's look go out this way.
  void ExportData(const TjqOneLineForm* form, bool takesLines);
  // The form of this memo's one-line values as it stands at scale 1; none when its values go
  // out through Draw whatever they are (memos that move or size themselves, turned text,
  // zoomed or printed ones, classes that draw otherwise).
  std::optional<TjqOneLineForm> OneLineForm();
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  void FillPopupMenu(QMenu* popup) override;
  // The memo editor for the designer's last selected object.
  void ShowEditor() override;
  int CalcHeight() override;
  int MinHeight() override;
  int RemainingHeight() override;

  // Used by add-in objects derived from the memo.
  void SetFont(const TFont& font);
  // The width the lines need unwrapped, frame and gaps included.
  int CalcWidth(const TStrings& lines);
  // ExpandedMemo := Memo with its [..] groups replaced (unless TextOnly); values holding line
  // breaks become several lines.
  void ExpandMemo();
  // The designer's format dialog; the result goes to every selected, modifiable object.
  void EditFormat();

  // Text layout (memo_layout.cpp). WrapMemo lays ExpandedMemo out into jqSharedLines and sets
  // ContentHeight and LineStep; DrawText draws, measures or exports the laid-out lines inside
  // DrawArea and sets LinesDone. Both run between BeginDraw and EndDraw. With visibleOnly the
  // layout stops at the first expanded line that starts below the memo's box (nothing after it
  // can be seen), and ContentHeight counts only the lines laid out.
  void WrapMemo(bool visibleOnly = false);
  void DrawText();
  void DrawUnderlines();
  // Transparent background and the memo font on the canvas, sized for 96 pixels per inch at
  // ScaleY unless the view is being printed.
  void PrepareFont(TCanvas& canvas);

  TFont Font;
  QString LastText;           // the text last written by a memo with Suppress
  bool HasLineMarks = false;  // the text already holds line marks: drawn without wrapping again
  qint32 ContentHeight = 0;   // lines x LineStep + both gaps (vertical text: total width)
  bool Measuring = false;     // drawing stops at the first line that does not fit
  qint32 LineStep = 0;        // distance between the tops of two lines
  qint32 LinesDone = 0;       // lines drawn, measured or exported by the last DrawText
  bool ExportingLines = false;
  // Alignment, LineSpacing and CharSpacing one block, compared whole as the view's look is.
  qint32 Alignment = jqtaLeft;
  qint32 LineSpacing = 2;          // pixels added to the font height between lines
  qint32 CharSpacing = 0;          // extra pixels between characters
  quint16 HighlightFontStyle = 2;  // stored style bits; bold
  TColor HighlightFontColor = clBlack;
  TColor HighlightFillColor = clWhite;
  // Expression; empty means no highlight. During a build it holds the parser's postfix form
  // (the page preparation converts it) and is evaluated as such.
  QString HighlightCondition;

 private:
  class SavedLook;
  // Switches font and fill to the highlight when the condition holds; failures mean no
  // highlight.
  void ApplyHighlight();
  void RunBeforePrint();
  void WrapLines(TCanvas& canvas, bool visibleOnly);
  void WrapLinesRotated(TCanvas& canvas);
  void DrawLines();
  bool DrawLine(int index, int count);
  void DrawLinesRotated();
  void DrawLineRotated(int index, int count);
  void TextOutLine(const QString& text, int x, int y);
  void ExportLine(const QString& text, int x, int y, int frameBits);
  // Hands the one line of a memo whose text lays out as itself straight to the filter, placed
  // as Draw places it, without laying it into lists of lines; false (nothing handed over) for
  // any other memo, which Draw then exports. The second form takes the memo's OneLineForm.
  bool ExportOneLine(TCanvas& canvas);
  bool ExportOneLine(TCanvas& canvas, const TjqOneLineForm& form);
  // The left end of a line of the given width (asked only where the alignment needs it) in an
  // area of areaWidth, as drawn.
  template <class MeasureWidth>
  int LineX(int horz, int areaWidth, const MeasureWidth& width) const;

  // While a memo is split across pages, the lines of ExpandedMemo before this one went out on
  // the pages before; drawing starts here. They are dropped once they are the greater part,
  // so that a memo of many pages moves each line a bounded number of times.
  int splitFirst_ = 0;
  // The design line last expanded in place, and its group's text when the line is one group
  // without a format part (a field, row after row), else empty: the line is looked at again
  // only when it changes.
  QString fieldLine_, fieldGroup_;
  bool FieldLineGroup();
  bool FieldLineText(QString& text);
  bool FieldLineInPlace();
  bool StreamFieldLine(TStream& stream);
  // Layout state of one drawing.
  int position_ = 0;
  int layoutWidth_ = 0;
  TRect clip_;
};

// The view as a memo (of any class derived from it), or nullptr. A plain memo, nearly every
// object of a page, is known by its type at once: a cast that fails compares type names.
inline TjqMemoView* jqAsMemo(TjqView* view) {
  if (view && typeid(*view) == typeid(TjqMemoView)) return static_cast<TjqMemoView*>(view);
  return dynamic_cast<TjqMemoView*>(view);
}

// Whether the active export filter takes the text lines memos draw (its own setting, so asked
// once for many memos): without an export driver or a report, they go out.
bool jqExportTakesLines();

}  // namespace quarnel
