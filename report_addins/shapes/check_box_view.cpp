#include "report_addins/shapes/check_box_view.h"

#include <cmath>

#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/stream_utils.h"
#include "engine/model/view_support.h"
#include "engine/script/parser.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "report_addins/addin_module.h"
#include "report_addins/symbol_marks.h"

namespace quarnel {

namespace {

std::unique_ptr<TBitmap> DrawCheckBoxPicture() {
  auto bmp = std::make_unique<TBitmap>(16, 16, pf24bit);
  TCanvas& c = bmp->Canvas();
  c.Brush().SetColor(RGB(192, 192, 192));
  c.FillRect(TRect(0, 0, 16, 16));
  c.Pen().SetColor(clBlack);
  c.Brush().SetColor(clWhite);
  c.Rectangle(2, 2, 14, 14);
  c.Pen().SetColor(RGB(0, 128, 0));
  c.Pen().SetWidth(2);
  c.MoveTo(4, 8);
  c.LineTo(7, 11);
  c.LineTo(12, 4);
  return bmp;
}

}  // namespace

TjqCheckBoxView::TjqCheckBoxView() {
  NameStem = QStringLiteral("Check");
  FrameWidth = 2.0f;
  FrameTyp = frAll;
  if (jqConsts) {
    jqConsts->SetVariable(QStringLiteral("csCross"), int(csCross));
    jqConsts->SetVariable(QStringLiteral("csCheck"), int(csCheck));
  }
}

TjqCheckBoxView::~TjqCheckBoxView() = default;

void TjqCheckBoxView::DefineProperties() {
  TjqView::DefineProperties();
  AddEnumProperty(QStringLiteral("CheckStyle"), QStringLiteral("csCross;csCheck"), {0, 1});
  AddProperty(QStringLiteral("CheckColor"), pkColor);
  AddProperty(QStringLiteral("DataField"), pkText | pkEditor | pkSingleSelection,
              jqDataFieldEditor);
}

void TjqCheckBoxView::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqView::SetPropValue(propertyName, value);
  const QString name = propertyName.toUpper();
  if (name == u"CHECKSTYLE")
    CheckStyle = quint8(value.AsInteger());
  else if (name == u"CHECKCOLOR")
    CheckColor = value.AsInteger();
}

Variant TjqCheckBoxView::GetPropValue(const QString& propertyName) {
  const QString name = propertyName.toUpper();
  Variant result = TjqView::GetPropValue(name);
  if (!result.IsNull()) return result;
  if (name == u"CHECKSTYLE") return int(CheckStyle);
  if (name == u"CHECKCOLOR") return int(CheckColor);
  return result;
}

bool TjqCheckBoxView::IsChecked(const TStrings& lines) {
  if (lines.Count() == 0) return false;
  const QString first = lines.Get(0);
  return !first.isEmpty() && first[0] != u'0';
}

void TjqCheckBoxView::Draw(TCanvas* canvas) {
  PrepareDraw(canvas);
  ExpandedMemo.Assign(Memo);
  BeginDraw();
  DrawBackground();
  if (Designing() || IsChecked(ExpandedMemo)) {
    TCanvas& c = *Canvas;
    c.Font().SetName(QString::fromUtf16(kjqSymbolFace));
    c.Font().SetColor(CheckColor);
    c.Font().SetStyle(0);
    c.Font().SetHeight(DrawArea.Top - DrawArea.Bottom);
    c.Font().SetCharset(DEFAULT_CHARSET);
    const char16_t code = CheckStyle == csCheck ? 0xFC : 0xFB;
    const int em = DrawArea.Bottom - DrawArea.Top;
    if (!jqDrawMissingSymbol(c, DrawArea, em, code, CheckColor)) {
      const QString mark{QChar(code)};
      const int x = DrawArea.Left + (DrawArea.Right - DrawArea.Left - c.TextWidth(mark)) / 2;
      c.ExtTextOut(x, DrawArea.Top, ETO_CLIPPED, &DrawArea, mark);
    }
  }
  DrawFrame();
  EndDraw();
}

void TjqCheckBoxView::StreamOut(TStream& stream) {
  jqAddInStreamOut(
      *this, stream, [this] { RunViewScript(); },
      [this] {
        if (ExpandedMemo.Count() == 0 || ExpandedMemo.Get(0).isEmpty()) return;
        const Variant value = jqParser->Evaluate(ExpandedMemo.Get(0));
        QString text;
        // A missing value (a null field) leaves the box empty rather than failing the build.
        if (!value.IsNull() && !value.IsEmpty() &&
            !(value.VarType() == varString && value.AsString().trimmed().isEmpty())) {
          // Truncated as a floating-point number, so that no value overflows an integer; + 0.0
          // turns -0 into 0.
          const double truncated = std::trunc(value.AsDouble()) + 0.0;
          text = std::isfinite(truncated)
                     ? QString::number(truncated, 'f', 0)
                     : (std::isnan(truncated) ? QStringLiteral("0") : QStringLiteral("1"));
        }
        ExpandedMemo.Put(0, text);
      });
}

void TjqCheckBoxView::ExportData() {
  TjqView::ExportData();
  if (jqModelLinks.ExportTextLine && jqCurReport)
    jqModelLinks.ExportTextLine(jqCurReport, DrawArea, Left, this, 0,
                                IsChecked(Memo) ? QStringLiteral("X") : QString(), Top);
}

void TjqCheckBoxView::LoadFromStream(TStream& stream) {
  TjqView::LoadFromStream(stream);
  if (jqStreamVersion > 23) {
    CheckStyle = jqReadByte(stream);
    CheckColor = jqReadInteger(stream);
  }
}

void TjqCheckBoxView::SaveToStream(TStream& stream) {
  TjqView::SaveToStream(stream);
  jqWriteByte(stream, CheckStyle);
  jqWriteInteger(stream, CheckColor);
}

void TjqCheckBoxView::WriteXMLElement(TStream& stream) {
  TjqView::WriteXMLElement(stream);
  jqWriteXMLAttr(stream, QStringLiteral("CheckStyle"), qint64(CheckStyle));
  jqWriteXMLAttr(stream, QStringLiteral("CheckColor"), qint64(CheckColor));
  if (Memo.Count() > 0) {
    jqWriteXMLDataFieldAttrs(stream, Memo.Get(0));
    jqWriteXMLAttr(stream, QStringLiteral("Text"), jqStrToXML(Memo.Get(0)));
  }
}

void jqRegisterCheckBoxView() {
  EnsureWingdingsFont();
  jqRegisterAddInView(jqViewClassOf<TjqCheckBoxView>(), QStringLiteral("JQ_CHECKBOXVIEW"),
                      DrawCheckBoxPicture, QStringLiteral("55224"));
}

void jqUnRegisterCheckBoxView() { jqReleaseAddInView(jqViewClassOf<TjqCheckBoxView>()); }

}  // namespace quarnel
