#include "platform/richtext/rich_text_document.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>

#include "platform/richtext/rich_formats.h"
#include "platform/richtext/rich_layout.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

// The document's text with a CR for every paragraph break.
QString PlainOf(const QTextDocument& doc) {
  QString text = doc.toRawText();
  // Without the final paragraph separator, where the document gives it.
  if (text.size() >= doc.characterCount()) text.truncate(qMax(0, doc.characterCount() - 1));
  for (QChar& ch : text)
    if (ch == QChar::ParagraphSeparator) ch = QLatin1Char('\r');
  return text;
}

}  // namespace

QTextCharFormat DefaultRichCharFormat() {
  QTextCharFormat f;
  f.setFontFamilies(QStringList{QStringLiteral("Arial")});
  f.setFontPointSize(10);
  f.setProperty(richprop::Charset, 204);
  return f;
}

TRichTextDocument::TRichTextDocument()
    : doc_(std::make_unique<QTextDocument>()), layout_(std::make_unique<TRichLayout>()) {
  // Undo is ours (a limit and snapshots that survive any edit), not the document's.
  doc_->setUndoRedoEnabled(false);
  defaultFormat_ = DefaultRichCharFormat();
  QTextCursor(doc_.get()).setBlockCharFormat(defaultFormat_);
  QObject::connect(doc_.get(), &QTextDocument::contentsChange,
                   [this](int, int, int) { ++revision_; });
}

TRichTextDocument::~TRichTextDocument() = default;

int TRichTextDocument::TextLength() const { return qMax(0, doc_->characterCount() - 1); }

QString TRichTextDocument::TextRange(int from, int to) const {
  const int length = TextLength();
  from = qBound(0, from, length);
  to = to < 0 ? length : qBound(from, to, length);
  return PlainOf(*doc_).mid(from, to - from);
}

QString TRichTextDocument::Text() const {
  QString text = PlainOf(*doc_);
  text.replace(QLatin1Char('\r'), QLatin1String("\r\n"));
  text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
  return text;
}

void TRichTextDocument::SetText(const QString& text) {
  doc_->clear();
  QTextCursor c(doc_.get());
  c.setBlockCharFormat(defaultFormat_);
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  c.insertText(t, defaultFormat_);
  anchor_ = caret_ = 0;
  typingFormat_ = QTextCharFormat();
  ClearUndo();
  Changed();
  SelectionChanged();
}

void TRichTextDocument::Clear() { SetText(QString()); }

void TRichTextDocument::SetSelection(int start, int length) {
  const int textLength = TextLength();
  start = qBound(0, start, textLength);
  const int end = length < 0 ? textLength : qBound(start, start + length, textLength);
  SetAnchorAndCaret(start, end);
}

void TRichTextDocument::SetAnchorAndCaret(int anchor, int caret) {
  const int textLength = TextLength();
  anchor = qBound(0, anchor, textLength);
  caret = qBound(0, caret, textLength);
  if (anchor == anchor_ && caret == caret_) return;
  anchor_ = anchor;
  caret_ = caret;
  typingFormat_ = QTextCharFormat();
  SelectionChanged();
}

QTextCursor TRichTextDocument::SelectionCursor() const {
  QTextCursor c(doc_.get());
  c.setPosition(anchor_);
  c.setPosition(caret_, QTextCursor::KeepAnchor);
  return c;
}

bool TRichTextDocument::HasProtectedText() const {
  const QList<QTextFormat> formats = doc_->allFormats();
  return std::any_of(formats.begin(), formats.end(),
                     [](const QTextFormat& f) { return f.boolProperty(richprop::Protected); });
}

bool TRichTextDocument::MayChange(int start, int end) const {
  // Without a protected format nothing is protected, and the text need not be walked.
  if (!HasProtectedText()) return true;
  bool touches = false;
  auto isProtected = [this](int pos) {
    if (pos < 0 || pos >= TextLength()) return false;
    QTextCursor c(doc_.get());
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    // The format of the character after the cursor is that at the selection's end.
    return c.charFormat().boolProperty(richprop::Protected);
  };
  if (start == end) {
    touches = isProtected(start - 1) && isProtected(start);
  } else {
    for (int p = start; p < end && !touches; ++p) touches = isProtected(p);
  }
  if (!touches) return true;
  return OnProtected ? OnProtected(start, end) : false;
}

bool TRichTextDocument::ReplaceSelection(const QString& text, bool canUndo, bool selectInserted) {
  const int start = SelStart();
  const int end = start + SelLength();
  if (!MayChange(start, end)) return false;
  QString t = text;
  t.replace(QLatin1String("\r\n"), QString(QChar::ParagraphSeparator));
  t.replace(QLatin1Char('\r'), QChar::ParagraphSeparator);
  t.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
  const int room = maxLength_ - (TextLength() - (end - start));
  if (room < t.size()) {
    if (room <= 0) return false;
    t.truncate(room);
  }
  if (canUndo) BeginEdit();
  QTextCursor c = SelectionCursor();
  QTextCharFormat f = c.hasSelection() ? c.charFormat() : SelectionCharFormat();
  if (!typingFormat_.isEmpty()) f.merge(typingFormat_);
  if (plainText_) f = defaultFormat_;
  if (f.objectType() == kRichObjectType) {
    // Typed text next to a picture does not become a picture.
    f.setObjectType(0);
    for (int p = richprop::PictKind; p <= richprop::ObjectGroup; ++p) f.clearProperty(p);
  }
  c.insertText(t, f);
  anchor_ = selectInserted ? start : start + int(t.size());
  caret_ = start + int(t.size());
  typingFormat_ = QTextCharFormat();
  if (!canUndo) ClearUndo();
  Changed();
  SelectionChanged();
  return true;
}

QTextCharFormat TRichTextDocument::SelectionCharFormat() const {
  QTextCursor c(doc_.get());
  const int start = SelStart();
  if (SelLength() > 0) {
    c.setPosition(start);
    c.setPosition(start + 1, QTextCursor::KeepAnchor);
  } else {
    c.setPosition(start);
  }
  QTextCharFormat f = c.charFormat();
  if (!typingFormat_.isEmpty() && SelLength() == 0) f.merge(typingFormat_);
  return f;
}

void TRichTextDocument::MergeSelectionCharFormat(const QTextCharFormat& format) {
  if (plainText_) {
    BeginEdit();
    QTextCursor c(doc_.get());
    c.select(QTextCursor::Document);
    c.mergeCharFormat(format);
    c.mergeBlockCharFormat(format);
    defaultFormat_.merge(format);
    Changed();
    return;
  }
  if (SelLength() == 0) {
    typingFormat_.merge(format);
    if (TextLength() == 0) {
      QTextCursor(doc_.get()).mergeBlockCharFormat(format);
      ++revision_;
    }
    return;
  }
  if (!MayChange(SelStart(), SelStart() + SelLength())) return;
  BeginEdit();
  QTextCursor c = SelectionCursor();
  c.mergeCharFormat(format);
  Changed();
}

QTextCharFormat TRichTextDocument::WordCharFormat() const {
  QTextCursor c(doc_.get());
  c.setPosition(caret_);
  c.select(QTextCursor::WordUnderCursor);
  if (!c.hasSelection()) return SelectionCharFormat();
  QTextCursor first(doc_.get());
  first.setPosition(c.selectionStart());
  first.setPosition(c.selectionStart() + 1, QTextCursor::KeepAnchor);
  return first.charFormat();
}

void TRichTextDocument::MergeWordCharFormat(const QTextCharFormat& format) {
  QTextCursor c(doc_.get());
  c.setPosition(caret_);
  c.select(QTextCursor::WordUnderCursor);
  if (!c.hasSelection()) {
    MergeSelectionCharFormat(format);
    return;
  }
  if (!MayChange(c.selectionStart(), c.selectionEnd())) return;
  BeginEdit();
  c.mergeCharFormat(format);
  Changed();
}

void TRichTextDocument::MergeDefaultCharFormat(const QTextCharFormat& format) {
  defaultFormat_.merge(format);
  if (TextLength() == 0 || plainText_) {
    QTextCursor c(doc_.get());
    c.select(QTextCursor::Document);
    c.mergeCharFormat(format);
    c.mergeBlockCharFormat(format);
    ++revision_;
  }
}

QTextBlockFormat TRichTextDocument::SelectionBlockFormat() const {
  QTextCursor c(doc_.get());
  c.setPosition(SelStart());
  return c.blockFormat();
}

void TRichTextDocument::SyncBlockMargins(QTextBlockFormat& format) {
  format.setLeftMargin(format.intProperty(richprop::LeftIndent) / 15.0);
  // A numbered paragraph's first line starts with its label at the first-line indent; the
  // text follows at the left indent.
  const bool numbered = format.intProperty(richprop::Numbering) > 0;
  format.setTextIndent(numbered ? 0.0 : format.intProperty(richprop::FirstIndent) / 15.0);
  format.setRightMargin(format.intProperty(richprop::RightIndent) / 15.0);
  QList<QTextOption::Tab> tabs;
  const QList<int> kinds = format.property(richprop::TabKinds).value<QList<int>>();
  const QList<int> stops = format.property(richprop::Tabs).value<QList<int>>();
  for (qsizetype k = 0; k < stops.size(); ++k) {
    const int kind = kinds.value(k, kTabLeft);
    tabs.append(QTextOption::Tab(stops[k] / 15.0, kind == kTabRight    ? QTextOption::RightTab
                                                  : kind == kTabCentre ? QTextOption::CenterTab
                                                                       : QTextOption::LeftTab));
  }
  format.setTabPositions(tabs);
}

void TRichTextDocument::MergeSelectionBlockFormat(const QTextBlockFormat& format) {
  BeginEdit();
  QTextCursor c = SelectionCursor();
  c.mergeBlockFormat(format);
  // Keep the widget's margins in step with the twips.
  const QTextBlock last = doc_->findBlock(SelStart() + SelLength());
  for (QTextBlock b = doc_->findBlock(SelStart()); b.isValid(); b = b.next()) {
    QTextBlockFormat bf = b.blockFormat();
    SyncBlockMargins(bf);
    QTextCursor bc(b);
    bc.setBlockFormat(bf);
    if (b == last) break;
  }
  Changed();
}

void TRichTextDocument::ModifySelectionBlocks(
    const std::function<void(QTextBlockFormat&)>& change) {
  BeginEdit();
  const QTextBlock last = doc_->findBlock(SelStart() + SelLength());
  for (QTextBlock b = doc_->findBlock(SelStart()); b.isValid(); b = b.next()) {
    QTextBlockFormat bf = b.blockFormat();
    change(bf);
    SyncBlockMargins(bf);
    QTextCursor(b).setBlockFormat(bf);
    if (b == last) break;
  }
  Changed();
}

int TRichTextDocument::FindText(const QString& text, int from, int to, bool matchCase,
                                bool wholeWord) const {
  if (text.isEmpty()) return -1;
  const QString all = PlainOf(*doc_);
  const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const int length = int(all.size());
  from = qBound(0, from, length);
  const int limit = to < 0 ? length : qBound(0, to, length);
  auto wordChar = [&all](int i) { return i >= 0 && i < all.size() && all[i].isLetterOrNumber(); };
  auto accept = [&](int at) {
    return !wholeWord || (!wordChar(at - 1) && !wordChar(at + int(text.size())));
  };
  if (limit >= from) {
    for (qsizetype at = all.indexOf(text, from, cs); at >= 0 && at + text.size() <= limit;
         at = all.indexOf(text, at + 1, cs))
      if (accept(int(at))) return int(at);
  } else {
    if (from < text.size()) return -1;
    for (qsizetype at = all.lastIndexOf(text, from - text.size(), cs); at >= limit;
         at = at > 0 ? all.lastIndexOf(text, at - 1, cs) : -1)
      if (accept(int(at))) return int(at);
  }
  return -1;
}

TRichTextDocument::Snapshot TRichTextDocument::TakeSnapshot() const {
  return Snapshot{WriteRtf(*doc_), anchor_, caret_};
}

void TRichTextDocument::Restore(const Snapshot& snapshot) {
  ++restoring_;
  doc_->clear();
  QTextCursor c(doc_.get());
  ReadRtf(snapshot.Rtf, c);
  --restoring_;
  anchor_ = qBound(0, snapshot.Anchor, TextLength());
  caret_ = qBound(0, snapshot.Caret, TextLength());
  typingStep_ = false;
  Changed();
  SelectionChanged();
}

void TRichTextDocument::PushUndo(Snapshot snapshot) {
  undo_.push_back(std::move(snapshot));
  while (int(undo_.size()) > undoLimit_) undo_.pop_front();
  redo_.clear();
}

void TRichTextDocument::BeginEdit(bool typing) {
  if (restoring_ > 0 || undoLimit_ <= 0) return;
  if (typing && typingStep_ && typingCaret_ == caret_ && SelLength() == 0) return;
  PushUndo(TakeSnapshot());
  typingStep_ = typing;
  typingCaret_ = -1;
}

void TRichTextDocument::SetUndoLimit(int limit) {
  undoLimit_ = qMax(0, limit);
  while (int(undo_.size()) > undoLimit_) undo_.pop_front();
  while (int(redo_.size()) > undoLimit_) redo_.pop_front();
}

bool TRichTextDocument::Undo() {
  if (undo_.empty()) return false;
  Snapshot previous = std::move(undo_.back());
  undo_.pop_back();
  redo_.push_back(TakeSnapshot());
  Restore(previous);
  return true;
}

bool TRichTextDocument::Redo() {
  if (redo_.empty()) return false;
  Snapshot next = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back(TakeSnapshot());
  Restore(next);
  return true;
}

void TRichTextDocument::ClearUndo() {
  undo_.clear();
  redo_.clear();
  typingStep_ = false;
}

std::vector<TCharRange> TRichTextDocument::Links() const {
  std::vector<TCharRange> links;
  if (!autoURLDetect_) return links;
  static const QRegularExpression kUrl(
      QStringLiteral(R"((?:(?:https?|ftp|file|news|mailto|telnet|gopher|nntp|wais|prospero):)"
                     R"([^\s<>"]+|www\.[^\s<>"]+))"),
      QRegularExpression::CaseInsensitiveOption);
  const QString all = PlainOf(*doc_);
  for (auto it = kUrl.globalMatch(all); it.hasNext();) {
    const auto m = it.next();
    int end = int(m.capturedEnd());
    // Closing punctuation belongs to the sentence, not to the address.
    while (end > m.capturedStart() && QStringLiteral(".,;:!?)]}'").contains(all[end - 1])) --end;
    if (end > m.capturedStart()) links.push_back(TCharRange{int(m.capturedStart()), end});
  }
  return links;
}

std::optional<TCharRange> TRichTextDocument::LinkAt(int position) const {
  for (const TCharRange& r : Links())
    if (position >= r.Min && position < r.Max) return r;
  return std::nullopt;
}

void TRichTextDocument::StreamIn(const QByteArray& data, const TRichStreamOptions& options) {
  const bool whole = !options.Selection;
  if (options.Rtf) {
    if (whole) {
      // Parsed before the text is cleared, so that a failure leaves the text as it was.
      const auto insert = ParseRtf(data);
      doc_->clear();
      QTextCursor c(doc_.get());
      insert(c);
    } else {
      const auto insert = ParseRtf(data);
      if (!MayChange(SelStart(), SelStart() + SelLength())) return;
      BeginEdit();
      QTextCursor c = SelectionCursor();
      const int start = SelStart();
      const int before = TextLength() - SelLength();
      insert(c);
      anchor_ = caret_ = start + (TextLength() - before);
    }
  } else {
    QString text;
    if (options.Unicode) {
      if (data.size() % 2 != 0) throw EReadError(QStringLiteral("odd length of UTF-16 text"));
      text =
          QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
      if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    } else {
      text = DecodeCodePage(TCodePage::Cp1251, data);
    }
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0) throw EReadError(QStringLiteral("text holds a NUL character at %1").arg(nul));
    // Line breaks of plain text only: CR LF, CR and LF each end a paragraph.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (whole) {
      doc_->clear();
      QTextCursor c(doc_.get());
      c.setBlockCharFormat(defaultFormat_);
      c.insertText(text, defaultFormat_);
    } else {
      if (!MayChange(SelStart(), SelStart() + SelLength())) return;
      BeginEdit();
      QTextCursor c = SelectionCursor();
      const int start = SelStart();
      c.insertText(text, plainText_ ? defaultFormat_ : SelectionCharFormat());
      anchor_ = caret_ = start + int(text.size());
    }
  }
  if (whole) {
    anchor_ = caret_ = 0;
    ClearUndo();
  }
  typingFormat_ = QTextCharFormat();
  Changed();
  SelectionChanged();
}

void TRichTextDocument::StreamInWithFallback(const QByteArray& data,
                                             const TRichStreamOptions& options) {
  try {
    StreamIn(data, options);
    return;
  } catch (const EReadError&) {
  }
  TRichStreamOptions other;
  other.Rtf = !options.Rtf;
  try {
    StreamIn(data, other);
  } catch (const EReadError&) {
    throw EOutOfResources(QStringLiteral("Failed to Load Stream"));
  }
}

QByteArray TRichTextDocument::StreamOut(const TRichStreamOptions& options) const {
  const int from = options.Selection ? SelStart() : 0;
  const int to = options.Selection ? SelStart() + SelLength() : -1;
  if (options.Rtf) {
    TRtfWriteOptions w;
    w.From = from;
    w.To = to;
    w.NoObjects = options.NoObjects;
    return WriteRtf(*doc_, w);
  }
  QString text = TextRange(from, to);
  text.replace(QChar::LineSeparator, QLatin1Char('\r'));
  text.replace(QLatin1Char('\r'), QLatin1String("\r\n"));
  text.remove(QChar(kObjectChar));
  if (options.Unicode)
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return EncodeCodePage(TCodePage::Cp1251, text);
}

int TRichTextDocument::FormatRange(TFormatRange& range, bool render) {
  return layout_->FormatRange(*this, range, render);
}

void TRichTextDocument::ClearFormatCache() { layout_->Clear(); }

void TRichTextDocument::SelectionChanged() {
  if (restoring_ == 0 && OnSelectionChange) OnSelectionChange();
}

void TRichTextDocument::Changed() {
  ++revision_;
  if (restoring_ == 0 && OnChange) OnChange();
}

}  // namespace quarnel
