// The version-7 calls over the private cluster: a session through the data areas, array binds
// and fetches, LONG values read in parts, the switch to a service context and back, and the
// end codes 1007 and 1403.
#include <cstring>
#include <string>
#include <vector>

#include "platform/tests/oci_sql/statement_fixture.h"

namespace qoci_test {
namespace {

#define QOCI_V7_CALLS(X)                                                                    \
  X(olog)                                                                                   \
  X(ologof)                                                                                 \
  X(oerhms)                                                                                 \
  X(oopen)                                                                                  \
  X(oparse)                                                                                 \
  X(obndra)                                                                                 \
  X(odescr) X(odefin) X(oexec) X(oexn) X(oexfet) X(ofen) X(oflng) X(oclose) X(ocom) X(orol) \
      X(ocon) X(ocof) X(opinit) X(OCISvcCtxToLda) X(OCILdaToSvcCtx) X(odessp)

struct V7Api {
#define QOCI_V7_MEMBER(name) name##_fn* name = nullptr;
  QOCI_V7_CALLS(QOCI_V7_MEMBER)
#undef QOCI_V7_MEMBER
};

const V7Api& V7() {
  static V7Api api = [] {
    V7Api a;
    void* lib = Oci().library;
#define QOCI_V7_BIND(name) \
  if (lib) a.name = reinterpret_cast<name##_fn*>(dlsym(lib, #name));
    QOCI_V7_CALLS(QOCI_V7_BIND)
#undef QOCI_V7_BIND
    return a;
  }();
  return api;
}

class Version7 : public OciSqlTest {
 protected:
  void SetUp() override {
    OciSqlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    static int n = 0;
    t = "v7t" + std::to_string(++n);
  }
  void TearDown() override {
    if (open) v7.ologof(&lda);
    OciSqlTest::TearDown();
  }
  sword LogOn(const std::string& text) {
    const sword rc = v7.olog(&lda, hda, T(text.c_str()), -1, nullptr, -1, nullptr, -1, 0);
    open = rc == 0;
    return rc;
  }
  sword Parse(Cda_Def& cda, const std::string& sql, sword deferred = 1) {
    return v7.oparse(&cda, T(sql.c_str()), -1, deferred, 2);
  }
  std::string Message(sb2 code) {
    char buf[512] = {};
    v7.oerhms(&lda, code, reinterpret_cast<OraText*>(buf), sizeof buf);
    return buf;
  }

  const V7Api& v7 = V7();
  Lda_Def lda{};
  ub1 hda[256] = {};
  bool open = false;
  std::string t;
};

TEST_F(Version7, SessionBindsArraysFetchesInBlocksAndEndsWith1007And1403) {
  ASSERT_EQ(v7.opinit(0), 0);
  ASSERT_EQ(LogOn("scott/tiger@ORCL"), 0) << Message(static_cast<sb2>(lda.rc));
  Cda_Def cda{};
  ASSERT_EQ(v7.oopen(&cda, &lda, nullptr, -1, -1, nullptr, -1), 0);
  // Without deferral a definition runs at the parse.
  ASSERT_EQ(Parse(cda, "create table " + t + " (id number(5), name varchar2(20))", 0), 0)
      << Message(static_cast<sb2>(cda.rc));
  ASSERT_EQ(v7.oexec(&cda), 0);

  ASSERT_EQ(Parse(cda, "insert into " + t + " values (:ID, :NAME)"), 0);
  EXPECT_EQ(cda.ft, 3);
  int ids[3] = {1, 2, 3};
  char names[3][8] = {"one", "two", "three"};
  ub2 lens[3] = {3, 3, 5};
  ASSERT_EQ(v7.obndra(&cda, T(":ID"), -1, reinterpret_cast<ub1*>(ids), sizeof(int), SQLT_INT, -1,
                      nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, -1),
            0);
  ASSERT_EQ(v7.obndra(&cda, T(":NAME"), -1, reinterpret_cast<ub1*>(names), 8, SQLT_CHR, -1, nullptr,
                      lens, nullptr, 0, nullptr, nullptr, -1, -1),
            0);
  // A placeholder the statement does not have.
  EXPECT_EQ(v7.obndra(&cda, T(":NOSUCH"), -1, reinterpret_cast<ub1*>(ids), sizeof(int), SQLT_INT,
                      -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, -1),
            1006);
  EXPECT_EQ(Message(static_cast<sb2>(cda.rc)), "ORA-01006: bind variable does not exist");
  ASSERT_EQ(v7.oexn(&cda, 3, 0), 0) << Message(static_cast<sb2>(cda.rc));
  EXPECT_EQ(cda.rpc, 3u);

  // A failing row: the rows before it count.
  ids[1] = 99999999;
  ASSERT_NE(v7.oexn(&cda, 3, 0), 0);
  EXPECT_NE(cda.rc, 0);
  EXPECT_EQ(cda.rpc, 1u);
  ASSERT_EQ(v7.orol(&lda), 0);
  ids[1] = 2;
  ASSERT_EQ(v7.oexn(&cda, 3, 0), 0);
  ASSERT_EQ(v7.ocom(&lda), 0);

  ASSERT_EQ(Parse(cda, "select * from " + t + " where id > :MINID order by id"), 0);
  EXPECT_EQ(cda.ft, 4);
  int minId = 0;
  ASSERT_EQ(v7.obndra(&cda, T(":MINID"), -1, reinterpret_cast<ub1*>(&minId), sizeof minId, SQLT_INT,
                      -1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, -1),
            0);
  struct Col {
    std::string name;
    sb2 type;
  };
  std::vector<Col> cols;
  for (sword pos = 1;; ++pos) {
    sb4 size = 0, nameLen = 30, dsize = 0;
    sb2 type = 0, prec = 0, scale = 0, nullok = 0;
    sb1 name[30];
    if (v7.odescr(&cda, pos, &size, &type, name, &nameLen, &dsize, &prec, &scale, &nullok) != 0)
      break;
    cols.push_back({std::string(reinterpret_cast<char*>(name), nameLen), type});
  }
  EXPECT_EQ(cda.rc, 1007);
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[0].name, "ID");
  EXPECT_EQ(cols[0].type, SQLT_NUM);
  EXPECT_EQ(cols[1].name, "NAME");
  EXPECT_EQ(cols[1].type, SQLT_CHR);

  int got[2] = {};
  char text[2][21] = {};
  sb2 ind[2] = {};
  ub2 rlen[2] = {};
  ASSERT_EQ(v7.odefin(&cda, 1, reinterpret_cast<ub1*>(got), sizeof(int), SQLT_INT, -1, nullptr,
                      nullptr, -1, -1, nullptr, nullptr),
            0);
  ASSERT_EQ(v7.odefin(&cda, 2, reinterpret_cast<ub1*>(text), 21, SQLT_STR, -1, ind, nullptr, -1, -1,
                      rlen, nullptr),
            0);
  ASSERT_EQ(v7.oexfet(&cda, 2, 0, 0), 0) << Message(static_cast<sb2>(cda.rc));
  EXPECT_EQ(cda.rpc, 2u);
  EXPECT_EQ(got[0], 1);
  EXPECT_STREQ(text[1], "two");
  const auto second = cda.rid;  // the last row fetched: id 2
  EXPECT_NE(second.object, 0u);
  EXPECT_EQ(v7.ofen(&cda, 2), 1403);
  EXPECT_EQ(cda.rc, 1403);
  EXPECT_EQ(cda.v2_rc, -1403);
  EXPECT_EQ(cda.rpc, 3u);
  EXPECT_EQ(got[0], 3);
  EXPECT_STREQ(text[0], "three");
  EXPECT_EQ(cda.rid.object, second.object);
  EXPECT_NE(cda.rid.row + cda.rid.block * 65536, second.row + second.block * 65536);

  // A parse error names its place.
  EXPECT_NE(Parse(cda, "select nosuch from " + t, 0), 0);
  EXPECT_EQ(cda.rc, 904);
  EXPECT_EQ(cda.peo, 7);
  EXPECT_EQ(Message(1403), "ORA-01403: no data found");

  ASSERT_EQ(v7.oclose(&cda), 0);
  ASSERT_EQ(v7.ologof(&lda), 0);
  open = false;
}

TEST_F(Version7, LongReadInChunksFromOffsets) {
  ASSERT_EQ(Run("create table " + t + " (id number, body long)"), OCI_SUCCESS) << Text();
  std::string body;
  for (int i = 0; i < 10000; ++i) body += static_cast<char>('a' + i % 26);
  ASSERT_EQ(Run("insert into " + t + " values (1, '" + body + "')"), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);

  ASSERT_EQ(LogOn("scott/tiger@ORCL"), 0);
  Cda_Def cda{};
  ASSERT_EQ(v7.oopen(&cda, &lda, nullptr, -1, -1, nullptr, -1), 0);
  ASSERT_EQ(Parse(cda, "select body from " + t), 0);
  char first[2000];
  ub2 rlen = 0;
  sb2 ind = 0;
  ASSERT_EQ(v7.odefin(&cda, 1, reinterpret_cast<ub1*>(first), sizeof first, SQLT_LNG, -1, &ind,
                      nullptr, -1, -1, &rlen, nullptr),
            0);
  ASSERT_EQ(v7.oexfet(&cda, 1, 0, 0), 0) << Message(static_cast<sb2>(cda.rc));
  EXPECT_EQ(rlen, 2000);
  EXPECT_EQ(std::string(first, 2000), body.substr(0, 2000));
  std::string read;
  for (sb4 offset = 0;; offset += 2000) {
    char chunk[2000];
    ub4 retl = 0;
    ASSERT_EQ(
        v7.oflng(&cda, 1, reinterpret_cast<ub1*>(chunk), sizeof chunk, SQLT_LNG, &retl, offset), 0);
    read.append(chunk, retl);
    if (retl < sizeof chunk) break;
  }
  EXPECT_EQ(read, body);
  EXPECT_EQ(cda.rpc, 1u);
  EXPECT_EQ(v7.ofen(&cda, 1), 1403);
}

TEST_F(Version7, LogonTextsAndErrors) {
  EXPECT_EQ(LogOn("scott/tiger@ODBC:ORCL"), 0);
  EXPECT_EQ(v7.ologof(&lda), 0);
  open = false;
  EXPECT_EQ(LogOn("scott/wrong@ORCL"), 1017);
  EXPECT_EQ(lda.rc, 1017);
  EXPECT_EQ(LogOn("scott/tiger@NOSUCHALIAS"), 12154);
  // A bare number asked with a zeroed area.
  Lda_Def zero{};
  char buf[200] = {};
  v7.oerhms(&zero, 2290, reinterpret_cast<OraText*>(buf), sizeof buf);
  EXPECT_EQ(std::string(buf).rfind("ORA-02290: check constraint", 0), 0u) << buf;
}

TEST_F(Version7, StoredRoutinesDescribeTheirArguments) {
  ASSERT_EQ(Run("create or replace procedure " + t +
                "_p(a in number, b out varchar2, c in date default sysdate) is\nbegin\n"
                "  b := 'x';\nend;"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create or replace function " + t +
                "_f(n in number) return varchar2 is\nbegin\n  return 'y';\nend;"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create or replace function " + t +
                "_g(n in number, b out number) return varchar2 is\nbegin\n  b := n;\n"
                "  return 'z';\nend;"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create or replace procedure " + t +
                "_h(x in out varchar2, y out number, z number) is\nbegin\n  y := z;\nend;"),
            OCI_SUCCESS)
      << Text();
  // the mark's words in a string of the body say nothing of the modes
  ASSERT_EQ(Run("create or replace procedure " + t +
                "_m(x in out varchar2) is\nbegin\n  x := '/*qoci_out_only 1 */';\nend;"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(LogOn("scott/tiger@ORCL"), 0);
  constexpr int kMax = 8;
  ub2 ovrld[kMax], pos[kMax], level[kMax], arnlen[kMax], dtype[kMax];
  OraText names[kMax][30];
  ub1 defsup[kMax], mode[kMax], radix[kMax];
  ub4 dtsiz[kMax], spare[kMax];
  sb2 prec[kMax], scale[kMax];
  auto describe = [&](const std::string& name, ub4 capacity) {
    ub4 n = capacity;
    const sword rc = v7.odessp(&lda, T(name.c_str()), name.size(), nullptr, 0, nullptr, 0, ovrld,
                               pos, level, reinterpret_cast<OraText**>(names), arnlen, dtype,
                               defsup, mode, dtsiz, prec, scale, radix, spare, &n);
    return std::make_pair(rc, n);
  };
  auto name = [&](int i) { return std::string(reinterpret_cast<char*>(names[i]), arnlen[i]); };
  struct Want {
    ub2 pos;
    const char* name;
    ub2 type;
    ub1 mode, defaulted;
  };
  const struct {
    std::string routine;
    std::vector<Want> args;
  } cases[] = {
      // OUT parameters are OUT (1), IN OUT ones IN/OUT (2), though the server's routines take
      // every argument of a call
      {t + "_p", {{1, "A", 2, 0, 0}, {2, "B", 1, 1, 0}, {3, "C", 12, 0, 1}}},
      {"SCOTT." + t + "_F", {{0, "", 1, 1, 0}, {1, "N", 2, 0, 0}}},
      // a function with OUT parameters: its value is still the result
      {t + "_g", {{0, "", 1, 1, 0}, {1, "N", 2, 0, 0}, {2, "B", 2, 1, 0}}},
      {t + "_h", {{1, "X", 1, 2, 0}, {2, "Y", 2, 1, 0}, {3, "Z", 2, 0, 0}}},
      {t + "_m", {{1, "X", 1, 2, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.routine);
    const auto [rc, n] = describe(c.routine, kMax);
    ASSERT_EQ(rc, 0) << lda.rc;
    ASSERT_EQ(n, c.args.size());
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(ovrld[i], 0);
      EXPECT_EQ(pos[i], c.args[i].pos);
      EXPECT_EQ(name(static_cast<int>(i)), c.args[i].name);
      EXPECT_EQ(dtype[i], c.args[i].type);
      EXPECT_EQ(mode[i], c.args[i].mode);
      EXPECT_EQ(defsup[i], c.args[i].defaulted);
    }
  }
  EXPECT_EQ(describe(t + "_missing", kMax).first, 4043);
  // Arrays too small for the arguments: an error, never a shortened list.
  EXPECT_EQ(describe(t + "_p", 2).first, 20000);
}

TEST_F(Version7, ServiceContextAndDataAreaShareOneTransaction) {
  ASSERT_EQ(Run("create table " + t + " (id number)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("insert into " + t + " values (1)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(v7.OCISvcCtxToLda(c.svc, err, &lda), OCI_SUCCESS) << Text();
  Cda_Def cda{};
  ASSERT_EQ(v7.oopen(&cda, &lda, nullptr, -1, -1, nullptr, -1), 0);
  ASSERT_EQ(Parse(cda, "insert into " + t + " values (2)"), 0);
  ASSERT_EQ(v7.oexec(&cda), 0);
  ASSERT_EQ(Parse(cda, "select count(*) from " + t), 0);
  int count = 0;
  ASSERT_EQ(v7.odefin(&cda, 1, reinterpret_cast<ub1*>(&count), sizeof count, SQLT_INT, -1, nullptr,
                      nullptr, -1, -1, nullptr, nullptr),
            0);
  ASSERT_EQ(v7.oexfet(&cda, 1, 0, 0), 0);
  EXPECT_EQ(count, 2);  // the row inserted through the service context is seen uncommitted
  OCISvcCtx* back = nullptr;
  ASSERT_EQ(v7.OCILdaToSvcCtx(&back, err, &lda), OCI_SUCCESS);
  EXPECT_EQ(back, c.svc);
  EXPECT_EQ(Query("select count(*) from " + t), Rows{"2"});
  // Another session sees neither row until the commit.
  Conn other;
  ASSERT_EQ(Logon(other, "scott", "tiger"), OCI_SUCCESS);
  EXPECT_TRUE(Holds(other, "(select count(*) from " + t + ") = 0"));
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_TRUE(Holds(other, "(select count(*) from " + t + ") = 2"));
  Logoff(other);
}

TEST_F(Version7, AutoCommitCommitsEachStatement) {
  ASSERT_EQ(Run("create table " + t + " (id number)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(LogOn("scott/tiger@ORCL"), 0);
  ASSERT_EQ(v7.ocon(&lda), 0);
  Cda_Def cda{};
  ASSERT_EQ(v7.oopen(&cda, &lda, nullptr, -1, -1, nullptr, -1), 0);
  ASSERT_EQ(Parse(cda, "insert into " + t + " values (1)"), 0);
  ASSERT_EQ(v7.oexec(&cda), 0);
  EXPECT_TRUE(Holds(c, "(select count(*) from " + t + ") = 1"));
  ASSERT_EQ(v7.ocof(&lda), 0);
  ASSERT_EQ(v7.oexec(&cda), 0);
  EXPECT_TRUE(Holds(c, "(select count(*) from " + t + ") = 1"));
  ASSERT_EQ(v7.orol(&lda), 0);
  EXPECT_TRUE(Holds(c, "(select count(*) from " + t + ") = 1"));
}

}  // namespace
}  // namespace qoci_test
