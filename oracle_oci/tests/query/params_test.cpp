// Parameters, macros and the legacy parameter stream; parameters bound to real statements run
// on the private server.
#include "platform/db/params.h"

#include <gtest/gtest.h>

#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_streams.h"
#include "oracle_oci/tests/query/query_support.h"

namespace quarnel::oci::test {
namespace {

TEST(ParamsTest, NamesTypesAndDirections) {
  TOCIQuery q;
  TOciParam* p = q.Params().Add();
  p->SetName(QStringLiteral("ID"));
  EXPECT_EQ(p->OName(), QStringLiteral(":ID"));
  EXPECT_EQ(p->Name(), QStringLiteral("ID"));
  EXPECT_EQ(q.FindParam(QStringLiteral("id")), p);
  EXPECT_EQ(ErrorOf([&] { q.ParamByName(QStringLiteral("nope")); }),
            QStringLiteral("Parameter 'nope' not found"));

  struct Direction {
    const char* name;
    TOCIVarType dir;
    TParamType expected;
  };
  const Direction directions[] = {{"RESULT", odOut, ptResult},  {"RESULT$X", odRet, ptResult},
                                  {"RESULTS", odOut, ptOutput}, {"result", odInOut, ptInputOutput},
                                  {"X", odDefine, ptUnknown},   {"Y", odIn, ptInput}};
  for (const Direction& row : directions) {
    SCOPED_TRACE(row.name);
    p->SetName(QString::fromLatin1(row.name));
    p->SetOParamType(row.dir);
    EXPECT_EQ(p->ParamType(), row.expected);
  }
  p->SetParamType(ptResult);
  EXPECT_EQ(p->OParamType(), odOut);

  struct Type {
    TFieldType set;
    TOCIVarDataType oracle;
    TFieldType read;
  };
  const Type types[] = {{ftBoolean, otUnknown, ftUnknown},  {ftWord, otInteger, ftInteger},
                        {ftMemo, otLong, ftMemo},           {ftCurrency, otBCD, ftBCD},
                        {ftDate, otDateTime, ftDateTime},   {ftOraClob, otCLOB, ftOraClob},
                        {ftFixedChar, otChar, ftFixedChar}, {ftVariant, otUnknown, ftUnknown}};
  for (const Type& row : types) {
    SCOPED_TRACE(FieldTypeName(row.set).toStdString());
    p->SetDataType(row.set);
    EXPECT_EQ(p->ODataType(), row.oracle);
    EXPECT_EQ(p->DataType(), row.read);
  }
}

TEST(ParamsTest, ValuesAndBound) {
  TOCIQuery q;
  TOciParams& params = q.Params();
  struct Row {
    const char* name;
    TFieldType type;  // ftUnknown: untyped
    Variant value;
    TOCIVarDataType oracle;
    Variant read;
    bool bound;
  };
  const Row rows[] = {
      {"null into integer", ftInteger, Variant::Null(), otInteger, Variant::Null(), true},
      {"unassigned into integer", ftInteger, Variant(), otInteger, Variant::Null(), false},
      {"text into untyped", ftUnknown, Variant(QStringLiteral("12")), otString,
       Variant(QStringLiteral("12")), true},
      {"text into integer", ftInteger, Variant(QStringLiteral("12")), otInteger, Variant(12), true},
      {"true with a data set", ftUnknown, Variant(true), otInteger, Variant(1), true},
      {"single into untyped", ftUnknown, Variant(1.5f), otFloat, Variant(1.5), true},
      {"date", ftUnknown, Variant::FromDate(45000.5), otDateTime, Variant::FromDate(45000.5), true},
      {"currency", ftUnknown, Variant(Currency::FromDouble(12.34)), otBCD, Variant(12.34), true},
      {"cyrillic text", ftString, Variant(QStringLiteral("Ёжик")), otString,
       Variant(QStringLiteral("Ёжик")), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    params.Clear();
    TOciParam* p = params.Add();
    p->SetName(QStringLiteral("P"));
    if (row.type != ftUnknown) p->SetDataType(row.type);
    p->SetValue(row.value);
    EXPECT_EQ(p->ODataType(), row.oracle);
    EXPECT_EQ(p->Bound, row.bound);
    const Variant got = p->Value();
    EXPECT_EQ(got.VarType(), row.read.VarType());
    EXPECT_TRUE(got.IsNull() ? row.read.IsNull() : VarToStr(got) == VarToStr(row.read));
  }

  // SetText converts to the parameter's type; Clear keeps the type and the bound flag.
  params.Clear();
  TOciParam* p = params.Add();
  p->SetDataType(ftInteger);
  p->SetText(QStringLiteral("12"));
  EXPECT_EQ(p->Value().VarType(), varInteger);
  EXPECT_EQ(p->Value().AsInteger(), 12);
  EXPECT_FALSE(ErrorOf([&] { p->SetText(QStringLiteral("abc")); }).isEmpty());
  p->Clear();
  EXPECT_TRUE(p->IsNull());
  EXPECT_EQ(p->ODataType(), otInteger);
  EXPECT_TRUE(p->Bound);
  EXPECT_EQ(p->AsString(), QString());

  // Without an owning data set a Boolean has no server form.
  auto lone = TOciParams::CreateNoOwner();
  TOciParam* free = lone->Add();
  EXPECT_EQ(ErrorOf([&] { free->SetValue(Variant(true)); }), OCIMessage(80));
  // Handle types take no values.
  free->SetDataType(ftOraClob);
  EXPECT_EQ(ErrorOf([&] { free->Value(); }), OCIMessage(81));
  EXPECT_EQ(ErrorOf([&] { free->SetValue(Variant(1)); }), OCIMessage(81));
  free->SetDataType(ftDataSet);
  EXPECT_EQ(ErrorOf([&] { free->SetValue(Variant(1)); }), OCIMessage(80));
  free->SetDataType(ftInteger);
  EXPECT_EQ(ErrorOf([&] { free->AsHandle(); }), OCIMessage(84));
  free->SetOName(QStringLiteral(":X"));
  EXPECT_EQ(ErrorOf([&] { free->GetStream(0, bmRead); }),
            QStringLiteral("NOE120/BLOB - BLOB поле [Param \":X\"] только для чтения"));
}

TEST(ParamsTest, CopiesWithPlatformParametersAndStrings) {
  TOCIQuery q;
  TOciParam* p = q.Params().Add();
  TParams platform;
  TParam* source = platform.CreateParam(ftInteger, QStringLiteral("N"), ptInput);
  source->SetValue(Variant(42));
  source->SetBound(true);
  p->Assign(*source);
  EXPECT_EQ(p->Name(), QStringLiteral("N"));
  EXPECT_EQ(p->ODataType(), otInteger);
  EXPECT_EQ(p->OParamType(), odIn);
  EXPECT_EQ(p->Value().AsInteger(), 42);
  EXPECT_TRUE(p->Bound);

  TParam* back = platform.Add();
  p->AssignTo(*back);
  EXPECT_EQ(back->Name(), QStringLiteral("N"));
  EXPECT_EQ(back->DataType(), ftInteger);
  EXPECT_EQ(back->ParamType(), ptInput);
  EXPECT_EQ(back->Value().AsInteger(), 42);

  // A second parameter copies definition and value; a PL/SQL table goes line by line.
  TOciParam* copy = q.Params().Add();
  copy->Assign(p);
  EXPECT_EQ(copy->Name(), QStringLiteral("N"));
  EXPECT_EQ(copy->Value().AsInteger(), 42);
  TOciParam* table = q.Params().Add();
  table->SetDataType(ftString);
  table->SetIsPLSQLTable(true);
  TStringList lines;
  lines.SetText(QStringLiteral("a\n\nc"));
  table->Assign(&lines);
  EXPECT_EQ(table->ArrayLen(), 3);
  EXPECT_TRUE(table->IsNulls(1));
  TStringList out;
  table->AssignTo(&out);
  EXPECT_EQ(out.Text(), QStringLiteral("a\r\n\r\nc\r\n"));
  TOciParam* longText = q.Params().Add();
  longText->Assign(&lines);
  EXPECT_EQ(longText->ODataType(), otLong);
  // The data format trims trailing line ends and blanks of text.
  EXPECT_EQ(longText->AsLong(), QStringLiteral("a\r\n\r\nc"));
}

TEST(ParamsTest, Macros) {
  TOCIMacros macros(nullptr);
  TStringList lines;
  lines.Add(QStringLiteral("A=1"));
  lines.Add(QStringLiteral("B"));
  macros.AssignStrings(lines);
  ASSERT_EQ(macros.Count(), 2);
  EXPECT_EQ(macros.Items(0)->Name(), QStringLiteral("A"));
  EXPECT_EQ(macros.Items(0)->Value().VarType(), varString);
  EXPECT_EQ(macros.Items(0)->AsString(), QStringLiteral("1"));
  EXPECT_EQ(macros.Items(0)->DataType(), mdString);
  EXPECT_EQ(macros.Items(1)->Name(), QString());
  EXPECT_EQ(macros.Items(1)->AsString(), QStringLiteral("B"));
  TStringList back;
  macros.AssignTo(back);
  EXPECT_EQ(back.Strings(1), QStringLiteral("=B"));
  EXPECT_EQ(macros.FindMacro(QStringLiteral("a")), macros.Items(0));

  // An SQL macro renders its value by its data type.
  TOCIMacro* m = macros.Items(0);
  m->SetMacroType(mtSQL);
  m->SetValue(Variant(7));
  EXPECT_EQ(m->DataType(), mdInteger);
  EXPECT_EQ(m->SQLText(), QStringLiteral("7"));
  m->SetValue(Variant::Null());
  EXPECT_EQ(m->SQLText(), QStringLiteral("NULL"));
}

// Little-endian writer of the legacy stream.
class Bytes {
 public:
  Bytes& u8(quint8 v) {
    b_.append(static_cast<char>(v));
    return *this;
  }
  Bytes& u16(quint16 v) { return u8(v & 0xFF).u8(v >> 8); }
  Bytes& u32(quint32 v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& raw(const QByteArray& v) {
    b_ += v;
    return *this;
  }
  QByteArray data() const { return b_; }

 private:
  QByteArray b_;
};

TEST(ParamsTest, LegacyDataStream) {
  auto read = [](const QByteArray& bytes, TOciParams& params) {
    TMemoryStream stream;
    stream.WriteBytes(bytes);
    stream.SetPosition(0);
    params.ReadBinaryData(stream);
  };
  TOCIQuery q;
  // Version 1: P, input, integer, size 4, value 7, not null, bound.
  const QByteArray v1 = Bytes()
                            .u16(1)
                            .u16(1)
                            .u8(1)
                            .raw("P")
                            .u8(ptInput)
                            .u8(ftInteger)
                            .u16(4)
                            .raw(QByteArray("\x07\0\0\0", 4))
                            .u8(0)
                            .u8(1)
                            .data();
  read(v1, q.Params());
  ASSERT_EQ(q.Params().Count(), 1);
  TOciParam* p = q.Params().GetItem(0);
  EXPECT_EQ(p->Name(), QStringLiteral("P"));
  EXPECT_EQ(p->ODataType(), otInteger);
  EXPECT_EQ(p->OParamType(), odIn);
  EXPECT_EQ(p->Value().AsInteger(), 7);
  EXPECT_TRUE(p->Bound);

  // Version 2 has wide counts; a null flag empties the value; an untyped Boolean has no value.
  const QByteArray v2 = Bytes()
                            .u16(2)
                            .u32(2)
                            .u32(4)
                            .raw(QByteArray("\xC8\xEC\xFF", 3) + "X")
                            .u8(ptOutput)
                            .u8(ftString)
                            .u32(3)
                            .raw("abc")
                            .u8(1)
                            .u8(0)
                            .u32(1)
                            .raw("B")
                            .u8(ptInput)
                            .u8(ftBoolean)
                            .u8(0)
                            .u8(1)
                            .data();
  read(v2, q.Params());
  ASSERT_EQ(q.Params().Count(), 2);
  EXPECT_EQ(q.Params().GetItem(0)->Name(), QStringLiteral("ИмяX"));
  EXPECT_TRUE(q.Params().GetItem(0)->IsNull());
  EXPECT_FALSE(q.Params().GetItem(0)->Bound);
  EXPECT_EQ(q.Params().GetItem(1)->ODataType(), otUnknown);
  EXPECT_TRUE(q.Params().GetItem(1)->Bound);

  // Every cut of a stream, a version above 2 and an oversized value are refused whole.
  const QString refused = QStringLiteral("Unable to load bind parameters");
  for (int cut = 0; cut < v1.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(ErrorOf([&] { read(v1.left(cut), q.Params()); }), refused);
    EXPECT_EQ(q.Params().Count(), 0);
  }
  QByteArray v3 = v1;
  v3[0] = 3;
  EXPECT_EQ(ErrorOf([&] { read(v3, q.Params()); }), refused);
  const QByteArray big = Bytes()
                             .u16(2)
                             .u32(1)
                             .u32(1)
                             .raw("S")
                             .u8(ptInput)
                             .u8(ftString)
                             .u32(3000)
                             .raw(QByteArray(3000, 'x'))
                             .u8(0)
                             .u8(1)
                             .data();
  EXPECT_EQ(ErrorOf([&] { read(big, q.Params()); }), refused);
  const QByteArray many = Bytes().u16(2).u32(0xFFFFFFFF).data();
  EXPECT_EQ(ErrorOf([&] { read(many, q.Params()); }), refused);
  EXPECT_EQ(q.Params().Count(), 0);
}

class OciParams : public QueryTest {};

TEST_F(OciParams, MacroChangeRescansOnce) {
  Recreate(QStringLiteral("p_rows"), QStringLiteral("(n number(10,0))"));
  Run(QStringLiteral("insert into p_rows values (1)"));
  auto q = MakeQuery(QStringLiteral("select n from &TAB"));
  q->MacroByName(QStringLiteral("TAB"))->SetValue(Variant(QStringLiteral("p_rows")));
  q->Prepare();
  int unprepares = 0;
  q->AfterUnprepare = [&](TDataSet*) { ++unprepares; };
  q->MacroByName(QStringLiteral("TAB"))->SetValue(Variant(QStringLiteral("p_rows x")));
  EXPECT_EQ(unprepares, 1);
  EXPECT_EQ(q->PreprocessedText(), QStringLiteral("select n from p_rows x \n"));
  q->Prepare();
  q->MacroByName(QStringLiteral("TAB"))->SetValue(Variant(QStringLiteral("p_rows x")));
  EXPECT_EQ(unprepares, 1);
  EXPECT_TRUE(q->Prepared());
  q->Open();
  EXPECT_EQ(q->Fields()[0]->AsInteger(), 1);
  q->Close();

  // The same-named parameters keep their values across a change of the SQL.
  q->SQL().SetText(QStringLiteral("select n from p_rows where n = :n"));
  q->ParamByName(QStringLiteral("N"))->SetValue(Variant(1));
  q->SQL().SetText(QStringLiteral("select n from p_rows where n = :n or n = :m"));
  EXPECT_EQ(q->ParamByName(QStringLiteral("N"))->Value().AsInteger(), 1);
  EXPECT_TRUE(q->ParamByName(QStringLiteral("M"))->IsNull());
  q->ParamByName(QStringLiteral("M"))->SetValue(Variant(2));
  q->Open();
  EXPECT_EQ(q->RecordCount(), 1);

  // Provider operations: parameters out and in, and a new command text.
  q->Close();
  TParams* list = q->PSGetParams();
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Items(0)->Value().AsInteger(), 1);
  list->Items(1)->SetValue(Variant(5));
  TParams copy;
  copy.Assign(*list);
  q->PSSetParams(copy);
  EXPECT_EQ(q->ParamByName(QStringLiteral("M"))->Value().AsInteger(), 5);
  q->PSSetCommandText(QStringLiteral("update p_rows set n = n + 1"));
  q->PSExecute();
  EXPECT_EQ(q->RowsAffected(), 1);
}

TEST_F(OciParams, OutputParametersOfABlock) {
  auto q = MakeQuery(QStringLiteral("begin :r := :a * 2; :t := 'Ёж' || :a; end;"));
  q->ParamByName(QStringLiteral("A"))->SetValue(Variant(21));
  TOciParam* r = q->ParamByName(QStringLiteral("R"));
  r->SetDataType(ftInteger);
  r->SetOParamType(odOut);
  TOciParam* t = q->ParamByName(QStringLiteral("T"));
  t->SetDataType(ftString);
  t->SetOParamType(odOut);
  EXPECT_TRUE(q->ExecSQL());
  EXPECT_EQ(r->Value().AsInteger(), 42);
  EXPECT_EQ(t->AsString(), QStringLiteral("Ёж21"));
  // Streams over parameter elements need the query open.
  EXPECT_EQ(ErrorOf([&] { t->GetStream(0, bmRead); }),
            QStringLiteral("Cannot perform this operation on a closed dataset"));
}

}  // namespace
}  // namespace quarnel::oci::test
