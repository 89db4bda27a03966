// A build stopped with Отмена shows the pages built so far; the preview's title says that the
// report is not whole.
#include <QPushButton>
#include <QTest>

#include "engine/preview/preview_form.h"
#include "engine/tests/build/build/build_test_support.h"

namespace quarnel::test {
namespace {

class StoppedBuild : public BuildTest {
 protected:
  // The preview windows the report opened, newest last.
  std::vector<TjqPreviewForm*> Previews() const {
    std::vector<TjqPreviewForm*> forms;
    for (int i = 0; i < report->ComponentCount(); ++i)
      if (auto* f = dynamic_cast<TjqPreviewForm*>(report->Components(i))) forms.push_back(f);
    return forms;
  }
};

TEST_F(StoppedBuild, PreviewTitleSaysTheReportIsIncomplete) {
  ASSERT_NE(jqProgress(), nullptr);
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("5000"));
  AddMemo(page, QStringLiteral("M"), 20, 100, 600, 18, QStringLiteral("[LINE#]"));
  report->ShowProgress = true;
  report->ModalPreview = false;
  report->Title = QStringLiteral("Список");
  const QString title = QStringLiteral("Предварительный просмотр - Список");

  int bands = 0;
  report->OnBeginBand = [&](TjqBand*) {
    if (++bands == 100) QTest::mouseClick(jqProgress()->Button1, Qt::LeftButton);
  };
  report->ShowReport();
  ASSERT_EQ(Previews().size(), 1u);
  EXPECT_GT(Previews().back()->PageCount(), 0);
  EXPECT_EQ(Previews().back()->Caption(),
            title + QStringLiteral(" (отчет не полный: построение прервано)"));

  delete Previews().back();
  report->OnBeginBand = nullptr;
  report->ShowReport();
  ASSERT_EQ(Previews().size(), 1u);
  EXPECT_EQ(Previews().back()->Caption(), title);
}

}  // namespace
}  // namespace quarnel::test
