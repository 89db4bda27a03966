// Writing long and LOB values through streams on edited records.
#include <gtest/gtest.h>

#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_streams.h"
#include "oracle_oci/tests/editing/editing_support.h"
#include "platform/rtl/codepages.h"

namespace quarnel::oci::test {
namespace {

QByteArray ReadUpTo(TStream& stream, qint64 count) {
  QByteArray bytes(count, '\0');
  bytes.resize(stream.Read(bytes.data(), count));
  return bytes;
}

QByteArray Cp1251(const QString& text) { return EncodeCodePage(TCodePage::Cp1251, text); }

using OciWriteStreams = EditingTest;

TEST_F(OciWriteStreams, ClobOfAnEditedRecord) {
  Run(QStringLiteral("update ed_emp set notes = empty_clob()"));
  auto q = OpenEmployees(QStringLiteral("id, name, notes"));
  TField* notes = q->FieldByName(QStringLiteral("NOTES"));
  TOCIUpdateSQL* update = UpdateSQLOf(q.get());
  update->SetLockMode(lmPessimistic);
  update->SetLockPoint(lpImmediate);

  // A write stream starts empty: the LOB is truncated when it is made.
  for (const QString& text : {QStringLiteral("Первый текст"), QStringLiteral("Новый")}) {
    q->Edit();
    {
      TOCIILOBStream stream(notes, bmWrite);
      EXPECT_EQ(stream.Seek(0, soFromEnd), 0);
      stream.WriteBytes(Cp1251(text));
    }
    q->Post();
    EXPECT_EQ(ReadBack(QStringLiteral("select notes from ed_emp where id = 1")), text);
    EXPECT_EQ(notes->AsString(), text);
  }

  // Growing an empty LOB pads it with a blank.
  q->Next();
  q->Edit();
  {
    TOCIILOBStream stream(notes, bmReadWrite);
    EXPECT_FALSE(stream.IsNullLob());
    stream.SetSize(10);
    EXPECT_EQ(stream.Seek(0, soFromEnd), 10);
    stream.SetPosition(9);
    EXPECT_EQ(ReadUpTo(stream, 5), QByteArray(" "));
  }
  q->Post();
  EXPECT_EQ(ReadBack(QStringLiteral("select notes from ed_emp where id = 2")),
            QStringLiteral("          "));

  // Assigning another LOB stream makes this one read that LOB.
  auto reader = OpenEmployees(QStringLiteral("id, notes"));
  q->Edit();
  {
    TOCIILOBStream source(reader->FieldByName(QStringLiteral("NOTES")), bmRead);
    TOCIILOBStream target(notes, bmReadWrite);
    target.AssignStream(&source);
    EXPECT_TRUE(target.Modified());
    EXPECT_EQ(target.Seek(0, soFromEnd), source.Seek(0, soFromEnd));
    target.SetPosition(0);
    EXPECT_EQ(ReadUpTo(target, 100), Cp1251(QStringLiteral("Новый")));
    TOCIILOBStream readOnly(notes, bmRead);
    EXPECT_EQ(ErrorOf([&] { readOnly.AssignStream(&source); }),
              QStringLiteral("NOE120/BLOB - BLOB поле [NOTES] только для чтения"));
  }
  q->Cancel();
}

TEST_F(OciWriteStreams, InsertedRecordGetsAnEmptyClob) {
  auto q = OpenEmployees(QStringLiteral("id, name, notes"));
  TOCIUpdateSQL* update = UpdateSQLOf(q.get());
  TField* notes = q->FieldByName(QStringLiteral("NOTES"));
  q->Append();
  q->FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
  q->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("С текстом"));
  {
    // A record being inserted has no LOB yet.
    TOCIILOBStream stream(notes, bmWrite);
    EXPECT_TRUE(stream.IsNullLob());
    EXPECT_EQ(ReadUpTo(stream, 10), QByteArray());
    EXPECT_EQ(ErrorOf([&] { stream.WriteBytes("x"); }),
              QStringLiteral("NOE120/BLOB - BLOB поле [NOTES] только для чтения"));
  }
  q->Post();
  EXPECT_EQ(
      TextOf(update, skInsert),
      QStringLiteral("insert into ed_emp\n(\"ID\", \"NAME\", \"NOTES\")\nvalues (:\"NEW_ID\", "
                     ":\"NEW_NAME\", EMPTY_CLOB())\nreturning \"NOTES\" into :\"NEW_NOTES\""));
  EXPECT_EQ(ReadBack(QStringLiteral("select notes from ed_emp where id = 9")), QString());
  // The new row's LOB is there to be written, under a lock that commits it.
  update->SetLockMode(lmPessimistic);
  update->SetLockPoint(lpImmediate);
  q->Edit();
  {
    TOCIILOBStream stream(notes, bmWrite);
    EXPECT_FALSE(stream.IsNullLob());
    stream.WriteBytes(Cp1251(QStringLiteral("Потом")));
  }
  q->Post();
  EXPECT_EQ(ReadBack(QStringLiteral("select notes from ed_emp where id = 9")),
            QStringLiteral("Потом"));
}

TEST_F(OciWriteStreams, LongStreamWritesBackOnlyWhenChanged) {
  auto q = OpenEmployees(QStringLiteral("id, name"));
  TField* name = q->FieldByName(QStringLiteral("NAME"));
  int changes = 0;
  name->OnChange = [&](TField*) { ++changes; };
  q->Edit();
  {
    TOCILongStream stream(name, bmReadWrite);
    EXPECT_EQ(stream.Bytes(), Cp1251(QStringLiteral("Иванов")));
  }
  EXPECT_EQ(changes, 0);
  {
    TOCILongStream stream(name, bmReadWrite);
    stream.Seek(0, soFromEnd);
    stream.WriteBytes(Cp1251(QStringLiteral("-Петров")));
  }
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(name->AsString(), QStringLiteral("Иванов-Петров"));
  q->Post();
  EXPECT_EQ(ReadBack(QStringLiteral("select name from ed_emp where id = 1")),
            QStringLiteral("Иванов-Петров"));
}

TEST_F(OciWriteStreams, ParametersTakeWrittenValues) {
  // A LOB returned into a parameter is written through the parameter's stream.
  auto ins =
      MakeQuery(QStringLiteral("insert into ed_emp (id, name, notes) values (5, 'П', empty_clob()) "
                               "returning notes into :c"));
  TOciParam* c = ins->ParamByName(QStringLiteral("C"));
  c->SetODataType(otCLOB);
  c->SetOParamType(odOut);
  db->SetAutoCommit(false);
  db->StartTransaction();
  ASSERT_TRUE(ins->ExecSQL());
  {
    TOCIILOBStream stream(c, bmWrite, 0);
    EXPECT_FALSE(stream.IsNullLob());
    stream.WriteBytes(Cp1251(QStringLiteral("через параметр")));
  }
  db->Commit();
  EXPECT_EQ(ReadBack(QStringLiteral("select notes from ed_emp where id = 5")),
            QStringLiteral("через параметр"));

  // A long parameter of an open query takes the stream's bytes when the stream is freed.
  auto sel = MakeQuery(QStringLiteral("select id from ed_emp where name = :n"));
  TOciParam* n = sel->ParamByName(QStringLiteral("N"));
  n->SetODataType(otString);
  n->SetODataSize(40);
  n->SetOParamType(odIn);
  n->SetAsString(QStringLiteral("Ива"));
  sel->Open();
  EXPECT_TRUE(sel->IsEmpty());
  {
    TOCILongStream stream(n, bmReadWrite, 0);
    EXPECT_EQ(stream.Bytes(), Cp1251(QStringLiteral("Ива")));
    stream.Seek(0, soFromEnd);
    stream.WriteBytes(Cp1251(QStringLiteral("нов")));
    EXPECT_EQ(n->AsString(), QStringLiteral("Ива"));
  }
  EXPECT_EQ(n->AsString(), QStringLiteral("Иванов"));
  sel->Close();
  sel->Open();
  EXPECT_EQ(sel->Fields()[0]->AsInteger(), 1);
  // An output parameter takes no writes.
  n->SetOParamType(odOut);
  EXPECT_EQ(ErrorOf([&] { TOCILongStream stream(n, bmWrite, 0); }),
            QStringLiteral("NOE120/BLOB - BLOB поле [:N] только для чтения"));
}

}  // namespace
}  // namespace quarnel::oci::test
