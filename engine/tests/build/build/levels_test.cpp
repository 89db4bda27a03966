// Data levels and groups: master/detail equals a join, groups equal GROUP BY counts, headers
// and footers pair with their data bands, child bands follow their band.
#include "engine/tests/build/build/build_test_support.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"

namespace quarnel::test {
namespace {

class LevelsBuild : public BuildTest {};

TEST_F(LevelsBuild, MasterDetailEqualsTheJoin) {
  TQuery* customers = AddQuery(
      QStringLiteral("Customers"), QStringLiteral("CustomersDS"),
      QStringLiteral("SELECT customer_id, name FROM customers WHERE customer_id <= 40 ORDER BY "
                     "customer_id"));
  TQuery* orders = AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
                            QStringLiteral("SELECT order_id, status FROM orders WHERE "
                                           "customer_id = :customer_id ORDER BY order_id"));
  auto* source = new TDataSource(&owner);
  source->SetDataSet(customers);
  orders->SetDataSource(source);

  TjqPage* page = AddPage();
  AddBand(page, btMasterHeader, QStringLiteral("MasterHeader1"), 20, 20);
  AddMemo(page, QStringLiteral("MasterHead"), 20, 22, 200, 16, QStringLiteral("Клиенты"));
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 60, 20, QStringLiteral("CustomersDS"));
  AddMemo(page, QStringLiteral("Master"), 20, 62, 600, 16,
          QStringLiteral("[Customers.customer_id]|[Customers.name]"));
  AddBand(page, btDetailData, QStringLiteral("DetailData1"), 100, 16, QStringLiteral("OrdersDS"));
  AddMemo(page, QStringLiteral("Detail"), 40, 100, 600, 16,
          QStringLiteral("[Customers.customer_id]|[Orders.order_id]|[Orders.status]"));
  AddBand(page, btMasterFooter, QStringLiteral("MasterFooter1"), 140, 20);
  AddMemo(page, QStringLiteral("MasterFoot"), 20, 142, 200, 16, QStringLiteral("Конец"));

  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();
  EXPECT_EQ(Texts(items, QStringLiteral("Detail")),
            SqliteRows(dbFile, QStringLiteral("SELECT c.customer_id, o.order_id, o.status FROM "
                                              "customers c JOIN orders o ON o.customer_id = "
                                              "c.customer_id WHERE c.customer_id <= 40 ORDER BY "
                                              "c.customer_id, o.order_id")));
  // A master without details is not printed (no PrintIfSubsetEmpty).
  EXPECT_EQ(Texts(items, QStringLiteral("Master")),
            SqliteRows(dbFile, QStringLiteral("SELECT customer_id, name FROM customers c WHERE "
                                              "customer_id <= 40 AND EXISTS (SELECT 1 FROM orders "
                                              "o WHERE o.customer_id = c.customer_id) ORDER BY "
                                              "customer_id")));
  // Every master line comes right before its details, the header first, the footer last.
  QStringList sequence;
  for (const Printed& p : items)
    if (p.name != QStringLiteral("Detail")) sequence << p.name;
  ASSERT_GE(sequence.size(), 3);
  EXPECT_EQ(sequence.first(), QStringLiteral("MasterHead"));
  EXPECT_EQ(sequence.last(), QStringLiteral("MasterFoot"));
  EXPECT_EQ(sequence.count(QStringLiteral("MasterHead")), 1);
}

TEST_F(LevelsBuild, PrintIfSubsetEmptyKeepsMastersWithoutDetails) {
  TQuery* customers =
      AddQuery(QStringLiteral("Customers"), QStringLiteral("CustomersDS"),
               QStringLiteral("SELECT customer_id FROM customers WHERE customer_id <= 40 ORDER BY "
                              "customer_id"));
  TQuery* orders = AddQuery(
      QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
      QStringLiteral("SELECT order_id FROM orders WHERE customer_id = :customer_id ORDER BY 1"));
  auto* source = new TDataSource(&owner);
  source->SetDataSet(customers);
  orders->SetDataSource(source);
  TjqPage* page = AddPage();
  TjqBandView* master = AddBand(page, btMasterData, QStringLiteral("MasterData1"), 60, 20,
                                QStringLiteral("CustomersDS"));
  master->Flags = bfPrintIfSubsetEmpty;
  AddMemo(page, QStringLiteral("Master"), 20, 62, 600, 16,
          QStringLiteral("[Customers.customer_id] [LINE#]"));
  AddBand(page, btDetailData, QStringLiteral("DetailData1"), 100, 16, QStringLiteral("OrdersDS"));
  AddMemo(page, QStringLiteral("Detail"), 40, 100, 600, 16, QStringLiteral("[Orders.order_id]"));
  ASSERT_TRUE(report->PrepareReport());
  QStringList expected;
  int n = 1;
  for (const QString& id : SqliteRows(dbFile, QStringLiteral("SELECT customer_id FROM customers "
                                                             "WHERE customer_id <= 40 ORDER BY 1")))
    expected << id + QStringLiteral(" ") + QString::number(n++);
  EXPECT_EQ(Texts(Decode(), QStringLiteral("Master")), expected);
}

TEST_F(LevelsBuild, GroupsEqualGroupByCounts) {
  const QString sql = QStringLiteral(
      "SELECT order_id, status FROM orders WHERE order_id < 1300 ORDER BY status, order_id");
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"), sql);
  TjqPage* page = AddPage();
  TjqBandView* group = AddBand(page, btGroupHeader, QStringLiteral("GroupHeader1"), 20, 20);
  group->FormatStr = QStringLiteral("[Q.status]");
  AddMemo(page, QStringLiteral("GroupHead"), 20, 22, 300, 16, QStringLiteral("[Q.status]"));
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 60, 16, QStringLiteral("DS"));
  AddMemo(page, QStringLiteral("Row"), 40, 60, 300, 16, QStringLiteral("[Q.order_id] [LINE#]"));
  AddBand(page, btGroupFooter, QStringLiteral("GroupFooter1"), 100, 20);
  // The footer sees the last record of its group.
  AddMemo(page, QStringLiteral("GroupFoot"), 20, 102, 300, 16,
          QStringLiteral("[Q.status]|[MasterData1.EOF]"));

  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();
  QStringList groups;
  QString current;
  int count = 0;
  int expectedLine = 0;
  for (const Printed& p : items) {
    if (p.name == QStringLiteral("GroupHead")) {
      current = p.text;
      count = 0;
      expectedLine = 1;
    } else if (p.name == QStringLiteral("Row")) {
      ++count;
      EXPECT_TRUE(p.text.endsWith(QStringLiteral(" ") + QString::number(expectedLine++)))
          << p.text.toStdString();
    } else if (p.name == QStringLiteral("GroupFoot")) {
      EXPECT_TRUE(p.text.startsWith(current + QStringLiteral("|"))) << p.text.toStdString();
      groups << current + QStringLiteral("|") + QString::number(count);
    }
  }
  EXPECT_EQ(groups, SqliteRows(dbFile, QStringLiteral("SELECT status, count(*) FROM orders WHERE "
                                                      "order_id < 1300 GROUP BY status ORDER BY "
                                                      "status")));
  QStringList rows;
  for (const QString& r : Texts(items, QStringLiteral("Row"))) rows << r.section(u' ', 0, 0);
  QStringList ids;
  for (const QString& r : SqliteRows(dbFile, sql)) ids << r.section(u'|', 0, 0);
  EXPECT_EQ(rows, ids);
}

TEST_F(LevelsBuild, ChildBandFollowsEveryRecord) {
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
           QStringLiteral("SELECT product_id, name FROM products WHERE product_id <= 5"));
  TjqPage* page = AddPage();
  TjqBandView* data =
      AddBand(page, btMasterData, QStringLiteral("MasterData1"), 60, 16, QStringLiteral("DS"));
  data->ChildBand = QStringLiteral("Child1");
  AddMemo(page, QStringLiteral("Row"), 20, 60, 300, 16, QStringLiteral("[Q.product_id]"));
  AddBand(page, btChild, QStringLiteral("Child1"), 100, 12);
  AddMemo(page, QStringLiteral("Under"), 40, 100, 300, 12, QStringLiteral("[Q.name]"));
  ASSERT_TRUE(report->PrepareReport());
  const std::vector<Printed> items = Decode();
  const QStringList names = SqliteRows(
      dbFile, QStringLiteral("SELECT name FROM products WHERE product_id <= 5 ORDER BY rowid"));
  ASSERT_EQ(items.size(), 10u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[2 * i], (Printed{0, "Row", 20, 20 + 28 * i, 300, 16, QString::number(i + 1)}));
    EXPECT_EQ(items[2 * i + 1], (Printed{0, "Under", 40, 36 + 28 * i, 300, 12, names[i]}));
  }
}

}  // namespace
}  // namespace quarnel::test
