// The engine's data sets: record ranges over platform data sets and user data sets.
#include "engine/model/dataset.h"

#include <gtest/gtest.h>

#include "platform/db/bde/query.h"
#include "platform/tests/db/db_test_support.h"

namespace quarnel {
namespace {

class JqDataSet : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = test::MakeSampleDb();
    query_ = std::make_unique<TQuery>(&owner_);
    query_->SetName(QStringLiteral("Products"));
    query_->SetDatabaseName(file_);
    query_->SetSQL(QStringLiteral(
        "SELECT product_id FROM products WHERE product_id <= 8 ORDER BY product_id"));
  }
  // The ids a band would print: Init; First; while not Eof: record, Next; Exit.
  std::vector<int> Walk(TjqDataset& ds) {
    std::vector<int> ids;
    ds.Init();
    ds.First();
    for (int guard = 0; !ds.Eof() && guard < 100; ++guard) {
      ids.push_back(query_->FieldByName(QStringLiteral("product_id"))->AsInteger());
      ds.Next();
    }
    ds.Exit();
    return ids;
  }
  TComponent owner_;
  QString file_;
  std::unique_ptr<TQuery> query_;
};

TEST_F(JqDataSet, SixRangeCombinations) {
  struct Row {
    const char* name;
    TRangeBegin begin;
    TRangeEnd end;
    int count;
    std::vector<int> expected;
  } rows[] = {
      {"first-last", rbFirst, reLast, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"first-current", rbFirst, reCurrent, 0, {1, 2, 3, 4, 5}},
      {"first-count", rbFirst, reCount, 3, {1, 2, 3}},
      {"current-last", rbCurrent, reLast, 0, {5, 6, 7, 8}},
      {"current-current", rbCurrent, reCurrent, 0, {5}},
      {"current-count", rbCurrent, reCount, 2, {5, 6}},
      {"count beyond the end", rbCurrent, reCount, 10, {5, 6, 7, 8}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    query_->Open();
    query_->SetRecNo(5);
    TjqDBDataSet ds(&owner_);
    ds.SetDataSet(query_.get());
    ds.RangeBegin = row.begin;
    ds.RangeEnd = row.end;
    ds.RangeEndCount = row.count;
    EXPECT_EQ(Walk(ds), row.expected);
    // Back on the record current at Init whenever a bookmark was taken.
    if (row.begin == rbCurrent || row.end == reCurrent) {
      EXPECT_EQ(query_->RecNo(), 5);
    }
    EXPECT_TRUE(query_->Active());  // CloseDataSource is off by default
    query_->Close();
  }
}

TEST_F(JqDataSet, CountZeroPrintsNothingAndOnNextSkipsTheLastStep) {
  TjqDBDataSet ds(&owner_);
  ds.SetDataSet(query_.get());
  ds.RangeEnd = reCount;
  ds.RangeEndCount = 0;
  ds.Init();
  ds.First();
  EXPECT_TRUE(ds.Eof());
  ds.Exit();

  int nexts = 0;
  ds.RangeEndCount = 3;
  ds.OnNext = [&](TObject*) { ++nexts; };
  EXPECT_EQ(Walk(ds), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(nexts, 2);
}

TEST_F(JqDataSet, DataSourceAndDataSetReferences) {
  TDataSource source(&owner_);
  TjqDBDataSet ds(&owner_);
  ds.SetName(QStringLiteral("_Products"));
  ds.SetDataSet(query_.get());
  ds.SetDataSource(&source);  // a source clears DataSet...
  EXPECT_EQ(ds.DataSet(), nullptr);
  ds.SetDataSet(query_.get());  // ...and a data set clears the source
  EXPECT_EQ(ds.DataSource(), nullptr);
  EXPECT_EQ(ds.GetDataSet(), query_.get());

  TjqDBDataSet fallback(&owner_);
  fallback.SetDataSource(&source);
  EXPECT_THROW(fallback.Init(), EDSError);
  try {
    ds.SetDataSet(nullptr);
    ds.Init();
  } catch (const EDSError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unable to open dataset _Products"));
  }

  auto* temp = new TDataSource(&owner_);
  temp->SetDataSet(query_.get());
  ds.SetDataSource(temp);
  EXPECT_EQ(ds.GetDataSet(), query_.get());
  delete temp;  // free-notification clears the reference
  EXPECT_EQ(ds.DataSource(), nullptr);
}

TEST_F(JqDataSet, SourceWithoutDataSetWalksDataSet) {
  // The stored fields may hold both (as read from a stream); the source without a data set
  // then gives way to DataSet.
  TDataSource source(&owner_);
  TjqDBDataSet ds(&owner_);
  ds.SetDataSource(&source);
  source.SetDataSet(query_.get());
  EXPECT_EQ(Walk(ds).size(), 8u);
  source.SetDataSet(nullptr);
  EXPECT_THROW(ds.Init(), EDSError);
}

TEST_F(JqDataSet, CloseDataSourceAndEvents) {
  TjqDBDataSet ds(&owner_);
  ds.SetDataSet(query_.get());
  ds.CloseDataSource = true;
  QStringList events;
  ds.OnOpen = [&](TObject*) { events << QStringLiteral("open"); };
  ds.OnClose = [&](TObject*) { events << QStringLiteral("close"); };
  ds.OnFirst = [&](TObject*) { events << QStringLiteral("first"); };
  Walk(ds);
  EXPECT_EQ(events, QStringList({QStringLiteral("open"), QStringLiteral("first"),
                                 QStringLiteral("close")}));
  EXPECT_FALSE(query_->Active());
  ds.OpenDataSource = false;
  ds.Init();
  EXPECT_THROW(ds.First(), EDatabaseError);  // a closed data set cannot be walked
}

TEST(JqUserDataset, CountAndCheckEof) {
  TjqUserDataset ds;
  ds.RangeEnd = reCount;
  ds.RangeEndCount = 4;
  std::vector<int> recs;
  ds.Init();
  for (ds.First(); !ds.Eof(); ds.Next()) recs.push_back(ds.RecNo);
  EXPECT_EQ(recs, (std::vector<int>{0, 1, 2, 3}));

  TjqUserDataset byEvent;
  byEvent.OnCheckEOF = [](TObject* sender, bool& eof) {
    eof = static_cast<TjqUserDataset*>(sender)->RecNo >= 2;
  };
  int n = 0;
  for (byEvent.First(); !byEvent.Eof(); byEvent.Next()) ++n;
  EXPECT_EQ(n, 2);
  byEvent.Prior();
  EXPECT_EQ(byEvent.RecNo, 1);
}

TEST_F(JqDataSet, Helpers) {
  query_->SetSQL(
      QStringLiteral("SELECT product_id, name, category FROM products ORDER BY product_id"));
  TStringList names;
  jqGetFieldNames(query_.get(), names);
  EXPECT_EQ(names.CommaText(), QStringLiteral("product_id,name,category"));
  TQuery broken;
  broken.SetDatabaseName(file_);
  broken.SetSQL(QStringLiteral("SELECT * FROM nowhere"));
  TStringList none;
  EXPECT_NO_THROW(jqGetFieldNames(&broken, none));
  EXPECT_EQ(none.Count(), 0);

  query_->Open();
  TBookmark a = jqGetBookmark(query_.get());
  query_->Next();
  TBookmark b = jqGetBookmark(query_.get());
  EXPECT_FALSE(jqBookmarksEqual(query_.get(), a, b));
  jqGotoBookmark(query_.get(), a);
  EXPECT_TRUE(jqBookmarksEqual(query_.get(), a, jqGetBookmark(query_.get())));
  jqFreeBookmark(query_.get(), a);
  EXPECT_TRUE(a.isEmpty());
  EXPECT_FALSE(jqIsBlob(query_->FieldByName(QStringLiteral("name"))));
  EXPECT_FALSE(jqIsBlob(nullptr));
}

}  // namespace
}  // namespace quarnel
