// The handle wrappers against the private PostgreSQL server through the client library.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "oracle_oci/oci_components.h"
#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/tests/handles/fake_monitor.h"
#include "oracle_oci/tests/handles/oci_test_support.h"

namespace quarnel::oci::test {
namespace {

// The vendor lines of a trace, without the line's prefix.
QStringList Calls(const QStringList& lines) {
  QStringList calls;
  const QString prefix = QStringLiteral("SQL Vendor: DERIR8 - OCI8 - ");
  for (const QString& line : lines)
    if (line.startsWith(prefix)) calls << line.mid(prefix.size());
  return calls;
}

template <class E, class F>
E Raised(F&& call) {
  try {
    call();
  } catch (const E& e) {
    return e;
  }
  throw std::runtime_error("nothing raised");
}

class OciHandles : public OciHandlesTest {};

TEST_F(OciHandles, ConnectsInOrderAndDisconnectsBackwards) {
  MakeMonitor();
  StartFakeMonitor(TraceFlagBit(tfVendor));
  monitor->SetActive(true);
  ASSERT_TRUE(monitor->Active());
  Connect(0, monitor.get());
  EXPECT_TRUE(server->Attached);
  EXPECT_TRUE(session->Started);
  EXPECT_EQ(service->GetHandleAttr(OCI_ATTR_SESSION), session->Handle);
  EXPECT_EQ(service->GetHandleAttr(OCI_ATTR_SERVER), server->Handle);
  EXPECT_TRUE(server->ServerVersion().contains(QStringLiteral("Oracle9i")))
      << server->ServerVersion().toStdString();
  EXPECT_EQ(Exec(QStringLiteral("select 1 from dual")), OCI_SUCCESS);
  Disconnect();
  // The error handle is made before the environment keeps its monitor, so it never traces.
  const QStringList want = {
      QStringLiteral("OCIEnvCreate"),
      QStringLiteral("OCIHandleAlloc(OCI_HTYPE_SVCCTX)"),
      QStringLiteral("OCIHandleAlloc(OCI_HTYPE_SERVER)"),
      QStringLiteral("OCIHandleAlloc(OCI_HTYPE_SESSION)"),
      QStringLiteral("OCIServerAttach(ORCL)"),
      QStringLiteral("OCIAttrSet Hndl"),
      QStringLiteral("OCIAttrSet Str"),
      QStringLiteral("OCIAttrSet Str"),
      QStringLiteral("OCISessionBegin(scott)"),
      QStringLiteral("OCIAttrSet Hndl"),
      QStringLiteral("OCIAttrGet Hndl"),
      QStringLiteral("OCIAttrGet Hndl"),
      QStringLiteral("OCISessionEnd"),
      QStringLiteral("OCIHandleFree(OCI_HTYPE_SESSION)"),
      QStringLiteral("OCIServerDetach"),
      QStringLiteral("OCIHandleFree(OCI_HTYPE_SERVER)"),
      QStringLiteral("OCIHandleFree(OCI_HTYPE_SVCCTX)"),
      QStringLiteral("OCIHandleFree(OCI_HTYPE_ENV)"),
  };
  EXPECT_EQ(Calls(fake->WaitLines(static_cast<int>(want.size()))), want);
  // The password never reaches the trace.
  EXPECT_FALSE(fake->Lines().join(u'\n').contains(QStringLiteral("tiger")));
}

TEST_F(OciHandles, FailedAttachAndBeginLeaveTheirFlags) {
  env = std::make_unique<TOCIEnvironment>(0, TOCIErrorHook{}, TOCIErrorHook{}, nullptr);
  service = std::make_unique<TOCIService>(env.get());
  service->SetNonBlocking(false);
  server = std::make_unique<TOCIServer>(service.get());
  session = std::make_unique<TOCISession>(service.get());
  const auto attach = Raised<EOCINativeError>([&] { server->Attach(QStringLiteral("NOSUCH")); });
  EXPECT_FALSE(server->Attached);
  ASSERT_GE(attach.ErrorCount(), 1);
  EXPECT_EQ(attach.Errors(0).ErrorCode, 12154);
  EXPECT_TRUE(attach.Message().startsWith(QStringLiteral("OCI_ERROR\r\nORA-12154")));
  server->Attach(QStringLiteral("ORCL"));
  EXPECT_TRUE(server->Attached);
  const auto begin = Raised<EOCINativeError>(
      [&] { session->BeginSession(QStringLiteral("scott"), QStringLiteral("wrong"), amDefault); });
  EXPECT_FALSE(session->Started);
  EXPECT_EQ(begin.Errors(0).ErrorCode, 1017);
  session->BeginSession(QStringLiteral("scott"), QStringLiteral("tiger"), amDefault);
  EXPECT_TRUE(session->Started);
  // SYSDBA needs a superuser.
  TOCISession sysdba(service.get());
  const auto dba = Raised<EOCINativeError>(
      [&] { sysdba.BeginSession(QStringLiteral("scott"), QStringLiteral("tiger"), amSysDba); });
  EXPECT_EQ(dba.Errors(0).ErrorCode, 1031);
  EXPECT_FALSE(sysdba.Started);
}

TEST_F(OciHandles, ServerErrorKeepsEveryRecord) {
  Connect();
  ExecChecked(
      QStringLiteral("create or replace function inner_fn() returns void language plpgsql as $$\n"
                     "begin\n  raise exception E'inner failure\\n(SCOTT.LATER)';\nend $$"));
  ExecChecked(
      QStringLiteral("create or replace function outer_fn() returns void language plpgsql as $$\n"
                     "begin\n  perform inner_fn();\nend $$"));
  const auto e = Raised<EOCINativeError>([&] { ExecChecked(QStringLiteral("select outer_fn() from dual")); });
  ASSERT_EQ(e.ErrorCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(e.Errors(i).Level, i + 1);
  EXPECT_EQ(e.Errors(0).ErrorCode, 20000);
  EXPECT_EQ(e.Errors(1).ErrorCode, 6512);
  EXPECT_TRUE(
      e.Errors(0).Message.startsWith(QStringLiteral("ORA-20000: inner failure\n(SCOTT.LATER)")))
      << e.Errors(0).Message.toStdString();
  EXPECT_EQ(e.Errors(0).ObjName, QString());  // only the first line counts
  EXPECT_EQ(e.Message(), QStringLiteral("OCI_ERROR\r\n") + e.Errors(0).Message);
  // The first record is the whole stack: the message shows the frames the error left.
  EXPECT_TRUE(e.Message().contains(QStringLiteral("\nORA-06512: at \"SCOTT.INNER_FN\", line 3\n"
                                                  "ORA-06512: at \"SCOTT.OUTER_FN\", line 3")))
      << e.Message().toStdString();
  EXPECT_EQ(e.ErrorOffset, 0);

  Exec(QStringLiteral("drop table if exists uniq"));
  ExecChecked(QStringLiteral("create table uniq(id integer constraint uniq_pk primary key)"));
  ExecChecked(QStringLiteral("insert into uniq values (1)"));
  const auto dup =
      Raised<EOCINativeError>([&] { ExecChecked(QStringLiteral("insert into uniq values (1)")); });
  ASSERT_EQ(dup.ErrorCount(), 1);
  EXPECT_EQ(dup.Errors(0).ErrorCode, 1);
  EXPECT_EQ(dup.Errors(0).ObjName, QStringLiteral("SCOTT.UNIQ_PK"));
}

// A warning that counts its own destruction.
struct CountedWarning final : EOCINativeError {
  explicit CountedWarning(int* freed) : EOCINativeError(QStringLiteral("counted")), freed_(freed) {}
  CountedWarning(const CountedWarning&) = default;
  ~CountedWarning() override { ++*freed_; }
  int* freed_;
};

TEST_F(OciHandles, StatusTranslation) {
  int warnings = 0;
  int freed = 0;
  TObject hookOwner;
  TObject* lastSender = nullptr;
  TOCIErrorHook warningHook{[&](TObject* sender, std::unique_ptr<Exception>& error) {
                              ++warnings;
                              lastSender = sender;
                              error = std::make_unique<CountedWarning>(&freed);
                            },
                            &hookOwner};
  bool suppress = false;
  TOCIErrorHook errorHook{[&](TObject* sender, std::unique_ptr<Exception>& error) {
                            lastSender = sender;
                            if (suppress) error.reset();
                          },
                          &hookOwner};
  env = std::make_unique<TOCIEnvironment>(0, warningHook, errorHook, nullptr);
  TOCIError* err = env->Error();
  const QString call = QStringLiteral("OCIStmtExecute");

  // Statuses without a meaning here pass silently, as does success.
  for (sword status : {0, 5, -5, 2, -100})
    EXPECT_NO_THROW(err->Check(nullptr, call, status)) << status;

  err->Check(nullptr, call, OCI_SUCCESS_WITH_INFO);
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(lastSender, &hookOwner);
  ASSERT_NE(err->Warning(), nullptr);
  EXPECT_EQ(freed, 0);
  TObject dataSet;
  err->Check(&dataSet, call, OCI_SUCCESS_WITH_INFO);
  EXPECT_EQ(lastSender, &dataSet);
  EXPECT_EQ(freed, 1);  // the second warning freed the first
  err->ClearWarning();
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(err->Warning(), nullptr);

  struct Row {
    sword status;
    const char* message;
  };
  const Row rows[] = {{OCI_NEED_DATA, "OCI_NEED_DATA"},
                      {OCI_NO_DATA, "OCI_NO_DATA"},
                      {OCI_INVALID_HANDLE, "OCI_INVALID_HANDLE"},
                      {OCI_STILL_EXECUTING, "OCI_STILL_EXECUTING"},
                      {OCI_CONTINUE, "OCI_CONTINUE"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    const auto e = Raised<EOCISystemError>([&] { err->Check(nullptr, call, row.status); });
    EXPECT_EQ(e.Status(), row.status);
    EXPECT_EQ(e.Message(), QString::fromLatin1(row.message));
  }
  const auto native = Raised<EOCINativeError>([&] { err->Check(nullptr, call, OCI_ERROR); });
  EXPECT_EQ(native.Message(), QStringLiteral("OCI_ERROR"));
  EXPECT_EQ(native.ErrorCount(), 0);

  suppress = true;
  EXPECT_NO_THROW(err->Check(nullptr, call, OCI_ERROR));
  EXPECT_NO_THROW(err->Check(nullptr, call, OCI_INVALID_HANDLE));

  // A hook that raises its own exception replaces the translation.
  err->OnError.Code = [](TObject*, std::unique_ptr<Exception>&) {
    throw EAbort(QStringLiteral("stop"));
  };
  EXPECT_THROW(err->Check(nullptr, call, OCI_ERROR), EAbort);
  // A replacement exception is raised as its own class.
  err->OnError.Code = [](TObject*, std::unique_ptr<Exception>& error) {
    error = std::make_unique<EOCIDBError>(QStringLiteral("replaced"));
  };
  EXPECT_EQ(Raised<EOCIDBError>([&] { err->Check(nullptr, call, OCI_NO_DATA); }).Message(),
            QStringLiteral("replaced"));
}

TEST_F(OciHandles, EnvironmentModes) {
  LoadOCI();
  ASSERT_GE(OCIClientVersion, OCI81);
  struct Row {
    TOCIDatabaseModes modes;
    ub4 word;
  };
  const Row rows[] = {{0, 0},
                      {DatabaseModeBit(dmThreaded), 1},
                      {DatabaseModeBit(dmObject), 2},
                      {DatabaseModeBit(dmEvents), 4},
                      {DatabaseModeBit(dmShared), 0x10},
                      {DatabaseModeBit(dmDistributed), 0},
                      {DatabaseModeBit(dmThreaded) | DatabaseModeBit(dmEvents), 5}};
  for (const Row& row : rows)
    EXPECT_EQ(TOCIEnvironment::ModeWord(row.modes), row.word) << row.modes;
  Connect(DatabaseModeBit(dmEvents) | DatabaseModeBit(dmThreaded));
  EXPECT_EQ(Exec(QStringLiteral("select 1 from dual")), OCI_SUCCESS);
  Disconnect();
  // Below 8.1 the events and shared modes are not passed.
  OCIClientVersion = 800050000;
  EXPECT_EQ(TOCIEnvironment::ModeWord(DatabaseModeBit(dmEvents) | DatabaseModeBit(dmShared) |
                                      DatabaseModeBit(dmObject)),
            2u);
  FreeOCI();
}

TEST_F(OciHandles, NonBlockingSwitch) {
  MakeMonitor();
  StartFakeMonitor(TraceFlagBit(tfVendor));
  monitor->SetActive(true);
  Connect(0, monitor.get());
  const auto toggles = [&] {
    return static_cast<int>(Calls(fake->Lines()).count(QStringLiteral("OCIAttrSet none")));
  };
  fake->WaitLines(10);
  const int before = toggles();
  service->SetNonBlocking(false);
  service->RefreshNonBlocking();  // nothing to refresh while blocking
  service->SetNonBlocking(true);
  service->RefreshNonBlocking();
  fake->WaitLines([&](const QStringList&) { return toggles() - before >= 3; });
  EXPECT_EQ(toggles() - before, 3);
  EXPECT_TRUE(service->NonBlocking);
  // A statement in non-blocking mode comes back still executing until it is done.
  OCIStmt* stmt = nullptr;
  OCIHandleAlloc(env->Handle, reinterpret_cast<void**>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
  const QByteArray sql = "select pg_sleep(0.2) from dual";
  auto* err = static_cast<OCIError*>(env->Error()->Handle);
  ASSERT_EQ(OCIStmtPrepare(stmt, err, reinterpret_cast<const OraText*>(sql.constData()),
                           static_cast<ub4>(sql.size()), OCI_NTV_SYNTAX, OCI_DEFAULT),
            OCI_SUCCESS);
  int yields = 0;
  service->OnYield = [&](TOCIService*) {
    ++yields;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  sword status;
  while ((status = OCIStmtExecute(static_cast<OCISvcCtx*>(service->Handle), stmt, err, 1, 0,
                                  nullptr, nullptr, OCI_DEFAULT)) == OCI_STILL_EXECUTING)
    service->DoYield();
  EXPECT_EQ(status, OCI_SUCCESS);
  EXPECT_GT(yields, 0);
  OCIHandleFree(stmt, OCI_HTYPE_STMT);
}

TEST_F(OciHandles, BreakCancelsARunningCall) {
  Connect();
  QElapsedTimer timer;
  timer.start();
  // A break that comes before the call reaches the server finds nothing to stop (a loaded
  // machine can be that slow), so it is sent again until the call has returned.
  std::atomic<bool> returned = false;
  std::thread breaker([&] {
    while (!returned) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (!returned) service->Break(false);
    }
  });
  const sword status = Exec(QStringLiteral("select pg_sleep(30) from dual"));
  returned = true;
  breaker.join();
  EXPECT_LT(timer.elapsed(), 10000);
  EXPECT_EQ(status, OCI_ERROR);
  const auto e = Raised<EOCINativeError>([&] { env->Error()->Check(nullptr, QString(), status); });
  ASSERT_GE(e.ErrorCount(), 1);
  EXPECT_EQ(e.Errors(0).ErrorCode, 1013);
  service->Reset(true);
  EXPECT_EQ(Exec(QStringLiteral("select 1 from dual")), OCI_SUCCESS);
  // Asked not to raise, a break on a dead handle stays quiet.
  TOCIService dead(env.get(), nullptr);
  EXPECT_NO_THROW(dead.Break(false));
  EXPECT_THROW(dead.Break(true), EOCIErrorBase);
}

TEST_F(OciHandles, LocalTransactions) {
  Connect();
  Exec(QStringLiteral("drop table if exists ro"));
  ExecChecked(QStringLiteral("create table ro(id integer)"));
  TOCITransaction trans(service.get());
  EXPECT_EQ(service->GetHandleAttr(OCI_ATTR_TRANS), trans.Handle);
  trans.StartLocal(tmReadOnly);
  EXPECT_EQ(Exec(QStringLiteral("insert into ro values (1)")), OCI_ERROR);
  trans.Rollback();
  trans.StartLocal(tmReadWrite);
  ExecChecked(QStringLiteral("insert into ro values (2)"));
  trans.Commit();
  EXPECT_TRUE(Holds(QStringLiteral("(select count(*) from ro) = 1")));
}

TEST_F(OciHandles, TransactionFlags) {
  const std::pair<TOCITransactionMode, ub4> modes[] = {{tmDefault, 0},
                                                       {tmReadWrite, 0x200},
                                                       {tmSerializable, 0x400},
                                                       {tmReadOnly, 0x100},
                                                       {tmDiscrete, 0x200}};
  for (const auto& [mode, flag] : modes) EXPECT_EQ(TOCITransaction::ModeFlag(mode), flag) << mode;
  EXPECT_EQ(TOCITransaction::CoupleFlag(omDefault), 0u);
  EXPECT_EQ(TOCITransaction::CoupleFlag(omTightly), ub4(OCI_TRANS_TIGHT));
  EXPECT_EQ(TOCITransaction::CoupleFlag(omLoosely), ub4(OCI_TRANS_LOOSE));
}

TEST_F(OciHandles, GlobalTransaction) {
  Connect();
  Exec(QStringLiteral("drop table if exists gt"));
  ExecChecked(QStringLiteral("create table gt(id integer)"));
  TOCITransaction trans(service.get());
  TOCIXid xid;
  xid.SetParts(QStringLiteral("gtrid-1"), QStringLiteral("b1"));
  xid.SetName(QStringLiteral("orders"));
  xid.SetToTransaction(&trans);
  int warnings = 0;
  env->Error()->OnWarning.Code = [&](TObject*, std::unique_ptr<Exception>&) { ++warnings; };
  // Nothing changed: prepare says so without a warning.
  trans.Start(tmReadWrite, 60, true, omLoosely);
  trans.Prepare();
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(env->Error()->Warning(), nullptr);

  xid.SetParts(QStringLiteral("gtrid-2"), QStringLiteral("b1"));
  xid.SetToTransaction(&trans);
  trans.Start(tmReadWrite, 60, true, omTightly);
  ExecChecked(QStringLiteral("insert into gt values (1)"));
  trans.Detach();
  trans.Start(tmReadWrite, 60, false, omTightly);
  trans.Prepare();
  trans.CommitTwoPhase();
  EXPECT_TRUE(Holds(QStringLiteral("(select count(*) from gt) = 1")));
}

TEST(OciXid, PartsAndLimits) {
  TOCIXid xid;
  int changing = 0, changed = 0;
  xid.OnChanging = [&](TObject*) { ++changing; };
  xid.OnChange = [&](TObject*) { ++changed; };
  EXPECT_TRUE(xid.IsNull());
  xid.SetGTRID(QStringLiteral("G"));
  EXPECT_EQ(xid.Xid().formatID, -1);
  xid.SetBQUAL(QStringLiteral("B"));
  EXPECT_EQ(xid.Xid().formatID, 123456);
  EXPECT_EQ(xid.Xid().gtrid_length, 1);
  EXPECT_EQ(xid.Xid().bqual_length, 1);
  EXPECT_EQ(xid.Xid().data[0], 'G');
  EXPECT_EQ(xid.Xid().data[1], 'B');
  EXPECT_EQ(xid.GTRID(), QStringLiteral("G"));
  EXPECT_EQ(xid.BQUAL(), QStringLiteral("B"));
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);
  xid.SetGTRID(QStringLiteral("G"));  // unchanged: no events
  EXPECT_EQ(changed, 2);

  const QByteArray before(reinterpret_cast<const char*>(&xid.Xid()), sizeof(OCIXid));
  struct Row {
    const char* name;
    std::function<void()> change;
    QString message;
  };
  const QString long65(65, u'x');
  const Row rows[] = {
      {"gtrid", [&] { xid.SetGTRID(long65); }, Format(OCIMessage(18), {64, 65})},
      {"bqual", [&] { xid.SetBQUAL(long65); }, Format(OCIMessage(19), {64, 65})},
      {"name", [&] { xid.SetName(long65); }, Format(OCIMessage(20), {64, 65})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Raised<EOCIDBError>(row.change).Message(), row.message);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&xid.Xid()), sizeof(OCIXid)), before);
    EXPECT_EQ(xid.Name(), QString());
  }
  EXPECT_EQ(changing, 2);
  xid.SetGTRID(QString(64, u'g'));
  EXPECT_EQ(xid.Xid().gtrid_length, 64);
  EXPECT_EQ(xid.Xid().data[64], 'B');

  TOCIXid copy;
  xid.SetName(QStringLiteral("n"));
  copy.Assign(&xid);
  EXPECT_EQ(copy.GTRID(), xid.GTRID());
  EXPECT_EQ(copy.BQUAL(), QStringLiteral("B"));
  EXPECT_EQ(copy.Name(), QStringLiteral("n"));
  EXPECT_EQ(copy.Xid().formatID, 123456);
  copy.Clear();
  EXPECT_TRUE(copy.IsNull());
  EXPECT_EQ(copy.Xid().gtrid_length, 0);
  EXPECT_EQ(copy.Name(), QString());
  TPersistent other;
  EXPECT_THROW(copy.Assign(&other), EConvertError);
}

TEST(OciHandleNames, TraceNames) {
  const std::pair<ub4, const char*> rows[] = {{1, "OCI_HTYPE_ENV"},
                                              {10, "OCI_HTYPE_TRANS"},
                                              {17, "OCI_HTYPE_PROC"},
                                              {18, ""},
                                              {49, ""},
                                              {50, "OCI_DTYPE_LOB"},
                                              {53, "OCI_DTYPE_PARAM"},
                                              {56, "OCI_DTYPE_FILE"},
                                              {64, "OCI_DTYPE_AQNFY_DESCRIPTOR"},
                                              {65, ""},
                                              {0, ""}};
  for (const auto& [type, name] : rows)
    EXPECT_EQ(OCIHandleTypeName(type), QString::fromLatin1(name)) << type;
}

TEST_F(OciHandles, MonitorFoundLaterIsNeverUsed) {
  MakeMonitor();
  Connect(0, monitor.get());  // no monitor runs yet
  StartFakeMonitor(TraceFlagBit(tfVendor));
  monitor->SetActive(true);
  ASSERT_TRUE(monitor->Active());
  EXPECT_FALSE(service->Tracing());
  service->SetNonBlocking(true);
  // A wrapper made now finds the monitor and traces.
  TOCITransaction trans(service.get());
  EXPECT_TRUE(trans.Tracing());
  EXPECT_EQ(Calls(fake->WaitLines(1)).value(0), QStringLiteral("OCIHandleAlloc(OCI_HTYPE_TRANS)"));
  EXPECT_FALSE(Calls(fake->Lines()).contains(QStringLiteral("OCIAttrSet none")));
}

TEST(OciComponents, EmptyBases) {
  TOCICustomWrappedComponent component;
  EXPECT_TRUE(component.InheritsFrom(QStringLiteral("TOCICustomComponent")));
  EXPECT_TRUE(component.InheritsFrom(QStringLiteral("TComponent")));
  EXPECT_TRUE(TOCICustomWrappedDataSet::StaticClassInfo().InheritsFrom(
      TOCICustomDataSet::StaticClassInfo()));
  EXPECT_TRUE(TOCICustomDataSet::StaticClassInfo().InheritsFrom(TDataSet::StaticClassInfo()));
}

}  // namespace
}  // namespace quarnel::oci::test
