#include "platform/richtext/rtf_writer.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <vector>

#include "platform/richtext/rich_formats.h"
#include "platform/richtext/rtf_escape.h"
#include "platform/rtl/codepages.h"

namespace quarnel {

namespace {

struct FontKey {
  QString Name;
  int Charset = 204;
  friend bool operator==(const FontKey&, const FontKey&) = default;
};

struct RunState {
  int Font = -1;
  int HalfPoints = -1;
  bool Bold = false, Italic = false, Underline = false, Strike = false, Protected = false;
  int Color = 0, Back = 0;
};

FontKey KeyOf(const QTextCharFormat& f) {
  FontKey key;
  const QStringList families = f.fontFamilies().toStringList();
  key.Name = families.isEmpty() ? QStringLiteral("Arial") : families.first();
  if (f.hasProperty(richprop::Charset)) key.Charset = f.intProperty(richprop::Charset);
  // The default character set is the system's, which is Cyrillic here.
  if (key.Charset == 1) key.Charset = 204;
  return key;
}

class Writer {
 public:
  Writer(const QTextDocument& document, const TRtfWriteOptions& options)
      : doc_(document), options_(options) {
    from_ = qMax(0, options.From);
    to_ = options.To < 0 ? document.characterCount() - 1 : options.To;
  }

  QByteArray Write();

 private:
  int FontIndex(const QTextCharFormat& f);
  int ColorIndex(const QColor& c);
  void Collect();
  void WriteState(const QTextCharFormat& f);
  void WriteText(const QString& text);
  void WritePicture(const QTextCharFormat& f);
  void WriteObject(const QTextCharFormat& f);
  void WriteParagraphStart(const QTextBlock& block, int number);

  const QTextDocument& doc_;
  TRtfWriteOptions options_;
  int from_ = 0;
  int to_ = 0;
  std::vector<FontKey> fonts_;
  std::vector<QColor> colors_;
  int symbolFont_ = -1;
  RunState written_;
  bool pendingDelimiter_ = false;
  QByteArray body_;
};

int Writer::FontIndex(const QTextCharFormat& f) {
  const FontKey key = KeyOf(f);
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == key) return int(i);
  fonts_.push_back(key);
  return int(fonts_.size() - 1);
}

int Writer::ColorIndex(const QColor& c) {
  for (size_t i = 0; i < colors_.size(); ++i)
    if (colors_[i].rgb() == c.rgb()) return int(i + 1);
  colors_.push_back(c);
  return int(colors_.size());
}

void Writer::Collect() {
  // Fonts in the order the body uses them, so that equal documents give equal tables.
  for (QTextBlock b = doc_.findBlock(from_); b.isValid() && b.position() <= to_; b = b.next()) {
    if (b.blockFormat().intProperty(richprop::Numbering) == 1 && symbolFont_ < 0) {
      fonts_.push_back(FontKey{QStringLiteral("Symbol"), 2});
      symbolFont_ = int(fonts_.size() - 1);
    }
    bool any = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (frag.position() + frag.length() <= from_ || frag.position() >= to_) continue;
      FontIndex(frag.charFormat());
      any = true;
    }
    if (!any) FontIndex(b.charFormat());
  }
}

void Writer::WriteState(const QTextCharFormat& f) {
  RunState s;
  s.Font = FontIndex(f);
  s.HalfPoints = qBound(1, qRound(f.fontPointSize() > 0 ? f.fontPointSize() * 2 : 24), 3276);
  s.Bold = f.fontWeight() >= QFont::DemiBold;
  s.Italic = f.fontItalic();
  s.Underline = f.fontUnderline();
  s.Strike = f.fontStrikeOut();
  s.Protected = f.boolProperty(richprop::Protected);
  if (f.hasProperty(QTextFormat::ForegroundBrush) && !f.boolProperty(richprop::AutoColor))
    s.Color = ColorIndex(f.foreground().color());
  if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
    s.Back = ColorIndex(f.background().color());
  QByteArray w;
  auto flag = [&w](bool now, bool was, const char* on, const char* off) {
    if (now != was) w += now ? on : off;
  };
  if (s.Font != written_.Font) w += "\\f" + QByteArray::number(s.Font);
  if (s.HalfPoints != written_.HalfPoints) w += "\\fs" + QByteArray::number(s.HalfPoints);
  flag(s.Bold, written_.Bold, "\\b", "\\b0");
  flag(s.Italic, written_.Italic, "\\i", "\\i0");
  flag(s.Underline, written_.Underline, "\\ul", "\\ulnone");
  flag(s.Strike, written_.Strike, "\\strike", "\\strike0");
  if (s.Color != written_.Color) w += "\\cf" + QByteArray::number(s.Color);
  if (s.Back != written_.Back) w += "\\highlight" + QByteArray::number(s.Back);
  flag(s.Protected, written_.Protected, "\\protect", "\\protect0");
  if (!w.isEmpty()) {
    body_ += w;
    pendingDelimiter_ = true;
  }
  written_ = s;
}

void Writer::WriteText(const QString& text) {
  if (text.isEmpty()) return;
  if (pendingDelimiter_) body_ += ' ';
  pendingDelimiter_ = false;
  for (const QChar ch : text) {
    if (ch == QChar::LineSeparator) {
      body_ += "\\line ";
    } else {
      RtfAppendChar(body_, ch);
    }
  }
}

void Writer::WritePicture(const QTextCharFormat& f) {
  const auto kind = TRichPictKind(f.intProperty(richprop::PictKind));
  const QByteArray data = f.property(richprop::PictData).toByteArray();
  if (kind == TRichPictKind::None || data.isEmpty()) return;
  QByteArray w = "{\\pict";
  switch (kind) {
    case TRichPictKind::Png:
      w += "\\pngblip";
      break;
    case TRichPictKind::Jpeg:
      w += "\\jpegblip";
      break;
    case TRichPictKind::Dib:
      w += "\\dibitmap0";
      break;
    case TRichPictKind::Wmf:
      w += "\\wmetafile" + QByteArray::number(qMax(1, f.intProperty(richprop::PictMapMode)));
      break;
    case TRichPictKind::Emf:
      w += "\\emfblip";
      break;
    case TRichPictKind::None:
      break;
  }
  w += "\\picw" + QByteArray::number(f.intProperty(richprop::PictWidth));
  w += "\\pich" + QByteArray::number(f.intProperty(richprop::PictHeight));
  w += "\\picwgoal" + QByteArray::number(f.intProperty(richprop::PictGoalW));
  w += "\\pichgoal" + QByteArray::number(f.intProperty(richprop::PictGoalH));
  const int sx = f.hasProperty(richprop::PictScaleX) ? f.intProperty(richprop::PictScaleX) : 100;
  const int sy = f.hasProperty(richprop::PictScaleY) ? f.intProperty(richprop::PictScaleY) : 100;
  if (sx != 100) w += "\\picscalex" + QByteArray::number(sx);
  if (sy != 100) w += "\\picscaley" + QByteArray::number(sy);
  const QByteArray hex = data.toHex();
  for (qsizetype i = 0; i < hex.size(); i += 128) {
    w += "\r\n";
    w += hex.mid(i, 128);
  }
  w += "}";
  body_ += w;
  pendingDelimiter_ = false;
}

void Writer::WriteObject(const QTextCharFormat& f) {
  const QByteArray group = f.property(richprop::ObjectGroup).toByteArray();
  if (!group.isEmpty() && !options_.NoObjects) {
    body_ += group;
    pendingDelimiter_ = false;
    return;
  }
  WritePicture(f);
}

void Writer::WriteParagraphStart(const QTextBlock& block, int number) {
  const QTextBlockFormat bf = block.blockFormat();
  QByteArray w = "\\pard";
  const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
  if (a & Qt::AlignJustify)
    w += "\\qj";
  else if (a & Qt::AlignHCenter)
    w += "\\qc";
  else if (a & Qt::AlignRight)
    w += "\\qr";
  const int fi = bf.intProperty(richprop::FirstIndent);
  const int li = bf.intProperty(richprop::LeftIndent);
  const int ri = bf.intProperty(richprop::RightIndent);
  if (fi != 0) w += "\\fi" + QByteArray::number(fi);
  if (li != 0) w += "\\li" + QByteArray::number(li);
  if (ri != 0) w += "\\ri" + QByteArray::number(ri);
  const QList<int> tabs = bf.property(richprop::Tabs).value<QList<int>>();
  const QList<int> kinds = bf.property(richprop::TabKinds).value<QList<int>>();
  for (qsizetype k = 0; k < tabs.size(); ++k) {
    const int kind = kinds.value(k, kTabLeft);
    if (kind == kTabRight) w += "\\tqr";
    if (kind == kTabCentre) w += "\\tqc";
    w += "\\tx" + QByteArray::number(tabs[k]);
  }
  const int numbering = bf.intProperty(richprop::Numbering);
  if (numbering == 1) {
    const QByteArray f = QByteArray::number(symbolFont_);
    w += "{\\pntext\\f" + f + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + f +
         "\\pnindent0{\\pntxtb\\'b7}}";
  } else if (numbering >= 2) {
    static const char* const kStyle[] = {"\\pndec", "\\pnlcltr", "\\pnucltr", "\\pnlcrm",
                                         "\\pnucrm"};
    const char* style = kStyle[qBound(2, numbering, 6) - 2];
    w += "{\\pntext " + RtfEscapeText(RichNumberText(numbering, number)) + ".\\tab}";
    w += "{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart1" + QByteArray(style) + "{\\pntxta.}}";
  }
  body_ += w;
  pendingDelimiter_ = !w.endsWith('}');
}

QByteArray Writer::Write() {
  Collect();
  int number = 0;
  int lastNumbering = 0;
  for (QTextBlock b = doc_.findBlock(from_); b.isValid() && b.position() <= to_; b = b.next()) {
    const int numbering = b.blockFormat().intProperty(richprop::Numbering);
    number = numbering >= 2 && numbering == lastNumbering ? number + 1 : 1;
    lastNumbering = numbering;
    WriteParagraphStart(b, number);
    bool any = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      const int start = qMax(frag.position(), from_);
      const int end = qMin(frag.position() + frag.length(), to_);
      if (start >= end) continue;
      const QTextCharFormat f = frag.charFormat();
      const QString text = frag.text().mid(start - frag.position(), end - start);
      any = true;
      WriteState(f);
      if (f.objectType() == kRichObjectType) {
        for (const QChar ch : text) {
          if (ch == QChar(kObjectChar))
            WriteObject(f);
          else
            WriteText(QString(ch));
        }
      } else {
        WriteText(text);
      }
    }
    if (!any) WriteState(b.charFormat());
    const bool last = !b.next().isValid() || b.next().position() > to_;
    if (!last) {
      body_ += "\\par\r\n";
      pendingDelimiter_ = false;
    }
  }
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl";
  for (size_t i = 0; i < fonts_.size(); ++i) {
    out += "{\\f" + QByteArray::number(int(i)) + "\\fnil\\fcharset" +
           QByteArray::number(fonts_[i].Charset) + ' ';
    const QByteArray name = EncodeCodePage(TCodePage::Cp1251, fonts_[i].Name);
    for (const char c : name) {
      const auto u = static_cast<unsigned char>(c);
      if (u >= 0x80 || c == '\\' || c == '{' || c == '}' || c == ';') {
        out += "\\'" + QByteArray::number(u, 16).rightJustified(2, '0');
      } else {
        out += c;
      }
    }
    out += ";}";
  }
  out += "}\r\n";
  if (!colors_.empty()) {
    out += "{\\colortbl ;";
    for (const QColor& c : colors_)
      out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
             "\\blue" + QByteArray::number(c.blue()) + ';';
    out += "}\r\n";
  }
  out += "\\viewkind4\\uc1";
  out += body_;
  out += "}\r\n";
  return out;
}

}  // namespace

QByteArray WriteRtf(const QTextDocument& document, const TRtfWriteOptions& options) {
  Writer writer(document, options);
  return writer.Write();
}

}  // namespace quarnel
