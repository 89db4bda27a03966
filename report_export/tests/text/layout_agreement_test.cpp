// One layout for screen, paper and files: the lines a filter receives are the lines the preview
// draws, at the same positions, and the preview's save dialog offers the filters.
#include <QFileInfo>

#include "engine/preview/preview_form.h"
#include "platform/graphics/metafile.h"
#include "report_export/tests/text/text_export_fixture.h"
#include "report_export/text/csv_export.h"
#include "report_export/text/htm_export.h"

namespace quarnel::test {
namespace {

// A text export that also keeps each line as it arrived.
class TRecordingTextExport final : public TjqTextExport {
 public:
  struct Received {
    QString text;
    int x, y;
  };
  void OnText(const TRect& drawRect, int x, TjqView* view, int frame, const QString& text,
              int y) override {
    received.push_back({text, x, y});
    TjqTextExport::OnText(drawRect, x, view, frame, text, y);
  }
  std::vector<Received> received;
};

using LayoutAgreementTest = TextExportTest;

TEST_F(LayoutAgreementTest, CollectedLinesAreTheLinesThePreviewDraws) {
  TjqPage* page = AddPage();
  AddBand(page, btReportTitle, QStringLiteral("Title1"), 20, 200);
  const QString words = QStringLiteral(
      "Съешь же ещё этих мягких французских булок, да выпей чаю. The quick brown fox jumps.");
  struct Memo {
    const char* name;
    int left, top, width;
    int alignment;
  };
  const Memo memos[] = {{"Wrapped", 20, 24, 150, jqtaLeft},
                        {"Right", 200, 24, 150, jqtaRight},
                        {"Centred", 380, 24, 150, jqtaCenter},
                        {"Justified", 20, 120, 200, jqtaJustify}};
  for (const Memo& m : memos) {
    TjqMemoView* memoView =
        AddMemo(page, QString::fromLatin1(m.name), m.left, m.top, m.width, 90, words);
    memoView->Alignment = m.alignment;
    memoView->Font.SetName(QStringLiteral("Arial"));
  }
  ASSERT_TRUE(report->PrepareReport());
  ASSERT_EQ(report->PreparedPages->Count(), 1);

  TRecordingTextExport filter;
  filter.ShowDialog = false;
  Export(filter, QStringLiteral("agreement.txt"));

  // The preview's drawing at 1:1, recorded.
  TjqEMFPages& pages = *report->PreparedPages;
  TjqPreparedPageRec& rec = pages.Pages(0);
  rec.Visible = 1;
  TMetafile metafile;
  {
    TMetafileCanvas canvas(metafile);
    pages.Draw(0, canvas, TRect(0, 0, rec.Geometry.PageWidth, rec.Geometry.PageHeight));
  }
  std::vector<TRecordingTextExport::Received> drawn;
  for (const TMetafileTextItem& item : metafile.TextItems())
    if (!item.Text.isEmpty()) drawn.push_back({item.Text, item.Position.x(), item.Position.y()});

  std::vector<TRecordingTextExport::Received> received;
  for (const auto& r : filter.received)
    if (!r.text.isEmpty()) received.push_back(r);
  ASSERT_EQ(received.size(), drawn.size());
  ASSERT_GT(received.size(), 12u);  // every memo wraps
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(received[i].text, drawn[i].text);
    EXPECT_EQ(received[i].x, drawn[i].x);
    EXPECT_EQ(received[i].y, drawn[i].y);
  }
}

TEST_F(LayoutAgreementTest, PreviewSaveDialogOffersTheFiltersAndRunsTheChosenOne) {
  BuildCustomerList(QStringLiteral("SELECT customer_id, name, city FROM customers LIMIT 4"));
  TjqTextExport text;
  TjqHTMExport html;
  TjqCSVExport csv;
  for (TjqTextExport* f :
       {&text, static_cast<TjqTextExport*>(&html), static_cast<TjqTextExport*>(&csv)})
    f->ShowDialog = false;

  jqRegisterPreview();
  report->ModalPreview = false;
  report->ShowPreparedReport();
  TjqPreviewForm* form = nullptr;
  for (int i = 0; i < report->ComponentCount() && !form; ++i)
    form = dynamic_cast<TjqPreviewForm*>(report->Components(i));
  ASSERT_NE(form, nullptr);
  // Filter index 1 is the prepared report itself; the filters follow in registration order.
  const QString target = ScratchFile(QStringLiteral("from_preview"));
  ui.Queue(TUiAnswer::File(target, 4));
  form->SaveBtnClick();
  ASSERT_FALSE(ui.Calls().empty());
  EXPECT_TRUE(ui.Calls().back().File.Filter.contains(QStringLiteral(
      "|Текстовый файл (*.txt)|*.txt|Файл HTML (*.htm)|*.htm|Файл CSV (*.csv)|*.csv")));
  const QByteArray csvBytes = FileBytes(target + QStringLiteral(".csv"));
  EXPECT_EQ(csvBytes.count("\r\n"), 5);
  form->close();
}

}  // namespace
}  // namespace quarnel::test
