// A report whose dialog page asks for a customer before its query runs: saved, loaded into a
// fresh engine and built while real key and mouse events drive the page's window.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "components/date_edit.h"
#include "components/date_util.h"
#include "platform/rtl/datetime.h"
#include "report_data/dialog_controls/controls.h"
#include "report_data/dialog_controls/db_lookup_control.h"
#include "report_data/tests/bde/bde_fixture.h"
#include "report_data/tests/prepared_texts.h"

namespace quarnel::test {
namespace {

class DialogPage : public BdeTest {
 protected:
  DialogPage() {
    jqRegisterDialogControls();
    jqRegisterDBLookupControl();
  }
  ~DialogPage() override {
    report_.reset();
    jqUnRegisterDBLookupControl();
    jqUnRegisterDialogControls();
  }

  template <class Control>
  Control* PlaceControl(int page, const QString& name, int left, int top) {
    auto* control = Place<Control>(page, name);
    control->SetBounds(left, top, control->Width, control->Height);
    return control;
  }

  // parameterSource names the control whose Text the query's customer parameter takes.
  void MakeReport(const QString& parameterSource) {
    NewReport();
    const int dialog = AddDialogPage();
    Page(dialog).FormWidth = 400;
    Page(dialog).FormHeight = 250;
    PlaceDatabase(dialog);
    auto* customers = Place<TjqBDETable>(dialog, QStringLiteral("Table1"));
    customers->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("ReportDB"));
    customers->SetPropValue(QStringLiteral("TableName"), QStringLiteral("customers"));
    customers->SetPropValue(QStringLiteral("Filter"), QStringLiteral("customer_id <= 5"));
    auto* orders = Place<TjqBDEQuery>(dialog, QStringLiteral("Query1"));
    orders->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("ReportDB"));
    orders->SetPropValue(QStringLiteral("SQL"),
                         QStringLiteral("SELECT order_id FROM orders WHERE customer_id = :cust "
                                        "ORDER BY order_id"));
    orders->SetParamType(0, ftInteger);
    orders->SetParamKind(0, 1);
    orders->SetParamText(0, parameterSource + QStringLiteral(".Text"));
    auto* broken = Place<TjqBDEQuery>(dialog, QStringLiteral("Query2"));
    broken->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("ReportDB"));
    broken->SetPropValue(QStringLiteral("SQL"), QStringLiteral("SELECT * FROM no_such_table"));

    PlaceControl<TjqLabelControl>(dialog, QStringLiteral("Label1"), 10, 10)
        ->SetPropValue(QStringLiteral("CAPTION"), QStringLiteral("Заказчик"));
    auto* lookup =
        PlaceControl<TjqDBLookupControl>(dialog, QStringLiteral("DBLookupComboBox1"), 10, 30);
    lookup->SetPropValue(QStringLiteral("LISTSOURCE"), QStringLiteral("Table1"));
    lookup->SetPropValue(QStringLiteral("KEYFIELD"), QStringLiteral("customer_id"));
    lookup->SetPropValue(QStringLiteral("LISTFIELD"), QStringLiteral("name"));
    PlaceControl<TjqEditControl>(dialog, QStringLiteral("Edit1"), 10, 60)
        ->SetPropValue(QStringLiteral("TEXT"), QString());
    PlaceControl<TjqButtonControl>(dialog, QStringLiteral("Button1"), 10, 100)
        ->SetPropValue(QStringLiteral("MODALRESULT"), 1);
    PlaceControl<TjqButtonControl>(dialog, QStringLiteral("Button2"), 100, 100)
        ->SetPropValue(QStringLiteral("MODALRESULT"), 2);
    auto* failing = PlaceControl<TjqButtonControl>(dialog, QStringLiteral("Button3"), 200, 100);
    failing->Script.SetText(QStringLiteral("Query2.Active := True"));
    // The list shows records only while its data set is open.
    Page(dialog).Script.SetText(QStringLiteral("Table1.Active := True"));

    auto band = std::make_unique<TjqBandView>();
    band->Name = QStringLiteral("Band1");
    band->SetBandType(btMasterData);
    band->SetBounds(0, 20, 700, 20);
    band->FormatStr = QStringLiteral("DialogForm._Query1");
    Page(0).Add(std::move(band));
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = QStringLiteral("Memo1");
    memo->SetBounds(10, 22, 300, 16);
    memo->Memo.Add(QStringLiteral("O:[DialogForm.Query1.\"order_id\"]"));
    Page(0).Add(std::move(memo));
  }

  QWidget* Widget(const QString& name) {
    auto* control = dynamic_cast<TjqControl*>(report_->FindObject(name));
    return control ? control->PlatformControl : nullptr;
  }

  QStringList PreparedTexts() {
    return PreparedMemoTexts(*report_);
  }

  QStringList ExpectedOrders(const QString& customer) {
    QStringList texts;
    for (const QString& o : Sqlite(QStringLiteral("SELECT order_id FROM orders WHERE "
                                                  "customer_id = %1 ORDER BY order_id")
                                       .arg(customer)))
      texts << QStringLiteral("O:") + o;
    return texts;
  }

  // Saves the report and loads it into a fresh report object.
  void Reload() {
    const QByteArray bytes = SaveForm();
    ASSERT_TRUE(LoadForm(bytes)) << jqLoadErrorMessage.toStdString();
  }

  // Runs the build; act is called once the page's window is up.
  bool BuildWith(const std::function<void(TForm& form)>& act) {
    bool acted = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
      if (!form || acted) return;
      acted = true;
      act(*form);
    });
    timer.start(20);
    const bool built = report_->PrepareReport();
    EXPECT_TRUE(acted);
    return built;
  }
};

TEST_F(DialogPage, ChosenCustomerFeedsTheQuery) {
  MakeReport(QStringLiteral("DBLookupComboBox1"));
  Reload();
  QString chosen;
  Variant typed;
  ASSERT_TRUE(BuildWith([&](TForm&) {
    auto* box = qobject_cast<QComboBox*>(Widget(QStringLiteral("DBLookupComboBox1")));
    ASSERT_NE(box, nullptr);
    ASSERT_GE(box->count(), 3);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    chosen = report_->FindObject(QStringLiteral("DBLookupComboBox1"))
                 ->GetPropValue(QStringLiteral("TEXT"))
                 .AsString();
    QTest::keyClicks(Widget(QStringLiteral("Edit1")), QStringLiteral("note 7"));
    typed = report_->FindObject(QStringLiteral("Edit1"))->GetPropValue(QStringLiteral("TEXT"));
    QTest::mouseClick(Widget(QStringLiteral("Button1")), Qt::LeftButton);
  }));
  ASSERT_FALSE(chosen.isEmpty());
  EXPECT_EQ(chosen, Sqlite(QStringLiteral("SELECT customer_id FROM customers WHERE customer_id "
                                          "<= 5 ORDER BY customer_id LIMIT 1 OFFSET 2"))
                        .value(0));
  EXPECT_EQ(typed, Variant(QStringLiteral("note 7")));
  const QStringList expected = ExpectedOrders(chosen);
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(PreparedTexts(), expected);
}

TEST_F(DialogPage, TypedValueFeedsTheQuery) {
  MakeReport(QStringLiteral("Edit1"));
  Reload();
  ASSERT_TRUE(BuildWith([&](TForm&) {
    QTest::keyClicks(Widget(QStringLiteral("Edit1")), QStringLiteral("4"));
    // Enter clicks the default button.
    QTest::keyClick(Widget(QStringLiteral("Edit1")), Qt::Key_Return);
  }));
  EXPECT_EQ(PreparedTexts(), ExpectedOrders(QStringLiteral("4")));
}

TEST_F(DialogPage, CancelEndsTheBuildWithoutPages) {
  MakeReport(QStringLiteral("Edit1"));
  Reload();
  EXPECT_FALSE(BuildWith(
      [&](TForm&) { QTest::mouseClick(Widget(QStringLiteral("Button2")), Qt::LeftButton); }));
  EXPECT_EQ(report_->PreparedPages->Count(), 0);
}

TEST_F(DialogPage, AFailingScriptIsShownAndTheWindowStays) {
  MakeReport(QStringLiteral("Edit1"));
  Reload();
  ui_.Queue(TUiAnswer::Button(1));
  bool stillShown = false;
  BuildWith([&](TForm& form) {
    QTest::mouseClick(Widget(QStringLiteral("Button3")), Qt::LeftButton);
    stillShown = form.isVisible();
    QTest::keyClick(&form, Qt::Key_Escape);
  });
  EXPECT_TRUE(stillShown);
  int messages = 0;
  for (const TUiCall& call : ui_.Calls())
    if (call.Kind == ucMessageBox || call.Kind == ucMessageDlg) ++messages;
  EXPECT_EQ(messages, 1);
}

// A date edit left empty prints nothing through [DateEdit1.Date], and a filled one its date.
TEST_F(DialogPage, AnEmptyDateEditPrintsNothing) {
  const struct {
    TDateTime date;
    const char* printed;
  } rows[] = {{EmptyDate, ""}, {EncodeDate(2024, 6, 1), "01.06.2024"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.printed);
    MakeReport(QStringLiteral("Edit1"));
    PlaceControl<TjqDateEditControl>(report_->Pages->Count() - 1, QStringLiteral("DateEdit1"), 10,
                                     130);
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = QStringLiteral("Memo2");
    memo->SetBounds(320, 22, 300, 16);
    memo->Memo.Add(QStringLiteral("D:<[DateEdit1.Date]>"));
    Page(0).Add(std::move(memo));
    Reload();
    ASSERT_TRUE(BuildWith([&](TForm&) {
      auto* edit =
          dynamic_cast<TjqDateEditControl*>(report_->FindObject(QStringLiteral("DateEdit1")));
      if (edit) edit->DateEdit->SetDate(row.date);
      QTest::keyClicks(Widget(QStringLiteral("Edit1")), QStringLiteral("4"));
      QTest::keyClick(Widget(QStringLiteral("Edit1")), Qt::Key_Return);
    }));
    QStringList dates;
    for (const QString& text : PreparedTexts())
      if (text.startsWith(u"D:")) dates << text;
    ASSERT_FALSE(dates.isEmpty());
    for (const QString& date : dates)
      EXPECT_EQ(date, QStringLiteral("D:<%1>").arg(QLatin1String(row.printed)));
  }
}

}  // namespace
}  // namespace quarnel::test
