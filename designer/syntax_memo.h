#pragma once
// TjqSyntaxMemo: the multi-line source editor of object scripts and of the data adapters' SQL
// texts. It paints itself (text with syntax styles, a gutter with bookmarks, a footer with the
// caret position, a notice bar) into the control's back buffer and keeps its own caret,
// selection, undo snapshots and bookmarks.
//
// Positions are (column, line), both 1-based; the caret may stand right of a line's text (free
// caret) up to LineLimit columns. Every edit goes through ReplaceSelection or one of the line
// commands, each taking one undo snapshot first; nothing changes while ReadOnly is set.
#include <QPointer>
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <memory>

#include "platform/graphics/font.h"
#include "platform/graphics/rect.h"
#include "platform/rtl/strings.h"
#include "platform/ui/control.h"

class QMenu;
class QScrollBar;

namespace quarnel {

enum TSyntaxType : quint8 { stPascal, stCpp, stSQL, stText };

// Style codes kept per character in StyleLines.
inline constexpr char jqStyleText = 1;
inline constexpr char jqStyleComment = 3;
inline constexpr char jqStyleKeyword = 4;
inline constexpr char jqStyleString = 5;
// The "selected" element of a painting style set.
inline constexpr int jqStyleSelected = 2;

class TjqSyntaxMemo : public TCustomControl {
  Q_OBJECT
  QUARNEL_OBJECT(TjqSyntaxMemo, TCustomControl)

 public:
  static constexpr int LineLimit = 1024;
  static constexpr int UndoLimit = 32;

  // Parents itself to owner when the owner is a widget and no parent is given.
  explicit TjqSyntaxMemo(TComponent* owner, QWidget* parent = nullptr);
  ~TjqSyntaxMemo() override;

  // The text, with trailing blanks and control characters of every line trimmed in place.
  // Changing the returned list (assigning, loading) resets the editor: caret (1, 1), no
  // selection, no undo history.
  TStrings& GetLines();
  void SetLines(const TStrings& lines);
  void SetLines(const QStringList& lines);
  // The text as one string, every line followed by CR LF (untrimmed).
  QString Text() const;
  // Narrower by the scroll bar while it shows.
  TRect ClientRect() const override;

  TSyntaxType SyntaxType() const { return syntaxType_; }
  void SetSyntaxType(TSyntaxType type);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool ShowGutter() const { return GutterPixels > 0; }
  void SetShowGutter(bool value);
  bool ShowFooter() const { return FooterPixels > 0; }
  void SetShowFooter(bool value);

  // Style fonts; assigning copies the font and restyles. Name and size follow the control font.
  TFont& KeywordAttr() { return keywordAttr_; }
  TFont& StringAttr() { return stringAttr_; }
  TFont& TextAttr() { return textAttr_; }
  TFont& CommentAttr() { return commentAttr_; }
  void SetKeywordAttr(const TFont& font);
  void SetStringAttr(const TFont& font);
  void SetTextAttr(const TFont& font);
  void SetCommentAttr(const TFont& font);
  TColor Color = clWindow;
  TColor BlockColor = clHighlight;
  TColor BlockFontColor = clHighlightText;
  // Sets the control font (name and size go to the four style fonts) and remeasures the cells.
  void SetFont(const TFont& font);

  // Clipboard: copy and cut need a selection; paste replaces the selection when there is one.
  // Cut and paste do nothing when read-only.
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  // The one editing primitive: replaces the selection (or inserts at the caret), padding the
  // line with blanks when the caret stands right of its text.
  void ReplaceSelection(const QString& text);
  QString SelectedText() const;
  bool HasSelection() const { return SelFrom.x() != 0; }
  void SelectAll();
  void Undo();
  // Moves the caret, clamped to the text, and scrolls it into view; removes a notice.
  void MoveCaret(int column, int line);
  TPoint CaretPos() const { return caret_; }
  // A one-line notice at the bottom; an empty text removes it.
  void ShowNotice(const QString& text);
  const QString& Notice() const { return notice_; }
  // Searches the lines below the caret's line (case-insensitive); on failure shows a notice.
  void FindNext(const QString& text);

  // Editing commands of the keys.
  void SmartTab();
  void BreakLine();
  void DeleteForward();
  void DeleteBack();
  void OutdentBack();
  void ShiftBlock(bool indent);
  void WordLeft();
  void WordRight();
  void PageUp();
  void PageDown();
  void DeleteLine();
  void ToggleBookmark(int n);
  void GotoBookmark(int n);

  // Highlighting.
  void RefreshText();
  void ComputeStyles();
  // From position pos (1-based) of text: the first position that can start a token; skipped
  // characters of code 32 and above are marked as plain text in styles.
  int SkipToTokenStart(const QString& text, int pos, QString& styles) const;
  // The token at pos: its style code, and in end the position after it.
  char ScanToken(const QString& text, int pos, int& end) const;
  bool IsKeyword(const QString& word);
  // The style code of a cell (plain text beyond the styled text).
  char StyleAt(int column, int line) const;

  // Offsets into Text(): (column, line) <-> offset.
  int OffsetOf(int column, int line) const;
  TPoint PositionOf(int offset) const;

  // The platform key handling runs first, then the memo's own.
  std::function<void(TObject* sender, quint16& key, TShiftState shift)> OnKeyDown;
  // Finds the text of Ctrl+F (the search dialog runs modally); returns false when cancelled.
  // Tests replace it; by default it shows TSynMemoSearch.
  std::function<bool(QString& text)> OnAskFindText;

  // State kept as the editor's own names.
  TStringList TextLines;
  TStringList StyleLines;
  QString KeywordList;
  TPoint ScrollOffset;  // (columns scrolled off, first visible line index)
  TPoint SelFrom, SelTo;
  TPoint PrevCaretPos;
  int CellWidth = 1, CellHeight = 1;
  int GutterPixels = 0, FooterPixels = 0;
  bool FixedPitch = false;
  TPoint VisibleCells;
  QString LastFindText;
  std::array<int, 10> BookmarkLines;
  bool LinesHandedOut = false;
  bool MouseSelecting = false;
  bool SkipMouseDown = false;
  bool SyncingScroll = false;
  bool Restyling = false;
  QScrollBar* LineScroller = nullptr;
  QMenu* EditMenu = nullptr;
  int UndoCount() const { return static_cast<int>(undo_.size()); }
  // The lowest bookmark on a 0-based line index, or -1.
  int BookmarkOf(int lineIndex) const;

 protected:
  void Paint(TCanvas& canvas) override;
  void Resized() override;
  void ParentChanged() override;
  void FontChanged() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DblClick() override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool event(QEvent* event) override;

 private:
  struct Snapshot {
    TPoint caret;
    QString text;
  };
  void SaveSnapshot();
  void LinesChanged(TObject* sender);
  void ResetView();
  void SetText(const QString& text);
  int LineLength(int line) const;  // trimmed length, 1-based line
  QString LineText(int line) const;
  void KeyDown(quint16& key, TShiftState shift);
  void ExtendSelection(bool shift);
  void MoveBookmarks(int afterLineIndex, int delta);
  void UpdateMetrics();
  void SyncScrollBar();
  void ScrollBarChanged(int value);
  void PlaceCaret();
  void PaintFooter(TCanvas& canvas);
  void PaintBookmark(TCanvas& canvas, int y, int lineIndex);
  void ApplyStyle(TCanvas& canvas, int styleSet);
  void DrawRun(TCanvas& canvas, const QString& text);
  TPoint CellAt(int x, int y) const;
  bool InSelection(int column, int line) const;
  void RestyleFonts();

  TSyntaxType syntaxType_ = stPascal;
  bool readOnly_ = false;
  TFont keywordAttr_, stringAttr_, textAttr_, commentAttr_;
  TPoint caret_{1, 1};
  QString notice_;
  std::deque<Snapshot> undo_;
  bool hasFocus_ = false;
  bool keywordsBracketed_ = false;
};

}  // namespace quarnel
