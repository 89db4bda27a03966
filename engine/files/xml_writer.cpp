#include "engine/files/xml_writer.h"

#include <cmath>

#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/stream_utils.h"
#include "engine/model/view.h"
#include "platform/db/dataset.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"

namespace quarnel {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Escaped attribute text. Characters XML 1.0 cannot carry at all (control characters, unpaired
// surrogates, U+FFFE/U+FFFF) become "?" first, so that the file stays well-formed.
QString Esc(const QString& text) {
  QString clean = text;
  for (int i = 0; i < clean.size(); ++i) {
    const char16_t c = clean[i].unicode();
    const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
    bool badSurrogate = false;
    if (QChar::isHighSurrogate(c))
      badSurrogate = i + 1 >= clean.size() || !clean[i + 1].isLowSurrogate();
    else if (QChar::isLowSurrogate(c))
      badSurrogate = i == 0 || !clean[i - 1].isHighSurrogate();
    if (control || badSurrogate || c == 0xFFFE || c == 0xFFFF) clean[i] = u'?';
  }
  return jqStrToXML(clean);
}

QString Attr(const QString& name, const QString& value) {
  return QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"');
}

QString Attr(const QString& name, qint64 value) { return Attr(name, QString::number(value)); }

// Engine pixels to whole millimetres as the successor measures them.
qint64 PixelsToMm(int pixels) { return qint64(std::nearbyint(pixels / 3.77953 * 812 / 775)); }

// --- Property block in the classic component-streaming value encoding.
void PutName(QByteArray& out, const QString& name) {
  const QByteArray bytes = name.toLatin1().left(255);
  out.append(char(bytes.size()));
  out.append(bytes);
}

void PutInt32(QByteArray& out, qint32 value) {
  for (int i = 0; i < 4; ++i) out.append(char((quint32(value) >> (8 * i)) & 0xFF));
}

void PutString(QByteArray& out, const QString& text) {
  bool ascii = true;
  for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
  if (ascii) {
    const QByteArray bytes = text.toLatin1();
    if (bytes.size() <= 255) {
      out.append(char(6));
      out.append(char(bytes.size()));
    } else {
      out.append(char(12));
      PutInt32(out, qint32(bytes.size()));
    }
    out.append(bytes);
  } else {
    const QByteArray bytes = text.toUtf8();
    out.append(char(20));
    PutInt32(out, qint32(bytes.size()));
    out.append(bytes);
  }
}

// "<DBDataSet."Field">" for a reference to a field of a data set one of the report data sets
// wraps; otherwise the text itself.
QString VariableValue(const QString& value, const TStringList& dataSets) {
  TDataSet* dataSet = nullptr;
  QString field;
  try {
    jqGetDataSetAndField(value, dataSet, field);
  } catch (const Exception&) {
    return value;
  }
  if (!dataSet || field.isEmpty()) return value;
  for (int i = 0; i < dataSets.Count(); ++i) {
    auto* db = dynamic_cast<TjqDBDataSet*>(dataSets.GetObject(i));
    if (!db) continue;
    TDataSet* wrapped = db->DataSet();
    if (!wrapped && db->DataSource()) wrapped = db->DataSource()->DataSet();
    if (wrapped != dataSet) continue;
    QString name = db->Name();
    if (name.startsWith(u'_')) name.remove(0, 1);
    return QLatin1Char('<') + name + QStringLiteral(".\"") + field + QStringLiteral("\">");
  }
  return value;
}

// --- Script text.
void AddProcedure(TStringList& out, const QString& name, const TStrings& script) {
  const int n = script.Count();
  if (n == 0) return;
  out.Add(QStringLiteral("procedure ") + name +
          QStringLiteral("OnBeforePrint(Sender: TjqxComponent);"));
  out.Add(QStringLiteral("begin"));
  out.Add(QStringLiteral("  with ") + name + QStringLiteral(", Engine do"));
  out.Add(QStringLiteral("  begin"));
  const bool block = script.Get(0) == u"begin";
  if (!block) out.Add(script.Get(0));
  for (int i = 1; i < n - 1; ++i) out.Add(script.Get(i));
  if (!block) {
    if (n > 1) out.Add(script.Get(n - 1));
    out.Add(QStringLiteral("  end"));
    out.Add(QStringLiteral("end;"));
  } else {
    out.Add(QStringLiteral("  end"));
    out.Add(script.Get(n - 1) + QLatin1Char(';'));
  }
  out.Add(QString());
}

QString ScriptText(TjqReport& report) {
  TStringList out;
  for (int i = 0; i < report.Pages->Count(); ++i) {
    TjqPage* page = report.Pages->Pages(i);
    AddProcedure(out, QStringLiteral("Page") + QString::number(i + 1), page->Script);
    for (const auto& view : page->ObjectList) AddProcedure(out, view->Name, view->Script);
  }
  out.Add(QStringLiteral("begin"));
  out.Add(QString());
  out.Add(QStringLiteral("end."));
  QString text;
  for (int i = 0; i < out.Count(); ++i) text += out.Get(i) + kCrLf;
  return text;
}

QString PageStart(TjqPage& page, int number) {
  const QString name = QStringLiteral("Page") + QString::number(number);
  const bool script = page.Script.Count() > 0;
  QString xml;
  if (page.PageKind == ptDialog) {
    xml = QStringLiteral("<TjqxDialogPage") + Attr(QStringLiteral("Name"), name) +
          Attr(QStringLiteral("Height"), page.FormHeight) +
          Attr(QStringLiteral("Left"), page.FormLeft) + Attr(QStringLiteral("Top"), page.FormTop) +
          Attr(QStringLiteral("Width"), page.FormWidth) +
          Attr(QStringLiteral("BorderStyle"), page.FormBorderStyle) +
          Attr(QStringLiteral("Caption"), Esc(page.FormCaption)) +
          Attr(QStringLiteral("Color"), page.FormColor) +
          Attr(QStringLiteral("Position"), page.FormPosition);
    if (script) xml += Attr(QStringLiteral("OnActivate"), name + QStringLiteral("OnBeforePrint"));
    return xml;
  }
  const TjqPageGeometry& g = page.PageGeometry;
  xml = QStringLiteral("<TjqxReportPage") + Attr(QStringLiteral("Name"), name) +
        Attr(QStringLiteral("Orientation"), page.PaperOrientation == 1
                                                ? QStringLiteral("poLandscape")
                                                : QStringLiteral("poPortrait")) +
        Attr(QStringLiteral("PaperWidth"), PixelsToMm(g.PageWidth)) +
        Attr(QStringLiteral("PaperHeight"), PixelsToMm(g.PageHeight)) +
        Attr(QStringLiteral("PaperSize"), page.PaperSize) +
        Attr(QStringLiteral("LeftMargin"), PixelsToMm(page.LeftMargin())) +
        Attr(QStringLiteral("RightMargin"), PixelsToMm(g.PageWidth - page.RightMargin())) +
        Attr(QStringLiteral("TopMargin"), PixelsToMm(page.TopMargin())) +
        Attr(QStringLiteral("BottomMargin"), PixelsToMm(g.PageHeight - page.BottomMargin())) +
        Attr(QStringLiteral("Columns"), page.ColumnCount) +
        Attr(QStringLiteral("ColumnWidth"), page.ColumnWidth);
  if (page.PrintToPrevPage)
    xml += Attr(QStringLiteral("PrintOnPreviousPage"), QStringLiteral("True"));
  if (script) xml += Attr(QStringLiteral("OnBeforePrint"), name + QStringLiteral("OnBeforePrint"));
  return xml;
}

}  // namespace

QByteArray jqSuccessorPropData(TjqReport& report) {
  TStringList dataSets;
  jqGetComponents(report.Owner(), TjqDataset::StaticClassInfo(), dataSets);
  QByteArray out;
  PutName(out, QStringLiteral("Datasets"));
  out.append(char(14));
  for (int i = 0; i < dataSets.Count(); ++i) {
    auto* component = dynamic_cast<TComponent*>(dataSets.GetObject(i));
    out.append(char(1));
    PutName(out, QStringLiteral("DataSet"));
    out.append(char(13));
    PutName(out, QStringLiteral("DataSetName"));
    PutString(out, component ? component->Name() : dataSets.Get(i));
    out.append(char(0));
  }
  out.append(char(0));
  PutName(out, QStringLiteral("Variables"));
  out.append(char(14));
  const TjqVariables& variables = report.Dictionary->Variables;
  for (int i = 0; i < variables.Count(); ++i) {
    out.append(char(1));
    PutName(out, QStringLiteral("Name"));
    PutString(out, variables.GetName(i));
    PutName(out, QStringLiteral("Value"));
    PutString(out, VariableValue(variables.GetValue(i).AsString(), dataSets));
    out.append(char(0));
  }
  out.append(char(0));
  return out;
}

void jqWriteSuccessorXML(TjqReport& report, TStream& stream) {
  jqXMLWriteLn(stream, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
  TMemoryStream propData;
  propData.WriteBytes(jqSuccessorPropData(report));
  QString head =
      QStringLiteral("<TjqxReport") +
      Attr(QStringLiteral("ScriptLanguage"), QStringLiteral("PascalScript")) +
      Attr(QStringLiteral("ScriptText.text"), Esc(ScriptText(report))) +
      Attr(QStringLiteral("Propdata"), jqStreamToHex(propData)) +
      Attr(QStringLiteral("ReportOptions.Name"), Esc(report.InfoName)) +
      Attr(QStringLiteral("ReportOptions.Author"), Esc(report.InfoAuthor)) +
      Attr(QStringLiteral("ReportOptions.Description.text"), Esc(report.InfoComment)) +
      Attr(QStringLiteral("ReportOptions.CreateDate"), FloatToStr(report.InfoCreated)) +
      Attr(QStringLiteral("ReportOptions.LastChange"), FloatToStr(report.InfoChanged)) +
      Attr(QStringLiteral("ReportOptions.VersionMajor"), Esc(report.InfoVersionMajor)) +
      Attr(QStringLiteral("ReportOptions.VersionMinor"), Esc(report.InfoVersionMinor)) +
      Attr(QStringLiteral("ReportOptions.VersionRelease"), Esc(report.InfoVersionRelease)) +
      Attr(QStringLiteral("ReportOptions.VersionBuild"), Esc(report.InfoVersionBuild)) +
      QLatin1Char('>');
  jqXMLWriteLn(stream, head);

  for (int i = 0; i < report.Pages->Count(); ++i) {
    TjqPage& page = *report.Pages->Pages(i);
    const bool hasObjects = page.Count() > 0;
    jqXMLWriteLn(
        stream, PageStart(page, i + 1) + (hasObjects ? QStringLiteral(">") : QStringLiteral("/>")));
    if (!hasObjects) continue;
    // Objects of a report page are placed relative to the left margin.
    const int shift = page.PageKind == ptReport ? page.LeftMargin() : 0;
    for (const auto& view : page.ObjectList) {
      const qint64 before = stream.Position();
      view->Left -= shift;
      try {
        view->WriteXMLElement(stream);
      } catch (...) {
        view->Left += shift;
        throw;
      }
      view->Left += shift;
      if (stream.Position() != before) jqXMLWriteLn(stream, QStringLiteral("/>"));
    }
    jqXMLWriteLn(stream, page.PageKind == ptDialog ? QStringLiteral("</TjqxDialogPage>")
                                                   : QStringLiteral("</TjqxReportPage>"));
  }
  jqXMLWriteLn(stream, QStringLiteral("</TjqxReport>"));
}

QString jqColorToHTML(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QString::asprintf("#%.2x%.2x%.2x", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

}  // namespace quarnel
