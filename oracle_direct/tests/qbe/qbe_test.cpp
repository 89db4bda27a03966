// Query by example on the direct-access data set against the private server: the rewritten SQL,
// date ranges, the conditions for entering the mode and the stream of the field options.
#include <gtest/gtest.h>

#include "oracle_direct/dataset.h"
#include "oracle_direct/tests/session/direct_fixture.h"
#include "platform/graphics/font.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/published.h"
#include "platform/ui/form.h"

namespace quarnel::oradirect::test {
namespace {

// A small data-aware edit: it publishes DataSource, Color and Font as such controls do.
class TTestEdit final : public TComponent {
  QUARNEL_OBJECT(TTestEdit, TComponent)

 public:
  using TComponent::TComponent;
  TDataSource* Source = nullptr;
  TColor Color = clWindow;
  TFont Font;

  static void Publish() {
    RegisterPublished(StaticClassInfo(),
                      {ObjectProperty<TTestEdit>("DataSource", TDataSource::StaticClassInfo(),
                                                 [](TTestEdit& e) { return e.Source; }),
                       OrdinalProperty<TTestEdit>(
                           tkInteger, "Color", [](TTestEdit& e) { return e.Color; },
                           [](TTestEdit& e, qint64 v) { e.Color = static_cast<TColor>(v); }),
                       ObjectProperty<TTestEdit>("Font", TFont::StaticClassInfo(),
                                                 [](TTestEdit& e) { return &e.Font; })});
  }
};

class QBETest : public LoggedOnTest {
 protected:
  void SetUp() override {
    LoggedOnTest::SetUp();
    if (IsSkipped()) return;
    Run("create table qb_emp (empno number(4), ename varchar2(10), deptno number(2), "
        "hiredate date, notes clob)");
    Run("insert into qb_emp values (7839, 'KING', 10, to_date('1981-11-17 09:30', "
        "'YYYY-MM-DD HH24:MI'), null)");
    Run("insert into qb_emp values (7782, 'CLARK', 10, to_date('1981-06-09', 'YYYY-MM-DD'), "
        "null)");
    Run("insert into qb_emp values (7934, 'O''Brien', 10, to_date('1982-01-23', 'YYYY-MM-DD'), "
        "null)");
    Run("insert into qb_emp values (7369, 'SMITH', 20, to_date('1980-12-17', 'YYYY-MM-DD'), "
        "null)");
    session_->Commit();
    ds_ = std::make_unique<TOracleDataSet>();
    ds_->SetSession(session_.get());
    ds_->SetSQLText("select * from qb_emp where deptno = 10 order by ename");
  }
  void TearDown() override {
    ds_.reset();
    LoggedOnTest::TearDown();
  }
  // The SQL after entering value into ENAME with the given options.
  QString Rewritten(const Variant& value, bool partial, bool contains, bool caseInsensitive) {
    TQBEField* field = ds_->QBEDefinition().FieldByName("ENAME");
    field->PartialMatch = partial;
    field->ContainsMatch = contains;
    field->CaseInsensitive = caseInsensitive;
    ds_->SetQBEMode(true);
    ds_->FieldByName("ENAME")->SetValue(value);
    ds_->StoreQBEValues();
    ds_->BuildQBESQL();
    const QString sql = ds_->SQL().Text();
    ds_->RestoreSQL();
    ds_->OnCancelQBE = [](TOracleDataSet*, bool& requery) { requery = false; };
    ds_->SetQBEMode(false);
    ds_->OnCancelQBE = nullptr;
    return sql;
  }
  QStringList Names() {
    QStringList names;
    for (ds_->First(); !ds_->Eof(); ds_->Next()) names << ds_->FieldByName("ENAME")->AsString();
    return names;
  }
  std::unique_ptr<TOracleDataSet> ds_;
};

TEST_F(QBETest, RewrittenStatements) {
  ds_->Open();
  EXPECT_EQ(Rewritten(Variant("KING"), false, false, false),
            "select * from qb_emp\r\nwhere (deptno = 10)\r\nand\r\n(ENAME = 'KING')\r\n"
            "order by ename\r\n/* Modified for QBE */\r\n");
  struct Case {
    const char* value;
    bool partial, contains, caseInsensitive;
    const char* condition;
  };
  const Case cases[] = {
      {"ab*", false, false, true,
       "(ENAME like 'ab%' or ENAME like 'Ab%' or ENAME like 'aB%' or ENAME like 'AB%') "
       "and upper(ENAME) like upper('ab%')"},
      {"x", false, false, true, "ENAME in ('X', 'x')"},
      {"5", false, false, true, "ENAME = '5'"},
      {"ki", false, false, true, "(ENAME = 'ki' or ENAME = 'Ki' or ENAME = 'kI' or ENAME = 'KI')"},
      {"O'Brien", false, false, false, "ENAME = 'O''Brien'"},
      {"SM", true, false, false, "ENAME like 'SM%'"},
      {"MI", false, true, false, "ENAME like '%MI%'"},
      {"%MI%", false, true, false, "ENAME like '%MI%'"},
      {"k?ng", false, false, false, "ENAME like 'k_ng'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const QString sql =
        Rewritten(Variant(QString::fromUtf8(c.value)), c.partial, c.contains, c.caseInsensitive);
    EXPECT_TRUE(sql.contains("(" + QString::fromUtf8(c.condition) + ")\r\norder by"))
        << sql.toStdString();
  }
  // Without any search value the statement stays as it is.
  ds_->SetQBEMode(true);
  ds_->FieldByName("ENAME")->Clear();
  ds_->StoreQBEValues();
  ds_->BuildQBESQL();
  EXPECT_EQ(ds_->SQL().Text(), "select * from qb_emp where deptno = 10 order by ename\r\n");
  EXPECT_FALSE(ds_->QBEApplied);
}

TEST_F(QBETest, LeavingTheModeQueriesWithTheValues) {
  ds_->Open();
  EXPECT_EQ(Names().size(), 3);
  ds_->SetQBEMode(true);
  EXPECT_EQ(ds_->State(), dsInsert);
  EXPECT_THROW_MESSAGE(ds_->Post(), "Operation not allowed in QBE mode");
  ds_->FieldByName("ENAME")->SetAsString("O'Brien");
  ds_->SetQBEMode(false);
  EXPECT_EQ(Names(), QStringList{"O'Brien"});
  // The saved values come back when the mode is entered again.
  ds_->SetQBEMode(true);
  EXPECT_EQ(ds_->FieldByName("ENAME")->AsString(), "O'Brien");
  ds_->FieldByName("ENAME")->Clear();
  ds_->SetQBEMode(false);
  EXPECT_EQ(Names().size(), 3);
}

TEST_F(QBETest, DatesWithIgnoreTime) {
  ds_->Open();
  ds_->QBEDefinition().FieldByName("HIREDATE")->IgnoreTime = true;
  ds_->OnCancelQBE = [](TOracleDataSet*, bool& requery) { requery = false; };
  ds_->SetQBEMode(true);
  ds_->FieldByName("HIREDATE")->SetAsDateTime(EncodeDate(1981, 11, 17));
  ds_->StoreQBEValues();
  ds_->BuildQBESQL();
  EXPECT_TRUE(ds_->SQL().Text().contains("(HIREDATE >= :vek__qbe4 and HIREDATE < :vek__qbe4 + 1)"))
      << ds_->SQL().Text().toStdString();
  EXPECT_EQ(ds_->VariableType(ds_->VariableIndex("vek__qbe4")), 12);
  ds_->RestoreSQL();
  EXPECT_LT(ds_->VariableIndex("vek__qbe4"), 0);
  // With a time of day the value must be equal.
  ds_->FieldByName("HIREDATE")->SetAsDateTime(EncodeDate(1981, 11, 17) + 0.25);
  ds_->SetQBEMode(false);
  ds_->OnCancelQBE = nullptr;
  ds_->BuildQBESQL();
  ds_->Refresh();
  EXPECT_TRUE(Names().isEmpty());
  EXPECT_TRUE(ds_->SQL().Text().contains("HIREDATE = :vek__qbe4"));
  // LOB columns cannot take search values.
  EXPECT_FALSE(ds_->QBEDefinition().FieldByName("NOTES")->Enabled());
  ds_->QBEDefinition().FieldByName("NOTES")->SetEnabled(true);
  EXPECT_FALSE(ds_->QBEDefinition().FieldByName("NOTES")->Enabled());
  // The day's range runs on the server: KING was hired at 09:30 that day.
  ds_->SetQBEMode(true);
  ds_->FieldByName("HIREDATE")->SetAsDateTime(EncodeDate(1981, 11, 17));
  ds_->SetQBEMode(false);
  EXPECT_EQ(Names(), QStringList{"KING"});
}

TEST_F(QBETest, EntryRefused) {
  ds_->SetSQLText("select rowid, e.* from qb_emp e order by ename");
  ds_->CachedUpdates = true;
  ds_->Open();
  ds_->Edit();
  ds_->FieldByName("DEPTNO")->SetAsInteger(30);
  ds_->Post();
  EXPECT_THROW_MESSAGE(ds_->SetQBEMode(true), "QBE mode not allowed with pending updates");
  EXPECT_FALSE(ds_->QBEMode());
  ds_->CancelUpdates();
  ds_->SetQBEMode(true);
  EXPECT_TRUE(ds_->QBEMode());
  ds_->SetQBEMode(false);

  // A detail whose master is empty.
  TOracleDataSet master;
  master.SetSession(session_.get());
  master.SetSQLText("select deptno from qb_emp where 1 = 0");
  TOracleDataSet detail;
  detail.SetSession(session_.get());
  detail.SetSQLText("select * from qb_emp where deptno = :deptno");
  detail.DeclareVariable("deptno", 3);
  detail.SetMaster(&master);
  detail.SetMasterFields("DEPTNO");
  master.Open();
  detail.Open();
  EXPECT_THROW_MESSAGE(detail.SetQBEMode(true), "QBE mode not allowed without a master record");
  detail.Close();
  master.Close();
}

TEST_F(QBETest, FieldDefsStream) {
  TQBEDefinition definition(nullptr);
  TQBEField* a = definition.Add("ENAME");
  a->PartialMatch = true;
  a->IgnoreTime = true;
  TQBEField* b = definition.Add("SAL");
  b->CaseInsensitive = true;
  b->ContainsMatch = true;
  TMemoryStream stream;
  definition.WriteData(stream);
  const QByteArray v3(
      "\x03\0\0\0\x02\0\0\0\x05\0\0\0ENAME\x01\x01\0\x01\0"
      "\x03\0\0\0SAL\x01\0\x01\0\x01",
      34);
  EXPECT_EQ(stream.Bytes(), v3);
  EXPECT_TRUE(definition.DataStored(nullptr));

  // Version 1 holds three flags and version 2 four; the rest stay False.
  const QByteArray v1("\x01\0\0\0\x01\0\0\0\x03\0\0\0SAL\x01\x01\x01", 18);
  const QByteArray v2("\x02\0\0\0\x01\0\0\0\x03\0\0\0SAL\x01\0\0\x01", 19);
  for (const QByteArray& bytes : {v1, v2, v3}) {
    TQBEDefinition read(nullptr);
    TMemoryStream in;
    in.WriteBuffer(bytes.constData(), bytes.size());
    in.SetPosition(0);
    read.ReadData(in);
    ASSERT_GE(read.Count(), 1);
    const TQBEField* sal = read.FieldByName("SAL");
    ASSERT_NE(sal, nullptr);
    EXPECT_TRUE(sal->Enabled());
    EXPECT_EQ(sal->IgnoreTime, bytes[0] == 2);
    EXPECT_EQ(sal->ContainsMatch, bytes[0] == 3);
  }
  TQBEDefinition copy(nullptr);
  copy.Assign(&definition);
  EXPECT_FALSE(definition.DataStored(&copy));
  copy.Items(1)->IgnoreTime = true;
  EXPECT_TRUE(definition.DataStored(&copy));

  // A newer version, a count that does not fit and a cut name are refused; the list is empty.
  struct Bad {
    QByteArray bytes;
    const char* message;
  };
  const Bad bad[] = {
      {QByteArray("\x04\0\0\0\0\0\0\0", 8), "Invalid version of QBEDefinition"},
      {QByteArray("\x03\0\0\0\xff\xff\0\0", 8), nullptr},
      {v3.left(20), nullptr},
      {QByteArray("\x03\0", 2), nullptr},
  };
  for (const Bad& b : bad) {
    TQBEDefinition read(nullptr);
    read.Add("OLD");
    TMemoryStream in;
    in.WriteBuffer(b.bytes.constData(), b.bytes.size());
    in.SetPosition(0);
    try {
      read.ReadData(in);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      if (b.message != nullptr)
        EXPECT_EQ(e.Message(), b.message);
      else
        EXPECT_TRUE(e.Message().contains("offset")) << e.Message().toStdString();
    }
    EXPECT_EQ(read.Count(), 0);
  }
}

TEST_F(QBETest, LinkedControlsAreColouredWhileInTheMode) {
  TTestEdit::Publish();
  TForm form;
  TDataSource source(&form);
  source.SetDataSet(ds_.get());
  auto* linked = new TTestEdit(&form);
  linked->Source = &source;
  auto* coloured = new TTestEdit(&form);  // its own colours are kept
  coloured->Source = &source;
  coloured->Color = clYellow;
  coloured->Font.SetColor(clRed);
  TDataSource otherSource(&form);
  auto* other = new TTestEdit(&form);  // linked to another data set
  other->Source = &otherSource;
  auto* gone = new TTestEdit(&form);  // freed while in the mode
  gone->Source = &source;

  ds_->QBEDefinition().QBEBackgroundColor = clAqua;
  ds_->QBEDefinition().QBEFontColor = clNavy;
  ds_->Open();
  ds_->OnCancelQBE = [](TOracleDataSet*, bool& requery) { requery = false; };
  ds_->SetQBEMode(true);
  EXPECT_EQ(linked->Color, clAqua);
  EXPECT_EQ(linked->Font.Color(), clNavy);
  EXPECT_EQ(coloured->Color, clYellow);
  EXPECT_EQ(coloured->Font.Color(), clRed);
  EXPECT_EQ(other->Color, clWindow);
  EXPECT_EQ(gone->Color, clAqua);
  delete gone;
  ds_->SetQBEMode(false);
  EXPECT_EQ(linked->Color, clWindow);
  EXPECT_EQ(linked->Font.Color(), clWindowText);
  EXPECT_EQ(coloured->Color, clYellow);

  // With one colour clNone only the other is applied.
  ds_->QBEDefinition().QBEFontColor = clNone;
  ds_->SetQBEMode(true);
  EXPECT_EQ(linked->Color, clAqua);
  EXPECT_EQ(linked->Font.Color(), clWindowText);
  ds_->SetQBEMode(false);
  EXPECT_EQ(linked->Color, clWindow);
  UnregisterPublished(TTestEdit::StaticClassInfo());
}

}  // namespace
}  // namespace quarnel::oradirect::test
