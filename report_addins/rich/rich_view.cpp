#include "report_addins/rich/rich_view.h"

#include <QMenu>
#include <cmath>
#include <cstdlib>

#include "engine/files/design_page.h"
#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/model/view_support.h"
#include "engine/script/parser.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/richtext/rich_attributes.h"
#include "platform/richtext/rich_edit.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "report_addins/addin_module.h"

namespace quarnel {

namespace {

// The shared work control; it lives from module start to module end. Views hold their own
// controls and never free the work control.
std::unique_ptr<TRichEdit> gWorkEdit;

constexpr int kScreenPpi = 96;

TRichEdit& WorkEdit() {
  if (!gWorkEdit) gWorkEdit = std::make_unique<TRichEdit>();
  return *gWorkEdit;
}

int Twips(double pixels) { return jqRoundPx(pixels * 1440.0 / kScreenPpi); }

std::unique_ptr<TBitmap> DrawRichPicture() {
  auto bmp = std::make_unique<TBitmap>(16, 16, pf24bit);
  TCanvas& c = bmp->Canvas();
  c.Brush().SetColor(clWhite);
  c.FillRect(TRect(0, 0, 16, 16));
  c.Brush().SetColor(clNavy);
  for (int y : {3, 7, 11}) c.FillRect(TRect(2, y, 14, y + 2));
  c.Brush().SetColor(clRed);
  c.FillRect(TRect(2, 3, 6, 5));
  return bmp;
}

// Deletes count characters of control from start.
void DeleteChars(TRichEdit& control, int start, int count) {
  if (count <= 0) return;
  control.Engine().SetSelection(start, count);
  control.Engine().ReplaceSelection(QString(), false);
}

// Runs render or measure passes on a control over a metafile-less range.
int FormatOn(TRichEdit& control, TCanvas* canvas, const TRect& rect, int first, bool render) {
  TFormatRange range;
  range.Canvas = canvas;
  range.Target = canvas;
  range.Rect = rect;
  range.PageRect = rect;
  range.CpMin = first;
  range.CpMax = -1;
  return control.FormatRange(&range, render);
}

}  // namespace

void CopyRichText(TRichEdit& destination, TRichEdit& source) {
  source.Engine().SetSelection(0, source.GetTextLen());
  TRichCharRecord r;
  r.Mask = CFM_PROTECTED;
  r.Effects = 0;
  WriteCharRecord(source.Engine(), 1, r);
  TMemoryStream stream;
  source.SaveToStream(stream);
  stream.SetPosition(0);
  destination.LoadFromStream(stream);
}

TRichEdit* jqRichWorkControl() { return gWorkEdit.get(); }

TjqRichView::TjqRichView() : RichControl(std::make_unique<TRichEdit>()) {
  NameStem = QStringLiteral("Rich");
}

TjqRichView::~TjqRichView() = default;

void TjqRichView::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqStretcheable::SetPropValue(propertyName, value);
  if (propertyName.toUpper() == u"TEXTONLY") {
    if (value.AsBoolean())
      Flags |= flTextOnly;
    else
      Flags &= ~flTextOnly;
  }
}

Variant TjqRichView::GetPropValue(const QString& propertyName) {
  Variant result = TjqStretcheable::GetPropValue(propertyName);
  if (result.IsNull() && propertyName.toUpper() == u"TEXTONLY")
    result = Variant((Flags & flTextOnly) != 0);
  return result;
}

void TjqRichView::DefineProperties() {
  TjqStretcheable::DefineProperties();
  AddProperty(QStringLiteral("GapX"), pkInteger);
  AddProperty(QStringLiteral("GapY"), pkInteger);
  AddProperty(QStringLiteral("Lines"), pkEditor | pkSingleSelection,
              [this](TObject*) { ShowEditor(); });
  AddProperty(QStringLiteral("Stretched"), pkBoolean);
  AddProperty(QStringLiteral("TextOnly"), pkBoolean);
  AddProperty(QStringLiteral("DataField"), pkText | pkEditor | pkSingleSelection,
              jqDataFieldEditor);
}

void TjqRichView::LoadFromBlobField(TField* field) {
  TMemoryStream stream;
  jqAssignBlobTo(field, stream);
  stream.SetPosition(0);
  RichControl->LoadFromStream(stream);
}

void TjqRichView::ExpandBrackets(TRichEdit& control) {
  const TjqScopedValue<TjqView*> keepView(jqCurView, this);
  TRichTextDocument& doc = control.Engine();
  int i = doc.FindText(QStringLiteral("["), 0, doc.TextLength(), false, false) + 1;
  while (i > 0) {
    doc.SetSelection(i - 1, 0);
    // The engine's scanner works on the control's text positions (one character per break).
    const QString text = doc.TextRange(0, doc.TextLength());
    int start = i, finish = i;
    const QString inner = jqGetBracketedText(text, start, finish);
    QString value;
    if (jqModelLinks.EvaluateBracket && jqCurReport)
      value = jqModelLinks.EvaluateBracket(jqCurReport, inner);
    doc.SetSelection(start - 1, finish - start + 1);
    doc.ReplaceSelection(value, false);
    TRichCharRecord r;
    r.Mask = CFM_CHARSET;
    r.Charset = jqCharset;
    WriteCharRecord(doc, 1, r);
    // The search resumes behind the inserted value: brackets inside values stay literal.
    const int from = start - 1 + int(value.size());
    const int found = doc.FindText(QStringLiteral("["), from, doc.TextLength(), false, false);
    i = found < 0 ? 0 : found + 1;
  }
}

int TjqRichView::ContentHeight() {
  TRichEdit& work = WorkEdit();
  TCanvas& screen = jqMeasureBitmap->Canvas();
  const int length = work.GetTextLen();
  const int width = Twips(Width - 2 * GapX);
  int lo = 0, hi = 1000000;
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    const int next = FormatOn(work, &screen, TRect(0, 0, width, Twips(mid)), FirstChar, false);
    if (next >= length || next <= 0)
      hi = mid;
    else
      lo = mid;
  }
  work.FormatRange(nullptr, false);
  if (hi < 2) hi = 8;
  return hi + 2 * GapY;
}

void TjqRichView::FormatRange(bool render) {
  TRichEdit& control = render ? *RichControl : WorkEdit();
  const TColor back = FillColor == clTransparent ? clWhite : FillColor;
  (void)back;  // the layout draws no background of its own; DrawBackground fills the area
  if (!render) {
    const TRect rect(0, 0, Twips(Width - 2 * GapX), Twips(Height - 2 * GapY));
    PartEnd = FormatOn(control, &jqMeasureBitmap->Canvas(), rect, FirstChar, false);
    control.FormatRange(nullptr, false);
    return;
  }
  // Rendering goes through a metafile at the unscaled size, so zoomed previews scale the
  // formatted text instead of formatting it again.
  const int w = std::max(1, unscaledWidth_ - 2 * unscaledGapX_);
  const int h = std::max(1, unscaledHeight_ - 2 * unscaledGapY_);
  TMetafile metafile;
  metafile.SetWidth(w);
  metafile.SetHeight(h);
  {
    TMetafileCanvas mc(metafile);
    mc.Brush().SetStyle(bsClear);
    PartEnd = FormatOn(control, &mc, TRect(0, 0, Twips(w), Twips(h)), FirstChar, true);
  }
  control.FormatRange(nullptr, false);
  if (jqDocMode == 1) {
    Canvas->StretchDraw(DrawArea, metafile);
  } else {
    TBitmap bmp(DrawArea.Width() + 1, DrawArea.Height() + 1, pf24bit);
    bmp.Canvas().Brush().SetColor(back);
    bmp.Canvas().FillRect(TRect(0, 0, bmp.Width(), bmp.Height()));
    bmp.Canvas().StretchDraw(TRect(0, 0, bmp.Width(), bmp.Height()), metafile);
    Canvas->Draw(DrawArea.Left, DrawArea.Top, bmp);
  }
}

void TjqRichView::PrepareWork() {
  CopyRichText(WorkEdit(), *RichControl);
  if (!(Flags & flTextOnly)) ExpandBrackets(WorkEdit());
}

void TjqRichView::Draw(TCanvas* canvas) {
  PrepareDraw(canvas);
  unscaledWidth_ = Width;
  unscaledHeight_ = Height;
  unscaledGapX_ = GapX;
  unscaledGapY_ = GapY;
  BeginDraw();
  DrawBackground();
  DrawArea.Left += GapX;
  DrawArea.Right -= GapX;
  DrawArea.Top += GapY;
  DrawArea.Bottom -= GapY;
  FirstChar = 0;
  if (DrawArea.Width() > 0 && DrawArea.Height() > 0) FormatRange(true);
  DrawFrame();
  EndDraw();
}

int TjqRichView::CalcHeight() {
  DrawPhase = dpMeasured;
  PartEnd = 0;
  PartStart = 0;
  RunViewScript();
  if (!Visible) return 0;
  ExpandedMemo.Assign(Memo);
  if (jqModelLinks.DoBeforePrint && jqCurReport)
    jqModelLinks.DoBeforePrint(jqCurReport, ExpandedMemo, this);
  PrepareWork();
  FirstChar = 0;
  return ContentHeight();
}

int TjqRichView::RemainingHeight() {
  PrepareWork();
  TRichEdit& work = WorkEdit();
  const TjqScopedValue<qint32> keepEnd(PartEnd);
  const TjqScopedValue<qint32> keepStart(PartStart);
  FirstChar = 0;
  DeleteChars(work, 0, PartEnd);
  FormatRange(false);
  const int cut = work.GetTextLen() - PartEnd + 1;
  if (cut > 0) DeleteChars(work, PartEnd, cut);
  int h = ContentHeight();
  if (h < Height) h = Height;
  return jqRoundPx(std::abs(double(Height - h))) + 2 * GapY + jqRoundPx(2.0 * FrameWidth);
}

void TjqRichView::StreamOut(TStream& stream) {
  struct PhaseReset {
    quint8& phase;
    ~PhaseReset() { phase = dpWhole; }
  } phaseReset{DrawPhase};
  PrepareDraw(&jqMeasureBitmap->Canvas());
  ExpandedMemo.Assign(Memo);
  if (jqModelLinks.DoBeforePrint && jqCurReport)
    jqModelLinks.DoBeforePrint(jqCurReport, ExpandedMemo, this);
  RunViewScript();
  if (!Visible) return;
  const TjqScopedValue<QString> keepTag(Tag);
  if (!Tag.isEmpty() && Tag.contains(u'[')) ExpandVariables(Tag);
  PrepareWork();
  if (DrawPhase == dpSplit) {
    TRichEdit& work = WorkEdit();
    FirstChar = PartEnd;
    FormatRange(false);
    const int cut = work.GetTextLen() - PartEnd + 1;
    if (cut > 0) DeleteChars(work, PartEnd, cut);
    DeleteChars(work, 0, PartStart);
    PartStart = PartEnd;
  }
  jqWriteByte(stream, TypeCode);
  jqWriteString(stream, ClassName());
  const TjqScopedValue<bool> keepExpanded(SaveExpanded, true);
  SaveToStream(stream);
}

void TjqRichView::SaveToStream(TStream& stream) {
  TjqStretcheable::SaveToStream(stream);
  TRichEdit& control = SaveExpanded ? WorkEdit() : *RichControl;
  const bool hasText = control.GetTextLen() > 0;
  jqWriteByte(stream, hasText ? 1 : 0);
  const qint64 p = stream.Position();
  jqWriteInteger(stream, qint32(p));
  if (hasText) control.SaveToStream(stream);
  const qint64 end = stream.Position();
  stream.SetPosition(p);
  jqWriteInteger(stream, qint32(end));
  stream.SetPosition(stream.Size());
}

void TjqRichView::LoadFromStream(TStream& stream) {
  TjqStretcheable::LoadFromStream(stream);
  const quint8 hasText = jqReadByte(stream);
  const qint64 start = stream.Position();
  const qint32 endPos = jqReadInteger(stream);
  // The stored end must lie behind its own field and inside the stream; anything else would
  // send the reader into another object's data.
  if (endPos < start + 4 || endPos > stream.Size())
    throw EReadError(QStringLiteral("Invalid rich text block of %1").arg(Name));
  RichControl->Clear();
  if (hasText == 1) {
    TMemoryStream block;
    stream.SetPosition(start + 4);
    block.CopyFrom(stream, endPos - (start + 4));
    block.SetPosition(0);
    RichControl->LoadFromStream(block);
  }
  stream.SetPosition(endPos);
}

void TjqRichView::WriteXMLElement(TStream& stream) {
  TjqStretcheable::WriteXMLElement(stream);
  TMemoryStream rtf;
  RichControl->SaveToStream(rtf);
  TMemoryStream prop;
  jqWriteByte(prop, 8);
  prop.WriteBytes(QByteArrayLiteral("RichEdit"));
  jqWriteByte(prop, 10);
  const QByteArray bytes = rtf.Bytes();
  jqWriteInteger(prop, qint32(bytes.size()));
  prop.WriteBytes(bytes);
  jqWriteXMLAttr(stream, QStringLiteral("Propdata"), jqStreamToHex(prop));
  if (Flags & flStretched)
    jqWriteXMLAttr(stream, QStringLiteral("StretchMode"), QStringLiteral("smMaxHeight"));
  if (Flags & flTextOnly)
    jqWriteXMLAttr(stream, QStringLiteral("AllowExpressions"), QStringLiteral("False"));
  if (Memo.Count() > 0) jqWriteXMLDataFieldAttrs(stream, Memo.Get(0));
}

void jqToggleTextOnly(bool textOnly) {
  TjqReportDesigner* designer = jqCurrentDesigner;
  if (!designer || !designer->EditedPage) return;
  designer->BeforeObjectsChange();
  for (const auto& view : designer->EditedPage->ObjectList) {
    if (!view->Selected || (view->Restrictions & 8)) continue;
    if (textOnly)
      view->Flags |= flTextOnly;
    else
      view->Flags &= ~flTextOnly;
  }
  designer->AfterObjectsChange();
}

void TjqRichView::FillPopupMenu(QMenu* popup) {
  TjqStretcheable::FillPopupMenu(popup);
  if (!popup) return;
  QAction* item = popup->addAction(jqLoadStr(55433));
  item->setCheckable(true);
  item->setChecked(Flags & flTextOnly);
  QObject::connect(item, &QAction::triggered, [](bool checked) { jqToggleTextOnly(checked); });
}

void TjqRichView::ShowEditor() {}

void jqRegisterRichView() {
  WorkEdit();
  jqRegisterAddInView(jqViewClassOf<TjqRichView>(), QStringLiteral("JQ_RICHVIEW"), DrawRichPicture,
                      QStringLiteral("55223"));
}

void jqUnRegisterRichView() {
  jqReleaseAddInView(jqViewClassOf<TjqRichView>());
  gWorkEdit.reset();
}

}  // namespace quarnel
