#include "engine/views/memo_view.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/model/before_print.h"
#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/memo_record_sink.h"
#include "engine/model/model_links.h"
#include "engine/model/record_buffer.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stored_bounds.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/model/view_record.h"
#include "engine/model/view_support.h"
#include "engine/script/parser.h"
#include "engine/views/display_format.h"
#include "engine/views/memo_export_box.h"
#include "engine/views/memo_layout.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

std::function<bool(qint32& format, QString& formatStr)> jqFormatEditorDialog;
TjqMemoRecordTarget jqMemoRecordTarget;

// Font and fill as they were before a highlight; put back when the operation ends, also when a
// script or the value lookup raises.
class TjqMemoView::SavedLook {
 public:
  explicit SavedLook(TjqMemoView& memo)
      : memo_(memo), font_(memo.Font.Data()), fill_(memo.FillColor) {}
  ~SavedLook() {
    memo_.Font.SetData(font_);
    memo_.FillColor = fill_;
  }
  SavedLook(const SavedLook&) = delete;
  SavedLook& operator=(const SavedLook&) = delete;

 private:
  TjqMemoView& memo_;
  TFontData font_;
  TColor fill_;
};

namespace {

// EndDraw when the scope ends.
class DrawScope {
 public:
  explicit DrawScope(TjqView& view) : view_(view) { view_.BeginDraw(); }
  ~DrawScope() { view_.EndDraw(); }
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;

 private:
  TjqView& view_;
};

TCanvas& MeasureCanvas() { return jqMeasureBitmap->Canvas(); }

// A memo that finds its own width takes the width its lines need (drawn vertically, the
// height), right-aligned text keeping its right edge; in the designer it keeps its size.
void FitAutoWidth(TjqMemoView& memo) {
  if (!(memo.Flags & TjqMemoView::flAutoWidth) || jqDocMode == 0) return;
  const int w = memo.CalcWidth(memo.Memo);
  if (memo.Alignment & jqtaVertical) {
    memo.Height = w;
  } else {
    const int horz = memo.Alignment & jqtaHorzMask;
    if (horz == jqtaRight || horz == jqtaJustify) memo.Left += memo.Width - w;
    memo.Width = w;
  }
}

bool SameLines(const TStrings& a, const QStringList& b) {
  if (a.Count() != b.size()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (a.Get(i) != b[i]) return false;
  return true;
}

QString TextOf(const QStringList& lines) {
  TStringList list;
  for (const QString& line : lines) list.Add(line);
  return list.Text();
}

const QString kMark(jqLineMark);

// Whether lines can take from's one line in place: both are one line without an object, the
// list unsorted and with the same delimiters, so that putting the line leaves it as Assign, or
// Clear and Add, would, with the same change notifications.
bool OneLineInPlace(const TStringList& to, const TStrings& from) {
  return to.Count() == 1 && from.Count() == 1 && !to.Sorted() && !to.OwnsObjects() &&
         !to.GetObject(0) && !from.GetObject(0) && to.Delimiter() == from.Delimiter() &&
         to.QuoteChar() == from.QuoteChar() &&
         to.NameValueSeparator() == from.NameValueSeparator();
}

// to := from. Most memos hold one line: Assign would clear and refill the list for every memo
// of every row.
void CopyLines(TStringList& to, const TStrings& from) {
  if (OneLineInPlace(to, from))
    to.Put(0, from.Get(0));
  else
    to.Assign(from);
}

bool HoldsLineBreak(const QString& s) {
  // Four units at a time while none is below 0x0E, where both line breaks lie: text seldom
  // holds such units, and a run that does is looked at unit by unit.
  constexpr quint64 kOnes = 0x0001000100010001ULL;
  constexpr quint64 kHigh = 0x8000800080008000ULL;
  const auto isBreak = [](char16_t c) { return c == u'\r' || c == u'\n'; };
  const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
  const qsizetype n = s.size();
  qsizetype i = 0;
  for (; i + 4 <= n; i += 4) {
    quint64 units;
    std::memcpy(&units, p + i, sizeof units);
    if (((units - 0x0E * kOnes) & ~units & kHigh) == 0) continue;
    if (isBreak(p[i]) || isBreak(p[i + 1]) || isBreak(p[i + 2]) || isBreak(p[i + 3])) return true;
  }
  for (; i < n; ++i)
    if (isBreak(p[i])) return true;
  return false;
}

// Getters of the declared properties, each giving what GetPropValue gives for the name.
template <quint16 Bit>
Variant FlagField(TjqObject& object) {
  return (static_cast<TjqMemoView&>(object).Flags & Bit) != 0;
}

}  // namespace

TjqMemoView::TjqMemoView() {
  TypeCode = otMemo;
  NameStem = QStringLiteral("Memo");
  Flags = flStretched | flWordWrap;
  Font.SetName(QStringLiteral("Arial"));
  Font.SetSize(10);
  Font.SetColor(clBlack);
  Font.SetCharset(quint8(jqCharset));
}

TjqMemoView::~TjqMemoView() = default;

void TjqMemoView::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqStretcheable::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  if (name.startsWith(u"FONT.")) {
    SetFontProp(Font, name, value);
    return;
  }
  auto flag = [&](quint16 bit) {
    Flags = value.AsBoolean() ? quint16(Flags | bit) : quint16(Flags & ~bit);
  };
  if (name == u"ALIGNMENT")
    Alignment = value.AsInteger();
  else if (name == u"LINESPACING")
    LineSpacing = value.AsInteger();
  else if (name == u"CHARSPACING")
    CharSpacing = value.AsInteger();
  else if (name == u"WORDWRAP")
    flag(flWordWrap);
  else if (name == u"WORDBREAK")
    flag(flWordBreak);
  else if (name == u"AUTOWIDTH")
    flag(flAutoWidth);
  else if (name == u"TEXTONLY")
    flag(flTextOnly);
  else if (name == u"SUPPRESS")
    flag(flSuppress);
  else if (name == u"HIDEZEROS")
    flag(flHideZeros);
  else if (name == u"UNDERLINES")
    flag(flUnderlines);
  else if (name == u"RTLREADING")
    flag(flRTLReading);
}

namespace {

enum class MemoValue : quint8 { Alignment, LineSpacing, CharSpacing, LinesCount, Flag };

struct MemoValueEntry {
  MemoValue value;
  quint16 bit;  // of a Flag
};

// The memo's own names, upper-cased, found by one lookup (see TjqView::GetPropValue).
const QHash<QString, MemoValueEntry>& MemoValues() {
  static const QHash<QString, MemoValueEntry> values = {
      {QStringLiteral("ALIGNMENT"), {MemoValue::Alignment, 0}},
      {QStringLiteral("LINESPACING"), {MemoValue::LineSpacing, 0}},
      {QStringLiteral("CHARSPACING"), {MemoValue::CharSpacing, 0}},
      {QStringLiteral("LINES.COUNT"), {MemoValue::LinesCount, 0}},
      {QStringLiteral("WORDWRAP"), {MemoValue::Flag, TjqMemoView::flWordWrap}},
      {QStringLiteral("WORDBREAK"), {MemoValue::Flag, TjqMemoView::flWordBreak}},
      {QStringLiteral("AUTOWIDTH"), {MemoValue::Flag, TjqMemoView::flAutoWidth}},
      {QStringLiteral("TEXTONLY"), {MemoValue::Flag, TjqMemoView::flTextOnly}},
      {QStringLiteral("SUPPRESS"), {MemoValue::Flag, TjqMemoView::flSuppress}},
      {QStringLiteral("HIDEZEROS"), {MemoValue::Flag, TjqMemoView::flHideZeros}},
      {QStringLiteral("UNDERLINES"), {MemoValue::Flag, TjqMemoView::flUnderlines}},
      {QStringLiteral("RTLREADING"), {MemoValue::Flag, TjqMemoView::flRTLReading}},
  };
  return values;
}

}  // namespace

Variant TjqMemoView::GetPropValue(const QString& propertyName) {
  const QHash<QString, MemoValueEntry>& values = MemoValues();
  // No name of the memo's is one the view answers: one of them given in upper case already is
  // answered at once.
  auto it = values.constFind(propertyName);
  if (it == values.constEnd()) {
    Variant result = TjqStretcheable::GetPropValue(propertyName);
    if (!result.IsNull()) return result;
    const QString name = AnsiUpperCase(propertyName);
    if (name.startsWith(QLatin1String("FONT."))) return GetFontProp(Font, name);
    if (name.constData() != propertyName.constData()) it = values.constFind(name);
    if (it == values.constEnd()) return result;
  }
  switch (it->value) {
    case MemoValue::Alignment:
      return Alignment;
    case MemoValue::LineSpacing:
      return LineSpacing;
    case MemoValue::CharSpacing:
      return CharSpacing;
    case MemoValue::LinesCount:
      return Memo.Count();
    case MemoValue::Flag:
      return (Flags & it->bit) != 0;
  }
  return Variant::Null();
}

void TjqMemoView::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                           const Variant& arg3, Variant& answer) {
  TjqStretcheable::DoMethod(callName, arg1, arg2, arg3, answer);
  if (answer.IsNull())
    DoStringsMethod(Memo, callName, QStringLiteral("LINES"), arg1, arg2, arg3, answer);
}

void TjqMemoView::DefineProperties() {
  TjqStretcheable::DefineProperties();
  AddProperty(QStringLiteral("Font.Name"), 0);
  AddProperty(QStringLiteral("Font.Size"), 0);
  AddProperty(QStringLiteral("Font.Style"), 0);
  AddProperty(QStringLiteral("Font.Color"), 0);
  AddProperty(QStringLiteral("Font"), pkEditor, jqFontEditor);
  AddProperty(QStringLiteral("Alignment"), 0, &jqIntField<&TjqMemoView::Alignment>);
  AddProperty(QStringLiteral("DisplayFormat"), pkEditor, [this](TObject*) { EditFormat(); });
  AddProperty(QStringLiteral("Highlight"), pkEditor, jqHighlightEditor);
  AddProperty(QStringLiteral("LineSpacing"), pkInteger, &jqIntField<&TjqMemoView::LineSpacing>);
  AddProperty(QStringLiteral("CharSpacing"), pkInteger, &jqIntField<&TjqMemoView::CharSpacing>);
  AddProperty(QStringLiteral("GapX"), pkInteger, &jqIntField<&TjqMemoView::GapX>);
  AddProperty(QStringLiteral("GapY"), pkInteger, &jqIntField<&TjqMemoView::GapY>);
  AddProperty(QStringLiteral("Stretched"), pkBoolean, &FlagField<flStretched>);
  AddProperty(QStringLiteral("WordWrap"), pkBoolean, &FlagField<flWordWrap>);
  AddProperty(QStringLiteral("WordBreak"), pkBoolean, &FlagField<flWordBreak>);
  AddProperty(QStringLiteral("AutoWidth"), pkBoolean, &FlagField<flAutoWidth>);
  AddProperty(QStringLiteral("TextOnly"), pkBoolean, &FlagField<flTextOnly>);
  AddProperty(QStringLiteral("Suppress"), pkBoolean, &FlagField<flSuppress>);
  AddProperty(QStringLiteral("HideZeros"), pkBoolean, &FlagField<flHideZeros>);
  AddProperty(QStringLiteral("Lines.Count"), 0);
  AddProperty(QStringLiteral("Underlines"), pkBoolean, &FlagField<flUnderlines>);
  AddProperty(QStringLiteral("RTLReading"), pkBoolean, &FlagField<flRTLReading>);
}

void TjqMemoView::LoadFromBlobField(TField* field) {
  splitFirst_ = 0;
  jqAssignBlobTo(field, ExpandedMemo);
}

void TjqMemoView::SetFont(const TFont& font) { Font.Assign(font); }

int TjqMemoView::CalcWidth(const TStrings& lines) {
  TCanvas& c = Canvas ? *Canvas : MeasureCanvas();
  QString text = lines.Text();
  text.remove(jqLineMark);
  if (text.endsWith(QStringLiteral("\r\n")))
    text.chop(2);
  else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
    text.chop(1);
  PrepareFont(c);
  c.SetTextCharacterExtra(jqRoundPx(CharSpacing * ScaleX));
  TRect r(0, 0, 0, 0);
  // The memo draws "&" as it is, so it is measured without prefix processing.
  c.DrawText(text, r, DT_CALCRECT | DT_NOPREFIX);
  const double scale = ScaleX != 0 ? ScaleX : 1.0;
  return jqRoundPx(r.Width() / scale + FrameWidth + 2 * GapX + 1);
}

namespace {

// ExpandMemo; inPlace when OneLineInPlace(memo.ExpandedMemo, memo.Memo) holds: a memo of one line
// whose value stays one line (the common field memo) then puts it in place instead of clearing
// and refilling the list.
void ExpandLines(TjqMemoView& memo, bool inPlace) {
  TStringList& lines = memo.ExpandedMemo;
  const bool expand = (memo.Flags & TjqMemoView::flTextOnly) == 0;
  if (!inPlace) lines.Clear();
  for (int i = 0; i < memo.Memo.Count(); ++i) {
    QString s = memo.Memo.Get(i);
    if (!s.isEmpty() && expand) memo.ExpandVariables(s);
    const bool oneLine = s.isEmpty() || !HoldsLineBreak(s);
    if (inPlace) {
      if (oneLine && lines.Count() == 1) {
        lines.Put(0, s);
        return;
      }
      lines.Clear();
    }
    if (oneLine) {
      lines.Add(s);
      continue;
    }
    // A value holding line breaks starts new lines.
    TStringList parts;
    parts.SetText(s);
    lines.AddStrings(parts);
  }
}

}  // namespace

// The text of the field the memo's one line names as its lone group (with jqBracketValue
// set as the general expansion sets it). False, with nothing read, where the line is no such
// group or the field is not one the value lookup reads straight.
bool TjqMemoView::FieldLineText(QString& text) {
  return FieldLineGroup() && jqModelLinks.FieldText(jqCurReport, fieldGroup_, text);
}

// Whether the memo's one line is a lone group without a format part (fieldGroup_ holds it).
bool TjqMemoView::FieldLineGroup() {
  if ((Flags & flTextOnly) || !jqModelLinks.FieldText) return false;
  const QString& line = Memo.At(0);
  // The line kept is the same text while it holds the same characters in memory: a line that
  // changes is detached from the copy kept here first, and a literal's characters stay (a
  // literal's text shares no data, so isSharedWith would never see it as the same).
  if (line.constData() != fieldLine_.constData() || line.size() != fieldLine_.size()) {
    // An equal line can come in a copy of its own, row after row: it is not parsed again.
    const bool same = fieldLine_ == line;
    fieldLine_ = line;
    if (!same) {
      fieldGroup_.clear();
      QString inner;
      if (IsLoneGroup(line, inner) && !inner.contains(u'#')) fieldGroup_ = inner;
    }
  }
  return !fieldGroup_.isEmpty();
}

// ExpandLines in place for a line that is one group naming a field: its text is taken
// straight from the field, without the steps of the general expansion. False, with nothing
// changed, where ExpandLines must run.
bool TjqMemoView::FieldLineInPlace() {
  QString text;
  if (!FieldLineText(text)) return false;
  if (text.isEmpty() || !HoldsLineBreak(text)) {
    ExpandedMemo.Put(0, text);
    return true;
  }
  ExpandedMemo.Clear();
  TStringList parts;
  parts.SetText(text);
  ExpandedMemo.AddStrings(parts);
  return true;
}

// StreamOut for the list's memo, row after row: one line that is a lone field group, a page
// that keeps the memo's look already. Of StreamOut's steps only the ones that act on such a
// memo run: it has no script, highlight, tag expression, band alignment, suppress or split
// part, and the report no before-print handler, so the field's one-line text goes to the page
// as the whole way would write it. The text is put into ExpandedMemo only where something reads
// it there: the memo's plain record, and the views that watch printed memos. False, with
// nothing written, where StreamOut must run whole.
bool TjqMemoView::StreamFieldLine(TStream& stream) {
  if (TypeCode != otMemo || DrawPhase != dpWhole || jqMemoRecordTarget.Memo != this ||
      !jqMemoRecordTarget.Sink || !Visible || Script.Count() != 0 || BandAlign != baNone ||
      (Flags & (flTextOnly | flSuppress)) || !HighlightCondition.isEmpty() || !jqCurReport ||
      !jqModelLinks.DoBeforePrint || !jqBeforePrintIdle || !jqModelLinks.GroupField ||
      !jqModelLinks.GroupFieldText || Memo.Count() != 1 || (!Tag.isEmpty() && Tag.contains(u'[')))
    return false;
  PrepareDraw(&MeasureCanvas());
  Measuring = true;
  splitFirst_ = 0;
  // The field is found before the before-print check and read after it, as the whole way
  // reads it.
  TField* field = FieldLineGroup() ? jqModelLinks.GroupField(jqCurReport, fieldGroup_) : nullptr;
  if (!field || !jqBeforePrintIdle(jqCurReport, this, field)) return false;
  QString text;
  // As the whole way leaves it: the design line copied, then its value put in its place.
  const auto expand = [this, &text] {
    if (!OneLineInPlace(ExpandedMemo, Memo)) ExpandedMemo.Assign(Memo);
    ExpandedMemo.Put(0, text);
  };
  const auto writeWhole = [this, &stream, &expand] {
    expand();
    jqWriteByte(stream, TypeCode);
    SaveToStream(stream);
  };
  const bool watched = jqWatchList && !jqWatchList->empty();
  // A text the data set keeps as the very bytes the page's record holds goes there without
  // being made a text at all, unless something watches the memo's lines.
  QByteArrayView utf8;
  if (!watched && jqModelLinks.GroupFieldUtf8 &&
      jqModelLinks.GroupFieldUtf8(jqCurReport, *field, utf8)) {
    TjqMemoRecordSink* sink = std::exchange(jqMemoRecordTarget, {}).Sink;
    if (!sink->TakeLineUtf8(*this, utf8)) {
      text = QString::fromUtf8(utf8);
      writeWhole();
    }
    return true;
  }
  if (!jqModelLinks.GroupFieldText(jqCurReport, *field, text) ||
      (!text.isEmpty() && HoldsLineBreak(text)))
    return false;
  if (watched) expand();
  TjqMemoRecordSink* sink = std::exchange(jqMemoRecordTarget, {}).Sink;
  if (!sink->TakeLine(*this, text)) writeWhole();
  return true;
}

void TjqMemoView::ExpandMemo() {
  splitFirst_ = 0;
  ExpandLines(*this, OneLineInPlace(ExpandedMemo, Memo));
}

void TjqMemoView::RunBeforePrint() {
  splitFirst_ = 0;
  // A step that leaves the lines alone needs no copy of the design text to look at: the
  // expansion takes the list's one line in place.
  if (jqCurReport && jqModelLinks.DoBeforePrint && jqBeforePrintIdle &&
      OneLineInPlace(ExpandedMemo, Memo) && jqBeforePrintIdle(jqCurReport, this, nullptr)) {
    if (!FieldLineInPlace()) ExpandLines(*this, true);
    return;
  }
  CopyLines(ExpandedMemo, Memo);
  if (jqModelLinks.DoBeforePrint && jqCurReport) {
    // The lines are copied aside only when the handler starts to change them (the first
    // change, or an update batch, announces itself before anything changes): most handlers
    // leave the text alone, and the copy would be made for every memo of every row.
    struct Watch {
      TStringList& lines;
      std::optional<QStringList> before;
      TNotifyEvent kept;
    } watch{ExpandedMemo, std::nullopt, {}};
    if (ExpandedMemo.UpdateCount() > 0) watch.before = ExpandedMemo.ToStringList();
    watch.kept = std::exchange(ExpandedMemo.OnChanging, [&watch](TObject* sender) {
      if (!watch.before) watch.before = watch.lines.ToStringList();
      if (watch.kept) watch.kept(sender);
    });
    const TjqScopeExit restore([&watch] { watch.lines.OnChanging = std::move(watch.kept); });
    jqModelLinks.DoBeforePrint(jqCurReport, ExpandedMemo, this);
    // A handler that changed the text keeps its text unexpanded. Equal lines mean an equal
    // text; only lines that differ need the texts compared.
    const std::optional<QStringList>& before = watch.before;
    if (before && !SameLines(ExpandedMemo, *before) && ExpandedMemo.Text() != TextOf(*before))
      return;
  }
  ExpandMemo();
}

void TjqMemoView::ApplyHighlight() {
  if (HighlightCondition.isEmpty() || !jqParser) return;
  try {
    if (jqParser->EvalPostfix(HighlightCondition) != Variant(0)) {
      Font.SetStyle(jqIntToFontStyle(HighlightFontStyle));
      Font.SetColor(HighlightFontColor);
      FillColor = HighlightFillColor;
    }
  } catch (const std::exception&) {
    // A condition that fails to evaluate means no highlight.
  }
}

int TjqMemoView::CalcHeight() {
  DrawPhase = dpMeasured;
  PrepareDraw(&MeasureCanvas());
  RunViewScript();
  if (!Visible) return 0;
  RunBeforePrint();
  const SavedLook look(*this);
  ApplyHighlight();
  int result;
  {
    const DrawScope draw(*this);
    splitFirst_ = 0;
    if (ExpandedMemo.Count() > 0) {
      WrapMemo();
      ExpandedMemo.Assign(*jqSharedLines);
    }
    result = ContentHeight;
    if (Flags & flSuppress) {
      const QString text = ExpandedMemo.Text();
      if (text == LastText) result = 0;
      if (jqFirstPass) LastText = text;
    }
  }
  return result;
}

int TjqMemoView::MinHeight() {
  const int f = jqRoundPx(2.0 * FrameWidth);
  LineStep = LineSpacing + jqRoundPx(Font.Size() * 96.0 / 72.0);
  return f + LineStep + 2 * GapY;
}

int TjqMemoView::RemainingHeight() {
  const int f = jqRoundPx(2.0 * FrameWidth);
  if (LineStep <= 0) LineStep = LineSpacing + jqRoundPx(Font.Size() * 96.0 / 72.0);
  // A line step of zero or less (a negative line spacing) has no whole lines to cut at.
  const int rest = LineStep > 0 ? (Height - f - 2 * GapY) % LineStep : 0;
  return rest + 2 * GapY + f;
}

void TjqMemoView::StreamOut(TStream& stream) {
  struct PhaseReset {
    quint8& phase;
    ~PhaseReset() { phase = dpWhole; }
  } phaseReset{DrawPhase};
  if (StreamFieldLine(stream)) return;
  PrepareDraw(&MeasureCanvas());
  Measuring = true;
  if (DrawPhase == dpWhole) {
    RunViewScript();
    // The before-print step also fills a memo bound to a blob field, so it runs whether or not
    // the report has an OnBeforePrint handler.
    RunBeforePrint();
  }
  if (!Visible) return;

  // Only a highlight, a tag's expressions or the split drawing can change the font and fill
  // before the record is written: a plain memo keeps its look without copying it.
  const bool tagExpands = Tag.contains(u'[');
  std::optional<SavedLook> look;
  if (!HighlightCondition.isEmpty() || tagExpands || DrawPhase == dpSplit) look.emplace(*this);
  ApplyHighlight();

  if (DrawPhase == dpSplit) {
    const DrawScope draw(*this);
    splitFirst_ = std::clamp(splitFirst_, 0, ExpandedMemo.Count());
    DrawText();
    // The rest waits in the shared list; only this page's lines are copied, so a memo of many
    // pages costs time in proportion to its lines, not to lines times pages.
    jqSharedLines->SwapLines(ExpandedMemo);
    ExpandedMemo.Clear();
    const int pageLines = std::clamp<int>(LinesDone, 0, std::max(0, jqSharedLines->Count() - splitFirst_));
    for (int i = splitFirst_; i < splitFirst_ + pageLines; ++i)
      ExpandedMemo.AddObject(jqSharedLines->Get(i), jqSharedLines->GetObject(i));
    bool marked = false;
    for (int i = 0; i < ExpandedMemo.Count() && !marked; ++i)
      marked = ExpandedMemo.Get(i).contains(jqLineMark);
    if (!marked) ExpandedMemo.Add(kMark);
  }

  std::optional<TjqScopedValue<QString>> keepTag;
  const TjqScopedValue<quint8> keepBandAlign(BandAlign);
  if (tagExpands) {
    keepTag.emplace(Tag);
    const TjqScopedValue<qint32> keepFormat(Format);
    Format = 0;
    ExpandVariables(Tag);
  }
  if (BandAlign == baBottom) {
    BandAlign = baNone;  // the band engine has placed the memo
  } else if (BandAlign == baTop) {
    if (jqCurBand && jqModelLinks.BandTop) Top = jqModelLinks.BandTop(jqCurBand);
  } else if (BandAlign == baWidth && jqCurBand && jqModelLinks.BandType) {
    const int type = jqModelLinks.BandType(jqCurBand);
    if (type >= btCrossHeader && type <= btCrossFooter) {
      if (jqModelLinks.BandWidth) Width = std::max(0, jqModelLinks.BandWidth(jqCurBand));
      BandAlign = baNone;
    }
  }

  const QString text = (Flags & flSuppress) ? ExpandedMemo.Text() : QString();
  if (!(Flags & flSuppress) || text != LastText) {
    // Offered once, to the memo it was set up for (not to one its script prints meanwhile).
    TjqMemoRecordSink* sink = nullptr;
    if (jqMemoRecordTarget.Memo == this) sink = std::exchange(jqMemoRecordTarget, {}).Sink;
    if (!sink || !sink->Take(*this)) {
      jqWriteByte(stream, TypeCode);
      if (TypeCode == otAddIn) jqWriteString(stream, ClassName());
      SaveToStream(stream);
    }
    if (Flags & flSuppress) LastText = text;
  }

  if (DrawPhase == dpSplit) {
    // The rest goes to the next page.
    ExpandedMemo.SwapLines(*jqSharedLines);
    splitFirst_ += std::clamp<int>(LinesDone, 0, std::max(0, ExpandedMemo.Count() - splitFirst_));
    if (2 * splitFirst_ >= ExpandedMemo.Count()) {
      ExpandedMemo.DeleteRange(0, std::min(splitFirst_, ExpandedMemo.Count()));
      splitFirst_ = 0;
    }
  }
}

void TjqMemoView::Draw(TCanvas* canvas) {
  Canvas = canvas;
  if (Memo.Count() > 0) FitAutoWidth(*this);
  PrepareDraw(canvas);
  Measuring = false;
  splitFirst_ = 0;
  ExpandedMemo.Assign(Memo);
  // At scale 1 (exported lines, a page at 100 %) the layout's geometry is the drawing's: one
  // set-up serves both. A memo that finds its own width is widened for the layout alone.
  const bool autoWidth = (Flags & flAutoWidth) && !Designing();
  std::optional<DrawScope> shared;
  if (ScaleX == 1.0 && ScaleY == 1.0 && !autoWidth) shared.emplace(*this);
  if (ExpandedMemo.Count() > 0) {
    HasLineMarks = false;
    for (int i = 0; i < ExpandedMemo.Count() && !HasLineMarks; ++i)
      HasLineMarks = ExpandedMemo.Get(i).contains(jqLineMark);
    if (ExpandedMemo.Get(ExpandedMemo.Count() - 1) == kMark)
      ExpandedMemo.Delete(ExpandedMemo.Count() - 1);
    // Lines break the same at every zoom and on every device: the layout runs at scale 1.
    const TjqScopedValue<double> keepScaleX(ScaleX);
    const TjqScopedValue<double> keepScaleY(ScaleY);
    ScaleX = ScaleY = 1.0;
    std::optional<DrawScope> layout;
    if (!shared) layout.emplace(*this);
    if (autoWidth) Width += 100;  // nothing wraps
    // Text placed from the top shows its first lines only: the rest is not laid out (a memo of
    // many long lines in the designer). Exported lines, and text placed by its whole height,
    // need them all.
    const bool fromTop = !(Alignment & (jqtaVertical | jqtaMiddle | jqtaDown));
    WrapMemo(fromTop && !ExportingLines);
    // The shared list is scratch that the next layout clears: its lines are taken, not copied.
    ExpandedMemo.SwapLines(*jqSharedLines);
  }
  std::optional<DrawScope> draw;
  if (!shared) draw.emplace(*this);
  if (!ExportingLines) {
    DrawBackground();
    DrawFrame();
    DrawUnderlines();
  }
  if (ExpandedMemo.Count() > 0) DrawText();
  if (Canvas) Canvas->SetTextCharacterExtra(0);
}

bool jqExportTakesLines() {
  return !(jqModelLinks.ExportTakesLines && jqCurReport &&
           !jqModelLinks.ExportTakesLines(jqCurReport));
}

void TjqMemoView::ExportData() {
  // Asking the filter changes nothing: asked before OnData as well as after.
  ExportData(nullptr, jqExportTakesLines());
}

void TjqMemoView::ExportData(const TjqOneLineForm* form, bool takesLines) {
  TjqStretcheable::ExportData();
  if (!takesLines) return;
  const TjqScopedValue<bool> exporting(ExportingLines, true);
  if (form ? ExportOneLine(MeasureCanvas(), *form) : ExportOneLine(MeasureCanvas())) return;
  Draw(&MeasureCanvas());
}

std::optional<TjqMemoExportBox> jqMemoExportBox(TjqMemoView& memo) {
  // Draw sends a line for every laid-out line, and every expanded line lays out into one or
  // more: lines go out unless the text is empty or only its closing mark.
  const int count = memo.Memo.Count();
  if (count == 0 || (count == 1 && memo.Memo.Get(0) == kMark)) return std::nullopt;
  // The geometry Draw gives the lines: its own width, its band's alignment, the drawing's
  // rectangle; all put back.
  const TjqScopedValue<qint32> keepLeft(memo.Left), keepTop(memo.Top), keepWidth(memo.Width),
      keepHeight(memo.Height);
  FitAutoWidth(memo);
  memo.PrepareDraw(&MeasureCanvas());
  const DrawScope draw(memo);
  return TjqMemoExportBox{memo.DrawArea, memo.Width, memo.Height};
}

void TjqMemoView::LoadFromStream(TStream& stream) {
  TjqStretcheable::LoadFromStream(stream);
  Font.SetName(jqReadStringByVersion(stream));
  QStringList bounded;
  // Bounded before the font sees it: the font turns a size into a height in pixels.
  qint32 size = jqReadInteger(stream);
  jqBoundStored(size, -jqMaxStoredFontSize, jqMaxStoredFontSize, "Font.Size", bounded);
  Font.SetSize(size);
  Font.SetStyle(jqIntToFontStyle(jqReadWord(stream)));
  Font.SetColor(jqReadInteger(stream));
  Alignment = jqReadInteger(stream);
  const quint16 charset = jqReadWord(stream);
  Font.SetCharset(jqStreamVersion < jqFirstCountedStringVersion ? quint8(jqCharset)
                                                                : quint8(charset & 0xFF));
  if (PreparedMode == 0) {
    HighlightFontStyle = jqReadWord(stream);
    HighlightFontColor = jqReadInteger(stream);
    HighlightFillColor = jqReadInteger(stream);
    HighlightCondition = jqReadStringByVersion(stream);
  }
  if (jqStreamVersion > 23) {
    LineSpacing = jqReadInteger(stream);
    CharSpacing = jqReadInteger(stream);
  }
  if (jqStreamVersion == 21) Flags |= flWordWrap;
  jqBoundStored(LineSpacing, -jqMaxStoredSpacing, jqMaxStoredSpacing, "LineSpacing", bounded);
  jqBoundStored(CharSpacing, -jqMaxStoredSpacing, jqMaxStoredSpacing, "CharSpacing", bounded);
  if (PreparedMode == 0) jqNoteBounded(Name, bounded);
}

void TjqMemoView::SaveToStream(TStream& stream) {
  // The common record and the memo's own data go out in one piece.
  TjqRecordBuffer record(stream);
  jqSaveViewRecord(*this, record);
  record.String(Font.Name());
  record.Integer(Font.Size()).Word(quint16(jqFontStyleToInt(Font.Style())));
  record.Integer(Font.Color()).Integer(Alignment).Word(Font.Charset());
  if (PreparedMode == 0) {
    record.Word(HighlightFontStyle).Integer(HighlightFontColor).Integer(HighlightFillColor);
    record.String(HighlightCondition);
  }
  record.Integer(LineSpacing).Integer(CharSpacing);
  record.Flush();
}

void TjqMemoView::WriteXMLElement(TStream& stream) {
  TjqStretcheable::WriteXMLElement(stream);
  auto attr = [&stream](const char* name, const QString& value) {
    jqWriteXMLAttr(stream, QString::fromLatin1(name), value);
  };
  auto num = [&stream](const char* name, qint64 value) {
    jqWriteXMLAttr(stream, QString::fromLatin1(name), value);
  };
  if (Flags & flStretched) attr("StretchMode", QStringLiteral("smMaxHeight"));
  if (!(Flags & flWordWrap)) attr("WordWrap", QStringLiteral("False"));
  if (Flags & flAutoWidth) attr("AutoWidth", QStringLiteral("True"));
  if (Flags & flTextOnly) attr("AllowExpressions", QStringLiteral("False"));
  if (Flags & flSuppress) attr("SuppressRepeated", QStringLiteral("True"));
  if (Flags & flHideZeros) attr("HideZeros", QStringLiteral("True"));
  if (Flags & flUnderlines) attr("Underlines", QStringLiteral("True"));
  if (Flags & flRTLReading) attr("RTLReading", QStringLiteral("True"));
  attr("Font.Name", jqStrToXML(Font.Name()));
  num("Font.Height", Font.Height());
  num("Font.Color", Font.Color());
  num("Font.Style", Font.Style());
  num("LineSpacing", LineSpacing);
  num("CharSpacing", CharSpacing);
  if (!HighlightCondition.isEmpty()) {
    attr("Highlight.Condition", jqStrToXML(HighlightCondition));
    num("Highlight.Font.Style", jqIntToFontStyle(HighlightFontStyle));
    num("Highlight.Font.Color", HighlightFontColor);
    num("Highlight.Color", HighlightFillColor);
  }
  num("HAlign", Alignment & jqtaHorzMask);
  num("VAlign", (Alignment & jqtaMiddle) ? 2 : (Alignment & jqtaDown) ? 1 : 0);
  if (Alignment & jqtaVertical) num("Rotation", 90);

  const int category = jqFormatCategory(Format);
  const int subtype = jqFormatSubtype(Format);
  const bool custom = subtype == jqCustomFormatSubtype;
  auto table = [subtype](const std::array<QString, 4>& t) {
    return subtype >= 0 && subtype < 4 ? t[size_t(subtype)] : QString();
  };
  const QString customPattern = jqStrToXML(FormatStr);
  switch (category) {
    case fcNumber: {
      static const char* const kNumber[] = {"%g", "%2.2f", "%2.2n", "%2.2m"};
      attr("DisplayFormat.Kind", QStringLiteral("fkNumeric"));
      attr("DisplayFormat.DecimalSeparator",
           jqStrToXML(QString(QChar(char16_t(jqFormatSeparator(Format))))));
      attr("DisplayFormat.FormatStr",
           custom ? customPattern
                  : (subtype < 4 ? QString::fromLatin1(kNumber[subtype]) : QString()));
      break;
    }
    case fcDate:
      attr("DisplayFormat.Kind", QStringLiteral("fkDateTime"));
      attr("DisplayFormat.FormatStr", custom         ? customPattern
                                      : subtype == 3 ? QStringLiteral("dd mmmm yyyy")
                                                     : jqStrToXML(table(jqDateFormats)));
      break;
    case fcTime:
      attr("DisplayFormat.Kind", QStringLiteral("fkDateTime"));
      attr("DisplayFormat.FormatStr", custom ? customPattern : jqStrToXML(table(jqTimeFormats)));
      break;
    case fcBoolean:
      attr("DisplayFormat.Kind", QStringLiteral("fkBoolean"));
      attr("DisplayFormat.FormatStr", custom ? customPattern : jqStrToXML(table(jqBooleanFormats)));
      break;
    default:
      break;
  }
}

void TjqMemoView::FillPopupMenu(QMenu* popup) {
  if (!popup) return;
  QAction* item = popup->addAction(jqLoadStr(55191));
  QObject::connect(item, &QAction::triggered, item, [this] { EditFormat(); });
  item = popup->addAction(jqLoadStr(55334));
  QObject::connect(item, &QAction::triggered, item, [] {
    if (jqFontEditor) jqFontEditor(nullptr);
  });
  item = popup->addAction(jqLoadStr(55347));
  QObject::connect(item, &QAction::triggered, item, [] {
    jqChangeSelection(jqrDontEditContents, [](TjqView* v) {
      v->Memo.Clear();
      v->Script.Clear();
    });
  });
  TjqStretcheable::FillPopupMenu(popup);
  jqAddFlagItem(popup, jqLoadStr(55192), this, flWordWrap, TjqMenuTarget::Selection);
  const QString wordBreak = jqLoadStr(55193);
  if (!wordBreak.isEmpty()) {
    QAction* wb = jqAddFlagItem(popup, wordBreak, this, flWordBreak, TjqMenuTarget::Selection);
    const bool wrapping = (Flags & flWordWrap) != 0;
    wb->setEnabled(wrapping);
    if (!wrapping) wb->setChecked(false);
  }
  jqAddFlagItem(popup, jqLoadStr(55335), this, flAutoWidth, TjqMenuTarget::Selection);
  jqAddFlagItem(popup, jqLoadStr(55433), this, flTextOnly, TjqMenuTarget::Selection);
  jqAddFlagItem(popup, jqLoadStr(55434), this, flSuppress, TjqMenuTarget::Selection);
  jqAddFlagItem(popup, jqLoadStr(55438), this, flHideZeros, TjqMenuTarget::Selection);
  jqAddFlagItem(popup, jqLoadStr(55441), this, flUnderlines, TjqMenuTarget::Selection);
}

void TjqMemoView::ShowEditor() {
  if (jqMemoEditor) jqMemoEditor(nullptr);
}

void TjqMemoView::EditFormat() {
  TjqReportDesigner* designer = jqCurrentDesigner;
  qint32 format = Format;
  QString formatStr = FormatStr;
  // A cancelled dialog changes nothing: no undo step, the redo list and the saved state kept.
  if (!jqFormatEditorDialog || !jqFormatEditorDialog(format, formatStr)) return;
  if (designer) designer->BeforeObjectsChange();
  auto apply = [&](TjqView* v) {
    // Only memos take a display format: a band keeps its data source in FormatStr.
    if (!dynamic_cast<TjqMemoView*>(v)) return;
    v->Format = format;
    v->FormatStr = formatStr;
  };
  if (designer && designer->EditedPage && jqModelLinks.PageObjects) {
    for (TjqView* v : jqModelLinks.PageObjects(designer->EditedPage))
      if (v->Selected && !(v->Restrictions & jqrDontModify)) apply(v);
  } else {
    apply(this);
  }
}

}  // namespace quarnel
