#include "report_addins/rich/rich_view.h"

#include <QMenu>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "components/rich_edit.h"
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
#include "report_addins/rich/rich_form.h"

namespace quarnel {

namespace {

// The work controls; they live from module start to module end. Views hold their own controls
// and never free a work control, so the order of teardown cannot free one twice.
std::unique_ptr<TRichEdit> gWorkEdit;
std::unique_ptr<TKzRichEdit> gKzWorkEdit;
// The editor dialogs, created at module start and freed at its end.
TjqRichForm* gRichForm = nullptr;
TjqKzRichForm* gKzRichForm = nullptr;

constexpr int kScreenPpi = 96;
// A value whose brackets never end cannot loop: the search resumes behind each value, and this
// bounds the groups of one text besides.
constexpr int kMaxGroups = 100000;

TRichEdit& WorkEdit() {
  if (!gWorkEdit) gWorkEdit = std::make_unique<TRichEdit>();
  return *gWorkEdit;
}

TKzRichEdit& KzWorkEdit() {
  if (!gKzWorkEdit) gKzWorkEdit = std::make_unique<TKzRichEdit>();
  return *gKzWorkEdit;
}

int Twips(double pixels) { return jqRoundPx(pixels * 1440.0 / kScreenPpi); }

TCanvas& ScreenCanvas() { return jqMeasureBitmap->Canvas(); }

std::unique_ptr<TBitmap> DrawRichPicture(TColor mark) {
  auto bmp = std::make_unique<TBitmap>(16, 16, pf24bit);
  TCanvas& c = bmp->Canvas();
  c.Brush().SetColor(clWhite);
  c.FillRect(TRect(0, 0, 16, 16));
  c.Brush().SetColor(clNavy);
  for (int y : {3, 7, 11}) c.FillRect(TRect(2, y, 14, y + 2));
  c.Brush().SetColor(mark);
  c.FillRect(TRect(2, 3, 6, 5));
  return bmp;
}

QString EvaluateGroup(const QString& inner) {
  if (jqModelLinks.EvaluateBracket && jqCurReport)
    return jqModelLinks.EvaluateBracket(jqCurReport, inner);
  return QString();
}

void SetSelectionCharset(TRichTextDocument& doc) {
  TRichCharRecord r;
  r.Mask = CFM_CHARSET;
  r.Charset = quint8(jqCharset);
  WriteCharRecord(doc, 1, r);
}

// The string index (line breaks two characters) of a control position (breaks one).
int StringIndexOf(const QString& text, int controlPos) {
  int index = 0;
  for (int pos = 0; pos < controlPos && index < text.size(); ++pos) {
    if (text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n')
      index += 2;
    else
      ++index;
  }
  return index;
}

// Shows form over the RTF of the view: saveView writes it, loadView reads the edited text back
// when the dialog ends with OK.
void EditRichText(TjqRichFormBase* form, const std::function<void(TStream&)>& saveView,
                  const std::function<void(TStream&)>& loadView) {
  if (!form) return;
  TMemoryStream in;
  saveView(in);
  in.SetPosition(0);
  if (in.Size() > 0)
    form->RichEdit1->Lines().LoadFromStream(in);
  else
    form->RichEdit1->Clear();
  form->FormShow();
  if (form->ShowModal() == 1) {
    if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
    TMemoryStream out;
    form->RichEdit1->Lines().SaveToStream(out);
    out.SetPosition(0);
    loadView(out);
  }
  form->RichEdit1->Clear();
}

}  // namespace

TjqRichFormBase* jqRichEditorForm(bool kz) {
  return kz ? static_cast<TjqRichFormBase*>(gKzRichForm) : gRichForm;
}

void CopyRichText(TRichEdit& destination, TRichEdit& source) {
  source.Engine().SetSelection(0, source.GetTextLen());
  // Protection is cleared where there is some; clearing none would change nothing but cost an
  // edit step over the whole text.
  if (source.Engine().HasProtectedText()) {
    TRichCharRecord r;
    r.Mask = CFM_PROTECTED;
    r.Effects = 0;
    WriteCharRecord(source.Engine(), 1, r);
  }
  TMemoryStream stream;
  source.SaveToStream(stream);
  stream.SetPosition(0);
  destination.LoadFromStream(stream);
}

void CopyKzRichText(TKzRichEdit& destination, TKzRichEdit& source) {
  TMemoryStream stream;
  source.Lines().SaveToStream(stream);
  stream.SetPosition(0);
  destination.Lines().LoadFromStream(stream);
}

TRichEdit* jqRichWorkControl() { return gWorkEdit.get(); }
TKzRichEdit* jqKzRichWorkControl() { return gKzWorkEdit.get(); }

// ---- shared -------------------------------------------------------------------------------

void TjqRichViewBase::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqStretcheable::SetPropValue(propertyName, value);
  if (propertyName.toUpper() == u"TEXTONLY") {
    if (value.AsBoolean())
      Flags |= flTextOnly;
    else
      Flags &= ~flTextOnly;
  }
}

Variant TjqRichViewBase::GetPropValue(const QString& propertyName) {
  Variant result = TjqStretcheable::GetPropValue(propertyName);
  if (result.IsNull() && propertyName.toUpper() == u"TEXTONLY")
    result = Variant((Flags & flTextOnly) != 0);
  return result;
}

void TjqRichViewBase::LoadFromBlobField(TField* field) {
  TMemoryStream stream;
  jqAssignBlobTo(field, stream);
  stream.SetPosition(0);
  LoadControl(stream);
}

int TjqRichViewBase::FormatText(TRichTextDocument& text, TCanvas* canvas, TRect& rect, int first,
                                bool render) {
  TFormatRange range;
  range.Canvas = canvas;
  range.Target = canvas;
  range.Rect = rect;
  range.PageRect = rect;
  range.CpMin = first;
  range.CpMax = -1;
  const int next = text.FormatRange(range, render);
  rect = range.Rect;
  return next;
}

void TjqRichViewBase::DeleteWork(int start, int count) {
  if (count <= 0) return;
  TRichTextDocument& doc = WorkText();
  doc.SetSelection(start, count);
  doc.ReplaceSelection(QString(), false);
}

void TjqRichViewBase::MeasurePart() {
  TRect rect(0, 0, Twips(Width - 2 * GapX), Twips(Height - 2 * GapY));
  PartEnd = FormatText(WorkText(), &ScreenCanvas(), rect, FirstChar, false);
  WorkText().ClearFormatCache();
}

void TjqRichViewBase::RenderThroughMetafile(TRichTextDocument& text, bool opaqueBack) {
  const int w = std::max(1, unscaledWidth_ - 2 * unscaledGapX_);
  const int h = std::max(1, unscaledHeight_ - 2 * unscaledGapY_);
  TMetafile metafile;
  metafile.SetWidth(w);
  metafile.SetHeight(h);
  {
    TMetafileCanvas mc(metafile);
    mc.Brush().SetStyle(bsClear);
    TRect rect(0, 0, Twips(w), Twips(h));
    PartEnd = FormatText(text, &mc, rect, FirstChar, true);
  }
  text.ClearFormatCache();
  if (jqDocMode == 1) {
    Canvas->StretchDraw(DrawArea, metafile);
    return;
  }
  // The designer draws through a bitmap one pixel larger than the area, as the control
  // painted its own background there.
  const TColor back = (opaqueBack && FillColor != clTransparent) ? FillColor : clWhite;
  TBitmap bmp(DrawArea.Width() + 1, DrawArea.Height() + 1, pf24bit);
  bmp.Canvas().Brush().SetColor(back);
  bmp.Canvas().FillRect(TRect(0, 0, bmp.Width(), bmp.Height()));
  bmp.Canvas().StretchDraw(TRect(0, 0, bmp.Width(), bmp.Height()), metafile);
  Canvas->Draw(DrawArea.Left, DrawArea.Top, bmp);
}

void TjqRichViewBase::Draw(TCanvas* canvas) {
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

int TjqRichViewBase::CalcHeight() {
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

int TjqRichViewBase::RemainingHeight() {
  PrepareWork();
  const TjqScopedValue<qint32> keepEnd(PartEnd);
  const TjqScopedValue<qint32> keepStart(PartStart);
  FirstChar = 0;
  DeleteWork(0, PartEnd);
  MeasurePart();
  DeleteWork(PartEnd, WorkText().TextLength() - PartEnd + 1);
  // What this page leaves unused below its last whole line moves to the next page with the
  // rest, so no line is lost between the parts.
  const int h = ContentHeight();
  return jqRoundPx(std::abs(double(Height - h))) + 2 * GapY + jqRoundPx(2.0 * FrameWidth);
}

void TjqRichViewBase::StreamOut(TStream& stream) {
  struct PhaseReset {
    quint8& phase;
    ~PhaseReset() { phase = dpWhole; }
  } phaseReset{DrawPhase};
  PrepareDraw(&ScreenCanvas());
  ExpandedMemo.Assign(Memo);
  if (jqModelLinks.DoBeforePrint && jqCurReport)
    jqModelLinks.DoBeforePrint(jqCurReport, ExpandedMemo, this);
  RunViewScript();
  if (!Visible) return;
  const TjqScopedValue<QString> keepTag(Tag);
  if (Tag.contains(u'[')) ExpandVariables(Tag);
  PrepareWork();
  if (DrawPhase == dpSplit) {
    // The work text becomes exactly this part: from PartStart to the first character that
    // does not fit.
    FirstChar = PartEnd;
    MeasurePart();
    DeleteWork(PartEnd, WorkText().TextLength() - PartEnd + 1);
    DeleteWork(0, PartStart);
    PartStart = PartEnd;
  }
  jqWriteByte(stream, TypeCode);
  jqWriteString(stream, ClassName());
  const TjqScopedValue<bool> keepExpanded(SaveExpanded, true);
  SaveToStream(stream);
}

void TjqRichViewBase::SaveToStream(TStream& stream) {
  TjqStretcheable::SaveToStream(stream);
  const bool hasText = (SaveExpanded ? WorkText() : ViewText()).TextLength() > 0;
  jqWriteByte(stream, hasText ? 1 : 0);
  const qint64 p = stream.Position();
  jqWriteInteger(stream, qint32(p));
  if (hasText) SaveControl(stream, SaveExpanded);
  const qint64 end = stream.Position();
  stream.SetPosition(p);
  jqWriteInteger(stream, qint32(end));
  stream.SetPosition(stream.Size());
}

void TjqRichViewBase::LoadFromStream(TStream& stream) {
  TjqStretcheable::LoadFromStream(stream);
  const quint8 hasText = jqReadByte(stream);
  const qint64 start = stream.Position();
  const qint32 endPos = jqReadInteger(stream);
  // The end must lie between the text's start and the stream's end; anything else would send
  // the reader into another object's data.
  if (endPos < start + 4 || endPos > stream.Size())
    throw EReadError(QStringLiteral("Invalid rich text block of %1").arg(Name));
  ViewText().Clear();
  if (hasText == 1) {
    // The control reads only the object's own block.
    TMemoryStream block;
    block.CopyFrom(stream, endPos - (start + 4));
    block.SetPosition(0);
    LoadControl(block);
  }
  stream.SetPosition(endPos);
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

void TjqRichViewBase::FillPopupMenu(QMenu* popup) {
  TjqStretcheable::FillPopupMenu(popup);
  if (!popup) return;
  QAction* item = popup->addAction(jqLoadStr(55433));
  item->setCheckable(true);
  item->setChecked(Flags & flTextOnly);
  QObject::connect(item, &QAction::triggered, [](bool checked) { jqToggleTextOnly(checked); });
}

// ---- TjqRichView --------------------------------------------------------------------------

TjqRichView::TjqRichView() : RichControl(std::make_unique<TRichEdit>()) {
  NameStem = QStringLiteral("Rich");
}

TjqRichView::~TjqRichView() = default;

TRichTextDocument& TjqRichView::ViewText() { return RichControl->Engine(); }
TRichTextDocument& TjqRichView::WorkText() { return WorkEdit().Engine(); }

void TjqRichView::SaveControl(TStream& stream, bool work) {
  (work ? WorkEdit() : *RichControl).SaveToStream(stream);
}

void TjqRichView::LoadControl(TStream& stream) { RichControl->LoadFromStream(stream); }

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

void TjqRichView::PrepareWork() {
  CopyRichText(WorkEdit(), *RichControl);
  if (!(Flags & flTextOnly)) ExpandBrackets(WorkEdit());
}

void TjqRichView::ExpandBrackets(TRichEdit& control) {
  const TjqScopedValueKeptOnFailure<TjqView*> keepView(jqCurView, this);
  TRichTextDocument& doc = control.Engine();
  int i = doc.FindText(QStringLiteral("["), 0, doc.TextLength(), false, false) + 1;
  for (int groups = 0; i > 0 && groups < kMaxGroups; ++groups) {
    doc.SetSelection(i - 1, 0);
    // The scanner works on the control's positions (a paragraph break is one character).
    const QString text = doc.TextRange(0, doc.TextLength());
    int start = i, finish = i;
    const QString inner = jqGetBracketedText(text, start, finish);
    const QString value = EvaluateGroup(inner);
    doc.SetSelection(start - 1, finish - start + 1);
    doc.ReplaceSelection(value, false);
    SetSelectionCharset(doc);
    const int from = start - 1 + int(value.size());
    const int found = doc.FindText(QStringLiteral("["), from, doc.TextLength(), false, false);
    i = found < 0 ? 0 : found + 1;
  }
}

int TjqRichView::ContentHeight() {
  TRichTextDocument& work = WorkText();
  const int length = work.TextLength();
  const int width = Twips(Width - 2 * GapX);
  int lo = 0, hi = 1000000;
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    TRect rect(0, 0, width, Twips(mid));
    const int next = FormatText(work, &ScreenCanvas(), rect, FirstChar, false);
    if (next >= length || next <= 0)
      hi = mid;
    else
      lo = mid;
  }
  work.ClearFormatCache();
  if (hi < 2) hi = 8;
  return hi + 2 * GapY;
}

void TjqRichView::FormatRange(bool render) {
  if (render)
    RenderThroughMetafile(RichControl->Engine(), true);
  else
    MeasurePart();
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

void TjqRichView::ShowEditor() {
  EditRichText(
      gRichForm, [this](TStream& s) { RichControl->SaveToStream(s); },
      [this](TStream& s) { RichControl->LoadFromStream(s); });
}

// ---- TjqKzRichView ------------------------------------------------------------------------

TjqKzRichView::TjqKzRichView() : RichControl(std::make_unique<TKzRichEdit>()) {
  NameStem = QStringLiteral("KzRich");
}

TjqKzRichView::~TjqKzRichView() = default;

TRichTextDocument& TjqKzRichView::ViewText() { return RichControl->Engine(); }
TRichTextDocument& TjqKzRichView::WorkText() { return KzWorkEdit().Engine(); }

void TjqKzRichView::SaveControl(TStream& stream, bool work) {
  (work ? KzWorkEdit() : *RichControl).Lines().SaveToStream(stream);
}

void TjqKzRichView::LoadControl(TStream& stream) { RichControl->Lines().LoadFromStream(stream); }

void TjqKzRichView::DefineProperties() {
  TjqStretcheable::DefineProperties();
  AddProperty(QStringLiteral("Lines"), pkEditor | pkSingleSelection,
              [this](TObject*) { ShowEditor(); });
  AddProperty(QStringLiteral("Stretched"), pkBoolean);
  AddProperty(QStringLiteral("TextOnly"), pkBoolean);
  AddProperty(QStringLiteral("GapX"), pkInteger);
  AddProperty(QStringLiteral("GapY"), pkInteger);
  AddProperty(QStringLiteral("DataField"), pkText | pkEditor | pkSingleSelection,
              jqDataFieldEditor);
}

void TjqKzRichView::PrepareWork() {
  CopyKzRichText(KzWorkEdit(), *RichControl);
  if (!(Flags & flTextOnly)) ExpandKzBrackets(KzWorkEdit());
}

void TjqKzRichView::ExpandKzBrackets(TKzRichEdit& control) {
  const TjqScopedValueKeptOnFailure<TjqView*> keepView(jqCurView, this);
  QString text = control.Text();
  int i = int(text.indexOf(u'[')) + 1;
  for (int groups = 0; i > 0 && groups < kMaxGroups; ++groups) {
    int breaks = 0;
    for (int k = 0; k < i && k < text.size(); ++k)
      if (text[k] == u'\r' || text[k] == u'\n') ++breaks;
    const int selStart = i - 1 - breaks / 2;
    int start = i, finish = i;
    const QString inner = jqGetBracketedText(text, start, finish);
    const QString value = EvaluateGroup(inner);
    control.SetSelStart(selStart);
    control.SetSelLength(finish - start + 1);
    control.SetSelText(value);
    // Resume behind the inserted value, so a value holding "[" stays literal and a value
    // naming itself cannot loop.
    text = control.Text();
    const int from = StringIndexOf(text, selStart + int(value.size()));
    i = int(text.indexOf(u'[', from)) + 1;
  }
}

int TjqKzRichView::ContentHeight() {
  TRichTextDocument& work = WorkText();
  const int ppi = ScreenCanvas().PixelsPerInch();
  const TRect page(0, 0, Twips(Width - 2 * GapX), jqRoundPx(1440000000.0 / ppi));
  TRect rect = page;
  PartEnd = FirstChar;
  FormatText(work, &ScreenCanvas(), rect, PartEnd, false);
  work.ClearFormatCache();
  if (work.TextLength() == 0 || rect.Bottom == page.Bottom) return 0;
  return jqRoundPx(rect.Bottom * double(ppi) / 1440.0) + 2 * GapY;
}

void TjqKzRichView::FormatRange(bool render) {
  if (!render) {
    MeasurePart();
    return;
  }
  if (!PrinterOutput) {
    RenderThroughMetafile(RichControl->Engine(), false);
    return;
  }
  // On the printer the text is formatted straight onto the printer canvas at its resolution.
  const int lx = Canvas->PixelsPerInch();
  const int ly = lx;
  TRect rect(DrawArea.Left * 1440 / lx, DrawArea.Top * 1440 / ly, DrawArea.Right * 1440 / lx,
             jqRoundPx(DrawArea.Bottom * 1440.0 / ly));
  PartEnd = FormatText(RichControl->Engine(), Canvas, rect, FirstChar, true);
  RichControl->Engine().ClearFormatCache();
}

void TjqKzRichView::ShowEditor() {
  EditRichText(
      gKzRichForm, [this](TStream& s) { RichControl->Lines().SaveToStream(s); },
      [this](TStream& s) { RichControl->Lines().LoadFromStream(s); });
}

// ---- registration -------------------------------------------------------------------------

void jqRegisterKzRichView() {
  KzWorkEdit();
  if (!gKzRichForm) gKzRichForm = new TjqKzRichForm();
  jqRegisterAddInView(
      jqViewClassOf<TjqKzRichView>(), QStringLiteral("JQ_KZRICHVIEW"),
      [] { return DrawRichPicture(clGreen); }, QStringLiteral("55343"));
}

void jqUnRegisterKzRichView() {
  jqReleaseAddInView(jqViewClassOf<TjqKzRichView>());
  gKzWorkEdit.reset();
  delete gKzRichForm;
  gKzRichForm = nullptr;
}

void jqRegisterRichView() {
  WorkEdit();
  if (!gRichForm) gRichForm = new TjqRichForm();
  jqRegisterAddInView(
      jqViewClassOf<TjqRichView>(), QStringLiteral("JQ_RICHVIEW"),
      [] { return DrawRichPicture(clRed); }, QStringLiteral("55223"));
}

void jqUnRegisterRichView() {
  jqReleaseAddInView(jqViewClassOf<TjqRichView>());
  gWorkEdit.reset();
  delete gRichForm;
  gRichForm = nullptr;
}

}  // namespace quarnel
