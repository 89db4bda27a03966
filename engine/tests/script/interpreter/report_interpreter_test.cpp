#include <gtest/gtest.h>

#include <QStringList>

#include "engine/model/globals.h"
#include "engine/model/view.h"
#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "platform/rtl/strings.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

// The report side as a build would bind it: the dictionary knows DictVar, the rest is recorded.
struct FakeHost : TjqScriptHost {
  bool SetDictionaryVariable(const QString& name, const Variant& value) override {
    if (name.compare(QLatin1String("DictVar"), Qt::CaseInsensitive) != 0) return false;
    dictionary = value;
    return true;
  }
  void SetModalResult(int value) override { log << QStringLiteral("modal %1").arg(value); }
  void SetCurY(int value) override { log << QStringLiteral("cury %1").arg(value); }
  void SetProgressText(const QString& text) override { log << QStringLiteral("progress ") + text; }
  bool StopRequested() override {
    ++polls;
    return stop;
  }

  Variant dictionary;
  QStringList log;
  bool stop = false;
  int polls = 0;
};

class ReportInterpreterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    jqParser->OnGetValue = [](const QString& name, Variant& value) {
      if (name.compare(QLatin1String("PAGE#"), Qt::CaseInsensitive) == 0) value = Variant(3);
      if (const Variant* v = jqVariables->FindVariable(name)) value = *v;
    };
    jqParser->OnFunction = [this](const QString& name, const Variant& p1, const Variant&,
                                  const Variant&, Variant& value) {
      calls << name + QLatin1Char(':') + p1.AsString();
      value = Variant(QStringLiteral("0"));
    };
    jqInterpreter->Host = &host;
  }
  void TearDown() override {
    jqInterpreter->Host = nullptr;
    jqCurView = nullptr;
  }

  void Run(const QString& source) {
    TStringList lines;
    lines.SetText(source);
    TStringList compiled;
    TStringList errors;
    jqInterpreter->PrepareScript(lines, compiled, errors);
    ASSERT_EQ(errors.Count(), 0) << errors.Text().toStdString();
    jqInterpreter->DoScript(compiled);
  }

  TjqEngineScope engine;
  FakeHost host;
  QStringList calls;
};

TEST_F(ReportInterpreterFixture, ScriptsSeeTheNamesAndFunctionsOfMemoExpressions) {
  Run(QStringLiteral("begin p := [Page#] * 2; ShowBand(Band1) end"));
  EXPECT_EQ(jqVariables->GetVariable(QStringLiteral("p")), Variant(6.0));
  EXPECT_EQ(calls, QStringList{"SHOWBAND:Band1"});
}

TEST_F(ReportInterpreterFixture, AssignmentsFollowTheirOrder) {
  jqVariables->SetVariable(QStringLiteral("Known"), Variant(1));
  jqVariables->SetVariable(QStringLiteral("DictVar"), Variant(1));  // a global wins
  Run(QStringLiteral(
      "begin Known := 2; DictVar := 3; ModalResult := 1; CurY := 100.4; Progress := 'step ' + "
      "'two'; Fresh := 5 end"));
  EXPECT_EQ(jqVariables->GetVariable(QStringLiteral("known")), Variant(2.0));
  EXPECT_EQ(jqVariables->GetVariable(QStringLiteral("DICTVAR")), Variant(3.0));
  EXPECT_TRUE(host.dictionary.IsEmpty());
  EXPECT_EQ(host.log, (QStringList{"modal 1", "cury 100", "progress step two"}));
  EXPECT_EQ(jqVariables->GetVariable(QStringLiteral("Fresh")), Variant(5.0));
  EXPECT_EQ(jqVariables->IndexOf(QStringLiteral("ModalResult")), -1);

  jqVariables->Delete(jqVariables->IndexOf(QStringLiteral("DictVar")));
  Run(QStringLiteral("DictVar := 'd'"));
  EXPECT_EQ(host.dictionary, Variant("d"));
  EXPECT_EQ(jqVariables->IndexOf(QStringLiteral("DictVar")), -1);
}

struct PlainView : TjqView {
  void Draw(TCanvas*) override {}
};

TEST_F(ReportInterpreterFixture, PropertiesOfTheCurrentObject) {
  PlainView view;
  jqCurView = &view;
  Run(QStringLiteral("begin Visible := False; Left := 12 end"));
  EXPECT_FALSE(view.Visible);
  EXPECT_EQ(view.GetPropValue(QStringLiteral("LEFT")), Variant(12));
  EXPECT_EQ(jqVariables->IndexOf(QStringLiteral("Visible")), -1);
}

TEST_F(ReportInterpreterFixture, WithoutAHostReservedNamesDoNothing) {
  jqInterpreter->Host = nullptr;
  Run(QStringLiteral("begin CurY := 5; MODALRESULT := 2; other := 1 end"));
  EXPECT_EQ(jqVariables->IndexOf(QStringLiteral("CurY")), -1);
  EXPECT_EQ(jqVariables->IndexOf(QStringLiteral("ModalResult")), -1);
  EXPECT_EQ(jqVariables->GetVariable(QStringLiteral("other")), Variant(1.0));
}

// A text grown piece by piece: n pieces of "abcdefgh" and a separator, the best of three tries
// in processor seconds.
double GrowText(int n) {
  const QString source = QStringLiteral(
      "begin s := ''; piece := 'abcdefgh'; i := 0; while i < %1 do begin s := s + piece + ';'; "
      "i := i + 1 end end").arg(n);
  TStringList lines;
  lines.SetText(source);
  TStringList compiled, errors;
  jqInterpreter->PrepareScript(lines, compiled, errors);
  EXPECT_EQ(errors.Count(), 0);
  double best = 1e9;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const double start = test::ThreadSeconds();
    jqInterpreter->DoScript(compiled);
    best = std::min(best, test::ThreadSeconds() - start);
  }
  EXPECT_EQ(jqVariables->GetVariable(QStringLiteral("s")).AsString().size(), 9 * n);
  return best;
}

// Eight times the pieces take about eight times as long; copying the whole text at every step
// would take sixty-four times.
TEST_F(ReportInterpreterFixture, ATextGrownPieceByPieceCostsTimeLinearInItsLength) {
  const double small = GrowText(5000);
  const double big = GrowText(40000);
  EXPECT_LT(big, 20 * small) << "5,000 pieces " << small << " s, 40,000 pieces " << big << " s";
}

// A text taken out of its variable to be grown in place is the same text the expression would
// make otherwise, and the variable keeps its old text when the expression fails.
TEST_F(ReportInterpreterFixture, AGrownTextIsTheTextTheExpressionMakes) {
  jqParser->OnFunction = [](const QString& name, const Variant& p1, const Variant&,
                            const Variant&, Variant& value) {
    if (name.compare(QLatin1String("FAIL"), Qt::CaseInsensitive) == 0)
      throw EParserError(QStringLiteral("fails"));
    value = Variant(QStringLiteral("<") + p1.AsString() + u'>');
  };
  struct Row {
    const char* name;
    const char* script;
    const char* s;  // s afterwards; null when the script fails
    const char* t;
  };
  const Row rows[] = {
      {"appended", "begin s := 'ab'; s := s + 'cd' + 'ef' end", "abcdef", ""},
      {"read again", "begin s := 'ab'; s := s + s + s end", "ababab", ""},
      {"read by a call", "begin s := 'ab'; s := s + f(s) end", "ab<s>", ""},
      {"a copy kept", "begin s := 'ab'; t := s; s := s + 'cd'; t := t + 'x' end", "abcd", "abx"},
      {"then a number", "begin s := '12'; s := s + '3' + 4 end", "127", ""},
      {"then a comparison", "begin s := 'ab'; s := s + 'c' = 'abc' end", "1", ""},
      {"fails in a call", "begin s := 'ab'; s := s + 'cd' + fail(1) end", nullptr, ""},
      {"fails in a sum", "begin s := 'ab'; s := s + 'cd' + 1 end", nullptr, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    jqVariables->SetVariable(QStringLiteral("t"), QString());
    TStringList lines;
    lines.SetText(QString::fromUtf8(row.script));
    TStringList compiled, errors;
    jqInterpreter->PrepareScript(lines, compiled, errors);
    ASSERT_EQ(errors.Count(), 0) << errors.Text().toStdString();
    if (row.s) {
      jqInterpreter->DoScript(compiled);
      EXPECT_EQ(VarToStr(jqVariables->GetVariable(QStringLiteral("s"))), QString::fromUtf8(row.s));
    } else {
      EXPECT_ANY_THROW(jqInterpreter->DoScript(compiled));
      EXPECT_EQ(jqVariables->GetVariable(QStringLiteral("s")), Variant(QStringLiteral("ab")));
    }
    EXPECT_EQ(VarToStr(jqVariables->GetVariable(QStringLiteral("t"))), QString::fromUtf8(row.t));
  }
}

TEST_F(ReportInterpreterFixture, AnEndlessLoopStopsOnTheReportsFlag) {
  host.stop = true;
  Run(QStringLiteral("while 1 do x := 1"));
  EXPECT_EQ(host.polls, 1);
}

}  // namespace
}  // namespace quarnel
