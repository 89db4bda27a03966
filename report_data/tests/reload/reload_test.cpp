// A report with its own database object loads the same however often one program run loads it
// into the same report and builds it: the main window loads the file again for each designer
// session, and every build restores the report from its saved copy. The families that need a
// server to exist (the two Oracle sets) have their case beside their other report tests.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "engine/model/dialog_control.h"
#include "engine/model/stream_utils.h"
#include "platform/db/bde/database.h"
#include "platform/rtl/exceptions.h"
#include "report_data/ado/ado_adapters.h"
#include "report_data/bde/bde_adapters.h"
#include "report_data/ibx/ibx_adapters.h"
#include "report_data/tests/report_fixture.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

class ReloadTest : public AdapterReportTest {
 protected:
  ReloadTest() {
    jqRegisterBDEAdapters();
    jqRegisterIBXAdapters();
    jqRegisterADOAdapters();
    dbFile_ = QDir(scratchDir()).filePath(QStringLiteral("sample.db"));
    if (!QFile::exists(dbFile_)) {
      QFile script(QStringLiteral(QUARNEL_SOURCE_DIR "/data/sample/sample_db.sql"));
      EXPECT_TRUE(script.open(QIODevice::ReadOnly));
      CreateDatabaseFromScript(dbFile_, QString::fromUtf8(script.readAll()));
    }
  }
  ~ReloadTest() override {
    report_.reset();
    jqUnRegisterADOAdapters();
    jqUnRegisterIBXAdapters();
    jqUnRegisterBDEAdapters();
    Session().DropConnections();
  }

  QString dbFile_;
};

// A family's database object and query, their properties set as a user sets them.
struct Family {
  const char* name;
  std::function<void(int dialog)> place;
};

template <class Db, class Query>
std::pair<TjqView*, TjqView*> PlacePair(TjqPage& page) {
  auto db = std::make_unique<Db>();
  auto query = std::make_unique<Query>();
  TjqView* d = db.get();
  TjqView* q = query.get();
  page.Add(std::move(db));
  page.Add(std::move(query));
  d->SetPropValue(QStringLiteral("Name"), QStringLiteral("Database1"));
  q->SetPropValue(QStringLiteral("Name"), QStringLiteral("Query1"));
  return {d, q};
}

TEST_F(ReloadTest, ReportLoadsTheSameEveryTimeForEveryFamily) {
  const QString sql = QStringLiteral("SELECT customer_id FROM customers WHERE customer_id <= 5 ORDER BY customer_id");
  const Family families[] = {
      {"BDE",
       [&](int dialog) {
         auto [db, q] = PlacePair<TjqBDEDatabase, TjqBDEQuery>(Page(dialog));
         db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("SampleDB"));
         db->SetPropValue(QStringLiteral("DriverName"), QStringLiteral("SQLITE"));
         db->SetPropValue(QStringLiteral("Params"), QStringLiteral("DATABASE=") + dbFile_);
         q->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("SampleDB"));
         q->SetPropValue(QStringLiteral("SQL"), sql);
         // A new name while connected is refused, saying why; the name stays.
         db->SetPropValue(QStringLiteral("Connected"), true);
         try {
           db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("Other"));
           ADD_FAILURE() << "a new name was taken while connected";
         } catch (const Exception& e) {
           EXPECT_EQ(e.Message(),
                     QStringLiteral("Database1: свойство DatabaseName нельзя изменить, пока база "
                                    "данных подключена; сначала установите Connected в False."));
         }
         EXPECT_EQ(db->GetPropValue(QStringLiteral("DatabaseName")).AsString(),
                   QStringLiteral("SampleDB"));
         db->SetPropValue(QStringLiteral("Connected"), false);
         // The inspector offers the database object's name beside the aliases.
         q->DefineProperties();
         EXPECT_GE(q->FindPropRec(QStringLiteral("DatabaseName"))
                       ->ChoiceNames->IndexOf(QStringLiteral("SampleDB")),
                   0);
         AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20,
                   QStringLiteral("[DialogForm.Query1.\"customer_id\"]"));
       }},
      {"IBX",
       [&](int dialog) {
         auto [db, q] = PlacePair<TjqIBXDatabase, TjqIBXQuery>(Page(dialog));
         db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("localhost:/srv/x.fdb"));
         q->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("Database1"));
         q->SetPropValue(QStringLiteral("SQL"), sql);
       }},
      {"ADO",
       [&](int dialog) {
         auto [db, q] = PlacePair<TjqADODatabase, TjqADOQuery>(Page(dialog));
         db->SetPropValue(QStringLiteral("DatabaseName"),
                          QStringLiteral("DRIVER={SQLite3};DATABASE=") + dbFile_);
         q->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("Database1"));
         q->SetPropValue(QStringLiteral("SQL"), sql);
       }},
  };
  const QString file = QDir(scratchDir()).filePath(QStringLiteral("reload.jqf"));
  for (const Family& family : families) {
    SCOPED_TRACE(family.name);
    NewReport();
    family.place(AddDialogPage());
    report_->SaveToFile(file);
    const QStringList stored = PropertySnapshot();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    saved.close();
    // The main window keeps one report and loads the file into it for every session; each
    // session builds the report once.
    NewReport();
    for (int session = 1; session <= 3; ++session) {
      SCOPED_TRACE(session);
      ASSERT_TRUE(report_->LoadFromFile(file));
      EXPECT_EQ(PropertySnapshot(), stored);
      if (std::string(family.name) == "BDE") {
        ASSERT_TRUE(report_->PrepareReport());
        EXPECT_EQ(PreparedTexts().size(), 5);
      } else {
        report_->PrepareReport();
      }
      EXPECT_EQ(PropertySnapshot(), stored);
    }
    report_->SaveToFile(file);
    QFile again(file);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The same bytes; only the time of the save, the form's last eight bytes, is new.
    const QByteArray resaved = again.readAll();
    ASSERT_EQ(resaved.size(), bytes.size());
    EXPECT_EQ(resaved.chopped(8), bytes.chopped(8));
    report_.reset();
  }
  EXPECT_TRUE(ui_.Calls().empty()) << ui_.Calls()[0].Text.toStdString();
}

}  // namespace
}  // namespace quarnel::test
