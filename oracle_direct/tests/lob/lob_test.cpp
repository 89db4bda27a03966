// LOB locators, object layouts, objects and references, against the private server.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "oracle_direct/lob_locator.h"
#include "oracle_direct/oracle_object.h"
#include "oracle_direct/query.h"
#include "oracle_direct/tests/session/direct_fixture.h"

namespace quarnel::oradirect::test {
namespace {

QString MessageOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

TEST(ObjectLayout, NestedAttributesGet64BitOffsets) {
  // NUMBER, VARCHAR2, DATE and an embedded type of two NUMBERs.
  std::vector<TObjectAttribute> a(6);
  const struct {
    const char* name;
    int external, precision, scale;
    bool embedded;
  } described[] = {{"N", 2, 10, 2, false}, {"S", 1, 0, 0, false},   {"D", 12, 0, 0, false},
                   {"E", 108, 0, 0, true}, {"E.X", 2, 0, 0, false}, {"E.Y", 2, 5, 0, false}};
  TObjectLayout layout;
  for (size_t i = 0; i < a.size(); ++i) {
    a[i].Name = described[i].name;
    a[i].TypeCode = AttributeTypeCode(described[i].external, described[i].precision,
                                      described[i].scale, nullptr);
    a[i].EmbeddedObject = described[i].embedded;
    layout.Place(a[i]);
  }
  const int values[] = {0, 24, 32, 40, 40, 62};
  const int indicators[] = {2, 4, 6, 8, 10, 12};
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].ValueOffset, values[i]) << a[i].Name.toStdString();
    EXPECT_EQ(a[i].IndicatorOffset, indicators[i]) << a[i].Name.toStdString();
  }
  // An embedded object that starts where a pointer must be aligned moves with it.
  TObjectLayout shifted;
  TObjectAttribute number, embedded, pointer;
  number.TypeCode = 4;
  embedded.TypeCode = 108;
  embedded.EmbeddedObject = true;
  pointer.TypeCode = 5;
  shifted.Place(number);
  shifted.Place(embedded);
  shifted.Place(pointer);
  EXPECT_EQ(embedded.ValueOffset, 24);
  EXPECT_EQ(pointer.ValueOffset, 24);
  EXPECT_EQ(shifted.NextValue, 32);
}

TEST(ObjectLayout, AttributeTypeCodes) {
  struct Case {
    int external, precision, scale, code;
    bool conversion;
  } cases[] = {{1, 0, 0, 5, false},   {9, 0, 0, 5, false},     {96, 0, 0, 5, false},
               {187, 0, 0, 5, true},  {232, 0, 0, 5, true},    {2, 0, 0, 4, false},
               {2, 9, 0, 3, false},   {2, 10, 0, 4, false},    {2, 5, 1, 4, false},
               {12, 0, 0, 12, false}, {108, 0, 0, 108, false}, {110, 0, 0, 110, false}};
  for (const auto& c : cases) {
    bool conversion = false;
    EXPECT_EQ(AttributeTypeCode(c.external, c.precision, c.scale, &conversion), c.code)
        << c.external << " " << c.precision << " " << c.scale;
    EXPECT_EQ(conversion, c.conversion) << c.external;
  }
}

TEST(LobChecks, NeedsAConnectedVersion8Session) {
  EXPECT_EQ(MessageOf([] { TLOBLocator(nullptr, otCLOB); }),
            "A TLOBLocator instance requires a session");
  TOracleSession session;
  EXPECT_EQ(MessageOf([&] { TLOBLocator(&session, otCLOB); }),
            "A TLOBLocator instance requires a connected session");
  EXPECT_EQ(MessageOf([&] { TOracleObject(&session, "o"); }), "Not logged on");
  EXPECT_EQ(MessageOf([&] { TOracleReference(&session, "r", "T"); }), "Not logged on");
}

class LobTest : public DirectTest {};

TEST_F(LobTest, LocatorTypesAndRegistration) {
  auto s = Scott();
  s->LogOn();
  EXPECT_EQ(MessageOf([&] { TLOBLocator(s.get(), 12); }), "Type must be otCLOB, otBLOB or otBFile");
  {
    TLOBLocator clob(s.get(), otCLOB);
    TLOBLocator file(s.get(), otBFile);
    EXPECT_EQ(s->LOBLocators.Count(), 2);
    EXPECT_NE(clob.Locator(), nullptr);
    EXPECT_EQ(clob.Seek(5, soFromBeginning), 5);
    EXPECT_EQ(clob.Seek(-2, soFromCurrent), 3);
  }
  EXPECT_EQ(s->LOBLocators.Count(), 0);
  TOracleObject object(s.get(), "o");
  EXPECT_EQ(s->Objects.Count(), 1);
  EXPECT_THROW(object.Attribute("missing"), Exception);
  EXPECT_EQ(MessageOf([&] { object.Attribute("missing"); }), "Unknown attribute: missing");
}

TEST_F(LobTest, NullLocatorReadsNothing) {
  auto s = Scott();
  s->LogOn();
  TLOBLocator blob(s.get(), otBLOB);
  blob.Seek(3, soFromBeginning);
  char buffer[8];
  EXPECT_EQ(blob.Read(buffer, sizeof buffer), 0);
  EXPECT_EQ(blob.Position(), 3);
  EXPECT_EQ(blob.Length(), 0);
  EXPECT_TRUE(blob.IsNull());
  OCIInd indicator = 0;
  blob.SetNullIndicator(&indicator);
  blob.Clear();
  EXPECT_EQ(indicator, -1);
}

// A statement on the session's own service context, for what the query component does not bind.
struct RawStatement {
  RawStatement(TOracleSession* session, const QString& sql) : Session(session) {
    OCIHandleAlloc(session->Environment(), reinterpret_cast<dvoid**>(&Error), OCI_HTYPE_ERROR, 0,
                   nullptr);
    OCIHandleAlloc(session->Environment(), reinterpret_cast<dvoid**>(&Handle), OCI_HTYPE_STMT, 0,
                   nullptr);
    const QByteArray text = sql.toUtf8();
    Check(OCIStmtPrepare(Handle, Error, reinterpret_cast<const OraText*>(text.constData()),
                         static_cast<ub4>(text.size()), OCI_NTV_SYNTAX, OCI_DEFAULT));
  }
  ~RawStatement() {
    OCIHandleFree(Handle, OCI_HTYPE_STMT);
    OCIHandleFree(Error, OCI_HTYPE_ERROR);
  }
  void Check(sword status) const {
    if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO)
      RaiseOracleError(Session, {Error, 0});
  }
  void Execute(ub4 iterations) {
    Check(OCIStmtExecute(Session->ServiceContext(), Handle, Error, iterations, 0, nullptr, nullptr,
                         OCI_DEFAULT));
  }
  TOracleSession* Session;
  OCIError* Error = nullptr;
  OCIStmt* Handle = nullptr;
};

double NumberAt(TOracleSession* s, OCIError* err, const void* at) {
  double value = 0;
  OCINumberToReal(err, static_cast<const OCINumber*>(at), sizeof value, &value);
  (void)s;
  return value;
}

TEST_F(LobTest, ClobAndBlobWrittenReadTrimmedAndExtended) {
  InstallQueryStatements();
  auto s = Scott();
  s->LogOn();
  TOracleQuery q;
  q.SetSession(s.get());
  q.SQL().SetText("create table lob_t (id number(4), c clob, b blob)");
  q.Execute();
  q.SQL().SetText("insert into lob_t values (1, empty_clob(), empty_blob())");
  q.Execute();
  q.SQL().SetText("select c, b from lob_t where id = 1 for update");
  q.Execute();
  ASSERT_FALSE(q.Eof());
  auto* clob = dynamic_cast<TLOBLocator*>(q.LOBField(0));
  auto* blob = dynamic_cast<TLOBLocator*>(q.LOBField(1));
  ASSERT_NE(clob, nullptr);
  ASSERT_NE(blob, nullptr);
  EXPECT_FALSE(clob->IsNull());
  EXPECT_EQ(clob->Length(), 0);

  const QByteArray text = "Hello, large world";
  EXPECT_EQ(clob->Write(text.constData(), text.size()), text.size());
  // A second write in the middle replaces what lies there.
  clob->Seek(7, soFromBeginning);
  clob->Write("LARGE", 5);
  EXPECT_EQ(clob->Length(), text.size());
  EXPECT_EQ(clob->AsString(), "Hello, LARGE world");
  char part[6] = {};
  clob->Seek(0, soFromBeginning);
  EXPECT_EQ(clob->Read(part, 5), 5);
  EXPECT_EQ(QByteArray(part, 5), "Hello");
  EXPECT_EQ(clob->Position(), 5);
  // Reading past the end gives what is left.
  char tail[64];
  clob->Seek(-5, soFromEnd);
  EXPECT_EQ(clob->Read(tail, sizeof tail), 5);
  EXPECT_EQ(QByteArray(tail, 5), "world");
  clob->SetSize(5);
  EXPECT_EQ(clob->AsString(), "Hello");
  clob->SetSize(8);
  EXPECT_EQ(clob->Length(), 8);
  EXPECT_EQ(clob->AsString(), "Hello   ");

  const char bytes[] = {'\x00', '\x01', '\xff', '\x00', '\x7f', 'z'};
  EXPECT_EQ(blob->Write(bytes, sizeof bytes), static_cast<qint64>(sizeof bytes));
  blob->SetSize(3);
  EXPECT_EQ(blob->Length(), 3);
  blob->SetSize(6);
  char back[6];
  blob->Seek(0, soFromBeginning);
  ASSERT_EQ(blob->Read(back, sizeof back), 6);
  EXPECT_EQ(QByteArray(back, 6), QByteArray("\x00\x01\xff\x00\x00\x00", 6));
  s->Commit();

  // Another session sees what was written.
  auto other = Scott();
  other->LogOn();
  TOracleQuery check;
  check.SetSession(other.get());
  check.SQL().SetText("select c, b from lob_t where id = 1");
  check.Execute();
  ASSERT_FALSE(check.Eof());
  EXPECT_EQ(dynamic_cast<TLOBLocator*>(check.LOBField(0))->AsString(), "Hello   ");
  EXPECT_EQ(dynamic_cast<TLOBLocator*>(check.LOBField(1))->Length(), 6);
}

TEST_F(LobTest, FileOpensOnFirstReadAndClosesWhenFreed) {
  InstallQueryStatements();
  auto s = Scott();
  s->LogOn();
  const std::string folder = Server()->Folder() + "/files_" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/note.txt") << "file contents";
  TOracleQuery q;
  q.SetSession(s.get());
  q.SQL().SetText(QString::fromStdString("create or replace directory NOTES as '" + folder + "'"));
  q.Execute();
  q.SQL().SetText("create table file_t (f bfile)");
  q.Execute();
  q.SQL().SetText("insert into file_t values (bfilename('NOTES', 'note.txt'))");
  q.Execute();
  q.SQL().SetText("select f from file_t");
  q.Execute();
  ASSERT_FALSE(q.Eof());
  auto* file = dynamic_cast<TLOBLocator*>(q.LOBField(0));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->LOBType(), otBFile);
  OCILobLocator** slot = file->LocatorSlot();
  {
    TLOBLocator reader(s.get(), otBFile, nullptr, QString(), slot, nullptr);
    EXPECT_FALSE(reader.FileIsOpen());
    char buffer[4];
    reader.Seek(5, soFromBeginning);
    ASSERT_EQ(reader.Read(buffer, sizeof buffer), 4);
    EXPECT_EQ(QByteArray(buffer, 4), "cont");
    EXPECT_TRUE(reader.FileIsOpen());
    EXPECT_EQ(reader.Length(), 13);
  }
  // The locator freed closed the file it had opened.
  EXPECT_FALSE(file->FileIsOpen());
  EXPECT_EQ(file->AsString(), "file contents");
}

TEST_F(LobTest, NestedObjectLaidOutFilledStoredAndReadBack) {
  InstallQueryStatements();
  auto s = Scott();
  s->LogOn();
  TOracleQuery ddl;
  ddl.SetSession(s.get());
  for (const char* sql :
       {"create or replace type t_pair as object (x number, y number(5))",
        "create or replace type t_rec as object (n number(10,2), s varchar2(20), d date, e t_pair)",
        "create table rec_t (id number(4), r t_rec)"}) {
    ddl.SQL().SetText(sql);
    ddl.Execute();
  }
  OCIEnv* env = s->Environment();
  RawStatement insert(s.get(), "insert into rec_t values (1, :r)");
  OCIError* err = insert.Error;
  OCIType* type = nullptr;
  insert.Check(
      OCITypeByName(env, err, s->ServiceContext(), reinterpret_cast<const OraText*>("SCOTT"), 5,
                    reinterpret_cast<const OraText*>("T_REC"), 5, nullptr, 0, 10, 0, &type));
  EXPECT_EQ(s->GetTypeCode(type), SQLT_NTY);
  void* instance = nullptr;
  insert.Check(
      OCIObjectNew(env, err, s->ServiceContext(), SQLT_NTY, type, nullptr, 10, 1, &instance));

  TOracleObject record(s.get(), "r");
  record.OwnsInstance = false;
  record.SetInstance(instance, nullptr, "SCOTT.T_REC", type);
  EXPECT_FALSE(record.IsCollection());
  ASSERT_EQ(record.AttributeCount(), 6);
  const struct {
    const char* name;
    int code, value, indicator;
  } expected[] = {{"N", 4, 0, 2},    {"S", 5, 24, 4},    {"D", 12, 32, 6},
                  {"E", 108, 40, 8}, {"E.X", 4, 40, 10}, {"E.Y", 3, 62, 12}};
  for (const auto& e : expected) {
    const TObjectAttribute& a = record.Attribute(e.name);
    EXPECT_EQ(a.TypeCode, e.code) << e.name;
    EXPECT_EQ(a.ValueOffset, e.value) << e.name;
    EXPECT_EQ(a.IndicatorOffset, e.indicator) << e.name;
    EXPECT_EQ(record.AttributeValue(e.name), static_cast<char*>(instance) + e.value) << e.name;
  }
  EXPECT_EQ(record.Attribute("E").TypeName, "SCOTT.T_PAIR");

  const double n = 1234.5, y = 77;
  OCINumberFromReal(err, &n, sizeof n, static_cast<OCINumber*>(record.AttributeValue("N")));
  record.SetAttributeNotNull("N");
  OCINumberFromReal(err, &y, sizeof y, static_cast<OCINumber*>(record.AttributeValue("E.Y")));
  record.SetAttributeNotNull("E.Y");
  EXPECT_EQ(*record.AttributeIndicator("E"), 0);
  *record.AttributeIndicator("S") = -1;
  *record.AttributeIndicator("D") = -1;
  *record.AttributeIndicator("E.X") = -1;

  OCIBind* bind = nullptr;
  insert.Check(OCIBindByName(insert.Handle, &bind, err, reinterpret_cast<const OraText*>(":r"), 2,
                             nullptr, 0, SQLT_NTY, nullptr, nullptr, nullptr, 0, nullptr,
                             OCI_DEFAULT));
  void* nulls = record.AttributeIndicator("N") - 1;  // the object's own indicator comes first
  insert.Check(OCIBindObject(bind, err, type, &instance, nullptr, &nulls, nullptr));
  insert.Execute(1);

  RawStatement select(s.get(), "select r from rec_t where id = 1");
  OCIDefine* define = nullptr;
  select.Check(OCIDefineByPos(select.Handle, &define, select.Error, 1, nullptr, 0, SQLT_NTY,
                              nullptr, nullptr, nullptr, OCI_DEFAULT));
  void* fetched = nullptr;
  void* fetchedNulls = nullptr;
  select.Check(
      OCIDefineObject(define, select.Error, type, &fetched, nullptr, &fetchedNulls, nullptr));
  select.Execute(1);
  ASSERT_NE(fetched, nullptr);
  TOracleObject read(s.get(), "read");
  read.OwnsInstance = false;
  read.SetInstance(fetched, fetchedNulls, "SCOTT.T_REC", type);
  EXPECT_DOUBLE_EQ(NumberAt(s.get(), err, read.AttributeValue("N")), n);
  EXPECT_DOUBLE_EQ(NumberAt(s.get(), err, read.AttributeValue("E.Y")), y);
  EXPECT_EQ(*read.AttributeIndicator("N"), 0);
  EXPECT_EQ(*read.AttributeIndicator("S"), -1);
  EXPECT_EQ(*read.AttributeIndicator("E.X"), -1);
  EXPECT_EQ(*read.AttributeIndicator("E.Y"), 0);
  EXPECT_EQ(s->Objects.Count(), 2);
  OCIObjectFree(env, err, fetched, 1);
  OCIObjectFree(env, err, instance, 1);
}

TEST_F(LobTest, NamedCollectionIsKnownAsOne) {
  InstallQueryStatements();
  auto s = Scott();
  s->LogOn();
  TOracleQuery ddl;
  ddl.SetSession(s.get());
  ddl.SQL().SetText("create or replace type t_numbers as table of number");
  ddl.Execute();
  RawStatement raw(s.get(), "begin null; end;");
  OCIType* type = nullptr;
  raw.Check(OCITypeByName(
      s->Environment(), raw.Error, s->ServiceContext(), reinterpret_cast<const OraText*>("SCOTT"),
      5, reinterpret_cast<const OraText*>("T_NUMBERS"), 9, nullptr, 0, 10, 0, &type));
  EXPECT_EQ(s->GetTypeCode(type), SQLT_NCO);
  void* instance = nullptr;
  raw.Check(OCIObjectNew(s->Environment(), raw.Error, s->ServiceContext(), SQLT_NCO, type, nullptr,
                         10, 1, &instance));
  {
    TOracleObject numbers(s.get(), "numbers");
    numbers.OwnsInstance = false;
    numbers.SetInstance(instance, nullptr, "SCOTT.T_NUMBERS", type);
    EXPECT_TRUE(numbers.IsCollection());
  }
  OCIObjectFree(s->Environment(), raw.Error, instance, 1);
}

TEST_F(LobTest, ReferenceSelectedPinsItsObject) {
  InstallQueryStatements();
  auto s = Scott();
  s->LogOn();
  TOracleQuery ddl;
  ddl.SetSession(s.get());
  for (const char* sql : {"create or replace type t_point as object (x number, y number)",
                          "create table points of t_point", "insert into points values (3, 4)",
                          "insert into points values (5, 12)"}) {
    ddl.SQL().SetText(sql);
    ddl.Execute();
  }
  TOracleReference ref(s.get(), "r", "scott.t_point");
  EXPECT_EQ(s->References.Count(), 1);
  EXPECT_TRUE(ref.IsNull());
  RawStatement select(s.get(), "select ref(p) from points p where p.x = 5");
  OCIDefine* define = nullptr;
  select.Check(OCIDefineByPos(select.Handle, &define, select.Error, 1, nullptr, 0, SQLT_REF,
                              nullptr, nullptr, nullptr, OCI_DEFAULT));
  select.Check(OCIDefineObject(define, select.Error, nullptr,
                               reinterpret_cast<dvoid**>(ref.RefSlot()), nullptr, nullptr,
                               nullptr));
  select.Execute(1);
  ASSERT_FALSE(ref.IsNull());
  auto* point = static_cast<char*>(ref.Pin());
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(ref.Pin(), point);  // pinned once
  EXPECT_DOUBLE_EQ(NumberAt(s.get(), select.Error, point), 5);
  EXPECT_DOUBLE_EQ(NumberAt(s.get(), select.Error, point + 22), 12);
  ref.Clear();
  EXPECT_TRUE(ref.IsNull());
}

}  // namespace
}  // namespace quarnel::oradirect::test
