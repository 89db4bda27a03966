// Record changes through handlers and the update object: allowed operations, retries, update
// errors, cached updates, constraints and default values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "oracle_oci/oci_errors.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/tests/editing/editing_support.h"
#include "platform/rtl/datetime.h"

namespace quarnel::oci::test {
namespace {

using OciEditing = EditingTest;

TEST_F(OciEditing, CanModifyFollowsTheSettings) {
  auto q = OpenEmployees();
  EXPECT_TRUE(q->CanModify());  // the query's own update object
  q->Close();
  q->SetReadOnly(true);
  q->Open();
  EXPECT_FALSE(q->CanModify());
  EXPECT_NE(ErrorOf([&] { q->Edit(); }), QString());
  q->Close();
  EXPECT_FALSE(q->CanModify());
}

TEST_F(OciEditing, ForbiddenOperationsAndUnchangeableSettings) {
  auto q = OpenEmployees();
  q->AllowedOperations = AllSQLKinds & ~(1u << skDelete);
  EXPECT_EQ(ErrorOf([&] { q->Delete(); }),
            QStringLiteral("NOE119/DS - Невозможно выполнить Удаление. Эта операция запрещена"));
  q->AllowedOperations = AllSQLKinds & ~(1u << skInsert);
  EXPECT_EQ(ErrorOf([&] { q->Append(); }),
            QStringLiteral("NOE119/DS - Невозможно выполнить Вставка. Эта операция запрещена"));
  EXPECT_EQ(q->State(), dsBrowse);
  q->AllowedOperations = AllSQLKinds;

  // While a record is edited the update settings stay as they are.
  TOCIUpdateSQL own;
  q->Edit();
  EXPECT_EQ(ErrorOf([&] { q->SetUpdateObject(&own); }), OCIMessage(140));
  EXPECT_EQ(ErrorOf([&] { UpdateSQLOf(q.get())->SetLockMode(lmPessimistic); }), OCIMessage(140));
  q->Cancel();
  UpdateSQLOf(q.get())->SetLockMode(lmPessimistic);
  EXPECT_EQ(UpdateSQLOf(q.get())->LockMode(), lmPessimistic);
}

TEST_F(OciEditing, UpdateRecordHandler) {
  auto q = OpenEmployees();
  std::vector<TOCISQLKind> kinds;
  int updates = 0;
  q->SetOnUpdateRecord([&](TDataSet*, TOCISQLKind kind, TOCIUpdateAction& action) {
    kinds.push_back(kind);
    if (kind == skUpdate && ++updates == 1)
      action = uaRetry;
    else
      action = uaApplied;
  });
  q->Edit();
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Ещё"));
  q->Post();
  EXPECT_EQ(kinds,
            (std::vector<TOCISQLKind>{skLock, skLock, skUpdate, skLock, skUpdate, skUnlock}));
  // The handler did the work: nothing reached the server.
  EXPECT_EQ(ReadBack(QStringLiteral("select name from ed_emp where id = 1")),
            QStringLiteral("Иванов"));
  EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Ещё"));

  // A handler that leaves the action alone fails the change: already its lock.
  q->SetOnUpdateRecord([](TDataSet*, TOCISQLKind, TOCIUpdateAction&) {});
  EXPECT_EQ(ErrorOf([&] { q->Edit(); }), OCIMessage(64));
  EXPECT_EQ(q->State(), dsBrowse);
  EXPECT_EQ(ErrorOf([&] { q->Delete(); }), OCIMessage(64));
  EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Ещё"));
  EXPECT_EQ(q->RecordCount(), 2);
}

TEST_F(OciEditing, ServerErrorsPassThroughTheUpdateErrorStep) {
  auto q = OpenEmployees();
  // Without a handler the server's error arrives unchanged.
  q->Edit();
  q->FieldByName(QStringLiteral("SAL"))->SetAsFloat(-1);
  try {
    q->Post();
    ADD_FAILURE() << "the CHECK passed";
  } catch (const EOCINativeError& error) {
    ASSERT_GT(error.ErrorCount(), 0);
    EXPECT_EQ(error.Errors(0).ErrorCode, 2290);
  }
  EXPECT_EQ(q->State(), dsEdit);

  struct Row {
    const char* name;
    TOCIUpdateAction action;
    bool aborts;  // EAbort instead of the server's error
    bool stays;   // the record is still edited afterwards
  };
  const Row rows[] = {
      {"abort", uaAbort, true, true},
      {"re-raise", uaReRaise, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    q->Cancel();
    int calls = 0;
    TOCISQLKind seen = skLock;
    q->SetOnUpdateError([&](TDataSet*, const Exception&, TOCISQLKind kind, TOCIUpdateAction& a) {
      ++calls;
      seen = kind;
      a = row.action;
    });
    q->Edit();
    q->FieldByName(QStringLiteral("SAL"))->SetAsFloat(-1);
    bool aborted = false, raised = false;
    try {
      q->Post();
    } catch (const EAbort&) {
      aborted = true;
    } catch (const EOCINativeError&) {
      raised = true;
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, skUpdate);
    EXPECT_EQ(aborted, row.aborts);
    EXPECT_EQ(raised, !row.aborts);
    EXPECT_EQ(q->State() == dsEdit, row.stays);
  }
  q->Cancel();
  // A foreign key refused on insert reaches the handler as the insert kind.
  TOCISQLKind seen = skLock;
  q->SetOnUpdateError([&](TDataSet*, const Exception&, TOCISQLKind kind, TOCIUpdateAction& a) {
    seen = kind;
    a = uaAbort;
  });
  q->Append();
  q->FieldByName(QStringLiteral("ID"))->SetAsInteger(50);
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x"));
  q->FieldByName(QStringLiteral("DEPTNO"))->SetAsInteger(99);
  EXPECT_THROW(q->Post(), EAbort);
  EXPECT_EQ(seen, skInsert);
  q->Cancel();
  EXPECT_EQ(ReadBack(QStringLiteral("select count(*) from ed_emp")), QStringLiteral("2"));
}

TEST_F(OciEditing, CachedUpdates) {
  auto q = MakeQuery(QStringLiteral("select id, name, sal from ed_emp order by id"));
  q->SetCachedUpdates(true);
  q->Open();
  q->FieldByName(QStringLiteral("ID"))->SetProviderFlags(pfInKey | pfInUpdate | pfInWhere);
  q->Edit();
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Кэш"));
  q->Post();
  q->Next();
  q->Delete();
  EXPECT_TRUE(q->HasPendingUpdates());
  EXPECT_EQ(ErrorOf([&] { q->SetUpdateObject(nullptr); }), OCIMessage(140));
  EXPECT_EQ(ReadBack(QStringLiteral("select name from ed_emp where id = 1")),
            QStringLiteral("Иванов"));

  // Applying: the second row is skipped by the handler, the first written.
  TOCICursor* cache = q->RowCache();
  std::vector<TOCISQLKind> kinds;
  TOCIUpdateObject* update = q->GetActualUpdateObject();
  cache->OnApplyRecord = [&](TOCICursor*, TOCIUpdateAction& action) {
    const TOCIRowState state = cache->GetRowState();
    if (state == rsNewDeleted) {
      action = uaSkip;
      return;
    }
    kinds.push_back(state == rsNewUpdated ? skUpdate : skDelete);
    action = uaApplied;
    update->Apply(skUpdate, 0);
  };
  cache->ApplyUpdates(nullptr);
  EXPECT_EQ(kinds, std::vector<TOCISQLKind>{skUpdate});
  EXPECT_TRUE(q->HasPendingUpdates());  // the skipped row waits
  cache->CommitUpdates(nullptr);
  EXPECT_EQ(ReadBack(QStringLiteral("select name from ed_emp where id = 1")),
            QStringLiteral("Кэш"));
  EXPECT_EQ(ReadBack(QStringLiteral("select count(*) from ed_emp")), QStringLiteral("2"));

  // Turning cached updates off cancels what is pending.
  q->SetCachedUpdates(false);
  EXPECT_FALSE(q->HasPendingUpdates());
  q->First();
  q->Next();
  EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
  // Now every change goes straight to the server.
  q->Edit();
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Сразу"));
  q->Post();
  EXPECT_EQ(ReadBack(QStringLiteral("select name from ed_emp where id = 2")),
            QStringLiteral("Сразу"));

  // With the database's cached updates on, the changes go into its journal; leaving the
  // database's area cancels them.
  db->SetCachedUpdates(true);
  q->SetCachedUpdates(true);
  q->Edit();
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("В журнале"));
  q->Post();
  const std::vector<TOCIUpdatesJournal::Entry> entries = db->Journal()->Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Cursor, q->RowCache());
  q->SetCachedUpdatesArea(caDataSet);
  EXPECT_TRUE(db->Journal()->Entries().empty());
  EXPECT_FALSE(q->HasPendingUpdates());
  EXPECT_EQ(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Сразу"));
}

TEST_F(OciEditing, ConstraintsAndDefaults) {
  auto q = MakeQuery(QStringLiteral("select id, name, sal, hired from ed_emp order by id"));
  q->FieldDefs().Update();
  for (int i = 0; i < q->FieldDefs().Count(); ++i) q->FieldDefs()[i]->CreateField(q.get());
  TField* id = q->FieldByName(QStringLiteral("ID"));
  TField* name = q->FieldByName(QStringLiteral("NAME"));
  TField* sal = q->FieldByName(QStringLiteral("SAL"));
  TField* hired = q->FieldByName(QStringLiteral("HIRED"));
  id->SetProviderFlags(pfInKey | pfInUpdate | pfInWhere);
  q->Constraints().push_back(
      {QStringLiteral("SAL < 1000"), QString(), QStringLiteral("Слишком много"), false});
  hired->SetDefaultExpression(QStringLiteral("SYSDATE"));
  name->SetDefaultExpression(QStringLiteral("'Новый'"));
  name->SetCustomConstraint(QStringLiteral("NAME <> 'Плохой'"));
  name->SetConstraintErrorMessage(QStringLiteral("Имя не годится"));
  q->Open();

  // A record constraint that fails stops the post with its message.
  q->Edit();
  sal->SetAsFloat(5000);
  EXPECT_EQ(ErrorOf([&] { q->Post(); }),
            QStringLiteral("NOE116/DS - Нарушено ограничение записи. Слишком много"));
  q->SkipConstraints = 1;
  q->Post();
  q->SkipConstraints = 0;
  EXPECT_EQ(ReadBack(QStringLiteral("select sal from ed_emp where id = 1")),
            QStringLiteral("5000"));

  // A field constraint refuses the value when it is set.
  q->Edit();
  EXPECT_EQ(ErrorOf([&] { name->SetAsString(QStringLiteral("Плохой")); }),
            QStringLiteral("NOE117/DS - Нарушено ограничение поля. Имя не годится"));
  EXPECT_EQ(name->AsString(), QStringLiteral("Иванов"));
  q->Cancel();

  // A new record takes the default values.
  const double before = Now();
  q->Append();
  EXPECT_EQ(name->AsString(), QStringLiteral("Новый"));
  EXPECT_GE(hired->AsDateTime(), std::floor(before));
  EXPECT_LE(hired->AsDateTime(), Now() + 1.0 / 86400);
  id->SetAsInteger(3);
  q->Post();
  EXPECT_EQ(ReadBack(QStringLiteral("select name from ed_emp where id = 3")),
            QStringLiteral("Новый"));
  q->Close();

  // Texts that do not compile stop the open.
  struct Bad {
    const char* name;
    std::function<void()> set;
    const char* prefix;
  };
  const Bad bad[] = {
      {"record", [&] { q->Constraints()[0].CustomConstraint = QStringLiteral("SAL <"); },
       "NOE113/DS - Компиляция ограничения записи неуспешна. "},
      {"field", [&] { sal->SetCustomConstraint(QStringLiteral("NOPE > 1")); },
       "NOE114/DS - Компиляция ограничения поля неуспешна. "},
      {"default", [&] { sal->SetDefaultExpression(QStringLiteral("(")); },
       "NOE115/DS - Компиляция значения по умолчанию поля неуспешна. "},
  };
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.name);
    q->Constraints()[0].CustomConstraint = QStringLiteral("SAL < 1000");
    sal->SetCustomConstraint(QString());
    sal->SetDefaultExpression(QString());
    row.set();
    EXPECT_TRUE(ErrorOf([&] { q->Open(); }).startsWith(QString::fromUtf8(row.prefix)));
    EXPECT_FALSE(q->Active());
  }
  // A check read from the dictionary that does not compile is left out.
  sal->SetDefaultExpression(QString());
  q->Constraints()[0] = {QString(), QStringLiteral("SAL <"), QStringLiteral("x"), true};
  q->Open();
  EXPECT_TRUE(q->Active());
}

// Appends two records whose ID and SAL both take one number of ed_seq: 100, then 101.
void AppendTwoNumbered(TOCIQuery& q) {
  for (const int expected : {100, 101}) {
    q.Append();
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID"))->AsInteger(), expected);
    EXPECT_EQ(q.FieldByName(QStringLiteral("SAL"))->AsInteger(), expected);
    q.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Номер"));
    q.Post();
  }
}

TEST_F(OciEditing, SequenceValuesAreSharedWithinOnePost) {
  auto q = OpenEmployees(QStringLiteral("id, name, sal"));
  q->OnNewRecord = [](TDataSet* dataSet) {
    auto* ds = static_cast<TOCIDataSet*>(dataSet);
    ds->FieldByName(QStringLiteral("ID"))
        ->SetAsFloat(ds->GetSequence(QStringLiteral("ed_seq"), true)->NextValue());
    ds->FieldByName(QStringLiteral("SAL"))
        ->SetAsFloat(ds->GetSequence(QStringLiteral("ed_seq"), true)->NextValue());
  };
  AppendTwoNumbered(*q);
  EXPECT_EQ(ReadBack(QStringLiteral("select sum(id) + sum(sal) from ed_emp where id >= 100")),
            QStringLiteral("402"));
}

// Default expressions that read one sequence twice in one insert share its number; the next
// insert takes the next one.
TEST_F(OciEditing, NextvalDefaultsShareANumberWithinOnePost) {
  auto q = MakeQuery(QStringLiteral("select id, name, sal from ed_emp order by id"));
  q->FieldDefs().Update();
  for (int i = 0; i < q->FieldDefs().Count(); ++i) q->FieldDefs()[i]->CreateField(q.get());
  q->FieldByName(QStringLiteral("ID"))->SetProviderFlags(pfInKey | pfInUpdate | pfInWhere);
  q->FieldByName(QStringLiteral("ID"))->SetDefaultExpression(QStringLiteral("NEXTVAL('ed_seq')"));
  q->FieldByName(QStringLiteral("SAL"))->SetDefaultExpression(QStringLiteral("NEXTVAL('ED_SEQ')"));
  q->Open();
  AppendTwoNumbered(*q);
  EXPECT_EQ(ReadBack(QStringLiteral("select sum(id) + sum(sal) from ed_emp where id >= 100")),
            QStringLiteral("402"));
}

}  // namespace
}  // namespace quarnel::oci::test
