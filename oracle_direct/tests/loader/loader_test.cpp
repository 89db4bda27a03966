// The client loader against fixture homes made from the client library's variants.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <thread>

#include "oracle_direct/client_loader.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/settings/registry.h"
#include "tests/common/test_support.h"

namespace quarnel::oradirect {
namespace {

QString Variant(const char* target) {
  return QStringLiteral(QOCI_LIB_DIR "/lib%1.so").arg(QString::fromLatin1(target));
}

class LoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    UnloadOracleClient();
    DoneClientLoaderUnit();
    InitClientLoaderUnit();
    OCIDllPath.clear();
    PreferredHomeName.clear();
    OCIDllChosen = HomeNameChosen = true;
    OracleCommandLine().clear();
    savedHome_ = qgetenv("ORACLE_HOME");
    savedPath_ = qgetenv("PATH");
    savedTns_ = qgetenv("TNS_ADMIN");
    qunsetenv("ORACLE_HOME");
    qunsetenv("TNS_ADMIN");
  }
  void TearDown() override {
    UnloadOracleClient();
    OCIDllPath.clear();
    DoneClientLoaderUnit();
    InitClientLoaderUnit();
    OracleCommandLine().clear();
    Restore("ORACLE_HOME", savedHome_);
    Restore("PATH", savedPath_);
    Restore("TNS_ADMIN", savedTns_);
  }
  static void Restore(const char* name, const QByteArray& value) {
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }

  // A home folder with bin/<file> copies of library variants.
  QString Home(const QString& name, const QList<std::pair<QString, QString>>& files) {
    const QString home = QDir(test::scratchDir()).filePath(name);
    QDir().mkpath(home + "/bin");
    QDir().mkpath(home + "/network/admin");
    for (const auto& [file, source] : files) QFile::copy(source, home + "/bin/" + file);
    return home;
  }
  static void SetValue(const QString& key, const QString& name, const QString& value) {
    TRegistry r;
    r.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(r.OpenKey(key, true));
    r.WriteString(name, value);
  }
  static QString LoadError() {
    try {
      InitOracleClient();
    } catch (const Exception& e) {
      return e.Message();
    }
    return {};
  }
  static void WriteText(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }

  QByteArray savedHome_, savedPath_, savedTns_;
};

TEST_F(LoaderTest, CriticalSectionCountsEntriesAndIgnoresUnbalancedLeave) {
  TOracleCriticalSection cs;
  cs.Leave();  // nothing to leave
  EXPECT_EQ(cs.Count(), 0);
  cs.Enter();
  cs.Enter();
  EXPECT_EQ(cs.Count(), 2);
  std::atomic<bool> got{false};
  std::thread other([&] {
    cs.Enter();
    got = true;
    cs.Leave();
  });
  cs.Leave();
  EXPECT_FALSE(got);
  cs.Leave();
  other.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(cs.Count(), 0);
}

TEST_F(LoaderTest, ParamsAndPathParts) {
  OracleCommandLine() = {"-x", "ocidll=/opt/x/libora81.so", "OracleHome=Second"};
  EXPECT_EQ(GetParamValue("OCIDLL"), "/opt/x/libora81.so");
  EXPECT_EQ(GetParamValue("ORACLEHOME"), "Second");
  EXPECT_EQ(GetParamValue("UserId"), "");
  QString path;
  AddPathPart(path, "a");
  AddPathPart(path, "bin/");
  AddPathPart(path, "x.so");
  EXPECT_EQ(path, "a/bin/x.so");
  struct Case {
    const char* name;
    bool valid;
    double version;
  } cases[] = {{"libora805.so", true, 0.805},
               {"libora81.so", true, 0.81},
               {"liboraNT73.so", true, 0.73},
               {"liboramts.so", false, 0}};
  for (const auto& c : cases) {
    double v = 0;
    EXPECT_EQ(ClientLibraryVersion(c.name, v) && v > 0, c.valid) << c.name;
    if (c.valid) {
      EXPECT_DOUBLE_EQ(v, c.version) << c.name;
    }
  }
}

TEST_F(LoaderTest, ChoosesOciOverOraAndHighestVersionOtherwise) {
  const QString home = Home("h1", {{"libora73.so", Variant("quarnel_oci_v7")},
                                   {"libora805.so", Variant("quarnel_oci_805")},
                                   {"libora81.so", Variant("quarnel_oci_805")}});
  qputenv("ORACLE_HOME", home.toLocal8Bit());
  InitOracleClient();
  EXPECT_EQ(QFileInfo(OCIDllPath).fileName(), "libora81.so");
  EXPECT_TRUE(LoadDiagnostics.contains("Using: " + home + "/bin/libora81.so"));
  EXPECT_TRUE(LoadDiagnostics.contains("OracleHomeKey: SOFTWARE\\ORACLE"));
  UnloadOracleClient();
  EXPECT_TRUE(OCIDllPath.isEmpty());  // chosen, so chosen again
  QFile::copy(Variant("quarnel_oci_full"), home + "/bin/liboci.so");
  InitOracleClient();
  EXPECT_EQ(QFileInfo(OCIDllPath).fileName(), "liboci.so");
  EXPECT_TRUE(LoadDiagnostics.startsWith("OracleHomeKey"));
  EXPECT_TRUE(LoadDiagnostics.contains("Found: liboci.so"));
}

TEST_F(LoaderTest, GroupFlagsOfEachVariant) {
  struct Case {
    const char* variant;
    bool v7, v8, v81;
  } cases[] = {{"quarnel_oci_full", true, true, true},
               {"quarnel_oci_805", true, true, false},
               {"quarnel_oci_v7", true, false, false}};
  for (const auto& c : cases) {
    UnloadOracleClient();
    OCIDllPath = Variant(c.variant);
    InitOracleClient();
    EXPECT_EQ(OCI7Available, c.v7) << c.variant;
    EXPECT_EQ(OLogAvailable, c.v7) << c.variant;
    EXPECT_EQ(OPInitAvailable, c.v7) << c.variant;
    EXPECT_EQ(OCI8Available, c.v8) << c.variant;
    EXPECT_EQ(OCIErrPosAvailable, c.v8) << c.variant;
    EXPECT_EQ(OCI81Available, c.v81) << c.variant;
    EXPECT_EQ(bool(OCIEnvCreate), c.v81) << c.variant;
    EXPECT_EQ(LoadDiagnostics, "OCIDLL forced to " + Variant(c.variant));
  }
  // A cell of a group that did not bind raises a clear error when called.
  try {
    OCIEnvCreate(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Entry point OCIEnvCreate of the Oracle client is not bound");
  }
}

TEST_F(LoaderTest, FailureTextsWithDiagnostics) {
  // Neither group.
  OCIDllPath = Variant("quarnel_oci_bare");
  OCIDllChosen = false;
  EXPECT_EQ(LoadError(), "Initialization error\nCould not initialize \"" + OCIDllPath +
                             "\"\n\nOCIDLL forced to " + OCIDllPath);
  EXPECT_FALSE(OracleClientLoaded());
  // A forced path survives the failure; a missing file cannot be loaded.
  OCIDllPath = "/nowhere/liboci.so";
  const QString missing = LoadError();
  EXPECT_TRUE(missing.startsWith(
      "Initialization error\nCould not load \"/nowhere/liboci.so\"\n\nOCIDLL forced to "
      "/nowhere/liboci.so\r\nLoadLibrary(/nowhere/liboci.so) returned 0: "))
      << missing.toStdString();
  EXPECT_EQ(OCIDllPath, "/nowhere/liboci.so");
  OCIDllPath.clear();
  // No home at all.
  EXPECT_EQ(LoadError(),
            "Initialization error\nSQL*Net not properly installed\n\nOracleHomeKey: "
            "SOFTWARE\\ORACLE\r\nOracleHomeDir: ");
  // A home without libraries.
  qputenv("ORACLE_HOME", Home("empty", {}).toLocal8Bit());
  const QString none = LoadError();
  EXPECT_TRUE(none.startsWith("Initialization error\nCould not locate OCI dll\n\n"))
      << none.toStdString();
}

TEST_F(LoaderTest, CommandLineForcesLibraryAndHome) {
  const QString a = Home("a", {{"liboci.so", Variant("quarnel_oci_full")}});
  const QString b = Home("b", {{"libora73.so", Variant("quarnel_oci_v7")}});
  SetValue("SOFTWARE\\ORACLE\\ALL_HOMES", "HOME_COUNTER", "2");
  SetValue("SOFTWARE\\ORACLE\\HOME0", "ORACLE_HOME_NAME", "Alpha");
  SetValue("SOFTWARE\\ORACLE\\HOME0", "ORACLE_HOME", a);
  SetValue("SOFTWARE\\ORACLE\\HOME1", "ORACLE_HOME_NAME", "Beta");
  SetValue("SOFTWARE\\ORACLE\\HOME1", "ORACLE_HOME", b);
  // Both on PATH: the earlier entry wins.
  qputenv("PATH", (b + "/bin:" + a + "/bin:/usr/bin").toLocal8Bit());
  InitOracleClient();
  EXPECT_EQ(OracleHomeKey, "SOFTWARE\\ORACLE\\HOME1");
  EXPECT_EQ(PreferredHomeName, "Beta");
  EXPECT_TRUE(OCI7Available);
  EXPECT_FALSE(OCI8Available);
  UnloadOracleClient();
  qputenv("PATH", (a + "/bin:" + b + "/bin").toLocal8Bit());
  InitOracleClient();
  EXPECT_EQ(OracleHomeKey, "SOFTWARE\\ORACLE\\HOME0");
  UnloadOracleClient();
  // ORACLEHOME= names the other home; OCIDLL= overrides both.
  OracleCommandLine() = {"oraclehome=beta"};
  InitOracleClient();
  EXPECT_EQ(OracleHomeDir, b);
  UnloadOracleClient();
  OracleCommandLine() = {"OCIDLL=" + Variant("quarnel_oci_805")};
  InitOracleClient();
  EXPECT_EQ(LoadDiagnostics, "OCIDLL forced to " + Variant("quarnel_oci_805"));
  EXPECT_TRUE(OCI8Available);
  EXPECT_FALSE(OCI81Available);
}

TEST_F(LoaderTest, BridgeLoadsAndFailsWithReasons) {
  const QString home = Home(
      "m", {{"liboci.so", Variant("quarnel_oci_full")}, {"liboramts.so", Variant("quarnel_mts")}});
  qputenv("ORACLE_HOME", home.toLocal8Bit());
  LoadOracleMTS();
  EXPECT_TRUE(MTSAvailable);
  EXPECT_TRUE(bool(OraMTSTransTest));
  UnloadOracleClient();
  MTSDllPath = Variant("quarnel_mts_notranstest");
  try {
    LoadOracleMTS();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Initialization error\nCould not initialize \"" +
                               Variant("quarnel_mts_notranstest") + "\"");
  }
  EXPECT_FALSE(OracleMTSLoaded());
  EXPECT_TRUE(MTSDllPath.isEmpty());
  MTSDllPath = "/nowhere/liboramts.so";
  try {
    LoadOracleMTS();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Initialization error\nCould not locate \"/nowhere/liboramts.so\"");
  }
}

TEST_F(LoaderTest, TnsNamesEntriesWorldAndIncludes) {
  const QString home = Home("t", {{"liboci.so", Variant("quarnel_oci_full")}});
  qputenv("ORACLE_HOME", home.toLocal8Bit());
  const QString admin = home + "/network/admin/";
  WriteText(admin + "tnsnames.ora",
            "# comment = X\n"
            "SALES.WORLD =\n  (DESCRIPTION =\n    (ADDRESS = (HOST = h)(PORT = 1))\n"
            "    (CONNECT_DATA = (SID = s))\n  )\n"
            "orcl = (DESCRIPTION = (X = 1))\n"
            "IFILE = " +
                admin +
                "one.ora\n"
                "ifile =\n" +
                admin + "two.ora\n");
  WriteText(admin + "one.ora", "ONE = (A=1)\nifile = " + admin + "tnsnames.ora\n");
  WriteText(admin + "two.ora", "TWO.world = (A=1)\nIFILE=" + admin + "two.ora\nORCL=(B)\n");
  TStringList& aliases = GetTNSNamesAliases();
  EXPECT_EQ(LocateTNSNames(), admin + "tnsnames.ora");
  QStringList got;
  for (int i = 0; i < aliases.Count(); ++i) got << aliases[i];
  EXPECT_EQ(got, QStringList({"ONE", "orcl", "SALES", "TWO"}));
}

TEST_F(LoaderTest, AliasLookupNeverRaises) { EXPECT_EQ(GetTNSNamesAliases().Count(), 0); }

}  // namespace
}  // namespace quarnel::oradirect
