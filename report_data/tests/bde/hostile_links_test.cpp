// Report forms whose tables name each other as masters, made by the tests' own encoder: a
// table that is its own master, two that are each other's, a ring of three. Each loads from a
// file with the link that closes the ring left out and the user told in Russian which it is,
// then builds and saves again; nothing hangs or ends the program.
#include <QElapsedTimer>

#include "report_data/tests/bde/bde_fixture.h"
#include "tests/common/form_encoder.h"

namespace quarnel::test {
namespace {

class HostileLinksTest : public BdeTest {
 protected:
  // A BDE table object on page 1 (the dialog page) over the sample file, with its master.
  static void Table(FormEncoder& f, const QString& name, const QString& master,
                    const QString& file) {
    EncodedView v;
    v.type = kAddIn;
    v.className = QStringLiteral("TjqBDETable");
    v.page = 1;
    v.name = name;
    v.subVersion = 1;
    FormBytes own;
    own.Str(file);
    own.Str(QString());  // filter
    own.Str(QString());  // index
    own.Str(master.isEmpty() ? QString() : QStringLiteral("customer_id"));
    own.Str(master);
    own.Str(QStringLiteral("customers"));
    own.U8(0);   // not active
    own.U16(0);  // no persistent fields
    v.own = own.Data();
    f.Add(v);
  }
};

TEST_F(HostileLinksTest, TablesThatAreEachOthersMastersLoadWithTheRingToldAndLeftOut) {
  struct Row {
    const char* name;
    std::vector<std::pair<QString, QString>> tables;  // name, master
    const char* told;                                 // the link left out
  } rows[] = {
      {"a table that is its own master",
       {{QStringLiteral("T1"), QStringLiteral("T1")}},
       "T1: связь с главным набором данных T1 не установлена"},
      {"two tables that are each other's masters",
       {{QStringLiteral("T1"), QStringLiteral("T2")}, {QStringLiteral("T2"), QStringLiteral("T1")}},
       "T1: связь с главным набором данных T2 не установлена"},
      {"a ring of three",
       {{QStringLiteral("T1"), QStringLiteral("T3")},
        {QStringLiteral("T2"), QStringLiteral("T1")},
        {QStringLiteral("T3"), QStringLiteral("T2")}},
       "T1: связь с главным набором данных T3 не установлена"},
  };
  const QString file = QDir(scratchDir()).filePath(QStringLiteral("links.jqf"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FormEncoder f;
    f.AddPage(QStringLiteral("Page1"));
    f.AddPage(QStringLiteral("Dialog1")).pageKind = 1;
    f.Band(0, QStringLiteral("MasterData1"), 5, 20, 20, BandRecord(),
           QStringLiteral("DialogForm._T1"));
    f.Memo(0, QStringLiteral("Row"), 20, 22, QStringLiteral("[DialogForm.T1.\"customer_id\"]"));
    for (const auto& [name, master] : row.tables) Table(f, name, master, dbFile_);
    {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(f.Form());
    }
    NewReport();
    const size_t from = ui_.Calls().size();
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(report_->LoadFromFile(file));
    ASSERT_EQ(ui_.Calls().size(), from + 1);
    const QString told = ui_.Calls().back().Text;
    EXPECT_TRUE(told.contains(QString::fromUtf8(row.told))) << told.toStdString();
    EXPECT_FALSE(HasEnglish(told, {file})) << told.toStdString();
    EXPECT_EQ(BuildFailure(), QString());
    // Saved again, the form holds no ring and opens without a word.
    const QString again = QDir(scratchDir()).filePath(QStringLiteral("again.jqf"));
    report_->SaveToFile(again);
    const size_t reloaded = ui_.Calls().size();
    ASSERT_TRUE(report_->LoadFromFile(again));
    EXPECT_EQ(ui_.Calls().size(), reloaded);
    EXPECT_LT(timer.elapsed(), 30000);
  }
}

}  // namespace
}  // namespace quarnel::test
