#include "platform/richtext/rich_edit.h"

#include "platform/richtext/rich_attributes.h"
#include "platform/rtl/streams.h"

namespace quarnel {

TRichEdit::TRichEdit(TComponent* owner)
    : TComponent(owner), engine_(std::make_unique<TRichTextDocument>()) {}

TRichEdit::~TRichEdit() = default;

void TRichEdit::LoadFromStream(TStream& stream) {
  const qint64 start = stream.Position();
  const QByteArray data = stream.ReadBytes(stream.Size() - start);
  TRichStreamOptions options;
  options.Rtf = !engine_->PlainText();
  engine_->StreamInWithFallback(data, options);
}

void TRichEdit::SaveToStream(TStream& stream) const {
  TRichStreamOptions options;
  options.Rtf = !engine_->PlainText();
  stream.WriteBytes(engine_->StreamOut(options));
}

int TRichEdit::FormatRange(TFormatRange* range, bool render) {
  if (!range) {
    engine_->ClearFormatCache();
    return 0;
  }
  return engine_->FormatRange(*range, render);
}

namespace {

TRichCharRecord Record(const TRichEdit& edit, bool selection) {
  return ReadCharRecord(edit.Engine(), selection ? 1 : 0);
}

void Write(TRichEdit& edit, bool selection, unsigned mask,
           const std::function<void(TRichCharRecord&)>& fill) {
  TRichCharRecord r;
  r.Mask = mask;
  fill(r);
  WriteCharRecord(edit.Engine(), selection ? 1 : 0, r);
}

}  // namespace

QString TTextAttributes::Name() const { return Record(owner_, selection_).FaceName; }
void TTextAttributes::SetName(const QString& name) {
  Write(owner_, selection_, CFM_FACE, [&](TRichCharRecord& r) { r.FaceName = name; });
}
quint8 TTextAttributes::Charset() const { return Record(owner_, selection_).Charset; }
void TTextAttributes::SetCharset(quint8 charset) {
  const quint8 pitch = Record(owner_, selection_).PitchAndFamily;
  Write(owner_, selection_, CFM_CHARSET, [&](TRichCharRecord& r) {
    r.Charset = charset;
    r.PitchAndFamily = pitch;
  });
}
TFontStyles TTextAttributes::Style() const {
  return TFontStyles(Record(owner_, selection_).Effects & 0x0F);
}
void TTextAttributes::SetStyle(TFontStyles style) {
  Write(owner_, selection_, CFM_STYLES, [&](TRichCharRecord& r) { r.Effects = style; });
}
TFontPitch TTextAttributes::Pitch() const { return PitchOf(Record(owner_, selection_)); }
void TTextAttributes::SetPitch(TFontPitch pitch) {
  const TRichCharRecord now = Record(owner_, selection_);
  Write(owner_, selection_, CFM_CHARSET, [&](TRichCharRecord& r) {
    r.Charset = now.Charset;
    r.PitchAndFamily = quint8((now.PitchAndFamily & ~3) | PitchBits(pitch));
  });
}
TColor TTextAttributes::Color() const { return ColorOf(Record(owner_, selection_)); }
void TTextAttributes::SetColor(TColor color) {
  Write(owner_, selection_, CFM_COLOR, [&](TRichCharRecord& r) { SetRecordColor(r, color); });
}
int TTextAttributes::Size() const { return Record(owner_, selection_).Height / 20; }
void TTextAttributes::SetSize(int points) {
  Write(owner_, selection_, CFM_SIZE, [&](TRichCharRecord& r) { r.Height = points * 20; });
}
void TTextAttributes::Assign(const TFont& font) {
  WriteCharRecord(owner_.Engine(), selection_ ? 1 : 0, RecordOfFont(font));
}
void TTextAttributes::AssignTo(TFont& font) const {
  font.SetColor(Color());
  font.SetName(Name());
  font.SetCharset(Charset());
  font.SetStyle(Style());
  font.SetSize(Size());
  font.SetPitch(Pitch());
}

namespace {
void WritePara(TRichEdit& edit, unsigned mask, const std::function<void(TRichParaRecord&)>& fill) {
  TRichParaRecord r = ReadParaRecord(edit.Engine());
  r.Mask = mask;
  fill(r);
  WriteParaRecord(edit.Engine(), r);
}
}  // namespace

TAlignment TParaAttributes::Alignment() const {
  switch (ReadParaRecord(owner_.Engine()).Alignment) {
    case PFA_RIGHT:
      return taRightJustify;
    case PFA_CENTER:
      return taCenter;
    default:
      return taLeftJustify;
  }
}
void TParaAttributes::SetAlignment(TAlignment value) {
  WritePara(owner_, PFM_ALIGNMENT, [&](TRichParaRecord& r) { r.Alignment = int(value) + 1; });
}
int TParaAttributes::FirstIndent() const {
  return ReadParaRecord(owner_.Engine()).StartIndent / 20;
}
void TParaAttributes::SetFirstIndent(int points) {
  WritePara(owner_, PFM_STARTINDENT, [&](TRichParaRecord& r) { r.StartIndent = points * 20; });
}
int TParaAttributes::LeftIndent() const { return ReadParaRecord(owner_.Engine()).Offset / 20; }
void TParaAttributes::SetLeftIndent(int points) {
  WritePara(owner_, PFM_OFFSET, [&](TRichParaRecord& r) { r.Offset = points * 20; });
}
int TParaAttributes::RightIndent() const {
  return ReadParaRecord(owner_.Engine()).RightIndent / 20;
}
void TParaAttributes::SetRightIndent(int points) {
  WritePara(owner_, PFM_RIGHTINDENT, [&](TRichParaRecord& r) { r.RightIndent = points * 20; });
}
TNumberingStyle TParaAttributes::Numbering() const {
  return ReadParaRecord(owner_.Engine()).Numbering != 0 ? nsBullet : nsNone;
}
void TParaAttributes::SetNumbering(TNumberingStyle value) {
  if (value == nsNone)
    SetLeftIndent(0);
  else if (LeftIndent() < 10)
    SetLeftIndent(10);
  WritePara(owner_, PFM_NUMBERING, [&](TRichParaRecord& r) { r.Numbering = int(value); });
}
int TParaAttributes::Tab(int index) const {
  return ReadParaRecord(owner_.Engine()).Tabs.value(index) / 20;
}
void TParaAttributes::SetTab(int index, int points) {
  if (index < 0 || index >= kMaxTabStops) return;
  WritePara(owner_, PFM_TABSTOPS, [&](TRichParaRecord& r) {
    while (r.Tabs.size() <= index) r.Tabs.append(0);
    r.Tabs[index] = points * 20;
  });
}
int TParaAttributes::TabCount() const { return int(ReadParaRecord(owner_.Engine()).Tabs.size()); }

}  // namespace quarnel
