// The row cache over real queries: blocks, navigation, bookmarks, editing and cached updates.
#include <gtest/gtest.h>

#include <map>

#include "oracle_oci/oci_cursor.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/tests/cursor/cursor_support.h"

namespace quarnel::oci::test {
namespace {

template <class F>
QString ErrorOf(F&& call) {
  try {
    call();
  } catch (const EOCIErrorBase& e) {
    return e.Message();
  }
  return QString();
}

class OciCache : public OciCursorTest {
 protected:
  void SetUp() override {
    OciCursorTest::SetUp();
    if (IsSkipped()) return;
    Recreate(QStringLiteral("t_cache"), QStringLiteral("(n number(10,0), s varchar2(20))"));
  }
  void TearDown() override {
    cursor.reset();
    vars.clear();
    statement.reset();
    OciCursorTest::TearDown();
  }

  void Fill(int rows) {
    if (rows > 0)
      ExecChecked(QStringLiteral("insert into t_cache select g, 'row ' || g from "
                                 "generate_series(1, %1) g")
                      .arg(rows));
  }

  // A cursor over "select n, s from t_cache order by n".
  void Open(sb4 rowset, sb4 exact, bool unidirectional) {
    statement = std::make_unique<TOCIStatement>(env.get());
    statement->Prepare(QStringLiteral("select n, s from t_cache order by n"));
    cursor = std::make_unique<TOCIDeadCursor>();
    const TOCIVarDataType types[] = {otInteger, otString};
    for (int i = 0; i < 2; ++i) {
      auto v = std::make_unique<TOCIVariable>(statement.get());
      v->Position = i + 1;
      v->SetVarType(odDefine);
      v->SetDataType(types[i]);
      v->SetDataSize(types[i] == otString ? 20 : 4);
      cursor->AddVariable(v.get());
      vars.push_back(std::move(v));
    }
    cursor->Open(statement.get(), service.get(), rowset, exact, unidirectional, true);
  }

  qint32 N(const TOCIBookmark* at = nullptr) {
    qint32 n = 0;
    ub4 len = 0;
    if (!cursor->GetFieldData(at, 1, &n, len)) return -1;
    return n;
  }

  // Row count by state over every cached block.
  std::map<int, int> States() {
    std::map<int, int> states;
    for (sb4 b = 0; b < cursor->BlockCount(); ++b)
      for (sb4 r = 0; r < cursor->RowsPerBlock(); ++r) {
        const TOCIBookmark bm{b, r};
        ++states[cursor->Row(&bm)->State];
      }
    return states;
  }

  std::unique_ptr<TOCIStatement> statement;
  std::vector<std::unique_ptr<TOCIVariable>> vars;
  std::unique_ptr<TOCIDeadCursor> cursor;
};

TEST_F(OciCache, BlocksAndNavigation) {
  Fill(25);
  Open(10, 0, false);
  EXPECT_EQ(cursor->BlockCount(), 1);
  EXPECT_EQ(N(), 1);
  EXPECT_FALSE(cursor->Bof);
  int seen = 1;
  while (true) {
    cursor->Move(1);
    if (cursor->Eof) break;
    ++seen;
    EXPECT_EQ(N(), seen);
    EXPECT_EQ(cursor->GetRecNo(), seen);
  }
  EXPECT_EQ(seen, 25);
  EXPECT_EQ(cursor->BlockCount(), 3);
  EXPECT_EQ(cursor->PartialBlock(), 2);
  EXPECT_EQ(States()[rsEmpty], 5);
  EXPECT_FALSE(cursor->Last(false));
  EXPECT_EQ(cursor->GetRecNo(), 25);
  EXPECT_EQ(N(), 25);
  cursor->Move(-24);
  EXPECT_EQ(N(), 1);
  cursor->Move(-1);
  EXPECT_TRUE(cursor->Bof);
  EXPECT_EQ(cursor->GetRecNo(), 0);
  EXPECT_EQ(cursor->GetRowState(), rsEmpty);

  // Bookmarks: a row header is its own bookmark.
  cursor->SetRecNo(17);
  const TOCIBookmark mark = *cursor->GetCurrentRow()->Bookmark();
  EXPECT_EQ(mark.Block, 1);
  EXPECT_EQ(mark.Row, 6);
  cursor->First(false);
  cursor->GotoBookmark(&mark);
  EXPECT_EQ(N(), 17);
  const TOCIBookmark later{2, 0};
  EXPECT_EQ(cursor->CompareBookmarks(&mark, &later), -1);
  EXPECT_EQ(cursor->CompareBookmarks(&later, &mark), 1);
  EXPECT_EQ(cursor->CompareBookmarks(&mark, &mark), 0);
  EXPECT_TRUE(cursor->BookmarkValid(&later));
  const TOCIBookmark gone{3, 0};
  EXPECT_FALSE(cursor->BookmarkValid(&gone));
  const TOCIBookmark outside{0, 10};
  EXPECT_EQ(ErrorOf([&] { cursor->GotoBookmark(&outside); }), OCIMessage(63));
  EXPECT_EQ(ErrorOf([&] { cursor->SetRecNo(0); }), OCIMessage(60));
  EXPECT_EQ(ErrorOf([&] { cursor->SetRecNo(40); }), OCIMessage(60));
  EXPECT_EQ(ErrorOf([&] { cursor->GetVariable(3); }), OCIMessage(53));
  EXPECT_EQ(ErrorOf([&] { cursor->AddVariable(vars[0].get()); }), OCIMessage(51));

  cursor->Close();
  EXPECT_FALSE(cursor->GetActive());
  EXPECT_EQ(cursor->BlockCount(), 0);
}

TEST_F(OciCache, SetRecNoFetchesTheNextBlock) {
  Fill(25);
  Open(10, 0, false);
  EXPECT_EQ(cursor->BlockCount(), 1);
  cursor->SetRecNo(15);
  EXPECT_EQ(cursor->BlockCount(), 2);
  EXPECT_EQ(cursor->GetRecNo(), 15);
  EXPECT_EQ(N(), 15);
  cursor->Close();

  // Fetching everything at open keeps every block.
  Open(10, -1, false);
  EXPECT_EQ(cursor->BlockCount(), 3);
  EXPECT_TRUE(cursor->StmtEof);
  EXPECT_EQ(cursor->GetRecordCount(), 25);
}

TEST_F(OciCache, EmptyQuery) {
  Open(10, 0, false);
  EXPECT_TRUE(cursor->Eof);
  EXPECT_TRUE(cursor->Bof);
  EXPECT_TRUE(cursor->First(false));
  EXPECT_TRUE(cursor->Eof && cursor->Bof);
  EXPECT_EQ(cursor->BlockCount(), 0);
  EXPECT_EQ(cursor->GetRecordCount(), 0);
}

TEST_F(OciCache, UnidirectionalRefill) {
  Fill(25);
  Open(10, 0, true);
  cursor->LockDirection();
  EXPECT_EQ(ErrorOf([&] { cursor->Move(-1); }), OCIMessage(67));
  EXPECT_EQ(ErrorOf([&] { cursor->First(false); }), OCIMessage(67));
  for (int i = 2; i <= 12; ++i) {
    cursor->Move(1);
    ASSERT_FALSE(cursor->Eof);
    EXPECT_EQ(N(), i);
  }
  EXPECT_EQ(cursor->BlockCount(), 1);
  EXPECT_EQ(cursor->GetRecNo(), 20);  // the rows fetched so far
  int seen = 12;
  for (cursor->Move(1); !cursor->Eof; cursor->Move(1)) ++seen;
  EXPECT_EQ(seen, 25);
}

class OciEditing : public OciCache {
 protected:
  void SetUp() override {
    OciCache::SetUp();
    if (IsSkipped()) return;
    Fill(25);
    Open(10, 0, false);
    cursor->FetchAll();
    cursor->OnApplyRecord = [this](TOCICursor*, TOCIUpdateAction& action) {
      ++applied;
      action = nextAction;
    };
    cursor->SetJournal(&journal);
    cursor->SetCachedUpdates(true);
  }

  const TOCIBookmark* At(sb4 recNo) {
    cursor->SetRecNo(recNo);
    mark = *cursor->GetCurrentRow()->Bookmark();
    return &mark;
  }

  TOCIUpdatesJournal journal;
  TOCIUpdateAction nextAction = uaApplied;
  int applied = 0;
  TOCIBookmark mark;
};

TEST_F(OciEditing, InsertsFillFreeSlotsFirst) {
  const TOCIBookmark source = *At(3);
  for (int i = 0; i < 5; ++i) cursor->InsertRow(&source);
  EXPECT_EQ(cursor->BlockCount(), 3);
  EXPECT_EQ(cursor->GetRecordCount(), 30);
  TOCIRowHeader* sixth = cursor->InsertRow(&source);
  EXPECT_EQ(cursor->BlockCount(), 4);
  EXPECT_EQ(sixth->Block, 3);
  EXPECT_EQ(N(sixth->Bookmark()), 3);
  EXPECT_EQ(journal.Entries().size(), 6u);
  // An inserted row that was never applied simply goes away.
  cursor->DeleteRow(sixth->Bookmark());
  EXPECT_EQ(cursor->GetRecordCount(), 30);
  EXPECT_EQ(sixth->State, rsEmpty);
  EXPECT_EQ(journal.Entries().size(), 5u);
  cursor->CancelUpdates(nullptr);
  EXPECT_EQ(cursor->GetRecordCount(), 25);
  EXPECT_EQ(States()[rsNewInserted], 0);
  EXPECT_FALSE(cursor->HasChanges);
}

TEST_F(OciEditing, EditsKeepOneOldValuesRow) {
  const TOCIBookmark two = *At(2);
  const TOCIBookmark* one = At(1);
  const TOCIBookmark first = *one;
  cursor->UpdateRow(&first, &two);
  EXPECT_EQ(cursor->Row(&first)->State, rsNewUpdated);
  EXPECT_EQ(N(&first), 2);
  EXPECT_EQ(States()[rsOldValues], 1);
  TOCIRowHeader* old = cursor->GetOldValuesRow(&first);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->State, rsOldValues);
  EXPECT_EQ(N(old->Bookmark()), 1);
  EXPECT_EQ(cursor->GetNewValuesRow(old->Bookmark()), cursor->Row(&first));
  const TOCIBookmark three = *At(3);
  cursor->UpdateRow(&first, &three);
  EXPECT_EQ(States()[rsOldValues], 1);
  EXPECT_EQ(N(&first), 3);
  EXPECT_TRUE(cursor->HasChanges);

  cursor->CancelUpdates(nullptr);
  EXPECT_FALSE(cursor->HasChanges);
  EXPECT_EQ(States()[rsOldValues], 0);
  EXPECT_EQ(States()[rsNewUpdated], 0);
  EXPECT_EQ(States()[rsFetched], 25);
  cursor->First(false);
  EXPECT_EQ(N(), 1);
  EXPECT_EQ(cursor->GetRecNo(), 1);
  EXPECT_TRUE(journal.Entries().empty());
}

TEST_F(OciEditing, DeleteAndCancelRestores) {
  const TOCIBookmark five = *At(5);
  cursor->DeleteRow(&five);
  EXPECT_EQ(cursor->Row(&five)->State, rsNewDeleted);
  EXPECT_EQ(cursor->GetRecordCount(), 24);
  cursor->First(false);
  cursor->Move(4);
  EXPECT_EQ(N(), 6);  // the deleted row is passed over
  const TOCIBookmark buffer = *cursor->AllocBuffer()->Bookmark();
  EXPECT_EQ(ErrorOf([&] { cursor->DeleteRow(&buffer); }), OCIMessage(62));
  cursor->CancelUpdates(nullptr);
  EXPECT_EQ(cursor->Row(&five)->State, rsFetched);
  EXPECT_EQ(cursor->GetRecordCount(), 25);
}

TEST_F(OciEditing, ApplySkipFailAndCommit) {
  const TOCIBookmark two = *At(2);
  const TOCIBookmark first = *At(1);
  cursor->UpdateRow(&first, &two);
  nextAction = uaSkip;
  cursor->ApplyUpdates(nullptr);
  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(cursor->HasChanges);
  EXPECT_EQ(cursor->Row(&first)->State, rsNewUpdated);

  nextAction = uaFail;
  EXPECT_EQ(ErrorOf([&] { cursor->ApplyUpdates(nullptr); }), OCIMessage(64));
  EXPECT_EQ(States()[rsNewUpdated], 0);
  EXPECT_FALSE(cursor->Applying);
  cursor->First(false);
  EXPECT_EQ(N(), 1);

  const TOCIBookmark again = *At(1);
  cursor->UpdateRow(&again, &two);
  nextAction = uaApplied;
  cursor->ApplyUpdates(nullptr);
  EXPECT_FALSE(cursor->HasChanges);
  EXPECT_EQ(States()[rsNewUpdApplyed], 1);
  cursor->CommitUpdates(nullptr);
  EXPECT_EQ(States()[rsNewUpdApplyed], 0);
  EXPECT_EQ(States()[rsOldValues], 0);
  EXPECT_EQ(cursor->Row(&again)->State, rsFetched);
  EXPECT_EQ(N(&again), 2);

  // A callback in the middle of applying may not start another apply.
  cursor->UpdateRow(&again, &first);
  cursor->OnApplyRecord = [&](TOCICursor*, TOCIUpdateAction& action) {
    EXPECT_EQ(ErrorOf([&] { cursor->ApplyUpdates(nullptr); }), OCIMessage(65));
    action = uaApplied;
  };
  cursor->ApplyUpdates(nullptr);
  cursor->OnApplyRecord = nullptr;
  EXPECT_EQ(ErrorOf([&] { cursor->UpdateRow(&again, &first); }), OCIMessage(66));
}

// An apply that a failure ends leaves its rows pending: nothing may take them for applied.
TEST_F(OciEditing, FailureLetThroughKeepsTheChangesPending) {
  const TOCIBookmark two = *At(2);
  const TOCIBookmark first = *At(1);
  cursor->UpdateRow(&first, &two);
  cursor->OnApplyRecord = [](TOCICursor*, TOCIUpdateAction&) {
    throw EDatabaseError(QStringLiteral("ORA-00001: unique constraint violated"));
  };
  EXPECT_THROW(cursor->ApplyUpdates(nullptr), EDatabaseError);
  EXPECT_TRUE(cursor->HasChanges);
  EXPECT_FALSE(cursor->Applying);
  EXPECT_EQ(cursor->Row(&first)->State, rsNewUpdated);
  cursor->OnApplyRecord = [](TOCICursor*, TOCIUpdateAction& action) { action = uaApplied; };
  cursor->ApplyUpdates(nullptr);
  EXPECT_FALSE(cursor->HasChanges);
  EXPECT_EQ(cursor->Row(&first)->State, rsNewUpdApplyed);
}

TEST_F(OciEditing, WithoutCachedUpdatesEachChangeCommits) {
  cursor->SetCachedUpdates(false);
  const TOCIBookmark two = *At(2);
  const TOCIBookmark first = *At(1);
  cursor->UpdateRow(&first, &two);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(cursor->Row(&first)->State, rsFetched);
  EXPECT_EQ(States()[rsOldValues], 0);
  EXPECT_EQ(N(&first), 2);
  EXPECT_TRUE(journal.Entries().empty());
}

TEST_F(OciEditing, SwitchingCachedUpdatesOffCancels) {
  const TOCIBookmark two = *At(2);
  const TOCIBookmark first = *At(1);
  cursor->UpdateRow(&first, &two);
  cursor->SetCachedUpdates(false);
  EXPECT_FALSE(cursor->HasChanges);
  EXPECT_EQ(States()[rsNewUpdated], 0);
  EXPECT_EQ(States()[rsOldValues], 0);
  cursor->First(false);
  EXPECT_EQ(N(), 1);
}

TEST_F(OciEditing, RecordBuffersAndTags) {
  TOCIRowHeader* buffer = cursor->AllocBuffer();
  EXPECT_EQ(buffer->State, rsVelmoraBuff);
  const TOCIBookmark seven = *At(7);
  TOCIBookmark linked{};
  ub1 state = 0;
  sb4 recNo = 0;
  cursor->LinkBuffer(buffer->Bookmark(), linked, state, recNo);
  EXPECT_EQ(linked.Block, seven.Block);
  EXPECT_EQ(linked.Row, seven.Row);
  EXPECT_EQ(state, rsFetched);
  EXPECT_EQ(recNo, 7);
  EXPECT_EQ(cursor->GetNewValuesRow(buffer->Bookmark()), cursor->Row(&seven));
  cursor->GotoBookmark(buffer->Bookmark());
  EXPECT_EQ(N(), 7);
  cursor->CopyRow(&seven, buffer->Bookmark(), false);
  EXPECT_EQ(N(buffer->Bookmark()), 7);
  cursor->ClearBuffer(buffer->Bookmark());
  EXPECT_EQ(N(buffer->Bookmark()), -1);
  cursor->SetRowTag(&seven, 1);
  EXPECT_EQ(cursor->GetRowTag(&seven), 1);
  cursor->FreeRow(buffer->Bookmark());
  EXPECT_EQ(buffer->State, rsEmpty);
}

TEST_F(OciCache, CachedUpdatesRefuseHandleColumns) {
  TOCIDeadCursor c;
  TOCIVariable lob(nullptr);
  lob.Position = 1;
  lob.SetDataType(otCLOB);
  c.AddVariable(&lob);
  EXPECT_EQ(ErrorOf([&] { c.SetCachedUpdates(true); }), OCIMessage(52));
  EXPECT_FALSE(c.CachedUpdates());
}

}  // namespace
}  // namespace quarnel::oci::test
