#pragma once
// A master-detail report with a cross-tab over the sample database, built through the engine,
// for the tests that read every export back with the program or reader its users open it with
// and compare it with the prepared pages' own texts row by row.
#include <QDir>
#include <QFile>
#include <map>
#include <memory>
#include <vector>

#include "engine/tests/build/subreports/subreports_fixture.h"
#include "platform/ui/data_module.h"
#include "report_addins/addins_registration.h"
#include "report_addins/crosstab/cross_view.h"

namespace quarnel::test {

// Customers with their orders under them, then a cross-tab of order totals by customer and
// status.
inline const QString kCrossSql = QStringLiteral(
    "SELECT c.name AS name, o.status AS status, o.total AS total FROM orders o "
    "JOIN customers c ON c.customer_id = o.customer_id WHERE o.customer_id <= 4");

class ReadBackTest : public SubReportsTest {
 protected:
  ReadBackTest() {
    jqRegisterExportDriver();
    jqRegisterAddIns();
  }
  ~ReadBackTest() override { jqUnRegisterAddIns(); }

  void BuildMasterDetailWithCross() {
    TQuery* customers = AddQuery(QStringLiteral("Customers"), QStringLiteral("CustomersDS"),
             QStringLiteral("SELECT customer_id, name FROM customers WHERE customer_id <= 4 "
                            "ORDER BY customer_id"));
    TQuery* orders =
        AddQuery(QStringLiteral("Orders"), QStringLiteral("OrdersDS"),
                 QStringLiteral("SELECT order_id, order_date, total FROM orders WHERE "
                                "customer_id = :customer_id ORDER BY order_id"));
    LinkDetail(customers, orders);
    shop_ = std::make_unique<TDataModule>();
    shop_->SetName(QStringLiteral("Shop"));
    auto* sales = new TQuery(shop_.get());
    sales->SetName(QStringLiteral("Sales"));
    sales->SetDatabaseName(dbFile);
    sales->SetSQL(kCrossSql);

    TjqPage* page = AddPage();
    AddBand(page, btMasterData, QStringLiteral("Master1"), 20, 22, QStringLiteral("CustomersDS"));
    AddMemo(page, QStringLiteral("Customer"), 0, 20, 400, 22, QStringLiteral("[Customers.name]"));
    AddBand(page, btDetailData, QStringLiteral("Detail1"), 50, 18, QStringLiteral("OrdersDS"));
    AddMemo(page, QStringLiteral("OrderId"), 20, 50, 80, 18, QStringLiteral("[Orders.order_id]"));
    AddMemo(page, QStringLiteral("OrderDate"), 110, 50, 120, 18,
            QStringLiteral("[Orders.order_date]"));
    TjqMemoView* total = AddMemo(page, QStringLiteral("OrderTotal"), 240, 50, 120, 18,
                                 QStringLiteral("[Orders.total]"));
    total->Alignment = jqtaRight;
    total->FrameTyp = frAll;
    // The cross-tab on a page of its own after the list.
    TjqPage* second = AddPage();
    auto cross = std::make_unique<TjqCrossView>();
    cross->Name = QStringLiteral("Cross1");
    cross->SetBounds(0, 26, 348, 94);
    cross->Memo.SetText(QStringLiteral("Shop.Sales\r\nname+;\r\nstatus+;\r\ntotal+;\r\n"));
    second->Add(std::move(cross));
    ASSERT_TRUE(report->PrepareReport()) << LastMessage().toStdString();
  }

 private:
  std::unique_ptr<TDataModule> shop_;
};

}  // namespace quarnel::test
