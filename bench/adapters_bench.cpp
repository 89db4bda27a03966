// Walking 1,000,000 rows of five columns (half of the texts Cyrillic) through the query
// adapter's report data set (Init, First, Next until Eof, every field's Value() through fields
// looked up once), against a bare sqlite3_step loop reading every column as text in the same
// run. The adapter walk should take at most twice the bare fetch. The same holds for the same
// rows in an embedded Firebird database: the InterBase-style query adapter against a bare
// isc_dsql_fetch loop reading every column from its descriptors. And once more through the
// SQLite ODBC driver: the ADO-style query adapter against a bare SQLFetch loop reading every
// column of every row with SQLGetData.
#include <benchmark/benchmark.h>
#include <ibase.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <vector>

#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "platform/db/fields.h"
#include "platform/db/ibx/ib_database.h"
#include "report_data/ado/ado_adapters.h"
#include "report_data/bde/bde_adapters.h"
#include "report_data/ibx/ibx_adapters.h"
#include "tests/common/bare_sqlite.h"
#include "tests/common/fb_database.h"
#include "tests/common/odbc_config.h"

namespace quarnel {
namespace {

constexpr int kRows = 1000000;
const char* const kSelect = "SELECT id, name, city, amount, created FROM big ORDER BY id";

QString DbFile() {
  static QTemporaryDir dir;
  static QString file;
  if (file.isEmpty()) {
    file = dir.filePath(QStringLiteral("adapters.db"));
    CreateDatabaseFromScript(
        file, QStringLiteral(
                  "CREATE TABLE big (id INTEGER PRIMARY KEY, name VARCHAR(40), city VARCHAR(30), "
                  "amount NUMERIC(12,2), created DATE);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                  "INSERT INTO big SELECT i, "
                  "CASE i % 2 WHEN 0 THEN 'Покупатель № ' || i ELSE 'Customer no. ' || i END, "
                  "CASE i % 2 WHEN 0 THEN 'Москва' ELSE 'Boston' END, "
                  "(i % 100000) / 100.0, date('2020-01-01', '+' || (i % 1000) || ' days') FROM n;")
                  .arg(kRows));
  }
  return file;
}

// One walk through the query adapter's report data set, reading every field's Value() through
// fields looked up once; returns the rows walked.
int WalkRows(TjqDataSetAdapter& query) {
  TjqDBDataSet* walk = query.ReportDataSet();
  walk->Init();
  walk->First();
  std::vector<TField*> fields;
  for (int i = 0; i < query.DataSet()->FieldCount(); ++i)
    fields.push_back(query.DataSet()->Fields().Fields(i));
  qint64 seen = 0;
  int rows = 0;
  while (!walk->Eof()) {
    for (TField* field : fields) seen += field->Value().IsNull() ? 0 : 1;
    ++rows;
    walk->Next();
  }
  walk->Exit();
  query.DataSet()->Close();
  benchmark::DoNotOptimize(seen);
  return rows;
}

void BareSqliteFetch(benchmark::State& state) {
  const QByteArray path = DbFile().toUtf8();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    qint64 bytes = 0;
    const int rows = test::BareSqliteRows(db, kSelect, 5, bytes);
    benchmark::DoNotOptimize(bytes);
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BdeAdapterWalk(benchmark::State& state) {
  TjqBDEQuery query;
  query.SetPropValue(QStringLiteral("Name"), QStringLiteral("Big"));
  query.SetPropValue(QStringLiteral("DatabaseName"), DbFile());
  query.SetPropValue(QStringLiteral("SQL"), QString::fromLatin1(kSelect));
  for (auto _ : state) {
    const int rows = WalkRows(query);
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The Firebird database of the same rows, made once per run.
const test::FbDatabase* FbDb() {
  static test::FbDatabase db;
  static bool made = false;
  if (!made) {
    made = true;
    const bool ok = db.Create(
        "CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), CITY VARCHAR(30), "
        "AMOUNT NUMERIC(12,2), CREATED DATE);\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " +
        std::to_string(kRows) +
        ") DO BEGIN INSERT INTO BIG VALUES (:I, IIF(MOD(:I, 2) = 0, 'Покупатель № ' || :I, "
        "'Customer no. ' || :I), IIF(MOD(:I, 2) = 0, 'Москва', 'Boston'), MOD(:I, 100000) / "
        "100.0, DATEADD(MOD(:I, 1000) DAY TO DATE '2020-01-01')); I = I + 1; END END^\n"
        "SET TERM ; ^\n");
    if (!ok) return nullptr;
  }
  return db.Path().empty() ? nullptr : &db;
}

void BareFbclientFetch(benchmark::State& state) {
  const test::FbDatabase* fb = FbDb();
  if (!fb) {
    state.SkipWithError("Firebird cannot run here");
    return;
  }
  ISC_STATUS status[ISC_STATUS_LENGTH];
  isc_db_handle db = 0;
  const char dpb[] = {isc_dpb_version1,
                      isc_dpb_user_name,
                      6,
                      'S',
                      'Y',
                      'S',
                      'D',
                      'B',
                      'A',
                      isc_dpb_lc_ctype,
                      4,
                      'U',
                      'T',
                      'F',
                      '8'};
  if (isc_attach_database(status, 0, fb->Path().c_str(), &db, sizeof dpb, dpb)) {
    state.SkipWithError("attach failed");
    return;
  }
  for (auto _ : state) {
    isc_tr_handle tr = 0;
    isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, &db, &stmt);
    std::vector<char> area(XSQLDA_LENGTH(5));
    auto* out = reinterpret_cast<XSQLDA*>(area.data());
    out->version = SQLDA_VERSION1;
    out->sqln = 5;
    isc_dsql_prepare(status, &tr, &stmt, 0,
                     "SELECT ID, NAME, CITY, AMOUNT, CREATED FROM BIG ORDER BY ID", 3, out);
    std::vector<std::vector<char>> data(5);
    std::vector<short> ind(5);
    for (int i = 0; i < 5; ++i) {
      data[i].resize(static_cast<size_t>(out->sqlvar[i].sqllen) + 2);
      out->sqlvar[i].sqldata = data[i].data();
      out->sqlvar[i].sqlind = &ind[i];
    }
    isc_dsql_execute(status, &tr, &stmt, 3, nullptr);
    qint64 bytes = 0;
    int rows = 0;
    while (isc_dsql_fetch(status, &stmt, 3, out) == 0) {
      for (int i = 0; i < 5; ++i) {
        const XSQLVAR& v = out->sqlvar[i];
        if ((v.sqltype & 1) && *v.sqlind < 0) continue;
        if ((v.sqltype & ~1) == SQL_VARYING)
          bytes += *reinterpret_cast<const short*>(v.sqldata);
        else
          bytes += static_cast<unsigned char>(v.sqldata[0]) + v.sqllen;
      }
      ++rows;
    }
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_commit_transaction(status, &tr);
    benchmark::DoNotOptimize(bytes);
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  isc_detach_database(status, &db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void IbxAdapterWalk(benchmark::State& state) {
  const test::FbDatabase* fb = FbDb();
  if (!fb) {
    state.SkipWithError("Firebird cannot run here");
    return;
  }
  TjqIBXDatabase database;
  database.SetPropValue(QStringLiteral("Name"), QStringLiteral("BigDB"));
  database.SetPropValue(QStringLiteral("DatabaseName"), QString::fromStdString(fb->Path()));
  database.SetPropValue(QStringLiteral("Params"), QStringLiteral("user_name=SYSDBA"));
  database.SetPropValue(QStringLiteral("LoginPrompt"), false);
  TjqIBXQuery query;
  query.SetPropValue(QStringLiteral("Name"), QStringLiteral("Big"));
  query.SetPropValue(QStringLiteral("Database"), QStringLiteral("BigDB"));
  query.SetPropValue(QStringLiteral("SQL"),
                     QStringLiteral("SELECT ID, NAME, CITY, AMOUNT, CREATED FROM BIG ORDER BY ID"));
  for (auto _ : state) {
    const int rows = WalkRows(query);
    database.SetPropValue(QStringLiteral("Connected"), false);
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The SQLite file through the ODBC driver registered in a private configuration.
QString OdbcConnectionString() {
  static test::OdbcConfig* config = new test::OdbcConfig;  // before the driver manager's first use
  (void)config;
  return QStringLiteral("DRIVER={%1};Database=%2")
      .arg(QLatin1String(test::OdbcConfig::kSQLiteDriver), DbFile());
}

void BareOdbcFetch(benchmark::State& state) {
  const QString connection = OdbcConnectionString();
  SQLHENV env = nullptr;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC dbc = nullptr;
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  if (!SQL_SUCCEEDED(SQLDriverConnectW(
          dbc, nullptr,
          const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(connection.utf16())), SQL_NTS,
          nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
    state.SkipWithError("the ODBC driver does not connect");
    return;
  }
  for (auto _ : state) {
    SQLHSTMT stmt = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kSelect)), SQL_NTS);
    qint64 bytes = 0;
    int rows = 0;
    SQLWCHAR text[128];
    while (SQLFetch(stmt) == SQL_SUCCESS) {
      SQLLEN ind = 0;
      qint64 id = 0;
      double amount = 0;
      SQL_DATE_STRUCT date{};
      SQLGetData(stmt, 1, SQL_C_SBIGINT, &id, sizeof id, &ind);
      bytes += id;
      SQLGetData(stmt, 2, SQL_C_WCHAR, text, sizeof text, &ind);
      bytes += ind;
      SQLGetData(stmt, 3, SQL_C_WCHAR, text, sizeof text, &ind);
      bytes += ind;
      SQLGetData(stmt, 4, SQL_C_DOUBLE, &amount, sizeof amount, &ind);
      bytes += static_cast<qint64>(amount);
      SQLGetData(stmt, 5, SQL_C_TYPE_DATE, &date, sizeof date, &ind);
      bytes += date.day;
      ++rows;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    benchmark::DoNotOptimize(bytes);
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void AdoAdapterWalk(benchmark::State& state) {
  TjqADODatabase database;
  database.SetPropValue(QStringLiteral("Name"), QStringLiteral("BigODBC"));
  database.SetPropValue(QStringLiteral("DatabaseName"), OdbcConnectionString());
  database.SetPropValue(QStringLiteral("LoginPrompt"), false);
  TjqADOQuery query;
  query.SetPropValue(QStringLiteral("Name"), QStringLiteral("BigAdo"));
  query.SetPropValue(QStringLiteral("Database"), QStringLiteral("BigODBC"));
  query.SetPropValue(QStringLiteral("SQL"), QString::fromLatin1(kSelect));
  for (auto _ : state) {
    const int rows = WalkRows(query);
    database.SetPropValue(QStringLiteral("Connected"), false);
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BareSqliteFetch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BdeAdapterWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareFbclientFetch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(IbxAdapterWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareOdbcFetch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(AdoAdapterWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const quarnel::TjqEngineScope engine;
  quarnel::jqRegisterBDEAdapters();
  quarnel::jqRegisterIBXAdapters();
  quarnel::jqRegisterADOAdapters();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  quarnel::jqUnRegisterADOAdapters();
  quarnel::jqUnRegisterIBXAdapters();
  quarnel::jqUnRegisterBDEAdapters();
  return 0;
}
