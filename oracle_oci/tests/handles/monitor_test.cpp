// The SQL monitor client against a stand-in monitor on the private socket.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "oracle_oci/sql_monitor.h"
#include "oracle_oci/tests/handles/fake_monitor.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "platform/ui/application.h"

namespace quarnel::oci::test {
namespace {

constexpr quint16 Bit(TQKTraceFlag flag) { return TraceFlagBit(flag); }

class OciMonitor : public testing::Test {
 protected:
  PrivateRuntimeDir runtime_;
};

TEST_F(OciMonitor, CategoryNames) {
  const char* names[] = {"Prepare", "Execute", "Error",  "Stmt",   "Connect", "Transact",
                         "Blob",    "Misc",    "Vendor", "DataIn", "DataOut"};
  for (int i = tfQPrepare; i <= tfDataOut; ++i)
    EXPECT_EQ(TraceFlagName(static_cast<TQKTraceFlag>(i)), QString::fromLatin1(names[i]));
}

TEST_F(OciMonitor, FlagsChooseTheLines) {
  FakeMonitor monitor(true, Bit(tfStmt));
  TQKSQLMonitorClient client;
  client.SetClientObjName(QStringLiteral("Orders"));
  int flagChanges = 0;
  client.OnTraceFlagChange = [&](TObject*) { ++flagChanges; };
  client.SetActive(true);
  ASSERT_TRUE(client.Active());
  EXPECT_EQ(monitor.Registrations(),
            QStringList{Application().Title() + QStringLiteral(".Orders")});
  EXPECT_EQ(client.TraceFlags(), Bit(tfStmt));
  EXPECT_EQ(flagChanges, 1);
  client.AddStatement(tfVendor, QStringLiteral("OCI8 - OCIStmtFetch"));
  client.AddStatement(tfStmt, QStringLiteral("select 1 from dual"));
  EXPECT_EQ(monitor.WaitLines(1),
            QStringList{QStringLiteral("SQL Stmt: DERIR8 - select 1 from dual")});

  // A flag set pushed later takes effect with the next line.
  monitor.PushFlags(Bit(tfVendor));
  monitor.ClearLines();
  client.AddStatement(tfVendor, QStringLiteral("OCI8 - OCIStmtFetch"));
  client.AddStatement(tfStmt, QStringLiteral("held back"));
  EXPECT_EQ(monitor.WaitLines(1),
            QStringList{QStringLiteral("SQL Vendor: DERIR8 - OCI8 - OCIStmtFetch")});
  EXPECT_EQ(client.TraceFlags(), Bit(tfVendor));

  client.SetActive(false);
  EXPECT_FALSE(client.Active());
}

TEST_F(OciMonitor, AddStatementEventMayChangeOrVeto) {
  FakeMonitor monitor(true, Bit(tfStmt));
  TQKSQLMonitorClient client;
  client.SetTraceFormat(QStringLiteral("%s|%s"));
  client.OnAddStatement = [](TObject*, QString& stmt, bool& ok) {
    if (stmt.startsWith(u'x')) ok = false;
    stmt = stmt.toUpper();
  };
  client.SetActive(true);
  ASSERT_TRUE(client.Active());
  client.AddStatement(tfStmt, QStringLiteral("xsecret"));
  client.AddStatement(tfStmt, QStringLiteral("shown"));
  EXPECT_EQ(monitor.WaitLines(1), QStringList{QStringLiteral("Stmt|SHOWN")});
  EXPECT_EQ(monitor.Lines().size(), 1);
}

TEST_F(OciMonitor, NoMonitorNothingStarts) {
  TQKSQLMonitorClient client;
  int starts = 0;
  client.BeforeStart = [&](TObject*) { ++starts; };
  EXPECT_FALSE(TQKSQLMonitorClient::ServerPresent());
  client.SetActive(true);
  EXPECT_FALSE(client.Active());
  EXPECT_FALSE(client.Failed());
  EXPECT_EQ(starts, 0);
  client.AddStatement(tfStmt, QStringLiteral("nowhere"));
  // Without a private runtime folder there is no monitor at all, even a listening one.
  {
    FakeMonitor monitor(true, Bit(tfStmt));
    EXPECT_TRUE(TQKSQLMonitorClient::ServerPresent());
    qputenv("XDG_RUNTIME_DIR", "/tmp");
    EXPECT_FALSE(TQKSQLMonitorClient::ServerPresent());
    EXPECT_TRUE(SQLMonitorSocketPath().isEmpty());
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(SQLMonitorSocketPath().isEmpty());
  }
}

TEST_F(OciMonitor, RefusalFailsForGood) {
  FakeMonitor monitor(false, Bit(tfStmt));
  TQKSQLMonitorClient client;
  int afterStarts = 0;
  client.AfterStart = [&](TObject*) { ++afterStarts; };
  client.SetActive(true);
  EXPECT_FALSE(client.Active());
  EXPECT_TRUE(client.Failed());
  EXPECT_EQ(afterStarts, 0);
  client.SetActive(true);
  client.Start(true);
  EXPECT_TRUE(client.Failed());
  EXPECT_EQ(monitor.Registrations().size(), 1);
}

TEST_F(OciMonitor, PeerThatDoesNotSpeakTheProtocolIsNoMonitor) {
  const std::pair<const char*, QByteArray> rows[] = {
      {"huge length", QByteArray("\xff\xff\xff\x7f"
                                 "A",
                                 5)},
      {"zero length", QByteArray("\0\0\0\0"
                                 "A",
                                 5)},
      {"unknown kind, then a truncated frame", QByteArray("\1\0\0\0"
                                                          "Q"
                                                          "\3\0\0\0"
                                                          "F"
                                                          "\1",
                                                          11)},
  };
  for (const auto& [name, reply] : rows) {
    SCOPED_TRACE(name);
    FakeMonitor monitor(true, Bit(tfStmt), reply);
    TQKSQLMonitorClient client;
    client.SetActive(true);
    EXPECT_FALSE(client.Active());
    EXPECT_TRUE(client.Failed());
    client.AddStatement(tfStmt, QStringLiteral("nothing"));
  }
}

TEST_F(OciMonitor, NewNameRestartsAnActiveClient) {
  FakeMonitor monitor(true, Bit(tfStmt));
  TQKSQLMonitorClient client;
  client.SetActive(true);
  ASSERT_TRUE(client.Active());
  client.SetClientTitle(QStringLiteral("Reports"));
  client.SetClientObjName(QStringLiteral("Default"));
  EXPECT_TRUE(client.Active());
  EXPECT_EQ(monitor.Registrations(),
            QStringList({Application().Title() + QStringLiteral(".<*>"),
                         QStringLiteral("Reports.<*>"), QStringLiteral("Reports.Default")}));
}

TEST_F(OciMonitor, StoredProperties) {
  TQKSQLMonitorClient client;
  EXPECT_EQ(client.ClientObjName(), QStringLiteral("<*>"));
  EXPECT_EQ(client.TraceFormat(), QStringLiteral("SQL %s: DERIR8 - %s"));
  EXPECT_FALSE(client.IsClientObjNameStored());
  EXPECT_FALSE(client.IsTraceFormatStored());
  EXPECT_FALSE(client.IsClientTitleStored());
  client.SetClientTitle(Application().Title());
  EXPECT_FALSE(client.IsClientTitleStored());
  client.SetClientTitle(QStringLiteral("Other"));
  EXPECT_TRUE(client.IsClientTitleStored());
  client.SetClientObjName(QStringLiteral("Db"));
  client.SetTraceFormat(QStringLiteral("%s %s"));
  EXPECT_TRUE(client.IsClientObjNameStored());
  EXPECT_TRUE(client.IsTraceFormatStored());
}

}  // namespace
}  // namespace quarnel::oci::test
