// The report's print entry points: RunPrint runs PrintPreparedReport under the progress window,
// PrintPreparedReport prints the prepared pages through a TjqPrintRun.
#include <QLabel>

#include "engine/build/progress_form.h"
#include "engine/files/pages_lent.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/scoped_value.h"
#include "engine/model/string_table.h"
#include "engine/print/print_report.h"

namespace quarnel {

namespace {

// The report's prepared pages as printing sees them.
class TjqPreparedPagesPrinting final : public TjqPrintablePages {
 public:
  explicit TjqPreparedPagesPrinting(TjqEMFPages& pages) : pages_(pages) {}

  int PageCount() const override { return pages_.Count(); }
  TjqPrintPageSettings PageSettings(int index) const override {
    const TjqPreparedPageRec& page = pages_.Pages(index);
    TjqPrintPageSettings settings;
    settings.PaperSize = page.PaperSize;
    settings.PaperWidth = page.PaperWidth;
    settings.PaperHeight = page.PaperHeight;
    settings.Orientation = page.Orientation;
    settings.Bin = page.Bin;
    settings.WithinMargins = page.WithinMargins != 0;
    settings.Margins = {page.Margins.Left, page.Margins.Top, page.Margins.Right,
                        page.Margins.Bottom};
    return settings;
  }
  TjqPageGeometry& PageGeometry(int index) override { return pages_.Pages(index).Geometry; }
  void SetPageVisible(int index, bool visible) override {
    pages_.Pages(index).Visible = visible ? 1 : 0;
  }
  void DrawPage(int index, TCanvas& canvas, const TRect& rect) override {
    pages_.Draw(index, canvas, rect);
  }

 private:
  TjqEMFPages& pages_;
};

constexpr int kPreparingReport = 55203;
constexpr int kPrintingPage = 55208;

}  // namespace

void TjqReport::RunPrint(const QString& pageRange, int copies, bool collate,
                         TjqPrintPages oddEven) {
  jqCurReport = jqMasterReport = this;
  StopRequested = false;
  PrintPageRange = pageRange;
  PrintCopies = copies;
  PrintCollate = collate;
  PrintOddEven = oddEven;

  // A preview panel that holds the pages lends them for the run, also when printing fails.
  const TjqPanelPagesLent lent(*this);

  const auto step = [this] {
    PrintPreparedReport(PrintPageRange, PrintCopies, PrintCollate, PrintOddEven);
  };
  TjqProgressForm* form = jqProgress();
  if (OnProgress || !ShowProgress || form == nullptr) {
    // No hover events while the pages are printed.
    TjqScopedValue<TjqMouseOverObjectEvent> noHover(OnMouseOverObject, nullptr);
    step();
    return;
  }
  QString caption = jqLoadStr(kPreparingReport);
  if (!Title.isEmpty()) caption += QStringLiteral(" - ") + Title;
  form->SetCaption(caption);
  form->BaseText = jqLoadStr(kPrintingPage);
  form->ShowText(form->Label1, form->BaseText);
  form->OnStep = [this, step](TjqProgressForm* f) {
    step();
    // A cancelled run keeps the window's Cancel result.
    if (!StopRequested) f->SetModalResult(mrOk);
  };
  TjqScopeExit dropStep([form] { form->OnStep = nullptr; });
  form->Execute(this);
}

void TjqReport::PrintPreparedReport(const QString& pageRange, int copies, bool collate,
                                    TjqPrintPages oddEven) {
  TjqPreparedPagesPrinting pages(*PreparedPages);
  TjqPrintRun run(pages);
  run.Title = Title;
  run.OnPrintReport = OnPrintReport;
  run.OnPagePrinted = [this](int pageNo) { ShowBuildProgress(pageNo); };
  run.StopRequested = [this] { return StopRequested; };
  run.Print(pageRange, copies, collate, oddEven);
}

}  // namespace quarnel
