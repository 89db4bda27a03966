// A report whose dialog page asks for a customer before its query runs: saved, loaded into a
// fresh engine and built while real key and mouse events drive the page's window. The lookup
// list over a query runs over a database made by sqlite3, read through the BDE-style and the
// ODBC families.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "components/date_edit.h"
#include "engine/build/progress_form.h"
#include "engine/model/scoped_value.h"
#include "components/date_util.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "report_data/ado/ado_adapters.h"
#include "report_data/dialog_controls/controls.h"
#include "report_data/dialog_controls/db_lookup_control.h"
#include "report_data/tests/bde/bde_fixture.h"
#include "report_data/tests/prepared_texts.h"
#include "tests/common/odbc_config.h"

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

    AddDataBand(QStringLiteral("Query1"), QStringLiteral("O:[DialogForm.Query1.\"order_id\"]"));
  }

  // A master data band over the query, printing one memo.
  void AddDataBand(const QString& query, const QString& text) {
    auto band = std::make_unique<TjqBandView>();
    band->Name = QStringLiteral("Band1");
    band->SetBandType(btMasterData);
    band->SetBounds(0, 20, 700, 20);
    band->FormatStr = QStringLiteral("DialogForm._") + query;
    Page(0).Add(std::move(band));
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = QStringLiteral("Memo1");
    memo->SetBounds(10, 22, 300, 16);
    memo->Memo.Add(text);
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

// A decimal typed with the user's comma is the same number on every build of one run, after
// the report went through its file.
TEST_F(DialogPage, ADecimalTypedWithACommaFindsItsRowsOnEveryBuild) {
  MakeReport(QStringLiteral("Edit1"));
  auto* query = dynamic_cast<TjqBDEQuery*>(report_->FindObject(QStringLiteral("Query1")));
  ASSERT_NE(query, nullptr);
  query->SetPropValue(QStringLiteral("SQL"),
                      QStringLiteral("SELECT order_id FROM orders WHERE total = :total "
                                     "ORDER BY order_id"));
  query->SetParamType(0, ftFMTBcd);
  query->SetParamKind(0, 1);
  query->SetParamText(0, QStringLiteral("Edit1.Text"));
  Reload();
  const QStringList sqlite =
      Sqlite(QStringLiteral("SELECT order_id FROM orders WHERE total = 1047.84 ORDER BY order_id"));
  ASSERT_FALSE(sqlite.isEmpty());
  QStringList expected;
  for (const QString& o : sqlite) expected << QStringLiteral("O:") + o;
  for (int build = 1; build <= 2; ++build) {
    SCOPED_TRACE(build);
    ASSERT_TRUE(BuildWith([&](TForm&) {
      QTest::keyClicks(Widget(QStringLiteral("Edit1")), QStringLiteral("1047,84"));
      QTest::keyClick(Widget(QStringLiteral("Edit1")), Qt::Key_Return);
    })) << jqLoadErrorMessage.toStdString();
    EXPECT_EQ(PreparedTexts(), expected);
  }
}

TEST_F(DialogPage, CancelEndsTheBuildWithoutPages) {
  MakeReport(QStringLiteral("Edit1"));
  Reload();
  EXPECT_FALSE(BuildWith(
      [&](TForm&) { QTest::mouseClick(Widget(QStringLiteral("Button2")), Qt::LeftButton); }));
  EXPECT_EQ(report_->PreparedPages->Count(), 0);
}

// A failing OnClick script ends the build, whether its button closes the page or not: the page
// closes as Cancel closes it, nothing is built over what the script left half done, and the
// error is told once, naming the button.
TEST_F(DialogPage, AFailingButtonScriptIsToldOnceAndEndsTheBuild) {
  for (const char* name : {"Button3", "Button1"}) {
    SCOPED_TRACE(name);
    const QString button = QString::fromLatin1(name);
    MakeReport(QStringLiteral("Edit1"));
    report_->FindObject(button)->Script.SetText(QStringLiteral("Query2.Active := True"));
    Reload();
    const size_t before = ui_.Calls().size();
    ui_.Queue(TUiAnswer::Button(1));
    EXPECT_FALSE(
        BuildWith([&](TForm&) { QTest::mouseClick(Widget(button), Qt::LeftButton); }));
    EXPECT_EQ(report_->PreparedPages->Count(), 0);
    QStringList told;
    for (size_t i = before; i < ui_.Calls().size(); ++i)
      if (ui_.Calls()[i].Kind == ucMessageBox || ui_.Calls()[i].Kind == ucMessageDlg)
        told << ui_.Calls()[i].Text;
    ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("Объект: ") + button)) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("no_such_table"))) << told[0].toStdString();
  }
}

// An endless loop in a button's OnClick, of any kind, stops at Отмена of the progress window,
// which comes up over the page while the script runs: the page closes, nothing is built or
// told.
TEST_F(DialogPage, AnEndlessLoopInAButtonStopsAtCancel) {
  // The program's progress window, which these tests' engine starts without.
  TjqProgressForm window;
  const TjqScopedValue<TForm*> installed(jqProgressForm, &window);
  TjqProgressForm* progress = jqProgress();
  ASSERT_EQ(progress, &window);
  for (const char* loop : {"while 1 do x := 1", "while 1 do ShowBand('Band1')",
                           "while 1 do NewPage", "while 1 do CurY := 5"}) {
    SCOPED_TRACE(loop);
    MakeReport(QStringLiteral("Edit1"));
    report_->FindObject(QStringLiteral("Button1"))->Script.SetText(QString::fromUtf8(loop));
    Reload();
    const size_t before = ui_.Calls().size();
    bool clicked = false, cancelled = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      if (!clicked || cancelled || !progress->isVisible()) return;
      cancelled = true;
      QTest::mouseClick(progress->Button1, Qt::LeftButton);
    });
    user.start(10);
    QElapsedTimer clock;
    EXPECT_FALSE(BuildWith([&](TForm&) {
      clicked = true;
      clock.start();
      QTest::mouseClick(Widget(QStringLiteral("Button1")), Qt::LeftButton);
    }));
    EXPECT_TRUE(cancelled);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(report_->PreparedPages->Count(), 0);
    EXPECT_EQ(ui_.Calls().size(), before);
  }
}

// A field of the dialog page's query is written as the help shows it, with or without the
// form's name; a data set the report lacks is named in the refusal together with how a field is
// written and which data sets there are.
TEST_F(DialogPage, FieldReferencesNameTheQueryWithOrWithoutItsForm) {
  const struct {
    const char* text;
    const char* unknown;  // the data set the refusal names; none when the report builds
  } cases[] = {
      {"O:[Query1.\"order_id\"]", nullptr},
      {"O:[DialogForm.Query1.\"order_id\"]", nullptr},
      {"O:[Query9.\"order_id\"]", "Query9"},
      {"O:[DialogForm.Query9.\"order_id\"]", "DialogForm.Query9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MakeReport(QStringLiteral("Edit1"));
    auto* memo = dynamic_cast<TjqMemoView*>(report_->FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr);
    memo->Memo.SetText(QString::fromUtf8(c.text));
    Reload();
    const size_t before = ui_.Calls().size();
    const bool built = BuildWith([&](TForm&) {
      QTest::keyClicks(Widget(QStringLiteral("Edit1")), QStringLiteral("4"));
      QTest::keyClick(Widget(QStringLiteral("Edit1")), Qt::Key_Return);
    });
    if (!c.unknown) {
      EXPECT_TRUE(built) << jqLoadErrorMessage.toStdString();
      EXPECT_EQ(PreparedTexts(), ExpectedOrders(QStringLiteral("4")));
      continue;
    }
    EXPECT_FALSE(built);
    QString message;
    for (size_t i = before; i < ui_.Calls().size(); ++i) message += ui_.Calls()[i].Text + u'|';
    EXPECT_TRUE(message.contains(
        QStringLiteral("Набор данных \"%1\" не найден").arg(QString::fromUtf8(c.unknown))))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("[Набор.\"поле\"]"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("DialogForm.Query1, DialogForm.Query2")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("[DialogForm.Query1.\"order_id\"]")))
        << message.toStdString();
  }
}


enum class Family { Bde, Odbc };

// A lookup list over a query of people and a second query of their tasks that takes the chosen
// person's key, in a database that sqlite3 makes.
class LookupPage : public DialogPage {
 protected:
  LookupPage() {
    // A fresh drop-down list ignores a release for the double-click interval: a short one
    // keeps each choice from waiting the desktop's.
    QApplication::setDoubleClickInterval(60);
    jqRegisterADOAdapters();
    peopleFile_ = QDir(scratchDir()).filePath(QStringLiteral("people.db"));
    Sqlite(QStringLiteral(
               "CREATE TABLE people (person_id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
               "INSERT INTO people VALUES (4, 'Ярослава Ёлкина'), (9, 'Bob'), (2, 'Ann'),"
               " (7, 'Zoë'), (5, 'Пётр');"
               "CREATE TABLE tasks (task_id INTEGER PRIMARY KEY, person_id INTEGER, title TEXT);"
               "INSERT INTO tasks VALUES (1, 4, 'read'), (2, 9, 'write'), (3, 4, 'sort'),"
               " (4, 7, 'file'), (5, 2, 'mend'), (6, 4, 'pack');"),
           peopleFile_);
  }
  ~LookupPage() override {
    report_.reset();
    jqUnRegisterADOAdapters();
    QApplication::setDoubleClickInterval(doubleClick_);
  }

  // The rows sqlite3 prints for a query on the people file.
  QStringList People(const QString& sql) { return Sqlite(sql, peopleFile_); }

  template <class Query>
  Query* PlaceQuery(int dialog, const QString& name, const QString& databaseProperty,
                    const QString& sql) {
    auto* query = Place<Query>(dialog, name);
    query->SetPropValue(databaseProperty, QStringLiteral("PeopleDB"));
    query->SetPropValue(QStringLiteral("SQL"), sql);
    return query;
  }

  // Query1 lists the people, Query2 the tasks of the person chosen in DBLookupComboBox1; Button1
  // is OK, Button2 Cancel and Button3 runs buttonScript.
  void MakeReport(Family family, const QString& keyField, const QString& listField,
                  bool openInDesigner, const QString& pageScript, const QString& buttonScript) {
    NewReport();
    const int dialog = AddDialogPage();
    Page(dialog).FormWidth = 400;
    Page(dialog).FormHeight = 250;
    const QString people = QStringLiteral("SELECT person_id, name FROM people ORDER BY name");
    const QString tasks = QStringLiteral(
        "SELECT title FROM tasks WHERE person_id = :person ORDER BY task_id");
    TjqView* list = nullptr;
    TjqQueryParams* params = nullptr;
    if (family == Family::Bde) {
      auto* db = Place<TjqBDEDatabase>(dialog, QStringLiteral("Database1"));
      db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("PeopleDB"));
      db->SetPropValue(QStringLiteral("DriverName"), QStringLiteral("SQLITE"));
      db->SetPropValue(QStringLiteral("Params"), QStringLiteral("DATABASE=") + peopleFile_);
      list = PlaceQuery<TjqBDEQuery>(dialog, QStringLiteral("Query1"),
                                     QStringLiteral("DatabaseName"), people);
      params = PlaceQuery<TjqBDEQuery>(dialog, QStringLiteral("Query2"),
                                       QStringLiteral("DatabaseName"), tasks);
    } else {
      static test::OdbcConfig odbc;
      auto* db = Place<TjqADODatabase>(dialog, QStringLiteral("PeopleDB"));
      db->SetPropValue(QStringLiteral("DatabaseName"),
                       QStringLiteral("DRIVER={%1};Database=%2")
                           .arg(QLatin1String(OdbcConfig::kSQLiteDriver), peopleFile_));
      db->SetPropValue(QStringLiteral("LoginPrompt"), false);
      list = PlaceQuery<TjqADOQuery>(dialog, QStringLiteral("Query1"),
                                     QStringLiteral("Database"), people);
      params = PlaceQuery<TjqADOQuery>(dialog, QStringLiteral("Query2"),
                                       QStringLiteral("Database"), tasks);
    }
    params->SetParamType(0, ftInteger);
    params->SetParamKind(0, 1);
    params->SetParamText(0, QStringLiteral("DBLookupComboBox1.Text"));

    auto* lookup =
        PlaceControl<TjqDBLookupControl>(dialog, QStringLiteral("DBLookupComboBox1"), 10, 30);
    lookup->SetPropValue(QStringLiteral("LISTSOURCE"), QStringLiteral("Query1"));
    lookup->SetPropValue(QStringLiteral("KEYFIELD"), keyField);
    lookup->SetPropValue(QStringLiteral("LISTFIELD"), listField);
    PlaceControl<TjqButtonControl>(dialog, QStringLiteral("Button1"), 10, 100)
        ->SetPropValue(QStringLiteral("MODALRESULT"), 1);
    PlaceControl<TjqButtonControl>(dialog, QStringLiteral("Button2"), 100, 100)
        ->SetPropValue(QStringLiteral("MODALRESULT"), 2);
    PlaceControl<TjqButtonControl>(dialog, QStringLiteral("Button3"), 200, 100)
        ->Script.SetText(buttonScript);
    Page(dialog).Script.SetText(pageScript);
    // What the designer's Active switch does; a list field the query lacks is refused there.
    if (openInDesigner) {
      try {
        list->SetPropValue(QStringLiteral("Active"), true);
      } catch (const EDatabaseError&) {
      }
    }

    AddDataBand(QStringLiteral("Query2"), QStringLiteral("T:[DialogForm.Query2.\"title\"]"));
  }

  QComboBox* Box() { return qobject_cast<QComboBox*>(Widget(QStringLiteral("DBLookupComboBox1"))); }

  // Opens the drop-down list with the mouse and gives its lines.
  QStringList OpenList() {
    QComboBox* box = Box();
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* view = box->view();
    EXPECT_TRUE(view->isVisible());
    QStringList lines;
    for (int row = 0; row < view->model()->rowCount(); ++row)
      lines << view->model()->index(row, 0).data().toString();
    return lines;
  }

  // Clicks the line of the open list that shows text, after the pause in which a fresh list
  // ignores a release (the end of the click that opened it).
  void Choose(const QString& text) {
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QAbstractItemView* view = Box()->view();
    const QModelIndexList found =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, text, 1,
                             Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    const QPoint at = view->visualRect(found[0]).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  }

  QString peopleFile_;
  const int doubleClick_ = QApplication::doubleClickInterval();
};

TEST_F(LookupPage, TheListHoldsTheQueryRowsAndTheChosenKeyReachesTheReport) {
  const QString reopenOthers = QStringLiteral(
      "begin Query1.Close; Query1.Filter := 'person_id <> 9'; Query1.Open end");
  struct Case {
    const char* name;
    Family family;
    bool openInDesigner;
    QString pageScript;
    QString buttonScript;  // clicked before the list is opened
    QString listed;        // the condition of the people listed
  };
  const Case cases[] = {
      {"closed until the page shows", Family::Bde, false, {}, {}, QStringLiteral("1")},
      {"opened by the page script", Family::Bde, false, QStringLiteral("Query1.Active := True"),
       {}, QStringLiteral("1")},
      {"open since the report loaded", Family::Bde, true, {}, {}, QStringLiteral("1")},
      {"reopened by the page script", Family::Bde, true,
       QStringLiteral("begin Query1.Close; Query1.Open end"), {}, QStringLiteral("1")},
      {"reopened with fewer rows while the page shows", Family::Bde, false, {}, reopenOthers,
       QStringLiteral("person_id <> 9")},
      {"ODBC, closed until the page shows", Family::Odbc, false, {}, {}, QStringLiteral("1")},
      {"ODBC, reopened with fewer rows while the page shows", Family::Odbc, true, {},
       reopenOthers, QStringLiteral("person_id <> 9")},
  };
  const QString person = QStringLiteral("Ярослава Ёлкина");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeReport(c.family, QStringLiteral("person_id"), QStringLiteral("name"), c.openInDesigner,
               c.pageScript, c.buttonScript);
    Reload();
    QStringList listed;
    Variant chosen;
    const bool built = BuildWith([&](TForm&) {
      if (!c.buttonScript.isEmpty())
        QTest::mouseClick(Widget(QStringLiteral("Button3")), Qt::LeftButton);
      listed = OpenList();
      Choose(person);
      chosen = report_->FindObject(QStringLiteral("DBLookupComboBox1"))
                   ->GetPropValue(QStringLiteral("TEXT"));
      QTest::mouseClick(Widget(QStringLiteral("Button1")), Qt::LeftButton);
    });
    EXPECT_TRUE(built);
    EXPECT_EQ(listed, People(QStringLiteral("SELECT name FROM people WHERE %1 ORDER BY name")
                                 .arg(c.listed)));
    const QString key = chosen.IsNull() ? QString() : chosen.AsString();
    EXPECT_EQ(key,
              People(QStringLiteral("SELECT person_id FROM people WHERE name = '%1'").arg(person))
                  .value(0));
    QStringList tasks;
    for (const QString& title :
         People(QStringLiteral("SELECT title FROM tasks WHERE person_id = '%1' ORDER BY task_id")
                    .arg(key)))
      tasks << QStringLiteral("T:") + title;
    EXPECT_EQ(PreparedTexts(), tasks);
    EXPECT_TRUE(ui_.Calls().empty());
  }
}

TEST_F(LookupPage, AKeyThePageScriptGivesIsChosenOnceTheQueryOpens) {
  MakeReport(Family::Bde, QStringLiteral("person_id"), QStringLiteral("name"), false,
             QStringLiteral("DBLookupComboBox1.Text := 7"), {});
  Reload();
  QString shown;
  EXPECT_TRUE(BuildWith([&](TForm&) {
    shown = Box()->currentText();
    QTest::keyClick(Box(), Qt::Key_Return);
  }));
  EXPECT_EQ(shown, People(QStringLiteral("SELECT name FROM people WHERE person_id = 7")).value(0));
  QStringList tasks;
  for (const QString& title :
       People(QStringLiteral("SELECT title FROM tasks WHERE person_id = 7 ORDER BY task_id")))
    tasks << QStringLiteral("T:") + title;
  EXPECT_EQ(PreparedTexts(), tasks);
}

TEST_F(LookupPage, DrawingTheDesignedPageOpensNoQuery) {
  MakeReport(Family::Bde, QStringLiteral("person_id"), QStringLiteral("name"), false, {}, {});
  auto* lookup =
      dynamic_cast<TjqDBLookupControl*>(report_->FindObject(QStringLiteral("DBLookupComboBox1")));
  TjqObject* query = report_->FindObject(QStringLiteral("Query1"));
  QImage image(400, 250, QImage::Format_RGB32);
  TImageCanvas canvas(&image);
  // Also while a build runs: the designer may draw its page then.
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    jqDocMode = mode;
    // Drawing renders the box where it rests, on no page's window.
    lookup->Draw(&canvas);
    EXPECT_TRUE(lookup->Parked());
    EXPECT_FALSE(lookup->LookupBox->isVisible());
    EXPECT_FALSE(query->GetPropValue(QStringLiteral("Active")).AsBoolean());
  }
  jqDocMode = 0;
}

TEST_F(LookupPage, AFieldTheQueryLacksIsShownOnceAndThePageStays) {
  struct Case {
    const char* name;
    QString keyField;
    QString listField;
    bool openInDesigner;
    QString missing;
  };
  const Case cases[] = {
      {"list field", QStringLiteral("person_id"), QStringLiteral("nickname"), false,
       QStringLiteral("nickname")},
      {"key field", QStringLiteral("ident"), QStringLiteral("name"), false,
       QStringLiteral("ident")},
      {"list field of a query open since the report loaded", QStringLiteral("person_id"),
       QStringLiteral("nickname"), true, QStringLiteral("nickname")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeReport(Family::Bde, c.keyField, c.listField, c.openInDesigner, {}, {});
    Reload();
    const size_t before = ui_.Calls().size();
    ui_.Queue(TUiAnswer::Button(1));
    int lines = -1;
    bool shown = false;
    const bool built = BuildWith([&](TForm& form) {
      lines = Box()->count();
      shown = form.isVisible();
      QTest::mouseClick(Widget(QStringLiteral("Button2")), Qt::LeftButton);
    });
    EXPECT_FALSE(built);
    EXPECT_TRUE(shown);
    EXPECT_EQ(lines, 0);
    QStringList messages;
    for (size_t i = before; i < ui_.Calls().size(); ++i) messages << ui_.Calls()[i].Text;
    EXPECT_EQ(messages, QStringList{QStringLiteral("Query1: Field '%1' not found").arg(c.missing)});
  }
}

// The list's connection asks for the logon as the page is about to show: a logon cancelled or
// failed there ends the build with one notice, before the page shows and with no second prompt.
TEST_F(LookupPage, ALogonThatEndsBeforeThePageEndsTheBuildWithOneNotice) {
  const struct Case {
    const char* name;
    std::vector<TUiAnswer> answers;  // to the user name and the password prompts
    bool fileReachable;
    QString notice;  // the notice's first line
    QString reason;  // what follows it: the driver's reason
  } cases[] = {
      // A cancel is told in the words every set uses, not the driver layer's English.
      {"cancelled", {TUiAnswer::Cancel()}, true, QStringLiteral("Соединение с сервером отменено."),
       {}},
      {"failed",
       {TUiAnswer::Input(QStringLiteral("clerk")), TUiAnswer::Input(QStringLiteral("secret"))},
       false, QStringLiteral("Нет соединения с сервером."), QStringLiteral("connect failed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeReport(Family::Odbc, QStringLiteral("person_id"), QStringLiteral("name"), false, {}, {});
    auto* db = dynamic_cast<TjqADODatabase*>(report_->FindObject(QStringLiteral("PeopleDB")));
    ASSERT_NE(db, nullptr);
    db->SetPropValue(QStringLiteral("LoginPrompt"), true);
    if (!c.fileReachable)
      db->SetPropValue(QStringLiteral("DatabaseName"),
                       QStringLiteral("DRIVER={%1};Database=/nonexistent/people.db;NoCreat=1")
                           .arg(QLatin1String(OdbcConfig::kSQLiteDriver)));
    Reload();
    const size_t before = ui_.Calls().size();
    for (const TUiAnswer& answer : c.answers) ui_.Queue(answer);
    // A page that shows anyway is left with Cancel.
    bool pageShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget())) {
        pageShown = true;
        form->SetModalResult(mrCancel);
      }
    });
    watch.start(20);
    EXPECT_FALSE(report_->PrepareReport());
    watch.stop();
    EXPECT_FALSE(pageShown);
    QStringList prompts, messages;
    for (size_t i = before; i < ui_.Calls().size(); ++i)
      (ui_.Calls()[i].Kind == ucInputQuery || ui_.Calls()[i].Kind == ucPasswordQuery ? prompts
                                                                                     : messages)
          << ui_.Calls()[i].Text;
    EXPECT_EQ(prompts.size(), qsizetype(c.answers.size()));
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    const QStringList lines = messages[0].split(u'\r');
    EXPECT_EQ(lines[0], c.notice) << messages[0].toStdString();
    if (c.reason.isEmpty()) {
      EXPECT_EQ(lines.size(), 1) << messages[0].toStdString();
    } else {
      EXPECT_TRUE(messages[0].contains(c.reason)) << messages[0].toStdString();
    }
  }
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

// The edits of a dialog page feed the query's Integer and Date parameters as the user leaves
// them: an empty edit gives NULL (the query then reads no customer and "since" holds no date),
// never a conversion error.
TEST_F(DialogPage, EmptyEditsGiveNullParameters) {
  const struct {
    const char* name;
    const char* customer;  // typed into Edit1
    const char* date;      // typed into DateEdit1 (its mask holds the dots)
    bool rows;             // whether customer 4's orders print
  } cases[] = {
      {"both filled", "4", "010624", false},
      {"empty date", "4", "", true},
      {"both empty", "", "", false},
  };
  const QStringList orders = ExpectedOrders(QStringLiteral("4"));
  ASSERT_FALSE(orders.isEmpty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeReport(QStringLiteral("Edit1"));
    const int dialog = report_->Pages->Count() - 1;
    PlaceControl<TjqDateEditControl>(dialog, QStringLiteral("DateEdit1"), 10, 130);
    auto* query = dynamic_cast<TjqBDEQuery*>(report_->FindObject(QStringLiteral("Query1")));
    ASSERT_NE(query, nullptr);
    query->SetPropValue(QStringLiteral("SQL"),
                        QStringLiteral("SELECT order_id FROM orders WHERE customer_id = :cust "
                                       "AND :since IS NULL ORDER BY order_id"));
    ASSERT_EQ(query->ParamCount(), 2);
    query->SetParamType(0, ftInteger);
    query->SetParamKind(0, 1);
    query->SetParamText(0, QStringLiteral("Edit1.Text"));
    query->SetParamType(1, ftDate);
    query->SetParamKind(1, 1);
    query->SetParamText(1, QStringLiteral("DateEdit1.Date"));
    Reload();
    const bool built = BuildWith([&](TForm&) {
      QWidget* date = Widget(QStringLiteral("DateEdit1"));
      QTest::mouseClick(date, Qt::LeftButton);
      QTest::keyClick(date, Qt::Key_Home);
      QTest::keyClicks(date, QString::fromLatin1(c.date));
      QWidget* edit = Widget(QStringLiteral("Edit1"));
      QTest::mouseClick(edit, Qt::LeftButton);
      QTest::keyClicks(edit, QString::fromLatin1(c.customer));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(built) << jqLoadErrorMessage.toStdString();
    QStringList printed;
    for (const QString& text : PreparedTexts())
      if (text.startsWith(u"O:")) printed << text;
    EXPECT_EQ(printed, c.rows ? orders : QStringList());
    QStringList said;
    for (const auto& call : ui_.Calls()) said << call.Text;
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
  }
}

// An impossible date is told once for each press of OK: a click, which takes the focus from the
// edit before the page asks to close, and Return in the edit alike. The page stays open until
// the date is mended.
TEST_F(DialogPage, AnImpossibleDateIsToldOncePerPressOfOK) {
  MakeReport(QStringLiteral("Edit1"));
  PlaceControl<TjqDateEditControl>(report_->Pages->Count() - 1, QStringLiteral("DateEdit1"), 10,
                                   130);
  Reload();
  const auto told = [&] {
    int count = 0;
    for (const auto& call : ui_.Calls())
      if (call.Text.contains(QStringLiteral("не является датой"))) ++count;
    return count;
  };
  const auto typeDate = [&](const char* digits) {
    QWidget* date = Widget(QStringLiteral("DateEdit1"));
    QTest::mouseClick(date, Qt::LeftButton);
    QTest::keyClick(date, Qt::Key_Home);
    QTest::keyClicks(date, QString::fromLatin1(digits));
  };
  std::vector<int> toldAfter;
  const std::vector<std::function<void()>> presses = {
      [&] {
        typeDate("310224");
        QTest::mouseClick(Widget(QStringLiteral("Button1")), Qt::LeftButton);
      },
      [&] { QTest::keyClick(Widget(QStringLiteral("DateEdit1")), Qt::Key_Return); },
      [&] {
        typeDate("290224");
        QTest::mouseClick(Widget(QStringLiteral("Button1")), Qt::LeftButton);
      },
  };
  size_t next = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (next >= presses.size() || !dynamic_cast<TForm*>(QApplication::activeModalWidget())) return;
    if (next > 0) toldAfter.push_back(told());
    presses[next++]();
  });
  timer.start(20);
  EXPECT_TRUE(report_->PrepareReport()) << jqLoadErrorMessage.toStdString();
  EXPECT_EQ(next, presses.size());
  EXPECT_EQ(toldAfter, (std::vector<int>{1, 2}));
  EXPECT_EQ(told(), 2);
}

}  // namespace
}  // namespace quarnel::test
