// Bind variables: values by type, array sizes and the "Data" stream.
#include "oracle_direct/variables.h"

#include <gtest/gtest.h>

#include "oracle_direct/session.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

namespace quarnel::oradirect {
namespace {

class TTestOwner final : public TVariablesOwner {
 public:
  TOracleSession* VariablesSession() const override { return Session; }
  TOracleSession* Session = nullptr;
};

QString MessageOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

QByteArray Int(qint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

QByteArray Written(const TVariables& list) {
  TMemoryStream stream;
  list.WriteData(stream);
  return stream.Bytes();
}

void ReadInto(TVariables& list, const QByteArray& bytes) {
  TMemoryStream stream;
  stream.WriteBytes(bytes);
  stream.SetPosition(0);
  list.ReadData(stream);
}

TEST(Variables, StreamBytesOfTwoVariables) {
  TTestOwner owner;
  TVariables list(&owner);
  list.Declare("id", 3).SetValue(0, 7, nullptr);
  list.Declare(":Name", 5);
  const QByteArray want = Int(3) + Int(2) + Int(3) + ":ID" + Int(3) + Int(4) + Int(7) + Int(0) +
                          Int(5) + ":NAME" + Int(5) + Int(0) + Int(0);
  EXPECT_EQ(Written(list), want);
}

TEST(Variables, WriteReadWriteIsIdentical) {
  TTestOwner owner;
  TVariables list(&owner);
  list.Declare("i", 3).SetValue(0, -5, nullptr);
  list.Declare("f", 4).SetValue(0, 2.5, nullptr);
  list.Declare("s", 5).SetValue(0, QStringLiteral("Привет"), nullptr);
  list.Declare("d", 12).SetValue(
      0, Variant::FromDate(EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0)), nullptr);
  list.Declare("l", 8).SetValue(0, QStringLiteral("long text"), nullptr);
  list.Declare("r", 24).SetValue(0, VarArrayOf({1, 2, 255}), nullptr);
  list.Declare("sub", 1).SetValue(0, QStringLiteral("t1"), nullptr);
  list.Declare("a", 97);
  list.DeclareTable("tab", 5, 10, 20);
  list.Declare("c", 112);
  const QByteArray first = Written(list);
  TVariables read(&owner);
  ReadInto(read, first);
  ASSERT_EQ(read.Count(), list.Count());
  EXPECT_EQ(Written(read), first);
  EXPECT_EQ(read.Items(0).GetValue(0, nullptr).AsInteger(), -5);
  EXPECT_EQ(read.Items(2).GetValue(0, nullptr).AsString(), QStringLiteral("Привет"));
  EXPECT_EQ(read.Items(4).GetValue(0, nullptr).AsString(), "long text");
  EXPECT_DOUBLE_EQ(read.Items(3).GetValue(0, nullptr).AsDouble(),
                   EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0));
  EXPECT_TRUE(read.Items(8).IsTable);
  EXPECT_EQ(read.Items(8).ElementCount, 10);
  EXPECT_EQ(read.Items(8).ElementSize, 21);
  EXPECT_FALSE(read.DataStored(&list));
  read.Items(0).SetValue(0, 6, nullptr);
  EXPECT_TRUE(read.DataStored(&list));
  EXPECT_TRUE(list.DataStored(nullptr));
  EXPECT_FALSE(TVariables(&owner).DataStored(nullptr));
}

TEST(Variables, OlderVersionsAreRead) {
  TTestOwner owner;
  TVariables list(&owner);
  // Version 1: names and types only.
  ReadInto(list, Int(1) + Int(1) + Int(2) + ":X" + Int(3));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).Name, ":X");
  EXPECT_EQ(list.Items(0).Indicators[0], -1);
  // Version 2: values, no table flag; a value longer than the buffer is cut, never copied past.
  ReadInto(list, Int(2) + Int(2) + Int(2) + ":X" + Int(3) + Int(4) + Int(9) + Int(2) + ":Y" +
                     Int(3) + Int(8) + Int(5) + Int(6));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0).GetValue(0, nullptr).AsInteger(), 9);
  EXPECT_EQ(list.Items(1).GetValue(0, nullptr).AsInteger(), 5);
}

TEST(Variables, BadStreamsAreRefusedAndLeaveTheListEmpty) {
  TTestOwner owner;
  TVariables good(&owner);
  good.Declare("id", 3).SetValue(0, 7, nullptr);
  good.Declare("name", 5).SetValue(0, QStringLiteral("abc"), nullptr);
  good.DeclareTable("t", 3, 4, 0);
  const QByteArray bytes = Written(good);
  for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
    TVariables list(&owner);
    list.Declare("old", 3);
    EXPECT_THROW(ReadInto(list, bytes.left(cut)), EReadError) << cut;
    EXPECT_EQ(list.Count(), 0) << cut;
  }
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* message;
  } cases[] = {
      {"version 4", Int(4) + Int(0), "Invalid version of Query variables"},
      {"huge count", Int(3) + Int(0x7fffffff), "variables do not fit"},
      {"negative count", Int(3) + Int(-1), "variables do not fit"},
      {"huge name", Int(3) + Int(1) + Int(0x7ffffff0) + QByteArray(12, 'x'), "do not fit"},
      {"huge value", Int(3) + Int(1) + Int(2) + ":X" + Int(5) + Int(1 << 30) + Int(0),
       "do not fit"},
      {"unknown type", Int(3) + Int(1) + Int(2) + ":X" + Int(77) + Int(0) + Int(0),
       "unsupported variable type 77"},
      {"huge table",
       Int(3) + Int(1) + Int(2) + ":X" + Int(3) + Int(0) + Int(1) + Int(1 << 30) + Int(0),
       "table size"},
      {"bad table flag", Int(3) + Int(1) + Int(2) + ":X" + Int(3) + Int(0) + Int(7),
       "table flag 7"},
  };
  for (const auto& c : cases) {
    TVariables list(&owner);
    list.Declare("old", 3);
    const QString message = MessageOf([&] { ReadInto(list, c.bytes); });
    EXPECT_TRUE(message.contains(c.message)) << c.what << ": " << message.toStdString();
    EXPECT_EQ(list.Count(), 0) << c.what;
  }
}

TEST(Variables, ValuesByType) {
  TTestOwner owner;
  TVariables list(&owner);
  TVariableData& s = list.Declare("s", 5);
  s.SetValue(0, QString(4500, u'x'), nullptr);
  EXPECT_EQ(s.GetValue(0, nullptr).AsString().size(), 4000);
  s.SetValue(0, QStringLiteral("a\r\nb"), nullptr);
  EXPECT_EQ(s.StoredValue(), QByteArray("a\nb", 4));  // carriage returns dropped toward the server
  EXPECT_EQ(s.GetValue(0, nullptr).AsString(), "a\r\nb");
  TVariableData& d = list.Declare("d", 12);
  d.SetValue(0, Variant::FromDate(0), nullptr);
  EXPECT_EQ(d.Indicators[0], -1);
  TOracleSession session;
  session.Preferences().SetZeroDateIsNull(false);
  d.SetValue(0, Variant::FromDate(0), &session);
  EXPECT_EQ(d.Indicators[0], 0);
  EXPECT_EQ(d.StoredValue(), QByteArray("\x76\xc7\x0c\x1e\x01\x01\x01", 7));
  struct Error {
    int type;
    Variant value;
    const char* message;
  } errors[] = {
      {24, 5, "Only one-dimensional array of bytes allowed for :V"},
      {108, QStringLiteral("x"), "Pass LongInt(Object) to complex variable :V"},
      {3, QStringLiteral("abc"), "Variant conversion error for variable :V"},
  };
  for (const auto& e : errors) {
    TVariableData& v = list.Declare("v", e.type);
    EXPECT_EQ(MessageOf([&] { v.SetValue(0, e.value, nullptr); }), e.message);
  }
  EXPECT_EQ(MessageOf([&] { list.Declare("v", 2); }), "Unsupported variable type");
  TVariableData& object = list.Declare("o", 108);
  int anything = 0;
  object.SetValue(0, static_cast<qint64>(reinterpret_cast<qintptr>(&anything)), nullptr);
  EXPECT_EQ(object.Data(), &anything);
  EXPECT_EQ(object.Indicators[0], 0);
  object.SetValue(0, Variant::Null(), nullptr);
  EXPECT_EQ(object.Data(), nullptr);
}

TEST(Variables, ArraySizeAndDisplayText) {
  TOracleSession session;  // not connected: version-7 string limit, 2000 bytes
  TVariableData v(":S", 5);
  v.SetArraySize(3, 0, &session);
  EXPECT_EQ(v.ElementSize, 2001);
  EXPECT_EQ(v.ElementCount, 3);
  EXPECT_EQ(v.Indicators, std::vector<qint16>({-1, -1, -1}));
  EXPECT_EQ(v.DisplayText(nullptr), "(Array)");
  struct Case {
    int type;
    const char* text;
  } cases[] = {{8, "(Long)"},        {24, "(Long Raw)"}, {108, "(Object)"},
               {110, "(Reference)"}, {112, "(CLOB)"},    {113, "(BLOB)"},
               {114, "(BFile)"},     {116, "(Cursor)"},  {3, "Null"}};
  for (const auto& c : cases) EXPECT_EQ(TVariableData(":X", c.type).DisplayText(nullptr), c.text);
  TVariableData n(":N", 4);
  n.SetValue(0, 1.5, nullptr);
  EXPECT_EQ(n.DisplayText(nullptr), "1,5");
}

TEST(Variables, AssignNeedsStatementOwners) {
  TVariables loose;
  TTestOwner owner;
  TVariables owned(&owner);
  owned.Declare("a", 3).SetValue(0, 4, nullptr);
  owned.DeclareTable("t", 5, 3, 10);
  EXPECT_THROW(owned.AssignTo(loose), EConvertError);
  TTestOwner other;
  TVariables target(&other);
  target.Declare("gone", 3);
  owned.AssignTo(target);
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target.Items(0).GetValue(0, nullptr).AsInteger(), 4);
  EXPECT_EQ(target.Items(1).ElementSize, 11);
}

}  // namespace
}  // namespace quarnel::oradirect
