#pragma once
// What the call-interface report tests share: the private server's client home as the program
// finds it, and the report's database and query objects over the alias ORCL.
#include <memory>

#include "oracle_oci/oci_database.h"
#include "oracle_oci/tests/database/database_support.h"
#include "oracle_oci/tests/handles/oci_test_support.h"
#include "report_data/oci/oci_adapters.h"
#include "report_data/tests/report_fixture.h"

namespace quarnel::test {

const char* const kPassword = "tiger";  // the test role's, as the server fixture creates it

class OciReportBase : public AdapterReportTest {
 protected:
  // The home key and PATH name the private server's client home while the test runs.
  void UseServerHome() {
    oci::test::WriteKey(QStringLiteral("\\Software\\Oracle"),
                        {{QStringLiteral("ORACLE_HOME"), oci::test::ServerHome()}});
    path_ = std::make_unique<oci::test::ScopedEnv>(
        "PATH", (oci::test::ServerHome() + QStringLiteral("/bin:") +
                 QString::fromLocal8Bit(qgetenv("PATH")))
                    .toLocal8Bit());
  }
  TjqOCIDatabase* PlaceDatabase(int page, bool connect = false) {
    auto* db = Place<TjqOCIDatabase>(page, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("RepDb"));
    db->SetPropValue(QStringLiteral("ServerName"), QStringLiteral("ORCL"));
    db->SetPropValue(QStringLiteral("UserName"), QStringLiteral("scott"));
    db->SetPropValue(QStringLiteral("LoginPrompt"), false);
    db->SetPropValue(QStringLiteral("Password"), QString::fromLatin1(kPassword));
    db->Database()->SilentMode = true;
    if (connect) db->SetPropValue(QStringLiteral("Connected"), true);
    return db;
  }
  TjqOCIQuery* PlaceQuery(int page, const QString& name, const QString& sql) {
    auto* q = Place<TjqOCIQuery>(page, name);
    q->SetPropValue(QStringLiteral("Database"), QStringLiteral("RepDb"));
    q->SetPropValue(QStringLiteral("SQL"), sql);
    return q;
  }

  std::unique_ptr<oci::test::ScopedEnv> path_;
};

}  // namespace quarnel::test
