#include "components/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <optional>

#include "platform/graphics/canvas.h"
#include "platform/printing/printer.h"
#include "platform/richtext/rich_formats.h"
#include "platform/richtext/rich_layout.h"
#include "platform/richtext/rich_text_document.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/clipboard.h"

namespace quarnel {

namespace {

quint32 cfRtf = 0;
quint32 cfRtfNoObjects = 0;

// The messages a protected-change question names: what the change came from.
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_CHAR = 0x0102;
constexpr unsigned EM_REPLACESEL = 0x00C2;
// The width of the selection bar left of the text, in pixels.
constexpr int kSelectionBarWidth = 8;

TMouseButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return mbRight;
    case Qt::MiddleButton:
      return mbMiddle;
    default:
      return mbLeft;
  }
}

}  // namespace

void InitRichEditLibrary() {
  cfRtf = RegisterClipboardFormat(QStringLiteral("Rich Text Format"));
  cfRtfNoObjects = RegisterClipboardFormat(QStringLiteral("Rich Text Format Without Objects"));
}

quint32 CF_RTF() { return cfRtf; }
quint32 CF_RTFNOOBJS() { return cfRtfNoObjects; }

// The window: a text view over the engine's document. Edits made by the user pass the
// control's rules (text limit, protected text, undo) before the view applies them.
class TKzCustomRichEdit::View final : public QTextEdit {
 public:
  View(TKzCustomRichEdit& owner, QWidget* parent) : QTextEdit(parent), owner_(owner) {
    setDocument(&owner.Engine().Document());
    setUndoRedoEnabled(false);
    // Dragged text would move past the control's rules; the clipboard keys serve instead.
    setAcceptDrops(false);
    connect(this, &QTextEdit::cursorPositionChanged, [this] { FromView(); });
    connect(this, &QTextEdit::selectionChanged, [this] { FromView(); });
    connect(document(), &QTextDocument::contentsChanged, this, [this] { ShowLinks(); });
    ShowLinks();
  }

  // Detected links show as links do, without changing the text's formats.
  void ShowLinks() {
    QList<QTextEdit::ExtraSelection> marks;
    for (const TCharRange& link : owner_.Engine().Links()) {
      QTextEdit::ExtraSelection mark;
      mark.cursor = QTextCursor(document());
      mark.cursor.setPosition(link.Min);
      mark.cursor.setPosition(link.Max, QTextCursor::KeepAnchor);
      mark.format.setForeground(QColor(0, 0, 255));
      mark.format.setFontUnderline(true);
      marks.append(mark);
    }
    setExtraSelections(marks);
  }

  // Unless HideSelection, the selection stays marked while the view has no focus.
  void ApplyHideSelection() {
    QPalette p = palette();
    const QPalette::ColorGroup shown =
        owner_.HideSelection() ? QPalette::Inactive : QPalette::Active;
    const QPalette base = QApplication::palette(this);
    p.setColor(QPalette::Inactive, QPalette::Highlight, base.color(shown, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               base.color(shown, QPalette::HighlightedText));
    setPalette(p);
  }

  // The formatting rectangle's margins; the selection bar, when shown, lies left of the text.
  void SetMargins(int left, int top, int right, int bottom) {
    setViewportMargins(left + (bar_ ? kSelectionBarWidth : 0), top, right, bottom);
    PlaceSelectionBar();
  }

  void SetSelectionBar(bool on) {
    if (on == (bar_ != nullptr)) return;
    if (on) {
      bar_ = new SelectionBar(*this);
      bar_->show();
    } else {
      delete bar_;
      bar_ = nullptr;
    }
    const QMargins m = viewportMargins();
    SetMargins(m.left() - (on ? 0 : kSelectionBarWidth), m.top(), m.right(), m.bottom());
  }

  // Whole lines from the line under the press to the line under y (viewport coordinates); a
  // double click takes the paragraph.
  void SelectLines(int pressY, int y, bool paragraph) {
    QTextCursor from = cursorForPosition(QPoint(0, pressY));
    QTextCursor to = cursorForPosition(QPoint(0, y));
    const bool down = to.position() >= from.position();
    QTextCursor& first = down ? from : to;
    QTextCursor& last = down ? to : from;
    first.movePosition(paragraph ? QTextCursor::StartOfBlock : QTextCursor::StartOfLine);
    if (paragraph) {
      last.movePosition(QTextCursor::EndOfBlock);
      if (!last.movePosition(QTextCursor::NextCharacter)) last.movePosition(QTextCursor::End);
    } else if (!last.movePosition(QTextCursor::Down) ||
               !last.movePosition(QTextCursor::StartOfLine)) {
      last.movePosition(QTextCursor::End);
    }
    QTextCursor c(document());
    c.setPosition(down ? first.position() : last.position());
    c.setPosition(down ? last.position() : first.position(), QTextCursor::KeepAnchor);
    setTextCursor(c);
  }

  void FromView() {
    if (owner_.syncing_) return;
    const QTextCursor c = textCursor();
    owner_.syncing_ = true;
    owner_.Engine().SetAnchorAndCaret(c.anchor(), c.position());
    owner_.syncing_ = false;
  }

  void ToView() {
    if (owner_.syncing_) return;
    owner_.syncing_ = true;
    QTextCursor c(document());
    c.setPosition(owner_.Engine().Anchor());
    c.setPosition(owner_.Engine().Caret(), QTextCursor::KeepAnchor);
    setTextCursor(c);
    owner_.syncing_ = false;
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    TRichTextDocument& engine = owner_.Engine();
    if (e->matches(QKeySequence::Undo)) {
      owner_.Undo();
      return;
    }
    if (e->matches(QKeySequence::Redo)) {
      if (engine.Redo()) ToView();
      return;
    }
    // The clipboard keys use the control's formats and rules, not the view's.
    if (e->matches(QKeySequence::Copy)) {
      owner_.CopyToClipboard();
      return;
    }
    if (e->matches(QKeySequence::Cut)) {
      if (!owner_.ReadOnly()) owner_.CutToClipboard();
      return;
    }
    if (e->matches(QKeySequence::Paste)) {
      owner_.PasteFromClipboard();
      return;
    }
    const QTextCursor c = textCursor();
    int start = c.selectionStart();
    int end = c.selectionEnd();
    const bool erase = e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete;
    const bool inserts = !e->text().isEmpty() && e->text()[0].isPrint();
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const bool tab = e->key() == Qt::Key_Tab;
    if ((enter && !owner_.WantReturns()) || (tab && !owner_.WantTabs())) {
      e->ignore();
      return;
    }
    if (!erase && !inserts && !enter && !tab) {
      QTextEdit::keyPressEvent(e);
      return;
    }
    if (owner_.ReadOnly()) return;
    if (start == end && erase) {
      if (e->key() == Qt::Key_Backspace && start > 0) --start;
      if (e->key() == Qt::Key_Delete && end < engine.TextLength()) ++end;
    }
    if (!erase && engine.TextLength() - (end - start) >= engine.MaxLength()) return;
    owner_.protectMessage_ = erase ? WM_KEYDOWN : WM_CHAR;
    const bool allowed = engine.MayChange(start, end);
    owner_.protectMessage_ = EM_REPLACESEL;
    if (!allowed) return;
    engine.BeginEdit(inserts && start == end);
    // Formats chosen for the caret apply to what is typed next.
    if (!engine.TypingFormat().isEmpty()) mergeCurrentCharFormat(engine.TypingFormat());
    QTextEdit::keyPressEvent(e);
    FromView();
    engine.EndTyping();
    owner_.Changed();
  }

  // Pastes from the view's menu go through the control's own paste (rich text, the limit,
  // protection and undo).
  void insertFromMimeData(const QMimeData* source) override {
    Q_UNUSED(source);
    owner_.PasteFromClipboard();
  }

  // The labels of numbered paragraphs, at the first-line indent beside the first line.
  void paintEvent(QPaintEvent* e) override {
    QTextEdit::paintEvent(e);
    QPainter painter(viewport());
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    int number = 0;
    int last = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
      const QTextBlockFormat bf = b.blockFormat();
      const int numbering = bf.intProperty(richprop::Numbering);
      number = numbering >= 2 && numbering == last ? number + 1 : 1;
      last = numbering;
      if (numbering == 0 || !b.layout() || b.layout()->lineCount() == 0) continue;
      const QRectF box = document()->documentLayout()->blockBoundingRect(b).translated(offset);
      if (box.bottom() < 0 || box.top() > viewport()->height()) continue;
      const QTextLine line = b.layout()->lineAt(0);
      QTextCursor first(b);
      first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
      const QTextCharFormat cf = b.length() > 1 ? first.charFormat() : b.charFormat();
      painter.setFont(cf.font());
      painter.setPen(cf.foreground().style() != Qt::NoBrush ? cf.foreground().color()
                                                            : palette().color(QPalette::Text));
      const qreal x =
          box.left() + document()->documentMargin() +
          (bf.intProperty(richprop::LeftIndent) + bf.intProperty(richprop::FirstIndent)) / 15.0;
      painter.drawText(QPointF(x, box.top() + line.y() + line.ascent()),
                       RichNumberLabel(numbering, number));
    }
  }

  void mousePressEvent(QMouseEvent* e) override {
    owner_.LinkMouseDown(cursorForPosition(e->position().toPoint()).position(),
                         ButtonOf(e->button()));
    QTextEdit::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) dragAnchor_ = textCursor().anchor();
  }

  void mouseDoubleClickEvent(QMouseEvent* e) override {
    dragAnchor_.reset();  // the view's own double click selects and extends by words
    QTextEdit::mouseDoubleClickEvent(e);
  }

  // With WordSelection a drag that leaves the word it began in selects whole words.
  void mouseMoveEvent(QMouseEvent* e) override {
    QTextEdit::mouseMoveEvent(e);
    if (!(e->buttons() & Qt::LeftButton) || !dragAnchor_ || !owner_.WordSelection()) return;
    const int anchor = *dragAnchor_;
    const int caret = textCursor().position();
    QTextCursor word(document());
    word.setPosition(anchor);
    word.select(QTextCursor::WordUnderCursor);
    if (word.hasSelection() && caret >= word.selectionStart() && caret <= word.selectionEnd())
      return;
    QTextCursor other(document());
    other.setPosition(caret);
    other.select(QTextCursor::WordUnderCursor);
    const bool forward = caret > anchor;
    const int start = forward ? (word.hasSelection() ? word.selectionStart() : anchor)
                              : (other.hasSelection() ? other.selectionStart() : caret);
    const int end = forward ? (other.hasSelection() ? other.selectionEnd() : caret)
                            : (word.hasSelection() ? word.selectionEnd() : anchor);
    QTextCursor c(document());
    c.setPosition(forward ? start : end);
    c.setPosition(forward ? end : start, QTextCursor::KeepAnchor);
    setTextCursor(c);
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    QTextEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) dragAnchor_.reset();
    owner_.LinkMouseUp(cursorForPosition(e->position().toPoint()).position(),
                       ButtonOf(e->button()));
  }

  void resizeEvent(QResizeEvent* e) override {
    QTextEdit::resizeEvent(e);
    PlaceSelectionBar();
  }

 private:
  // The strip left of the text: a press selects the line beside it, a drag whole lines, a double
  // click the paragraph.
  class SelectionBar final : public QWidget {
   public:
    explicit SelectionBar(View& view) : QWidget(&view), view_(view) {}

   protected:
    void mousePressEvent(QMouseEvent* e) override {
      if (e->button() != Qt::LeftButton) return;
      pressY_ = ViewportY(*e);
      view_.SelectLines(*pressY_, *pressY_, false);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
      if (pressY_ && (e->buttons() & Qt::LeftButton))
        view_.SelectLines(*pressY_, ViewportY(*e), false);
    }
    void mouseReleaseEvent(QMouseEvent*) override { pressY_.reset(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
      if (e->button() != Qt::LeftButton) return;
      view_.SelectLines(ViewportY(*e), ViewportY(*e), true);
    }

   private:
    int ViewportY(const QMouseEvent& e) const {
      return mapTo(&view_, e.position().toPoint()).y() - view_.viewport()->y();
    }
    View& view_;
    std::optional<int> pressY_;
  };

  void PlaceSelectionBar() {
    if (!bar_) return;
    const QRect port = viewport()->geometry();
    bar_->setGeometry(port.left() - kSelectionBarWidth, port.top(), kSelectionBarWidth,
                      port.height());
    bar_->raise();
  }

  TKzCustomRichEdit& owner_;
  SelectionBar* bar_ = nullptr;  // a child of the view
  std::optional<int> dragAnchor_;
};

TKzCustomRichEdit::TKzCustomRichEdit(TComponent* owner)
    : TComponent(owner),
      engine_(std::make_unique<TRichTextDocument>()),
      lines_(std::make_unique<TRichEditStrings>(*this)),
      conversionClass_([] { return std::make_unique<TConversion>(); }) {
  engine_->SetMaxLength(kRichEditTextLimit);
  engine_->SetUndoLimit(100);
  engine_->OnSelectionChange = [this] {
    if (view_) TheView()->ToView();
    SelectionChanged();
  };
  engine_->OnChange = [this] { Changed(); };
  engine_->OnProtected = [this](int start, int end) {
    return ProtectChange(protectMessage_, start, end);
  };
  font_.OnChange = [this] {
    // The default attributes follow the control's font.
    const bool had = HandleAllocated();
    if (!had) return;
    defaultAttributes_.Assign(font_);
  };
}

TKzCustomRichEdit::~TKzCustomRichEdit() {
  if (ownsClipboard_) {
    const QByteArray data = Clipboard().Data(cfRtf);
    if (!data.isEmpty() && !SaveClipboard(0, int(Clipboard().AsText().size()))) Clipboard().Clear();
  }
  DestroyHandle();
}

void TKzCustomRichEdit::HandleNeeded() {
  if (view_) return;
  view_ = new View(*this, parent_);
  TheView()->setGeometry(bounds_.Left, bounds_.Top, bounds_.Width(), bounds_.Height());
  TheView()->setLineWrapMode(wordWrap_ ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  TheView()->setVerticalScrollBarPolicy(
      scrollBars_ == ssVertical || scrollBars_ == ssBoth
          ? (hideScrollBars_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn)
          : Qt::ScrollBarAlwaysOff);
  TheView()->setHorizontalScrollBarPolicy(
      !wordWrap_ && (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
          ? (hideScrollBars_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn)
          : Qt::ScrollBarAlwaysOff);
  TheView()->setReadOnly(readOnly_);
  QPalette palette = TheView()->palette();
  palette.setColor(QPalette::Base, ColorToQColor(color_));
  TheView()->setPalette(palette);
  TheView()->setLayoutDirection(rightToLeft_ ? Qt::RightToLeft : Qt::LeftToRight);
  TheView()->ApplyHideSelection();
  TheView()->SetSelectionBar(selectionBar_);
  if (!formatRect_.IsEmpty()) SetRect(formatRect_);
  // As the font message at window creation did: the control's font becomes the default text's.
  defaultAttributes_.Assign(font_);
  TheView()->ToView();
  TheView()->setVisible(visible_ && parent_ != nullptr);
}

void TKzCustomRichEdit::DestroyHandle() {
  if (!view_) return;
  View* view = TheView();
  view_.clear();
  // The document belongs to the engine, not to the window; the caret the view drops is not a
  // selection change of the control.
  const bool syncing = syncing_;
  syncing_ = true;
  view->setDocument(new QTextDocument(view));
  delete view;
  syncing_ = syncing;
}

void TKzCustomRichEdit::RecreateWnd() {
  if (!view_) return;
  const bool modified = modified_;
  DestroyHandle();
  HandleNeeded();
  modified_ = modified;
}

QWidget* TKzCustomRichEdit::Widget() const { return view_.data(); }

TKzCustomRichEdit::View* TKzCustomRichEdit::TheView() const {
  return static_cast<View*>(view_.data());
}

void TKzCustomRichEdit::SetParentWidget(QWidget* parent) {
  if (parent == parent_) return;
  parent_ = parent;
  RecreateWnd();
}

void TKzCustomRichEdit::SetVisible(bool value) {
  visible_ = value;
  if (view_) TheView()->setVisible(value && parent_ != nullptr);
}

void TKzCustomRichEdit::SetBounds(int left, int top, int width, int height) {
  bounds_ = TRect(left, top, left + width, top + height);
  if (view_) TheView()->setGeometry(left, top, width, height);
}

void TKzCustomRichEdit::SetColor(TColor value) {
  color_ = value;
  if (view_) {
    QPalette palette = TheView()->palette();
    palette.setColor(QPalette::Base, ColorToQColor(value));
    TheView()->setPalette(palette);
  }
}

void TKzCustomRichEdit::SetRightToLeft(bool value) {
  if (value == rightToLeft_) return;
  rightToLeft_ = value;
  if (view_) TheView()->setLayoutDirection(value ? Qt::RightToLeft : Qt::LeftToRight);
}

void TKzCustomRichEdit::SetMaxLength(int value) {
  maxLength_ = qMax(0, value);
  engine_->SetMaxLength(maxLength_ == 0 ? kRichEditTextLimit : maxLength_);
}

void TKzCustomRichEdit::SetReadOnly(bool value) {
  readOnly_ = value;
  if (view_) TheView()->setReadOnly(value);
}

void TKzCustomRichEdit::SetAllowObjects(bool value) {
  if (value == allowObjects_) return;
  allowObjects_ = value;
  RecreateWnd();
}

bool TKzCustomRichEdit::AutoURLDetect() const { return engine_->AutoURLDetect(); }

void TKzCustomRichEdit::SetAutoURLDetect(bool value) { engine_->SetAutoURLDetect(value); }

void TKzCustomRichEdit::SetHideSelection(bool value) {
  if (value == hideSelection_) return;
  hideSelection_ = value;
  if (view_) TheView()->ApplyHideSelection();
}

void TKzCustomRichEdit::SetHideScrollBars(bool value) {
  if (value == hideScrollBars_) return;
  hideScrollBars_ = value;
  RecreateWnd();
}

void TKzCustomRichEdit::SetLines(const TStrings& lines) { lines_->Assign(lines); }

void TKzCustomRichEdit::SetPlainText(bool value) {
  if (value == plainText_) return;
  if (HandleAllocated()) {
    // The characters stay; switching to plain text drops the formats.
    TRichStreamOptions options;
    options.Rtf = !value && !IsDesigning();
    const QByteArray saved = engine_->StreamOut(options);
    auto change = std::move(engine_->OnChange);
    engine_->OnChange = nullptr;
    engine_->Clear();
    engine_->SetPlainText(value);
    plainText_ = value;
    engine_->OnChange = std::move(change);
    engine_->StreamIn(saved, options);
  }
  engine_->SetPlainText(value);
  plainText_ = value;
}

void TKzCustomRichEdit::SetScrollBars(TScrollStyle value) {
  if (value == scrollBars_) return;
  scrollBars_ = value;
  RecreateWnd();
}

void TKzCustomRichEdit::SetSelectionBar(bool value) {
  if (value == selectionBar_) return;
  selectionBar_ = value;
  RecreateWnd();
}

int TKzCustomRichEdit::UndoLimit() const { return engine_->UndoLimit(); }

void TKzCustomRichEdit::SetUndoLimit(int value) { engine_->SetUndoLimit(value); }

void TKzCustomRichEdit::SetWordWrap(bool value) {
  if (value == wordWrap_) return;
  wordWrap_ = value;
  RecreateWnd();
}

QString TKzCustomRichEdit::Text() const { return engine_->Text(); }

void TKzCustomRichEdit::SetText(const QString& text) {
  engine_->SetText(text);
  modified_ = false;
}

int TKzCustomRichEdit::GetTextLen() const { return engine_->TextLength(); }

int TKzCustomRichEdit::SelStart() const { return engine_->SelStart(); }

void TKzCustomRichEdit::SetSelStart(int value) { engine_->SetSelection(value, 0); }

int TKzCustomRichEdit::SelLength() const { return engine_->SelLength(); }

void TKzCustomRichEdit::SetSelLength(int value) {
  engine_->SetSelection(engine_->SelStart(), value);
  if (view_) TheView()->ensureCursorVisible();
}

QString TKzCustomRichEdit::SelText() const { return engine_->SelText(); }

void TKzCustomRichEdit::SetSelText(const QString& value) {
  // Undoable when more than one step is kept; the inserted text becomes the selection.
  engine_->ReplaceSelection(value, engine_->UndoLimit() > 1, true);
  if (view_) TheView()->ensureCursorVisible();
}

void TKzCustomRichEdit::ReplaceSelectionFromLines(const QString& text) {
  const int start = engine_->SelStart();
  engine_->ReplaceSelection(text, false, false);
  engine_->SetSelection(start + int(text.size()), 0);
}

int TKzCustomRichEdit::GetSelTextBuf(QChar* buffer, int size) const {
  const QString text = SelText();
  const int n = qBound(0, size, int(text.size()));
  for (int i = 0; i < n; ++i) buffer[i] = text[i];
  return n;
}

TPoint TKzCustomRichEdit::CaretPos() const {
  const int end = engine_->SelStart() + engine_->SelLength();
  const QTextBlock block = engine_->Document().findBlock(end);
  return TPoint(end - block.position(), block.blockNumber());
}

TKzSelectionType TKzCustomRichEdit::SelectionType() const {
  const QString text = SelText();
  const int objects = int(text.count(QChar(kObjectChar)));
  const int chars = int(text.size()) - objects;
  TKzSelectionType type = 0;
  if (chars > 0) type |= stText;
  if (objects > 0) type |= stObject;
  if (chars > 1) type |= stMultiChar;
  if (objects > 1) type |= stMultiObject;
  return type;
}

void TKzCustomRichEdit::SelectAll() { engine_->SetSelection(0, -1); }

void TKzCustomRichEdit::ClearSelection() {
  if (engine_->SelLength() > 0) engine_->ReplaceSelection(QString());
}

void TKzCustomRichEdit::CopyToClipboard() {
  if (engine_->SelLength() == 0) return;
  TRichStreamOptions rtf;
  rtf.Selection = true;
  TRichStreamOptions noObjects = rtf;
  noObjects.NoObjects = true;
  TClipboard& clipboard = Clipboard();
  clipboard.Open();
  clipboard.SetData(cfRtf, engine_->StreamOut(rtf));
  clipboard.SetData(cfRtfNoObjects, engine_->StreamOut(noObjects));
  QString text = engine_->SelText();
  text.replace(QLatin1Char('\r'), QLatin1String("\r\n"));
  text.remove(QChar(kObjectChar));
  clipboard.SetAsText(text);
  clipboard.Close();
  ownsClipboard_ = true;
}

void TKzCustomRichEdit::CutToClipboard() {
  CopyToClipboard();
  ClearSelection();
}

void TKzCustomRichEdit::PasteFromClipboard() {
  if (readOnly_) return;
  TClipboard& clipboard = Clipboard();
  const QByteArray rtf = clipboard.Data(allowObjects_ ? cfRtf : cfRtfNoObjects);
  if (!rtf.isEmpty() && !plainText_) {
    TRichStreamOptions options;
    options.Selection = true;
    try {
      engine_->StreamIn(rtf, options);
      return;
    } catch (const EReadError&) {
      // Damaged rich text on the clipboard: its plain text is pasted instead.
    }
  }
  engine_->ReplaceSelection(clipboard.AsText(), true, false);
}

void TKzCustomRichEdit::Clear() {
  engine_->Clear();
  modified_ = false;
}

int TKzCustomRichEdit::FindText(const QString& text, int start, int length,
                                TSearchTypes options) const {
  const int end = length < 0 ? -1 : start + length;
  return engine_->FindText(text, start, end, options & stMatchCase, options & stWholeWord);
}

bool TKzCustomRichEdit::CanUndo() const { return engine_->CanUndo(); }

void TKzCustomRichEdit::ClearUndo() { engine_->ClearUndo(); }

bool TKzCustomRichEdit::Undo() { return engine_->Undo(); }

int TKzCustomRichEdit::FormatRange(TFormatRange* range, bool render) {
  if (!range) {
    engine_->ClearFormatCache();
    return 0;
  }
  return engine_->FormatRange(*range, render);
}

void TKzCustomRichEdit::SetRect(const TRect& rect) {
  formatRect_ = rect;
  if (!view_) return;
  if (rect.IsEmpty()) {
    TheView()->SetMargins(0, 0, 0, 0);
    return;
  }
  TheView()->SetMargins(rect.Left, rect.Top, qMax(0, bounds_.Width() - rect.Right),
                        qMax(0, bounds_.Height() - rect.Bottom));
}

void TKzCustomRichEdit::PrintDocument(const QString& caption) {
  TPrinter& printer = Printer();
  printer.Title = caption;
  printer.BeginDoc();
  try {
    TCanvas& canvas = *printer.Canvas();
    const int ppi = canvas.PixelsPerInch();
    TRect page;
    if (PrintPageRect.IsEmpty()) {
      page = TRect(0, 0, MulDiv(printer.PageWidth(), 1440, ppi),
                   MulDiv(printer.PageHeight(), 1440, ppi));
    } else {
      page = TRect(MulDiv(PrintPageRect.Left, 1440, ppi), MulDiv(PrintPageRect.Top, 1440, ppi),
                   MulDiv(PrintPageRect.Right, 1440, ppi), MulDiv(PrintPageRect.Bottom, 1440, ppi));
    }
    const int length = engine_->TextLength();
    engine_->ClearFormatCache();
    int next = 0;
    for (;;) {
      TFormatRange range;
      range.Canvas = &canvas;
      range.Target = &canvas;
      range.Rect = page;
      range.PageRect = page;
      range.CpMin = next;
      const int after = engine_->FormatRange(range, true);
      // A line taller than the page would never fit: stop rather than print blank pages.
      if (after >= length || after < 0 || after <= next) break;
      next = after;
      printer.NewPage();
    }
    engine_->ClearFormatCache();
  } catch (...) {
    engine_->ClearFormatCache();
    printer.Abort();
    throw;
  }
  printer.EndDoc();
}

std::unique_ptr<TConversion> TKzCustomRichEdit::CreateConversion() const {
  return conversionClass_ ? conversionClass_() : std::make_unique<TConversion>();
}

void TKzCustomRichEdit::SelectionChanged() {
  if (OnSelectionChange) OnSelectionChange(this);
}

void TKzCustomRichEdit::ResizeRequested(const TRect& rect) {
  if (OnResizeRequest) OnResizeRequest(this, rect);
}

bool TKzCustomRichEdit::ProtectChange(unsigned message, int startPos, int endPos) {
  bool allow = false;
  if (OnProtectChangeEx) {
    OnProtectChangeEx(this, message, 0, 0, startPos, endPos, allow);
  } else if (OnProtectChange) {
    OnProtectChange(this, startPos, endPos, allow);
  }
  return allow;
}

bool TKzCustomRichEdit::SaveClipboard(int numObjects, int numChars) {
  bool save = true;
  if (OnSaveClipboard) OnSaveClipboard(this, numObjects, numChars, save);
  return save;
}

void TKzCustomRichEdit::URLClick(const QString& urlText, TMouseButton button) {
  if (OnURLClick) OnURLClick(this, urlText, button);
}

void TKzCustomRichEdit::DoTextNotFound(const QString& findText) {
  if (OnTextNotFound) OnTextNotFound(this, findText);
}

void TKzCustomRichEdit::CloseFindDialog(QObject* dialog) {
  if (OnCloseFindDialog) OnCloseFindDialog(this, dialog);
}

void TKzCustomRichEdit::LinkMouseDown(int position, TMouseButton button) {
  if (button == mbMiddle) return;
  pressedLink_ = engine_->LinkAt(position);
  pressedButton_ = button;
}

void TKzCustomRichEdit::LinkMouseUp(int position, TMouseButton button) {
  const std::optional<TCharRange> pressed = pressedLink_;
  pressedLink_.reset();
  if (!pressed || button != pressedButton_) return;
  const std::optional<TCharRange> here = engine_->LinkAt(position);
  // Only the release over the link that was pressed counts; the address is never opened here.
  if (here && *here == *pressed) URLClick(engine_->TextRange(pressed->Min, pressed->Max), button);
}

void TKzCustomRichEdit::SetRedraw(bool on) {
  if (!view_) return;
  TheView()->setUpdatesEnabled(on);
  if (on) {
    TheView()->viewport()->update();
    Changed();
  }
}

void TKzCustomRichEdit::Changed() {
  modified_ = true;
  if (OnChange) OnChange(this);
  CheckResize();
}

void TKzCustomRichEdit::CheckResize() {
  if (!OnResizeRequest) return;
  // The height the text needs at the control's width.
  QImage probe(1, 1, QImage::Format_ARGB32);
  TImageCanvas canvas(&probe);
  TFormatRange range;
  range.Canvas = &canvas;
  range.Rect =
      TRect(0, 0, MulDiv(qMax(1, bounds_.Width()), 1440, canvas.PixelsPerInch()), 1440 * 1000);
  engine_->FormatRange(range, false);
  const TRect wanted(bounds_.Left, bounds_.Top, bounds_.Right,
                     bounds_.Top + MulDiv(range.Rect.Bottom, canvas.PixelsPerInch(), 1440));
  if (wanted == lastRequest_) return;
  lastRequest_ = wanted;
  ResizeRequested(wanted);
}

}  // namespace quarnel
