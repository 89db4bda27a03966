// Optimistic and pessimistic locks against a second session, and when the lock kind runs.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_transaction.h"
#include "oracle_oci/tests/editing/editing_support.h"

namespace quarnel::oci::test {
namespace {

using OciLocking = EditingTest;

TEST_F(OciLocking, WhenTheLockRuns) {
  struct Row {
    const char* name;
    TOCILockMode mode;
    TOCILockPoint point;
    int atEdit;  // lock kinds run by Edit
    int atPost;  // lock kinds run by Post
  };
  const Row rows[] = {
      {"optimistic deferred", lmOptimistic, lpDeferred, 0, 0},
      {"optimistic immediate", lmOptimistic, lpImmediate, 1, 0},
      {"pessimistic deferred", lmPessimistic, lpDeferred, 0, 1},
      {"pessimistic immediate", lmPessimistic, lpImmediate, 1, 0},
      {"none", lmNone, lpImmediate, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto q = OpenEmployees();
    TOCIUpdateSQL* update = UpdateSQLOf(q.get());
    update->SetLockMode(row.mode);
    update->SetLockPoint(row.point);
    int locks = 0;
    update->OnApply = [&](TOCIUpdateObject*, TOCISQLKind kind, bool&) {
      if (kind == skLock) ++locks;
    };
    q->Edit();
    EXPECT_EQ(locks, row.atEdit);
    q->FieldByName(QStringLiteral("SAL"))
        ->SetAsFloat(q->FieldByName(QStringLiteral("SAL"))->AsFloat() + 1);
    q->Post();
    EXPECT_EQ(locks, row.atEdit + row.atPost);
    EXPECT_FALSE(db->InTransaction());
  }
  EXPECT_EQ(ReadBack(QStringLiteral("select sal from ed_emp where id = 1")), QStringLiteral("105"));
}

TEST_F(OciLocking, OptimisticLockSeesOtherUsersChanges) {
  auto q = OpenEmployees();
  TOCIUpdateSQL* update = UpdateSQLOf(q.get());
  update->SetLockPoint(lpImmediate);
  q->Edit();
  EXPECT_EQ(TextOf(update, skLock),
            QStringLiteral("select \"ID\", \"NAME\", \"SAL\", \"DEPTNO\", \"CITY\" from ed_emp\n"
                           "where \"ID\" = :\"OLD_ID\""));
  q->Cancel();

  RunOther(QStringLiteral("update ed_emp set city = 'Тверь' where id = 1"));
  CommitOther();
  EXPECT_EQ(ErrorOf([&] { q->Edit(); }), OCIMessage(172));
  EXPECT_EQ(q->State(), dsBrowse);
  RunOther(QStringLiteral("delete from ed_emp where id = 1"));
  CommitOther();
  EXPECT_EQ(ErrorOf([&] { q->Edit(); }), OCIMessage(171));
  // The second row is untouched: editing it works.
  q->Next();
  q->Edit();
  q->FieldByName(QStringLiteral("CITY"))->SetAsString(QStringLiteral("Орёл"));
  q->Post();
  EXPECT_EQ(ReadBack(QStringLiteral("select city from ed_emp where id = 2")),
            QStringLiteral("Орёл"));
}

TEST_F(OciLocking, PessimisticLockHoldsTheRow) {
  auto q = OpenEmployees();
  TOCIUpdateSQL* update = UpdateSQLOf(q.get());
  update->SetLockMode(lmPessimistic);
  update->SetLockPoint(lpImmediate);

  // Another session holds the row.
  RunOther(QStringLiteral("update ed_emp set city = 'Тверь' where id = 1"));
  EXPECT_EQ(ErrorOf([&] { q->Edit(); }), OCIMessage(173));
  EXPECT_EQ(q->State(), dsBrowse);
  EXPECT_FALSE(db->InTransaction());
  RollbackOther();

  // Our lock keeps the other session out until the post commits.
  q->Edit();
  EXPECT_TRUE(db->InTransaction());
  EXPECT_TRUE(TextOf(update, skLock).endsWith(QStringLiteral("\nfor update nowait")));
  TOCIQuery probe;
  probe.SetDatabaseName(QStringLiteral("OtherDb"));
  probe.SQL().SetText(QStringLiteral("select id from ed_emp where id = 1 for update nowait"));
  EXPECT_NE(ErrorOf([&] { probe.Open(); }), QString());
  probe.Close();
  q->FieldByName(QStringLiteral("CITY"))->SetAsString(QStringLiteral("Псков"));
  q->Post();
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(ReadBack(QStringLiteral("select city from ed_emp where id = 1")),
            QStringLiteral("Псков"));

  // Cancelling the edit rolls the lock back and frees the row.
  q->Edit();
  EXPECT_TRUE(db->InTransaction());
  q->Cancel();
  EXPECT_FALSE(db->InTransaction());
  probe.Open();
  EXPECT_EQ(probe.RecordCount(), 1);
  probe.Close();
  RollbackOther();

  // A delete commits at its unlock.
  q->Delete();
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(ReadBack(QStringLiteral("select count(*) from ed_emp where id = 1")),
            QStringLiteral("0"));
}

// FOR UPDATE WAIT n gives up on a row another session holds after about n seconds with
// ORA-30006, takes a free row at once, and leaves the session waiting as before.
TEST_F(OciLocking, ForUpdateWaitGivesUpAfterItsSeconds) {
  RunOther(QStringLiteral("update ed_emp set city = 'Тверь' where id = 1"));
  auto held = MakeQuery(QStringLiteral("select id from ed_emp where id = 1 for update wait 1"));
  QElapsedTimer waited;
  waited.start();
  const QString error = ErrorOf([&] { held->Open(); });
  EXPECT_TRUE(error.contains(QStringLiteral("ORA-30006"))) << error.toStdString();
  EXPECT_GE(waited.elapsed(), 900);
  EXPECT_LT(waited.elapsed(), 20000);
  auto free = MakeQuery(QStringLiteral("select id from ed_emp where id = 2 for update wait 1"));
  free->Open();
  EXPECT_EQ(free->RecordCount(), 1);
  free->Close();
  db->Rollback();
  RollbackOther();
}

TEST_F(OciLocking, HandWrittenLockSelect) {
  auto q = OpenEmployees();
  TOCIUpdateSQL* update = UpdateSQLOf(q.get());
  update->SetLockPoint(lpImmediate);
  update->SetSQLText(skLock, QStringLiteral("select id, city from ed_emp where id = :OLD_ID"));
  EXPECT_TRUE(update->GivenByHand(skLock));
  q->Edit();
  q->Cancel();
  RunOther(QStringLiteral("update ed_emp set city = 'Тверь' where id = 1"));
  CommitOther();
  EXPECT_EQ(ErrorOf([&] { q->Edit(); }), OCIMessage(172));
  // Hand-written texts outlive disconnection.
  q->Close();
  EXPECT_EQ(TextOf(update, skLock),
            QStringLiteral("select id, city from ed_emp where id = :OLD_ID"));
}

}  // namespace
}  // namespace quarnel::oci::test
