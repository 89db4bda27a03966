// A built report saved as a prepared-report file and loaded again: the save holds one page at a
// time, not the file, and the loaded pages take the compact form the built ones take.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "engine/preview/text_search.h"
#include "engine/tests/build/build/build_test_support.h"
#include "engine/views/line_view.h"
#include "platform/rtl/heap_trim.h"
#include "platform/rtl/streams.h"
#include "tests/common/bare_sqlite.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

// How many times the bare read of its rows a list may take to build. The build takes about 3.3
// to 3.6 with the machine half busy, 5.5 at its worst seen (it took 8 to 10 before fields went
// straight to their text, about 6 before their lookups and line checks were made cheap).
constexpr double kListBuildBound = 7;

QByteArray FileBytes(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PreparedFileMemory : public BuildTest {
 protected:
  // A list of the 2,000 orders copies times over, four memos a row.
  static QString ListSql(int copies) {
    return QStringLiteral(
               "SELECT o.order_id, c.name, c.city, o.status FROM "
               "(SELECT 1 FROM customers a, customers b LIMIT %1) k, orders o "
               "JOIN customers c ON c.customer_id = o.customer_id")
        .arg(copies);
  }
  TQuery* MakeList(int copies = 3) {
    TQuery* query = AddQuery(QStringLiteral("Q"), QStringLiteral("DS"), ListSql(copies));
    TjqPage* page = AddPage();
    AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("DS"));
    AddMemo(page, QStringLiteral("Id"), 20, 100, 80, 18, QStringLiteral("[Q.order_id]"));
    AddMemo(page, QStringLiteral("Name"), 100, 100, 250, 18, QStringLiteral("[Q.name]"));
    AddMemo(page, QStringLiteral("City"), 350, 100, 200, 18, QStringLiteral("[Q.city]"));
    AddMemo(page, QStringLiteral("Status"), 550, 100, 120, 18, QStringLiteral("[Q.status]"));
    return query;
  }

  qint64 PageBytes() const {
    qint64 bytes = 0;
    for (int i = 0; i < report->PreparedPages->Count(); ++i)
      bytes += report->PreparedPages->Pages(i).Stream->Size();
    return bytes;
  }
};

TEST_F(PreparedFileMemory, SaveHoldsAPageAtATimeAndLoadedPagesStayCompact) {
  MakeList();
  ASSERT_TRUE(report->PrepareReport());
  const int pages = report->PreparedPages->Count();
  ASSERT_GT(pages, 50);
  const qint64 built = PageBytes();
  // A page that is done keeps no room it did not use: the built pages take what loaded ones do.
  qint64 room = 0, held = 0;
  for (int i = 0; i + 1 < pages; ++i) {
    room += report->PreparedPages->Pages(i).Stream->Capacity();
    held += report->PreparedPages->Pages(i).Stream->Size();
  }
  EXPECT_LE(room, held + held / 100) << "held " << held;

  const QString file = scratchDir() + QStringLiteral("/list.jqp");
  const qint64 before = HeapInUse();
  qint64 most = before;
  int told = 0;
  report->SavePreparedReport(file, [&](int done, int count) {
    EXPECT_EQ(done, ++told);
    EXPECT_EQ(count, pages);
    most = std::max(most, HeapInUse());
    return true;
  });
  EXPECT_EQ(told, pages);
  const qint64 fileSize = QFileInfo(file).size();
  ASSERT_GT(fileSize, 2 << 20);
  // The whole file in memory would be two megabytes and more; one page is some kilobytes.
  EXPECT_LT(most - before, fileSize / 4) << "file " << fileSize;

  report->PreparedPages->Clear();
  report->LoadPreparedReport(file);
  ASSERT_EQ(report->PreparedPages->Count(), pages);
  EXPECT_LE(PageBytes(), built + built / 8) << "built " << built;

  // What was loaded saves to the same bytes.
  const QString again = scratchDir() + QStringLiteral("/again.jqp");
  report->SavePreparedReport(again);
  EXPECT_EQ(FileBytes(again), FileBytes(file));
}

// Opening a saved report takes no longer than building it from the database did: the floor is
// the build of the same pages in the same run, each the best of a few tries.
TEST_F(PreparedFileMemory, LoadTakesNoLongerThanTheBuild) {
  MakeList();
  const QString file = scratchDir() + QStringLiteral("/timed.jqp");
  // The thread's processor time: what the machine's other work takes stays out of both, though
  // not what it does to the caches; the best of seven tries of some milliseconds each is near
  // the idle figure on a busy machine too.
  double build = 1e9, load = 1e9;
  for (int attempt = 0; attempt < 7; ++attempt) {
    report->PreparedPages->Clear();
    double start = ThreadSeconds();
    ASSERT_TRUE(report->PrepareReport());
    build = std::min(build, ThreadSeconds() - start);
    if (attempt == 0) report->SavePreparedReport(file);
    report->PreparedPages->Clear();
    start = ThreadSeconds();
    report->LoadPreparedReport(file);
    load = std::min(load, ThreadSeconds() - start);
  }
  EXPECT_LE(load, build) << "build " << build << " s, load " << load << " s";
}

// Saving costs no more than building the same pages in the same run, each the best of a few
// tries: memos alike are written from the bytes of the first one, not each read and written
// again. What is timed is the pages written out as the file's bytes: the file's flush to the
// disk (a millisecond of the kernel's time on one machine's disk, nothing on another's) is
// the disk's cost, not the save's; the file written is checked to hold the same bytes.
TEST_F(PreparedFileMemory, SaveTakesNoLongerThanTheBuild) {
  MakeList();
  const QString file = scratchDir() + QStringLiteral("/save_timed.jqp");
  double build = 1e9, save = 1e9;
  TMemoryStream bytes;
  for (int attempt = 0; attempt < 3; ++attempt) {
    report->PreparedPages->Clear();
    double start = ThreadSeconds();
    ASSERT_TRUE(report->PrepareReport());
    build = std::min(build, ThreadSeconds() - start);
    bytes.SetSize(0);  // keeps its room: growing it is the test's cost, not the save's
    bytes.SetPosition(0);
    start = ThreadSeconds();
    report->PreparedPages->SaveToStream(&bytes);
    save = std::min(save, ThreadSeconds() - start);
  }
  report->SavePreparedReport(file);
  EXPECT_EQ(FileBytes(file), bytes.Bytes());
  EXPECT_LE(save, build) << "build " << build << " s, save " << save << " s";
}

// Searching every page for a text costs at most twice building them: pages whose memos cannot
// hold the text are not drawn. A text that is there is found on the first page that shows it.
TEST_F(PreparedFileMemory, SearchingEveryPageCostsAtMostTwiceTheBuild) {
  MakeList();
  double build = 1e9, search = 1e9;
  for (int attempt = 0; attempt < 3; ++attempt) {
    report->PreparedPages->Clear();
    double start = ThreadSeconds();
    ASSERT_TRUE(report->PrepareReport());
    build = std::min(build, ThreadSeconds() - start);
    TjqTextSearch finder;
    finder.Start(QStringLiteral("Нет такого текста"), false, true, 1);
    start = ThreadSeconds();
    EXPECT_FALSE(finder.FindNext(*report->PreparedPages));
    search = std::min(search, ThreadSeconds() - start);
  }
  EXPECT_LE(search, 2 * build) << "build " << build << " s, search " << search << " s";

  // The last row's order number, which the first of the three copies shows some pages in.
  const std::vector<Printed> items = Decode();
  const QString wanted = Texts(items, QStringLiteral("Id")).last();
  const auto first = std::find_if(items.begin(), items.end(), [&](const Printed& p) {
    return p.text.contains(wanted, Qt::CaseInsensitive);
  });
  TjqTextSearch finder;
  finder.Start(wanted.toLower(), false, true, 1);
  ASSERT_TRUE(finder.FindNext(*report->PreparedPages));
  EXPECT_GT(first->page, 0);
  EXPECT_EQ(finder.SearchPage, first->page) << wanted.toStdString();
}

// Memos written from the bytes of one alike are the bytes each would give read and written on
// its own: the file of the built pages equals the file of the same pages once every one was
// read into objects and kept plain. Lines of several rows, texts the code page cannot hold and
// objects of other kinds are among them.
TEST_F(PreparedFileMemory, SavedMemosAreTheBytesOfTheirObjects) {
  MakeList();
  TjqPage* page = report->Pages->Pages(0);
  AddMemo(page, QStringLiteral("Rows"), 20, 100, 200, 36, QStringLiteral("Итого:\n[Q.city]"));
  AddMemo(page, QStringLiteral("Greek"), 220, 100, 200, 18, QStringLiteral("Ω [Q.order_id]"));
  AddMemo(page, QStringLiteral("Empty"), 420, 100, 20, 18, QString());
  auto line = std::make_unique<TjqLineView>();
  line->Name = QStringLiteral("Rule");
  line->SetBounds(20, 117, 600, 0);
  page->Add(std::move(line));
  ASSERT_TRUE(report->PrepareReport());
  TjqEMFPages& pages = *report->PreparedPages;
  const QString compact = scratchDir() + QStringLiteral("/compact.jqp");
  report->SavePreparedReport(compact);
  const QStringList replaced = pages.ReplacedTextObjects;
  EXPECT_EQ(replaced, QStringList{QStringLiteral("Greek (стр. 1-%1)").arg(pages.Count())});

  for (int i = 0; i < pages.Count(); ++i) {
    pages.RebuildPage(i);
    pages.SavePage(i);
    pages.Pages(i).Page.reset();
  }
  jqCurPage = nullptr;
  const QString plain = scratchDir() + QStringLiteral("/plain.jqp");
  report->SavePreparedReport(plain);
  EXPECT_EQ(pages.ReplacedTextObjects, replaced);
  const QByteArray compactBytes = FileBytes(compact);
  ASSERT_GT(compactBytes.size(), 1 << 20);
  EXPECT_TRUE(compactBytes == FileBytes(plain));
}

// Freeing the pages of a big report costs time linear in their count: eight times the pages
// take about eight times as long to clear, not sixty-four times. Both counts are past what the
// processor's caches hold, so the ratio measures the clearing and not the caches.
TEST_F(PreparedFileMemory, ClearingPagesCostsTimeLinearInTheirCount) {
  TjqPage* page = AddPage();
  TjqEMFPages& pages = *report->PreparedPages;
  const auto clearing = [&](int count) {
    double best = 1e9;
    for (int attempt = 0; attempt < 3; ++attempt) {
      for (int i = 0; i < count; ++i) pages.Add(*page);
      const double start = ThreadSeconds();
      pages.Clear();
      best = std::min(best, ThreadSeconds() - start);
    }
    return best;
  };
  const double small = clearing(20000);
  const double big = clearing(160000);
  EXPECT_LT(big, 24 * small) << "20,000 pages " << small << " s, 160,000 pages " << big << " s";
}

// A list builds within a few times a bare read of its rows: the floor is a sqlite3_step loop
// over the same query reading every column as text, taken in the same run. Each is the best of
// a few tries in this thread's processor time; the bound leaves room for a busy machine.
TEST_F(PreparedFileMemory, AListBuildsWithinAFewTimesTheBareReadOfItsRows) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' build is unoptimised and checks every access, which the "
                  "system's SQLite it is measured against does not";
#endif
  MakeList(10);
  const QByteArray sql = ListSql(10).toUtf8();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(dbFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  double read = 1e9, build = 1e9;
  for (int attempt = 0; attempt < 5; ++attempt) {
    qint64 bytes = 0;
    double start = ThreadSeconds();
    EXPECT_EQ(test::BareSqliteRows(db, sql.constData(), 4, bytes), 20000);
    read = std::min(read, ThreadSeconds() - start);
    report->PreparedPages->Clear();
    start = ThreadSeconds();
    ASSERT_TRUE(report->PrepareReport());
    build = std::min(build, ThreadSeconds() - start);
  }
  sqlite3_close(db);
  EXPECT_LE(build, kListBuildBound * read)
      << "read " << read << " s, build " << build << " s: " << build / read << " times";
}

// A build takes at most 100 bytes a row beyond what its finished pages keep (the rows its query
// reads and holds are most of it). The figure is the growth from 20,000 rows to 200,000, so
// what any build takes once does not count as taken by rows; the query is closed after each
// build, so what it holds is not counted as the pages'.
TEST_F(PreparedFileMemory, ABuildTakesAtMost100BytesARowBeyondItsPages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine and pads every block";
#endif
  TQuery* query = MakeList(100);
  ASSERT_TRUE(report->PrepareReport());  // what every build takes once
  if (!ResetPeakResident() || StatusBytes("VmHWM") == 0)
    GTEST_SKIP() << "the system gives no peak of resident memory that can be started afresh";
  const auto beyondPages = [&](int copies) {
    report->PreparedPages->Clear();
    query->Close();
    query->SetSQL(ListSql(copies));
    jqReturnFreedMemory();
    const qint64 before = StatusBytes("VmRSS");
    ResetPeakResident();
    EXPECT_TRUE(report->PrepareReport());
    const qint64 peak = StatusBytes("VmHWM");
    query->Close();
    jqReturnFreedMemory();
    return peak - StatusBytes("VmRSS");
  };
  const qint64 small = beyondPages(10);
  const qint64 big = beyondPages(100);
  EXPECT_LE(double(big - small) / 180000, 100.0)
      << "beyond the pages: 20,000 rows " << small << " bytes, 200,000 rows " << big;
}

// A save or a load that is stopped changes nothing: the old file stays, no other file is left
// beside it, and the pages are those from before.
TEST_F(PreparedFileMemory, StoppedSaveAndLoadChangeNothing) {
  MakeList();
  ASSERT_TRUE(report->PrepareReport());
  const int pages = report->PreparedPages->Count();
  const QString dir = scratchDir() + QStringLiteral("/stopped");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString file = dir + QStringLiteral("/list.jqp");
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old file");
  }
  for (int stopAt : {1, pages / 2, pages}) {
    SCOPED_TRACE(stopAt);
    EXPECT_THROW(report->SavePreparedReport(file, [&](int done, int) { return done < stopAt; }),
                 EAbort);
    EXPECT_EQ(FileBytes(file), QByteArray("the old file"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("list.jqp")});
  }
  report->SavePreparedReport(file);
  const QByteArray saved = FileBytes(file);

  // A stopped load leaves the pages another report shows.
  TjqReport other(&owner);
  other.PreparedPages->Add(*report->Pages->Pages(0));
  const QString kept = scratchDir() + QStringLiteral("/kept.jqp");
  other.SavePreparedReport(kept);
  for (int stopAt : {1, pages / 2, pages}) {
    SCOPED_TRACE(stopAt);
    EXPECT_THROW(other.LoadPreparedReport(file, [&](int done, int) { return done < stopAt; }),
                 EAbort);
    ASSERT_EQ(other.PreparedPages->Count(), 1);
  }
  const QString keptAgain = scratchDir() + QStringLiteral("/kept_again.jqp");
  other.SavePreparedReport(keptAgain);
  EXPECT_EQ(FileBytes(keptAgain), FileBytes(kept));
  EXPECT_EQ(FileBytes(file), saved);
}

}  // namespace
}  // namespace quarnel::test
