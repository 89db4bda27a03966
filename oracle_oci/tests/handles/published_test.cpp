// What the set publishes: stored through the settings property store, read back into fresh
// objects, and the monitor client's stored rules.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "components/props_storage.h"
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

  // Stores every published property of from and loads them into to.
  std::map<QString, QString> RoundTrip(TObject& from, TObject& to) {
    std::map<QString, QString> values;
    TPropsStorage storage;
    storage.Section = QStringLiteral("S");
    storage.OnWriteString = [&](const QString&, const QString& ident, const QString& v) {
      values[ident] = v;
    };
    storage.OnReadString = [&](const QString&, const QString& ident, const QString& def) {
      const auto found = values.find(ident);
      return found != values.end() ? found->second : def;
    };
    storage.AObject = &from;
    storage.StoreProperties();
    storage.AObject = &to;
    storage.LoadProperties();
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
