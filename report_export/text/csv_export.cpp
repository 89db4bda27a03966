#include "report_export/text/csv_export.h"

#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "engine/views/memo_view.h"
#include "platform/rtl/formatting.h"
#include "report_export/text/text_export_dialogs.h"

namespace quarnel {

namespace {

constexpr double kFieldPixels = 64.0;
constexpr int kMaxFields = 1 << 16;

// Appends the field as written: between quotes with inner quotes doubled when it holds the
// delimiter, a quote or a line break; otherwise as it is.
void AppendCsvField(std::string& out, const std::string& text, char delimiter) {
  bool quote = false;
  for (char ch : text)
    if (ch == delimiter || ch == '"' || ch == '\r' || ch == '\n') quote = true;
  if (!quote) {
    out += text;
    return;
  }
  out += '"';
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

// The position that picks an item's field. A centred text (a cross-tab's column label) goes by
// its cell's right edge, as the right-aligned figures of that cell do: where its text happens
// to start can lie a field further left than its figures.
double FieldEdge(const TjqTextRec& item) {
  const bool centred = (item.Alignment & (jqtaHorzMask | jqtaVertical)) == jqtaCenter;
  if (centred && item.DrawRect.Right > item.DrawRect.Left) return item.DrawRect.Right;
  return item.X;
}

}  // namespace

TjqCSVExport::TjqCSVExport(TComponent* owner) : TjqTextExport(owner, NoRegistration{}) {
  ShowDialog = true;
  ScaleX = 1.0;
  ScaleY = 1.0;
  KillEmptyLines = true;
  ConvertToOEM = false;
  RegisterAs(jqLoadStr(55219) + QStringLiteral(" (*.csv)"), QStringLiteral("*.csv"));
}

TjqCSVExport::~TjqCSVExport() { UnRegister(); }

int TjqCSVExport::ShowModal() {
  if (!ShowDialog) return mrOk;
  TjqCSVExportForm form;
  form.CB1->setChecked(KillEmptyLines);
  form.CB2->setChecked(ConvertToOEM);
  form.E1->setText(FloatToStr(ScaleX));
  form.E2->setText(FloatToStr(ScaleY));
  form.E3->setText(QString(Delimiter));
  const int result = form.ShowModal();
  ScaleX = ScaleFromText(form.E1->text());
  ScaleY = ScaleFromText(form.E2->text());
  KillEmptyLines = form.CB1->isChecked();
  ConvertToOEM = form.CB2->isChecked();
  // An emptied edit keeps the delimiter there was.
  if (!form.E3->text().isEmpty()) Delimiter = form.E3->text().at(0);
  return result;
}

void TjqCSVExport::OnEndPage() {
  CheckScale("ScaleX", ScaleX);
  const int last = LastUsedLine();
  const char delimiter = jqTextExportBytes(QString(Delimiter), ConvertToOEM)[0];
  const double pixels = kFieldPixels / ScaleX;
  // The page's lines are written field by field as their items come (a field is done once an
  // item stands in a later one) into one buffer that goes out at the page's end.
  std::string& page = page_;
  std::string& field = field_;
  page.clear();
  for (int line = 0; line <= last; ++line) {
    const size_t lineStart = page.size();
    field.clear();
    int q = 0;
    const TjqTextRec* previous = nullptr;
    for (const TjqTextRec* item = TextChains[size_t(line)].get(); item;
         previous = item, item = item->Next.get()) {
      int c = RoundedIndex(FieldEdge(*item) / pixels, kMaxFields, "field");
      // Objects that stand apart on the page never share a field.
      if (jqItemsApart(previous, *item) && !item->Text.isEmpty()) c = std::max(c, q + 1);
      if (c - q > 0) {
        AppendCsvField(page, field, delimiter);
        field.clear();
        page.append(size_t(c - q), delimiter);
      }
      jqAppendTextExportBytes(field, item->Text, ConvertToOEM);
      q = c;
    }
    AppendCsvField(page, field, delimiter);
    if (KillEmptyLines && page.size() == lineStart) continue;
    page += "\r\n";
  }
  WriteBytes(page);
}

}  // namespace quarnel
