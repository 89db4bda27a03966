// The client loader against scratch Oracle homes holding the library variants.
#include <gtest/gtest.h>

#include "oracle_oci/oci_errors.h"
#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "platform/rtl/formatting.h"
#include "platform/settings/registry.h"

namespace quarnel::oci::test {
namespace {

const QString kOracle = QStringLiteral("\\Software\\Oracle");

class OciLoader : public testing::Test {
 protected:
  // A load puts the home it found into the environment; each attempt starts from a clean one.
  void SetUp() override {
    FreeOCI();
    home_ = std::make_unique<ScopedEnv>("ORACLE_HOME", QByteArray());
  }
  void TearDown() override { FreeOCI(); }

  void SetPath(const QStringList& entries) {
    path_.reset();
    path_ = std::make_unique<ScopedEnv>("PATH", entries.join(u':').toLocal8Bit());
  }
  static void Homes(const QString& counter, const QStringList& homes) {
    QMap<QString, QString> all;
    if (!counter.isNull()) all.insert(QStringLiteral("HOME_COUNTER"), counter);
    WriteKey(kOracle + QStringLiteral("\\All_Homes"), all);
    for (int i = 0; i < homes.size(); ++i)
      if (!homes[i].isEmpty())
        WriteKey(kOracle + QStringLiteral("\\Home%1").arg(i),
                 {{QStringLiteral("ORACLE_HOME"), homes[i]}});
  }
  // Unloads the client and leaves only the Oracle key with these values.
  static void ResetOracleKey(const QMap<QString, QString>& values) {
    FreeOCI();
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.DeleteKey(kOracle);
    WriteKey(kOracle, values);
  }
  // The message LoadOCI raises with this ORACLE_HOME in the environment; empty when it loads.
  static QString LoadError(const QString& environmentHome = QString()) {
    qputenv("ORACLE_HOME", environmentHome.toLocal8Bit());
    try {
      LoadOCI();
    } catch (const EOCIDBError& e) {
      return e.Message();
    }
    return QString();
  }

  std::unique_ptr<ScopedEnv> home_;
  std::unique_ptr<ScopedEnv> path_;
  ShownErrors shown_;
};

TEST_F(OciLoader, EarlierPathEntryWinsWhateverTheKeyOrder) {
  const QString a = MakeHome(QStringLiteral("a"), QStringLiteral(QOCI_LIB_FULL));
  const QString b = MakeHome(QStringLiteral("b"), QStringLiteral(QOCI_LIB_FULL));
  Homes(QStringLiteral("2"), {b, a});
  struct Row {
    const char* name;
    QStringList path;
    QString home, key;
  };
  const Row rows[] = {
      {"a first",
       {QStringLiteral("/usr/bin"), a + QStringLiteral("/bin"), b + QStringLiteral("/bin")},
       a,
       kOracle + QStringLiteral("\\Home1")},
      {"b first",
       {b + QStringLiteral("/bin"), QStringLiteral("/usr/bin"), a + QStringLiteral("/bin")},
       b,
       kOracle + QStringLiteral("\\Home0")},
      {"trailing slashes",
       {a + QStringLiteral("/bin/"), b + QStringLiteral("/bin//")},
       a,
       kOracle + QStringLiteral("\\Home1")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FreeOCI();
    SetPath(row.path);
    EXPECT_EQ(LoadError(), QString());
    EXPECT_EQ(OCIHomePath, row.home);
    EXPECT_EQ(OCIHomeKey, row.key);
    EXPECT_EQ(OCIDllPath, row.home + QStringLiteral("/bin/liboci.so"));
  }
}

TEST_F(OciLoader, HomeWithTrailingSlashAndCaseSensitiveNames) {
  const QString a = MakeHome(QStringLiteral("a"), QStringLiteral(QOCI_LIB_FULL));
  WriteKey(kOracle, {{QStringLiteral("ORACLE_HOME"), a + QStringLiteral("/")}});
  SetPath({a.toUpper() + QStringLiteral("/BIN")});
  EXPECT_EQ(LoadError(), OCIMessage(1));
  SetPath({a + QStringLiteral("/bin/")});
  EXPECT_EQ(LoadError(), QString());
  EXPECT_EQ(OCIHomePath, a);
  EXPECT_EQ(OCIHomeKey, kOracle);
}

TEST_F(OciLoader, HomeCounter) {
  const QString a = MakeHome(QStringLiteral("a"), QStringLiteral(QOCI_LIB_FULL));
  SetPath({a + QStringLiteral("/bin")});
  struct Row {
    const char* name;
    QString counter;  // null: no HOME_COUNTER value
    bool allHomes;
    bool found;
  };
  const Row rows[] = {
      {"two homes", QStringLiteral("2"), true, true},
      {"empty counter tries Home0 only", QStringLiteral(""), true, false},
      {"absent counter tries Home0 only", QString(), true, false},
      {"no All_Homes key", QStringLiteral("2"), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetOracleKey({});
    if (row.allHomes)
      Homes(row.counter, {QString(), a});
    else
      WriteKey(kOracle + QStringLiteral("\\Home1"), {{QStringLiteral("ORACLE_HOME"), a}});
    EXPECT_EQ(LoadError(), row.found ? QString() : OCIMessage(1));
    EXPECT_EQ(OCILoaded, row.found);
  }
}

TEST_F(OciLoader, OraociNamesTheLibrary) {
  const QString a = MakeHome(QStringLiteral("a"), QStringLiteral(QOCI_LIB_FULL));
  const QString other = MakeHome(QStringLiteral("other"), QStringLiteral(QOCI_LIB_805),
                                 QStringLiteral("libvendor.so"));
  WriteKey(kOracle, {{QStringLiteral("ORACLE_HOME"), a},
                     {QStringLiteral("ORAOCI"), other + QStringLiteral("/bin/libvendor.so")},
                     {QStringLiteral("PO8"), QStringLiteral("yes")}});
  SetPath({a + QStringLiteral("/bin")});
  EXPECT_EQ(LoadError(), QString());
  EXPECT_EQ(OCIDllPath, other + QStringLiteral("/bin/libvendor.so"));
  EXPECT_EQ(OCIClientVersion, 800050000);
  EXPECT_TRUE(OCIPersonalOracle);
}

TEST_F(OciLoader, DefaultLibraryNames) {
  const QString a =
      MakeHome(QStringLiteral("a"), QStringLiteral(QOCI_LIB_FULL), QStringLiteral("libora803.so"));
  WriteKey(kOracle, {{QStringLiteral("ORACLE_HOME"), a}});
  SetPath({a + QStringLiteral("/bin")});
  EXPECT_EQ(LoadError(), QString());
  EXPECT_EQ(OCIDllPath, a + QStringLiteral("/bin/libora803.so"));
  EXPECT_FALSE(OCIPersonalOracle);
}

TEST_F(OciLoader, VersionsAndBinding) {
  struct Row {
    const char* name;
    QString library;
    QString error;
    qint32 version;
  };
  const Row rows[] = {
      {"full", QStringLiteral(QOCI_LIB_FULL), QString(), 902000100},
      {"8.0.5 accepted", QStringLiteral(QOCI_LIB_805), QString(), 800050000},
      {"8.0.2 refused", QStringLiteral(QOCI_LIB_802), Format(OCIMessage(2), {"8.0.2.0.0"}), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FreeOCI();
    const QString home = MakeHome(QString::fromLatin1(row.name).replace(u' ', u'_'), row.library);
    WriteKey(kOracle, {{QStringLiteral("ORACLE_HOME"), home}});
    SetPath({home + QStringLiteral("/bin")});
    EXPECT_EQ(LoadError(), row.error);
    EXPECT_EQ(OCILoaded, row.error.isEmpty());
    if (!OCILoaded) continue;
    EXPECT_EQ(OCIClientVersion, row.version);
    const bool is81 = row.version >= OCI81;
    EXPECT_EQ(OCIEnvCreate.Assigned(), is81);
    EXPECT_EQ(OCIInitialize.Assigned(), !is81);
    EXPECT_EQ(OCIEnvInit.Assigned(), !is81);
    EXPECT_EQ(OCIReset.Assigned(), is81);
    EXPECT_EQ(OCIDirPathFinish.Assigned(), is81);
    // Above 9.0.1.1.1 the stream-to-stream call is not bound.
    EXPECT_FALSE(OCIDirPathStreamToStream.Assigned());
    // The open-state cells hold the file calls below 8.1.
    EXPECT_TRUE(OCILobOpen.Assigned());
    EXPECT_TRUE(OCILobIsOpen.Assigned());
    EXPECT_TRUE(OCILobClose.Assigned());
    EXPECT_TRUE(OCIDescribeAny.Assigned());
  }
  EXPECT_TRUE(shown_.Messages.isEmpty()) << shown_.Messages.join(u'\n').toStdString();
}

TEST_F(OciLoader, LibraryWithoutVersionIsRefused) {
  const QString home = MakeHome(QStringLiteral("bare"), QStringLiteral(QOCI_LIB_BARE));
  WriteKey(kOracle, {{QStringLiteral("ORACLE_HOME"), home}});
  SetPath({home + QStringLiteral("/bin")});
  EXPECT_EQ(LoadError(), Format(OCIMessage(3),
                                {home + QStringLiteral("/bin/liboci.so: no version information")}));
  EXPECT_FALSE(OCILoaded);
}

TEST_F(OciLoader, MissingLibraryGivesTheLoadersText) {
  const QString home = MakeHome(QStringLiteral("empty"), QString());
  WriteKey(kOracle, {{QStringLiteral("ORACLE_HOME"), home}});
  SetPath({home + QStringLiteral("/bin")});
  const QString error = LoadError();
  EXPECT_TRUE(error.startsWith(QStringLiteral(u"NOE3/INIT - Ошибка при загрузке OCI dll. ")));
  EXPECT_TRUE(error.contains(QStringLiteral("libora803.so"))) << error.toStdString();
  EXPECT_FALSE(OCILoaded);
}

TEST_F(OciLoader, MissingEntryPointIsShownOnceAndTheRestBound) {
  const QString home = MakeHome(QStringLiteral("nodescribe"), QStringLiteral(QOCI_LIB_NODESCRIBE));
  WriteKey(kOracle, {{QStringLiteral("ORACLE_HOME"), home}});
  SetPath({home + QStringLiteral("/bin")});
  EXPECT_EQ(LoadError(), QString());
  EXPECT_TRUE(OCILoaded);
  const QString noe15 = Format(OCIMessage(15), {"OCIDescribeAny"});
  EXPECT_EQ(shown_.Messages, QStringList{noe15});
  EXPECT_FALSE(OCIDescribeAny.Assigned());
  EXPECT_TRUE(OCIDirPathStreamReset.Assigned());  // bound after the missing one
  // A call through the empty cell raises instead of jumping to nowhere.
  try {
    OCIDescribeAny(nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const EOCIDBError& e) {
    EXPECT_EQ(e.Message(), noe15);
  }
}

TEST_F(OciLoader, FailedLoadTriesAgain) {
  const QString home = MakeHome(QStringLiteral("a"), QStringLiteral(QOCI_LIB_FULL));
  WriteKey(kOracle, {{QStringLiteral("ORACLE_HOME"), home}});
  SetPath({QStringLiteral("/usr/bin")});
  EXPECT_EQ(LoadError(), OCIMessage(1));
  EXPECT_FALSE(OCILoaded);
  SetPath({home + QStringLiteral("/bin")});
  EXPECT_EQ(LoadError(), QString());
  EXPECT_TRUE(OCILoaded);
  EXPECT_NE(OCILibHandle, nullptr);
  FreeOCI();
  EXPECT_FALSE(OCILoaded);
  EXPECT_FALSE(OCIHandleAlloc.Assigned());
}

TEST_F(OciLoader, AliasFile) {
  const QString full = MakeHome(QStringLiteral("full"), QStringLiteral(QOCI_LIB_FULL));
  const QString old = MakeHome(QStringLiteral("old"), QStringLiteral(QOCI_LIB_805));
  struct Row {
    const char* name;
    QString home;
    QMap<QString, QString> values;
    QString path;
  };
  const Row rows[] = {
      {"names file",
       full,
       {{QStringLiteral("TNS_NAMES"), QStringLiteral("/etc/x/names.ora")},
        {QStringLiteral("TNS_ADMIN"), QStringLiteral("/etc/y")}},
       QStringLiteral("/etc/x/names.ora")},
      {"admin folder with trailing slash",
       full,
       {{QStringLiteral("TNS_ADMIN"), QStringLiteral("/etc/y/")}},
       QStringLiteral("/etc/y/tnsnames.ora")},
      {"network folder on 8.1",
       full,
       {{QStringLiteral("NETWORK"), QStringLiteral("/opt/net/")},
        {QStringLiteral("NET80"), QStringLiteral("/opt/net80")}},
       QStringLiteral("/opt/net/admin/tnsnames.ora")},
      {"home's network on 8.1", full, {}, full + QStringLiteral("/network/admin/tnsnames.ora")},
      {"net80 folder below 8.1",
       old,
       {{QStringLiteral("NETWORK"), QStringLiteral("/opt/net")},
        {QStringLiteral("NET80"), QStringLiteral("/opt/net80")}},
       QStringLiteral("/opt/net80/admin/tnsnames.ora")},
      {"home's net80 below 8.1", old, {}, old + QStringLiteral("/net80/admin/tnsnames.ora")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QMap<QString, QString> values = row.values;
    values.insert(QStringLiteral("ORACLE_HOME"), row.home);
    ResetOracleKey(values);
    SetPath({row.home + QStringLiteral("/bin")});
    EXPECT_EQ(LoadError(), QString());
    EXPECT_EQ(TNSNamesPath, row.path);
  }
}

TEST_F(OciLoader, EnvironmentHomeWhenNoKeyNamesOne) {
  const QString a = MakeHome(QStringLiteral("a"), QStringLiteral(QOCI_LIB_FULL));
  const QString b = MakeHome(QStringLiteral("b"), QStringLiteral(QOCI_LIB_FULL));
  struct Row {
    const char* name;
    bool oracleKey;               // the Oracle key exists (without ORACLE_HOME)
    QString keyHome;              // Home0's ORACLE_HOME; empty: no home key
    QStringList path;
    QString environment;          // ORACLE_HOME of the environment
    QString home;                 // empty: NOE1
  };
  const Row rows[] = {
      {"no registry at all", false, QString(), {QStringLiteral("/usr/bin")}, a, a},
      {"trailing slash", false, QString(), {}, a + QStringLiteral("//"), a},
      {"empty Oracle key", true, QString(), {QStringLiteral("/usr/bin")}, a, a},
      {"a key on PATH wins", true, b, {b + QStringLiteral("/bin")}, a, b},
      {"a key off PATH still names the home", true, b, {QStringLiteral("/usr/bin")}, a, QString()},
      {"nothing anywhere", false, QString(), {QStringLiteral("/usr/bin")}, QString(), QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetOracleKey({});
    if (!row.oracleKey) {
      TRegistry reg;
      reg.SetRootKey(HKEY_LOCAL_MACHINE);
      reg.DeleteKey(kOracle);
    }
    if (!row.keyHome.isEmpty()) Homes(QStringLiteral("1"), {row.keyHome});
    SetPath(row.path);
    EXPECT_EQ(LoadError(row.environment), row.home.isEmpty() ? OCIMessage(1) : QString());
    EXPECT_EQ(OCIHomePath, row.home);
    if (row.home.isEmpty()) continue;
    EXPECT_EQ(OCIDllPath, row.home + QStringLiteral("/bin/liboci.so"));
    EXPECT_EQ(TNSNamesPath, row.home + QStringLiteral("/network/admin/tnsnames.ora"));
    EXPECT_TRUE(OCIHandleAlloc.Assigned());
  }
  // The Oracle key's library name and personal flag still apply to the environment's home.
  ResetOracleKey({{QStringLiteral("ORAOCI"), b + QStringLiteral("/bin/liboci.so")},
                  {QStringLiteral("PO8"), QStringLiteral("YES")}});
  SetPath({});
  EXPECT_EQ(LoadError(a), QString());
  EXPECT_EQ(OCIHomePath, a);
  EXPECT_EQ(OCIDllPath, b + QStringLiteral("/bin/liboci.so"));
  EXPECT_TRUE(OCIPersonalOracle);
}

}  // namespace
}  // namespace quarnel::oci::test
