// LOB locators, object layouts and references. The locator and object calls of the client
// library come with its object issue; until it answers them, the tests that need them say so
// and skip.
#include "oracle_direct/lob_locator.h"
#include "oracle_direct/oracle_object.h"
#include "oracle_direct/query.h"
#include "oracle_direct/tests/session/direct_fixture.h"

namespace quarnel::oradirect::test {
namespace {

constexpr int kUnimplemented = 3001;

QString MessageOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

// Runs body; true when the library answered "unimplemented feature".
bool Unimplemented(const std::function<void()>& body) {
  try {
    body();
  } catch (const EOracleError& e) {
    if (e.ErrorCode == kUnimplemented) return true;
    throw;
  }
  return false;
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
  qint64 got = -1;
  if (Unimplemented([&] { got = blob.Read(buffer, sizeof buffer); }))
    GTEST_SKIP() << "the client library does not answer OCILobLocatorIsInit yet";
  EXPECT_EQ(got, 0);
  EXPECT_EQ(blob.Position(), 3);
  EXPECT_EQ(blob.Length(), 0);
  EXPECT_TRUE(blob.IsNull());
  OCIInd indicator = 0;
  blob.SetNullIndicator(&indicator);
  blob.Clear();
  EXPECT_EQ(indicator, -1);
}

TEST_F(LobTest, ReferenceToAType) {
  InstallQueryStatements();
  auto s = Scott();
  s->LogOn();
  TOracleQuery ddl;
  ddl.SetSession(s.get());
  ddl.SQL().SetText("create or replace type t_point as object (x number, y number)");
  ddl.Execute();
  std::unique_ptr<TOracleReference> ref;
  if (Unimplemented(
          [&] { ref = std::make_unique<TOracleReference>(s.get(), "r", "scott.t_point"); }))
    GTEST_SKIP() << "the client library's object cache is not built yet";
  EXPECT_EQ(s->References.Count(), 1);
  EXPECT_TRUE(ref->IsNull());
}

}  // namespace
}  // namespace quarnel::oradirect::test
