#include "report_export/spreadsheet/xml_excel_export.h"

#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/files/xml_writer.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/string_table.h"
#include "platform/rtl/file_replacement.h"
#include "platform/rtl/formatting.h"
#include "platform/ui/application.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/xml_text.h"
#include "platform/ui/ui_service.h"
#include "report_export/matrix/hint_room.h"
#include "report_export/matrix/ie_matrix.h"
#include "report_export/matrix/page_spill.h"
#include "report_export/matrix/progress.h"
#include "report_export/spreadsheet/export_file.h"
#include "report_export/spreadsheet/typed_cell.h"
#include "report_export/spreadsheet/xml_excel_dialog.h"

namespace quarnel {

namespace {

constexpr int kExcelMaxSheetName = 31;

// Whether the text goes into the document as it is: nothing to escape, no line break.
bool Plain(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar ch) {
    const char16_t c = ch.unicode();
    return c >= 0x20 ? c != '&' && c != '<' && c != '>' && c != '"' : c == '\t';
  });
}

// Text for element content and attribute values; line breaks as character references.
QString Escaped(const QString& text) {
  if (Plain(text)) return text;
  QString out;
  out.reserve(text.size() + 16);
  for (int i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    switch (ch.unicode()) {
      case '&':
        out += QLatin1String("&amp;");
        break;
      case '<':
        out += QLatin1String("&lt;");
        break;
      case '>':
        out += QLatin1String("&gt;");
        break;
      case '"':
        out += QLatin1String("&quot;");
        break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        out += QLatin1String("&#10;");
        break;
      case '\n':
        out += QLatin1String("&#10;");
        break;
      default:
        // Control characters other than tab are not allowed in XML 1.0.
        if (ch.unicode() < 0x20 && ch != QLatin1Char('\t')) break;
        out += ch;
    }
  }
  return out;
}

// The platform's settings with "." for the decimal separator, as the format writes numbers.
TFormatSettings DotSettings() {
  TFormatSettings fs = DefaultFormatSettings();
  fs.DecimalSeparator = QLatin1Char('.');
  return fs;
}

// The general floating-point form with "." whatever the platform's settings say.
QString Number(long double value, const TFormatSettings& dot) {
  return FloatToStr(static_cast<double>(value), dot);
}

QString Number(long double value) { return Number(value, DotSettings()); }

// The cell's text: the lines joined by line breaks, without characters of code 1.
QString EscapedCellText(const QStringList& lines) {
  if (lines.size() == 1 && Plain(lines.front())) return lines.front();
  QString text = lines.join(QStringLiteral("\r\n"));
  text.remove(QChar(1));
  return Escaped(text);
}

// The value of a cell whose shown text reads as a plain number, with the format that shows it as
// the page does; dates stay text. A text that does not start as a number is not looked at, so
// that the words of a long list cost nothing.
std::optional<TjqTypedCell> NumberCell(const QStringList& lines, const TFormatSettings& fs) {
  if (lines.isEmpty()) return std::nullopt;
  const QString& first = lines.front();
  // Spaces and line marks are passed over; a Latin or Cyrillic character, the first of nearly
  // every word of a list, is told at once (the Cyrillic letters hold no space).
  const auto start = std::find_if(first.begin(), first.end(), [](QChar ch) {
    const char16_t c = ch.unicode();
    if (c < 0x80) return c != 1 && c != ' ' && (c < 9 || c > 13);
    return (c >= 0x400 && c <= 0x4FF) || !ch.isSpace();
  });
  if (start == first.end() || !(start->isDigit() || *start == QLatin1Char('-'))) return std::nullopt;
  QString text = lines.size() == 1 ? first : lines.join(QStringLiteral("\r\n"));
  text.remove(QChar(1));
  return jqTypedNumberCell(text, fs);
}

// The document as it is written: UTF-8 gathered in a small buffer and handed on, so that a
// document of thousands of pages never lies in memory whole. A row is dozens of short texts:
// they are encoded straight into room kept in the buffer, which is handed on only between
// them.
class TDocumentOut {
 public:
  explicit TDocumentOut(const std::function<void(const QByteArray&)>& sink) : sink_(sink) {}
  TDocumentOut& operator+=(const QString& text) {
    char* const begin = Room(text.size() * 3);
    char* at = begin;
    for (const QChar ch : text) {
      const char16_t u = ch.unicode();
      if (u < 0x80) {
        *at++ = char(u);
      } else if (u < 0x800) {
        *at++ = char(0xC0 | (u >> 6));
        *at++ = char(0x80 | (u & 0x3F));
      } else if (u >= 0xD800 && u <= 0xDFFF) {
        // Character pairs (and halves of them) as the general conversion writes them, in the
        // room already kept: it takes at most three bytes for each of the text's units.
        const QByteArray utf8 = text.toUtf8();
        std::memcpy(begin, utf8.constData(), size_t(utf8.size()));
        at = begin + utf8.size();
        break;
      } else {
        *at++ = char(0xE0 | (u >> 12));
        *at++ = char(0x80 | ((u >> 6) & 0x3F));
        *at++ = char(0x80 | (u & 0x3F));
      }
    }
    return Done(at);
  }
  // The literal texts are ASCII.
  TDocumentOut& operator+=(QLatin1String text) {
    char* at = Room(text.size());
    std::memcpy(at, text.data(), size_t(text.size()));
    return Done(at + text.size());
  }
  TDocumentOut& operator+=(QChar ch) { return *this += QString(ch); }
  TDocumentOut& operator+=(QLatin1Char ch) {
    char* at = Room(1);
    *at = ch.toLatin1();
    return Done(at + 1);
  }
  // A whole number, and one in quotes.
  TDocumentOut& Int(qint64 value) {
    char* at = Room(24);
    return Done(std::to_chars(at, at + 24, value).ptr);
  }
  // A literal whose length the compiler knows: copied without a call, as most of a row is.
  template <size_t N>
  TDocumentOut& Put(const char (&text)[N]) {
    char* at = Room(qsizetype(N - 1));
    std::memcpy(at, text, N - 1);
    return Done(at + N - 1);
  }
  // A number as FloatToStr writes it with "." for the decimal separator; a whole number below
  // 10^15 (a list's ids and counts), whose general form is its digits, without the general way.
  TDocumentOut& Float(long double value, const TFormatSettings& dot) {
    const double v = static_cast<double>(value);
    if (v != 0 && std::trunc(v) == v && std::fabs(v) < 1e15) return Int(static_cast<qint64>(v));
    return *this += FloatToStr(v, dot);
  }
  // A line of a cell that needs no more than escaping of & < > " (no line break, no control
  // character, no character pair) is written in one pass; false, with nothing written, for any
  // other.
  bool PlainText(const QString& text) {
    char* at = Room(text.size() * 6);
    if (!jqWriteXmlText(at, text, [](char16_t, char*&) { return false; })) return false;
    Done(at);
    return true;
  }
  TDocumentOut& Quoted(int value) {
    *this += QLatin1Char('"');
    Int(value);
    return *this += QLatin1Char('"');
  }
  void Flush() {
    if (used_ == 0) return;
    sink_(QByteArray::fromRawData(buffer_.data(), used_));
    used_ = 0;  // keeps the room for the next text
  }

 private:
  static constexpr qsizetype kChunk = 1 << 16;
  // Room for n more bytes at the end of what was written.
  char* Room(qsizetype n) {
    if (used_ + n > qsizetype(buffer_.size()))
      buffer_.resize(size_t(std::max(used_ + n, kChunk + 4096)));
    return buffer_.data() + used_;
  }
  TDocumentOut& Done(const char* end) {
    used_ = end - buffer_.data();
    if (used_ >= kChunk) Flush();
    return *this;
  }

  const std::function<void(const QByteArray&)>& sink_;
  std::vector<char> buffer_;
  qsizetype used_ = 0;
};

// Thrown through the file replacement when the user cancels: the temporary file goes and the
// earlier file stays, with nothing to tell.
struct TCancelledDocument {};

}  // namespace

QString jqSheetName(const QString& name) {
  QString result = name;
  for (QChar& ch : result) {
    if (QStringLiteral(":\\/?*[]").contains(ch)) ch = QLatin1Char('_');
  }
  result = result.left(kExcelMaxSheetName);
  return result.isEmpty() ? QStringLiteral("Page1") : result;
}

TjqXMLExcelExport::TjqXMLExcelExport(TComponent* owner) : TjqMatrixExportFilter(owner) {
  ShowDialog = true;
  // Each object is copied into the page's matrix as it comes.
  TakesSharedViews = true;
  TakesTextLines = false;
  registered_ = jqRegisterExportFilter(this, jqLoadStr(55710), QStringLiteral("*.xls"));
  jqRegisterExportFilter(this, jqLoadStr(55711), QStringLiteral("*.xml"));
}

TjqXMLExcelExport::~TjqXMLExcelExport() {
  if (!registered_) return;
  jqUnRegisterExportFilter(this);
  jqUnRegisterExportFilter(this);
}

int TjqXMLExcelExport::ShowModal() {
  int result = mrOk;
  if (ShowDialog) {
    // The comparison is case-sensitive: "report.XML" gets the spreadsheet caption.
    const bool isXml = QFileInfo(ExportFileName).fileName().endsWith(QLatin1String(".xml"));
    TjqXMLExcelSet dialog;
    dialog.CB_WrapWords->setChecked(WrapWords);
    dialog.CB_Borders->setChecked(Borders);
    dialog.CB_PageBreaks->setChecked(PageBreaks);
    dialog.CB_OpenExcel->setChecked(OpenExcelAfterExport);
    dialog.CB_HQ->setChecked(Styles);
    dialog.CB_Numbers->setChecked(Numbers);
    dialog.SetPageValues(ScaleX, ScaleY, TopMargin, LeftMargin, PageRange);
    dialog.SetCaption(jqLoadStr(isXml ? 55712 : 55713));
    dialog.CB_OpenExcel->setVisible(!isXml);
    jqGiveTextRoom(&dialog);
    result = dialog.ShowModal();
    WrapWords = dialog.CB_WrapWords->isChecked();
    Borders = dialog.CB_Borders->isChecked();
    PageBreaks = dialog.CB_PageBreaks->isChecked();
    OpenExcelAfterExport = dialog.CB_OpenExcel->isChecked();
    Styles = dialog.CB_HQ->isChecked();
    Numbers = dialog.CB_Numbers->isChecked();
    dialog.GetPageValues(ScaleX, ScaleY, TopMargin, LeftMargin, PageRange);
  }
  CheckPageRange(ShowDialog);
  return result;
}

void TjqXMLExcelExport::OnBeginDoc() {
  StartMatrix();
  pages_ = std::make_unique<TjqSpilledPages>(QFileInfo(ExportFileName).absolutePath());
}

void TjqXMLExcelExport::OnBeginPage() {
  TjqMatrixExportFilter::OnBeginPage();
  if (PageMatrix() && pages_) {
    pages_->BeginPage();
    // The format holds no pictures: a rich text keeps its words.
    pages_->Page()->RichAsPlainText = true;
  }
}

void TjqXMLExcelExport::OnData(int, int, TjqView* view) {
  if (pages_ && pages_->Page() && view) pages_->Page()->AddView(view);
}

void TjqXMLExcelExport::OnEndPage() {
  TjqMatrixExportFilter::OnEndPage();
  if (pages_) pages_->EndPage();
}

void TjqXMLExcelExport::ReleaseDocument() {
  TjqMatrixExportFilter::ReleaseDocument();
  pages_.reset();
}

void TjqXMLExcelExport::AfterExport(const QString& fileName) {
  TjqScopeExit done([this] { pages_.reset(); });
  if (!TakeMatrix() || !pages_) return;
  try {
    jqWriteExportDocument(fileName, [&](const QString& tempPath) {
      const int fd =
          ::open(QFile::encodeName(tempPath).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) throw EOSError(errno);
      bool complete = false;
      try {
        complete = WriteDocument([fd](const QByteArray& bytes) {
          if (!jqWriteAllBytes(fd, bytes)) throw EOSError(errno);
        });
      } catch (...) {
        ::close(fd);
        throw;
      }
      if (::close(fd) != 0) throw EOSError(errno);
      if (!complete) throw TCancelledDocument{};
    });
  } catch (const TCancelledDocument&) {
    return;
  }
  if (OpenExcelAfterExport && !(jqCurReport && jqCurReport->StopRequested)) {
    jqOpenExportedFile(fileName);
  }
}

bool TjqXMLExcelExport::WriteDocument(const std::function<void(const QByteArray&)>& sink) {
  const auto q = [](const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
  TjqProgress progress;
  progress.Execute(pages_->Count(), QStringLiteral("Exporting pages"), true, true);

  // The rows go to a file of their own first: the styles and the row count that stand before
  // them in the document are known only when the last page is laid.
  const std::vector<TjqIEMPos> columns = pages_->Columns(0.5L);
  const int colCount = int(columns.size());
  TjqPageSpill body(QFileInfo(ExportFileName).absolutePath());
  TjqDocumentStyles styles;
  std::vector<int> breaks;
  // A number's cell takes a style of its own: the document style it has (-1 without the style
  // list) with the number format that shows it as the page does, named "n" and its index.
  const TFormatSettings& fs = DefaultFormatSettings();
  const TFormatSettings dot = DotSettings();
  std::map<std::pair<int, QString>, int> numberStyleOf;
  std::vector<std::pair<int, QString>> numberStyles;
  const std::pair<const std::pair<int, QString>, int>* lastNumberStyle = nullptr;
  int rowsWritten = 0;
  bool cancelled = false;
  {
    const std::function<void(const QByteArray&)> toBody = [&body](const QByteArray& bytes) {
      body.Write(bytes);
      body.ThrowIfFailed();
    };
    TDocumentOut out(toBody);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // Rows of a list take a few heights by turns: the text of each is made once.
    struct THeightText {
      long double Height = -1;
      QString Text;
    };
    std::array<THeightText, 8> heights;
    size_t nextHeight = 0;
    // The pixel a band leaves between its row's cells and the next row's is no sheet row of its
    // own: that made two sheet rows a data row.
    pages_->RowGapTolerance = kSheetRowGap;
    pages_->Lay(columns, 511.25L, 0.5L, [&](TjqIEMatrix& m) {
      const std::vector<int> styleOf = styles.Map(m);
      // A click on Cancel is seen at the next row: events are processed at every page end and,
      // within long pages, every tenth of a second.
      if (rowsWritten > 0 && (breaks.empty() || breaks.back() != rowsWritten + 1))
        breaks.push_back(rowsWritten + 1);
      for (int r = 0; r + 1 < m.RowCount(); ++r) {
        if (sinceEvents.elapsed() >= 100) {
          ProcessMessages();
          sinceEvents.restart();
        }
        if (progress.Terminated) return !(cancelled = true);
        const long double h = (m.YEdgeAt(r + 1) - m.YEdgeAt(r)) * ScaleY / 1.25L;
        auto height = std::find_if(heights.begin(), heights.end(), [h](const THeightText& known) {
          return known.Height == h && !known.Text.isEmpty();
        });
        if (height == heights.end()) {
          height = heights.begin() + ptrdiff_t(nextHeight);
          nextHeight = (nextHeight + 1) % heights.size();
          *height = {h, q(Number(h, dot))};
        }
        out.Put("<Row ss:Height=");
        out += height->Text;
        out.Put(">");
        for (int c = 0; c < m.ColCount(); ++c) {
          const int at = m.CellAt(c, r);
          if (at < 0) {
            out.Put("<Cell ss:Index=\"").Int(c + 1).Put("\" />");
            continue;
          }
          TjqIEMObject* o = m.ObjectByIndex(at);
          if (o->Mark != 0) continue;  // inside a merged area already written
          o->Mark = 1;
          int col, row, colSpan, rowSpan;
          m.GetPlacement(at, col, row, colSpan, rowSpan);
          if (!o->IsText) continue;
          out.Put("<Cell ss:Index=\"").Int(c + 1).Put("\" ");
          if (colSpan > 1) {
            out.Put("ss:MergeAcross=\"").Int(colSpan - 1).Put("\" ");
          }
          if (rowSpan > 1) {
            out.Put("ss:MergeDown=\"").Int(rowSpan - 1).Put("\" ");
          }
          const int style = Styles ? styleOf[size_t(o->StyleIndex)] : -1;
          const std::optional<TjqTypedCell> number =
              Numbers ? NumberCell(o->Text, fs) : std::nullopt;
          if (number) {
            // A column of numbers mostly keeps its style: the last one answers it.
            if (!lastNumberStyle || lastNumberStyle->first.first != style ||
                lastNumberStyle->first.second != number->NumberFormat) {
              const auto key = std::make_pair(style, number->NumberFormat);
              auto it = numberStyleOf.find(key);
              if (it == numberStyleOf.end()) {
                it = numberStyleOf.emplace(key, int(numberStyles.size())).first;
                numberStyles.push_back(key);
              }
              lastNumberStyle = &*it;
            }
            out.Put("ss:StyleID=\"n");
            out.Int(lastNumberStyle->second);
            out.Put("\" ><Data ss:Type=\"Number\">").Float(number->Value, dot).Put("</Data></Cell>");
            continue;
          }
          if (Styles) {
            out.Put("ss:StyleID=\"s").Int(style).Put("\" ");
          }
          out.Put("><Data ss:Type=\"String\">");
          if (o->Text.size() != 1 || !out.PlainText(o->Text.front()))
            out += EscapedCellText(o->Text);
          out.Put("</Data></Cell>");
        }
        out.Put("</Row>");
        ++rowsWritten;
      }
      progress.Tick();
      sinceEvents.restart();
      return !(cancelled = progress.Terminated);
    });
    if (cancelled) return false;
    out.Flush();
  }

  TDocumentOut out(sink);
  out += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  out += QLatin1String("<?mso-application progid=\"Excel.Sheet\"?>");
  out += QLatin1String("<?jq-application created=\"Quorvellan\"?>");
  out += QLatin1String(
      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
      " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
      " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
      " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
      " xmlns:html=\"http://www.w3.org/TR/REC-html40\">");

  TjqReport* report = jqCurReport;
  const QString title = report ? report->InfoName : QString();
  out += QLatin1String("<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">");
  out += QLatin1String("<Title>") + Escaped(title) + QLatin1String("</Title>");
  out += QLatin1String("<Author>") + Escaped(report ? report->InfoAuthor : QString()) +
         QLatin1String("</Author>");
  out += QLatin1String("<Created>") +
         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")) +
         QLatin1String("</Created>");
  if (report) {
    out += QLatin1String("<Version>") +
           Escaped(QStringList{report->InfoVersionMajor, report->InfoVersionMinor,
                               report->InfoVersionRelease, report->InfoVersionBuild}
                       .join(QLatin1Char('.'))) +
           QLatin1String("</Version>");
  } else {
    out += QLatin1String("<Version>...</Version>");
  }
  out += QLatin1String("</DocumentProperties>");
  out += QLatin1String(
      "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">"
      "<ProtectStructure>False</ProtectStructure><ProtectWindows>False</ProtectWindows>"
      "</ExcelWorkbook>");

  // One style: the look of a matrix style (none without the style list) and a number format.
  const auto writeStyle = [&](const QString& id, const TjqIEMStyle* look, const QString& format) {
    out += QLatin1String("<Style ss:ID=") + q(id) + QLatin1Char('>');
    if (look) {
      const TjqIEMStyle& style = *look;
      const TFont& f = style.Font;
      out += QLatin1String("<Font ss:FontName=") + q(Escaped(f.Name())) +
             QLatin1String(" ss:Size=") + q(QString::number(f.Size())) +
             QLatin1String(" ss:Color=") + q(jqColorToHTML(f.Color()));
      if (f.Style() & fsBold) out += QLatin1String(" ss:Bold=\"1\"");
      if (f.Style() & fsItalic) out += QLatin1String(" ss:Italic=\"1\"");
      if (f.Style() & fsUnderline) out += QLatin1String(" ss:Underline=\"Single\"");
      if (f.Style() & fsStrikeOut) out += QLatin1String(" ss:StrikeThrough=\"1\"");
      out += QLatin1String("/>");
      out += QLatin1String("<Interior ss:Color=") + q(jqColorToHTML(style.FillColor)) +
             QLatin1String(" ss:Pattern=\"Solid\"/>");
      const int a = style.Alignment;
      const char* h = (a & 3) == 3 ? "Justify" : (a & 1) ? "Right" : (a & 2) ? "Center" : "Left";
      const char* v = (a & 8) ? "Center" : (a & 16) ? "Bottom" : "Top";
      out += QLatin1String("<Alignment ss:Horizontal=") + q(QLatin1String(h)) +
             QLatin1String(" ss:Vertical=") + q(QLatin1String(v)) + QLatin1String(" ss:WrapText=") +
             q(WrapWords ? QStringLiteral("1") : QStringLiteral("0")) + QLatin1String(" />");
      if (Borders) {
        out += QLatin1String("<Borders>");
        const int weight = style.FrameWidth > 1 ? 3 : 1;
        const std::pair<int, const char*> sides[] = {
            {4, "Left"}, {1, "Right"}, {8, "Top"}, {2, "Bottom"}};
        for (const auto& [bit, name] : sides) {
          if (!(style.FrameLines & bit)) continue;
          out += QLatin1String("<Border ss:Position=") + q(QLatin1String(name)) +
                 QLatin1String(" ss:LineStyle=\"Continuous\" ss:Weight=") +
                 q(QString::number(weight)) + QLatin1String(" ss:Color=") +
                 q(jqColorToHTML(style.FrameColor)) + QLatin1String(" />");
        }
        out += QLatin1String("</Borders>");
      }
    }
    if (!format.isEmpty())
      out += QLatin1String("<NumberFormat ss:Format=") + q(Escaped(format)) + QLatin1String("/>");
    out += QLatin1String("</Style>");
  };
  if (Styles || !numberStyles.empty()) {
    out += QLatin1String("<Styles>");
    if (Styles) {
      for (size_t i = 0; i < styles.List().size(); ++i)
        writeStyle(QStringLiteral("s%1").arg(i), styles.List()[i].get(), QString());
    }
    for (size_t k = 0; k < numberStyles.size(); ++k) {
      const auto& [base, format] = numberStyles[k];
      writeStyle(QStringLiteral("n%1").arg(k),
                 base >= 0 ? styles.List()[size_t(base)].get() : nullptr, format);
    }
    out += QLatin1String("</Styles>");
  }

  out += QLatin1String("<Worksheet ss:Name=") + q(Escaped(jqSheetName(title))) + QLatin1Char('>');
  out += QLatin1String("<Table ss:ExpandedColumnCount=") + q(QString::number(colCount)) +
         QLatin1String(" ss:ExpandedRowCount=") + q(QString::number(rowsWritten + 1)) +
         QLatin1String(" x:FullColumns=\"1\" x:FullRows=\"1\">");
  for (int c = 1; c < colCount; ++c) {
    out += QLatin1String("<Column ss:AutoFitWidth=\"0\" ss:Width=") +
           q(Number((columns[size_t(c)].Value - columns[size_t(c) - 1].Value) * ScaleX / 1.36L)) +
           QLatin1String("/>");
  }
  out.Flush();
  body.CopyTo(sink);

  out += QLatin1String(
      "</Table><WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">"
      "<PageSetup>");
  if (report && report->PreparedPages->Count() > 0) {
    const TjqPreparedPageRec& first = report->PreparedPages->Pages(0);
    if (first.Orientation == 1) out += QLatin1String("<Layout x:Orientation=\"Landscape\"/>");
    // Margins are engine pixels, taken at 96 per inch as the format wants inches.
    out += QLatin1String("<PageMargins x:Bottom=") + q(Number(first.Margins.Bottom / 96.0L)) +
           QLatin1String(" x:Left=") + q(Number(first.Margins.Left / 96.0L)) +
           QLatin1String(" x:Right=") + q(Number(first.Margins.Right / 96.0L)) +
           QLatin1String(" x:Top=") + q(Number(first.Margins.Top / 96.0L)) + QLatin1String("/>");
  }
  out += QLatin1String("</PageSetup></WorksheetOptions>");
  if (PageBreaks) {
    out +=
        QLatin1String("<PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\"><RowBreaks>");
    for (int row : breaks) {
      out += QLatin1String("<RowBreak><Row>") + QString::number(row) +
             QLatin1String("</Row></RowBreak>");
    }
    out += QLatin1String("</RowBreaks></PageBreaks>");
  }
  out += QLatin1String("</Worksheet></Workbook>");
  out.Flush();
  return true;
}

}  // namespace quarnel
