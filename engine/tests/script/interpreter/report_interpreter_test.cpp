#include <gtest/gtest.h>

#include <QStringList>

#include "engine/model/globals.h"
#include "engine/model/view.h"
#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "platform/rtl/strings.h"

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

TEST_F(ReportInterpreterFixture, AnEndlessLoopStopsOnTheReportsFlag) {
  host.stop = true;
  Run(QStringLiteral("while 1 do x := 1"));
  EXPECT_EQ(host.polls, 1);
}

}  // namespace
}  // namespace quarnel
