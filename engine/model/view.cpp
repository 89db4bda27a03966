#include "engine/model/view.h"

#include <QHash>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/record_buffer.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stored_bounds.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/model/view_record.h"
#include "engine/model/view_support.h"
#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/form.h"

namespace quarnel {

TjqModelLinks jqModelLinks;

namespace {

// Parallel lines of a styled frame are drawn one by one; a width beyond this is clipped so that
// a corrupt record cannot keep the drawing busy for minutes.
constexpr int kMaxFrameLines = 1000;

// A script of an object runs through the engine's interpreter. Like the classic build, the lines
// compiled despite errors still run; the editors refuse scripts with errors.
void RunScript(const TStrings& script, const QString& objectName) {
  if (script.Count() == 0 || !jqInterpreter) return;
  TStringList compiled;
  jqInterpreter->PrepareToRun(script, compiled, objectName);
  jqInterpreter->DoScript(compiled);
}

QString JoinLines(const TStrings& lines) {
  return lines.ToStringList().join(QStringLiteral("\r\n"));
}

// Getters of the declared properties, each giving what GetPropValue gives for the name.
Variant FrameWidthField(TjqObject& object) {
  return double(static_cast<TjqView&>(object).FrameWidth);
}
Variant VisibleField(TjqObject& object) { return static_cast<TjqView&>(object).Visible; }
Variant NameField(TjqObject& object) { return static_cast<TjqView&>(object).Name; }

}  // namespace

TjqView::TjqView() {
  // Text with 2 decimals and the user's decimal separator.
  Format = 2 * 256 + DefaultFormatSettings().DecimalSeparator.unicode();
}

TjqView::~TjqView() {
  // Error messages of the build read the current object: it must not outlive the view.
  if (jqCurView == this) jqCurView = nullptr;
  jqDesignViewGone(this);
}

bool TjqView::Designing() const { return jqDocMode == 0; }

void TjqView::RunViewScript() { RunScript(Script, Name); }

void TjqView::SetPropValue(const QString& propertyName, const Variant& value) {
  const QString name = AnsiUpperCase(propertyName);
  if (name == u"NAME")
    Name = value.AsString();
  else if (name == u"LEFT")
    Left = value.AsInteger();
  else if (name == u"TOP")
    Top = value.AsInteger();
  else if (name == u"WIDTH")
    Width = value.AsInteger();
  else if (name == u"HEIGHT")
    Height = value.AsInteger();
  else if (name == u"FLAGS")
    Flags = static_cast<quint16>(value.AsInteger());
  else if (name == u"FRAMETYP")
    FrameTyp = static_cast<quint16>(value.AsInteger());
  else if (name == u"FRAMEWIDTH")
    FrameWidth = static_cast<float>(value.AsDouble());
  else if (name == u"FRAMECOLOR")
    FrameColor = value.AsInteger();
  else if (name == u"FRAMESTYLE")
    FrameStyle = static_cast<quint16>(value.AsInteger());
  else if (name == u"FILLCOLOR")
    FillColor = value.AsInteger();
  else if (name == u"VISIBLE")
    Visible = value.AsBoolean();
  else if (name == u"MEMO" || name == u"DATAFIELD")
    Memo.SetText(value.AsString());
  else if (name == u"GAPX")
    GapX = value.AsInteger();
  else if (name == u"GAPY")
    GapY = value.AsInteger();
  else if (name == u"STRETCHED")
    Flags = value.AsBoolean() ? (Flags | flStretched) : (Flags & ~flStretched);
  else if (name == u"BANDALIGN")
    BandAlign = static_cast<quint8>(value.AsInteger());
  else if (name == u"TAG")
    Tag = value.AsString();
  else
    TjqObject::SetPropValue(propertyName, value);
}

namespace {

enum class ViewValue : quint8 {
  Name,
  Left,
  Top,
  Width,
  Height,
  Flags,
  FrameTyp,
  FrameWidth,
  FrameColor,
  FrameStyle,
  FillColor,
  Visible,
  Memo,
  MemoCount,
  GapX,
  GapY,
  Stretched,
  DataField,
  BandAlign,
  Tag,
};

// The names GetPropValue answers, upper-cased: found by one lookup instead of comparing them in
// turn, as the property window asks for every row of every selected object.
const QHash<QString, ViewValue>& ViewValues() {
  static const QHash<QString, ViewValue> values = {
      {QStringLiteral("NAME"), ViewValue::Name},
      {QStringLiteral("LEFT"), ViewValue::Left},
      {QStringLiteral("TOP"), ViewValue::Top},
      {QStringLiteral("WIDTH"), ViewValue::Width},
      {QStringLiteral("HEIGHT"), ViewValue::Height},
      {QStringLiteral("FLAGS"), ViewValue::Flags},
      {QStringLiteral("FRAMETYP"), ViewValue::FrameTyp},
      {QStringLiteral("FRAMEWIDTH"), ViewValue::FrameWidth},
      {QStringLiteral("FRAMECOLOR"), ViewValue::FrameColor},
      {QStringLiteral("FRAMESTYLE"), ViewValue::FrameStyle},
      {QStringLiteral("FILLCOLOR"), ViewValue::FillColor},
      {QStringLiteral("VISIBLE"), ViewValue::Visible},
      {QStringLiteral("MEMO"), ViewValue::Memo},
      {QStringLiteral("MEMO.COUNT"), ViewValue::MemoCount},
      {QStringLiteral("GAPX"), ViewValue::GapX},
      {QStringLiteral("GAPY"), ViewValue::GapY},
      {QStringLiteral("STRETCHED"), ViewValue::Stretched},
      {QStringLiteral("DATAFIELD"), ViewValue::DataField},
      {QStringLiteral("BANDALIGN"), ViewValue::BandAlign},
      {QStringLiteral("TAG"), ViewValue::Tag},
  };
  return values;
}

}  // namespace

Variant TjqView::GetPropValue(const QString& propertyName) {
  const QHash<QString, ViewValue>& values = ViewValues();
  // A name in upper case already is found without upper-casing it.
  auto it = values.constFind(propertyName);
  if (it == values.constEnd()) {
    const QString name = AnsiUpperCase(propertyName);
    if (name.constData() != propertyName.constData()) it = values.constFind(name);
    if (it == values.constEnd()) return TjqObject::GetPropValue(propertyName);
  }
  switch (*it) {
    case ViewValue::Name:
      return Name;
    case ViewValue::Left:
      return Left;
    case ViewValue::Top:
      return Top;
    case ViewValue::Width:
      return Width;
    case ViewValue::Height:
      return Height;
    case ViewValue::Flags:
      return int(Flags);
    case ViewValue::FrameTyp:
      return int(FrameTyp);
    case ViewValue::FrameWidth:
      return double(FrameWidth);
    case ViewValue::FrameColor:
      return int(FrameColor);
    case ViewValue::FrameStyle:
      return int(FrameStyle);
    case ViewValue::FillColor:
      return int(FillColor);
    case ViewValue::Visible:
      return Visible;
    case ViewValue::Memo:
      return JoinLines(Memo);
    case ViewValue::MemoCount:
      return Memo.Count();
    case ViewValue::GapX:
      return GapX;
    case ViewValue::GapY:
      return GapY;
    case ViewValue::Stretched:
      return (Flags & flStretched) != 0;
    case ViewValue::DataField:
      return Memo.Count() > 0 ? Memo.Get(0) : QString();
    case ViewValue::BandAlign:
      return int(BandAlign);
    case ViewValue::Tag:
      return Tag;
  }
  return TjqObject::GetPropValue(propertyName);
}

void TjqView::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                       const Variant& arg3, Variant& answer) {
  TjqObject::DoMethod(callName, arg1, arg2, arg3, answer);
  if (!answer.IsNull()) return;
  DoStringsMethod(Memo, callName, QStringLiteral("MEMO"), arg1, arg2, arg3, answer);
  if (callName == u"HIDE")
    SetPropValue(QStringLiteral("Visible"), false);
  else if (callName == u"SHOW")
    SetPropValue(QStringLiteral("Visible"), true);
}

void TjqView::DefineProperties() {
  TjqObject::DefineProperties();
  AddProperty(QStringLiteral("Name"), pkText | pkSingleSelection, &NameField);
  AddProperty(QStringLiteral("Left"), pkPixels, &jqIntField<&TjqView::Left>);
  AddProperty(QStringLiteral("Top"), pkPixels, &jqIntField<&TjqView::Top>);
  AddProperty(QStringLiteral("Width"), pkPixels, &jqIntField<&TjqView::Width>);
  AddProperty(QStringLiteral("Height"), pkPixels, &jqIntField<&TjqView::Height>);
  AddProperty(QStringLiteral("Flags"), 0, &jqIntField<&TjqView::Flags>);
  const QString cls = ClassName();
  if (cls != u"TjqBandView" && cls != u"TjqSubReportView") {
    AddProperty(QStringLiteral("FrameTyp"), pkInteger, &jqIntField<&TjqView::FrameTyp>);
    AddProperty(QStringLiteral("FrameWidth"), pkPixels | pkFloat, &FrameWidthField);
    AddProperty(QStringLiteral("FrameColor"), pkColor, &jqIntField<&TjqView::FrameColor>);
    AddEnumProperty(QStringLiteral("FrameStyle"),
                    QStringLiteral("psSolid;psDash;psDot;psDashDot;psDashDotDot;psDouble"),
                    {0, 1, 2, 3, 4, 5}, &jqIntField<&TjqView::FrameStyle>);
    AddProperty(QStringLiteral("FillColor"), pkColor, &jqIntField<&TjqView::FillColor>);
    AddProperty(QStringLiteral("Tag"), pkEditor | pkSingleSelection, jqTagEditor);
    AddEnumProperty(QStringLiteral("BandAlign"),
                    QStringLiteral("baNone;baLeft;baRight;baCenter;baWidth;baBottom;baTop;baRest"),
                    {0, 1, 2, 3, 4, 5, 6, 7}, &jqIntField<&TjqView::BandAlign>);
  }
  AddProperty(QStringLiteral("Visible"), pkBoolean, &VisibleField);
  AddProperty(QStringLiteral("Memo"), pkEditor | pkSingleSelection, jqMemoEditor);
  AddProperty(QStringLiteral("Memo.Count"), 0);
  AddProperty(QStringLiteral("Restrictions"), pkEditor, jqRestrictionsEditor);
}

void TjqView::DrawBackground() {
  if (jqFirstPass || !Canvas) return;
  Canvas->SetBkMode(OPAQUE);
  Canvas->Brush().SetColor(FillColor == clTransparent ? clWhite : FillColor);
  if (Designing())
    Canvas->FillRect(DrawArea);
  else if (FillColor != clTransparent)
    Canvas->FillRect(TRect(Left, Top, drawRight_, drawBottom_));
}

void TjqView::DrawFrame() {
  if (jqFirstPass || !Canvas) return;
  if (!Designing() && (FrameTyp & frAll) == 0) return;
  TCanvas& c = *Canvas;
  c.Brush().SetStyle(bsSolid);
  c.Pen().SetStyle(psSolid);
  const int r = drawRight_;
  const int s = drawBottom_;
  if (Designing() && Width > 0 && Height > 0) {
    c.Pen().SetColor(clBlack);
    c.Pen().SetWidth(1);
    c.MoveTo(Left, Top + 3);
    c.LineTo(Left, Top);
    c.LineTo(Left + 4, Top);
    c.MoveTo(r - 3, Top);
    c.LineTo(r, Top);
    c.LineTo(r, Top + 4);
    c.MoveTo(Left, s - 3);
    c.LineTo(Left, s);
    c.LineTo(Left + 4, s);
    c.MoveTo(r - 3, s);
    c.LineTo(r, s);
    c.LineTo(r, s - 4);
  }
  const int w = jqRoundPx(FrameWidth);
  c.Pen().SetColor(FrameColor);
  c.Pen().SetWidth(w);
  const bool dbl = FrameStyle == jqpsDouble;
  c.Pen().SetStyle(dbl || FrameStyle > jqpsDashDotDot ? psSolid : TPenStyle(FrameStyle));

  // One side: vertical lines run at x from y1 to y2, horizontal ones at y from x1 to x2.
  auto line = [&](bool vertical, int at, int from, int to) {
    auto segment = [&](int pos) {
      if (vertical) {
        c.MoveTo(pos, from);
        c.LineTo(pos, to);
      } else {
        c.MoveTo(from, pos);
        c.LineTo(to, pos);
      }
    };
    if (!dbl && FrameStyle != jqpsSolid) {
      c.Pen().SetWidth(1);
      c.Brush().SetColor(FillColor);
      const int count = std::min(w, kMaxFrameLines);
      for (int k = 0; k < count; ++k) segment(at - w / 2 + k);
      c.Pen().SetWidth(w);
    } else if (dbl) {
      segment(at - w);
      c.Pen().SetColor(FillColor);
      segment(at);
      c.Pen().SetColor(FrameColor);
      segment(at + w);
    } else {
      segment(at);
    }
  };
  if (FrameTyp & frRight) line(true, r, Top, s);
  if (FrameTyp & frLeft) line(true, Left, Top, s);
  if (FrameTyp & frBottom) line(false, s, Left, r);
  if (FrameTyp & frTop) line(false, Top, Left, r);
}

void TjqView::LoadFromBlobField(TField*) {}
void TjqView::WatchView(TjqView*) {}
void TjqView::AfterLoad() {}
void TjqView::Resized() {}
void TjqView::ShowEditor() {}

void TjqView::BeginDraw() {
  saved_.Left = Left;
  saved_.Top = Top;
  saved_.Width = Width;
  saved_.Height = Height;
  saved_.FrameWidth = FrameWidth;
  saved_.GapX = GapX;
  saved_.GapY = GapY;
  if (Designing()) {
    ScaleX = ScaleY = 1.0;
    OffsetX = OffsetY = 0;
  }
  if (ScaleX == 1.0 && ScaleY == 1.0 && OffsetX == 0 && OffsetY == 0) {
    // At scale 1 (an exported page, a page at 100 %) the place stays as it is: only the
    // frame's halves are rounded, as below.
    const double fw = saved_.FrameWidth;
    const int a = jqRoundPx(fw / 2);
    const int e = jqRoundPx((fw - 1) / 2);
    GapX = a + saved_.GapX;
    GapY = saved_.GapY + a / 2;
    drawRight_ = jqRoundPx(double(Left) + Width);
    drawBottom_ = jqRoundPx(double(Top) + Height);
    DrawArea.Left = Left + ((FrameTyp & frLeft) ? e : 0);
    DrawArea.Top = Top + ((FrameTyp & frTop) ? e : 0);
    DrawArea.Right = drawRight_ - ((FrameTyp & frRight) ? a : 0) + 1;
    DrawArea.Bottom = drawBottom_ - ((FrameTyp & frBottom) ? a : 0) + 1;
    return;
  }
  Left = jqRoundPx(double(jqRoundPx(Left * ScaleX)) + OffsetX);
  Top = jqRoundPx(double(jqRoundPx(Top * ScaleY)) + OffsetY);
  Width = jqRoundPx(ScaleX * Width);
  Height = jqRoundPx(ScaleY * Height);

  const double fw = saved_.FrameWidth;
  FrameWidth = static_cast<float>(ScaleX * fw);
  const int a = jqRoundPx(ScaleX * fw / 2);
  const int b = jqRoundPx(ScaleY * fw / 2);
  GapX = a + jqRoundPx(ScaleX * saved_.GapX);
  GapY = jqRoundPx(ScaleY * saved_.GapY) + b / 2;

  const int e = jqRoundPx((ScaleX * fw - 1) / 2);
  const int f = jqRoundPx((ScaleY * fw - 1) / 2);
  drawRight_ = jqRoundPx((double(saved_.Left) + saved_.Width) * ScaleX + OffsetX);
  drawBottom_ = jqRoundPx((double(saved_.Top) + saved_.Height) * ScaleY + OffsetY);

  DrawArea.Left = Left + ((FrameTyp & frLeft) ? e : 0);
  DrawArea.Top = Top + ((FrameTyp & frTop) ? f : 0);
  DrawArea.Right = drawRight_ - ((FrameTyp & frRight) ? a : 0) + 1;
  DrawArea.Bottom = drawBottom_ - ((FrameTyp & frBottom) ? b : 0) + 1;
}

void TjqView::EndDraw() {
  Left = saved_.Left;
  Top = saved_.Top;
  Width = saved_.Width;
  Height = saved_.Height;
  FrameWidth = saved_.FrameWidth;
  GapX = saved_.GapX;
  GapY = saved_.GapY;
}

std::optional<QString> TjqView::DrawOrMark(TCanvas* canvas) {
  const auto geometry = std::tuple(Left, Top, Width, Height, FrameWidth, GapX, GapY);
  TRegion clip;
  const bool clipped = canvas && canvas->GetClipRgn(clip);
  try {
    Draw(canvas);
    return std::nullopt;
  } catch (const std::exception& error) {
    std::tie(Left, Top, Width, Height, FrameWidth, GapX, GapY) = geometry;
    const QString message = ExceptionMessage(error);
    if (!canvas) return message;
    canvas->SelectClipRgn(clipped ? &clip : nullptr);
    try {
      DrawErrorMark(canvas);
    } catch (const std::exception&) {
      // The mark is a courtesy: the message already says what went wrong.
      std::tie(Left, Top, Width, Height, FrameWidth, GapX, GapY) = geometry;
    }
    return message;
  }
}

void TjqView::DrawErrorMark(TCanvas* canvas) {
  Canvas = canvas;
  TCanvas& c = *canvas;
  c.SetTextCharacterExtra(0);
  c.Pen().SetMode(pmCopy);
  BeginDraw();
  DrawFrame();
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(1);
  c.Pen().SetColor(clRed);
  const int r = drawRight_, b = drawBottom_;
  c.MoveTo(Left, Top);
  c.LineTo(r, Top);
  c.LineTo(r, b);
  c.LineTo(Left, b);
  c.LineTo(Left, Top);
  c.LineTo(r, b);
  c.MoveTo(r, Top);
  c.LineTo(Left, b);
  EndDraw();
}

void TjqView::StreamOut(TStream& stream) {
  PrepareDraw(Canvas);
  ExpandedMemo.Assign(Memo);
  if (jqModelLinks.DoBeforePrint && jqCurReport)
    jqModelLinks.DoBeforePrint(jqCurReport, ExpandedMemo, this);
  RunViewScript();
  if (!Visible) return;

  TjqScopedValue<QString> keepTag(Tag);
  if (Tag.contains(u'[')) ExpandVariables(Tag);

  if (jqCurBand && jqModelLinks.BandTop) {
    const int bandTop = jqModelLinks.BandTop(jqCurBand);
    if (BandAlign == baBottom && jqModelLinks.BandOutputHeight)
      Top = bandTop + jqModelLinks.BandOutputHeight(jqCurBand) - Height;
    else if (BandAlign == baTop)
      Top = bandTop;
    else if (BandAlign == baWidth && jqModelLinks.BandType && jqModelLinks.BandWidth) {
      const int type = jqModelLinks.BandType(jqCurBand);
      if (type >= btCrossHeader && type <= btCrossFooter)
        Width = std::max(0, jqModelLinks.BandWidth(jqCurBand));
    }
  }

  jqWriteByte(stream, TypeCode);
  if (TypeCode == otAddIn) jqWriteString(stream, ClassName());
  SaveToStream(stream);
}

void TjqView::ExportData() {
  if (jqModelLinks.ExportData && jqCurReport) jqModelLinks.ExportData(jqCurReport, this);
}

qint32 TjqView::FrameWidthToStored(float frameWidth) {
  const double fw = frameWidth;
  const bool whole = fw == std::floor(fw);
  if (whole && fw <= 10) return static_cast<qint32>(fw);
  if (fw < 0) return jqRoundPx(fw);  // a negative width has no thousandths form
  const double thousandths = std::nearbyint(fw * 1000);
  if (thousandths >= 2147483647.0) return 2147483647;
  // Stored values up to 10 read back as whole pixels, so a width below 0.0105 takes the nearest
  // value the format can tell apart: 0 or 0.011.
  if (thousandths <= 10) return thousandths <= 5 ? 0 : 11;
  return static_cast<qint32>(thousandths);
}

float TjqView::StoredToFrameWidth(qint32 stored) {
  const double value = stored <= 10 ? double(stored) * 1000 : double(stored);
  return static_cast<float>(value / 1000);
}

void TjqView::LoadFromStream(TStream& stream) {
  const int v = jqStreamVersion;
  const bool prepared = PreparedMode != 0;
  if (v > 23 || (v == 23 && !prepared))
    Name = jqReadStringByVersion(stream);
  else
    CreateUniqueName();
  if (v > 23) {
    StreamVersion = jqReadByte(stream);
    SubVersion = jqReadByte(stream);
  } else {
    StreamVersion = 0;
    SubVersion = 0;
  }
  Left = jqReadInteger(stream);
  Top = jqReadInteger(stream);
  Width = jqReadInteger(stream);
  Height = jqReadInteger(stream);
  Flags = jqReadWord(stream);
  FrameTyp = jqReadWord(stream);
  const qint32 storedWidth = jqReadInteger(stream);
  FrameColor = jqReadInteger(stream);
  FrameStyle = jqReadWord(stream);
  FillColor = jqReadInteger(stream);
  if (!prepared) {
    Format = jqReadInteger(stream);
    FormatStr = jqReadStringByVersion(stream);
  }
  jqReadMemoByVersion(stream, Memo);
  if (v >= 23 && !prepared) {
    jqReadMemoByVersion(stream, Script);
    Visible = stream.ReadBool16();
  }
  if (v >= 24) {
    Restrictions = jqReadWord(stream);
    Tag = jqReadStringByVersion(stream);
    GapX = jqReadInteger(stream);
    GapY = jqReadInteger(stream);
  }
  FrameWidth = StoredToFrameWidth(storedWidth);
  if (StreamVersion > 1) BandAlign = jqReadByte(stream);
  QStringList bounded;
  jqBoundCoordinate(Left, "Left", bounded);
  jqBoundCoordinate(Top, "Top", bounded);
  jqBoundCoordinate(Width, "Width", bounded);
  jqBoundCoordinate(Height, "Height", bounded);
  jqBoundCoordinate(GapX, "GapX", bounded);
  jqBoundCoordinate(GapY, "GapY", bounded);
  // NaN is no width either.
  if (!(FrameWidth >= 0)) FrameWidth = jqMaxStoredFrameWidth + 1;
  jqBoundStored(FrameWidth, 0.0f, jqMaxStoredFrameWidth, "FrameWidth", bounded);
  if (!prepared) jqNoteBounded(Name, bounded);
}

void jqNoteBounded(const QString& owner, const QStringList& bounded) {
  constexpr int kNamed = 20;
  if (bounded.isEmpty()) return;
  if (jqLoadNotices.size() > kNamed) return;
  if (jqLoadNotices.size() == kNamed) {
    jqLoadNotices.append(QStringLiteral("…"));
    return;
  }
  jqLoadNotices.append(QStringLiteral("%1: значения %2 за пределами допустимого ограничены")
                           .arg(owner, bounded.join(QStringLiteral(", "))));
}

void TjqView::SaveToStream(TStream& stream) {
  TjqRecordBuffer record(stream);
  jqSaveViewRecord(*this, record);
  record.Flush();
}

void jqSaveViewRecord(TjqView& v, TjqRecordBuffer& record) {
  v.StreamVersion = 2;
  record.String(v.Name).Byte(v.StreamVersion).Byte(v.SubVersion);
  record.Integer(v.Left).Integer(v.Top).Integer(v.Width).Integer(v.Height);
  record.Word(v.Flags).Word(v.FrameTyp).Integer(TjqView::FrameWidthToStored(v.FrameWidth));
  record.Integer(v.FrameColor).Word(v.FrameStyle).Integer(v.FillColor);
  if (v.PreparedMode == 1)
    record.Memo(v.ExpandedMemo);
  else
    record.Integer(v.Format).String(v.FormatStr).Memo(v.Memo);
  if (v.PreparedMode == 0) record.Memo(v.Script).Bool16(v.Visible);
  record.Word(v.Restrictions).String(v.Tag);
  record.Integer(v.GapX).Integer(v.GapY).Byte(v.BandAlign);
}

void TjqView::WriteXMLElement(TStream& stream) {
  QString cls = ClassName();
  if (cls == u"TjqSubReportView")
    cls = QStringLiteral("TjqxSubreport");
  else if (cls.startsWith(u"Tjq"))
    cls = QStringLiteral("Tjqx") + cls.mid(3);
  jqXMLWrite(stream, QLatin1Char('<') + cls);
  auto attr = [&stream](const QString& name, const QString& value) {
    jqWriteXMLAttr(stream, name, value);
  };
  auto num = [&attr](const QString& name, qint64 value) { attr(name, QString::number(value)); };
  // Names are identifiers in practice; escaping keeps the document well-formed when not.
  attr(QStringLiteral("Name"), jqStrToXML(Name));
  num(QStringLiteral("Left"), Left);
  num(QStringLiteral("Top"), Top);
  num(QStringLiteral("Width"), Width);
  num(QStringLiteral("Height"), Height);
  num(QStringLiteral("Color"), FillColor);
  if (!Visible) attr(QStringLiteral("Visible"), QStringLiteral("False"));
  int typ = 0;
  if (FrameTyp & frLeft) typ |= 1;
  if (FrameTyp & frRight) typ |= 2;
  if (FrameTyp & frTop) typ |= 4;
  if (FrameTyp & frBottom) typ |= 8;
  num(QStringLiteral("Frame.Typ"), typ);
  attr(QStringLiteral("Frame.Width"), QString::number(double(FrameWidth), 'g', 7));
  num(QStringLiteral("Frame.Color"), FrameColor);
  num(QStringLiteral("Frame.Style"), FrameStyle);
  num(QStringLiteral("GapX"), GapX);
  num(QStringLiteral("GapY"), GapY);
  attr(QStringLiteral("TagStr"), jqStrToXML(Tag));
  attr(QStringLiteral("Memo.text"), jqStrToXML(JoinLines(Memo)));
  int align = BandAlign;
  if (align == baRest)
    align = baWidth;
  else if (align == baTop)
    align = baNone;
  num(QStringLiteral("Align"), align);
  if (Script.Count() > 0) {
    const QString handler = jqStrToXML(Name) + QStringLiteral("OnBeforePrint");
    attr(QStringLiteral("OnBeforePrint"), handler);
    attr(QStringLiteral("OnClick"), handler);
    attr(QStringLiteral("OnActivate"), handler);
  }
  int restrictions = 0;
  if (Restrictions & (jqrDontEditMemo | jqrDontEditScript | jqrDontEditContents | jqrDontModify))
    restrictions |= 1;
  if (Restrictions & jqrDontSize) restrictions |= 2;
  if (Restrictions & jqrDontMove) restrictions |= 4;
  if (Restrictions & jqrDontDelete) restrictions |= 8;
  num(QStringLiteral("Restrictions"), restrictions);
}

void TjqView::FillPopupMenu(QMenu* popup) {
  if (!popup) return;
  popup->addSeparator();
  jqAddFlagItem(popup, jqLoadStr(55190), this, flStretched, TjqMenuTarget::Selection);
}

TRegion TjqView::GetClipRgn(bool grow10) {
  int out, in;
  if (FrameStyle == jqpsDouble) {
    out = jqRoundPx(FrameWidth * 1.5);
    in = jqRoundPx(FrameWidth + (FrameWidth - 1) / 2.0);
  } else {
    out = jqRoundPx(FrameWidth / 2.0);
    in = jqRoundPx((FrameWidth - 1) / 2.0);
  }
  const int grow = grow10 ? 10 : 0;
  TRect r(jqRoundPx(double(Left) - ((FrameTyp & frLeft) ? out : 0) - grow),
          jqRoundPx(double(Top) - ((FrameTyp & frTop) ? out : 0) - grow),
          jqRoundPx(double(Left) + Width + 1 + ((FrameTyp & frRight) ? in : 0) + grow),
          jqRoundPx(double(Top) + Height + 1 + ((FrameTyp & frBottom) ? in : 0) + grow));
  return TRegion(r);
}

void TjqView::Assign(TjqView& source) {
  Name = source.Name;
  TypeCode = source.TypeCode;
  Selected = source.Selected;
  TjqScopedValue<quint8> keepVersion(jqStreamVersion, jqCurrentStreamVersion);
  source.PreparedMode = 0;
  PreparedMode = 0;
  TMemoryStream stream;
  stream.SetUtf8Strings(true);
  source.SaveToStream(stream);
  stream.SetPosition(0);
  LoadFromStream(stream);
}

void TjqView::CreateUniqueName() {
  TjqObjectNames names(this);
  names.Name(*this);
}

TjqObjectNames::TjqObjectNames(const TjqView* skip) {
  if (!jqCurReport || !jqModelLinks.ReportObjects) return;
  const std::vector<TjqView*> objects = jqModelLinks.ReportObjects(jqCurReport);
  used_.reserve(qsizetype(objects.size()));
  for (const TjqView* v : objects)
    if (v != skip) used_.insert(v->Name.toCaseFolded());
}

// Names compare as AnsiSameText does: equal exactly when equal with case folded.
bool TjqObjectNames::Taken(const QString& name) const { return used_.contains(name.toCaseFolded()); }

void TjqObjectNames::Add(const QString& name) { used_.insert(name.toCaseFolded()); }

void TjqObjectNames::Name(TjqView& view) {
  view.Name.clear();
  const bool control = view.InheritsFrom(QStringLiteral("TjqControl"));
  qint64& n = next_[view.NameStem.toCaseFolded()];
  if (n < 1) n = 1;
  for (;; ++n) {
    const QString candidate = view.NameStem + QString::number(n);
    if (Taken(candidate)) continue;
    if (control && jqDialogForm && jqDialogForm->FindComponent(candidate)) continue;
    Add(candidate);
    ++n;
    view.SetPropValue(QStringLiteral("Name"), candidate);
    return;
  }
}

void TjqView::SetBounds(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

void TjqView::PrepareDraw(TCanvas* canvas) {
  Canvas = canvas;
  jqCurView = this;
  ApplyBandAlign();
}

TjqPage* TjqView::LayoutPage() const {
  if (Designing()) return jqCurrentDesigner ? jqCurrentDesigner->EditedPage : nullptr;
  return jqCurPage;
}

TjqView* TjqView::FindBandUnder() {
  TjqPage* page = jqCurrentDesigner ? jqCurrentDesigner->EditedPage : nullptr;
  if (!page || !jqModelLinks.PageObjects) return nullptr;
  TjqView* found = nullptr;
  for (TjqView* v : jqModelLinks.PageObjects(page)) {
    if (v->TypeCode != otBand) continue;
    if (Left >= v->Left && Left <= v->Left + v->Width && Top >= v->Top && Top <= v->Top + v->Height)
      found = v;
  }
  return found;
}

void TjqView::ApplyBandAlign() {
  if (BandAlign == baNone) return;
  TjqPage* page = LayoutPage();
  if (!page) return;
  int L = 0, R = 0;
  if (jqModelLinks.PageLimits) jqModelLinks.PageLimits(page, L, R);
  const bool designing = Designing();

  // Neighbours on the same row. During a build this view already stands at its band's place.
  const bool building = !designing && jqCurBand && jqCurPage;
  const int bandTop = building && jqModelLinks.BandTop ? jqModelLinks.BandTop(jqCurBand) : 0;
  const bool bandStretches =
      building && jqModelLinks.BandFlags && (jqModelLinks.BandFlags(jqCurBand) & flStretched);
  auto sameRow = [&](const TjqView* n) {
    if (!building) return n->Top == Top;
    const bool outside =
        n->OwnerBand && jqModelLinks.BandType && jqModelLinks.BandType(n->OwnerBand) == btNone;
    if (outside) return n->Top == Top;
    return n->Top == Top - bandTop || (bandStretches && n->Top == Top);
  };
  // Neighbours are ordered by Left as four-digit text; on equal keys the first one counts.
  auto key = [](const TjqView* n) {
    return QStringLiteral("%1").arg(n->Left, 4, 10, QLatin1Char('0'));
  };
  auto neighbour = [&](quint8 align, bool leftSide) -> TjqView* {
    if (!jqModelLinks.PageObjects) return nullptr;
    TjqView* best = nullptr;
    QString bestKey;
    for (TjqView* n : jqModelLinks.PageObjects(page)) {
      if (n == this || n->TypeCode == otBand || n->BandAlign != align || !sameRow(n)) continue;
      if (leftSide ? !(n->Left < Left) : !(n->Left > Left)) continue;
      const QString k = key(n);
      const int cmp = best ? AnsiCompareText(k, bestKey) : 0;
      if (!best || (leftSide ? cmp > 0 : cmp < 0)) {
        best = n;
        bestKey = k;
      }
    }
    return best;
  };

  switch (BandAlign) {
    case baLeft: {
      const TjqView* ln = neighbour(baLeft, true);
      Left = ln ? ln->Left + ln->Width : L;
      break;
    }
    case baRight: {
      const TjqView* rn = neighbour(baRight, false);
      Left = rn ? rn->Left - Width - 1 : R - Width;
      break;
    }
    case baCenter:
      Left = L + (R - L - Width) / 2;
      break;
    case baWidth:
      if (designing) {
        const TjqView* band = FindBandUnder();
        const int type = band ? (band->FrameTyp & 0xFF) : btNone;
        if (band && type >= btCrossHeader && type <= btCrossFooter) {
          Left = band->Left;
          Width = band->Width;
        } else {
          Left = L;
          Width = std::max(0, R - L);
        }
      } else if (!jqCurBand) {
        Left = L;
        Width = std::max(0, R - L - 1);
      }
      break;
    case baBottom:
      if (designing) {
        if (const TjqView* band = FindBandUnder()) Top = band->Top + band->Height - Height;
      }
      break;
    case baTop:
      if (designing) {
        if (const TjqView* band = FindBandUnder()) Top = band->Top;
      }
      break;
    case baRest: {
      const TjqView* ln = neighbour(baLeft, true);
      Left = ln ? ln->Left + ln->Width : L;
      const TjqView* rn = neighbour(baRight, false);
      Width = std::max(0, rn ? rn->Left - Left : R - Left);
      break;
    }
    default:
      break;
  }
}

struct TjqView::ExpansionPieces {
  QString text;
  std::vector<QString> literals;  // literals[i] stands before groups[i]; the last one ends
  std::vector<QString> groups;    // the texts inside the brackets
};

std::shared_ptr<const TjqView::ExpansionPieces> TjqView::Pieces(const QString& text) {
  // The text is mostly a copy of the one the pieces were made from: shared data needs no compare.
  for (const auto& pieces : expansions_)
    if (pieces->text.isSharedWith(text) || pieces->text == text) return pieces;
  auto pieces = std::make_shared<ExpansionPieces>();
  pieces->text = text;
  int from = 1;
  for (;;) {
    int start = PosEx(QStringLiteral("["), text, from);
    if (start == 0) break;
    int finish = start;
    QString inner = jqGetBracketedText(text, start, finish);
    pieces->literals.push_back(text.mid(from - 1, start - from));
    pieces->groups.push_back(std::move(inner));
    from = finish + 1;
  }
  pieces->literals.push_back(from - 1 < text.size() ? text.mid(from - 1) : QString());
  constexpr size_t kKeptTexts = 8;
  if (expansions_.size() >= kKeptTexts) expansions_.erase(expansions_.begin());
  expansions_.push_back(pieces);
  return pieces;
}

bool TjqView::IsLoneGroup(const QString& text, QString& inner) {
  if (!text.startsWith(u'[')) return false;
  const std::shared_ptr<const ExpansionPieces> pieces = Pieces(text);
  if (pieces->groups.size() != 1 || !pieces->literals[0].isEmpty() ||
      !pieces->literals[1].isEmpty())
    return false;
  inner = pieces->groups[0];
  return true;
}

void TjqView::ExpandVariables(QString& text) {
  if (!text.contains(u'[')) return;
  // Held here: a value's evaluation may expand texts of this view too.
  const std::shared_ptr<const ExpansionPieces> pieces = Pieces(text);
  const size_t n = pieces->groups.size();
  auto value = [](const QString& inner) {
    return jqModelLinks.EvaluateBracket && jqCurReport
               ? jqModelLinks.EvaluateBracket(jqCurReport, inner)
               : QString();
  };
  if (n == 1 && pieces->literals[0].isEmpty() && pieces->literals[1].isEmpty()) {
    text = value(pieces->groups[0]);
    return;
  }
  QString result = pieces->literals[0];
  for (size_t i = 0; i < n; ++i) {
    result += value(pieces->groups[i]);
    result += pieces->literals[i + 1];
  }
  text = result;
}

}  // namespace quarnel
