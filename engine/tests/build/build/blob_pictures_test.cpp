// Pictures taken from a blob field of each row: a row whose data cannot be decoded leaves its
// own picture empty, the other rows print theirs, and the build tells the user once which
// object, field and rows it was.
#include <QDir>

#include "engine/tests/build/build/build_test_support.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/picture.h"
#include "tests/common/picture_table.h"

namespace quarnel::test {
namespace {

class BlobPictures : public BuildTest {};

TEST_F(BlobPictures, AnUndecodableRowCostsOnlyItsOwnPicture) {
  const struct {
    const char* name;
    QList<int> damaged;
    bool twoPasses;
  } rows[] = {
      {"the middle row", {3}, false},
      {"two rows, built in two passes", {2, 4}, true},
  };
  int run = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ++run;
    const QString query = QStringLiteral("Q%1").arg(run), data = QStringLiteral("DS%1").arg(run);
    report->Pages->Clear();
    dbFile = WritePictureTable(QDir(scratchDir()).filePath(QStringLiteral("pictures%1.db").arg(run)),
                               5, row.damaged);
    AddQuery(query, data, QStringLiteral("SELECT id, img FROM pics ORDER BY id"));
    TjqPage* page = AddPage();
    AddBand(page, btMasterData, QStringLiteral("Data"), 100, 40, data);
    AddMemo(page, QStringLiteral("Id"), 20, 100, 60, 18, QStringLiteral("[%1.id]").arg(query));
    auto picture = std::make_unique<TjqPictureView>();
    picture->Name = QStringLiteral("Photo");
    picture->SetBounds(100, 100, 40, 30);
    picture->Memo.Add(QStringLiteral("[%1.\"img\"]").arg(query));
    page->Add(std::move(picture));
    report->BuildInTwoPasses = row.twoPasses;
    const int before = MessageBoxes();

    ASSERT_TRUE(report->PrepareReport());
    EXPECT_EQ(Texts(Decode(), QStringLiteral("Id")),
              (QStringList{"1", "2", "3", "4", "5"}));
    // Every row printed its picture but the damaged ones.
    QList<int> empty;
    TjqEMFPages& pages = *report->PreparedPages;
    int id = 0;
    for (int i = 0; i < pages.Count(); ++i) {
      pages.RebuildPage(i);
      for (const auto& v : pages.Pages(i).Page->ObjectList)
        if (auto* p = dynamic_cast<TjqPictureView*>(v.get())) {
          ++id;
          if (p->Picture().Empty()) empty << id;
        }
      pages.Pages(i).Page.reset();
    }
    jqCurPage = nullptr;
    EXPECT_EQ(id, 5);
    EXPECT_EQ(empty, row.damaged);
    // One message for the build, a line per damaged row.
    ASSERT_EQ(MessageBoxes(), before + 1);
    const QStringList lines = LastMessage().split(u'\r');
    ASSERT_EQ(lines.size(), row.damaged.size());
    for (int i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(lines[i].startsWith(QStringLiteral("Photo: рисунок из поля img в строке %1 не "
                                                      "удалось прочитать, он не выведен (")
                                          .arg(row.damaged[i])))
          << lines[i].toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
