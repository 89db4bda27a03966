// Errors, warnings and the SQL text helpers.
#include <gtest/gtest.h>

#include "oracle_direct/oracle_errors.h"
#include "oracle_direct/session.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/strings.h"
#include "platform/settings/registry.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel::oradirect {
namespace {

TEST(TextUtilities, ScanSQLVariables) {
  const QString sql = "select :a, :B, :a from t where x = ':c' -- :d\r\n/* :e */ and y = :f_1";
  auto unique = ScanSQLVariables(sql, false);
  ASSERT_EQ(unique->Count(), 3);
  EXPECT_EQ((*unique)[0], "A");
  EXPECT_EQ(ScannedPosition(*unique, 0), 8);
  EXPECT_EQ((*unique)[1], "B");
  EXPECT_EQ((*unique)[2], "F_1");
  auto all = ScanSQLVariables("select :a, :B, :a from t where x = ':c' -- :d", true);
  ASSERT_EQ(all->Count(), 3);
  EXPECT_EQ((*all)[2], "A");
  EXPECT_EQ(ScanSQLVariables("a := 1; :=", false)->Count(), 0);
}

// A literal in the alternative quoting holds quotes, colons and dashes of its own: nothing in
// it is a variable or a comment, whatever its delimiter; a q ending a longer name is no prefix.
TEST(TextUtilities, AlternativeQuotingIsOneLiteral) {
  const struct {
    const char* sql;
    const char* variables;
    const char* withoutComments;
  } cases[] = {
      {"select q'[it's :a]', :b from t -- :c", "B", "select q'[it's :a]', :b from t"},
      {"select Nq'{a'':x -- y}' || Q'<'>', :c from dual", "C",
       "select Nq'{a'':x -- y}' || Q'<'>', :c from dual"},
      {"select q'!don't /* :d */!' x, :e /* :f */ from dual", "E",
       "select q'!don't /* :d */!' x, :e  from dual"},
      {"select q'(a)b)' from t where x = :g", "G", "select q'(a)b)' from t where x = :g"},
      {"select seq':h' from t where y = :i", "I", "select seq':h' from t where y = :i"},
      {"select q'[not closed :j", "", "select q'[not closed :j"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const QString sql = QString::fromLatin1(c.sql);
    EXPECT_EQ(ScanSQLVariables(sql, true)->ToStringList().join(u','), c.variables);
    EXPECT_EQ(RemoveSQLComments(sql), c.withoutComments);
  }
}

TEST(TextUtilities, CleanersAndFeedback) {
  EXPECT_EQ(RemoveSQLComments(" select 1 /* x */ from -- y\r\ndual 'a--b' "),
            "select 1  from dual 'a--b'");
  EXPECT_EQ(RemoveQuotes("'ab'"), "ab");
  EXPECT_EQ(RemoveQuotes("'a"), "'a");
  EXPECT_EQ(RemoveQuotes(" \"x y\" "), "x y");
  EXPECT_EQ(SQLFunctionFeedback(3, 1), "1 row inserted");
  EXPECT_EQ(SQLFunctionFeedback(3, 0), "0 rows inserted");
  EXPECT_EQ(SQLFunctionFeedback(4, 12), "12 rows selected");
  EXPECT_EQ(SQLFunctionFeedback(34, 1), "PL/SQL procedure successfully completed");
  EXPECT_EQ(SQLFunctionFeedback(99, 0), "Package body dropped");
  EXPECT_EQ(SQLFunctionFeedback(159, 0), "Library created");
  for (int code : {15, 36, 69, 100, 156, 200, -1}) EXPECT_EQ(SQLFunctionFeedback(code, 1), "Done");
  EXPECT_EQ(CountText(1, "record"), "1 record");
  EXPECT_EQ(CountText(2, "record"), "2 records");
}

TEST(TextUtilities, OracleDates) {
  quint8 bytes[7];
  EncodeOracleDate(EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 700), bytes);
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(bytes), 7),
            QByteArray("\x78\x65\x02\x03\x05\x06\x07", 7));
  EXPECT_DOUBLE_EQ(DecodeOracleDate(bytes), EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0));
  const quint8 zeroYear[7] = {100, 100, 1, 1, 1, 1, 1};
  const quint8 noDay[7] = {120, 101, 2, 30, 1, 1, 1};
  EXPECT_EQ(DecodeOracleDate(zeroYear), kImpossibleOracleDate);
  EXPECT_EQ(DecodeOracleDate(noDay), kImpossibleOracleDate);
  const quint8 badTime[7] = {120, 101, 2, 3, 30, 1, 1};
  EXPECT_DOUBLE_EQ(DecodeOracleDate(badTime), EncodeDate(2001, 2, 3));
  const quint8 old[7] = {118, 199, 12, 30, 13, 1, 1};  // 1899-12-30 12:00 is day 0
  EXPECT_DOUBLE_EQ(DecodeOracleDate(old), 0.5);
}

TEST(TextUtilities, ValueToVariantByType) {
  Variant v;
  ValueToVariant("a\nb\0zz", 5, 6, v, nullptr);
  EXPECT_EQ(v.AsString(), "a\r\nb");
  TOracleSession session;
  session.Preferences().SetConvertCRLF(false);
  ValueToVariant("a\nb", 1, 3, v, &session);
  EXPECT_EQ(v.AsString(), "a\nb");
  const qint32 number = -12;
  ValueToVariant(&number, 3, 4, v, nullptr);
  EXPECT_EQ(v.AsInteger(), -12);
  const double real = 0.25;
  ValueToVariant(&real, 4, 8, v, nullptr);
  EXPECT_EQ(v.AsDouble(), 0.25);
  ValueToVariant("ab\0c", 8, 4, v, nullptr);
  EXPECT_EQ(v.AsString(), QString::fromLatin1("ab\0c", 4));
  ValueToVariant("\x01\xff", 24, 2, v, nullptr);
  EXPECT_EQ(VarArrayHighBound(v, 1), 1);
  EXPECT_EQ(v[1].AsInteger(), 255);
  v = 5;
  ValueToVariant("x", 77, 1, v, nullptr);
  EXPECT_EQ(v.AsInteger(), 5);
}

TEST(TextUtilities, WarningListFromTheRegistry) {
  {
    TRegistry r;
    r.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(r.OpenKey("SOFTWARE\\Tessaline\\VEK\\Warnings", true));
    r.WriteString("1", "1403");
    r.WriteString("2", "*942");
    r.WriteString("3", "x");
    r.WriteString("4", "28002");
    r.WriteString("6", "1");
  }
  LoadWarningList();
  ASSERT_TRUE(WarningList);
  EXPECT_EQ(*WarningList, QList<int>({1403, 28002}));
  WarningList.reset();
  EXPECT_FALSE(DebuggerAttached());
}

TEST(TextUtilities, MTSErrors) {
  EXPECT_EQ(EOracleMTSError("OraMTSSvcGet", 4002).Message(),
            "MTS error 4002: failed logon to Oracle\r\nin function OraMTSSvcGet");
  EXPECT_EQ(EOracleMTSError("OraMTSSvcGet", 9).Message(),
            "MTS error 9: \r\nin function OraMTSSvcGet");
  const EOracleMTSError load("Initialization error\nCould not locate \"x\"", 0);
  EXPECT_EQ(load.Message(), "Initialization error\nCould not locate \"x\"");
  EXPECT_EQ(load.ErrorCode, 0);
}

TEST(TextUtilities, HelpAndConfirmationGoThroughTheUiService) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  ui.Queue(TUiAnswer::Button(mrNo));
  EXPECT_EQ(ConfirmDialog("Sure?", "ignored caption", "YN"), mrNo);
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].DlgType, mtConfirmation);
  EXPECT_EQ(ui.Calls()[0].Flags, int(mbYes | mbNo));
  EXPECT_EQ(GetHelpFileName(), "vek.hlp");
  {
    TRegistry r;
    r.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(r.OpenKey("SOFTWARE\\Tessaline\\VEK\\Install\\Velmora7", true));
    r.WriteString("InstalledHelpPath", "/opt/help");
  }
  ShowHelpTopic("TOracleSession");
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[1].Kind, ucShowHelp);
  EXPECT_EQ(ui.Calls()[1].Value, "/opt/help/vek.hlp");
  EXPECT_EQ(ui.Calls()[1].Text, "TOracleSession");
}

}  // namespace
}  // namespace quarnel::oradirect
