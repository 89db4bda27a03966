// Long and LOB values of query fields read through the blob streams, on the private server.
#include <gtest/gtest.h>

#include <functional>

#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_streams.h"
#include "oracle_oci/tests/query/query_support.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/codepages.h"

namespace quarnel::oci::test {
namespace {

// Up to count bytes from the stream's position.
class OciStreams : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    if (IsSkipped()) return;
    Recreate(QStringLiteral("s_lob"), QStringLiteral("(n number(10,0), c clob, l long)"));
    Run(QStringLiteral("insert into s_lob values (1, empty_clob(), 'Long Ёж text')"));
    WriteClob(EncodeCodePage(TCodePage::Cp1251, QStringLiteral("Hello Ёж world")));
    Run(QStringLiteral("insert into s_lob values (2, null, null)"));
    q = MakeQuery(QStringLiteral("select n, c, l from s_lob order by n"));
    q->SetName(QStringLiteral("LobQuery"));
    q->Open();
  }
  // Writes the CLOB of row 1 through its locator.
  void WriteClob(QByteArray bytes) {
    TOCIStatement st(db->Environment());
    st.Prepare(QStringLiteral("select c from s_lob where n = 1 for update"));
    TOCIVariable v(&st);
    v.Position = 1;
    v.SetVarType(odDefine);
    v.SetDataType(otCLOB);
    v.Bind();
    st.Execute(db->Service(), 1, 0, false, false, false);
    void* handle = nullptr;
    ub4 length = 0;
    v.GetData(0, &handle, length, dkOracle);
    TOCIIntLocator lob(db->Service(), handle);
    lob.Open(false);
    ub4 amount = static_cast<ub4>(bytes.size());
    lob.Write(bytes.data(), amount, amount, 1);
    lob.Close();
    Run(QStringLiteral("commit"));
  }
  void TearDown() override {
    q.reset();
    QueryTest::TearDown();
  }
  std::unique_ptr<TOCIQuery> q;
};

TEST_F(OciStreams, ClobAndLongFields) {
  TField* c = q->FieldByName(QStringLiteral("C"));
  TField* l = q->FieldByName(QStringLiteral("L"));
  EXPECT_EQ(c->DataType(), ftOraClob);
  EXPECT_EQ(l->DataType(), ftMemo);
  EXPECT_TRUE(q->HasLobColumns());
  const QByteArray clob = EncodeCodePage(TCodePage::Cp1251, QStringLiteral("Hello Ёж world"));

  // The LOB stream reads the server's bytes and seeks from either end.
  {
    TOCIILOBStream stream(c, bmRead);
    EXPECT_FALSE(stream.IsNullLob());
    EXPECT_EQ(stream.Seek(0, soFromEnd), clob.size());
    EXPECT_EQ(stream.Seek(-5, soFromEnd), clob.size() - 5);
    EXPECT_EQ(stream.ReadBytes(5), QByteArray("world"));
    stream.SetPosition(0);
    EXPECT_EQ(ReadUpTo(stream, 100), clob);
    EXPECT_EQ(stream.Read(nullptr, -1), 0);
    EXPECT_EQ(ErrorOf([&] { stream.WriteBytes("x"); }),
              QStringLiteral("NOE120/BLOB - BLOB поле [C] только для чтения"));
  }
  {
    TOCILongStream stream(l, bmRead);
    EXPECT_EQ(stream.Bytes(), EncodeCodePage(TCodePage::Cp1251, QStringLiteral("Long Ёж text")));
    EXPECT_EQ(ErrorOf([&] { stream.WriteBytes("x"); }),
              QStringLiteral("NOE120/BLOB - BLOB поле [L] только для чтения"));
  }
  // The fields show the text.
  EXPECT_EQ(c->AsString(), QStringLiteral("Hello Ёж world"));
  EXPECT_EQ(l->AsString(), QStringLiteral("Long Ёж text"));

  // A NULL row: a null LOB reads nothing.
  q->Next();
  {
    TOCIILOBStream stream(c, bmRead);
    EXPECT_TRUE(stream.IsNullLob());
    EXPECT_EQ(stream.Seek(0, soFromEnd), 0);
    EXPECT_EQ(ReadUpTo(stream, 10), QByteArray());
  }
  EXPECT_TRUE(l->IsNull());
  EXPECT_EQ(l->AsString(), QString());
}

TEST_F(OciStreams, WrongStreamsAndModes) {
  TField* n = q->FieldByName(QStringLiteral("N"));
  TField* c = q->FieldByName(QStringLiteral("C"));
  TField* l = q->FieldByName(QStringLiteral("L"));
  EXPECT_EQ(ErrorOf([&] { q->CreateBlobStream(n, bmRead); }),
            QStringLiteral("LobQuery: NOE120/BLOB - BLOB поле [N] только для чтения"));
  EXPECT_EQ(ErrorOf([&] { TOCILongStream s(c, bmRead); }),
            QStringLiteral("NOE121/BLOB - TOCILongStream не может быть использовано для поля [C]"));
  EXPECT_EQ(ErrorOf([&] { TOCIILOBStream s(l, bmRead); }),
            QStringLiteral("NOE122/BLOB - TOCILobStream не может быть использовано для поля [L]"));
  EXPECT_EQ(ErrorOf([&] { TOCIFILEStream s(c, bmRead); }),
            QStringLiteral("NOE122/BLOB - TOCILobStream не может быть использовано для поля [C]"));
  // Writing needs an edited record.
  EXPECT_EQ(ErrorOf([&] { TOCILongStream s(l, bmWrite); }), OCIMessage(110));
  EXPECT_EQ(ErrorOf([&] { TOCIILOBStream s(c, bmReadWrite); }), OCIMessage(110));
  l->SetReadOnly(true);
  EXPECT_EQ(ErrorOf([&] { TOCILongStream s(l, bmWrite); }),
            QStringLiteral("NOE120/BLOB - BLOB поле [L] только для чтения"));

  // Copying streams: a stream into a stream, anything else is refused.
  TMemoryStream source, target;
  source.WriteBytes("abc");
  CopyStream(&target, &source);
  EXPECT_EQ(target.Bytes(), QByteArray("abc"));
  CopyStream(&target, &target);
  EXPECT_EQ(ErrorOf([&] { CopyStream(&target, q.get()); }),
            QStringLiteral("Cannot assign a TOCIQuery to a TMemoryStream"));
  EXPECT_EQ(ErrorOf([&] { CopyStream(&target, nullptr); }),
            QStringLiteral("Cannot assign a nil to a TMemoryStream"));
}

TEST_F(OciStreams, ParametersLoadFromStreams) {
  Recreate(QStringLiteral("s_in"), QStringLiteral("(t varchar2(40), l long)"));
  auto ins = MakeQuery(QStringLiteral("insert into s_in values (:t, :l)"));
  TMemoryStream text;
  text.WriteBytes(EncodeCodePage(TCodePage::Cp1251, QStringLiteral("из потока")));
  ins->ParamByName(QStringLiteral("T"))->LoadFromStream(text, ftString, 0);
  ins->ParamByName(QStringLiteral("L"))->LoadFromStream(text, ftMemo, 0);
  EXPECT_EQ(ins->ParamByName(QStringLiteral("T"))->AsString(), QStringLiteral("из потока"));
  EXPECT_TRUE(ins->ParamByName(QStringLiteral("L"))->Bound);
  EXPECT_TRUE(ins->ExecSQL());
  auto sel = MakeQuery(QStringLiteral("select t, l from s_in"));
  sel->Open();
  EXPECT_EQ(sel->Fields()[0]->AsString(), QStringLiteral("из потока"));
  EXPECT_EQ(sel->Fields()[1]->AsString(), QStringLiteral("из потока"));
  // A parameter defined from a field takes its Oracle type and size.
  TOciParam* p = ins->Params().Add();
  p->DefineFromField(sel->Fields()[0]);
  EXPECT_EQ(p->ODataType(), otString);
  EXPECT_EQ(p->ODataSize(), 40);
  EXPECT_TRUE(p->IsNull());
  p->AssignField(sel->Fields()[0], 0);
  EXPECT_EQ(p->AsString(), QStringLiteral("из потока"));
  EXPECT_EQ(p->Name(), QStringLiteral("T"));
}

TEST_F(OciStreams, ParametersBindLocatorsByReference) {
  const QByteArray clob = EncodeCodePage(TCodePage::Cp1251, QStringLiteral("Hello Ёж world"));
  // Handle parameters hold locators of their statement's environment: the query is prepared.
  auto reader = MakeQuery(QStringLiteral("select :f, :p, :s, :b, :x, :t from dual"));
  const std::pair<const char*, TOCIVarDataType> types[] = {
      {"F", otCLOB}, {"P", otCLOB}, {"S", otCLOB}, {"B", otBLOB}, {"X", otCFile}, {"T", otString}};
  for (const auto& [name, type] : types)
    reader->ParamByName(QString::fromLatin1(name))->SetODataType(type);
  reader->Prepare();
  auto param = [&](const char* name) { return reader->ParamByName(QString::fromLatin1(name)); };
  TField* c = q->FieldByName(QStringLiteral("C"));
  auto readAll = [](TOciParam* p) {
    std::unique_ptr<TStream> stream = p->GetStream(0, bmRead);
    return ReadUpTo(*stream, 100);
  };
  // From a field: the row's locator, the parameter defined from the column.
  param("F")->AssignByRef(c, -1);
  EXPECT_EQ(param("F")->ODataType(), otCLOB);
  EXPECT_EQ(readAll(param("F")), clob);
  // From a parameter: the same locator.
  param("P")->AssignByRef(param("F"), 0);
  EXPECT_EQ(param("P")->AsHandle(), param("F")->AsHandle());
  EXPECT_EQ(readAll(param("P")), clob);
  // From a LOB stream: the stream's locator.
  std::unique_ptr<TStream> lobStream = param("F")->GetStream(0, bmRead);
  param("S")->AssignByRef(lobStream.get(), 0);
  EXPECT_EQ(param("S")->AsHandle(), param("F")->AsHandle());

  struct Row {
    const char* name;
    std::function<void()> call;
  };
  const Row rows[] = {
      {"a field of another Oracle type", [&] { param("B")->AssignByRef(c, 0); }},
      {"a field without a locator", [&] { param("B")->AssignByRef(q->FieldByName("N"), -1); }},
      {"a parameter without a handle", [&] { param("B")->AssignByRef(param("T"), -1); }},
      {"a parameter of another Oracle type", [&] { param("B")->AssignByRef(param("F"), 0); }},
      {"an internal LOB stream on a file parameter",
       [&] { param("X")->AssignByRef(lobStream.get(), 0); }},
      {"any other object", [&] { param("B")->AssignByRef(reader.get(), 0); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ErrorOf(row.call), OCIMessage(83));
  }
  // The locators stay the row's: letting the parameters go frees none of them.
  lobStream.reset();
  reader.reset();
  q->First();
  EXPECT_EQ(c->AsString(), QStringLiteral("Hello Ёж world"));
}

TEST_F(OciStreams, BitmapsGoIntoParametersAsTheirFileBytes) {
  Recreate(QStringLiteral("s_pic"), QStringLiteral("(k number(2), b long raw)"));
  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  bitmap.Canvas().SetPixels(0, 0, clRed);
  bitmap.Canvas().SetPixels(2, 1, clBlue);
  TMemoryStream saved;
  bitmap.SaveToStream(saved);
  const QByteArray bytes(static_cast<const char*>(saved.Memory()), saved.Size());
  ASSERT_GT(bytes.size(), 0);
  TPicture picture;
  picture.Assign(&bitmap);
  auto ins = MakeQuery(QStringLiteral("insert into s_pic values (:k, :b)"));
  struct Row {
    const char* name;
    TObject* source;
  };
  const Row rows[] = {{"bitmap", &bitmap}, {"picture of a bitmap", &picture}};
  int k = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ins->ParamByName(QStringLiteral("K"))->SetValue(++k);
    ins->ParamByName(QStringLiteral("B"))->Assign(row.source);
    EXPECT_TRUE(ins->ParamByName(QStringLiteral("B"))->Bound);
    EXPECT_TRUE(ins->ExecSQL());
    auto sel = MakeQuery(QStringLiteral("select b from s_pic where k = %1").arg(k));
    sel->Open();
    std::unique_ptr<TStream> stream = sel->CreateBlobStream(sel->Fields()[0], bmRead);
    EXPECT_EQ(ReadUpTo(*stream, bytes.size() + 10), bytes);
  }
  // A picture of anything else is refused.
  TPicture other;
  other.SetGraphic(std::make_unique<TIcon>());
  EXPECT_EQ(ErrorOf([&] { ins->ParamByName(QStringLiteral("B"))->Assign(&other); }),
            QStringLiteral("Cannot assign a TPicture to a TOciParam"));
}

}  // namespace
}  // namespace quarnel::oci::test
