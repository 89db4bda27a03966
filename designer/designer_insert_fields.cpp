// The insert-fields command: the fields chosen in the insert-fields dialog become text objects
// (headers and values) laid out from the top-left margin, with bands around them on request.
#include <cmath>

#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/insert_fields_form.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/registries.h"
#include "engine/model/round_even.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "platform/db/dataset.h"
#include "platform/ui/application.h"
#include "platform/ui/data_module.h"
#include "platform/ui/screen.h"

namespace quarnel {

namespace {

TComponent* ReportOwner(TjqReport* report) {
  if (jqModelLinks.ReportOwner) return jqModelLinks.ReportOwner(report);
  return report ? report->Owner() : nullptr;
}

// The name of the report data set that walks dataSet: forms first, then data modules, each
// component in order; prefixed with its owner's name when that is not the report's owner. Empty
// when none does. A report data set with neither data set nor data source raises the engine's
// "Unable to open dataset" failure.
QString ReportDataSetName(TjqReport* report, const TComponent* dataSet) {
  std::vector<TComponent*> containers;
  for (int i = 0; i < Screen().FormCount(); ++i) containers.push_back(Screen().Forms(i));
  for (int i = 0; i < Screen().DataModuleCount(); ++i) {
    containers.push_back(Screen().DataModules(i));
  }
  const TComponent* reportOwner = ReportOwner(report);
  for (TComponent* container : containers) {
    for (int i = 0; i < container->ComponentCount(); ++i) {
      auto* walker = dynamic_cast<TjqDBDataSet*>(container->Components(i));
      if (!walker || walker->GetDataSet() != dataSet) continue;
      const TComponent* owner = walker->Owner();
      return owner && owner != reportOwner ? owner->Name() + QLatin1Char('.') + walker->Name()
                                           : walker->Name();
    }
  }
  return {};
}

}  // namespace

void TjqDesignerForm::InsertDBFields() {
  TjqReport* report = jqCurReport;
  if (!report || !EditedPage || EditedPageType == ptDialog) return;
  TjqInsertFieldsForm form(nullptr, this);
  if (form.ShowModal() != mrOk || !form.DataSet) return;
  const QStringList fields = form.SelectedFields();
  if (fields.isEmpty()) return;
  const bool horizontal = form.HorzRB->isChecked();
  const bool withHeaders = form.HeaderCB->isChecked();
  const bool withBands = form.BandCB->isChecked();
  // The band's data source is looked up before anything is made: a failure adds nothing.
  QString dataSource;
  if (withBands) {
    try {
      dataSource = ReportDataSetName(report, form.DataSet);
    } catch (const std::exception& error) {
      Application().ShowException(error);
      return;
    }
  }

  TjqPage* page = EditedPage;
  const TjqDataDictionary* dictionary = report->Dictionary.get();
  auto* dataSet = dynamic_cast<TDataSet*>(form.DataSet);
  const QString d = form.DatasetCB->currentText();
  int x = page->LeftMargin();
  int y = page->TopMargin();
  const int gx = GridStep.x, gy = GridStep.y;
  UnselectAll();
  TCanvas& canvas = Surface->Canvas();
  const TRect size = DefaultObjectSize(0);
  std::vector<TjqView*> headers, values;

  const auto newMemo = [&](bool bold) {
    std::unique_ptr<TjqView> created = jqCreateObject(otMemo, QString());
    auto* memo = dynamic_cast<TjqMemoView*>(created.get());
    Q_ASSERT(memo);
    memo->CreateUniqueName();
    memo->SetBounds(x, y, size.Width(), size.Height());
    TFont font;
    font.Assign(memo->Font);
    if (!jqNewFontName.isEmpty()) font.SetName(jqNewFontName);
    font.SetSize(jqNewFontSize);
    if (bold) font.SetStyle(font.Style() | fsBold);
    memo->SetFont(font);
    memo->Selected = 1;
    ++jqSelectedCount;
    page->Add(std::move(created));
    return memo;
  };

  for (const QString& field : fields) {
    const QString ownName = dictionary->ExtractRealFieldName(field);
    TField* dbField = dataSet ? dataSet->FindField(ownName) : nullptr;
    int displayWidth = dbField ? dbField->DisplayWidth() : 0;
    const QString displayName = dbField ? dbField->DisplayName() : field;
    if (displayWidth == 0 || displayWidth > 255) displayWidth = 6;
    const QString reference =
        QLatin1Char('[') + d + QStringLiteral(".\"") + field + QStringLiteral("\"]");

    TjqMemoView* first = newMemo(withHeaders);
    canvas.Font().Assign(first->Font);
    TjqMemoView* value = first;
    if (withHeaders) {
      first->Memo.Add(displayName);
      first->Width = canvas.TextWidth(displayName + QStringLiteral("   ")) / gx * gx;
      headers.push_back(first);
      value = newMemo(false);
      if (horizontal) {
        value->Top += 72;
      } else {
        value->Left += 2 * gx + first->Width;
      }
    }
    value->Memo.Add(reference);
    // Measured in the font the canvas holds: the header's when there is one.
    value->Width = displayWidth * canvas.TextWidth(QStringLiteral("=")) / gx * gx;
    values.push_back(value);
    if (horizontal) {
      x += gx + value->Width;
    } else {
      y += gy + value->Height;
    }
  }

  if (horizontal) {
    const int leftMargin = page->LeftMargin();
    const double r = values.back()->Left + values.back()->Width;
    const double a = page->RightMargin() - leftMargin;
    if (a < r) {
      const double k = r / a;
      for (size_t i = 0; i < values.size(); ++i) {
        TjqView* value = values[i];
        value->Left = jqRoundEven((value->Left - leftMargin) / k) + leftMargin;
        value->Width = jqRoundEven(value->Width / k);
        if (withHeaders) {
          TjqView* header = headers[i];
          header->Left = jqRoundEven((header->Left - leftMargin) / k) + leftMargin;
          header->Width = std::min(header->Width, value->Width);
        }
      }
    }
  }

  if (withBands) {
    const TjqView* last = withHeaders ? headers.back() : values.back();
    const int top = page->TopMargin();
    const int height = last->Top + last->Height - top;
    const auto newBand = [&](int type, int bandTop) {
      std::unique_ptr<TjqView> created = jqCreateObject(otBand, QString());
      auto* band = dynamic_cast<TjqBandView*>(created.get());
      Q_ASSERT(band);
      band->SetBandType(type);
      band->CreateUniqueName();
      band->Top = bandTop;
      band->Height = height;
      band->Selected = 1;
      ++jqSelectedCount;
      return created;
    };
    std::unique_ptr<TjqView> master;
    if (withHeaders && horizontal) {
      if (!jqPageHasBandType(btPageHeader)) page->Add(newBand(btPageHeader, top));
      master = newBand(btMasterData, top + 72);
    } else {
      master = newBand(btMasterData, top);
    }
    master->FormatStr = dataSource;
    page->Add(std::move(master));
  }

  SelectionChanged();
  jqArrangeBands();
  Surface->ComputeSelectionBounds();
  RepaintPage();
  RecordUndo(ukInsert);
}

}  // namespace quarnel
