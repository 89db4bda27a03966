#include "platform/richtext/rich_attributes.h"

#include "platform/richtext/rich_formats.h"
#include "platform/richtext/rich_text_document.h"

namespace quarnel {

TRichCharRecord CharRecordOf(const QTextCharFormat& f) {
  TRichCharRecord r;
  r.Mask = CFM_STYLES | CFM_PROTECTED | CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET;
  if (f.fontWeight() >= QFont::DemiBold) r.Effects |= CFE_BOLD;
  if (f.fontItalic()) r.Effects |= CFE_ITALIC;
  if (f.fontUnderline()) r.Effects |= CFE_UNDERLINE;
  if (f.fontStrikeOut()) r.Effects |= CFE_STRIKEOUT;
  if (f.boolProperty(richprop::Protected)) r.Effects |= CFE_PROTECTED;
  const double points = f.fontPointSize() > 0 ? f.fontPointSize() : kDefaultPointSize;
  r.Height = qRound(points * 20);
  if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.boolProperty(richprop::AutoColor))
    r.Effects |= CFE_AUTOCOLOR;
  else
    r.TextColor = QColorToColor(f.foreground().color());
  r.Charset = f.hasProperty(richprop::Charset) ? quint8(f.intProperty(richprop::Charset)) : 204;
  r.PitchAndFamily = quint8(f.intProperty(richprop::PitchAndFamily));
  const QStringList families = f.fontFamilies().toStringList();
  r.FaceName = families.isEmpty() ? QString() : families.first().left(kFaceNameLength);
  r.Weight = f.fontWeight();
  return r;
}

TFontPitch PitchOf(const TRichCharRecord& record) {
  switch (record.PitchAndFamily & 3) {
    case 1:
      return fpFixed;
    case 2:
      return fpVariable;
    default:
      return fpDefault;
  }
}

quint8 PitchBits(TFontPitch pitch) { return pitch == fpFixed ? 1 : pitch == fpVariable ? 2 : 0; }

TColor ColorOf(const TRichCharRecord& record) {
  return record.Effects & CFE_AUTOCOLOR ? clWindowText : record.TextColor;
}

void SetRecordColor(TRichCharRecord& record, TColor color) {
  if (color == clWindowText || color == clDefault)
    record.Effects |= CFE_AUTOCOLOR;
  else
    record.TextColor = ColorToRGB(color);
}

TRichCharRecord RecordOfFont(const TFont& font) {
  TRichCharRecord r;
  r.Mask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_STYLES | CFM_CHARSET | CFM_WEIGHT;
  r.Height = font.Size() * 20;
  r.Effects = font.Style() & 0x0F;
  r.FaceName = font.Name().left(kFaceNameLength);
  SetRecordColor(r, font.Color());
  r.Charset = font.Charset();
  r.PitchAndFamily = PitchBits(font.Pitch());
  r.Weight = font.Style() & fsBold ? QFont::Bold : QFont::Normal;
  return r;
}

QTextCharFormat CharFormatOf(const TRichCharRecord& r) {
  QTextCharFormat f;
  if (r.Mask & CFM_BOLD) f.setFontWeight(r.Effects & CFE_BOLD ? QFont::Bold : QFont::Normal);
  if (r.Mask & CFM_WEIGHT && r.Weight > 0) f.setFontWeight(r.Weight);
  if (r.Mask & CFM_ITALIC) f.setFontItalic(r.Effects & CFE_ITALIC);
  if (r.Mask & CFM_UNDERLINE) f.setFontUnderline(r.Effects & CFE_UNDERLINE);
  if (r.Mask & CFM_STRIKEOUT) f.setFontStrikeOut(r.Effects & CFE_STRIKEOUT);
  if (r.Mask & CFM_PROTECTED) f.setProperty(richprop::Protected, bool(r.Effects & CFE_PROTECTED));
  if (r.Mask & CFM_SIZE && r.Height > 0) f.setFontPointSize(r.Height / 20.0);
  if (r.Mask & CFM_COLOR) {
    if (r.Effects & CFE_AUTOCOLOR) {
      f.setProperty(richprop::AutoColor, true);
      f.setForeground(QColor(Qt::black));
    } else {
      f.setProperty(richprop::AutoColor, false);
      f.setForeground(ColorToQColor(r.TextColor));
    }
  }
  if (r.Mask & CFM_FACE) f.setFontFamilies(QStringList{r.FaceName.left(kFaceNameLength)});
  if (r.Mask & CFM_CHARSET) {
    f.setProperty(richprop::Charset, int(r.Charset));
    f.setProperty(richprop::PitchAndFamily, int(r.PitchAndFamily));
  }
  return f;
}

TRichParaRecord ParaRecordOf(const QTextBlockFormat& f) {
  TRichParaRecord r;
  r.Mask =
      PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS | PFM_NUMBERING;
  r.Numbering = f.intProperty(richprop::Numbering);
  const int left = f.intProperty(richprop::LeftIndent);
  const int first = f.intProperty(richprop::FirstIndent);
  r.StartIndent = left + first;
  r.Offset = -first;
  r.RightIndent = f.intProperty(richprop::RightIndent);
  const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
  r.Alignment = (a & Qt::AlignJustify)   ? PFA_JUSTIFY
                : (a & Qt::AlignHCenter) ? PFA_CENTER
                : (a & Qt::AlignRight)   ? PFA_RIGHT
                                         : PFA_LEFT;
  r.Tabs = f.property(richprop::Tabs).value<QList<int>>();
  return r;
}

void ApplyParaRecord(const TRichParaRecord& r, QTextBlockFormat& f) {
  const TRichParaRecord now = ParaRecordOf(f);
  int start = now.StartIndent;
  int offset = now.Offset;
  if (r.Mask & PFM_STARTINDENT) start = r.StartIndent;
  if (r.Mask & PFM_OFFSET) offset = r.Offset;
  if (r.Mask & (PFM_STARTINDENT | PFM_OFFSET)) {
    // RTF keeps the indent of every line and the first line's difference from it.
    f.setProperty(richprop::FirstIndent, -offset);
    f.setProperty(richprop::LeftIndent, start + offset);
  }
  if (r.Mask & PFM_RIGHTINDENT) f.setProperty(richprop::RightIndent, r.RightIndent);
  if (r.Mask & PFM_NUMBERING) f.setProperty(richprop::Numbering, r.Numbering);
  if (r.Mask & PFM_TABSTOPS) {
    // Stops set through the attributes are left stops.
    f.setProperty(richprop::Tabs, QVariant::fromValue(r.Tabs.mid(0, kMaxTabStops)));
    f.clearProperty(richprop::TabKinds);
  }
  if (r.Mask & PFM_ALIGNMENT) {
    switch (r.Alignment) {
      case PFA_RIGHT:
        f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
      case PFA_CENTER:
        f.setAlignment(Qt::AlignHCenter);
        break;
      case PFA_JUSTIFY:
        f.setAlignment(Qt::AlignJustify);
        break;
      default:
        f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    }
  }
  TRichTextDocument::SyncBlockMargins(f);
}

TRichCharRecord ReadCharRecord(const TRichTextDocument& document, int kind) {
  switch (kind) {
    case 0:
      return CharRecordOf(document.DefaultCharFormat());
    case 2:
      return CharRecordOf(document.WordCharFormat());
    default:
      return CharRecordOf(document.SelectionCharFormat());
  }
}

void WriteCharRecord(TRichTextDocument& document, int kind, const TRichCharRecord& record) {
  const QTextCharFormat f = CharFormatOf(record);
  switch (kind) {
    case 0:
      document.MergeDefaultCharFormat(f);
      break;
    case 2:
      document.MergeWordCharFormat(f);
      break;
    default:
      document.MergeSelectionCharFormat(f);
  }
}

TRichParaRecord ReadParaRecord(const TRichTextDocument& document) {
  return ParaRecordOf(document.SelectionBlockFormat());
}

void WriteParaRecord(TRichTextDocument& document, const TRichParaRecord& record) {
  document.ModifySelectionBlocks([&record](QTextBlockFormat& f) { ApplyParaRecord(record, f); });
}

}  // namespace quarnel
