// Values of a Firebird database made by isql-fb, read through a report query and printed by a
// report, compared column by column with what isql-fb prints for them.
#include <gtest/gtest.h>


#include "engine/script/parser.h"
#include "platform/db/fields.h"
#include "platform/rtl/datetime.h"
#include "report_data/ibx/ibx_adapters.h"
#include "report_data/tests/ibx/shared_fb_database.h"
#include "report_data/tests/report_fixture.h"
#include "report_data/tests/cli_values.h"

namespace quarnel::test {
namespace {

const Column kColumns[] = {
    {"BIGINT", "9223372036854775807", Shown::Number},
    {"INTEGER", "-2147483648", Shown::Number},
    {"DECIMAL(18,2)", "9999999999999999.99", Shown::Number},
    {"NUMERIC(18,6)", "123456789012.123456", Shown::Number},
    {"NUMERIC(9,2)", "1234567.89", Shown::Number},
    {"DOUBLE PRECISION", "2.5", Shown::Number},
    {"TIMESTAMP", "'2024-06-01 12:00:00.1230'", Shown::DateTime},
    {"DATE", "'0001-01-01'", Shown::DateTime},
    {"TIME", "'13:45:30.2500'", Shown::Time},
    // Before 30.12.1899 a date-time keeps its time of day.
    {"TIMESTAMP", "'1800-06-15 18:30:00'", Shown::DateTime},
    {"TIMESTAMP", "'1899-12-29 12:00:00'", Shown::DateTime},
    {"VARCHAR(60)", nullptr, Shown::Text},  // 60 characters outside the 16-bit range
    {"VARCHAR(16) CHARACTER SET OCTETS", "x'00FF41'", Shown::Text},
    {"CHAR(4) CHARACTER SET OCTETS", "x'41420043'", Shown::Text},
    {"BLOB SUB_TYPE TEXT", "'г. Москва'", Shown::Fixed, "г. Москва"},
    {"BOOLEAN", "TRUE", Shown::Boolean},
    // Bytes are no text: nothing prints, and the memo's text around them stays.
    {"BLOB SUB_TYPE BINARY", "x'00414243'", Shown::Fixed, ""},
};

class IbxValues : public AdapterReportTest {
 protected:
  static void SetUpTestSuite() {
    QStringList decls, values, nulls;
    for (size_t i = 0; i < std::size(kColumns); ++i) {
      decls << QStringLiteral("C%1 %2").arg(i).arg(QString::fromUtf8(kColumns[i].decl));
      values << (kColumns[i].value ? QString::fromUtf8(kColumns[i].value)
                                   : u'\'' + SixtyEmoji() + u'\'');
      nulls << QStringLiteral("NULL");
    }
    const QString script =
        QStringLiteral(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, %1);\n"
            "INSERT INTO T VALUES (1, %2);\n"
            "INSERT INTO T VALUES (2, %3);\n"
            "CREATE TABLE P (ID INTEGER, F DOUBLE PRECISION, DT TIMESTAMP, TM TIME, D DATE, "
            "N NUMERIC(18,4), S VARCHAR(20), I INTEGER, B BOOLEAN, L BIGINT);\n"
            "INSERT INTO P VALUES (1, 3.141592653589793, '2024-06-01 12:00:00.1230', "
            "'13:45:30.2500', '2024-06-01', 12345678901234.5678, 'Иванов', 7, TRUE, "
            "9007199254740993);\n"
            // Differs from row 1 only beyond what a float keeps.
            "INSERT INTO P (ID, N) VALUES (2, 12345678901234.5679);\n"
            // Exact decimals at their bounds, small, negative and NULL.
            "CREATE TABLE DS (ID INTEGER, C0 NUMERIC(18,18), C1 NUMERIC(18,6), "
            "C2 NUMERIC(18,0), C3 DECIMAL(18,10));\n"
            "INSERT INTO DS VALUES (1, 0.123456789012345678, 123456789021.123456, "
            "999999999999999999, 12345678.1234567891);\n"
            "INSERT INTO DS VALUES (2, -0.000000000000000001, -0.000001, "
            "-999999999999999998, -0.0000000001);\n"
            "INSERT INTO DS VALUES (3, NULL, NULL, NULL, NULL);\n"
            "INSERT INTO DS VALUES (4, 0.5, 0.000001, 0, -99999999.9999999999);\n")
            .arg(decls.join(u", "), values.join(u", "), nulls.join(u", "));
    fb_ = SharedFbDatabase(script.toStdString(), error_);
  }
  IbxValues() { jqRegisterIBXAdapters(); }
  ~IbxValues() override {
    report_.reset();
    jqUnRegisterIBXAdapters();
  }
  void SetUp() override {
    if (!error_.empty()) GTEST_SKIP() << "Firebird cannot run here: " << error_;
  }

  // A report with a data band over a query of the database, printing memo.
  TjqIBXQuery* MakeReport(const QString& sql, const QString& memo) {
    TjqIBXQuery* query = MakeQuery(sql);
    AddBand(btMasterData, QStringLiteral("DialogForm._Query1"), 20, memo);
    return query;
  }

  // A new report whose dialog page holds Query1 over the database, running sql.
  TjqIBXQuery* MakeQuery(const QString& sql) {
    NewReport();
    const int dialog = AddDialogPage();
    auto* db = Place<TjqIBXDatabase>(dialog, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"), QString::fromStdString(fb_->Path()));
    db->SetPropValue(QStringLiteral("Params"), QStringLiteral("user_name=SYSDBA"));
    db->SetPropValue(QStringLiteral("LoginPrompt"), false);
    auto* query = Place<TjqIBXQuery>(dialog, QStringLiteral("Query1"));
    query->SetPropValue(QStringLiteral("Database"), QStringLiteral("Database1"));
    query->SetPropValue(QStringLiteral("SQL"), sql);
    return query;
  }

  using Rows = std::vector<std::map<QString, QString>>;

  // isql-fb's list output of a query: per row, the column values by name.
  Rows Isql(const QString& sql) { return Isql(QStringList{sql})[0]; }

  // The same for several queries run by one isql-fb (a start costs a second): each query's
  // rows follow a row of their own that only names the query's place.
  std::vector<Rows> Isql(const QStringList& sqls) {
    std::string script = "CONNECT '" + fb_->Path() + "' USER 'SYSDBA';\nSET LIST ON;\n";
    for (qsizetype i = 0; i < sqls.size(); ++i)
      script += "SELECT " + std::to_string(i) + " AS QUARNEL_QUERY FROM RDB$DATABASE;\n" +
                sqls[i].toStdString() + ";\n";
    const std::string out = fb_->Isql(script);
    std::vector<Rows> results;
    Rows* rows = nullptr;
    std::map<QString, QString> row;
    const auto endRow = [&] {
      if (row.empty()) return;
      if (row.size() == 1 && row.count(QStringLiteral("QUARNEL_QUERY"))) {
        results.emplace_back();
        rows = &results.back();
      } else if (rows != nullptr) {
        rows->push_back(row);
      }
      row.clear();
    };
    static const QRegularExpression line(QStringLiteral("^(\\S+)\\s+(.*)$"));
    for (const QString& l : QString::fromStdString(out).split(u'\n')) {
      if (l.trimmed().isEmpty()) {
        endRow();
        continue;
      }
      const QRegularExpressionMatch m = line.match(l);
      if (m.hasMatch()) row[m.captured(1)] = m.captured(2).trimmed();
    }
    endRow();
    EXPECT_EQ(results.size(), static_cast<size_t>(sqls.size())) << out;
    results.resize(static_cast<size_t>(sqls.size()));
    return results;
  }

  static inline FbDatabase* fb_ = nullptr;
  static inline std::string error_;
};

TEST_F(IbxValues, EveryDeclaredTypePrintsWhatIsqlPrints) {
  QStringList refs, names;
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    names << QStringLiteral("C%1").arg(i);
    // Text on both sides shows that nothing cuts the memo.
    refs << QStringLiteral("<[DialogForm.Query1.\"C%1\"]>").arg(i);
  }
  MakeReport(QStringLiteral("SELECT * FROM T ORDER BY ID"), refs.join(u'|'));
  ASSERT_TRUE(report_->PrepareReport()) << Said();
  const QStringList printed = PreparedTexts();
  const auto cli = Isql(QStringLiteral("SELECT ID, %1 FROM T ORDER BY ID").arg(names.join(u", ")));
  ASSERT_EQ(printed.size(), 2);
  ASSERT_EQ(cli.size(), 2u);
  for (int row = 0; row < 2; ++row) {
    const QStringList got = printed[row].split(u'|');
    ASSERT_EQ(got.size(), static_cast<qsizetype>(std::size(kColumns)));
    for (size_t i = 0; i < std::size(kColumns); ++i) {
      SCOPED_TRACE(std::string(kColumns[i].decl) + (row == 0 ? " value" : " NULL"));
      const QString want =
          kColumns[i].shown == Shown::Fixed && row == 0
              ? QString::fromUtf8(kColumns[i].printed)
              : AsReportPrints(cli[static_cast<size_t>(row)].at(names[static_cast<qsizetype>(i)]),
                               cli[static_cast<size_t>(row)].at(names[static_cast<qsizetype>(i)]) ==
                                   QLatin1String("<null>"),
                               kColumns[i].shown);
      EXPECT_EQ(got[static_cast<qsizetype>(i)], u'<' + want + u'>');
    }
  }
}

// Each parameter type takes the expression's value as it is: the query finds the row only when
// no digit, millisecond or fraction got lost on the way.
TEST_F(IbxValues, ParametersFromExpressionsKeepTheirValues) {
  const struct {
    const char* column;
    TFieldType type;
    Variant value;
  } cases[] = {
      {"F", ftFloat, Variant(3.141592653589793)},
      {"DT", ftDateTime, Variant::FromDate(EncodeDate(2024, 6, 1) + EncodeTime(12, 0, 0, 123))},
      {"TM", ftTime, Variant::FromDate(EncodeTime(13, 45, 30, 250))},
      {"D", ftDate, Variant::FromDate(EncodeDate(2024, 6, 1))},
      {"N", ftBCD, Variant(Currency::FromScaled(123456789012345678LL))},
      {"N", ftCurrency, Variant(Currency::FromScaled(123456789012345678LL))},
      // 2^53 + 1: a float on the way would lose the last digit.
      {"L", ftLargeint, Variant(9007199254740993LL)},
      {"S", ftString, Variant(QStringLiteral("Иванов"))},
      {"I", ftInteger, Variant(7)},
      {"B", ftBoolean, Variant(true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    MakeReport(QStringLiteral("SELECT ID FROM P WHERE %1 = :V").arg(QLatin1String(c.column)),
               QStringLiteral("found [DialogForm.Query1.\"ID\"]"));
    EXPECT_EQ(PrintedWithParameter(*report_, c.type, c.value),
              QStringList{QStringLiteral("found 1")})
        << Said();
  }
}

// Exact decimals and their SUM, MIN and MAX print as isql-fb computes and prints them, and a
// decimal parameter finds each value however many decimals it has.
TEST_F(IbxValues, DecimalsTheirTotalsAndParametersKeepEveryDigit) {
  QStringList queries;
  for (int c = 0; c < 4; ++c)
    queries << QStringLiteral("SELECT C%1 AS V FROM DS ORDER BY ID").arg(c)
            << QStringLiteral("SELECT SUM(C%1) AS S, MIN(C%1) AS L, MAX(C%1) AS H FROM DS").arg(c);
  const std::vector<Rows> cli = Isql(queries);
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    const QString ref = QStringLiteral("[DialogForm.Query1.\"C%1\"]").arg(c);
    MakeReport(QStringLiteral("SELECT C%1 FROM DS ORDER BY ID").arg(c), ref);
    AddBand(btMasterFooter, QString(), 60,
            QStringLiteral("[SUM(%1, Band20)]|[MIN(%1, Band20)]|[MAX(%1, Band20)]").arg(ref));
    ASSERT_TRUE(report_->PrepareReport()) << Said();
    QStringList expected;
    for (const auto& row : cli[static_cast<size_t>(2 * c)])
      expected << AsReportPrints(row.at(QStringLiteral("V")),
                                 row.at(QStringLiteral("V")) == QLatin1String("<null>"),
                                 Shown::Number);
    const Rows& totals = cli[static_cast<size_t>(2 * c + 1)];
    ASSERT_EQ(totals.size(), 1u);
    QStringList line;
    for (const char* name : {"S", "L", "H"})
      line << AsReportPrints(totals[0].at(QLatin1String(name)), false, Shown::Number);
    expected << line.join(u'|');
    EXPECT_EQ(PreparedTexts(), expected);
  }
  const struct {
    const char* column;
    TFieldType type;
    Variant value;
  } cases[] = {
      {"C0", ftFMTBcd, Variant(QStringLiteral("-0,000000000000000001"))},
      {"C1", ftBCD, Variant(QStringLiteral("-0.000001"))},
      {"C1", ftFMTBcd, Variant(QStringLiteral("123456789021,123456"))},
      {"C2", ftFMTBcd, Variant(QStringLiteral("-999999999999999998"))},
      {"C3", ftFMTBcd, Variant(QStringLiteral("-0,0000000001"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.AsString().toStdString());
    MakeReport(
        QStringLiteral("SELECT COUNT(*) AS N FROM DS WHERE %1 = :V").arg(QLatin1String(c.column)),
        QStringLiteral("found [DialogForm.Query1.\"N\"]"));
    EXPECT_EQ(PrintedWithParameter(*report_, c.type, c.value),
              QStringList{QStringLiteral("found 1")})
        << Said();
  }
}

// A parameter value beyond its column's type says which parameter and why, in Russian, then in
// the server's words, whether the statement returns rows or changes them.
TEST_F(IbxValues, ParametersBeyondTheirColumnAreNamed) {
  const struct {
    const char* column;
    TFieldType type;
    Variant value;
    const char* said;
  } cases[] = {
      {"I", ftLargeint, Variant(30000000000LL),
       "Значение 30000000000 параметра V не помещается в его тип (INTEGER).\nDynamic SQL Error"},
      {"N", ftFMTBcd, Variant(QStringLiteral("1e30")),
       "параметра V не помещается в его тип (BIGINT с 4 знаками после запятой).\nDynamic SQL "
       "Error"},
      {"S", ftString, Variant(QString(40, u'x')),
       "не помещается в его тип (текст длиной до 20 знаков).\nDynamic SQL Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    MakeReport(QStringLiteral("SELECT ID FROM P WHERE %1 = :V").arg(QLatin1String(c.column)),
               QStringLiteral("found [DialogForm.Query1.\"ID\"]"));
    EXPECT_EQ(PrintedWithParameter(*report_, c.type, c.value), QStringList{u"failed"_qs});
    EXPECT_NE(Said().find(c.said), std::string::npos) << Said();
    EXPECT_NE(Said().find("arithmetic exception, numeric overflow, or string truncation"),
              std::string::npos)
        << Said();
    // A statement without rows, run by a script, names the parameter as well.
    MakeQuery(QStringLiteral("UPDATE P SET %1 = :V WHERE ID = 0").arg(QLatin1String(c.column)));
    AddBand(btReportTitle, QString(), 20, QStringLiteral("changed"));
    Find<TjqMemoView>("Memo20")->Script.SetText(QStringLiteral("Query1.ExecSQL"));
    const size_t shown = ui_.Calls().size();
    EXPECT_EQ(PrintedWithParameter(*report_, c.type, c.value), QStringList{u"failed"_qs});
    // What this build showed.
    QString error = jqLoadErrorMessage;
    for (size_t i = shown; i < ui_.Calls().size(); ++i) error += ui_.Calls()[i].Text;
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.said))) << error.toStdString();
    EXPECT_TRUE(error.contains(u"arithmetic exception")) << error.toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
