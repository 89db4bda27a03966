#pragma once
// TKzCustomRichEdit / TKzRichEdit: the utility library's rich edit. The text lives in the
// platform's rich-text engine for the control's whole life; the window (a text view over the
// same document) may come and go without losing text, formats or the modified flag. Range
// formatting, the formatting rectangle and undo are offered as operations in place of the
// control's messages; printing goes through the platform's printer.
// Embedded objects are kept and shown by their pictures but cannot be activated here, so the
// verb menu, the object-properties dialog and in-place activation do not exist.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "components/rich_edit_attributes.h"
#include "components/rich_edit_strings.h"
#include "platform/graphics/font.h"
#include "platform/graphics/rect.h"
#include "platform/richtext/rich_text_document.h"
#include "platform/rtl/component.h"
#include "platform/ui/control_types.h"
#include "platform/ui/scroll_style.h"

namespace quarnel {

// The behaviour of versions 2 and 3 of the control throughout: multi-level undo, links and
// Unicode text streams.
inline constexpr int RichEditLibraryVersion = 3;

// The clipboard formats of rich text, registered at the library's start-up.
void InitRichEditLibrary();
quint32 CF_RTF();
quint32 CF_RTFNOOBJS();

enum TRichLangOption : unsigned {
  rlAutoKeyboard = 0x01,
  rlAutoFont = 0x02,
  rlImeCancelComplete = 0x04,
  rlImeAlwaysSendNotify = 0x08,
};
using TRichLangOptions = unsigned;

enum TKzSelectionTypeFlag : unsigned {
  stText = 0x01,
  stObject = 0x02,
  stMultiChar = 0x04,
  stMultiObject = 0x08,
};
using TKzSelectionType = unsigned;

enum TSearchTypeFlag : unsigned { stWholeWord = 0x01, stMatchCase = 0x02 };
using TSearchTypes = unsigned;

// The text limit a MaxLength of 0 stands for.
inline constexpr int kRichEditTextLimit = 16777215;

class TKzCustomRichEdit : public TComponent {
  QUARNEL_OBJECT(TKzCustomRichEdit, TComponent)

 public:
  explicit TKzCustomRichEdit(TComponent* owner = nullptr);
  ~TKzCustomRichEdit() override;

  TRichTextDocument& Engine() { return *engine_; }
  const TRichTextDocument& Engine() const { return *engine_; }

  // The window: created on demand, parented to ParentWidget (hidden without one).
  bool HandleAllocated() const { return view_ != nullptr; }
  void HandleNeeded();
  void DestroyHandle();
  void RecreateWnd();
  QWidget* Widget() const;
  QWidget* ParentWidget() const { return parent_; }
  void SetParentWidget(QWidget* parent);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  const TRect& BoundsRect() const { return bounds_; }
  void SetBounds(int left, int top, int width, int height);
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }

  // The font; a change is copied into DefaultAttributes.
  TFont& Font() { return font_; }
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  bool UseRightToLeftAlignment() const { return rightToLeft_; }
  void SetRightToLeft(bool value);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }

  // Published properties.
  bool AllowObjects() const { return allowObjects_; }
  void SetAllowObjects(bool value);
  bool AllowInPlace() const { return allowInPlace_; }
  void SetAllowInPlace(bool value) { allowInPlace_ = value; }
  bool AutoURLDetect() const;
  void SetAutoURLDetect(bool value);
  bool AutoVerbMenu() const { return autoVerbMenu_; }
  void SetAutoVerbMenu(bool value) { autoVerbMenu_ = value; }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool value);
  bool HideScrollBars() const { return hideScrollBars_; }
  void SetHideScrollBars(bool value);
  TRichLangOptions LangOptions() const { return langOptions_; }
  void SetLangOptions(TRichLangOptions value) { langOptions_ = value; }
  TRichEditStrings& Lines() { return *lines_; }
  void SetLines(const TStrings& lines);
  bool PlainText() const { return plainText_; }
  virtual void SetPlainText(bool value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle value);
  bool SelectionBar() const { return selectionBar_; }
  void SetSelectionBar(bool value);
  TRichStreamFormat StreamFormat() const { return lines_->StreamFormat(); }
  void SetStreamFormat(TRichStreamFormat value) { lines_->SetStreamFormat(value); }
  TRichStreamModes StreamMode() const { return lines_->StreamMode(); }
  void SetStreamMode(TRichStreamModes value) { lines_->SetStreamMode(value); }
  const QString& Title() const { return title_; }
  void SetTitle(const QString& value) { title_ = value; }
  int UndoLimit() const;
  void SetUndoLimit(int value);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool value) { wantReturns_ = value; }
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool value) { wantTabs_ = value; }
  bool WordSelection() const { return wordSelection_; }
  void SetWordSelection(bool value) { wordSelection_ = value; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);

  TKzTextAttributes& SelectionAttributes() { return selectionAttributes_; }
  TKzTextAttributes& DefaultAttributes() { return defaultAttributes_; }
  TKzTextAttributes& WordAttributes() { return wordAttributes_; }
  TKzParaAttributes& ParagraphAttributes() { return paragraphAttributes_; }

  // Text and selection; a paragraph break counts one character.
  QString Text() const;
  void SetText(const QString& text);
  int GetTextLen() const;
  int SelStart() const;
  void SetSelStart(int value);
  int SelLength() const;
  void SetSelLength(int value);
  QString SelText() const;
  void SetSelText(const QString& value);
  // Copies at most size characters of the selection; returns how many.
  int GetSelTextBuf(QChar* buffer, int size) const;
  // Column and line of the selection's end.
  TPoint CaretPos() const;
  TKzSelectionType SelectionType() const;
  void SelectAll();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  // Empties the text and resets the modified flag.
  void Clear();
  // The position of text in [start, start + length), or -1.
  int FindText(const QString& text, int start, int length, TSearchTypes options) const;
  bool CanUndo() const;
  void ClearUndo();

  // The control's messages as operations.
  // EM_FORMATRANGE: range formatting; nullptr forgets the kept layouts.
  int FormatRange(TFormatRange* range, bool render);
  // EM_SETRECT: the rectangle (client pixels) the text is laid out in; empty: the client area.
  void SetRect(const TRect& rect);
  const TRect& FormattingRect() const { return formatRect_; }
  // EM_UNDO.
  bool Undo();

  // Prints the whole text through the platform's printer, page by page.
  void PrintDocument(const QString& caption);
  // Printer pixels; empty: the whole printable page.
  TRect PrintPageRect;

  std::unique_ptr<TConversion> CreateConversion() const;
  void SetConversionClass(TConversionFactory factory) { conversionClass_ = std::move(factory); }

  TNotifyEvent OnChange;
  TNotifyEvent OnSelectionChange;
  std::function<void(TObject* sender, const TRect& rect)> OnResizeRequest;
  std::function<void(TObject* sender, int startPos, int endPos, bool& allowChange)> OnProtectChange;
  std::function<void(TObject* sender, unsigned message, quintptr wParam, qintptr lParam,
                     int startPos, int endPos, bool& allowChange)>
      OnProtectChangeEx;
  std::function<void(TObject* sender, int numObjects, int numChars, bool& saveClipboard)>
      OnSaveClipboard;
  std::function<void(TObject* sender, const QString& urlText, TMouseButton button)> OnURLClick;
  std::function<void(TObject* sender, const QString& findText)> OnTextNotFound;
  std::function<void(TObject* sender, QObject* dialog)> OnCloseFindDialog;

  // Dispatch of the control's notifications.
  virtual void SelectionChanged();
  virtual void ResizeRequested(const TRect& rect);
  // True when the change of [startPos, endPos) may go ahead.
  virtual bool ProtectChange(unsigned message, int startPos, int endPos);
  virtual bool SaveClipboard(int numObjects, int numChars);
  virtual void URLClick(const QString& urlText, TMouseButton button);
  virtual void DoTextNotFound(const QString& findText);
  virtual void CloseFindDialog(QObject* dialog);

  // A press and a release of a mouse button at a text position (the window calls these).
  void LinkMouseDown(int position, TMouseButton button);
  void LinkMouseUp(int position, TMouseButton button);

  // Used by the line list.
  void ReplaceSelectionFromLines(const QString& text);
  void SetRedraw(bool on);

 private:
  class View;
  void Changed();
  void CheckResize();
  View* TheView() const;

  std::unique_ptr<TRichTextDocument> engine_;
  std::unique_ptr<TRichEditStrings> lines_;
  TKzTextAttributes selectionAttributes_{*this, atSelected};
  TKzTextAttributes defaultAttributes_{*this, atDefaultText};
  TKzTextAttributes wordAttributes_{*this, atWord};
  TKzParaAttributes paragraphAttributes_{*this};
  // Owned and deleted in DestroyHandle, unless the parent widget deleted it first.
  QPointer<QWidget> view_;
  QWidget* parent_ = nullptr;
  bool visible_ = true;
  TRect bounds_{0, 0, 185, 89};
  TFont font_;
  TColor color_ = clWindow;
  bool rightToLeft_ = false;
  int maxLength_ = 0;
  bool readOnly_ = false;
  bool modified_ = false;
  bool allowObjects_ = true;
  bool allowInPlace_ = true;
  bool autoVerbMenu_ = true;
  bool hideSelection_ = true;
  bool hideScrollBars_ = true;
  TRichLangOptions langOptions_ = rlAutoFont;
  bool plainText_ = false;
  TScrollStyle scrollBars_ = ssBoth;
  bool selectionBar_ = true;
  QString title_;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
  bool wordSelection_ = true;
  bool wordWrap_ = true;
  TRect formatRect_;
  TConversionFactory conversionClass_;
  // The pressed link and button.
  std::optional<TCharRange> pressedLink_;
  TMouseButton pressedButton_ = mbLeft;
  TRect lastRequest_;
  bool fromLines_ = false;
  bool syncing_ = false;
  bool ownsClipboard_ = false;
  unsigned protectMessage_ = 0x00C2;  // EM_REPLACESEL unless the window says otherwise
};

class TKzRichEdit final : public TKzCustomRichEdit {
  QUARNEL_OBJECT(TKzRichEdit, TKzCustomRichEdit)

 public:
  using TKzCustomRichEdit::TKzCustomRichEdit;
};

}  // namespace quarnel
