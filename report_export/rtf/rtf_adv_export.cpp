#include "report_export/rtf/rtf_adv_export.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <climits>
#include <map>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/codepages.h"
#include "report_export/matrix/ie_matrix.h"
#include "report_export/matrix/progress.h"
#include "report_export/rtf/rtf_common.h"
#include "report_export/rtf/rtf_dialogs.h"
#include "report_export/spreadsheet/export_file.h"

namespace quarnel {

namespace {

// Engine pixels (18 per 5 mm) to twips.
constexpr double kMarginTwips = 1440.0 / 25.4 * 5.0 / 18.0;
constexpr double kPaperTwips = 5.67;  // per 0.1 mm
constexpr int kZeroSideMargin = 227;  // twips for a left or right margin of 0
constexpr int kZeroTopMargin = 57;    // twips for a top or bottom margin of 0

// The index of the brace that closes the group opening at open, or -1.
qsizetype GroupEnd(const QByteArray& t, qsizetype open) {
  int depth = 0;
  for (qsizetype i = open; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && --depth == 0) return i;
  }
  return -1;
}

// A face name of a font table entry, its \'hh escapes read as code page 1251.
QString FaceName(const QByteArray& text) {
  QByteArray bytes;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == '\'') {
      bytes += char(text.mid(i + 2, 2).toInt(nullptr, 16));
      i += 3;
    } else if (text[i] == '\\' && i + 1 < text.size()) {
      bytes += text[++i];
    } else {
      bytes += text[i];
    }
  }
  return DecodeCodePage(TCodePage::Cp1251, bytes).trimmed();
}

int Number(const QByteArray& text, const char* word) {
  const qsizetype p = text.indexOf(word);
  if (p < 0) return 0;
  qsizetype i = p + qsizetype(strlen(word));
  int v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
  return v;
}

// The cell text of a plain text object: lines each ended by a line break, marks of code 1
// removed, the last break cut, line breaks as \line.
QByteArray RtfCellText(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  text.remove(QChar(1));
  if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
  return jqRtfText(text, "\\line\r\n");
}

bool HasVisibleText(const QByteArray& body) {
  for (const char c : body)
    if (uchar(c) > ' ') return true;
  return false;
}

}  // namespace

QByteArray jqRtfRichCellBody(const QByteArray& rtf, TjqRtfTables& tables) {
  QByteArray t = rtf;
  std::map<int, int> fonts, colors;
  qsizetype p = t.indexOf("{\\fonttbl");
  if (p >= 0) {
    const qsizetype tableEnd = GroupEnd(t, p);
    qsizetype i = p + 9;
    while (tableEnd > 0 && i < tableEnd) {
      if (t[i] != '{') {
        ++i;
        continue;
      }
      const qsizetype end = GroupEnd(t, i);
      if (end < 0 || end > tableEnd) break;
      QByteArray entry = t.mid(i + 1, end - i - 1);
      if (entry.endsWith(';')) entry.chop(1);
      const qsizetype space = entry.indexOf(' ');
      if (entry.startsWith("\\f") && space > 0)
        fonts[Number(entry, "\\f")] = tables.FontNumber(FaceName(entry.mid(space + 1)));
      i = end + 1;
    }
    t = tableEnd > 0 ? t.mid(tableEnd + 1) : QByteArray();
  }
  p = t.indexOf("{\\colortbl");
  if (p >= 0) {
    const qsizetype end = GroupEnd(t, p);
    const QByteArray table = t.mid(p + 10, (end < 0 ? t.size() : end) - p - 10);
    const QList<QByteArray> entries = table.split(';');
    // The first entry (before the first ";") is the automatic colour.
    for (qsizetype k = 1; k < entries.size(); ++k) {
      const QByteArray e = entries[k].trimmed();
      if (!e.contains("\\red")) continue;
      const quint32 rgb = quint32(Number(e, "\\red") & 0xFF) |
                          quint32(Number(e, "\\green") & 0xFF) << 8 |
                          quint32(Number(e, "\\blue") & 0xFF) << 16;
      colors[int(k)] = tables.ColorNumber(TColor(rgb));
    }
    t = end < 0 ? QByteArray() : t.mid(end + 1);
  }
  p = t.indexOf("{\\stylesheet");
  if (p >= 0) {
    const qsizetype end = GroupEnd(t, p);
    t = end < 0 ? QByteArray() : t.left(p) + t.mid(end + 1);
  }

  // One pass over the control words: references renumbered, \pard dropped.
  QByteArray out;
  out.reserve(t.size());
  for (qsizetype i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c != '\\' || i + 1 >= t.size()) {
      out += c;
      continue;
    }
    const char next = t[i + 1];
    if (!((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))) {
      out += c;
      out += next;
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    while (j < t.size() && ((t[j] >= 'a' && t[j] <= 'z') || (t[j] >= 'A' && t[j] <= 'Z'))) ++j;
    const QByteArray word = t.mid(i + 1, j - i - 1);
    qsizetype k = j;
    if (k < t.size() && t[k] == '-') ++k;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
    const QByteArray digits = t.mid(j, k - j);
    if (word == "pard") {
      i = (k < t.size() && t[k] == ' ') ? k : k - 1;
      continue;
    }
    const std::map<int, int>* map = nullptr;
    if (word == "f") map = &fonts;
    if (word == "cf" || word == "cb" || word == "highlight") map = &colors;
    if (map && !digits.isEmpty()) {
      const auto it = map->find(digits.toInt());
      out += '\\' + word + (it != map->end() ? jqRtfNumber(it->second) : digits);
    } else {
      out += t.mid(i, k - i);
    }
    i = k - 1;
  }

  // The document's closing brace and its last paragraph end.
  out = out.trimmed();
  if (out.endsWith('}')) out.chop(1);
  out = out.trimmed();
  if (out.endsWith("\\par")) out.chop(4);
  // Keep the cell's group intact whatever the content held.
  QByteArray balanced;
  int depth = 0;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (c == '\\') {
      // A backslash at the very end would escape the brace that closes the cell.
      if (i + 1 < out.size()) {
        balanced += c;
        balanced += out[++i];
      }
      continue;
    }
    if (c == '}' && depth == 0) continue;
    if (c == '{') ++depth;
    if (c == '}') --depth;
    balanced += c;
  }
  balanced += QByteArray(depth, '}');
  return balanced;
}

TjqRtfAdvExport::TjqRtfAdvExport(TComponent* owner) : TjqMatrixExportFilter(owner) {
  ShowDialog = true;
  registered_ = jqRegisterExportFilter(this, jqLoadStr(54870), QStringLiteral("*.rtf"));
}

TjqRtfAdvExport::~TjqRtfAdvExport() {
  if (registered_) jqUnRegisterExportFilter(this);
}

int TjqRtfAdvExport::ShowModal() {
  int result = mrOk;
  if (ShowDialog) {
    TjqRtfExpSet dialog;
    dialog.SetPageValues(ScaleX, ScaleY, TopMargin, LeftMargin, PageRange);
    dialog.CB_Pictures->setChecked(ExportPictures);
    result = dialog.ShowModal();
    dialog.GetPageValues(ScaleX, ScaleY, TopMargin, LeftMargin, PageRange);
    ExportPictures = dialog.CB_Pictures->isChecked();
  }
  CheckPageRange(ShowDialog);
  return result;
}

void TjqRtfAdvExport::OnBeginDoc() {
  // Our step first, then the user's handler, which is the event again after the export.
  TjqIEMatrix& matrix = StartMatrix();
  matrix.RichAsText = true;
  matrix.AddBackground = true;
}

void TjqRtfAdvExport::OnData(int, int, TjqView* view) {
  TjqIEMatrix* matrix = PageMatrix();
  if (!matrix || !view) return;
  if (dynamic_cast<TjqMemoView*>(view) || ExportPictures) matrix->AddView(view);
}

void TjqRtfAdvExport::AfterExport(const QString& fileName) {
  std::unique_ptr<TjqIEMatrix> matrix = TakeMatrix();
  if (!matrix) return;
  matrix->BuildGrid();
  jqWriteExportDocument(fileName, Document(*matrix));
}

void TjqRtfAdvExport::PassOne(TjqIEMatrix& m) {
  for (int r = 0; r < m.RowCount(); ++r) {
    for (int c = 0; c < m.ColCount(); ++c) {
      const int p = m.CellAt(c, r);
      if (p < 0) continue;
      TjqIEMObject* o = m.ObjectByIndex(p);
      if (o->Mark == -1) continue;
      o->Mark = -1;
      tables_->ColorNumber(o->Style->FillColor);
      tables_->ColorNumber(o->Style->FrameColor);
      if (!o->IsText) continue;
      if (o->IsRich) {
        const QByteArray body =
            jqRtfRichCellBody(o->Text.join(QStringLiteral("\r\n")).toLatin1(), *tables_);
        o->Text = QStringList{QString::fromLatin1(body)};
      }
      tables_->ColorNumber(o->Style->Font.Color());
      tables_->FontNumber(o->Style->Font.Name());
    }
  }
}

QByteArray TjqRtfAdvExport::Borders(const TjqIEMObject& o) {
  const TjqIEMStyle& s = *o.Style;
  const QByteArray b = "\\brdrs\\brdrw" + jqRtfNumber(jqRtfRound(s.FrameWidth * 20)) + " \\brdrcf" +
                       jqRtfNumber(tables_->ColorNumber(s.FrameColor)) + ' ';
  QByteArray out;
  if (s.FrameLines & 8) out += "\\clbrdrt" + b;
  if (s.FrameLines & 4) out += "\\clbrdrl" + b;
  if (s.FrameLines & 2) out += "\\clbrdrb" + b;
  if (s.FrameLines & 1) out += "\\clbrdrr" + b;
  return out;
}

QByteArray TjqRtfAdvExport::Document(TjqIEMatrix& m) {
  tables_ = std::make_unique<TjqRtfTables>(Qt::CaseSensitive);
  PassOne(m);

  TjqReport* report = jqCurReport;
  int l = kZeroSideMargin, r = kZeroSideMargin, t = kZeroTopMargin, b = kZeroTopMargin;
  qint32 paperW = 0, paperH = 0;
  bool landscape = false;
  if (report && report->PreparedPages->Count() > 0) {
    const TjqPreparedPageRec& first = report->PreparedPages->Pages(0);
    const auto margin = [](qint32 v, int zero) { return v ? jqRtfRound(v * kMarginTwips) : zero; };
    l = margin(first.Margins.Left, kZeroSideMargin);
    r = margin(first.Margins.Right, kZeroSideMargin);
    t = margin(first.Margins.Top, kZeroTopMargin);
    b = margin(first.Margins.Bottom, kZeroTopMargin);
    paperW = first.PaperWidth;
    paperH = first.PaperHeight;
    landscape = first.Orientation == 1;
  }

  QByteArray rows;
  TjqProgress progress;
  progress.Execute(m.RowCount() - 2, QStringLiteral("Please wait ..."), true, true);
  int k = 0;
  for (int d = 0; d + 1 < m.RowCount(); ++d) {
    progress.Tick();
    if (progress.Terminated) break;
    if (PageBreaks && k < m.PageEndCount() && m.YEdgeAt(d) >= m.PageEndAt(k)) {
      rows += "{\\page\\fs1\\par}\r\n";
      ++k;
    }
    const int hT = jqRtfRound(double((m.YEdgeAt(d + 1) - m.YEdgeAt(d)) * ScaleY * 15));
    const int fsEmpty = std::min(hT / 16, 20);
    QByteArray def = "\\trowd \\trrh" + jqRtfNumber(hT) + "\\trgaph15";
    QByteArray cells;
    for (int c = 0; c < m.ColCount(); ++c) {
      const int p = m.CellAt(c, d);
      if (p < 0) continue;
      TjqIEMObject* o = m.ObjectByIndex(p);
      int col, row, colSpan, rowSpan;
      m.GetPlacement(p, col, row, colSpan, rowSpan);
      const QByteArray right =
          jqRtfNumber(jqRtfRound(double((o->Left + o->Width) * ScaleX * 15.2)));
      const TjqIEMStyle& s = *o->Style;
      if (o->Mark == -1) {
        if (rowSpan > 1) def += "\\clvmgf";
        def += "\\clcbpat" + jqRtfNumber(tables_->ColorNumber(s.FillColor));
        QByteArray vertical;
        if (s.Alignment & 4) vertical += "\\clvertalt";
        if (s.Alignment & 8) vertical += "\\clvertalc";
        if (s.Alignment & 16) vertical += "\\clvertalb";
        def += vertical.isEmpty() ? QByteArray("\\ql") : vertical;
        def += Borders(*o) + "\\cltxlrtb\\cellx" + right;
        if (o->IsText) {
          const QString joined = o->Text.join(QString());
          QByteArray fp = "\\f" + jqRtfNumber(tables_->FontNumber(s.Font.Name()));
          fp += joined.isEmpty() ? "\\fs" + jqRtfNumber(fsEmpty)
                                 : "\\fs" + jqRtfNumber(2 * s.Font.Size());
          fp += jqRtfStyleWords(jqFontStyleToInt(s.Font.Style())) + "\\cf" +
                jqRtfNumber(tables_->ColorNumber(s.Font.Color()));
          const QByteArray body =
              o->IsRich ? o->Text.join(QString()).toLatin1() : RtfCellText(o->Text);
          QByteArray ha;
          if (s.Alignment & 1) ha += "\\qr";
          if (s.Alignment & 2) ha += "\\qc";
          if (ha.isEmpty()) ha = "\\ql";
          const QByteArray sp =
              HasVisibleText(body) ? "\\sl" + jqRtfNumber(s.Font.Size() * 20 + 40) : QByteArray();
          cells += ha + sp + '{' + fp + ' ' + body + "\\cell}";
        } else if (o->Picture) {
          const TjqRtfBitmap bitmap = jqRtfBitmapOf(*o->Picture);
          const double w = std::nearbyint(double(o->Width)), h = std::nearbyint(double(o->Height));
          cells += "{\\sl000 {\\pict\\wmetafile8\\picw" + jqRtfNumber(jqRtfRound(w * 25.3)) +
                   "\\pich" + jqRtfNumber(jqRtfRound(h * 25.3)) + " \\picbmp\\picbpp4\r\n" +
                   jqRtfBitmapMetafileHex(bitmap.Bmp, bitmap.Width, bitmap.Height, true) +
                   "}\\cell}\r\n";
        } else {
          cells += "{\\cell}";
        }
        o->Mark = d + 1;
      } else if (rowSpan > 1 && o->Mark != d + 1) {
        def += "\\clvmrg" + Borders(*o) + "\\cltxlrtb\\cellx" + right;
        cells += "{\\fs" + jqRtfNumber(fsEmpty) + " \\cell}";
        o->Mark = d + 1;
      }
    }
    rows += def + "\\pard \\intbl\r\n" + cells + "\\pard {\\row}\r\n";
  }

  QByteArray out = kRtfHead + "\r\n";
  out += tables_->FontTable();
  out += tables_->ColorTable();
  const QString title = report ? report->InfoName : QString();
  const QDateTime now = QDateTime::currentDateTime();
  out += "{\\info{\\title " + jqRtfText(title) + "}{\\author Quorvellan 2.52}{\\creatim\\yr" +
         jqRtfNumber(now.date().year()) + "\\mo" + jqRtfNumber(now.date().month()) + "\\dy" +
         jqRtfNumber(now.date().day()) + "\\hr" + jqRtfNumber(now.time().hour()) + "\\min" +
         jqRtfNumber(now.time().minute()) + "}}\r\n";
  out += "\\paperw" + jqRtfNumber(jqRtfRound(paperW * kPaperTwips)) + "\\paperh" +
         jqRtfNumber(jqRtfRound(paperH * kPaperTwips)) + "\\margl" + jqRtfNumber(l) + "\\margr" +
         jqRtfNumber(r) + "\\margt" + jqRtfNumber(t) + "\\margb" + jqRtfNumber(b) + "\r\n";
  if (landscape) out += "\\lndscpsxn\r\n";
  out += rows + "}\r\n";
  tables_.reset();
  return out;
}

}  // namespace quarnel
