// The provider operations: transactions, statements, records applied from a delta; and filters
// while cached updates are applied.
#include <gtest/gtest.h>

#include "oracle_oci/filter_filters.h"
#include "oracle_oci/oci_errors.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/tests/editing/editing_support.h"

namespace quarnel::oci::test {
namespace {

using OciProvider = EditingTest;

TEST_F(OciProvider, TransactionsAndStatements) {
  auto q = MakeQuery(QStringLiteral("select id, name from ed_emp"));
  EXPECT_TRUE(q->PSIsSQLBased());
  EXPECT_TRUE(q->PSIsSQLSupported());
  EXPECT_EQ(q->PSGetQuoteChar(), QStringLiteral("\""));
  EXPECT_EQ(q->PSGetTableName(), QStringLiteral("ed_emp"));
  EXPECT_FALSE(q->PSInTransaction());
  q->PSStartTransaction();
  EXPECT_TRUE(q->PSInTransaction());
  TParams params;
  params.CreateParam(ftInteger, QStringLiteral("ID"), ptInput)->SetValue(Variant(2));
  EXPECT_EQ(q->PSExecuteStatement(QStringLiteral("delete from ed_emp where id = :ID"), &params), 1);
  q->PSEndTransaction(false);
  EXPECT_FALSE(q->PSInTransaction());
  EXPECT_EQ(ReadBack(QStringLiteral("select count(*) from ed_emp")), QStringLiteral("2"));

  std::unique_ptr<TDataSet> rows;
  params.Items(0)->SetValue(Variant(1));
  EXPECT_EQ(q->PSExecuteStatement(QStringLiteral("select name from ed_emp where id = :ID"), &params,
                                  &rows),
            -1);
  ASSERT_TRUE(rows && rows->Active());
  EXPECT_EQ(rows->Fields()[0]->AsString(), QStringLiteral("Иванов"));

  // A server error becomes an update error with its first error code.
  try {
    q->PSExecuteStatement(QStringLiteral("update ed_emp set sal = -5 where id = 1"), nullptr);
    ADD_FAILURE() << "the CHECK passed";
  } catch (const EOCINativeError& error) {
    const EUpdateError previous(QStringLiteral("earlier"), QString(), 17, 0);
    std::unique_ptr<EUpdateError> update = q->PSGetUpdateException(error, &previous);
    EXPECT_EQ(update->Message(), error.Message());
    EXPECT_EQ(update->ErrorCode(), 2290);
    EXPECT_EQ(update->PreviousError(), 17);
  }
}

TEST_F(OciProvider, UpdateRecordFromADelta) {
  // The delta: a record changed under cached updates, with its old and new values.
  auto delta = MakeQuery(QStringLiteral("select id, name from ed_emp order by id"));
  delta->SetCachedUpdates(true);
  delta->Open();
  delta->Edit();
  delta->FieldByName(QStringLiteral("ID"))->SetAsInteger(11);
  delta->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Дельта"));
  delta->Post();

  auto target = MakeQuery(QStringLiteral("select id, name from ed_emp"));
  TOCIUpdateSQL update;
  target->SetUpdateObject(&update);
  EXPECT_FALSE(target->PSUpdateRecord(TUpdateKind::ukModify, delta.get()));  // no text for the kind
  update.SetSQLText(skUpdate,
                    QStringLiteral("update ed_emp set id = :ID, name = :NAME where id = :OLD_ID"));
  EXPECT_TRUE(target->PSUpdateRecord(TUpdateKind::ukModify, delta.get()));
  EXPECT_EQ(ReadBack(QStringLiteral("select name from ed_emp where id = 11")),
            QStringLiteral("Дельта"));
  // The row is gone now under its old key.
  EXPECT_EQ(ErrorOf([&] { target->PSUpdateRecord(TUpdateKind::ukModify, delta.get()); }),
            OCIMessage(171));

  // A handler takes the record over.
  TDataSet* seen = nullptr;
  target->SetOnUpdateRecord([&](TDataSet* dataSet, TOCISQLKind kind, TOCIUpdateAction& action) {
    seen = dataSet;
    if (kind == skDelete) action = uaApplied;
  });
  EXPECT_TRUE(target->PSUpdateRecord(TUpdateKind::ukDelete, delta.get()));
  EXPECT_EQ(seen, delta.get());
  EXPECT_FALSE(target->PSUpdateRecord(TUpdateKind::ukInsert, delta.get()));
  EXPECT_EQ(ReadBack(QStringLiteral("select count(*) from ed_emp")), QStringLiteral("2"));
}

TEST_F(OciProvider, FiltersWhileCachedUpdatesAreApplied) {
  for (const bool useInApply : {false, true}) {
    SCOPED_TRACE(useInApply ? "used in apply" : "ignored in apply");
    Run(QStringLiteral("update ed_emp set sal = 200 where id = 2"));
    auto q = MakeQuery(QStringLiteral("select id, sal from ed_emp order by id"));
    q->SetCachedUpdates(true);
    q->SetFilterText(QStringLiteral("SAL > 150"));
    q->SetFiltered(true);
    q->Filters().DefaultFilter()->SetUseInApplyUpdates(useInApply);
    q->Open();
    q->FieldByName(QStringLiteral("ID"))->SetProviderFlags(pfInKey | pfInUpdate | pfInWhere);
    ASSERT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    q->Edit();
    q->FieldByName(QStringLiteral("SAL"))->SetAsFloat(99);
    q->Post();
    TOCIUpdateObject* update = q->GetActualUpdateObject();
    TOCICursor* cache = q->RowCache();
    cache->OnApplyRecord = [&](TOCICursor*, TOCIUpdateAction& action) {
      action = uaApplied;
      update->Apply(skUpdate, 0);
    };
    cache->ApplyUpdates(nullptr);
    cache->CommitUpdates(nullptr);
    EXPECT_EQ(ReadBack(QStringLiteral("select sal from ed_emp where id = 2")),
              useInApply ? QStringLiteral("200") : QStringLiteral("99"));
    // A row the filter kept out of the apply is still changed.
    q->SetFiltered(false);
    ASSERT_TRUE(q->Locate(QStringLiteral("ID"), Variant(2), {}));
    EXPECT_EQ(q->UpdateStatus(), useInApply ? usModified : usUnmodified);
  }
}

}  // namespace
}  // namespace quarnel::oci::test
