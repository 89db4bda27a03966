// What the set publishes: written as text through the published descriptions, read back into
// fresh objects, and the monitor client's stored rules.
#include "platform/rtl/published.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "oracle_oci/oci_published.h"
#include "oracle_oci/oci_wrapper.h"
#include "oracle_oci/sql_monitor.h"
#include "platform/ui/application.h"

namespace quarnel::oci::test {
namespace {

class OciPublished : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterOCIPublished(); }
  static void TearDownTestSuite() { UnregisterOCIPublished(); }

  // Writes every stored published property of from as text and reads the texts into to.
  static std::map<QString, QString> RoundTrip(TObject& from, TObject& to) {
    std::map<QString, QString> values;
    for (const TPropInfo* p : PublishedProperties(&from)) {
      if (!IsStoredProp(&from, *p)) continue;
      values[p->Name] = p->GetStr ? p->GetStr(&from) : QString::number(p->GetOrd(&from));
    }
    for (const auto& [name, text] : values) {
      const TPropInfo* p = FindPublishedProperty(&to, name);
      if (p->SetStr) {
        p->SetStr(&to, text);
      } else {
        p->SetOrd(&to, text.toLongLong());
      }
    }
    return values;
  }
};

TEST_F(OciPublished, TheTransactionIdentifierRoundTrips) {
  TOCIXid xid;
  xid.SetParts(QStringLiteral("global-Ж"), QStringLiteral("branch"));
  xid.SetName(QStringLiteral("orders"));
  TOCIXid copy;
  const auto values = RoundTrip(xid, copy);
  EXPECT_EQ(values.at(QStringLiteral("GTRID")), QStringLiteral("global-Ж"));
  EXPECT_EQ(copy.GTRID(), QStringLiteral("global-Ж"));
  EXPECT_EQ(copy.BQUAL(), QStringLiteral("branch"));
  EXPECT_EQ(copy.Name(), QStringLiteral("orders"));
  for (const char* name : {"GTRID", "BQUAL", "Name"}) {
    const TPropInfo* prop = FindPublishedProperty(&xid, QString::fromLatin1(name));
    ASSERT_NE(prop, nullptr) << name;
    EXPECT_TRUE(IsStoredProp(&xid, *prop)) << name;
  }
}

TEST_F(OciPublished, TheMonitorClientRoundTripsAndKeepsItsStoredRules) {
  TQKSQLMonitorClient client;
  client.SetName(QStringLiteral("Monitor1"));
  client.SetTag(7);
  client.SetClientTitle(QStringLiteral("Orders desk"));
  client.SetClientObjName(QStringLiteral("Orders"));
  client.SetTraceFormat(QStringLiteral("%s | %s"));
  TQKSQLMonitorClient copy;
  RoundTrip(client, copy);
  EXPECT_EQ(copy.Name(), QStringLiteral("Monitor1"));
  EXPECT_EQ(copy.Tag(), 7);
  EXPECT_EQ(copy.ClientTitle(), QStringLiteral("Orders desk"));
  EXPECT_EQ(copy.ClientObjName(), QStringLiteral("Orders"));
  EXPECT_EQ(copy.TraceFormat(), QStringLiteral("%s | %s"));
  EXPECT_FALSE(copy.Active());

  struct Row {
    const char* name;
    const char* property;
    std::function<void(TQKSQLMonitorClient&)> set;
    bool stored;
  } rows[] = {
      {"title unset", "ClientTitle", [](auto&) {}, false},
      {"title of the application", "ClientTitle",
       [](auto& m) { m.SetClientTitle(Application().Title()); }, false},
      {"title of its own", "ClientTitle", [](auto& m) { m.SetClientTitle(QStringLiteral("Desk")); },
       true},
      {"object name default", "ClientObjName", [](auto&) {}, false},
      {"object name empty", "ClientObjName", [](auto& m) { m.SetClientObjName(QString()); }, false},
      {"object name set", "ClientObjName", [](auto& m) { m.SetClientObjName(QStringLiteral("Q")); },
       true},
      {"format default", "TraceFormat", [](auto&) {}, false},
      {"format empty", "TraceFormat", [](auto& m) { m.SetTraceFormat(QString()); }, false},
      {"format set", "TraceFormat", [](auto& m) { m.SetTraceFormat(QStringLiteral("%s%s")); },
       true},
      {"inactive", "Active", [](auto&) {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TQKSQLMonitorClient m;
    row.set(m);
    const TPropInfo* prop = FindPublishedProperty(&m, QString::fromLatin1(row.property));
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(IsStoredProp(&m, *prop), row.stored);
  }
}

}  // namespace
}  // namespace quarnel::oci::test
