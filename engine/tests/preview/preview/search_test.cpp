// Text search over the text records of pages drawn into a recording metafile, and the preview
// showing and marking a hit.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "engine/tests/preview/preview/preview_fixture.h"
#include "platform/ui/screen.h"

namespace quarnel::test {
namespace {

class SearchTest : public PreviewTest {
 protected:
  // Five pages; "Total" appears on pages 2 (twice) and 4, "subtotal" on page 5.
  void FivePages() {
    AddPage({{QStringLiteral("Customers"), TRect(40, 40, 300, 60)}});
    AddPage({{QStringLiteral("TOTAL amount"), TRect(40, 40, 300, 60)},
             {QStringLiteral("Grand total"), TRect(40, 600, 300, 620)}});
    AddPage({{QStringLiteral("Orders"), TRect(40, 40, 300, 60)}});
    AddPage({{QStringLiteral("Total"), TRect(400, 900, 600, 920)}});
    AddPage({{QStringLiteral("Subtotal"), TRect(40, 40, 300, 60)}});
  }

  // Answers the next find dialog with the text and options.
  static void AnswerFind(const QString& text, bool caseSensitive, bool fromStart) {
    QTimer::singleShot(0, [=] {
      for (int i = 0; i < Screen().FormCount(); ++i) {
        auto* dialog = dynamic_cast<TjqPreviewSearchForm*>(Screen().Forms(i));
        if (!dialog) continue;
        dialog->Edit1->setText(text);
        dialog->CB1->setChecked(caseSensitive);
        (fromStart ? dialog->RB1 : dialog->RB2)->setChecked(true);
        dialog->SetModalResult(mrOk);
      }
    });
  }
};

TEST_F(SearchTest, FindsWithoutCaseInsideLongerWordsAndGoesOnPastTheLastHit) {
  FivePages();
  TjqTextSearch search;
  search.Start(QStringLiteral("total"), false, true, 1);
  std::vector<std::pair<int, int>> hits;  // page, top of the hit
  while (search.FindNext(*report->PreparedPages))
    hits.emplace_back(search.SearchPage + 1, search.HitBounds.Top);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0].first, 2);
  EXPECT_EQ(hits[1].first, 2);
  EXPECT_GT(hits[1].second, hits[0].second);
  EXPECT_EQ(hits[2].first, 4);
  EXPECT_EQ(hits[3].first, 5);
  // After the last hit the search stands at the page count; pages without a hit let go of
  // their rebuilt objects.
  EXPECT_EQ(search.SearchPage, 5);
  EXPECT_FALSE(search.SearchHit);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(report->PreparedPages->Pages(i).Page, nullptr) << "page " << i + 1;
}

TEST_F(SearchTest, CaseSensitiveAndContinueRule) {
  FivePages();
  TjqTextSearch search;
  search.Start(QStringLiteral("Total"), true, true, 1);
  ASSERT_TRUE(search.FindNext(*report->PreparedPages));
  EXPECT_EQ(search.SearchPage, 3);  // "TOTAL" and "total" do not match
  // The last hit was on page 2 of a fresh search; continuing from page 4 starts at its top.
  search.Start(QStringLiteral("total"), false, true, 1);
  ASSERT_TRUE(search.FindNext(*report->PreparedPages));
  EXPECT_EQ(search.SearchPage, 1);
  search.Continue(4);
  EXPECT_EQ(search.SearchPage, 3);
  EXPECT_EQ(search.SearchRecord, 0);
  ASSERT_TRUE(search.FindNext(*report->PreparedPages));
  EXPECT_EQ(search.SearchPage, 3);
}

TEST_F(SearchTest, HitIsShownAndMarkedOverTheWord) {
  FivePages();
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  AnswerFind(QStringLiteral("total"), false, true);
  form->FindBtnClick();
  EXPECT_EQ(form->CurPageNo, 2);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Стр. 2/5"));

  // The mark inverts the whole text item: white paper turns black, black text white.
  const TRect& page = form->HeldPages->Pages(1).PageRect;
  const TRect hit = jqPreviewHitRect(form->Search.HitBounds, form->Scale)
                        .Offset(page.Left + form->ScrollX, page.Top + form->ScrollY);
  const QImage& picture = form->PageBox->Buffer();
  ASSERT_TRUE(picture.rect().contains(hit.ToQRect()));
  int dark = 0, light = 0;
  for (int y = hit.Top; y <= hit.Bottom; ++y)
    for (int x = hit.Left; x < hit.Right; ++x) (qGray(picture.pixel(x, y)) < 128 ? dark : light)++;
  EXPECT_GT(dark, light);                                           // mostly inverted paper
  EXPECT_EQ(qGray(picture.pixel(hit.Left - 2, hit.Top + 1)), 255);  // paper beside the mark

  // F3 goes on to the second hit of the page, then to page 4.
  quint16 key = VK_F3;
  form->FormKeyDown(key, {});
  EXPECT_EQ(key, 0);
  EXPECT_EQ(form->CurPageNo, 2);
  key = VK_F3;
  form->FormKeyDown(key, {});
  EXPECT_EQ(form->CurPageNo, 4);

  // A repaint removes the mark.
  form->PageBox->Invalidate();
  const QImage& clean = form->PageBox->Buffer();
  const TRect& page4 = form->HeldPages->Pages(3).PageRect;
  const TRect hit4 = jqPreviewHitRect(form->Search.HitBounds, form->Scale)
                         .Offset(page4.Left + form->ScrollX, page4.Top + form->ScrollY);
  int white = 0;
  for (int x = hit4.Left; x < hit4.Right; ++x) white += qGray(clean.pixel(x, hit4.Top)) == 255;
  EXPECT_GT(white, hit4.Width() / 2);
}

TEST_F(SearchTest, NoHitChangesNothingAndTheNextF3StartsAtTheCurrentPage) {
  FivePages();
  TjqPreviewForm* form = ShowPreview();
  ASSERT_NE(form, nullptr);
  form->CurPageNo = 3;
  form->SetToCurPage();
  const int scroll = form->VScrollBar->value();
  AnswerFind(QStringLiteral("nowhere"), false, false);
  form->FindBtnClick();
  EXPECT_EQ(form->CurPageNo, 3);
  EXPECT_EQ(form->VScrollBar->value(), scroll);
  EXPECT_EQ(form->Search.SearchPage, 5);
  EXPECT_TRUE(form->PaintEnabled);
}

TEST_F(SearchTest, MarkOnTheRightPageOfTwoPerRow) {
  FivePages();
  jqLastZoomMode = jqzmTwoPages;
  TjqPreviewForm* form = ShowPreview(1000, 700);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->HeldPages->Pages(1).PageRect.Top, form->HeldPages->Pages(0).PageRect.Top);
  AnswerFind(QStringLiteral("amount"), false, true);
  form->FindBtnClick();
  ASSERT_TRUE(form->Search.SearchHit);
  EXPECT_EQ(form->CurPageNo, 2);
  const TRect& page = form->HeldPages->Pages(1).PageRect;
  const TRect hit = jqPreviewHitRect(form->Search.HitBounds, form->Scale)
                        .Offset(page.Left + form->ScrollX, page.Top + form->ScrollY);
  EXPECT_GE(hit.Left, page.Left + form->ScrollX);
  const QImage& picture = form->PageBox->Buffer();
  int dark = 0;
  for (int x = hit.Left; x < hit.Right; ++x) dark += qGray(picture.pixel(x, hit.Top)) < 128;
  EXPECT_GT(dark, hit.Width() / 2);
}

}  // namespace
}  // namespace quarnel::test

namespace quarnel::test {
namespace {

// "е" and "ё" find each other, in either case and either way round.
TEST_F(SearchTest, YoAndYeFindEachOther) {
  AddPage({{QStringLiteral("Щётки зубные"), TRect(40, 40, 300, 60)},
           {QStringLiteral("ЩЕТКИ для обуви"), TRect(40, 80, 300, 100)},
           {QStringLiteral("Ёлкин"), TRect(40, 120, 300, 140)}});
  const struct {
    const char* text;
    bool caseSensitive;
    int hits;
  } rows[] = {{"щетки", false, 2}, {"ЩЁТКИ", false, 2}, {"Щетки", true, 1},
              {"елкин", false, 1}, {"Елкин", true, 1},  {"щётки", true, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TjqTextSearch search;
    search.Start(QString::fromUtf8(row.text), row.caseSensitive, true, 1);
    int hits = 0;
    while (search.FindNext(*report->PreparedPages)) ++hits;
    EXPECT_EQ(hits, row.hits);
  }
}

}  // namespace
}  // namespace quarnel::test
