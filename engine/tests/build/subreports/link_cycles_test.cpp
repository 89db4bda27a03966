// Links that come round (child bands, sub-report pages, bands a script shows) would make the
// build show the same bands for ever: the build is refused with a message naming them, the
// report stays as it was, and links that end build as before.
#include <functional>

#include "engine/tests/build/subreports/subreports_fixture.h"

namespace quarnel::test {
namespace {

class LinkCyclesTest : public SubReportsTest {
 protected:
  // A report title with a memo, named Title<n> on page n.
  TjqBandView* Title(TjqPage* page, const QString& name) {
    TjqBandView* band = AddBand(page, btReportTitle, name, 20, 16);
    AddMemo(page, name + QStringLiteral("Text"), 20, 20, 200, 16, name);
    return band;
  }
  TjqBandView* Child(TjqPage* page, const QString& name, int top, const QString& child = {}) {
    TjqBandView* band = AddBand(page, btChild, name, top, 16);
    band->ChildBand = child;
    AddMemo(page, name + QStringLiteral("Text"), 20, top, 200, 16, name);
    return band;
  }
  QString LastMessage() const {
    for (auto it = ui.Calls().rbegin(); it != ui.Calls().rend(); ++it)
      if (it->Kind == ucMessageBox) return it->Text;
    return QString();
  }
};

TEST_F(LinkCyclesTest, CyclesAreRefusedWithTheirNamesAndLinksThatEndBuild) {
  struct Row {
    const char* name;
    std::function<void()> make;
    const char* named;  // the cycle the message names; nullptr: the report builds
  } rows[] = {
      {"a child band names itself",
       [this] {
         TjqPage* page = AddPage();
         Title(page, QStringLiteral("Title1"))->ChildBand = QStringLiteral("Child1");
         Child(page, QStringLiteral("Child1"), 60, QStringLiteral("Child1"));
       },
       "Child1 → Child1"},
      {"two child bands name each other",
       [this] {
         TjqPage* page = AddPage();
         Title(page, QStringLiteral("Title1"))->ChildBand = QStringLiteral("Child1");
         Child(page, QStringLiteral("Child1"), 60, QStringLiteral("child2"));
         Child(page, QStringLiteral("Child2"), 100, QStringLiteral("Child1"));
       },
       "Child1 → Child2 → Child1"},
      {"a band names itself as its child",
       [this] {
         Title(AddPage(), QStringLiteral("Title1"))->ChildBand = QStringLiteral("Title1");
       },
       "Title1 → Title1"},
      {"a chain of child bands that ends",
       [this] {
         TjqPage* page = AddPage();
         Title(page, QStringLiteral("Title1"))->ChildBand = QStringLiteral("Child1");
         Child(page, QStringLiteral("Child1"), 60, QStringLiteral("Child2"));
         Child(page, QStringLiteral("Child2"), 100, QStringLiteral("NoSuchBand"));
       },
       nullptr},
      {"a sub-report shows its own page",
       [this] {
         TjqPage* first = AddPage();
         Title(first, QStringLiteral("Title1"));
         AddSubReport(first, QStringLiteral("SubReport1"), 20, 20, 1);
         TjqPage* second = AddPage();
         Title(second, QStringLiteral("Title2"));
         AddSubReport(second, QStringLiteral("SubReport2"), 20, 20, 1);
       },
       "Page2 → Page2"},
      {"sub-reports show each other's pages",
       [this] {
         TjqPage* first = AddPage();
         Title(first, QStringLiteral("Title1"));
         AddSubReport(first, QStringLiteral("SubReport1"), 20, 20, 1);
         for (int i = 2; i <= 3; ++i) {
           TjqPage* page = AddPage();
           Title(page, QStringLiteral("Title%1").arg(i));
           AddSubReport(page, QStringLiteral("SubReport%1").arg(i), 20, 20, i == 2 ? 2 : 1);
         }
       },
       "Page2 → Page3 → Page2"},
      {"a script shows the band that runs it",
       [this] {
         Title(AddPage(), QStringLiteral("Title1"))
             ->Script.SetText(QStringLiteral("ShowBand(Title1)"));
       },
       "Title1 → Title1"},
      {"a script links a child band back to its parent",
       [this] {
         TjqPage* page = AddPage();
         Title(page, QStringLiteral("Title1"))->ChildBand = QStringLiteral("Child1");
         Child(page, QStringLiteral("Child1"), 60)
             ->Script.SetText(QStringLiteral("Child1.ChildBand := 'Title1'"));
       },
       "Child1 → Title1 → Child1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    report->Pages->Clear();
    row.make();
    const int objects = report->Pages->Pages(0)->Count();
    const size_t calls = ui.Calls().size();
    const bool built = report->PrepareReport();
    EXPECT_EQ(jqDocMode, 0);
    EXPECT_EQ(report->Pages->Pages(0)->Count(), objects);
    if (!row.named) {
      EXPECT_TRUE(built);
      EXPECT_EQ(ui.Calls().size(), calls);
      EXPECT_EQ(Texts(Decode(), QStringLiteral("Child2Text")), QStringList{"Child2"});
      continue;
    }
    EXPECT_FALSE(built);
    EXPECT_EQ(report->PreparedPages->Count(), 0);
    ASSERT_EQ(ui.Calls().size(), calls + 1);
    EXPECT_TRUE(LastMessage().contains(QString::fromUtf8(row.named)))
        << LastMessage().toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
