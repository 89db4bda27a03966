#pragma once
// TRichTextDocument: the rich-edit engine that stands in for the platform's rich-edit control.
// It keeps formatted text in a QTextDocument and offers what the control did: text and
// selection by character position (a paragraph break counts as one character), replacing the
// selection, character and paragraph formats, search, multi-level undo with a limit, protected
// text, automatic link detection, RTF and plain-text streams, and range formatting onto a
// TCanvas (rich_layout.h).
#include <QByteArray>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/graphics/rect.h"

class QTextDocument;
class QTextCursor;

namespace quarnel {

class TCanvas;
class TRichLayout;

// A character range [Min, Max).
struct TCharRange {
  int Min = 0;
  int Max = 0;
  friend bool operator==(const TCharRange&, const TCharRange&) = default;
};

// One call of range formatting: the text from CpMin is laid out inside Rect (twips, in the
// coordinates of Canvas) for the resolution of Target (Canvas when none).
struct TFormatRange {
  TCanvas* Canvas = nullptr;
  TCanvas* Target = nullptr;
  TRect Rect;
  TRect PageRect;
  int CpMin = 0;
  int CpMax = -1;  // -1: the end of the text
};

// What a stream holds and how.
struct TRichStreamOptions {
  bool Rtf = true;
  bool Unicode = false;    // plain text as UTF-16 (little-endian) instead of cp1251 bytes
  bool Selection = false;  // load replaces the selection, save writes it
  bool NoObjects = false;  // save: embedded objects as their pictures only
};

class TRichTextDocument final {
 public:
  TRichTextDocument();
  ~TRichTextDocument();
  TRichTextDocument(const TRichTextDocument&) = delete;
  TRichTextDocument& operator=(const TRichTextDocument&) = delete;

  // The document; edits made on it directly (by a widget) are announced through BeginEdit.
  QTextDocument& Document() { return *doc_; }
  const QTextDocument& Document() const { return *doc_; }
  // Counts content and format changes; layouts are kept per revision.
  quint64 Revision() const { return revision_; }

  // Text by character positions: paragraphs end with one CR.
  int TextLength() const;
  QString TextRange(int from, int to) const;
  // The whole text with CR LF between paragraphs (what a memo's Text gives).
  QString Text() const;
  // Replaces everything with plain text in the default format; not undoable.
  void SetText(const QString& text);
  void Clear();

  // The selection; positions are clipped to the text.
  int SelStart() const { return qMin(anchor_, caret_); }
  int SelLength() const { return qAbs(caret_ - anchor_); }
  int Caret() const { return caret_; }
  int Anchor() const { return anchor_; }
  void SetSelection(int start, int length);
  void SetAnchorAndCaret(int anchor, int caret);
  QString SelText() const { return TextRange(SelStart(), SelStart() + SelLength()); }
  // Replaces the selection; the inserted text becomes the selection when selectInserted.
  // False when protected text refused it or the text limit left no room.
  bool ReplaceSelection(const QString& text, bool canUndo = true, bool selectInserted = true);
  QTextCursor SelectionCursor() const;

  // Character formats: of the selection (its first character, or the caret's) and the format
  // new text gets in an empty document.
  QTextCharFormat SelectionCharFormat() const;
  // Merges format into the selection (the whole text in plain-text mode); with an empty
  // selection the caret's format for typing changes.
  void MergeSelectionCharFormat(const QTextCharFormat& format);
  QTextCharFormat WordCharFormat() const;
  void MergeWordCharFormat(const QTextCharFormat& format);
  const QTextCharFormat& DefaultCharFormat() const { return defaultFormat_; }
  void MergeDefaultCharFormat(const QTextCharFormat& format);
  // The caret's format for the next typed text (empty when it follows the text).
  const QTextCharFormat& TypingFormat() const { return typingFormat_; }

  // Paragraph formats of the paragraphs the selection touches.
  QTextBlockFormat SelectionBlockFormat() const;
  void MergeSelectionBlockFormat(const QTextBlockFormat& format);
  // Changes each paragraph the selection touches.
  void ModifySelectionBlocks(const std::function<void(QTextBlockFormat&)>& change);
  // The twips properties to Qt's margins, for the widget's view.
  static void SyncBlockMargins(QTextBlockFormat& format);

  // Plain-text mode: one format for the whole text.
  bool PlainText() const { return plainText_; }
  void SetPlainText(bool value) { plainText_ = value; }

  // The first position of text in [from, to) (to -1: the end), searching backwards when
  // to < from; -1 when absent.
  int FindText(const QString& text, int from, int to, bool matchCase, bool wholeWord) const;

  // Undo: UndoLimit steps are kept (0: none). BeginEdit records the state before an edit
  // made outside the engine; typing merges into one step while the caret moves on.
  int UndoLimit() const { return undoLimit_; }
  void SetUndoLimit(int limit);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  bool Undo();
  bool Redo();
  void ClearUndo();
  void BeginEdit(bool typing = false);
  // After typed text: the next typing at the caret joins the same step.
  void EndTyping() { typingCaret_ = caret_; }

  // Protected text: a change touching it asks OnProtected (start, end), which allows it by
  // returning true; without a handler the change is refused.
  bool MayChange(int start, int end) const;
  std::function<bool(int start, int end)> OnProtected;
  // Whether any character may carry the protected attribute (a format of the text has it).
  bool HasProtectedText() const;

  // The text limit in characters.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value) { maxLength_ = value; }

  // Automatic link detection: web, mail, ftp and file addresses in the text.
  bool AutoURLDetect() const { return autoURLDetect_; }
  void SetAutoURLDetect(bool value) { autoURLDetect_ = value; }
  std::vector<TCharRange> Links() const;
  std::optional<TCharRange> LinkAt(int position) const;

  // Streams. Load raises EReadError when the data is not of the format asked for (RTF that
  // does not begin with "{\rtf" or whose groups never close; text holding a NUL character)
  // and then changes nothing. Loading the whole text clears the undo steps.
  void StreamIn(const QByteArray& data, const TRichStreamOptions& options);
  QByteArray StreamOut(const TRichStreamOptions& options) const;
  // The control's load: the format asked for first, then the other one alone; when both fail,
  // EOutOfResources "Failed to Load Stream" and the text stays as it was.
  void StreamInWithFallback(const QByteArray& data, const TRichStreamOptions& options);

  // Range formatting (rich_layout.h): returns the first character that did not fit, or the
  // end of the range when everything fitted; range.Rect.Bottom becomes the bottom used.
  int FormatRange(TFormatRange& range, bool render);
  // Forgets the kept layouts.
  void ClearFormatCache();

  std::function<void()> OnSelectionChange;
  std::function<void()> OnChange;

 private:
  struct Snapshot {
    QByteArray Rtf;
    int Anchor = 0;
    int Caret = 0;
  };
  Snapshot TakeSnapshot() const;
  void Restore(const Snapshot& snapshot);
  void PushUndo(Snapshot snapshot);
  void SelectionChanged();
  void Changed();

  std::unique_ptr<QTextDocument> doc_;
  std::unique_ptr<TRichLayout> layout_;
  quint64 revision_ = 0;
  int anchor_ = 0;
  int caret_ = 0;
  QTextCharFormat defaultFormat_;
  QTextCharFormat typingFormat_;
  bool plainText_ = false;
  int undoLimit_ = 100;
  std::deque<Snapshot> undo_;
  std::deque<Snapshot> redo_;
  bool typingStep_ = false;
  int typingCaret_ = -1;
  int maxLength_ = 16777215;
  bool autoURLDetect_ = true;
  int restoring_ = 0;
};

// The default character format: Arial 10 points, Cyrillic character set, automatic colour.
QTextCharFormat DefaultRichCharFormat();

}  // namespace quarnel
