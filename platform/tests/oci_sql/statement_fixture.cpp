#include "platform/tests/oci_sql/statement_fixture.h"

#include <deque>

namespace qoci_test {

const SqlApi& OciSql() {
  static SqlApi api = [] {
    SqlApi a;
    void* lib = Oci().library;
#define QOCI_SQL_BIND(name) \
  if (lib) a.name = reinterpret_cast<name##_fn*>(dlsym(lib, #name));
    QOCI_SQL_CALLS(QOCI_SQL_BIND)
#undef QOCI_SQL_BIND
    return a;
  }();
  return api;
}

void OciSqlTest::SetUp() {
  OciTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_EQ(Logon(c, "scott", "tiger"), OCI_SUCCESS) << Text();
}

void OciSqlTest::TearDown() {
  for (OCIStmt* st : statements) api.OCIHandleFree(st, OCI_HTYPE_STMT);
  if (c.svc != nullptr) Logoff(c);
  OciTest::TearDown();
}

OCIStmt* OciSqlTest::Prepare(const std::string& text) {
  OCIStmt* st = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&st), OCI_HTYPE_STMT, 0, nullptr);
  statements.push_back(st);
  EXPECT_EQ(api.OCIStmtPrepare(st, err, reinterpret_cast<const OraText*>(text.data()),
                               static_cast<ub4>(text.size()), OCI_NTV_SYNTAX, OCI_DEFAULT),
            OCI_SUCCESS)
      << Text();
  return st;
}

void OciSqlTest::BindText(OCIStmt* st, const std::map<std::string, std::string>& values) {
  static std::deque<std::string> keep;
  for (const auto& [name, value] : values) {
    keep.push_back(value);
    OCIBind* b = nullptr;
    EXPECT_EQ(sql.OCIBindByName(st, &b, err, reinterpret_cast<const OraText*>(name.data()),
                                static_cast<sb4>(name.size()), keep.back().data(),
                                static_cast<sb4>(keep.back().size()), SQLT_CHR, nullptr, nullptr,
                                nullptr, 0, nullptr, OCI_DEFAULT),
              OCI_SUCCESS)
        << name << ": " << Text();
  }
}

Rows OciSqlTest::Query(const std::string& text, const std::map<std::string, std::string>& binds) {
  Rows rows;
  OCIStmt* st = Prepare(text);
  BindText(st, binds);
  EXPECT_EQ(api.OCIStmtExecute(c.svc, st, err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << text << ": " << Text();
  ub4 columns = 0;
  api.OCIAttrGet(st, OCI_HTYPE_STMT, &columns, nullptr, OCI_ATTR_PARAM_COUNT, err);
  constexpr int kArray = 2;
  constexpr int kSize = 4001;
  std::vector<std::vector<char>> data(columns, std::vector<char>(kArray * kSize));
  std::vector<std::vector<sb2>> ind(columns, std::vector<sb2>(kArray));
  for (ub4 i = 0; i < columns; ++i) {
    OCIDefine* d = nullptr;
    sql.OCIDefineByPos(st, &d, err, i + 1, data[i].data(), kSize, SQLT_STR, ind[i].data(), nullptr,
                       nullptr, OCI_DEFAULT);
  }
  for (;;) {
    ub4 before = 0, after = 0;
    api.OCIAttrGet(st, OCI_HTYPE_STMT, &before, nullptr, OCI_ATTR_ROW_COUNT, err);
    const sword rc = sql.OCIStmtFetch(st, err, kArray, OCI_FETCH_NEXT, OCI_DEFAULT);
    EXPECT_TRUE(rc == OCI_SUCCESS || rc == OCI_NO_DATA) << text << ": " << Text();
    api.OCIAttrGet(st, OCI_HTYPE_STMT, &after, nullptr, OCI_ATTR_ROW_COUNT, err);
    for (ub4 r = 0; r < after - before; ++r) {
      std::string line;
      for (ub4 i = 0; i < columns; ++i) {
        if (i) line += "|";
        if (ind[i][r] != -1) line += &data[i][r * kSize];
      }
      rows.push_back(line);
    }
    if (rc != OCI_SUCCESS) break;
  }
  return rows;
}

Rows OciSqlTest::Psql(const std::string& text) {
  return Psql(std::vector<std::string>{text}).front();
}

std::vector<Rows> OciSqlTest::Psql(const std::vector<std::string>& texts) {
  // The server's superuser as psql -At reads it, over the test server's kept session: a psql
  // run costs the machine two programs and a server process. A text that fails prints nothing,
  // as in psql, and the next one runs.
  std::vector<Rows> results;
  for (const std::string& text : texts) {
    try {
      results.push_back(Server()->Rows(text, "orcl"));
    } catch (const std::exception&) {
      results.emplace_back();
    }
  }
  return results;
}

}  // namespace qoci_test
