#include "report_addins/barcode/barcode_view.h"

#include <algorithm>
#include <cmath>

#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "engine/model/view_support.h"
#include "engine/script/parser.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "report_addins/addin_module.h"
#include "report_addins/barcode/barcode.h"
#include "report_addins/barcode/barcode_form.h"

namespace quarnel {

namespace {

const QString kSampleCode = QStringLiteral("12345678");

std::unique_ptr<TBitmap> DrawBarCodePicture() {
  auto bmp = std::make_unique<TBitmap>(16, 16, pf24bit);
  TCanvas& c = bmp->Canvas();
  c.Brush().SetColor(clWhite);
  c.FillRect(TRect(0, 0, 16, 16));
  c.Brush().SetColor(clBlack);
  int x = 1;
  for (int w : {1, 2, 1, 1, 3, 1, 2, 1}) {
    c.FillRect(TRect(x, 2, x + w, 14));
    x += w + 1;
  }
  return bmp;
}

bool Sideways(double rotation) { return rotation == 90 || rotation == 270; }

}  // namespace

TjqBarCodeView::TjqBarCodeView() : Barcode(std::make_unique<TjqBarcode>()) {
  NameStem = QStringLiteral("Bar");
  Memo.Add(kSampleCode);
}

TjqBarCodeView::~TjqBarCodeView() = default;

void TjqBarCodeView::DefineProperties() {
  TjqView::DefineProperties();
  AddProperty(QStringLiteral("Barcode"), pkEditor | pkSingleSelection,
              [this](TObject*) { ShowEditor(); });
  AddProperty(QStringLiteral("DataField"), pkText | pkEditor | pkSingleSelection,
              jqDataFieldEditor);
}

void TjqBarCodeView::Draw(TCanvas* canvas) {
  if (Width < 0 || Height < 0) return;
  if (Memo.Count() == 1 && Memo.Get(0).isEmpty()) return;
  PrepareDraw(canvas);
  ExpandedMemo.Assign(Memo);

  // A code still in brackets (the designer) shows the sample.
  QString code = kSampleCode;
  if (ExpandedMemo.Count() > 0 && !ExpandedMemo.Get(0).startsWith(u'[')) code = ExpandedMemo.Get(0);
  TjqBarcode& bc = *Barcode;
  bc.SetAngle(Rotation);
  bc.SetRatio(2);
  bc.SetModul(1);
  bc.SetChecksum(CalcCheckSum != 0);
  bc.SetColor(FillColor == clTransparent ? clWhite : FillColor);
  bc.SetTyp(TjqBarcodeType(BarType));
  double number = 0;
  if (BarType < jqBarcodeTypeCount && jqBarcodeTypeInfo[BarType].Numeric &&
      !TryStrToFloat(code, number))
    code = kSampleCode;
  bc.SetText(code);

  int keptWidth = Width, keptHeight = Height;
  const bool sideways = Sideways(Rotation);
  const int symbolWidth = bc.Width();
  const int zoomed = jqRoundPx(symbolWidth * Zoom);
  if (sideways) {
    Height = symbolWidth;
    keptHeight = zoomed;
  } else {
    Width = symbolWidth;
    keptWidth = zoomed;
  }
  // "0" is what a failed code prints: nothing at all.
  if (Trim(bc.Text()) == u"0") {
    Width = keptWidth;
    Height = keptHeight;
    return;
  }

  const int hb = (sideways ? Width : Height) - (ShowText ? 14 : 0);
  bc.SetLeft(0);
  bc.SetTop(0);
  bc.SetHeight(hb);
  if (BarType == bcCodePostNet && Rotation == 0) {
    bc.SetTop(hb);
    bc.SetHeight(-hb);
  }
  if (Rotation == 180) bc.SetTop(Height - hb);
  if (Rotation == 270) bc.SetLeft(Width - hb);

  TMetafile metafile;
  metafile.SetWidth(Width);
  metafile.SetHeight(Height);
  {
    TMetafileCanvas mc(metafile);
    bc.Paint(mc);
    const QString text = bc.Text();
    if (ShowText) {
      mc.Font().SetColor(clBlack);
      mc.Font().SetName(QStringLiteral("Courier New"));
      mc.Font().SetHeight(-12);
      mc.Font().SetStyle(0);
      mc.Font().SetEscapement(jqRoundPx(Rotation) * 10);
      const int tw = mc.TextWidth(text);
      const int w = Width, h = Height;
      if (Rotation == 0)
        mc.TextOut((w - tw) / 2, h - 12, text);
      else if (Rotation == 90)
        mc.TextOut(w - 12, h - (h - tw) / 2, text);
      else if (Rotation == 180)
        mc.TextOut(w - (w - tw) / 2, 12, text);
      else
        mc.TextOut(12, (h - tw) / 2, text);
    }
  }
  Width = keptWidth;
  Height = keptHeight;

  BeginDraw();
  DrawBackground();
  DrawSymbol(metafile);
  DrawFrame();
  EndDraw();
}

void TjqBarCodeView::DrawSymbol(const TMetafile& symbol) {
  // The view's scaled rectangle: the recording is one unit per module along the bars.
  TRect dest(Left, Top, Left + Width, Top + Height);
  const bool sideways = Sideways(Rotation);
  const int modules = sideways ? symbol.Height() : symbol.Width();
  const int extent = sideways ? dest.Height() : dest.Width();
  if (modules <= 0 || extent <= 0 || dest.IsEmpty()) return;
  if (extent >= modules) {
    // A reader needs every module equally wide: a whole number of device pixels each, the
    // symbol centred in what the view's extent leaves over.
    const int m = extent / modules;
    const int offset = (extent - modules * m) / 2;
    if (sideways) {
      dest.Top += offset;
      dest.Bottom = dest.Top + modules * m;
    } else {
      dest.Left += offset;
      dest.Right = dest.Left + modules * m;
    }
    Canvas->StretchDraw(dest, symbol);
    return;
  }
  // Less than a pixel per module: drawn at one pixel per module and shrunk by averaging, so
  // that each element keeps its share of the ink instead of rounding to 0 or 1 pixel.
  // Across the bars every row is alike: a symbol drawn taller than this is drawn this tall and
  // stretched, so that its memory does not follow the drawn size.
  constexpr int kMaxAcross = 2048;
  const int across = std::min(sideways ? dest.Width() : dest.Height(), kMaxAcross);
  const QSize full = sideways ? QSize(across, modules) : QSize(modules, across);
  QImage image(full, QImage::Format_RGB32);
  if (image.isNull()) return;
  image.fill(ColorToQColor(FillColor == clTransparent ? clWhite : FillColor));
  {
    TImageCanvas canvas(&image);
    symbol.Play(canvas, TRect(0, 0, full.width(), full.height()));
    canvas.EndPaint();
  }
  const QImage shrunk =
      image.scaled(sideways ? across : dest.Width(), sideways ? dest.Height() : across,
                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  Canvas->DrawImage(dest, shrunk, TRect(0, 0, shrunk.width(), shrunk.height()));
}

void TjqBarCodeView::StreamOut(TStream& stream) {
  jqAddInStreamOut(
      *this, stream, [this] { RunViewScript(); },
      [this] {
        // A failing expression raises into the band's expression-error path, which reports it.
        if (ExpandedMemo.Count() > 0 && ExpandedMemo.Get(0).startsWith(u'['))
          ExpandedMemo.Put(0, jqParser->Evaluate(ExpandedMemo.Get(0)).AsString());
      });
}

void TjqBarCodeView::LoadFromStream(TStream& stream) {
  TjqView::LoadFromStream(stream);
  CalcCheckSum = jqReadByte(stream);
  ShowText = jqReadByte(stream);
  Reserved = jqReadByte(stream);
  BarType = jqReadByte(stream);
  DataFormat = jqReadInteger(stream);
  Zoom = stream.ReadDouble();
  Rotation = stream.ReadDouble();
  if (DataFormat == 1) {
    Zoom /= 2;
    DataFormat = 2;
  }
  // A damaged block must not turn into an endless or inverted symbol.
  if (!std::isfinite(Zoom) || Zoom <= 0) Zoom = 1;
  if (!std::isfinite(Rotation)) Rotation = 0;
}

void TjqBarCodeView::SaveToStream(TStream& stream) {
  TjqView::SaveToStream(stream);
  jqWriteByte(stream, CalcCheckSum);
  jqWriteByte(stream, ShowText);
  jqWriteByte(stream, Reserved);
  jqWriteByte(stream, BarType);
  jqWriteInteger(stream, DataFormat);
  stream.WriteDouble(Zoom);
  stream.WriteDouble(Rotation);
}

void TjqBarCodeView::WriteXMLElement(TStream& stream) {
  TjqView::WriteXMLElement(stream);
  if (Memo.Count() > 0) jqWriteXMLAttr(stream, QStringLiteral("Text"), jqStrToXML(Memo.Get(0)));
  jqWriteXMLAttr(stream, QStringLiteral("BarType"), qint64(BarType));
  jqWriteXMLAttr(stream, QStringLiteral("CalcCheckSum"), qint64(CalcCheckSum ? 1 : 0));
  jqWriteXMLAttr(stream, QStringLiteral("Rotation"), FloatToStr(Rotation));
  jqWriteXMLAttr(stream, QStringLiteral("ShowText"), qint64(ShowText ? 1 : 0));
  jqWriteXMLAttr(stream, QStringLiteral("Zoom"), FloatToStr(Zoom));
  if (Memo.Count() > 0) jqWriteXMLDataFieldAttrs(stream, Memo.Get(0));
}

void TjqBarCodeView::ShowEditor() {
  TjqBarCodeForm form;
  form.ShowEditor(this);
}

void jqRegisterBarCodeView() {
  jqRegisterAddInView(jqViewClassOf<TjqBarCodeView>(), QStringLiteral("JQ_BARCODEVIEW"),
                      DrawBarCodePicture, QStringLiteral("55338"));
}

void jqUnRegisterBarCodeView() { jqReleaseAddInView(jqViewClassOf<TjqBarCodeView>()); }

}  // namespace quarnel
