// The BDE adapters as objects: registration, names, properties and methods, over the sample
// database.
#include "report_data/tests/bde/bde_fixture.h"

namespace quarnel::test {

namespace {

class AdaptersTest : public BdeTest {};

TEST_F(AdaptersTest, RegistersThreeControlsInOrder) {
  int first = -1;
  for (int i = 0; i < jqAddInsCount; ++i)
    if (jqAddIns[i].ViewClass == jqViewClassOf<TjqBDETable>()) first = i;
  ASSERT_GE(first, 0);
  const struct {
    TjqViewClass cls;
    const char* hint;
  } expected[] = {{jqViewClassOf<TjqBDETable>(), "55471"},
                  {jqViewClassOf<TjqBDEQuery>(), "55472"},
                  {jqViewClassOf<TjqBDEDatabase>(), "55470"}};
  for (int k = 0; k < 3; ++k) {
    const TjqAddInObjectInfo& info = jqAddIns[first + k];
    EXPECT_EQ(info.ViewClass, expected[k].cls);
    EXPECT_EQ(info.PaletteHint, QString::fromLatin1(expected[k].hint));
    EXPECT_EQ(info.IsDialogControl, 1);
    ASSERT_NE(info.PaletteBitmap, nullptr);
    EXPECT_EQ(info.PaletteBitmap->Width(), 16);
  }
  EXPECT_EQ(jqLoadStr(55471), QStringLiteral("Вставить компонент 'Таблица'"));
  // Registering again changes nothing; unregistering removes all three.
  const int count = jqAddInsCount;
  jqRegisterBDEAdapters();
  EXPECT_EQ(jqAddInsCount, count);
  jqUnRegisterBDEAdapters();
  EXPECT_EQ(jqAddInsCount, count - 3);
  jqRegisterBDEAdapters();
}

TEST_F(AdaptersTest, NamesIconsFlagsAndRenaming) {
  const struct {
    std::unique_ptr<TjqNonVisualControl> object;
    const char* stem;
  } rows[] = {{std::make_unique<TjqBDETable>(), "Table"},
              {std::make_unique<TjqBDEQuery>(), "Query"},
              {std::make_unique<TjqBDEDatabase>(), "Database"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stem);
    EXPECT_EQ(row.object->NameStem, QString::fromLatin1(row.stem));
    EXPECT_TRUE(row.object->Flags & 0x4000);
    EXPECT_EQ(row.object->IconBitmap->Width(), 24);
    EXPECT_EQ(row.object->WrappedComponent->Owner(), jqDialogForm);
  }
  TjqBDEQuery query;
  query.SetPropValue(QStringLiteral("Name"), QStringLiteral("Orders"));
  EXPECT_EQ(query.Query()->Name(), QStringLiteral("Orders"));
  EXPECT_EQ(query.DataSource()->Name(), QStringLiteral("SOrders"));
  EXPECT_EQ(query.ReportDataSet()->Name(), QStringLiteral("_Orders"));
  EXPECT_EQ(jqFindComponent(jqDialogForm, QStringLiteral("_Orders")), query.ReportDataSet());
}

TEST_F(AdaptersTest, FreeingAnAdapterFreesItsComponents) {
  const int before = jqDialogForm->ComponentCount();
  {
    TjqBDETable table;
    TjqBDEDatabase db;
    EXPECT_EQ(jqDialogForm->ComponentCount(), before + 4);
  }
  EXPECT_EQ(jqDialogForm->ComponentCount(), before);
}

TEST_F(AdaptersTest, TablePropertiesAndMethods) {
  TjqBDETable table;
  table.SetPropValue(QStringLiteral("Name"), QStringLiteral("Customers"));
  table.SetPropValue(QStringLiteral("databasename"), dbFile_);
  table.SetPropValue(QStringLiteral("TableName"), QStringLiteral("customers"));
  table.SetPropValue(QStringLiteral("Filter"), QStringLiteral("customer_id < 4"));
  table.SetPropValue(QStringLiteral("Active"), true);
  EXPECT_TRUE(table.GetPropValue(QStringLiteral("ACTIVE")).AsBoolean());
  EXPECT_EQ(table.GetPropValue(QStringLiteral("RecordCount")).AsInteger(), 3);
  EXPECT_EQ(table.GetPropValue(QStringLiteral("FieldCount")).AsInteger(), 7);
  EXPECT_FALSE(table.GetPropValue(QStringLiteral("IsEmpty")).AsBoolean());
  Variant answer;
  table.DoMethod(QStringLiteral("LAST"), Variant(), Variant(), Variant(), answer);
  table.DoMethod(QStringLiteral("GETINDEXPROPERTY"), QStringLiteral("Fields"),
                 QStringLiteral("customer_id"), Variant(), answer);
  EXPECT_EQ(answer.AsInteger(), 3);
  Variant missing;
  EXPECT_THROW(table.DoMethod(QStringLiteral("GETINDEXPROPERTY"), QStringLiteral("FIELDS"),
                              QStringLiteral("nope"), Variant(), missing),
               EDatabaseError);
  // Blank filter text is kept but filtering goes off.
  table.SetPropValue(QStringLiteral("Filter"), QStringLiteral("   "));
  EXPECT_EQ(table.GetPropValue(QStringLiteral("Filter")).AsString(), QStringLiteral("   "));
  EXPECT_FALSE(table.Table()->Filtered());
  EXPECT_EQ(table.GetPropValue(QStringLiteral("RecordCount")).AsInteger(), 500);
  // Setting the database name closes the table.
  table.SetPropValue(QStringLiteral("DatabaseName"), dbFile_);
  EXPECT_FALSE(table.Table()->Active());
  // Inspector lists: indexes and table names of the database, sorted, no system tables.
  table.SetPropValue(QStringLiteral("TableName"), QStringLiteral("orders"));
  table.DefineProperties();
  EXPECT_TRUE(table.FindPropRec(QStringLiteral("IndexName"))
                  ->ChoiceNames->IndexOf(QStringLiteral("orders_by_customer")) >= 0);
  TStrings& tables = *table.FindPropRec(QStringLiteral("TableName"))->ChoiceNames;
  QStringList names;
  for (int i = 0; i < tables.Count(); ++i) names << tables.Get(i);
  EXPECT_EQ(names.join(u',').toStdString(), "customers,order_lines,orders,products");
  EXPECT_EQ(tables.Get(0), QStringLiteral("customers"));
  EXPECT_EQ(table.FindPropRec(QStringLiteral("Fields"))->KindBits, 320);
  EXPECT_EQ(table.FindPropRec(QStringLiteral("EOF"))->KindBits, 0);
}

TEST_F(AdaptersTest, MasterSourceIsAPathAndTheLinkRestrictsTheDetail) {
  TjqBDETable master;
  master.SetPropValue(QStringLiteral("Name"), QStringLiteral("Cust"));
  master.SetPropValue(QStringLiteral("DatabaseName"), dbFile_);
  master.SetPropValue(QStringLiteral("TableName"), QStringLiteral("customers"));
  TjqBDETable detail;
  detail.SetPropValue(QStringLiteral("Name"), QStringLiteral("Ord"));
  detail.SetPropValue(QStringLiteral("DatabaseName"), dbFile_);
  detail.SetPropValue(QStringLiteral("TableName"), QStringLiteral("orders"));
  detail.SetPropValue(QStringLiteral("IndexName"), QStringLiteral("orders_by_customer"));
  detail.SetPropValue(QStringLiteral("MasterSource"), QStringLiteral("Cust"));
  detail.SetMasterFields(QStringLiteral("customer_id"));
  EXPECT_EQ(detail.GetPropValue(QStringLiteral("MasterSource")).AsString(), QStringLiteral("Cust"));
  EXPECT_EQ(detail.Table()->MasterSource(), master.DataSource());
  master.SetPropValue(QStringLiteral("Active"), true);
  detail.SetPropValue(QStringLiteral("Active"), true);
  const QStringList rows =
      Sqlite(QStringLiteral("SELECT count(*) FROM orders WHERE customer_id = 1"));
  EXPECT_EQ(QString::number(detail.Table()->RecordCount()), rows.value(0));
  // A path that names nothing, or the table itself, gives no link.
  detail.SetPropValue(QStringLiteral("MasterSource"), QStringLiteral("Nothing"));
  EXPECT_EQ(detail.Table()->MasterSource(), nullptr);
  detail.SetPropValue(QStringLiteral("MasterSource"), QStringLiteral("Ord"));
  EXPECT_EQ(detail.Table()->MasterSource(), nullptr);
  // The choices are every data set but the table's own, sorted.
  detail.DefineProperties();
  TStrings& choices = *detail.FindPropRec(QStringLiteral("MasterSource"))->ChoiceNames;
  EXPECT_GE(choices.IndexOf(QStringLiteral("Cust")), 0);
  EXPECT_LT(choices.IndexOf(QStringLiteral("Ord")), 0);
}

TEST_F(AdaptersTest, QuerySqlMethodsAndExecSql) {
  TjqBDEQuery query;
  query.SetPropValue(QStringLiteral("Name"), QStringLiteral("Q"));
  query.SetPropValue(QStringLiteral("DatabaseName"), dbFile_);
  query.SetPropValue(QStringLiteral("SQL"), QStringLiteral("SELECT name FROM products"));
  Variant answer;
  query.DoMethod(QStringLiteral("SQL.ADD"), QStringLiteral("'WHERE product_id < :n'"), Variant(),
                 Variant(), answer);
  EXPECT_EQ(query.GetPropValue(QStringLiteral("SQL.Count")).AsInteger(), 2);
  EXPECT_EQ(query.ParamCount(), 1);
  query.SetParamKind(0, 1);
  query.SetParamText(0, QStringLiteral("3"));
  query.SetParamType(0, ftInteger);
  jqDocMode = 1;
  query.SetPropValue(QStringLiteral("Active"), true);
  jqDocMode = 0;
  EXPECT_EQ(query.GetPropValue(QStringLiteral("RecordCount")).AsInteger(), 2);
  answer = Variant();
  query.DoMethod(QStringLiteral("GETINDEXPROPERTY"), QStringLiteral("SQL"), 1, Variant(), answer);
  EXPECT_EQ(answer.AsString(), QStringLiteral("WHERE product_id < :n"));
  // EXECSQL gives the parameters their values first.
  query.SetPropValue(QStringLiteral("Active"), false);
  query.SetPropValue(QStringLiteral("SQL"),
                     QStringLiteral("UPDATE orders SET status = status WHERE order_id = :n"));
  query.SetParamKind(0, 1);
  query.SetParamText(0, QStringLiteral("1001"));
  query.SetParamType(0, ftInteger);
  jqDocMode = 1;
  Variant none;
  query.DoMethod(QStringLiteral("EXECSQL"), Variant(), Variant(), Variant(), none);
  jqDocMode = 0;
  EXPECT_EQ(query.Query()->RowsAffected(), 1);
}

// Value-kind parameters get fixed values while designing and their expressions' values while a
// report is prepared; master-kind ones come from the master.
TEST_F(AdaptersTest, ParameterKindsAndDesignValues) {
  TjqBDEQuery query;
  query.SetPropValue(QStringLiteral("Name"), QStringLiteral("Q"));
  query.SetPropValue(QStringLiteral("DatabaseName"), dbFile_);
  query.SetPropValue(
      QStringLiteral("SQL"),
      QStringLiteral("SELECT order_id FROM orders WHERE order_id > :minid AND order_date >= :since "
                     "AND ship_time > :t"));
  const struct {
    TFieldType type;
    const char* design;
  } rows[] = {{ftInteger, "0"}, {ftDate, "01.01.00"}, {ftTime, "00:00"}};
  for (int i = 0; i < 3; ++i) {
    query.SetParamType(i, rows[i].type);
    query.SetParamKind(i, 1);
    EXPECT_EQ(query.ParamText(i), QString());
  }
  std::vector<QString> seen;
  query.Query()->AfterOpen = [&](TDataSet*) {
    for (int i = 0; i < 3; ++i) seen.push_back(query.Query()->Params().Items(i)->AsString());
  };
  query.Query()->Open();
  query.Query()->Close();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], QStringLiteral("0"));
  EXPECT_EQ(query.Query()->Params().Items(1)->AsDateTime(), EncodeDate(2000, 1, 1));
  EXPECT_EQ(query.Query()->Params().Items(2)->AsDateTime(), 0.0);
  // Switching to master drops the expression; back to value starts empty.
  query.SetParamText(0, QStringLiteral("1 + 1"));
  query.SetParamKind(0, 0);
  EXPECT_EQ(query.ParamExpressions->IndexOf(QStringLiteral("minid")), -1);
  EXPECT_EQ(query.ParamText(0), QString());
  query.SetParamText(0, QStringLiteral("ignored"));
  EXPECT_EQ(query.ParamText(0), QString());
  query.SetParamKind(0, 1);
  EXPECT_EQ(query.ParamText(0), QString());
}

// A failing expression leaves the object current with the expression in its memo; page and band
// come back.
TEST_F(AdaptersTest, FailingExpressionNamesTheObject) {
  NewReport();
  auto* query = Place<TjqBDEQuery>(0, QStringLiteral("Q"));
  query->SetPropValue(QStringLiteral("DatabaseName"), dbFile_);
  query->SetPropValue(QStringLiteral("SQL"),
                      QStringLiteral("SELECT * FROM orders WHERE order_id = :id"));
  query->SetParamKind(0, 1);
  query->SetParamText(0, QStringLiteral("1 +* ("));
  TjqPage* pageBefore = nullptr;
  jqCurPage = pageBefore;
  jqDocMode = 1;
  EXPECT_ANY_THROW(query->Query()->Open());
  jqDocMode = 0;
  EXPECT_EQ(jqCurView, query);
  EXPECT_EQ(jqCurPage, pageBefore);
  EXPECT_EQ(query->Memo.Text().trimmed(), QStringLiteral("1 +* ("));
  jqCurView = nullptr;
}

TEST_F(AdaptersTest, DatabaseProperties) {
  TjqBDEDatabase db;
  db.SetPropValue(QStringLiteral("Name"), QStringLiteral("Db"));
  db.SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("Mine"));
  db.SetPropValue(QStringLiteral("DriverName"), QStringLiteral("SQLITE"));
  Variant answer;
  db.DoMethod(QStringLiteral("PARAMS.ADD"), QStringLiteral("'DATABASE=") + dbFile_ + u'\'',
              Variant(), Variant(), answer);
  EXPECT_EQ(db.GetPropValue(QStringLiteral("Params.Count")).AsInteger(), 1);
  db.SetPropValue(QStringLiteral("Connected"), true);
  EXPECT_TRUE(db.GetPropValue(QStringLiteral("CONNECTED")).AsBoolean());
  // A table finds it by its database name.
  TjqBDETable table;
  table.SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("Mine"));
  table.SetPropValue(QStringLiteral("TableName"), QStringLiteral("products"));
  table.SetPropValue(QStringLiteral("Active"), true);
  EXPECT_EQ(table.GetPropValue(QStringLiteral("RecordCount")).AsInteger(), 200);
  table.SetPropValue(QStringLiteral("Active"), false);
  db.SetPropValue(QStringLiteral("Connected"), false);
  db.DefineProperties();
  EXPECT_EQ(db.FindPropRec(QStringLiteral("DriverName"))->ChoiceNames->Text().trimmed(),
            QStringLiteral("SQLITE"));
}

}  // namespace

}  // namespace quarnel::test
