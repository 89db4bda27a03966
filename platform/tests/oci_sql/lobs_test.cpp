// CLOB and BLOB locators over large objects, and read-only files through directory objects.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/tests/oci_sql/statement_fixture.h"

namespace qoci_test {
namespace {

class OciLobs : public OciSqlTest {
 protected:
  void SetUp() override {
    OciSqlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    static int n = 0;
    t = "docs" + std::to_string(++n);
    ASSERT_EQ(Run("create table " + t + " (id number(4) primary key, body clob, pic blob)"),
              OCI_SUCCESS)
        << Text();
  }
  OCILobLocator* NewLocator() {
    OCILobLocator* loc = nullptr;
    api.OCIDescriptorAlloc(env, reinterpret_cast<dvoid**>(&loc), OCI_DTYPE_LOB, 0, nullptr);
    return loc;
  }
  template <class Fn>
  Fn* Call(const char* name) {
    return reinterpret_cast<Fn*>(dlsym(api.library, name));
  }
  std::string t;
};

TEST_F(OciLobs, ClobWithCyrillicTextWrittenReadTrimmedAndAssigned) {
  OCIStmt* ins = Prepare("insert into " + t +
                         " (id, body, pic) values (1, EMPTY_CLOB(), "
                         "EMPTY_BLOB()) returning body into :L");
  OCILobLocator* loc = NewLocator();
  OCIBind* b = nullptr;
  ASSERT_EQ(sql.OCIBindByName(ins, &b, err, reinterpret_cast<const OraText*>(":L"), 2, &loc, 0,
                              SQLT_CLOB, nullptr, nullptr, nullptr, 0, nullptr, 0),
            OCI_SUCCESS);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, ins, err, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS) << Text();
  int init = 0;
  ASSERT_EQ(sql.OCILobLocatorIsInit(env, err, loc, &init), OCI_SUCCESS);
  EXPECT_EQ(init, 1);

  // "Привет, мир" in code page 1251: one byte per character.
  std::string text = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";
  ub4 amount = static_cast<ub4>(text.size());
  ASSERT_EQ(sql.OCILobWrite(c.svc, err, loc, &amount, 1, text.data(), amount, OCI_ONE_PIECE,
                            nullptr, nullptr, 0, 1),
            OCI_SUCCESS)
      << Text();
  ub4 length = 0;
  ASSERT_EQ(sql.OCILobGetLength(c.svc, err, loc, &length), OCI_SUCCESS);
  EXPECT_EQ(length, 11u);
  char buf[16] = {};
  amount = 3;
  ASSERT_EQ(sql.OCILobRead(c.svc, err, loc, &amount, 9, buf, sizeof buf, nullptr, nullptr, 0, 1),
            OCI_SUCCESS)
      << Text();
  EXPECT_EQ(std::string(buf, amount), "\xEC\xE8\xF0");  // "мир", from character 9
  ASSERT_EQ(sql.OCILobTrim(c.svc, err, loc, 6), OCI_SUCCESS) << Text();

  OCILobLocator* copy = nullptr;
  ASSERT_EQ(sql.OCILobAssign(env, err, loc, &copy), OCI_SUCCESS);
  int equal = 0;
  sql.OCILobIsEqual(env, loc, copy, &equal);
  EXPECT_EQ(equal, 1);
  ub4 more = 1;
  ASSERT_EQ(sql.OCILobWrite(c.svc, err, copy, &more, 7, const_cast<char*>("!"), 1, OCI_ONE_PIECE,
                            nullptr, nullptr, 0, 1),
            OCI_SUCCESS);
  ASSERT_EQ(sql.OCILobGetLength(c.svc, err, loc, &length), OCI_SUCCESS);
  EXPECT_EQ(length, 7u);  // both locators stand for one LOB
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Psql("select convert_from(lo_get(body), 'WIN1251') from " + t), Rows{"Привет!"});

  // Read back through a define; then a deleted row frees its large objects.
  OCIStmt* sel = Prepare("select body from " + t + " where id = 1");
  OCILobLocator* fetched = NewLocator();
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(sel, &d, err, 1, &fetched, 0, SQLT_CLOB, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, sel, err, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS) << Text();
  sql.OCILobIsEqual(env, loc, fetched, &equal);
  EXPECT_EQ(equal, 1);
  const Rows before = Psql("select count(*) from pg_largeobject_metadata");
  ASSERT_EQ(Run("delete from " + t + " where id = 1"), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(Psql("select count(*) from pg_largeobject_metadata"),
            Rows{std::to_string(std::stoi(before[0]) - 2)});
  api.OCIDescriptorFree(loc, OCI_DTYPE_LOB);
  api.OCIDescriptorFree(copy, OCI_DTYPE_LOB);
  api.OCIDescriptorFree(fetched, OCI_DTYPE_LOB);
}

// Feeds the rest of a text in pieces of at most the buffer's size.
struct Feeder {
  std::string text;
  size_t at = 0;
  static sb4 Next(dvoid* ctx, dvoid* buf, ub4* len, ub1* piece) {
    auto* f = static_cast<Feeder*>(ctx);
    const size_t n = std::min<size_t>(*len, f->text.size() - f->at);
    std::memcpy(buf, f->text.data() + f->at, n);
    f->at += n;
    *len = static_cast<ub4>(n);
    *piece = f->at == f->text.size() ? OCI_LAST_PIECE : OCI_NEXT_PIECE;
    return OCI_CONTINUE;
  }
};

TEST_F(OciLobs, WrittenInPiecesPolledOrThroughACallback) {
  OCIStmt* ins = Prepare("insert into " + t +
                         " (id, body, pic) values (1, empty_clob(), empty_blob()) "
                         "returning body, pic into :C, :B");
  OCILobLocator* clob = NewLocator();
  OCILobLocator* blob = NewLocator();
  OCIBind* b = nullptr;
  sql.OCIBindByName(ins, &b, err, reinterpret_cast<const OraText*>(":C"), 2, &clob, 0, SQLT_CLOB,
                    nullptr, nullptr, nullptr, 0, nullptr, 0);
  sql.OCIBindByName(ins, &b, err, reinterpret_cast<const OraText*>(":B"), 2, &blob, 0, SQLT_BLOB,
                    nullptr, nullptr, nullptr, 0, nullptr, 0);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, ins, err, 1, 0, nullptr, nullptr, 0), OCI_SUCCESS) << Text();

  // Polled: 4000, 4000 and the last 2000 bytes; the last call gives the whole amount.
  std::string text(10000, ' ');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  ub4 amount = 10000;
  char* p = text.data();
  ASSERT_EQ(sql.OCILobWrite(c.svc, err, clob, &amount, 1, p, 4000, OCI_FIRST_PIECE, nullptr,
                            nullptr, 0, 1),
            OCI_NEED_DATA)
      << Text();
  ASSERT_EQ(sql.OCILobWrite(c.svc, err, clob, &amount, 1, p + 4000, 4000, OCI_NEXT_PIECE, nullptr,
                            nullptr, 0, 1),
            OCI_NEED_DATA)
      << Text();
  ASSERT_EQ(sql.OCILobWrite(c.svc, err, clob, &amount, 1, p + 8000, 2000, OCI_LAST_PIECE, nullptr,
                            nullptr, 0, 1),
            OCI_SUCCESS)
      << Text();
  EXPECT_EQ(amount, 10000u);
  // A next piece with no first one is refused.
  EXPECT_EQ(
      sql.OCILobWrite(c.svc, err, clob, &amount, 1, p, 10, OCI_NEXT_PIECE, nullptr, nullptr, 0, 1),
      OCI_ERROR);
  EXPECT_EQ(Code(), 24801);

  // Through a callback, from offset 3 of the BLOB, the buffer refilled 3 times.
  Feeder feeder{std::string(2500, 'x'), 1000};
  std::vector<char> buffer(feeder.text.begin(), feeder.text.begin() + 1000);
  ub4 fed = 0;
  ASSERT_EQ(sql.OCILobWrite(c.svc, err, blob, &fed, 3, buffer.data(), 1000, OCI_FIRST_PIECE,
                            &feeder, &Feeder::Next, 0, 0),
            OCI_SUCCESS)
      << Text();
  EXPECT_EQ(fed, 2500u);
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(
      Psql("select length(lo_get(body)), md5(lo_get(body)) = md5(convert_to('" + text +
           "', 'UTF8')), length(lo_get(pic)), get_byte(lo_get(pic), 1), get_byte(lo_get(pic), 2) "
           "from " +
           t),
      Rows{"10000|t|2502|0|120"});
  api.OCIDescriptorFree(clob, OCI_DTYPE_LOB);
  api.OCIDescriptorFree(blob, OCI_DTYPE_LOB);
}

TEST_F(OciLobs, ColumnsAddedLaterAreFreedWithTheirRows) {
  const std::string table = t + "_later";
  ASSERT_EQ(Run("create table " + table + " (id number(5))"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("alter table " + table + " add (memo clob)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("insert into " + table + " (id) values (0)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  const Rows kept = Psql("select rowid from " + table);
  ASSERT_EQ(Run("alter table " + table + " add pic blob"), OCI_SUCCESS) << Text();
  EXPECT_EQ(Psql("select rowid from " + table), kept);
  ASSERT_EQ(Run("insert into " + table + " values (1, empty_clob(), empty_blob())"), OCI_SUCCESS)
      << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  // The added columns take the values in the order they were added.
  EXPECT_EQ(Psql("select id, memo is not null, pic is not null, length(rowid) from " + table +
                 " where id = 1"),
            Rows{"1|t|t|18"});
  const Rows before = Psql("select count(*) from pg_largeobject_metadata");
  ASSERT_EQ(before.size(), 1u);
  // A replaced value frees the old object; a deleted row frees what it holds.
  ASSERT_EQ(Run("update " + table + " set memo = empty_clob()"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("delete from " + table), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Psql("select count(*) from pg_largeobject_metadata"),
            Rows{std::to_string(std::stoi(before[0]) - 2)});
}

TEST_F(OciLobs, FilesThroughDirectoryObjectsAreReadOnly) {
  const std::string folder = Server()->Folder() + "/files_" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/a.txt") << "file text";
  ASSERT_EQ(Run("create or replace directory DOCS as '" + folder + "'"), OCI_SUCCESS) << Text();
  OCILobLocator* file = nullptr;
  auto setName = Call<OCILobFileSetName_fn>("OCILobFileSetName");
  ASSERT_EQ(setName(env, err, &file, reinterpret_cast<const OraText*>("DOCS"), 4,
                    reinterpret_cast<const OraText*>("a.txt"), 5),
            OCI_SUCCESS);
  int exists = 0;
  auto fileExists = Call<OCILobFileExists_fn>("OCILobFileExists");
  ASSERT_EQ(fileExists(c.svc, err, file, &exists), OCI_SUCCESS) << Text();
  EXPECT_EQ(exists, 1);
  ASSERT_EQ(Call<OCILobFileOpen_fn>("OCILobFileOpen")(c.svc, err, file, 1), OCI_SUCCESS) << Text();
  char buf[16] = {};
  ub4 amount = 4;
  ASSERT_EQ(sql.OCILobRead(c.svc, err, file, &amount, 6, buf, sizeof buf, nullptr, nullptr, 0, 0),
            OCI_SUCCESS)
      << Text();
  EXPECT_EQ(std::string(buf, amount), "text");
  ub4 one = 1;
  EXPECT_EQ(
      sql.OCILobWrite(c.svc, err, file, &one, 1, buf, 1, OCI_ONE_PIECE, nullptr, nullptr, 0, 0),
      OCI_ERROR);
  char dir[8], name[8];
  ub2 dirLen = 0, nameLen = 0;
  ASSERT_EQ(Call<OCILobFileGetName_fn>("OCILobFileGetName")(
                env, err, file, reinterpret_cast<OraText*>(dir), &dirLen,
                reinterpret_cast<OraText*>(name), &nameLen),
            OCI_SUCCESS);
  EXPECT_EQ(std::string(dir, dirLen) + ":" + std::string(name, nameLen), "DOCS:a.txt");
  // A name that leaves its directory is no file of it.
  setName(env, err, &file, reinterpret_cast<const OraText*>("DOCS"), 4,
          reinterpret_cast<const OraText*>("../x"), 4);
  ASSERT_EQ(fileExists(c.svc, err, file, &exists), OCI_SUCCESS);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(Query("select bfilename('DOCS', 'a.txt') from dual"), Rows{"DOCS/a.txt"});
  api.OCIDescriptorFree(file, OCI_DTYPE_FILE);
}

}  // namespace
}  // namespace qoci_test
