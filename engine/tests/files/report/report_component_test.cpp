// The report component around its files: the designer entry points, references to other
// components, printer changes and the links the view base uses.
#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/model_links.h"
#include "engine/model/scoped_value.h"
#include "engine/model/string_table.h"
#include "engine/tests/files/report/report_test_support.h"
#include "platform/tests/ui/ui_test_support.h"
#include "platform/ui/application.h"

namespace quarnel::test {
namespace {

class ReportComponentTest : public ReportTestBase {};

class TFakeDesigner final : public TjqReportDesigner {
 public:
  explicit TFakeDesigner(bool fullDesign) : TjqReportDesigner(fullDesign) {}
  bool IsModified() override { return Modified; }
  void SetModified(bool value) override { Modified = value; }
  void BeforeObjectsChange() override {}
  void AfterObjectsChange() override {}
  void RepaintPage() override {}
  void SelectObjectByName(const QString&) override {}
  QString PickDBField() override { return QString(); }
  QString PickExpression() override { return QString(); }

  bool Modified = false;
};

TEST_F(ReportComponentTest, DesignReportRunsTheRegisteredDesigner) {
  TjqScopedValue<TjqReportDesignerClass> keepClass(jqDesignerClass);
  TjqReport r;
  jqDesignerClass = nullptr;
  EXPECT_EQ(r.DesignReport(), mrCancel);
  EXPECT_EQ(r.Pages->Count(), 1);  // a report without pages gets one

  jqDesignerClass = jqReportDesignerClassOf<TFakeDesigner>();
  Application().SetHelpFile(QStringLiteral("app.hlp"));
  QString helpWhileOpen;
  bool fullDesign = false;
  WhenModal<TFakeDesigner>([&](TFakeDesigner* d) {
    helpWhileOpen = Application().HelpFile();
    fullDesign = d->FullDesign;
    EXPECT_EQ(jqCurrentDesigner, d);
    d->SetModalResult(mrOk);
  });
  EXPECT_EQ(r.DesignReport(), mrOk);
  EXPECT_EQ(helpWhileOpen, QStringLiteral("JQuser.hlp"));
  EXPECT_TRUE(fullDesign);
  EXPECT_EQ(Application().HelpFile(), QStringLiteral("app.hlp"));
  EXPECT_EQ(jqCurrentDesigner, nullptr);
}

TEST_F(ReportComponentTest, EditPreparedPageWritesBackOnYes) {
  TjqScopedValue<TjqReportDesignerClass> keepClass(jqDesignerClass);
  jqDesignerClass = jqReportDesignerClassOf<TFakeDesigner>();
  TjqReport r;
  FillFullReport(r);
  r.InfoProtected = 0;
  r.PreparedPages->Add(*r.Pages->Pages(0));
  {
    TjqPreparedPageRec& rec = r.PreparedPages->Pages(0);
    rec.Page = std::make_unique<TjqPage>(9, 0, 0, -1, 0);
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = QStringLiteral("Shown");
    memo->Memo.Add(QStringLiteral("before"));
    rec.Page->Add(std::move(memo));
    r.PreparedPages->SavePage(0);
    rec.Page.reset();
  }
  struct Row {
    const char* name;
    int answer;
    QString expected;
  };
  const Row rows[] = {{"no keeps the page", IDNO, QStringLiteral("before")},
                      {"yes writes it back", IDYES, QStringLiteral("after")}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ui.Queue(TUiAnswer::Button(row.answer));
    bool fullDesign = true;
    int pagesWhileOpen = 0;
    WhenModal<TFakeDesigner>([&](TFakeDesigner* d) {
      fullDesign = d->FullDesign;
      pagesWhileOpen = jqCurReport->Pages->Count();
      jqCurReport->Pages->Pages(0)->Objects(0)->Memo.Put(0, QStringLiteral("after"));
      d->Modified = true;
      d->SetModalResult(mrOk);
    });
    r.EditPreparedReport(0);
    EXPECT_FALSE(fullDesign);
    EXPECT_EQ(pagesWhileOpen, 1);
    EXPECT_EQ(LastMessage(), jqLoadStr(55306) + QStringLiteral("?"));
    // The report is back as it was, the prepared page keeps its rebuilt page.
    EXPECT_EQ(r.Pages->Count(), 2);
    EXPECT_NE(r.FindObject(QStringLiteral("TestAddIn1")), nullptr);
    r.PreparedPages->RebuildPage(0);
    EXPECT_EQ(r.PreparedPages->Pages(0).Page->Objects(0)->Memo.Get(0), row.expected);
  }
}

TEST_F(ReportComponentTest, ReferencesClearWhenTheComponentGoes) {
  TComponent form;
  TjqReport r(&form);
  auto* data = new TjqUserDataset(&form);
  r.SetDataset(data);
  EXPECT_EQ(jqModelLinks.ReportDataset(&r), data);
  delete data;
  EXPECT_EQ(r.Dataset(), nullptr);
  auto* panel = new TComponent(nullptr);
  r.SetPreview(panel);
  delete panel;
  EXPECT_EQ(r.Preview(), nullptr);
}

TEST_F(ReportComponentTest, LinksOfTheViewBase) {
  TComponent form;
  TjqReport r(&form);
  r.SetName(QStringLiteral("Report1"));
  FillFullReport(r);
  EXPECT_EQ(jqModelLinks.ReportName(&r), QStringLiteral("Report1"));
  EXPECT_EQ(jqModelLinks.ReportOwner(&r), &form);
  EXPECT_EQ(jqModelLinks.PageCount(&r), 2);
  EXPECT_EQ(jqModelLinks.DesignPage(&r, 1), r.Pages->Pages(1));
  EXPECT_EQ(jqModelLinks.FindObject(&r, QStringLiteral("line1")), r.FindObject("Line1"));
  EXPECT_FALSE(jqModelLinks.IsReportPage(r.Pages->Pages(1)));
  int left = 0, right = 0;
  jqModelLinks.PageLimits(r.Pages->Pages(0), left, right);
  EXPECT_EQ(left, 10);
  EXPECT_EQ(right, r.Pages->Pages(0)->PageGeometry.PageWidth - 30);
  jqModelLinks.RequestStop(&r);
  EXPECT_TRUE(r.StopRequested);
  // A new view takes the first free name among the report's objects.
  auto memo = std::make_unique<TjqMemoView>();
  jqCurReport = &r;
  memo->CreateUniqueName();
  EXPECT_EQ(memo->Name, QStringLiteral("Memo3"));
}

TEST_F(ReportComponentTest, ChangePrinterAppliesEveryPagePaper) {
  TjqReport r;
  FillFullReport(r);
  TjqPrinter& printer = *jqGlobalPrinter;
  const int index = printer.VirtualIndex;
  r.Pages->Pages(0)->PaperOrientation = 1;
  EXPECT_TRUE(r.ChangePrinter(index, index));
  EXPECT_EQ(r.PrinterName, printer.PrinterNames.Get(index));
  // The landscape page took the sheet of the printer's paper table.
  EXPECT_EQ(r.Pages->Pages(0)->PaperWidth, 2970);
  EXPECT_EQ(r.Pages->Pages(0)->PageGeometry.PageWidth, 1071);

  r.StayOnDefaultPrinter = true;
  r.SelectPrinter(QStringLiteral("Nonexistent"));
  EXPECT_EQ(r.PrinterName, QStringLiteral("Nonexistent"));
  EXPECT_EQ(printer.SelectedIndex, index);
}

}  // namespace
}  // namespace quarnel::test
