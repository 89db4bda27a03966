#include "designer/syntax_memo.h"

#include <QApplication>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>

#include "designer/syntax_memo_search.h"
#include "platform/ui/clipboard.h"

namespace quarnel {

namespace {

const QString kPascalKeywords = QStringLiteral(
    "and,array,begin,case,const,div,do,downto,else,end,except,finally,for,function,if,in,is,mod,"
    "nil,not,of,or,procedure,program,repeat,shl,shr,string,then,to,try,until,uses,var,while,with,"
    "xor");
const QString kCppKeywords = QStringLiteral(
    "bool,break,case,char,continue,define,default,delete,do,double,else,except,finally,float,for,"
    "if,include,int,is,new,return,string,switch,try,variant,void,while");
const QString kSqlKeywords = QStringLiteral(
    "active,after,all,alter,and,any,as,asc,ascending,at,auto,base_name,before,begin,between,by,"
    "cache,cast,check,column,commit,committed,computed,conditional,constraint,containing,count,"
    "create,current,cursor,database,debug,declare,default,delete,desc,descending,distinct,do,"
    "domain,drop,else,end,entry_point,escape,exception,execute,exists,exit,external,extract,"
    "filter,for,foreign,from,full,function,generator,grant,group,having,if,in,inactive,index,"
    "inner,insert,into,is,isolation,join,key,left,level,like,merge,names,no,not,null,of,on,only,"
    "or,order,outer,parameter,password,plan,position,primary,privileges,procedure,protected,read,"
    "retain,returns,revoke,right,rollback,schema,select,set,shadow,shared,snapshot,some,suspend,"
    "table,then,to,transaction,trigger,uncommitted,union,unique,update,user,using,view,wait,when,"
    "where,while,with,work");

bool IsAsciiLetter(QChar c) {
  const ushort u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
bool IsWordChar(QChar c) {
  const ushort u = c.unicode();
  return IsAsciiLetter(c) || (u >= '0' && u <= '9') || u == '_';
}
bool IsBlank(QChar c) { return c.unicode() <= 32; }

// Length without trailing blanks and control characters.
int TrimmedLength(const QString& s) {
  int n = static_cast<int>(s.size());
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return n;
}

// Inserted texts may come from the system clipboard with bare line feeds.
QString WithCrLf(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

// Shifted digits on a US layout, for Ctrl+Shift+digit.
int DigitOfKey(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey - Qt::Key_0;
  static const QString shifted = QStringLiteral(")!@#$%^&*(");
  if (qtKey > 0 && qtKey < 0x80) return static_cast<int>(shifted.indexOf(QChar(qtKey)));
  return -1;
}

int FirstNonBlankColumn(const QString& line) {
  for (int i = 0; i < line.size(); ++i) {
    if (line[i] != QLatin1Char(' ')) return i + 1;
  }
  return 0;  // blank line
}

void SetStyleFont(TFont& f, const QString& name, int size, TFontStyles style, TColor color) {
  f.SetName(name);
  f.SetSize(size);
  f.SetStyle(style);
  f.SetColor(color);
}

}  // namespace

TjqSyntaxMemo::TjqSyntaxMemo(TComponent* owner, QWidget* parent)
    : TCustomControl(owner, parent ? parent : dynamic_cast<QWidget*>(owner)) {
  LineScroller = new QScrollBar(Qt::Vertical, this);
  LineScroller->setFocusPolicy(Qt::NoFocus);
  LineScroller->hide();
  connect(LineScroller, &QScrollBar::valueChanged, this,
          [this](int value) { GuardEvent([&] { ScrollBarChanged(value); }); });
  textAttr_.SetColor(clWindowText);
  commentAttr_.SetColor(clNavy);
  commentAttr_.SetStyle(fsItalic);
  keywordAttr_.SetColor(clWindowText);
  keywordAttr_.SetStyle(fsBold);
  stringAttr_.SetColor(clNavy);
  TextLines.Add(QString());
  TextLines.OnChange = [this](TObject* sender) { LinesChanged(sender); };
  BookmarkLines.fill(-1);
  EditMenu = new QMenu(this);
  EditMenu->addAction(QStringLiteral("Cut"), this,
                      [this] { GuardEvent([&] { CutToClipboard(); }); });
  EditMenu->addAction(QStringLiteral("Copy"), this,
                      [this] { GuardEvent([&] { CopyToClipboard(); }); });
  EditMenu->addAction(QStringLiteral("Paste"), this,
                      [this] { GuardEvent([&] { PasteFromClipboard(); }); });
  setCursor(Qt::IBeamCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAcceptDrops(true);
  SetSyntaxType(stPascal);
  Font().SetName(QStringLiteral("Courier New"));
  Font().SetSize(10);
  SetBounds(Left(), Top(), 200, 200);
  if (Parent()) ParentChanged();
}

TjqSyntaxMemo::~TjqSyntaxMemo() { TextLines.OnChange = nullptr; }

// ---- text access

TStrings& TjqSyntaxMemo::GetLines() {
  TextLines.BeginUpdate();
  for (int i = 0; i < TextLines.Count(); ++i) {
    const QString& s = TextLines.Get(i);
    const int n = TrimmedLength(s);
    if (n != s.size()) TextLines.Put(i, s.left(n));
  }
  // The trimming is not a change from outside.
  LinesHandedOut = false;
  TextLines.EndUpdate();
  LinesHandedOut = true;
  return TextLines;
}

void TjqSyntaxMemo::SetLines(const TStrings& lines) {
  LinesHandedOut = true;
  TextLines.Assign(lines);
}

void TjqSyntaxMemo::SetLines(const QStringList& lines) {
  TStringList list;
  list.AddStrings(lines);
  SetLines(list);
}

QString TjqSyntaxMemo::Text() const {
  QString s;
  for (int i = 0; i < TextLines.Count(); ++i) {
    s += TextLines.Get(i);
    s += QStringLiteral("\r\n");
  }
  return s;
}

void TjqSyntaxMemo::LinesChanged(TObject*) {
  if (!LinesHandedOut) return;
  LinesHandedOut = false;
  if (TextLines.Count() == 0) {
    TextLines.Add(QString());
  }
  undo_.clear();
  ResetView();
}

void TjqSyntaxMemo::ResetView() {
  RefreshText();
  caret_ = TPoint(1, 1);
  ScrollOffset = TPoint(0, 0);
  SelFrom = SelTo = TPoint(0, 0);
  PlaceCaret();
  SyncScrollBar();
}

// Rebuilds the lines from one string (every line followed by CR LF) without resetting the view.
void TjqSyntaxMemo::SetText(const QString& text) {
  LinesHandedOut = false;
  QStringList parts = text.split(QStringLiteral("\r\n"));
  if (parts.size() > 1 && parts.back().isEmpty()) parts.removeLast();
  TextLines.BeginUpdate();
  TextLines.Clear();
  TextLines.AddStrings(parts);
  if (TextLines.Count() == 0) TextLines.Add(QString());
  TextLines.EndUpdate();
}

QString TjqSyntaxMemo::LineText(int line) const {
  if (line < 1 || line > TextLines.Count()) return QString();
  const QString& s = TextLines.Get(line - 1);
  return s.left(TrimmedLength(s));
}

int TjqSyntaxMemo::LineLength(int line) const {
  if (line < 1 || line > TextLines.Count()) return 0;
  return TrimmedLength(TextLines.Get(line - 1));
}

int TjqSyntaxMemo::OffsetOf(int column, int line) const {
  int offset = 0;
  const int n = std::min(line - 1, TextLines.Count());
  for (int i = 0; i < n; ++i) offset += static_cast<int>(TextLines.Get(i).size()) + 2;
  return offset + column;
}

TPoint TjqSyntaxMemo::PositionOf(int offset) const {
  int prefix = 0;
  const int count = TextLines.Count();
  for (int i = 0; i < count; ++i) {
    const int len = static_cast<int>(TextLines.Get(i).size());
    const int col = offset - prefix;
    if (col <= len + 1) return TPoint(std::max(col, 0), i + 1);
    if (col == len + 2) {
      // On the line feed: the start of the next line, when one follows.
      return i + 1 < count ? TPoint(0, i + 2) : TPoint(col, i + 1);
    }
    prefix += len + 2;
  }
  return TPoint(offset - prefix, std::max(count, 1));
}

// ---- properties

void TjqSyntaxMemo::SetSyntaxType(TSyntaxType type) {
  syntaxType_ = type;
  switch (type) {
    case stPascal:
      KeywordList = kPascalKeywords;
      break;
    case stCpp:
      KeywordList = kCppKeywords;
      break;
    case stSQL:
      KeywordList = kSqlKeywords;
      break;
    case stText:
      KeywordList.clear();
      break;
  }
  keywordsBracketed_ = false;
  RefreshText();
}

void TjqSyntaxMemo::SetShowGutter(bool value) {
  GutterPixels = value ? 20 : 0;
  UpdateMetrics();
}

void TjqSyntaxMemo::SetShowFooter(bool value) {
  FooterPixels = value ? 20 : 0;
  UpdateMetrics();
}

void TjqSyntaxMemo::SetKeywordAttr(const TFont& font) {
  keywordAttr_.Assign(font);
  RestyleFonts();
}
void TjqSyntaxMemo::SetStringAttr(const TFont& font) {
  stringAttr_.Assign(font);
  RestyleFonts();
}
void TjqSyntaxMemo::SetTextAttr(const TFont& font) {
  textAttr_.Assign(font);
  RestyleFonts();
}
void TjqSyntaxMemo::SetCommentAttr(const TFont& font) {
  commentAttr_.Assign(font);
  RestyleFonts();
}

void TjqSyntaxMemo::RestyleFonts() {
  for (TFont* f : {&textAttr_, &commentAttr_, &keywordAttr_, &stringAttr_}) {
    f->SetName(Font().Name());
    f->SetSize(Font().Size());
  }
  RefreshText();
}

void TjqSyntaxMemo::SetFont(const TFont& font) { Font().Assign(font); }

void TjqSyntaxMemo::FontChanged() {
  RestyleFonts();
  QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
  TImageCanvas canvas(&probe);
  canvas.Font().Assign(Font());
  canvas.Font().SetStyle(fsBold);
  // At least one pixel, so that no font can make the visible-cell count divide by zero.
  CellHeight = std::max(1, canvas.TextHeight(QStringLiteral("Wg")));
  CellWidth = std::max(1, canvas.TextWidth(QStringLiteral("W")));
  FixedPitch = Font().Name().toUpper().contains(QStringLiteral("COURIER NEW"));
  UpdateMetrics();
}

void TjqSyntaxMemo::ParentChanged() {
  if (!Parent()) return;
  GutterPixels = 20;
  FooterPixels = 20;
  Color = clWindow;
  setFocusPolicy(Qt::StrongFocus);
  UpdateMetrics();
}

void TjqSyntaxMemo::Resized() { UpdateMetrics(); }

TRect TjqSyntaxMemo::ClientRect() const {
  if (LineScroller && !LineScroller->isHidden()) {
    return TRect(0, 0, Width() - LineScroller->width() - 4, Height());
  }
  return TRect(0, 0, Width(), Height());
}

void TjqSyntaxMemo::UpdateMetrics() {
  const TRect client = ClientRect();
  VisibleCells = TPoint(std::max(0, (client.Right - GutterPixels) / CellWidth),
                        std::max(0, (Height() - FooterPixels) / CellHeight));
  LineScroller->setGeometry(Width() - LineScroller->sizeHint().width() - 4, 0,
                            LineScroller->sizeHint().width(), std::max(0, Height() - 4));
  SyncScrollBar();
  Invalidate();
}

// ---- scrolling and caret

void TjqSyntaxMemo::SyncScrollBar() {
  if (SyncingScroll) return;
  SyncingScroll = true;
  const bool wasHidden = LineScroller->isHidden();
  const int max = TextLines.Count();
  LineScroller->setSingleStep(1);
  const bool show = VisibleCells.y() < max;
  if (show) {
    LineScroller->setRange(0, std::max(0, max - VisibleCells.y()));
    LineScroller->setPageStep(std::max(1, VisibleCells.y()));
    LineScroller->setValue(ScrollOffset.y());
  }
  LineScroller->setVisible(show);
  SyncingScroll = false;
  // The client width changes with the bar.
  if (wasHidden == show) {
    const TRect client = ClientRect();
    VisibleCells.setX(std::max(0, (client.Right - GutterPixels) / CellWidth));
  }
}

void TjqSyntaxMemo::ScrollBarChanged(int value) {
  if (SyncingScroll) return;
  ScrollOffset.setY(std::min(value, TextLines.Count()));
  PlaceCaret();
  Invalidate();
}

void TjqSyntaxMemo::MoveCaret(int column, int line) {
  if (!notice_.isEmpty()) {
    notice_.clear();
    Invalidate();
  }
  column = std::max(1, std::min(column, LineLimit));
  line = std::max(1, std::min(line, TextLines.Count()));
  caret_ = TPoint(column, line);
  if (VisibleCells.x() <= 0 || VisibleCells.y() <= 0) return;
  if (ScrollOffset.y() >= TextLines.Count()) ScrollOffset.setY(TextLines.Count() - 1);
  bool scrolled = false;
  // Both directions are adjusted in the same move.
  if (column > ScrollOffset.x() + VisibleCells.x()) {
    ScrollOffset.setX(column - VisibleCells.x());
    scrolled = true;
  } else if (column <= ScrollOffset.x()) {
    ScrollOffset.setX(column - 1);
    scrolled = true;
  }
  if (line > ScrollOffset.y() + VisibleCells.y()) {
    ScrollOffset.setY(line - VisibleCells.y());
    scrolled = true;
  } else if (line <= ScrollOffset.y()) {
    ScrollOffset.setY(line - 1);
    scrolled = true;
  }
  if (scrolled) Invalidate();
  PlaceCaret();
  SyncScrollBar();
}

void TjqSyntaxMemo::PlaceCaret() {
  // The caret and the footer are drawn with the rest of the picture.
  Invalidate();
}

void TjqSyntaxMemo::ShowNotice(const QString& text) {
  notice_ = text;
  Invalidate();
}

// ---- editing

void TjqSyntaxMemo::SaveSnapshot() {
  // Edits of the memo itself never reset the view.
  LinesHandedOut = false;
  undo_.push_back(Snapshot{caret_, Text()});
  while (static_cast<int>(undo_.size()) > UndoLimit) undo_.pop_front();
}

void TjqSyntaxMemo::Undo() {
  if (undo_.empty()) return;
  Snapshot snapshot = std::move(undo_.back());
  undo_.pop_back();
  SetText(snapshot.text);
  SelFrom = SelTo = TPoint(0, 0);
  MoveCaret(snapshot.caret.x(), snapshot.caret.y());
  RefreshText();
}

void TjqSyntaxMemo::MoveBookmarks(int afterLineIndex, int delta) {
  if (delta == 0) return;
  for (int& b : BookmarkLines) {
    if (b > afterLineIndex) b = std::max(0, b + delta);
  }
}

void TjqSyntaxMemo::ReplaceSelection(const QString& text) {
  if (readOnly_) return;
  SaveSnapshot();
  TPoint from = caret_, to = caret_;
  if (HasSelection()) {
    from = SelFrom;
    to = SelTo;
    if (from.y() * LineLimit + from.x() > to.y() * LineLimit + to.x()) std::swap(from, to);
  }
  from.setY(std::clamp(from.y(), 1, TextLines.Count()));
  to.setY(std::clamp(to.y(), 1, TextLines.Count()));
  // Padding so the start column exists.
  const QString& startLine = TextLines.Get(from.y() - 1);
  if (from.x() - 1 > startLine.size()) {
    LinesHandedOut = false;
    TextLines.Put(from.y() - 1, startLine + QString(from.x() - 1 - startLine.size(), ' '));
  }
  // The exclusive end stops right after the line's text.
  if (to.x() > LineLength(to.y()) + 1) to.setX(LineLength(to.y()) + 1);
  const int startOffset = OffsetOf(from.x(), from.y());
  const int endOffset = std::max(startOffset, OffsetOf(to.x(), to.y()));
  const QString inserted = WithCrLf(text);
  QString whole = Text();
  whole.remove(startOffset - 1, endOffset - startOffset);
  whole.insert(startOffset - 1, inserted);
  const int oldLine = caret_.y();
  SetText(whole);
  const TPoint after = PositionOf(startOffset + static_cast<int>(inserted.size()));
  MoveBookmarks(oldLine - 1, after.y() - oldLine);
  SelFrom = SelTo = TPoint(0, 0);
  MoveCaret(after.x(), after.y());
  RefreshText();
}

QString TjqSyntaxMemo::SelectedText() const {
  if (!HasSelection()) return QString();
  TPoint from = SelFrom, to = SelTo;
  if (from.y() * LineLimit + from.x() > to.y() * LineLimit + to.x()) std::swap(from, to);
  if (from.x() > LineLength(from.y())) from = TPoint(1, from.y() + 1);
  int lastColumn = to.x() - 1;
  if (lastColumn > LineLength(to.y())) lastColumn = LineLength(to.y());
  const QString whole = Text();
  const int a = OffsetOf(from.x(), from.y());
  const int b = OffsetOf(lastColumn, to.y());
  if (b < a) return QString();
  return whole.mid(a - 1, b - a + 1);
}

void TjqSyntaxMemo::SelectAll() {
  SelFrom = TPoint(1, 1);
  SelTo = TPoint(LineLength(TextLines.Count()) + 1, TextLines.Count());
  Invalidate();
}

void TjqSyntaxMemo::CopyToClipboard() {
  if (HasSelection()) Clipboard().SetAsText(SelectedText());
}

void TjqSyntaxMemo::CutToClipboard() {
  if (readOnly_ || !HasSelection()) return;
  CopyToClipboard();
  DeleteForward();
}

void TjqSyntaxMemo::PasteFromClipboard() {
  if (readOnly_) return;
  ReplaceSelection(Clipboard().AsText());
}

void TjqSyntaxMemo::SmartTab() {
  if (readOnly_) return;
  QString blanks;
  const int column = caret_.x();
  for (int line = caret_.y() - 1; line >= 1; --line) {
    const QString text = LineText(line);
    if (text.size() < column) continue;
    int i = column - 1;  // 0-based index of the caret column
    if (text[i] == QLatin1Char(' ')) {
      while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    } else {
      while (i < text.size() && text[i] != QLatin1Char(' ')) ++i;
      while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    }
    blanks = QString(i + 1 - column, QLatin1Char(' '));
    break;
  }
  ReplaceSelection(blanks);
}

void TjqSyntaxMemo::BreakLine() {
  if (readOnly_) return;
  // One undo step for the whole Enter: a selection goes first, then the split and indentation.
  SaveSnapshot();
  const Snapshot before = undo_.back();
  if (HasSelection()) {
    ReplaceSelection(QString());
    undo_.pop_back();
  }
  const int line = caret_.y();
  const int column = caret_.x();
  QString text = TextLines.Get(line - 1);
  const QString head = text.left(column - 1);
  const QString tail = column - 1 < text.size() ? text.mid(column - 1) : QString();
  LinesHandedOut = false;
  TextLines.BeginUpdate();
  TextLines.Put(line - 1, head);
  TextLines.Insert(line, tail);
  TextLines.EndUpdate();
  const int above = FirstNonBlankColumn(LineText(line));
  const int indent = above > 0 ? above : column;
  MoveBookmarks(line - 1, 1);
  SelFrom = SelTo = TPoint(0, 0);
  caret_ = TPoint(1, line + 1);
  ReplaceSelection(QString(indent - 1, QLatin1Char(' ')));
  undo_.pop_back();
  undo_.back() = before;
}

void TjqSyntaxMemo::DeleteForward() {
  if (readOnly_) return;
  ShowNotice(QString());
  if (HasSelection()) {
    ReplaceSelection(QString());
    return;
  }
  SaveSnapshot();
  const int line = caret_.y();
  const int column = caret_.x();
  QString text = TextLines.Get(line - 1);
  const int length = TrimmedLength(text);
  if (column > length) {
    if (line < TextLines.Count()) {
      text = text.left(length);
      text += QString(column - 1 - length, QLatin1Char(' '));
      text += TextLines.Get(line);
      TextLines.BeginUpdate();
      TextLines.Put(line - 1, text);
      TextLines.Delete(line);
      TextLines.EndUpdate();
      MoveBookmarks(line, -1);
    }
  } else {
    text.remove(column - 1, 1);
    TextLines.Put(line - 1, text);
  }
  SyncScrollBar();
  RefreshText();
}

void TjqSyntaxMemo::DeleteBack() {
  if (readOnly_) return;
  ShowNotice(QString());
  if (HasSelection()) {
    ReplaceSelection(QString());
    return;
  }
  const int line = caret_.y();
  const int column = caret_.x();
  const QString text = LineText(line);
  if (column > 1) {
    const int first = FirstNonBlankColumn(text);
    if (first == 0 || first == column) {
      OutdentBack();
      return;
    }
    SaveSnapshot();
    if (column - 1 <= text.size()) {
      QString raw = TextLines.Get(line - 1);
      raw.remove(column - 2, 1);
      TextLines.Put(line - 1, raw);
    }
    MoveCaret(column - 1, line);
    RefreshText();
  } else if (line > 1) {
    SaveSnapshot();
    MoveBookmarks(line - 1, -1);
    const QString above = LineText(line - 1);
    TextLines.BeginUpdate();
    TextLines.Put(line - 2, above + TextLines.Get(line - 1));
    TextLines.Delete(line - 1);
    TextLines.EndUpdate();
    MoveCaret(static_cast<int>(above.size()) + 1, line - 1);
    SyncScrollBar();
    RefreshText();
  }
}

void TjqSyntaxMemo::OutdentBack() {
  if (readOnly_) return;
  const int column = caret_.x();
  const int line = caret_.y();
  int target = 0;
  for (int l = line - 1; l >= 1; --l) {
    const int first = FirstNonBlankColumn(LineText(l));
    if (first > 0 && first < column) {
      target = first;
      break;
    }
  }
  if (target == 0) {
    if (line == 1) {
      target = column - 1;
    } else {
      const int first = FirstNonBlankColumn(LineText(1));
      target = first > 0 ? first : 1;
    }
  }
  // A target at or right of the caret deletes nothing.
  if (target >= column) return;
  SelFrom = TPoint(target, line);
  SelTo = TPoint(column, line);
  ReplaceSelection(QString());
}

void TjqSyntaxMemo::ShiftBlock(bool indent) {
  if (readOnly_ || !HasSelection()) return;
  SaveSnapshot();
  TPoint from = SelFrom, to = SelTo;
  if (from.y() * LineLimit + from.x() > to.y() * LineLimit + to.x()) std::swap(from, to);
  const int first = from.y();
  int last = to.y();
  if (to.x() == 1 && last > first) --last;
  last = std::min(last, TextLines.Count());
  TextLines.BeginUpdate();
  if (indent) {
    for (int l = first; l <= last; ++l)
      TextLines.Put(l - 1, QStringLiteral("  ") + TextLines.Get(l - 1));
  } else {
    int n = 2;
    for (int l = first; l <= last; ++l) {
      const int lead = FirstNonBlankColumn(LineText(l));
      if (lead > 0) n = std::min(n, lead - 1);
    }
    for (int l = first; l <= last; ++l) {
      if (FirstNonBlankColumn(LineText(l)) > 0) TextLines.Put(l - 1, TextLines.Get(l - 1).mid(n));
    }
  }
  TextLines.EndUpdate();
  RefreshText();
}

void TjqSyntaxMemo::DeleteLine() {
  if (readOnly_) return;
  SaveSnapshot();
  const int line = caret_.y();
  if (line < TextLines.Count()) {
    TextLines.Delete(line - 1);
    MoveBookmarks(line - 1, -1);
  } else {
    TextLines.Put(line - 1, QString());
    MoveCaret(1, line);
  }
  SyncScrollBar();
  RefreshText();
}

void TjqSyntaxMemo::WordLeft() {
  const QString whole = Text();
  int col = std::min(caret_.x(), LineLength(caret_.y()) + 1);
  int i = OffsetOf(col, caret_.y()) - 2;  // 0-based index of the character before the caret
  while (i >= 0 && !IsWordChar(whole[i]) && whole[i] != QLatin1Char('\n')) --i;
  if (i >= 0 && whole[i] == QLatin1Char('\n') && col > 1) {
    // Stopped at the line break: the caret goes to the start of its line.
    MoveCaret(1, caret_.y());
    return;
  }
  if (i >= 0 && whole[i] == QLatin1Char('\n')) {
    // From the start of a line: the end of the previous line.
    const TPoint p = PositionOf(i - 1 + 1);
    MoveCaret(p.x(), p.y());
    return;
  }
  while (i >= 0 && IsWordChar(whole[i])) --i;
  const TPoint p = PositionOf(i + 2);
  MoveCaret(p.x(), p.y());
}

void TjqSyntaxMemo::WordRight() {
  const QString whole = Text();
  int i;
  if (caret_.x() > LineLength(caret_.y())) {
    if (caret_.y() >= TextLines.Count()) return;
    i = OffsetOf(1, caret_.y() + 1) - 1;
  } else {
    i = OffsetOf(caret_.x(), caret_.y()) - 1;
  }
  const int n = static_cast<int>(whole.size());
  while (i < n && IsWordChar(whole[i])) ++i;
  while (i < n && !IsWordChar(whole[i]) && whole[i] != QLatin1Char('\r')) ++i;
  const TPoint p = PositionOf(i + 1);
  MoveCaret(p.x(), p.y());
}

void TjqSyntaxMemo::PageUp() {
  const int visible = VisibleCells.y();
  const int top = ScrollOffset.y();
  if (top > visible) {
    ScrollOffset.setY(top - (visible - 1));
    caret_.setY(caret_.y() - (visible - 1));
  } else if (top == 0) {
    caret_.setY(1);
  } else {
    caret_.setY(caret_.y() - top);
    ScrollOffset.setY(0);
  }
  MoveCaret(caret_.x(), caret_.y());
  Invalidate();
}

void TjqSyntaxMemo::PageDown() {
  const int visible = VisibleCells.y();
  const int top = ScrollOffset.y();
  const int count = TextLines.Count();
  if (top + visible < count) {
    const int step = std::max(1, visible - 1);
    ScrollOffset.setY(top + step);
    caret_.setY(caret_.y() + step);
  } else {
    caret_.setY(count);
    ScrollOffset.setY(count - 1);
  }
  MoveCaret(caret_.x(), caret_.y());
  Invalidate();
}

int TjqSyntaxMemo::BookmarkOf(int lineIndex) const {
  for (int n = 0; n < 10; ++n) {
    if (BookmarkLines[n] == lineIndex) return n;
  }
  return -1;
}

void TjqSyntaxMemo::ToggleBookmark(int n) {
  const int index = caret_.y() - 1;
  const int current = BookmarkOf(index);
  if (current < 0) {
    BookmarkLines[n] = index;
  } else if (current == n) {
    BookmarkLines[n] = -1;
  } else {
    return;
  }
  Invalidate();
}

void TjqSyntaxMemo::GotoBookmark(int n) {
  if (BookmarkLines[n] >= 0) MoveCaret(1, BookmarkLines[n] + 1);
}

void TjqSyntaxMemo::FindNext(const QString& text) {
  for (int line = caret_.y() + 1; line <= TextLines.Count(); ++line) {
    const int at = static_cast<int>(TextLines.Get(line - 1).indexOf(text, 0, Qt::CaseInsensitive));
    if (!text.isEmpty() && at >= 0) {
      MoveCaret(at + 1, line);
      return;
    }
  }
  ShowNotice(QStringLiteral("Text \"") + text + QStringLiteral("\" not found."));
}

// ---- keys

bool TjqSyntaxMemo::focusNextPrevChild(bool) { return false; }

bool TjqSyntaxMemo::event(QEvent* e) {
  if (e->type() == QEvent::ShortcutOverride) {
    // Arrow keys, Tab and the editing chords belong to the memo, not to window shortcuts.
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_Escape) {
      e->accept();
      return true;
    }
  }
  return TCustomControl::event(e);
}

void TjqSyntaxMemo::keyPressEvent(QKeyEvent* e) {
  bool handled = false;
  GuardEvent([&] {
    LinesHandedOut = false;
    // A handler takes a key by setting its code to 0; a key without a code still types.
    const quint16 pressed = VirtualKeyOf(*e);
    quint16 key = pressed;
    const TShiftState shift = ShiftStateOf(*e);
    if (OnKeyDown && pressed != 0) OnKeyDown(this, key, shift);
    if (pressed != 0 && key == 0) {
      handled = true;
      return;
    }
    const int digit = DigitOfKey(e->key());
    if ((shift & ssCtrl) && (shift & ssShift) && !(shift & ssAlt) && digit >= 0) {
      ToggleBookmark(digit);
      handled = true;
      return;
    }
    PrevCaretPos = caret_;
    if (pressed != 0) KeyDown(key, shift);
    if (pressed != 0 && key == 0) {
      handled = true;
      return;
    }
    // Character input.
    const bool ctrl = (shift & ssCtrl) && !(shift & ssAlt);
    if (ctrl) {
      switch (e->key()) {
        case Qt::Key_C:
          CopyToClipboard();
          handled = true;
          return;
        case Qt::Key_V:
          PasteFromClipboard();
          handled = true;
          return;
        case Qt::Key_X:
          CutToClipboard();
          handled = true;
          return;
        case Qt::Key_Z:
          Undo();
          handled = true;
          return;
        case Qt::Key_I:
          if (HasSelection()) ShiftBlock(true);
          handled = true;
          return;
        case Qt::Key_U:
          if (HasSelection()) ShiftBlock(false);
          handled = true;
          return;
        default:
          return;
      }
    }
    const QString text = e->text();
    if (text.isEmpty()) return;
    for (QChar c : text) {
      if (c.unicode() < 32 || c.unicode() == 127) return;
    }
    ReplaceSelection(text);
    handled = true;
  });
  if (handled) {
    e->accept();
  } else {
    e->ignore();
  }
}

void TjqSyntaxMemo::ExtendSelection(bool shift) {
  if (shift) {
    if (!HasSelection()) SelFrom = PrevCaretPos;
    SelTo = caret_;
  } else {
    SelFrom = SelTo = TPoint(0, 0);
  }
  Invalidate();
}

void TjqSyntaxMemo::KeyDown(quint16& key, TShiftState shift) {
  const bool ctrl = shift & ssCtrl;
  const bool sh = shift & ssShift;
  const bool alt = shift & ssAlt;
  switch (key) {
    case VK_BACK:
      DeleteBack();
      break;
    case VK_DELETE:
      if (sh) {
        CutToClipboard();
      } else {
        DeleteForward();
      }
      break;
    case VK_TAB:
      if (ctrl || alt) return;
      SmartTab();
      break;
    case VK_RETURN:
      if (!(shift & (ssCtrl | ssShift | ssAlt))) {
        BreakLine();
      } else {
        return;  // the form may use it
      }
      break;
    case VK_PRIOR:
      PageUp();
      break;
    case VK_NEXT:
      PageDown();
      break;
    case VK_HOME:
      MoveCaret(1, ctrl ? 1 : caret_.y());
      break;
    case VK_END:
      if (ctrl) {
        MoveCaret(LineLength(TextLines.Count()) + 1, TextLines.Count());
      } else {
        MoveCaret(LineLength(caret_.y()) + 1, caret_.y());
      }
      break;
    case VK_LEFT:
      if (ctrl) {
        WordLeft();
      } else {
        MoveCaret(caret_.x() - 1, caret_.y());
      }
      break;
    case VK_RIGHT:
      if (ctrl) {
        WordRight();
      } else {
        MoveCaret(caret_.x() + 1, caret_.y());
      }
      break;
    case VK_UP:
      MoveCaret(caret_.x(), caret_.y() - 1);
      break;
    case VK_DOWN:
      MoveCaret(caret_.x(), caret_.y() + 1);
      break;
    case VK_INSERT:
      if (ctrl) {
        CopyToClipboard();
      } else if (sh) {
        PasteFromClipboard();
      } else {
        return;
      }
      break;
    case VK_F3:
      FindNext(LastFindText);
      break;
    default:
      if (ctrl && !sh && !alt) {
        if (key == 'A') {
          SelectAll();
        } else if (key == 'F') {
          QString text;
          bool ok = false;
          if (OnAskFindText) {
            ok = OnAskFindText(text);
          } else {
            TSynMemoSearch dialog(nullptr, this);
            ok = dialog.ShowModal() == mrOk;
            text = dialog.Edit1->text();
          }
          if (ok) FindNext(text);
          LastFindText = text;
        } else if (key == 'Y') {
          DeleteLine();
        } else if (key >= '0' && key <= '9') {
          GotoBookmark(key - '0');
        } else {
          return;
        }
        key = 0;
      }
      return;
  }
  if (key >= VK_PRIOR && key <= VK_DOWN) ExtendSelection(sh);
  key = 0;
}

// ---- mouse, wheel, drop

TPoint TjqSyntaxMemo::CellAt(int x, int y) const {
  return TPoint((x - GutterPixels) / CellWidth + ScrollOffset.x() + 1,
                y / CellHeight + ScrollOffset.y() + 1);
}

void TjqSyntaxMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  // The press that comes with a double click would undo the word selection.
  if (shift & ssDouble) return;
  if (SkipMouseDown) {
    SkipMouseDown = false;
    return;
  }
  if (button == mbRight) {
    EditMenu->popup(mapToGlobal(QPoint(x, y)));
    return;
  }
  setFocus(Qt::MouseFocusReason);
  MouseSelecting = true;
  const TPoint cell = CellAt(x, y);
  MoveCaret(cell.x(), cell.y());
  SelFrom = SelTo = TPoint(0, 0);
  Invalidate();
}

void TjqSyntaxMemo::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (!MouseSelecting) return;
  PrevCaretPos = caret_;
  const TPoint cell = CellAt(x, y);
  MoveCaret(cell.x(), cell.y());
  if (!HasSelection()) SelFrom = PrevCaretPos;
  SelTo = caret_;
  Invalidate();
}

void TjqSyntaxMemo::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  MouseSelecting = false;
}

void TjqSyntaxMemo::DblClick() {
  TCustomControl::DblClick();
  MouseSelecting = false;
  WordLeft();
  const QString text = LineText(caret_.y());
  int end = caret_.x();
  while (end - 1 < text.size() && IsWordChar(text[end - 1])) ++end;
  SelFrom = caret_;
  SelTo = TPoint(end, caret_.y());
  Invalidate();
}

void TjqSyntaxMemo::wheelEvent(QWheelEvent* e) {
  const int notches = e->angleDelta().y() / 120;
  if (notches != 0 && !LineScroller->isHidden()) {
    LineScroller->setValue(LineScroller->value() - notches * LineScroller->singleStep());
  }
  e->accept();
}

namespace {

constexpr char kItemListMime[] = "application/x-qabstractitemmodeldatalist";

// A node dragged from a tree: from a tree of this program, or from elsewhere when the data is
// an item list (other widgets of this program drop nothing here).
bool IsTreeNodeDrag(const QDropEvent& e) {
  QObject* source = e.source();
  if (qobject_cast<QTreeWidget*>(source)) return true;
  return source == nullptr && e.mimeData() &&
         e.mimeData()->hasFormat(QString::fromLatin1(kItemListMime));
}

// The display text of the first item in the dragged item list.
QString DraggedNodeText(const QMimeData& data) {
  QByteArray encoded = data.data(QString::fromLatin1(kItemListMime));
  QDataStream stream(&encoded, QIODevice::ReadOnly);
  while (!stream.atEnd()) {
    int row = 0, column = 0;
    QMap<int, QVariant> roles;
    stream >> row >> column >> roles;
    if (stream.status() != QDataStream::Ok) break;
    if (column == 0) return roles.value(Qt::DisplayRole).toString();
  }
  return QString();
}

}  // namespace

void TjqSyntaxMemo::dragEnterEvent(QDragEnterEvent* e) {
  if (IsTreeNodeDrag(*e)) e->acceptProposedAction();
}

void TjqSyntaxMemo::dragMoveEvent(QDragMoveEvent* e) {
  if (IsTreeNodeDrag(*e)) e->acceptProposedAction();
}

void TjqSyntaxMemo::dropEvent(QDropEvent* e) {
  if (!IsTreeNodeDrag(*e)) return;
  auto* tree = qobject_cast<QTreeWidget*>(e->source());
  const QString text = tree && tree->currentItem() ? tree->currentItem()->text(0)
                       : e->mimeData()             ? DraggedNodeText(*e->mimeData())
                                                   : QString();
  if (text.isEmpty()) return;
  GuardEvent([&] {
    const QPoint p = e->position().toPoint();
    const TPoint cell = CellAt(p.x(), p.y());
    MoveCaret(cell.x(), cell.y());
    SelFrom = SelTo = TPoint(0, 0);
    ReplaceSelection(text);
  });
  e->acceptProposedAction();
}

void TjqSyntaxMemo::focusInEvent(QFocusEvent* e) {
  hasFocus_ = true;
  Invalidate();
  TCustomControl::focusInEvent(e);
}

void TjqSyntaxMemo::focusOutEvent(QFocusEvent* e) {
  hasFocus_ = false;
  Invalidate();
  TCustomControl::focusOutEvent(e);
}

// ---- highlighting

void TjqSyntaxMemo::RefreshText() {
  ComputeStyles();
  Invalidate();
}

int TjqSyntaxMemo::SkipToTokenStart(const QString& text, int pos, QString& styles) const {
  const int n = static_cast<int>(text.size());
  while (pos <= n) {
    const QChar c = text[pos - 1];
    const ushort u = c.unicode();
    if (u == '"' || u == '\'' || u == '(' || u == '-' || u == '/' || u == '{' || u == '_' ||
        IsAsciiLetter(c)) {
      break;
    }
    if (u >= 32) styles[pos - 1] = QChar(jqStyleText);
    ++pos;
  }
  return pos;
}

char TjqSyntaxMemo::ScanToken(const QString& text, int pos, int& end) const {
  const int n = static_cast<int>(text.size());
  const auto at = [&](int p) { return p >= 1 && p <= n ? text[p - 1] : QChar(0); };
  const QChar c = at(pos);
  if (IsAsciiLetter(c) || c == QLatin1Char('_')) {
    int p = pos;
    while (p <= n && IsWordChar(text[p - 1])) ++p;
    end = p;
    return const_cast<TjqSyntaxMemo*>(this)->IsKeyword(text.mid(pos - 1, p - pos)) ? jqStyleKeyword
                                                                                   : jqStyleText;
  }
  QChar lineComment, blockOpen, blockClose, delimiter;
  switch (syntaxType_) {
    case stPascal:
      lineComment = QLatin1Char('/');
      blockOpen = QLatin1Char('(');
      blockClose = QLatin1Char(')');
      delimiter = QLatin1Char('\'');
      break;
    case stCpp:
      lineComment = QLatin1Char('/');
      blockOpen = blockClose = QLatin1Char('/');
      delimiter = QLatin1Char('"');
      break;
    case stSQL:
      lineComment = QLatin1Char('-');
      blockOpen = blockClose = QLatin1Char('/');
      delimiter = QLatin1Char('"');
      break;
    case stText:
      break;
  }
  const auto toLineEnd = [&](int p) {
    while (p <= n && text[p - 1] != QLatin1Char('\r') && text[p - 1] != QLatin1Char('\n') &&
           text[p - 1] != QChar(0)) {
      ++p;
    }
    return p;
  };
  if (!lineComment.isNull() && c == lineComment && at(pos + 1) == lineComment) {
    end = toLineEnd(pos);
    return jqStyleComment;
  }
  if (syntaxType_ == stPascal && c == QLatin1Char('{')) {
    const int close = static_cast<int>(text.indexOf(QLatin1Char('}'), pos));
    end = close < 0 ? n + 1 : close + 2;
    return jqStyleComment;
  }
  if (!blockOpen.isNull() && c == blockOpen && at(pos + 1) == QLatin1Char('*')) {
    // The search starts at the opener, so "(*)" is a whole comment.
    const QString closer = QStringLiteral("*") + blockClose;
    const int close = static_cast<int>(text.indexOf(closer, pos - 1));
    end = close < 0 ? n + 1 : close + 3;
    return jqStyleComment;
  }
  if (!delimiter.isNull() && c == delimiter) {
    int p = pos + 1;
    while (p <= n && text[p - 1] != delimiter && text[p - 1] != QLatin1Char('\r') &&
           text[p - 1] != QLatin1Char('\n') && text[p - 1] != QChar(0)) {
      ++p;
    }
    end = p <= n && text[p - 1] == delimiter ? p + 1 : p;
    return jqStyleString;
  }
  end = pos + 1;
  return jqStyleText;
}

bool TjqSyntaxMemo::IsKeyword(const QString& word) {
  if (KeywordList.isEmpty()) return false;
  if (!keywordsBracketed_) {
    KeywordList = QLatin1Char(',') + KeywordList + QLatin1Char(',');
    keywordsBracketed_ = true;
  }
  return KeywordList.contains(QLatin1Char(',') + word.toLower() + QLatin1Char(','));
}

void TjqSyntaxMemo::ComputeStyles() {
  const QString text = Text() + QString(11, QChar(0));
  QString styles = text;
  LinesHandedOut = false;
  const int n = static_cast<int>(text.size());
  int pos = 1;
  while (pos < n) {
    pos = SkipToTokenStart(text, pos, styles);
    if (pos >= n) break;
    int end = pos + 1;
    const char code = ScanToken(text, pos, end);
    end = std::min(std::max(end, pos + 1), n + 1);
    for (int p = pos; p < end; ++p) {
      if (text[p - 1].unicode() >= 32) styles[p - 1] = QChar(code);
    }
    pos = end;
  }
  Restyling = true;
  const int nul = static_cast<int>(styles.indexOf(QChar(0)));
  QStringList parts = styles.left(nul < 0 ? styles.size() : nul).split(QStringLiteral("\r\n"));
  if (!parts.isEmpty() && parts.back().isEmpty()) parts.removeLast();
  StyleLines.BeginUpdate();
  StyleLines.Clear();
  StyleLines.AddStrings(parts);
  StyleLines.Add(QStringLiteral(" "));
  StyleLines.EndUpdate();
  Restyling = false;
}

char TjqSyntaxMemo::StyleAt(int column, int line) const {
  if (line < 1 || line > StyleLines.Count()) return jqStyleText;
  const QString& s = StyleLines.Get(line - 1);
  if (column < 1 || column > s.size()) return jqStyleText;
  return static_cast<char>(s[column - 1].unicode());
}

bool TjqSyntaxMemo::InSelection(int column, int line) const {
  if (!HasSelection()) return false;
  int a = SelFrom.y() * LineLimit + SelFrom.x();
  int b = SelTo.y() * LineLimit + SelTo.x();
  if (a > b) std::swap(a, b);
  const int p = line * LineLimit + column;
  return p >= a && p < b;
}

// ---- painting

void TjqSyntaxMemo::ApplyStyle(TCanvas& canvas, int styleSet) {
  canvas.Brush().SetColor(Color);
  switch (styleSet & ~(1 << jqStyleSelected)) {
    case 1 << jqStyleText:
      canvas.Font().Assign(textAttr_);
      break;
    case 1 << jqStyleComment:
      canvas.Font().Assign(commentAttr_);
      break;
    case 1 << jqStyleKeyword:
      canvas.Font().Assign(keywordAttr_);
      break;
    case 1 << jqStyleString:
      canvas.Font().Assign(stringAttr_);
      break;
    default:
      break;  // a control character keeps the previous font
  }
  if (styleSet & (1 << jqStyleSelected)) {
    canvas.Brush().SetColor(BlockColor);
    canvas.Font().SetColor(BlockFontColor);
  }
  canvas.Font().SetCharset(Font().Charset());
}

void TjqSyntaxMemo::DrawRun(TCanvas& canvas, const QString& run) {
  // Control characters of loaded text show as one blank cell each.
  QString text = run;
  for (QChar& c : text) {
    if (c.unicode() < 32) c = QLatin1Char(' ');
  }
  const TPoint pen = canvas.PenPos();
  if (FixedPitch) {
    canvas.TextOut(pen.x(), pen.y(), text);
    return;
  }
  const int width = static_cast<int>(text.size()) * CellWidth;
  canvas.FillRect(TRect(pen.x(), pen.y(), pen.x() + width, pen.y() + CellHeight));
  for (int i = 0; i < text.size(); ++i) {
    canvas.TextOut(pen.x() + i * CellWidth, pen.y(), text.mid(i, 1));
  }
  canvas.MoveTo(pen.x() + width, pen.y());
}

void TjqSyntaxMemo::PaintBookmark(TCanvas& canvas, int y, int lineIndex) {
  if (!ShowGutter()) return;
  const int n = BookmarkOf(lineIndex);
  if (n < 0) {
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(TRect(2, y + 2, 13, y + 13));
    return;
  }
  canvas.Brush().SetColor(clBlack);
  canvas.FillRect(TRect(3, y + 1, 13, y + 12));
  canvas.Brush().SetColor(clGreen);
  canvas.FillRect(TRect(2, y + 2, 12, y + 13));
  SetStyleFont(canvas.Font(), QStringLiteral("Tahoma"), 7, fsBold, clWhite);
  canvas.TextOut(4, y + 2, QString::number(n));
}

void TjqSyntaxMemo::PaintFooter(TCanvas& canvas) {
  if (FooterPixels <= 0) return;
  SetStyleFont(canvas.Font(), QStringLiteral("Tahoma"), 8, 0, clBlack);
  canvas.Brush().SetColor(clBtnFace);
  const int h = canvas.TextHeight(QStringLiteral("|"));
  canvas.TextOut(GutterPixels + 4, Height() - h - 5,
                 QString::number(caret_.y()) + QStringLiteral(" : ") + QString::number(caret_.x()) +
                     QStringLiteral("    "));
}

void TjqSyntaxMemo::Paint(TCanvas& canvas) {
  const int w = Width();
  const int h = Height();
  canvas.Brush().SetColor(Color);
  canvas.FillRect(TRect(0, 0, w, h));
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(TRect(0, 0, GutterPixels - 2, h - FooterPixels));
  canvas.FillRect(TRect(0, h - FooterPixels, w, h));
  canvas.Pen().SetColor(clBtnHighlight);
  canvas.MoveTo(GutterPixels - 4, 0);
  canvas.LineTo(GutterPixels - 4, h - FooterPixels + 1);
  if (FooterPixels > 0) canvas.LineTo(w, h - FooterPixels + 1);

  if (!Restyling) {
    const int first = ScrollOffset.y();
    const int last = std::min(first + VisibleCells.y(), TextLines.Count());
    const int firstColumn = ScrollOffset.x() + 1;
    const int lastColumn = ScrollOffset.x() + VisibleCells.x();
    for (int index = first; index < last; ++index) {
      const int line = index + 1;
      const int y = (index - first) * CellHeight;
      canvas.MoveTo(GutterPixels, y);
      const QString& text = TextLines.Get(index);
      const int length = TrimmedLength(text);
      const auto styleOf = [&](int column) {
        int set = 1 << StyleAt(column, line);
        if (InSelection(column, line)) set |= 1 << jqStyleSelected;
        return set;
      };
      int runStart = firstColumn;
      int runStyle = styleOf(firstColumn);
      int column = firstColumn;
      for (; column <= lastColumn && column <= length; ++column) {
        const int style = styleOf(column);
        if (style != runStyle) {
          ApplyStyle(canvas, runStyle);
          DrawRun(canvas, text.mid(runStart - 1, column - runStart));
          runStart = column;
          runStyle = style;
        }
      }
      QString tail = runStart <= length ? text.mid(runStart - 1, length - runStart + 1) : QString();
      if (InSelection(1, line)) {
        const int blanks = VisibleCells.x() - length - ScrollOffset.x() + 3;
        if (blanks > 0) tail += QString(blanks, QLatin1Char(' '));
      }
      if (!tail.isEmpty()) {
        ApplyStyle(canvas, runStyle);
        DrawRun(canvas, tail);
      }
      PaintBookmark(canvas, y, index);
    }
  }

  if (!notice_.isEmpty()) {
    SetStyleFont(canvas.Font(), QStringLiteral("Tahoma"), 8, fsBold, clWhite);
    canvas.Brush().SetColor(clMaroon);
    const int th = canvas.TextHeight(QStringLiteral("|"));
    canvas.FillRect(TRect(0, h - th - 6, w, h));
    canvas.TextOut(6, h - th - 5, notice_);
  } else {
    PaintFooter(canvas);
  }

  // The caret: two pixels wide, one cell high, while focused.
  if (hasFocus_) {
    const int x = (caret_.x() - ScrollOffset.x() - 1) * CellWidth + GutterPixels;
    const int y = (caret_.y() - ScrollOffset.y() - 1) * CellHeight;
    if (x >= GutterPixels && y >= 0) {
      canvas.Brush().SetColor(clWindowText);
      canvas.FillRect(TRect(x, y, x + 2, y + CellHeight));
    }
  }
}

}  // namespace quarnel
