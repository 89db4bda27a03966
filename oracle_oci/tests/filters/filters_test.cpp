// Named filters over a SQLite query: which records stay visible.
#include <gtest/gtest.h>

#include "oracle_oci/filter_filters.h"
#include "oracle_oci/tests/filters/filters_test_support.h"
#include "platform/db/fields.h"
#include "platform/ui/application.h"

namespace quarnel::oci {
namespace {

// A query that keeps the data-set side of the filters' contract: its own filter properties go
// to the default item, and a change of any filter re-applies them.
class TFilteredQuery : public TQuery {
 public:
  TFilteredQuery() : filters(this) {
    filters.OnApply = [this] { Apply(); };
  }
  void SetFiltered(bool value) override {
    TDataSet::SetFiltered(value);
    filters.DefaultFilter()->SetActive(value);
  }
  void SetFilterText(const QString& value) override {
    TDataSet::SetFilterText(value);
    filters.DefaultFilter()->SetText(value);
  }
  void SetFilterOptions(TFilterOptions value) override {
    TDataSet::SetFilterOptions(value);
    filters.DefaultFilter()->SetOptions(value);
  }
  void Apply() {
    ++applied;
    for (int i = 0; i < filters.Count(); ++i) {
      TOCIFilter* f = filters.Items(i);
      if (!Active())
        f->Unprepare();
      else if (f->Active())
        f->Prepare();
    }
  }
  // The A of every record that the filters accept.
  QList<int> Visible() {
    QList<int> result;
    for (First(); !Eof(); Next())
      if (filters.AcceptRecord())
        result << FieldByName(QStringLiteral("A"))->AsVariant().AsInteger();
    return result;
  }

  TOCIFilters filters;
  int applied = 0;
};

class Filters : public ::testing::Test {
 protected:
  void SetUp() override {
    query_.SetDatabaseName(db_.File());
    query_.SetSQL(QStringLiteral("SELECT * FROM T ORDER BY A"));
    query_.Open();
    Application().OnException = [this](const std::exception& e) {
      shown_ << QString::fromUtf8(e.what());
    };
  }
  void TearDown() override { Application().OnException = nullptr; }
  TOCIFilter* AddFilter(const char* name, const char* text) {
    TOCIFilter* f = query_.filters.Add();
    f->SetName(QString::fromUtf8(name));
    f->SetText(QString::fromUtf8(text));
    f->SetActive(true);
    return f;
  }
  test::TScratchDb db_;
  TFilteredQuery query_;
  QStringList shown_;
};

TEST_F(Filters, EveryActiveFilterMustAccept) {
  EXPECT_TRUE(query_.filters.AcceptRecord());
  EXPECT_FALSE(query_.filters.AnyActive());
  AddFilter("low", "A > 1");
  TOCIFilter* high = AddFilter("high", "A < 5");
  EXPECT_TRUE(query_.filters.AnyActive());
  EXPECT_EQ(query_.Visible(), (QList<int>{2, 3, 4}));
  high->SetActive(false);
  EXPECT_EQ(query_.Visible(), (QList<int>{2, 3, 4, 5, 6}));
  EXPECT_TRUE(high->Prepared());  // deactivating keeps the compiled text while open
  EXPECT_EQ(query_.filters.FindFilter(QStringLiteral("HIGH")), high);
  EXPECT_EQ(high->DisplayName(), QStringLiteral("high"));
}

TEST_F(Filters, OptionsReachTheComparisons) {
  TOCIFilter* f = AddFilter("name", "NAME = 'smith'");
  EXPECT_EQ(query_.Visible(), QList<int>{});
  f->SetOptions(foCaseInsensitive);
  EXPECT_EQ(query_.Visible(), (QList<int>{1, 2}));
  f->SetText(QStringLiteral("NAME = 'Sm*'"));
  f->SetOptions({});
  EXPECT_EQ(query_.Visible(), (QList<int>{1}));
}

TEST_F(Filters, DataSetFilterPropertiesMakeTheDefaultItem) {
  query_.SetFilterText(QStringLiteral("A = 1"));
  query_.SetFiltered(true);
  TOCIFilter* def = query_.filters.FindFilter(QStringLiteral("QKSysDefault"));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Text(), QStringLiteral("A = 1"));
  EXPECT_TRUE(def->Active());
  EXPECT_EQ(query_.Visible(), QList<int>{1});
  // And the other way round: the item's properties reach the data set.
  def->SetText(QStringLiteral("A = 2"));
  EXPECT_EQ(query_.Filter(), QStringLiteral("A = 2"));
  EXPECT_EQ(query_.Visible(), QList<int>{2});
  delete def;
  EXPECT_EQ(query_.Filter(), QString());
  EXPECT_FALSE(query_.Filtered());
  EXPECT_EQ(query_.filters.Count(), 0);
  EXPECT_EQ(query_.Visible(), (QList<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Filters, AnEventAloneFilters) {
  TOCIFilter* f = query_.filters.Add();
  f->SetOnFilterRecord([](TDataSet* ds, bool& accept) {
    accept = ds->FieldByName(QStringLiteral("B"))->AsVariant().AsString() == QLatin1String("x");
  });
  f->SetActive(true);
  EXPECT_TRUE(f->Prepared());
  EXPECT_EQ(query_.Visible(), (QList<int>{1, 3, 5}));
  // Text and event together: the event is asked only for what the text accepts.
  int asked = 0;
  f->SetText(QStringLiteral("A > 2"));
  f->SetOnFilterRecord([&asked](TDataSet*, bool&) { ++asked; });
  EXPECT_EQ(query_.Visible(), (QList<int>{3, 4, 5, 6}));
  EXPECT_EQ(asked, 4);
}

TEST_F(Filters, AFailingFilterRejectsTheRestUntilItsTextIsSetAgain) {
  TOCIFilter* f = AddFilter("num", "TO_NUMBER(N) > 0");
  EXPECT_EQ(query_.Visible(), QList<int>{1});  // N = 'x' on record 2 fails
  EXPECT_TRUE(f->Failed());
  EXPECT_EQ(shown_.size(), 1);
  EXPECT_EQ(query_.Visible(), QList<int>{});
  f->SetText(QStringLiteral("A > 4"));
  EXPECT_FALSE(f->Failed());
  EXPECT_EQ(query_.Visible(), (QList<int>{5, 6}));
}

TEST_F(Filters, CompileErrorsReachTheCodeThatActivates) {
  TOCIFilter* f = query_.filters.Add();
  f->SetText(QStringLiteral("A >"));
  EXPECT_THROW(f->SetActive(true), EDatabaseError);
  EXPECT_FALSE(f->Prepared());
}

TEST_F(Filters, ApplyingCachedUpdatesIgnoresFiltersNotMeantForIt) {
  TOCIFilter* plain = AddFilter("plain", "A > 1");
  TOCIFilter* kept = AddFilter("kept", "A < 3");
  kept->SetUseInApplyUpdates(true);
  bool applying = true;
  query_.filters.ApplyingUpdates = [&applying] { return applying; };
  EXPECT_FALSE(plain->Active());
  EXPECT_TRUE(kept->Active());
  EXPECT_EQ(query_.Visible(), (QList<int>{1, 2}));
  applying = false;
  EXPECT_EQ(query_.Visible(), QList<int>{2});
}

TEST_F(Filters, LookupConditionIsBuiltOnceAndReused) {
  TOCIFilter* f = query_.filters.LookupFilter();
  EXPECT_EQ(f->Name(), QStringLiteral("QKSysLookup"));
  EXPECT_EQ(query_.filters.LookupFilter(), f);
  f->SetLookupCondition(QStringLiteral("A;B"), VarArrayOf({2, "y"}), loPartialKey);
  f->SetActive(true);
  TOCIExpressionNode* root = f->Expression()->Root();
  EXPECT_EQ(DumpNode(root), QStringLiteral("AND(EQ(A,2),EQ(B,'y'))"));
  EXPECT_EQ(root->left->partial, 1);
  EXPECT_EQ(root->right->partial, 1);
  EXPECT_EQ(query_.Visible(), QList<int>{2});

  f->SetLookupCondition(QStringLiteral("A;B"), VarArrayOf({4, "y"}), {});
  EXPECT_EQ(f->Expression()->Root(), root);
  EXPECT_EQ(DumpNode(root), QStringLiteral("AND(EQ(A,4),EQ(B,'y'))"));
  EXPECT_EQ(root->left->partial, 0);
  EXPECT_TRUE(f->Expression()->Options().testFlag(foNoPartialCompare));
  EXPECT_EQ(query_.Visible(), QList<int>{4});

  f->SetLookupCondition(QStringLiteral("NAME"), QStringLiteral("sm"),
                        TLocateOptions(loPartialKey) | loCaseInsensitive);
  EXPECT_EQ(DumpNode(f->Expression()->Root()), QStringLiteral("EQ(NAME,'sm')"));
  EXPECT_EQ(query_.Visible(), (QList<int>{1, 2}));
  f->SetActive(false);
  EXPECT_EQ(query_.Visible().size(), 6);
}

TEST_F(Filters, AssignCopiesInOneUpdate) {
  TOCIFilter* source = AddFilter("src", "A = 3");
  TOCIFilter* copy = query_.filters.Add();
  const int before = query_.applied;
  copy->Assign(*source);
  EXPECT_EQ(query_.applied, before + 1);
  EXPECT_EQ(copy->Name(), QStringLiteral("src"));
  EXPECT_EQ(copy->Text(), QStringLiteral("A = 3"));
  EXPECT_TRUE(copy->Active());
  source->SetActive(false);
  EXPECT_EQ(query_.Visible(), QList<int>{3});
}

TEST_F(Filters, ClosingUnpreparesAndAFilterWithoutDataSetCannotBeActivated) {
  TOCIFilter* f = AddFilter("a", "A > 1");
  EXPECT_TRUE(f->Prepared());
  query_.Close();
  query_.Apply();
  EXPECT_FALSE(f->Prepared());
  TOCIFilters loose(nullptr);
  TOCIFilter* g = loose.Add();
  g->SetActive(true);
  EXPECT_FALSE(g->Active());
}

}  // namespace
}  // namespace quarnel::oci
