// Logons through tnsnames.ora aliases, account states, privileges and the version banner.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/tests/oci/oci_fixture.h"

namespace qoci_test {
namespace {

using OciLogon = OciTest;

TEST_F(OciLogon, LogonOutcomes) {
  struct Row {
    const char* name;
    const char* user;
    const char* password;
    const char* alias;
    ub4 mode;
    sword status;
    sb4 code;
  };
  const Row rows[] = {
      {"good", "scott", "tiger", "ORCL", OCI_DEFAULT, OCI_SUCCESS, 0},
      {"alias with domain", "SCOTT", "tiger", "orcl.world", OCI_DEFAULT, OCI_SUCCESS, 0},
      {"wrong password", "scott", "lion", "ORCL", OCI_DEFAULT, OCI_ERROR, 1017},
      {"unknown user", "nobody_here", "x", "ORCL", OCI_DEFAULT, OCI_ERROR, 1017},
      {"expired", "old_user", "old_pw", "ORCL", OCI_DEFAULT, OCI_ERROR, 28001},
      {"grace", "grace_user", "grace_pw", "ORCL", OCI_DEFAULT, OCI_SUCCESS_WITH_INFO, 28002},
      {"locked", "locked_user", "locked_pw", "ORCL", OCI_DEFAULT, OCI_ERROR, 28000},
      {"unknown alias", "scott", "tiger", "NOSUCH", OCI_DEFAULT, OCI_ERROR, 12154},
      {"unknown database", "scott", "tiger", "NODB", OCI_DEFAULT, OCI_ERROR, 12514},
      {"sysdba without superuser", "scott", "tiger", "ORCL", OCI_SYSDBA, OCI_ERROR, 1031},
      {"sysoper without superuser", "scott", "tiger", "ORCL", OCI_SYSOPER, OCI_ERROR, 1031},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Conn c;
    std::string user = row.user;
    for (char& ch : user) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(Logon(c, user, row.password, row.alias, row.mode), row.status);
    EXPECT_EQ(Code(), row.code);
    if (row.status != OCI_ERROR) {
      EXPECT_TRUE(Holds(c, "session_user = '" + user + "'"));
    }
    Logoff(c);
  }
}

TEST_F(OciLogon, ErrorTextsAreOracleShaped) {
  Conn c;
  ASSERT_EQ(Logon(c, "scott", "lion"), OCI_ERROR);
  EXPECT_EQ(Text(), "ORA-01017: invalid username/password; logon denied");
  EXPECT_EQ(Records(), 1);
  EXPECT_EQ(Code(2), 0);
  Logoff(c);
}

TEST_F(OciLogon, UnreachableServerGives12541) {
  const std::string admin = std::string(getenv("TNS_ADMIN"));
  const std::string alt = Server()->Folder() + "/alt_admin";
  std::filesystem::create_directories(alt);
  {
    std::ofstream out(alt + "/tnsnames.ora");
    out << "# a server that is not running\nDOWN = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)"
           "(HOST = "
        << alt << ")(PORT = 5999)) (CONNECT_DATA = (SERVICE_NAME = orcl)))\n";
  }
  setenv("TNS_ADMIN", alt.c_str(), 1);
  Conn c;
  EXPECT_EQ(Logon(c, "scott", "tiger", "DOWN"), OCI_ERROR);
  EXPECT_EQ(Code(), 12541);
  Logoff(c);
  setenv("TNS_ADMIN", admin.c_str(), 1);
}

// An attach to a server on a local socket asks the kernel whether something listens there and
// makes no connection: the server would start a backend for each one, and log it on as the
// program's user where peer authentication lets that user in.
TEST_F(OciLogon, AttachToALocalSocketConnectsToNothing) {
  const std::string admin = std::string(getenv("TNS_ADMIN"));
  const std::string dir = Server()->Folder() + "/quiet_listener";
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir + "/tnsnames.ora");
    out << "QUIET = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = " << dir
        << "/)(PORT = 6001)) (CONNECT_DATA = (SERVICE_NAME = orcl)))\n";
  }
  // A listener that counts the connections made to it and closes each unanswered.
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = dir + "/.s.PGSQL.6001";
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  std::atomic<int> connections{0};
  std::thread counter([&] {
    pollfd waits[2] = {{listener, POLLIN, 0}, {stop[0], POLLIN, 0}};
    while (poll(waits, 2, -1) > 0 && (waits[1].revents & POLLIN) == 0) {
      const int accepted = accept(listener, nullptr, nullptr);
      if (accepted < 0) break;
      ++connections;
      close(accepted);
    }
  });
  setenv("TNS_ADMIN", dir.c_str(), 1);
  OCIServer* server = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&server), OCI_HTYPE_SERVER, 0, nullptr);
  const std::string alias = "QUIET";
  EXPECT_EQ(api.OCIServerAttach(server, err, reinterpret_cast<const OraText*>(alias.data()),
                                static_cast<sb4>(alias.size()), OCI_DEFAULT),
            OCI_SUCCESS)
      << Text();
  api.OCIServerDetach(server, err, OCI_DEFAULT);
  api.OCIHandleFree(server, OCI_HTYPE_SERVER);
  setenv("TNS_ADMIN", admin.c_str(), 1);
  ASSERT_EQ(write(stop[1], "x", 1), 1);
  counter.join();
  close(stop[0]);
  close(stop[1]);
  close(listener);
  EXPECT_EQ(connections.load(), 0);
}

TEST_F(OciLogon, EmptyNameUsesTheServerLibraryDefaults) {
  setenv("PGHOST", Server()->SocketDir().c_str(), 1);
  setenv("PGPORT", std::to_string(Server()->Port()).c_str(), 1);
  setenv("PGDATABASE", "orcl", 1);
  Conn c;
  EXPECT_EQ(Logon(c, "scott", "tiger", ""), OCI_SUCCESS) << Text();
  EXPECT_TRUE(Holds(c, "current_database() = 'orcl'"));
  Logoff(c);
  unsetenv("PGHOST");
  unsetenv("PGPORT");
  unsetenv("PGDATABASE");
}

TEST_F(OciLogon, ExpiredAccountLogsOnThroughPasswordChange) {
  Server()->CreateRole("expiring", "first_pw");
  Server()->Exec("INSERT INTO qoci.accounts VALUES ('expiring', 'EXPIRED', 7)", "orcl");
  Conn c;
  ASSERT_EQ(Logon(c, "expiring", "first_pw"), OCI_ERROR);
  ASSERT_EQ(Code(), 28001);
  const char user[] = "expiring";
  const char wrong[] = "nope";
  const char oldPw[] = "first_pw";
  const char newPw[] = "second'pw";  // a quote must reach the server as part of the password
  EXPECT_EQ(api.OCIPasswordChange(c.svc, err, reinterpret_cast<const OraText*>(user), 8,
                                  reinterpret_cast<const OraText*>(wrong), 4,
                                  reinterpret_cast<const OraText*>(newPw), 9, OCI_DEFAULT),
            OCI_ERROR);
  EXPECT_EQ(Code(), 1017);
  ASSERT_EQ(api.OCIPasswordChange(c.svc, err, reinterpret_cast<const OraText*>(user), 8,
                                  reinterpret_cast<const OraText*>(oldPw), 8,
                                  reinterpret_cast<const OraText*>(newPw), 9, OCI_DEFAULT),
            OCI_SUCCESS);
  // The change logged the session on.
  EXPECT_TRUE(Holds(c, "session_user = 'expiring'"));
  Logoff(c);
  Conn again;
  EXPECT_EQ(Logon(again, "expiring", "first_pw"), OCI_ERROR);
  EXPECT_EQ(Code(), 1017);
  Logoff(again);
  EXPECT_EQ(Logon(again, "expiring", newPw), OCI_SUCCESS);
  Logoff(again);
}

TEST_F(OciLogon, ExternalCredentialsAndSysdbaUsePeerAuthentication) {
  Conn c;
  ASSERT_EQ(Logon(c, "", "", "ORCL", OCI_SYSDBA, OCI_CRED_EXT), OCI_SUCCESS) << Text();
  EXPECT_TRUE(Holds(c, "session_user = '" + Server()->OsUser() + "'"));
  Logoff(c);
}

TEST_F(OciLogon, OciLogonAndLogoff) {
  OCISvcCtx* svc = nullptr;
  ASSERT_EQ(api.OCILogon(env, err, &svc, reinterpret_cast<const OraText*>("scott"), 5,
                         reinterpret_cast<const OraText*>("tiger"), 5,
                         reinterpret_cast<const OraText*>("ORCL"), 4),
            OCI_SUCCESS);
  OCIStmt* st = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&st), OCI_HTYPE_STMT, 0, nullptr);
  const char sql[] = "select 1 from dual";
  api.OCIStmtPrepare(st, err, reinterpret_cast<const OraText*>(sql), sizeof sql - 1, OCI_NTV_SYNTAX,
                     0);
  EXPECT_EQ(api.OCIStmtExecute(svc, st, err, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS);
  EXPECT_EQ(api.OCILogoff(svc, err), OCI_SUCCESS);
  EXPECT_EQ(api.OCIStmtExecute(svc, st, err, 1, 0, nullptr, nullptr, 0), OCI_INVALID_HANDLE);
  EXPECT_EQ(api.OCILogon(env, err, &svc, reinterpret_cast<const OraText*>("scott"), 5,
                         reinterpret_cast<const OraText*>("lion"), 4,
                         reinterpret_cast<const OraText*>("ORCL"), 4),
            OCI_ERROR);
  EXPECT_EQ(Code(), 1017);
}

// The L of a number format is the currency of the territory NLS_LANG names, the week starts
// on its first day (Sunday is 1 in AMERICA, 7 in GERMANY), and numbers and dates are written by
// its decimal character and date format; AMERICA's when it names none.
TEST_F(OciLogon, CurrencyAndWeekFollowTheTerritory) {
  const char* const before = std::getenv("NLS_LANG");
  const std::string kept = before == nullptr ? "" : before;
  const struct {
    const char* nlsLang;
    const char* condition;
  } rows[] = {
      {"RUSSIAN_RUSSIA.CL8MSWIN1251",
       "ascii(to_char(1234.5, 'FML9,999.99')) = 53632 and "
       "substr(to_char(1234.5, 'FML9,999.99'), 2) = '.1,234.5'"},
      {"AMERICAN_AMERICA.AL32UTF8", "to_char(1234.5, 'FML9,999.99') = '$1,234.5'"},
      {nullptr, "to_char(-7, 'FML99') = '-$7'"},
      {"GERMAN_GERMANY.AL32UTF8",
       "to_char(date '2024-03-03', 'D') = '7' and "
       "to_char(trunc(date '2024-03-06', 'DAY'), 'YYYY-MM-DD') = '2024-03-04'"},
      {"AMERICAN_AMERICA.AL32UTF8",
       "to_char(date '2024-03-03', 'D') = '1' and "
       "to_char(trunc(date '2024-03-06', 'DAY'), 'YYYY-MM-DD') = '2024-03-03'"},
      {"RUSSIAN_RUSSIA'; DROP TABLE x; --.AL32UTF8", "to_char(date '2024-03-03', 'D') = '1'"},
      {"RUSSIAN_RUSSIA.AL32UTF8",
       "to_char(1.5) = '1,5' and to_char(date '2024-03-05') = '05.03.24' and "
       "to_number('2,25') = 2.25"},
      {"GERMAN_GERMANY.AL32UTF8", "to_char(-0.5) = '-,5' and 'x' || 2.5 = 'x2,5'"},
      {"AMERICAN_AMERICA.AL32UTF8",
       "to_char(1.5) = '1.5' and to_char(date '2024-03-05') = '05-MAR-24'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.nlsLang == nullptr ? "unset" : row.nlsLang);
    if (row.nlsLang == nullptr)
      unsetenv("NLS_LANG");
    else
      setenv("NLS_LANG", row.nlsLang, 1);
    Conn c;
    ASSERT_EQ(Logon(c, "scott", "tiger"), OCI_SUCCESS) << Text();
    EXPECT_TRUE(Holds(c, row.condition)) << Text();
    Logoff(c);
  }
  if (before == nullptr)
    unsetenv("NLS_LANG");
  else
    setenv("NLS_LANG", kept.c_str(), 1);
}

// The language NLS_LANG names is the session's language and date language; the sort stays
// binary, so that text is sorted under any language. A language whose names are not had here
// leaves AMERICAN's, as the session shows.
TEST_F(OciLogon, LanguageFollowsNlsLang) {
  const char* const before = std::getenv("NLS_LANG");
  const std::string kept = before == nullptr ? "" : before;
  const std::string parameter =
      "(select value from nls_session_parameters where parameter = 'NLS_";
  const struct {
    const char* nlsLang;
    std::string condition;
  } rows[] = {
      {"RUSSIAN_RUSSIA.AL32UTF8", parameter + "LANGUAGE') = 'RUSSIAN'"},
      {"RUSSIAN_RUSSIA.AL32UTF8", parameter + "DATE_LANGUAGE') = 'RUSSIAN'"},
      {"RUSSIAN_RUSSIA.AL32UTF8", parameter + "SORT') = 'BINARY'"},
      // Март and 05-МАР-2024, by their code points: the process's client set may be another
      {"RUSSIAN_RUSSIA.AL32UTF8",
       "to_char(date '2024-03-05', 'FMMonth') = pg_catalog.chr(1052) || pg_catalog.chr(1072) || "
       "pg_catalog.chr(1088) || pg_catalog.chr(1090)"},
      {"RUSSIAN_RUSSIA.AL32UTF8",
       "to_char(date '2024-03-05', 'DD-MON-YYYY') = '05-' || pg_catalog.chr(1052) || "
       "pg_catalog.chr(1040) || pg_catalog.chr(1056) || '-2024'"},
      {"RUSSIAN_RUSSIA.AL32UTF8", "to_char(date '2024-03-05') = '05.03.24'"},
      {"GERMAN_GERMANY.WE8ISO8859P1",
       parameter + "LANGUAGE') = 'GERMAN' and to_char(date '2024-12-01', 'fmDay') = 'Sonntag'"},
      {"AMERICAN_AMERICA.AL32UTF8",
       parameter + "LANGUAGE') = 'AMERICAN' and to_char(date '2024-12-01', 'fmDay') = 'Sunday'"},
      {"KLINGON_AMERICA.AL32UTF8",
       parameter + "DATE_LANGUAGE') = 'AMERICAN' and to_char(date '2024-12-01', 'fmDay') = "
                   "'Sunday'"},
      {"POLISH_AMERICA.AL32UTF8",
       parameter + "LANGUAGE') = 'AMERICAN' and to_char(date '2024-12-01', 'fmDay') = "
                   "'Sunday'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.nlsLang);
    setenv("NLS_LANG", row.nlsLang, 1);
    Conn c;
    ASSERT_EQ(Logon(c, "scott", "tiger"), OCI_SUCCESS) << Text();
    EXPECT_TRUE(Holds(c, row.condition)) << Text();
    EXPECT_EQ(Exec(c, "SELECT x FROM (SELECT 'b' x FROM dual UNION ALL SELECT 'B' FROM dual) "
                      "ORDER BY x"),
              OCI_SUCCESS)
        << Text();
    Logoff(c);
  }
  if (before == nullptr)
    unsetenv("NLS_LANG");
  else
    setenv("NLS_LANG", kept.c_str(), 1);
}

TEST_F(OciLogon, VersionBannerComesFromTheDatabase) {
  Conn c;
  ASSERT_EQ(Logon(c, "scott", "tiger"), OCI_SUCCESS);
  char buf[1024];
  ASSERT_EQ(api.OCIServerVersion(c.srv, err, reinterpret_cast<OraText*>(buf), sizeof buf,
                                 OCI_HTYPE_SERVER),
            OCI_SUCCESS);
  EXPECT_EQ(std::string(buf).rfind("Oracle9i Release 9.2.0.1.0 - over PostgreSQL 15.", 0), 0u)
      << buf;
  Server()->Exec(
      "INSERT INTO qoci.banner VALUES ('Oracle7 Server Release 7.3.4.0.0 - Production "
      "Ковальский')",
      "orcl");
  ASSERT_EQ(api.OCIServerVersion(c.svc, err, reinterpret_cast<OraText*>(buf), 30, OCI_HTYPE_SVCCTX),
            OCI_SUCCESS);
  EXPECT_EQ(std::string(buf), "Oracle7 Server Release 7.3.4.");
  // Cyrillic arrives in code page 1251, one byte per character; a character the page lacks
  // becomes "?" with a warning.
  ASSERT_EQ(api.OCIServerVersion(c.svc, err, reinterpret_cast<OraText*>(buf), sizeof buf,
                                 OCI_HTYPE_SVCCTX),
            OCI_SUCCESS);
  EXPECT_EQ(
      std::string(buf),
      "Oracle7 Server Release 7.3.4.0.0 - Production \xCA\xEE\xE2\xE0\xEB\xFC\xF1\xEA\xE8\xE9");
  Server()->Exec("UPDATE qoci.banner SET banner = 'Oracle Database 10g ☃'", "orcl");
  EXPECT_EQ(api.OCIServerVersion(c.svc, err, reinterpret_cast<OraText*>(buf), sizeof buf,
                                 OCI_HTYPE_SVCCTX),
            OCI_SUCCESS_WITH_INFO);
  EXPECT_EQ(std::string(buf), "Oracle Database 10g ?");
  EXPECT_EQ(Code(), 12713);
  Server()->Exec("DELETE FROM qoci.banner", "orcl");
  Logoff(c);
}

TEST_F(OciLogon, DatabaseWithoutSchemaAndNoRightToCreateItIsRefused) {
  Server()->Exec("CREATE DATABASE bare");
  const std::string home = getenv("ORACLE_HOME");
  {
    std::ofstream out(std::string(getenv("TNS_ADMIN")) + "/tnsnames.ora", std::ios::app);
    out << "BARE = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = " << Server()->SocketDir()
        << ")(PORT = " << Server()->Port() << ")) (CONNECT_DATA = (SERVICE_NAME = bare)))\n";
  }
  Conn c;
  EXPECT_EQ(Logon(c, "scott", "tiger", "BARE"), OCI_ERROR);
  EXPECT_NE(Text().find("compatibility schema qoci is missing"), std::string::npos) << Text();
  Logoff(c);
}

// A database whose default collation is a language's would sort and compare text otherwise
// than Oracle: the logon is refused, naming the collation.
TEST_F(OciLogon, DatabaseSortingByALanguageIsRefused) {
  Server()->Exec("CREATE DATABASE lingo LOCALE_PROVIDER icu ICU_LOCALE 'en-US' LOCALE 'C' "
                 "TEMPLATE template0");
  Server()->Exec("CREATE DATABASE plain LOCALE 'C' TEMPLATE template0");
  {
    std::ofstream out(std::string(getenv("TNS_ADMIN")) + "/tnsnames.ora", std::ios::app);
    for (const char* name : {"lingo", "plain"})
      out << name << " = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = "
          << Server()->SocketDir() << ")(PORT = " << Server()->Port()
          << ")) (CONNECT_DATA = (SERVICE_NAME = " << name << ")))\n";
  }
  Conn c;
  EXPECT_EQ(Logon(c, "scott", "tiger", "LINGO"), OCI_ERROR);
  EXPECT_EQ(Code(), 12705);
  EXPECT_NE(Text().find("collation en-US"), std::string::npos) << Text();
  Logoff(c);
  // one of C goes on to the schema's check
  Conn d;
  EXPECT_EQ(Logon(d, "scott", "tiger", "PLAIN"), OCI_ERROR);
  EXPECT_NE(Text().find("compatibility schema qoci is missing"), std::string::npos) << Text();
  Logoff(d);
}

// The schema counts as current when its latest stamp is this build's: stamps are ordered by the
// time of their install, one without a time last, then by version. A logon that finds another
// build's stamp latest upgrades the schema and stamps it anew.
TEST_F(OciLogon, LatestStampDecidesTheUpgrade) {
  Server()->CreateDatabase("stamps", "scott");
  {
    std::ofstream out(std::string(getenv("TNS_ADMIN")) + "/tnsnames.ora", std::ios::app);
    out << "STAMPS = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = " << Server()->SocketDir()
        << ")(PORT = " << Server()->Port() << ")) (CONNECT_DATA = (SERVICE_NAME = stamps)))\n";
  }
  Conn first;  // installs the schema
  ASSERT_EQ(Logon(first, "scott", "tiger", "STAMPS"), OCI_SUCCESS) << Text();
  Logoff(first);
  // Libraries that stamp version 2 take a schema of their version but another fingerprint for
  // an older build's and put their own scripts back: this schema's shape is not theirs (asks
  // sealed with keys of their own), so they must find a higher version and refuse.
  EXPECT_GT(
      std::atoi(Server()->Value("SELECT max(version) FROM qoci.schema_version", "stamps").c_str()),
      2);
  struct Row {
    const char* name;
    const char* stamp;  // version, fingerprint, installed
    bool upgrades;
  };
  const Row rows[] = {
      {"an earlier install", "1, 'earlier', now() - interval '1 day'", false},
      {"a stamp without its time", "1, NULL, NULL", false},
      {"a lower version at the same time",
       "1, 'same time', (SELECT max(installed) FROM qoci.schema_version)", false},
      {"another build's later install", "2, 'later', now() + interval '1 day'", true},
  };
  const std::string count = "SELECT count(*) FROM qoci.schema_version";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Server()->Exec(std::string("INSERT INTO qoci.schema_version (version, fingerprint, installed) "
                               "SELECT ") +
                       row.stamp,
                   "stamps");
    const int before = std::atoi(Server()->Value(count, "stamps").c_str());
    Conn c;
    EXPECT_EQ(Logon(c, "scott", "tiger", "STAMPS"), OCI_SUCCESS) << Text();
    Logoff(c);
    EXPECT_EQ(std::atoi(Server()->Value(count, "stamps").c_str()) - before, row.upgrades ? 1 : 0);
    // this build's stamp latest again
    Server()->Exec("DELETE FROM qoci.schema_version WHERE fingerprint = 'later'", "stamps");
  }
}

}  // namespace
}  // namespace qoci_test
