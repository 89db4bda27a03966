#include "components/rich_edit_attributes.h"

#include "components/rich_edit.h"
#include "platform/richtext/rich_attributes.h"
#include "platform/richtext/rich_edit.h"

namespace quarnel {

namespace {

// The record as the control reports it; zeros without a window.
TRichCharRecord ReadRecord(const TKzCustomRichEdit& edit, TKzAttributeType kind) {
  if (!edit.HandleAllocated()) return TRichCharRecord();
  return ReadCharRecord(edit.Engine(), int(kind));
}

void WriteRecord(TKzCustomRichEdit& edit, TKzAttributeType kind, const TRichCharRecord& record) {
  if (!edit.HandleAllocated()) return;
  WriteCharRecord(edit.Engine(), int(kind), record);
}

TRichParaRecord ReadPara(const TKzCustomRichEdit& edit) {
  if (!edit.HandleAllocated()) return TRichParaRecord();
  return ReadParaRecord(edit.Engine());
}

void WritePara(TKzCustomRichEdit& edit, const TRichParaRecord& record) {
  edit.HandleNeeded();
  TRichParaRecord r = record;
  // A right-to-left control shows left as right and right as left.
  if ((r.Mask & PFM_ALIGNMENT) && edit.UseRightToLeftAlignment()) {
    if (r.Alignment == PFA_LEFT)
      r.Alignment = PFA_RIGHT;
    else if (r.Alignment == PFA_RIGHT)
      r.Alignment = PFA_LEFT;
  }
  WriteParaRecord(edit.Engine(), r);
}

TRichParaRecord OneMember(unsigned mask) {
  TRichParaRecord r;
  r.Mask = mask;
  return r;
}

}  // namespace

TKzTextAttributes::TKzTextAttributes(TKzCustomRichEdit& owner, TKzAttributeType kind)
    : owner_(owner), kind_(kind) {}

quint8 TKzTextAttributes::Charset() const { return ReadRecord(owner_, kind_).Charset; }

void TKzTextAttributes::SetCharset(quint8 value) {
  TRichCharRecord r;
  r.Mask = CFM_CHARSET;
  r.Charset = value;
  r.PitchAndFamily = ReadRecord(owner_, kind_).PitchAndFamily;
  WriteRecord(owner_, kind_, r);
}

TColor TKzTextAttributes::Color() const {
  if (!owner_.HandleAllocated()) return TColor(0);
  return ColorOf(ReadRecord(owner_, kind_));
}

void TKzTextAttributes::SetColor(TColor value) {
  TRichCharRecord r;
  r.Mask = CFM_COLOR;
  SetRecordColor(r, value);
  WriteRecord(owner_, kind_, r);
}

QString TKzTextAttributes::GetName() const { return ReadRecord(owner_, kind_).FaceName; }

void TKzTextAttributes::SetName(const QString& value) {
  TRichCharRecord r;
  r.Mask = CFM_FACE;
  r.FaceName = value.left(kFaceNameLength);
  WriteRecord(owner_, kind_, r);
}

TFontStyles TKzTextAttributes::GetStyle() const {
  return TFontStyles(ReadRecord(owner_, kind_).Effects & 0x0F);
}

void TKzTextAttributes::SetStyle(TFontStyles value) {
  TRichCharRecord r;
  r.Mask = CFM_STYLES;
  r.Effects = value & 0x0F;
  WriteRecord(owner_, kind_, r);
}

int TKzTextAttributes::GetSize() const { return ReadRecord(owner_, kind_).Height / 20; }

void TKzTextAttributes::SetSize(int points) {
  TRichCharRecord r;
  r.Mask = CFM_SIZE;
  r.Height = points * 20;
  WriteRecord(owner_, kind_, r);
}

TFontPitch TKzTextAttributes::Pitch() const { return PitchOf(ReadRecord(owner_, kind_)); }

bool TKzTextAttributes::Protected() const {
  return ReadRecord(owner_, kind_).Effects & CFE_PROTECTED;
}

void TKzTextAttributes::SetProtected(bool value) {
  TRichCharRecord r;
  r.Mask = CFM_PROTECTED;
  r.Effects = value ? CFE_PROTECTED : 0;
  WriteRecord(owner_, kind_, r);
}

void TKzTextAttributes::Assign(const TFont& font) {
  WriteRecord(owner_, kind_, RecordOfFont(font));
}

void TKzTextAttributes::Assign(const TTextAttributes& source) {
  SetName(source.Name());
  SetCharset(source.Charset());
  SetStyle(source.Style());
  SetPitch(source.Pitch());
  SetColor(source.Color());
}

void TKzTextAttributes::Assign(const TKzTextAttributes& source) {
  WriteRecord(owner_, kind_, ReadRecord(source.owner_, source.kind_));
}

void TKzTextAttributes::AssignTo(TFont& font) const {
  font.SetColor(Color());
  font.SetName(GetName());
  font.SetCharset(Charset());
  font.SetStyle(GetStyle());
  font.SetSize(GetSize());
  font.SetPitch(Pitch());
}

void TKzTextAttributes::AssignTo(TTextAttributes& target) const {
  target.SetColor(Color());
  target.SetName(GetName());
  target.SetCharset(Charset());
  target.SetStyle(GetStyle());
  target.SetPitch(Pitch());
}

int TKzParaAttributes::GetAlignment() const { return ReadPara(owner_).Alignment - 1; }

void TKzParaAttributes::SetAlignment(int value) {
  TRichParaRecord r = OneMember(PFM_ALIGNMENT);
  r.Alignment = value + 1;
  WritePara(owner_, r);
}

int TKzParaAttributes::GetNumbering() const { return ReadPara(owner_).Numbering; }

void TKzParaAttributes::SetNumbering(int value) {
  if (value == 0)
    SetLeftIndent(0);
  else if (GetLeftIndent() < 10)
    SetLeftIndent(10);
  TRichParaRecord r = OneMember(PFM_NUMBERING);
  r.Numbering = value;
  WritePara(owner_, r);
}

int TKzParaAttributes::GetFirstIndent() const { return ReadPara(owner_).StartIndent / 20; }

void TKzParaAttributes::SetFirstIndent(int points) {
  TRichParaRecord r = OneMember(PFM_STARTINDENT);
  r.StartIndent = points * 20;
  WritePara(owner_, r);
}

int TKzParaAttributes::GetLeftIndent() const { return ReadPara(owner_).Offset / 20; }

void TKzParaAttributes::SetLeftIndent(int points) {
  TRichParaRecord r = OneMember(PFM_OFFSET);
  r.Offset = points * 20;
  WritePara(owner_, r);
}

int TKzParaAttributes::GetRightIndent() const { return ReadPara(owner_).RightIndent / 20; }

void TKzParaAttributes::SetRightIndent(int points) {
  TRichParaRecord r = OneMember(PFM_RIGHTINDENT);
  r.RightIndent = points * 20;
  WritePara(owner_, r);
}

int TKzParaAttributes::Tab(int index) const { return ReadPara(owner_).Tabs.value(index) / 20; }

void TKzParaAttributes::SetTab(int index, int points) {
  if (index < 0 || index >= kMaxTabStops) return;
  owner_.HandleNeeded();
  TRichParaRecord r = ReadPara(owner_);
  r.Mask = PFM_TABSTOPS;
  while (r.Tabs.size() <= index) r.Tabs.append(0);
  r.Tabs[index] = points * 20;
  WritePara(owner_, r);
}

int TKzParaAttributes::TabCount() const { return int(ReadPara(owner_).Tabs.size()); }

void TKzParaAttributes::Assign(const TParaAttributes& source) {
  SetAlignment(int(source.Alignment()));
  SetFirstIndent(source.FirstIndent());
  SetLeftIndent(source.LeftIndent());
  SetRightIndent(source.RightIndent());
  SetNumbering(int(source.Numbering()));
  for (int i = 0; i < kMaxTabStops; ++i) SetTab(i, source.Tab(i));
}

void TKzParaAttributes::Assign(const TKzParaAttributes& source) {
  WritePara(owner_, ReadPara(source.owner_));
}

void TKzParaAttributes::AssignTo(TParaAttributes& target) const {
  const int alignment = GetAlignment();
  // The platform's attributes know no justification.
  target.SetAlignment(alignment == 1 ? taRightJustify : alignment == 2 ? taCenter : taLeftJustify);
  target.SetFirstIndent(GetFirstIndent());
  target.SetLeftIndent(GetLeftIndent());
  target.SetRightIndent(GetRightIndent());
  target.SetNumbering(GetNumbering() != 0 ? nsBullet : nsNone);
  for (int i = 0; i < kMaxTabStops; ++i) target.SetTab(i, Tab(i));
}

}  // namespace quarnel
