#include "report_export/text/htm_export.h"

#include <QCheckBox>
#include <QLineEdit>
#include <charconv>
#include <string>

#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "report_export/spreadsheet/export_file.h"
#include "report_export/text/text_export_dialogs.h"

namespace quarnel {

namespace {

// A picture item among the text items of a line.
constexpr int kPictureItem = -1;

enum : int { kItalic = 1, kBold = 2, kUnderline = 4, kStrikeOut = 8 };

// The colour as the font tag writes it: 0 (no attribute) for black, white and no colour.
TColor HtmlFontColor(TColor color) {
  if (color == clNone || color == clDefault) return 0;
  color = ColorToRGB(color) & 0xFFFFFF;
  return color == clWhite ? 0 : color;
}

}  // namespace

int jqHtmlSizeCode(int fontSize) {
  if (fontSize == 6 || fontSize == 7) return 1;
  if (fontSize == 8 || fontSize == 9) return 2;
  if (fontSize >= 10 && fontSize <= 13) return 0;
  if (fontSize >= 14 && fontSize <= 17) return 4;
  if (fontSize >= 18 && fontSize <= 23) return 5;
  if (fontSize >= 24 && fontSize <= 35) return 6;
  return 7;
}

void jqHtmlAppendEscaped(std::string& out, const QString& text) {
  // Plain characters go through a pointer into room made once: a call per character into the
  // buffer cost more than the rest of a cell.
  size_t at = out.size();
  out.resize(at + size_t(text.size()));
  const QChar* in = text.constData();
  const qsizetype n = text.size();
  const auto put = [&](const char* bytes, size_t length) {
    out.resize(at);
    out.append(bytes, length);
    at = out.size();
    out.resize(at + size_t(n));  // room for what is left, a byte a character
  };
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = in[i].unicode();
    if (u < 0x80 && u != u'&' && u != u'<' && u != u'>' && u != u'"') {
      out[at++] = char(u);
      continue;
    }
    switch (u) {
      case u'&':
        put("&amp;", 5);
        continue;
      case u'<':
        put("&lt;", 4);
        continue;
      case u'>':
        put("&gt;", 4);
        continue;
      case u'"':
        put("&quot;", 6);
        continue;
      default:
        break;
    }
    char32_t code = u;
    if (QChar::isHighSurrogate(u) && i + 1 < n && in[i + 1].isLowSurrogate()) {
      code = QChar::surrogateToUcs4(in[i], in[i + 1]);
      ++i;
    } else if (QChar::isSurrogate(u)) {
      out[at++] = kReplacementByte;
      continue;
    }
    const int byte = CharToCodePage(TCodePage::Cp1251, code);
    if (byte >= 0) {
      out[at++] = char(byte);
    } else {
      const std::string reference = "&#" + std::to_string(quint32(code)) + ';';
      put(reference.data(), reference.size());
    }
  }
  out.resize(at);
}

TjqHTMExport::TjqHTMExport(TComponent* owner) : TjqTextExport(owner, NoRegistration{}) {
  ShowDialog = true;
  ScaleY = 1.0;
  KillEmptyLines = true;
  RegisterAs(jqLoadStr(55220) + QStringLiteral(" (*.htm)"), QStringLiteral("*.htm"));
}

TjqHTMExport::~TjqHTMExport() { UnRegister(); }

int TjqHTMExport::ShowModal() {
  if (!ShowDialog) return mrOk;
  TjqHTMExportForm form;
  form.CB1->setChecked(KillEmptyLines);
  form.CB2->setChecked(ExportPictures);
  form.E2->setText(FloatToStr(ScaleY));
  const int result = form.ShowModal();
  ScaleY = ScaleFromText(form.E2->text());
  KillEmptyLines = form.CB1->isChecked();
  ExportPictures = form.CB2->isChecked();
  return result;
}

void TjqHTMExport::OnBeginDoc() {
  // Columns play no part here, so only the vertical scale counts.
  CheckScale("ScaleY", ScaleY);
  PictureStreams.clear();
  WriteLine("<HTML>");
  WriteLine("<Meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">");
  WriteLine("<Body bgColor=\"#FFFFFF\">");
  WriteLine("<Table>");
  PictureCount = 0;
  aside_.reset();
  if (ExportPictures) {
    aside_ = std::make_unique<TjqAsideFiles>(ExtractFilePath(ExportFileName));
    TakeOverAfterExport([this](const QString&) {
      if (aside_) aside_->Commit();
      aside_.reset();
    });
  }
}

void TjqHTMExport::ReleaseDocument() {
  TjqTextExport::ReleaseDocument();
  PictureStreams.clear();
  aside_.reset();
}

void TjqHTMExport::OnEndDoc() {
  WriteLine("</Table>");
  WriteLine("</Body>");
  WriteLine("</HTML>");
  PictureStreams.clear();
}

void TjqHTMExport::OnData(int x, int y, TjqView* view) {
  if (AddRichText(x, y, view) || !ExportPictures) return;
  auto* pictureView = dynamic_cast<TjqPictureView*>(view);
  if (!pictureView) return;
  const TGraphic* graphic = pictureView->Picture().Graphic();
  if (!graphic || graphic->Empty()) return;
  PictureStream picture{x, y, view->Width, view->Height, false, {}};
  if (dynamic_cast<const TJPEGImage*>(graphic)) {
    picture.Jpeg = true;
    picture.Data = graphic->SaveToBytes();
  } else if (dynamic_cast<const TBitmap*>(graphic)) {
    picture.Data = graphic->SaveToBytes();
  } else {
    // Icons, metafiles and other pictures go out as bitmaps of what they show.
    TBitmap bitmap;
    bitmap.Assign(*graphic);
    picture.Data = bitmap.SaveToBytes();
  }
  PictureStreams.push_back(std::move(picture));
}

void TjqHTMExport::WritePictures() {
  // Names start with the document's own, so that documents in one folder keep their pictures.
  const QString stem = ChangeFileExt(ExtractFileName(ExportFileName), QString());
  for (const PictureStream& picture : PictureStreams) {
    const QString name = QStringLiteral("%1_htm%2%3")
                             .arg(stem)
                             .arg(PictureCount)
                             .arg(picture.Jpeg ? QStringLiteral(".jpg") : QStringLiteral(".bmp"));
    if (aside_) aside_->Write(name, picture.Data);
    std::unique_ptr<TjqTextRec> rec = NewTextRec();
    rec->FontColor = 0;
    rec->FillColor = 0;
    rec->X = picture.X;
    rec->Text = name;
    rec->DrawRect = TRect(picture.X, picture.Y, picture.Width, picture.Height);
    rec->FrameTyp = kPictureItem;
    AddTextRec(std::move(rec), TextLineOf(picture.Y));
    ++PictureCount;
  }
}

void TjqHTMExport::OnEndPage() {
  if (ExportPictures) WritePictures();
  PictureStreams.clear();
  const int last = LastUsedLine();
  // The page's rows go out at once, made in a buffer kept from page to page.
  rows_.clear();
  for (int line = 0; line <= last; ++line) {
    const TjqTextRec* item = TextChains[size_t(line)].get();
    if (item || !KillEmptyLines) WriteRow(item, rows_);
  }
  WriteBytes(rows_);
}

void TjqHTMExport::WriteRow(const TjqTextRec* item, std::string& row) {
  const auto number = [&row](qint64 value) {
    char digits[24];
    row.append(digits, size_t(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
  };
  row += "<tr>";
  for (; item; item = item->Next.get()) {
    row += "<td>";
    if (item->FrameTyp == kPictureItem) {
      row += "<img src=\"";
      jqHtmlAppendEscaped(row, item->Text);
      row += "\" width=\"";
      number(item->DrawRect.Right);
      row += "\" height=\"";
      number(item->DrawRect.Bottom);
      row += "\">";
    } else {
      const TColor color = HtmlFontColor(item->FontColor);
      const int size = jqHtmlSizeCode(item->FontSize);
      const bool font = color != 0 || size != 0;
      if (font) {
        row += "<Font ";
        if (color != 0) {
          // Stored as blue-green-red bytes, written as red-green-blue.
          static const char kHex[] = "0123456789ABCDEF";
          row += "Color=\"#";
          for (const int shift : {0, 8, 16}) {
            row += kHex[(color >> (shift + 4)) & 15];
            row += kHex[(color >> shift) & 15];
          }
          row += '"';
        }
        if (size != 0) {
          row += " Size=";
          number(size);
        }
        row += '>';
      }
      // Closed in reverse order, so that the cell's tags nest.
      static constexpr std::pair<int, const char*> kStyles[] = {
          {kItalic, "i"}, {kBold, "b"}, {kUnderline, "u"}, {kStrikeOut, "s"}};
      for (const auto& [bit, tag] : kStyles) {
        if (!(item->FontStyle & bit)) continue;
        row += '<';
        row += tag;
        row += '>';
      }
      jqHtmlAppendEscaped(row, item->Text);
      for (int k = 3; k >= 0; --k) {
        if (!(item->FontStyle & kStyles[k].first)) continue;
        row += "</";
        row += kStyles[k].second;
        row += '>';
      }
      if (font) row += "</Font>";
    }
    row += "</td>";
  }
  row += "</tr>\r\n";
}

}  // namespace quarnel
