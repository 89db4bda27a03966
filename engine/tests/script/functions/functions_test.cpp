#include <gtest/gtest.h>

#include <QStringList>
#include <map>

#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "engine/script/aggregates.h"
#include "platform/rtl/bcd.h"
#include "platform/rtl/formatting.h"
#include "engine/script/db_functions.h"
#include "engine/script/function_library.h"
#include "engine/script/parser.h"
#include "engine/script/std_functions.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/strings.h"
#include "platform/ui/data_module.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

// The engine with its two libraries; jqParser asks the libraries in registration order, as the
// report's function handler does during a build.
class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    jqParser->OnFunction = [](const QString& name, const Variant& p1, const Variant& p2,
                              const Variant& p3, Variant& value) {
      value = Variant(QStringLiteral("0"));
      for (int i = 0; i < jqFunctionLibsCount; ++i)
        if (jqFunctionLibs[i]->OnFunction(name, p1, p2, p3, value)) return;
    };
  }

  Variant Eval(const QString& text) { return jqParser->Evaluate(text); }

  TjqEngineScope engine;
};

QStringList Names(TStrings& list) { return list.ToStringList(); }

TEST(InstalledFunctions, KeepsTheFirstDescriptionAndListsByCategory) {
  class Lib : public TjqFunctionLibrary {
   public:
    void DoFunction(int, const Variant&, const Variant&, const Variant&, Variant&) override {}
  };
  class OtherLib : public TjqFunctionLibrary {
    QUARNEL_OBJECT(OtherLib, TjqFunctionLibrary)

   public:
    void DoFunction(int, const Variant&, const Variant&, const Variant&, Variant&) override {}
  };
  Lib lib;
  OtherLib other;
  TjqInstalledFunctions catalogue;
  catalogue.Add(&lib, QStringLiteral("ZETA"), QStringLiteral("Text"), QStringLiteral("ZETA(x)/z"));
  catalogue.Add(&lib, QStringLiteral("ALPHA"), QStringLiteral("Math"), QStringLiteral("ALPHA/a"));
  catalogue.Add(&other, QStringLiteral("ALPHA"), QStringLiteral("Text"), QStringLiteral("dup"));
  catalogue.Add(&other, QStringLiteral("alpha"), QStringLiteral("text"), QStringLiteral("lower"));
  catalogue.Add(&other, QStringLiteral("HIDDEN"), QString(), QStringLiteral("no category"));
  catalogue.Add(nullptr, QStringLiteral("BETA"), QStringLiteral("Math"), QStringLiteral("B"));
  ASSERT_EQ(catalogue.Count(), 4);
  EXPECT_EQ(catalogue.GetFunctionDescription(QStringLiteral("Alpha")), QStringLiteral("ALPHA/a"));
  EXPECT_EQ(catalogue.GetFunctionDescription(QStringLiteral("HIDDEN")), QString());

  TStringList list;
  catalogue.GetCategoryList(&list);
  EXPECT_EQ(Names(list), (QStringList{"Math", "Text"}));
  catalogue.GetFunctionList(QStringLiteral("TEXT"), &list);
  EXPECT_EQ(Names(list), (QStringList{"alpha", "ZETA"}));
  catalogue.GetFunctionList(QString(), &list);
  EXPECT_EQ(Names(list), (QStringList{"ALPHA", "alpha", "BETA", "ZETA"}));
  catalogue.GetFunctionList(jqLoadStr(55348), &list);
  EXPECT_EQ(list.Count(), 4);

  catalogue.RemoveLibrary(&other);
  EXPECT_EQ(catalogue.Count(), 3);  // the record without a library stays
  catalogue.RemoveLibrary(&lib);
  ASSERT_EQ(catalogue.Count(), 1);
  EXPECT_EQ(catalogue.Items(0).FunctionName, QStringLiteral("BETA"));
}

TEST(FunctionLibrary, AnswersOnlyItsOwnNames) {
  class Lib : public TjqFunctionLibrary {
   public:
    Lib() {
      List()->Add(QStringLiteral("ONE"));
      List()->Add(QStringLiteral("TWO"));
    }
    void DoFunction(int fno, const Variant& p1, const Variant&, const Variant&,
                    Variant& val) override {
      val = Variant(QString::number(fno) + p1.AsString());
    }
  } lib;
  Variant val(7);
  EXPECT_FALSE(lib.OnFunction(QStringLiteral("THREE"), Variant("a"), Variant(), Variant(), val));
  EXPECT_EQ(val, Variant(7));
  EXPECT_TRUE(lib.OnFunction(QStringLiteral("two"), Variant("a"), Variant(), Variant(), val));
  EXPECT_EQ(val, Variant("1a"));
}

TEST_F(EngineFixture, DescribesTheCatalogue) {
  ASSERT_EQ(jqFunctionLibsCount, 2);
  EXPECT_EQ(jqFunctionLibs[0]->ClassName(), QStringLiteral("TjqStdFunctionLibrary"));
  EXPECT_EQ(jqFunctionLibs[1]->ClassName(), QStringLiteral("TDatabaseFunctionLibrary"));
  EXPECT_EQ(jqFunctionLibs[0]->List()->Count(), 21);
  EXPECT_EQ(jqInstalledFunctions->Count(), 67);  // 66 standard names and FIELDISNULL

  struct Row {
    const char* name;
    int category;
    const char* signature;
  };
  const Row rows[] = {
      {"AVG", 55349, "AVG(<Выражение> [,ИмяБэнда [,1]])"},
      {"COUNT", 55349, "COUNT(<ИмяБэнда>)"},
      {"DAYOF", 55350, "DAYOF(<Дата>)"},
      {"FORMATTEXT", 55351, "FORMATTEXT(<Маска>, <Строка>)"},
      {"INPUT", 55352, "INPUT(<Заголовок> [,Значение])"},
      {"STRTOTIME", 55350, "STRTOTIME(<Строка>)"},
      {"MAXNUM", 55353, "MAXNUM(<Число1>, <Число2>)"},
      {"MESSAGEBOX", 55352, "MESSAGEBOX(<Текст>, <Заголовок>, <Кнопки>)"},
      {"IF", 55352, "IF(<Выражение>, <Значение1>, <Значение2>)"},
      {"MOD", 55353, "<Число1> MOD <Число2>"},
      {"NOT", 55354, "NOT <Значение>"},
      {"FALSE", 55354, "FALSE"},
      {"DATE", 55350, "DATE"},
      {"TOTALPAGES", 55352, "TOTALPAGES"},
      {"REPORTLASTCHANGE", 55622, "REPORTLASTCHANGE"},
      {"MROK", 55355, "MROK"},
      {"NEWCOLUMN", 55355, "NEWCOLUMN"},
      {"SHOWBAND", 55355, "SHOWBAND(<BandName>)"},
      {"DEC", 55355, "DEC(<Число>)"},
      {"FIELDISNULL", 55620, "FIELDISNULL(<FieldName>)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString name = QString::fromLatin1(row.name);
    const QString description = jqInstalledFunctions->GetFunctionDescription(name);
    EXPECT_EQ(description.section(QLatin1Char('/'), 0, 0), QString::fromUtf8(row.signature));
    TStringList list;
    jqInstalledFunctions->GetFunctionList(jqLoadStr(row.category), &list);
    EXPECT_GE(list.IndexOf(name), 0);
  }
  // Every catalogued name, by category; each description names its function.
  const std::pair<int, QStringList> categories[] = {
      {55349, {"AVG", "COUNT", "MAX", "MIN", "SUM"}},
      {55350, {"DATE", "DAYOF", "MONTHOF", "STRTODATE", "STRTOTIME", "TIME", "YEAROF"}},
      {55351,
       {"COPY", "FORMATDATETIME", "FORMATFLOAT", "FORMATTEXT", "LENGTH", "LOWERCASE", "NAMECASE",
        "POS", "STR", "TRIM", "UPPERCASE"}},
      {55352,
       {"COLUMN#", "IF", "INPUT", "LINE#", "LINETHROUGH#", "MESSAGEBOX", "PAGE#", "TOTALPAGES"}},
      {55353, {"FRAC", "INT", "MAXNUM", "MINNUM", "MOD", "ROUND"}},
      {55354, {"AND", "FALSE", "NOT", "OR", "TRUE"}},
      {55355,
       {"CURY", "DEC", "FINALPASS", "FREESPACE", "INC", "MODALRESULT", "MRCANCEL", "MROK",
        "NEWCOLUMN", "NEWPAGE", "PAGEHEIGHT", "PAGEWIDTH", "PROGRESS", "SHOWBAND", "STOPREPORT"}},
      {55620, {"FIELDISNULL"}},
      {55622,
       {"REPORTAUTOR", "REPORTCOMMENT", "REPORTDATE", "REPORTLASTCHANGE", "REPORTNAME", "VBUILD",
        "VMAJOR", "VMINOR", "VRELEASE"}},
  };
  int total = 0;
  for (const auto& [category, names] : categories) {
    SCOPED_TRACE(category);
    TStringList list;
    jqInstalledFunctions->GetFunctionList(jqLoadStr(category), &list);
    EXPECT_EQ(Names(list), names);
    for (const QString& name : names)
      EXPECT_TRUE(jqInstalledFunctions->GetFunctionDescription(name).contains(name))
          << name.toStdString();
    total += static_cast<int>(names.size());
  }
  EXPECT_EQ(total, 67);
  TStringList categoryList;
  jqInstalledFunctions->GetCategoryList(&categoryList);
  EXPECT_EQ(categoryList.Count(), 9);
  TStringList all;
  jqInstalledFunctions->GetFunctionList(jqLoadStr(55348), &all);
  EXPECT_EQ(all.Count(), 67);
  EXPECT_EQ(all.Get(0), QStringLiteral("AND"));
}

TEST_F(EngineFixture, EvaluatesTheStandardFunctions) {
  struct Row {
    const char* name;
    const char* expression;
    Variant expected;
  };
  const Row rows[] = {
      {"yearof", "YEAROF(STRTODATE('01.02.2003'))", Variant(2003)},
      {"monthof", "monthof(strtodate('01.02.2003'))", Variant(2)},
      {"dayof", "DAYOF(STRTODATE('01.02.2003'))", Variant(1)},
      {"dayof of a date text", "DAYOF('15.03.2004')", Variant(15)},
      {"formatdatetime", "FORMATDATETIME('yyyy-mm-dd', STRTODATE('01.02.2003'))",
       Variant("2003-02-01")},
      {"formatfloat", "FORMATFLOAT('0.00', 1.5)", Variant("1,50")},
      {"formattext", "FORMATTEXT('000-000', '123456')", Variant("123-456")},
      {"length", "LENGTH('абв' + 'x')", Variant(4)},
      {"length of a number", "LENGTH(12)", Variant(2)},
      {"lowercase", "LOWERCASE('ПриВет ABC')", Variant("привет abc")},
      {"uppercase", "UPPERCASE('ёж x')", Variant("ЁЖ X")},
      {"trim", "TRIM('  a b  ')", Variant("a b")},
      {"namecase", "NAMECASE('IVAN PETROV')", Variant("Ivan petrov")},
      {"namecase cyrillic", "NAMECASE('иВАН')", Variant("Иван")},
      {"namecase empty", "NAMECASE('')", Variant("")},
      {"pos", "POS('b', 'abc')", Variant(2)},
      {"pos absent", "POS('z', 'abc')", Variant(0)},
      {"maxnum", "MAXNUM(2, 10)", Variant(10.0)},
      {"minnum texts", "MINNUM('a', 'b')", Variant("a")},
      {"maxnum equal gives the second", "MAXNUM('x', 'X')", Variant("X")},
      {"unknown function", "NOSUCH(1)", Variant("0")},
      {"nested arguments", "UPPERCASE(COPY('abcdef', POS('c', 'abc'), 2))", Variant("CD")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Variant value = Eval(QString::fromUtf8(row.expression));
    EXPECT_EQ(VarType(value), VarType(row.expected));
    EXPECT_EQ(value, row.expected);
  }
}

TEST_F(EngineFixture, ConversionFailuresReachTheCaller) {
  EXPECT_THROW(Eval(QStringLiteral("DAYOF('not a date')")), Exception);
  EXPECT_THROW(Eval(QStringLiteral("FORMATFLOAT('0', 'x')")), EVariantError);
  EXPECT_THROW(Eval(QStringLiteral("MESSAGEBOX('a', 'b', 'c')")), EVariantError);
  EXPECT_THROW(Eval(QStringLiteral("UPPERCASE(1 +)")), EParserError);
}

TEST_F(EngineFixture, DialogFunctionsUseTheUiService) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  ui.Queue(TUiAnswer::Input(QStringLiteral("Петров")));
  ui.Queue(TUiAnswer::Cancel());
  ui.Queue(TUiAnswer::Button(6));
  EXPECT_EQ(Eval(QStringLiteral("INPUT('Name:')")), Variant("Петров"));
  EXPECT_EQ(Eval(QStringLiteral("INPUT('Age:', 30 + 1)")), Variant("31"));  // cancelled
  EXPECT_EQ(Eval(QStringLiteral("MESSAGEBOX('Go on?', 'Report', 4 + 32)")), Variant(6));
  ASSERT_EQ(ui.Calls().size(), 3u);
  EXPECT_EQ(ui.Calls()[0].Kind, ucInputQuery);
  EXPECT_EQ(ui.Calls()[0].Caption, QString());
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Name:"));
  EXPECT_EQ(ui.Calls()[0].Value, QString());
  EXPECT_EQ(ui.Calls()[1].Value, QStringLiteral("31"));
  EXPECT_EQ(ui.Calls()[2].Kind, ucMessageBox);
  EXPECT_EQ(ui.Calls()[2].Text, QStringLiteral("Go on?"));
  EXPECT_EQ(ui.Calls()[2].Caption, QStringLiteral("Report"));
  EXPECT_EQ(ui.Calls()[2].Flags, 36);
}

TEST_F(EngineFixture, FieldIsNullWithoutADataSetIsTrue) {
  EXPECT_EQ(Eval(QStringLiteral("FIELDISNULL('Amount')")), Variant(true));
  // Outside a build there is no report to look the data set up from.
  EXPECT_THROW(Eval(QStringLiteral("fieldisnull('Nowhere.Amount')")), EClassNotFound);
}

TEST_F(EngineFixture, FieldIsNullReadsTheReferencedField) {
  const QString file = QDir(test::scratchDir()).filePath(QStringLiteral("null.db"));
  CreateDatabaseFromScript(file, QStringLiteral("create table t(a integer, b integer);"
                                                "insert into t values (1, null);"));
  TDataModule module;
  module.SetName(QStringLiteral("Data"));
  auto* query = new TQuery(&module);
  query->SetName(QStringLiteral("Q1"));
  query->SetDatabaseName(file);
  query->SetSQL(QStringLiteral("select a, b from t"));
  query->Open();

  EXPECT_EQ(Eval(QStringLiteral("FIELDISNULL('Data.Q1.b')")), Variant(true));
  EXPECT_EQ(Eval(QStringLiteral("FIELDISNULL('Data.Q1.\"A\"')")), Variant(false));
  EXPECT_EQ(Eval(QStringLiteral("FIELDISNULL('NoSuchForm.Q1.A')")), Variant(true));

  // A bare field name reads the report's data set only when the report says so.
  jqRegisterReportModel();
  TjqReport report;
  TjqDBDataSet adapter;
  adapter.SetDataSet(query);
  report.SetDataset(&adapter);
  TjqReport* const previous = jqCurReport;
  jqCurReport = &report;
  EXPECT_EQ(Eval(QStringLiteral("FIELDISNULL('A')")), Variant(true));
  report.UseDefaultDataSetName = true;
  EXPECT_EQ(Eval(QStringLiteral("FIELDISNULL('A')")), Variant(false));
  EXPECT_EQ(Eval(QStringLiteral("FIELDISNULL('B')")), Variant(true));
  jqCurReport = previous;
  try {
    Eval(QStringLiteral("FIELDISNULL('Data.Q1.Missing')"));
    ADD_FAILURE() << "a missing field must raise";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("'Missing'"))) << e.what();
  }
}

// Bands and build state of the aggregate functions, as the band engine will provide them.
struct FakeBand : TjqAggregateBand {
  FakeBand(QString n, int t) : name(std::move(n)), type(t) {}
  QString AggregateBandName() const override { return name; }
  int AggregateBandType() const override { return type; }
  bool HoldsCrossObjects() const override { return crossObjects; }
  TjqAggregateBand* AggregateBand() const override { return aggregateBand; }
  void SetAggregateBand(TjqAggregateBand* band) override { aggregateBand = band; }
  void SetAggregateValue(const QString& key, const Variant& value) override { values[key] = value; }
  Variant GetAggregateValue(const QString& key) override {
    auto it = values.find(key);
    return it == values.end() ? Variant() : it->second;
  }

  QString name;
  int type;
  bool crossObjects = false;
  TjqAggregateBand* aggregateBand = nullptr;
  std::map<QString, Variant> values;
};

struct FakeContext : TjqAggregateContext {
  bool PrePass() const override { return prePass; }
  TjqAggregateBand* PrePassBand() const override { return prePassBand; }
  TjqAggregateBand* CurrentBand() const override { return current; }
  int CrossColumnNo() const override { return column; }

  bool prePass = false;
  TjqAggregateBand* prePassBand = nullptr;
  TjqAggregateBand* current = nullptr;
  int column = 1;
};

class AggregateFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    jqSetAggregateContext(&context);
  }
  void TearDown() override { jqSetAggregateContext(nullptr); }

  QString Key(const char* prefix, TjqAggregateCode code, const char* expression,
              const char* flag = "") {
    return jqAggregateKey(QString::fromUtf8(prefix), code, QString::fromUtf8(expression),
                          QString::fromUtf8(flag));
  }

  FakeContext context;
  FakeBand masterData{QStringLiteral("MasterData1"), 5};
  FakeBand detailData{QStringLiteral("DetailData1"), 8};
  FakeBand groupFooter{QStringLiteral("GroupFooter1"), 17};
  FakeBand detailFooter{QStringLiteral("DetailFooter1"), 9};
};

TEST_F(AggregateFixture, PrePassRegistersAccumulators) {
  context.prePass = true;
  context.prePassBand = &masterData;
  context.current = &groupFooter;
  EXPECT_EQ(Eval(QStringLiteral("SUM([Amount])")), Variant("0"));
  EXPECT_EQ(Eval(QStringLiteral("MIN([Amount], , 1)")), Variant("0"));
  EXPECT_EQ(Eval(QStringLiteral("COUNT(MasterData1)")), Variant("0"));
  EXPECT_EQ(Eval(QStringLiteral("AVG([Price], DetailData1)")), Variant("0"));  // another band
  ASSERT_EQ(masterData.values.size(), 3u);
  EXPECT_EQ(masterData.values.at(Key("GroupFooter1", agSum, "[Amount]")), Variant(0));
  EXPECT_TRUE(VarIsNull(masterData.values.at(Key("GroupFooter1", agMin, "[Amount]", " 1"))));
  EXPECT_EQ(masterData.values.at(Key("GroupFooter1", agCount, "MasterData1")), Variant(0));
  EXPECT_EQ(groupFooter.aggregateBand, &masterData);

  // The detail footer's own level is detail data: without a band name it registers nothing
  // with the master data band, but a named band still counts.
  context.current = &detailFooter;
  Eval(QStringLiteral("SUM([Qty])"));
  EXPECT_EQ(detailFooter.aggregateBand, nullptr);
  Eval(QStringLiteral("SUM([Qty], masterdata1)"));
  EXPECT_EQ(masterData.values.count(Key("DetailFooter1", agSum, "[Qty]")), 1u);
  EXPECT_EQ(detailFooter.aggregateBand, &masterData);

  context.prePassBand = &detailData;
  detailFooter.aggregateBand = nullptr;
  Eval(QStringLiteral("MAX([Qty])"));
  EXPECT_TRUE(VarIsNull(detailData.values.at(Key("DetailFooter1", agMax, "[Qty]"))));
  EXPECT_EQ(detailFooter.aggregateBand, &detailData);

  // A band holding cross cells registers the column template.
  groupFooter.crossObjects = true;
  context.prePassBand = &masterData;
  context.current = &groupFooter;
  Eval(QStringLiteral("SUM(x)"));
  EXPECT_EQ(masterData.values.count(QStringLiteral("0") + jqAggregateSeparator +
                                    Key("GroupFooter1", agSum, "x")),
            1u);
}

TEST_F(AggregateFixture, PrintingReadsTheAccumulators) {
  EXPECT_EQ(Eval(QStringLiteral("SUM(x)")), Variant("0"));  // no current band
  context.current = &groupFooter;
  EXPECT_EQ(Eval(QStringLiteral("SUM(x)")), Variant("0"));  // no aggregate band
  groupFooter.aggregateBand = &masterData;
  masterData.values[Key("GroupFooter1", agSum, "x")] = Variant(42.5);
  EXPECT_EQ(Eval(QStringLiteral("SUM(x)")), Variant(42.5));
  EXPECT_EQ(Eval(QStringLiteral("SUM(x) * 2")), Variant(85.0));

  // A cross cell reads the column's copy of the horizontal band's accumulator.
  FakeBand crossData(QStringLiteral("CrossData1"), 19);
  crossData.aggregateBand = &groupFooter;
  context.current = &crossData;
  context.column = 3;
  masterData.values[QStringLiteral("3") + jqAggregateSeparator + Key("GroupFooter1", agSum, "x")] =
      Variant(7);
  EXPECT_EQ(Eval(QStringLiteral("SUM(x)")), Variant(7));

  jqSetAggregateContext(nullptr);
  EXPECT_EQ(Eval(QStringLiteral("SUM(x)")), Variant("0"));
}

TEST(AggregateKeys, ItemsAndAccumulation) {
  const QString key =
      jqAggregateKey(QStringLiteral("0") + jqAggregateSeparator + QStringLiteral("Footer"), agAvg,
                     QStringLiteral("[A]"), QStringLiteral("1"));
  EXPECT_EQ(jqAggregateItem(key, 1), QStringLiteral("0"));
  EXPECT_EQ(jqAggregateItem(key, 2), QStringLiteral("Footer"));
  EXPECT_EQ(jqAggregateItem(key, 3), QString(QChar(14)));
  EXPECT_EQ(jqAggregateItem(key, 4), QStringLiteral("[A]"));
  EXPECT_EQ(jqAggregateItem(key, 5), QStringLiteral("1"));
  EXPECT_EQ(jqAggregateItem(key, 6), QString());
  EXPECT_EQ(jqAggregateItem(QStringLiteral("unterminated"), 1), QString());

  struct Row {
    const char* name;
    TjqAggregateCode code;
    std::vector<Variant> values;
    Variant expected;
  };
  const Row rows[] = {
      {"sum", agSum, {Variant(1), Variant(2.5), Variant::Null()}, Variant(3.5)},
      {"count", agCount, {Variant("a"), Variant::Null()}, Variant(2)},
      {"min starts with the first value", agMin, {Variant(5), Variant(3), Variant(9)}, Variant(3)},
      {"max of negatives", agMax, {Variant(-5), Variant(-3), Variant(-9)}, Variant(-3)},
      {"min of nothing is null", agMin, {}, Variant::Null()},
      {"max of nothing is null", agMax, {}, Variant::Null()},
      {"sum of nothing", agSum, {}, Variant(0)},
      {"min of texts", agMin, {Variant("b"), Variant("a")}, Variant("a")},
      {"min of texts passes over blanks and nulls",
       agMin,
       {Variant("b"), Variant(""), Variant::Null(), Variant("  "), Variant("a")},
       Variant("a")},
      {"max of texts after a blank",
       agMax,
       {Variant(""), Variant("b"), Variant("c")},
       Variant("c")},
      {"min of numbers passes over nulls",
       agMin,
       {Variant::Null(), Variant(5), Variant::Null()},
       Variant(5)},
      {"max of numbers orders them as numbers", agMax, {Variant(10), Variant(9)}, Variant(10)},
      {"max of times",
       agMax,
       {Variant::FromDate(0.99), Variant::Null(), Variant::FromDate(0.38)},
       Variant::FromDate(0.99)},
      {"min of texts that look like numbers orders them as texts",
       agMin,
       {Variant("9"), Variant("10")},
       Variant("10")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Variant acc = jqAggregateStartValue(row.code);
    for (const Variant& v : row.values) jqAccumulateAggregate(row.code, acc, v);
    EXPECT_EQ(VarType(acc), VarType(row.expected));
    EXPECT_EQ(acc, row.expected);
  }
}

// A long column of money read as floats totals what its decimals do: 100,000 amounts with
// cents, summed one by one, print the exact total (a plain float sum drifts by whole cents).
TEST(Aggregates, FloatTotalsDoNotDrift) {
  qint64 cents = 0;
  Variant acc = jqAggregateStartValue(agSum);
  double compensation = 0;
  for (qint64 i = 1; i <= 100000; ++i) {
    const qint64 amount = i * 1000003 + (i * 37) % 100;  // up to 1e9 roubles, with kopecks
    cents += amount;
    jqAccumulateAggregate(agSum, acc, Variant(double(amount) / 100), &compensation);
  }
  const Variant total = jqAggregateTotal(acc, compensation);
  EXPECT_EQ(VarType(total), varDouble);
  const QString exact = QString::number(cents / 100) + u',' +
                        QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
  EXPECT_EQ(FloatToStrF(total.AsDouble(), TFloatFormat::ffFixed, 18, 2), exact);
  // A float total meeting an exact decimal keeps its low part.
  TBcd three, expected;
  TryTextToBcd(u"3", three);
  TryTextToBcd(u"10000000000000005", expected);
  Variant mixed = jqAggregateStartValue(agSum);
  double low = 0;
  for (const Variant& v : {Variant(1e16), Variant(1.0), Variant(1.0), Variant(three)})
    jqAccumulateAggregate(agSum, mixed, v, &low);
  const Variant both = jqAggregateTotal(mixed, low);
  EXPECT_EQ(VarType(both), varFMTBcd);
  EXPECT_EQ(BcdToText(both.AsBcd()), BcdToText(expected));
}

TEST(AggregateSplitter, FindsCallsInMemosAndScripts) {
  TStringList found;
  TjqVariables dictionary;
  dictionary.SetVariable(QStringLiteral("Total"), Variant("SUM([Amount], MasterData1)"));
  TAggregateFunctionsSplitter splitter(&found, &dictionary);
  TStringList memo;
  memo.Add(QStringLiteral("Итого: [SUM([Amount])] из [COUNT(MasterData1)]"));
  memo.Add(QStringLiteral("[Total] and [Other(x)] [MAX([A] + MIN([B]))]"));
  splitter.SplitMemo(memo);
  EXPECT_EQ(found.ToStringList(),
            (QStringList{"SUM([Amount])", "COUNT(MasterData1)", "SUM([Amount], MasterData1)",
                         "MIN([B])", "MAX([A] + MIN([B]))"}));

  found.Clear();
  TStringList script;
  script.Add(QString(QChar(3)) + QStringLiteral("ShowBand(AVG(x))"));
  script.Add(QStringLiteral("t Total 1 +"));
  splitter.SplitScript(script);
  EXPECT_EQ(found.ToStringList(), (QStringList{"AVG(x)", "SUM([Amount], MasterData1)"}));
}

}  // namespace
}  // namespace quarnel
