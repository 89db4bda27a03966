// Object types, references and nested tables against the cluster: a type described with the
// offsets the direct set computes, an instance filled at those offsets, stored and read back;
// a REF selected, pinned and compared; a nested table appended, stored, read and trimmed.
#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "platform/tests/oci_sql/statement_fixture.h"

namespace qoci_test {
namespace {

#define QOCI_OBJECT_CALLS(X)                                                                       \
  X(OCITypeByName)                                                                                 \
  X(OCIDescribeAny)                                                                                \
  X(OCIObjectNew)                                                                                  \
  X(OCIObjectFree)                                                                                 \
  X(OCIObjectGetInd)                                                                               \
  X(OCIObjectPin)                                                                                  \
  X(OCIObjectUnpin)                                                                                \
  X(OCIObjectGetObjectRef)                                                                         \
  X(OCIStringAssignText) X(OCIStringPtr) X(OCINumberFromReal) X(OCINumberToReal)                   \
      X(OCINumberFromInt) X(OCINumberToInt) X(OCIBindObject) X(OCIDefineObject) X(OCIRefToHex)     \
          X(OCIRefFromHex) X(OCIRefIsNull) X(OCICollAppend) X(OCICollSize) X(OCICollGetElem)       \
              X(OCICollTrim) X(OCITableDelete) X(OCIParamGet) X(OCIObjectMarkUpdate)               \
                  X(OCIObjectMarkDelete) X(OCIObjectIsDirty) X(OCIObjectFlush) X(OCIObjectRefresh) \
                      X(OCIObjectGetAttr) X(OCIObjectSetAttr) X(OCICacheFlush)                     \
                          X(OCIObjectPinTable) X(OCIParamSet)

struct ObjectApi {
#define QOCI_OBJECT_MEMBER(name) name##_fn* name = nullptr;
  QOCI_OBJECT_CALLS(QOCI_OBJECT_MEMBER)
#undef QOCI_OBJECT_MEMBER
};

class OciObjects : public OciSqlTest {
 protected:
  void SetUp() override {
    OciSqlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
#define QOCI_OBJECT_LOAD(name) o.name = reinterpret_cast<name##_fn*>(dlsym(api.library, #name));
    QOCI_OBJECT_CALLS(QOCI_OBJECT_LOAD)
#undef QOCI_OBJECT_LOAD
    static int n = 0;
    t = "obj" + std::to_string(++n);
    T = t;
    for (char& ch : T) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  OCIType* Type(const std::string& name) {
    OCIType* tdo = nullptr;
    EXPECT_EQ(
        o.OCITypeByName(env, err, c.svc, nullptr, 0, reinterpret_cast<const OraText*>(name.c_str()),
                        static_cast<ub4>(name.size()), nullptr, 0, 10, 0, &tdo),
        OCI_SUCCESS)
        << Text();
    return tdo;
  }
  OCIEnv* Env() const { return env; }
  template <class T>
  T Attr(void* h, ub4 type, ub4 attr) {
    T v{};
    EXPECT_EQ(api.OCIAttrGet(h, type, &v, nullptr, attr, err), OCI_SUCCESS) << attr << Text();
    return v;
  }
  std::string TextAttr(void* h, ub4 attr) {
    const char* p = nullptr;
    ub4 len = 0;
    EXPECT_EQ(api.OCIAttrGet(h, OCI_DTYPE_PARAM, &p, &len, attr, err), OCI_SUCCESS) << Text();
    return p == nullptr ? "" : std::string(p, len);
  }
  double Number(const void* at) {
    double v = 0;
    EXPECT_EQ(o.OCINumberToReal(err, static_cast<const OCINumber*>(at), sizeof v, &v), OCI_SUCCESS)
        << Text();
    return v;
  }
  ObjectApi o;
  std::string t, T;
};

sb2 Ind(const void* nullStruct, int offset) {
  sb2 v = 0;
  std::memcpy(&v, static_cast<const char*>(nullStruct) + offset, sizeof v);
  return v;
}

TEST_F(OciObjects, TypeDescribedLaidOutStoredAndReadBack) {
  ASSERT_EQ(Run("create type " + t + "_pair as object (x number, y number(5,2))"), OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create or replace type " + t +
                "_rec as object (n number(10,2), s varchar2(20), d date, p " + t + "_pair)"),
            OCI_SUCCESS)
      << Text();
  OCIType* tdo = Type(T + "_REC");
  ASSERT_NE(tdo, nullptr);

  // Described as the direct set reads a type.
  OCIDescribe* dsc = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&dsc), OCI_HTYPE_DESCRIBE, 0, nullptr);
  ASSERT_EQ(o.OCIDescribeAny(c.svc, err, tdo, 0, 2, 0, 6, dsc), OCI_SUCCESS) << Text();
  auto* param = Attr<OCIParam*>(dsc, OCI_HTYPE_DESCRIBE, 124);
  EXPECT_EQ(Attr<OCITypeCode>(param, OCI_DTYPE_PARAM, 216), 108u);
  ASSERT_EQ(Attr<ub2>(param, OCI_DTYPE_PARAM, 228), 4);
  auto* list = Attr<OCIParam*>(param, OCI_DTYPE_PARAM, 229);
  struct Want {
    const char* name;
    ub2 dty, size;
    ub1 precision;
    sb1 scale;
  } want[] = {{"N", 2, 22, 10, 2}, {"S", 1, 20, 0, 0}, {"D", 12, 7, 0, 0}, {"P", 108, 0, 0, 0}};
  for (ub4 i = 0; i < 4; ++i) {
    SCOPED_TRACE(want[i].name);
    OCIParam* a = nullptr;
    ASSERT_EQ(o.OCIParamGet(list, OCI_DTYPE_PARAM, err, reinterpret_cast<dvoid**>(&a), i + 1),
              OCI_SUCCESS)
        << Text();
    EXPECT_EQ(TextAttr(a, OCI_ATTR_NAME), want[i].name);
    EXPECT_EQ(Attr<ub2>(a, OCI_DTYPE_PARAM, OCI_ATTR_DATA_TYPE), want[i].dty);
    EXPECT_EQ(Attr<ub2>(a, OCI_DTYPE_PARAM, OCI_ATTR_DATA_SIZE), want[i].size);
    EXPECT_EQ(Attr<ub1>(a, OCI_DTYPE_PARAM, OCI_ATTR_PRECISION), want[i].precision);
    EXPECT_EQ(Attr<sb1>(a, OCI_DTYPE_PARAM, OCI_ATTR_SCALE), want[i].scale);
    if (want[i].dty == 108) {
      EXPECT_EQ(TextAttr(a, OCI_ATTR_TYPE_NAME), T + "_PAIR");
      EXPECT_EQ(TextAttr(a, OCI_ATTR_SCHEMA_NAME), "SCOTT");
      EXPECT_NE(Attr<OCIRef*>(a, OCI_DTYPE_PARAM, 110), nullptr);
    }
  }
  // The embedded type, asked by name, is held inline.
  OCIDescribe* byName = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&byName), OCI_HTYPE_DESCRIBE, 0, nullptr);
  const std::string pair = "SCOTT." + T + "_PAIR";
  ASSERT_EQ(o.OCIDescribeAny(c.svc, err, const_cast<char*>(pair.c_str()),
                             static_cast<ub4>(pair.size()), 1, 0, 6, byName),
            OCI_SUCCESS)
      << Text();
  EXPECT_EQ(Attr<ub1>(Attr<OCIParam*>(byName, OCI_HTYPE_DESCRIBE, 124), OCI_DTYPE_PARAM, 279), 1);

  // Filled at the offsets the direct set computes: values 0, 24, 32, 40 and 40, 62; indicators
  // 2, 4, 6, 8 and 10, 12 after the object's own.
  void* inst = nullptr;
  ASSERT_EQ(o.OCIObjectNew(env, err, c.svc, 108, tdo, nullptr, 10, 1, &inst), OCI_SUCCESS)
      << Text();
  void* ind = nullptr;
  ASSERT_EQ(o.OCIObjectGetInd(env, err, inst, &ind), OCI_SUCCESS);
  auto* base = static_cast<char*>(inst);
  const double n = 1234.5, x = 7, y = 2.25;
  o.OCINumberFromReal(err, &n, sizeof n, reinterpret_cast<OCINumber*>(base + 0));
  const std::string s = "Ёлка";  // code page 1251 below
  const std::string s1251 = "\xa8\xeb\xea\xe0";
  ASSERT_EQ(o.OCIStringAssignText(env, err, reinterpret_cast<const OraText*>(s1251.data()),
                                  static_cast<ub4>(s1251.size()),
                                  reinterpret_cast<OCIString**>(base + 24)),
            OCI_SUCCESS);
  const unsigned char date[8] = {0xEA, 0x07, 3, 14, 15, 9, 26, 0};  // 2026-03-14 15:09:26
  std::memcpy(base + 32, date, sizeof date);
  o.OCINumberFromReal(err, &x, sizeof x, reinterpret_cast<OCINumber*>(base + 40));
  o.OCINumberFromReal(err, &y, sizeof y, reinterpret_cast<OCINumber*>(base + 62));
  for (int off : {0, 2, 4, 6, 8, 10, 12}) EXPECT_EQ(Ind(ind, off), 0) << off;

  // By name the same places: a path leads through the embedded object; a value set by name.
  struct Path {
    mutable std::vector<const OraText*> names;
    std::vector<ub4> lengths;
    explicit Path(std::initializer_list<const char*> parts) {
      for (const char* p : parts) {
        names.push_back(reinterpret_cast<const OraText*>(p));
        lengths.push_back(static_cast<ub4>(std::strlen(p)));
      }
    }
  };
  auto getAttr = [&](const Path& p, void** value) {
    OCIInd null = 5;
    const sword rc = o.OCIObjectGetAttr(env, err, inst, ind, tdo, p.names.data(), p.lengths.data(),
                                        static_cast<ub4>(p.names.size()), nullptr, 0, &null,
                                        nullptr, value, nullptr);
    EXPECT_TRUE(rc != OCI_SUCCESS || null == 0);
    return rc;
  };
  void* at = nullptr;
  ASSERT_EQ(getAttr(Path{"n"}, &at), OCI_SUCCESS) << Text();
  EXPECT_EQ(at, base);
  ASSERT_EQ(getAttr(Path{"S"}, &at), OCI_SUCCESS) << Text();
  EXPECT_EQ(at, *reinterpret_cast<void**>(base + 24));
  ASSERT_EQ(getAttr(Path{"P", "Y"}, &at), OCI_SUCCESS) << Text();
  EXPECT_EQ(at, base + 62);
  EXPECT_EQ(getAttr(Path{"P", "Z"}, &at), OCI_ERROR);
  EXPECT_EQ(Code(), 22305);
  // The embedded object's type comes with it, and describes as that type; a number has none.
  auto attrType = [&](const Path& p) {
    OCIType* type = reinterpret_cast<OCIType*>(&at);
    OCIInd null = 0;
    EXPECT_EQ(o.OCIObjectGetAttr(env, err, inst, ind, tdo, p.names.data(), p.lengths.data(),
                                 static_cast<ub4>(p.names.size()), nullptr, 0, &null, nullptr, &at,
                                 &type),
              OCI_SUCCESS)
        << Text();
    return type;
  };
  EXPECT_EQ(attrType(Path{"N"}), nullptr);
  OCIType* pairType = attrType(Path{"P"});
  ASSERT_NE(pairType, nullptr);
  OCIDescribe* pairDsc = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&pairDsc), OCI_HTYPE_DESCRIBE, 0, nullptr);
  ASSERT_EQ(o.OCIDescribeAny(c.svc, err, pairType, 0, 2, 0, 6, pairDsc), OCI_SUCCESS) << Text();
  auto* pairParam = Attr<OCIParam*>(pairDsc, OCI_HTYPE_DESCRIBE, 124);
  EXPECT_EQ(Attr<ub2>(pairParam, OCI_DTYPE_PARAM, 228), 2);
  api.OCIHandleFree(pairDsc, OCI_HTYPE_DESCRIBE);
  EXPECT_EQ(o.OCIObjectUnpin(env, err, pairType), OCI_SUCCESS);
  OCINumber nine;
  const double nineValue = 9;
  o.OCINumberFromReal(err, &nineValue, sizeof nineValue, &nine);
  Path px{"P", "X"};
  ASSERT_EQ(o.OCIObjectSetAttr(env, err, inst, ind, tdo, px.names.data(), px.lengths.data(), 2,
                               nullptr, 0, 0, nullptr, &nine),
            OCI_SUCCESS)
      << Text();
  EXPECT_DOUBLE_EQ(Number(base + 40), 9);
  o.OCINumberFromReal(err, &x, sizeof x, reinterpret_cast<OCINumber*>(base + 40));

  // The embedded object set whole from an instance of its own type (laid out from 0), then NULL.
  OCIType* pairTdo = Type(T + "_PAIR");
  ASSERT_NE(pairTdo, nullptr);
  void* pairInst = nullptr;
  ASSERT_EQ(o.OCIObjectNew(env, err, c.svc, 108, pairTdo, nullptr, 10, 1, &pairInst), OCI_SUCCESS)
      << Text();
  void* pairInd = nullptr;
  o.OCIObjectGetInd(env, err, pairInst, &pairInd);
  const double five = 5;
  o.OCINumberFromReal(err, &five, sizeof five, static_cast<OCINumber*>(pairInst));
  const sb2 nullInd = -1;
  std::memcpy(static_cast<char*>(pairInd) + 4, &nullInd, sizeof nullInd);  // y NULL
  Path p{"P"};
  ASSERT_EQ(o.OCIObjectSetAttr(env, err, inst, ind, tdo, p.names.data(), p.lengths.data(), 1,
                               nullptr, 0, 0, pairInd, pairInst),
            OCI_SUCCESS)
      << Text();
  EXPECT_DOUBLE_EQ(Number(base + 40), 5);
  EXPECT_EQ(Ind(ind, 8), 0);
  EXPECT_EQ(Ind(ind, 10), 0);
  EXPECT_EQ(Ind(ind, 12), -1);
  ASSERT_EQ(o.OCIObjectSetAttr(env, err, inst, ind, tdo, p.names.data(), p.lengths.data(), 1,
                               nullptr, 0, -1, nullptr, nullptr),
            OCI_SUCCESS)
      << Text();
  for (int off : {8, 10, 12}) EXPECT_EQ(Ind(ind, off), -1) << off;
  // A value of another type is refused.
  EXPECT_EQ(o.OCIObjectSetAttr(env, err, inst, ind, tdo, p.names.data(), p.lengths.data(), 1,
                               nullptr, 0, 0, nullptr, inst),
            OCI_ERROR);
  // Back to the values the rows below are written with.
  o.OCINumberFromReal(err, &x, sizeof x, reinterpret_cast<OCINumber*>(base + 40));
  o.OCINumberFromReal(err, &y, sizeof y, reinterpret_cast<OCINumber*>(base + 62));
  const sb2 notNull = 0;
  for (int off : {8, 10, 12}) std::memcpy(static_cast<char*>(ind) + off, &notNull, sizeof notNull);
  EXPECT_EQ(o.OCIObjectFree(env, err, pairInst, 1), OCI_SUCCESS);
  EXPECT_EQ(o.OCIObjectUnpin(env, err, pairTdo), OCI_SUCCESS);

  ASSERT_EQ(Run("create table " + t + " (id number(4), r " + t + "_rec)"), OCI_SUCCESS) << Text();
  OCIStmt* ins = Prepare("insert into " + t + " values (:ID, :R)");
  BindText(ins, {{":ID", "1"}});
  OCIBind* b = nullptr;
  ASSERT_EQ(sql.OCIBindByName(ins, &b, err, reinterpret_cast<const OraText*>(":R"), 2, nullptr, 0,
                              SQLT_NTY, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
            OCI_SUCCESS);
  ASSERT_EQ(o.OCIBindObject(b, err, tdo, &inst, nullptr, &ind, nullptr), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCIStmtExecute(c.svc, ins, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  // A second row with the string NULL.
  sb2 nullString = -1;
  std::memcpy(static_cast<char*>(ind) + 4, &nullString, sizeof nullString);
  BindText(ins, {{":ID", "2"}});
  ASSERT_EQ(api.OCIStmtExecute(c.svc, ins, err, 1, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS),
            OCI_SUCCESS)
      << Text();
  EXPECT_EQ(Psql("select id, (r).n, (r).s, (r).d, ((r).p).x, ((r).p).y from " + t + " order by id"),
            (Rows{"1|1234.50|" + s + "|2026-03-14 15:09:26|7|2.25",
                  "2|1234.50||2026-03-14 15:09:26|7|2.25"}));

  // Read back through OCIDefineObject.
  OCIStmt* sel = Prepare("select r from " + t + " order by id");
  OCIDefine* d = nullptr;
  ASSERT_EQ(sql.OCIDefineByPos(sel, &d, err, 1, nullptr, 0, SQLT_NTY, nullptr, nullptr, nullptr,
                               OCI_DEFAULT),
            OCI_SUCCESS);
  void* got = nullptr;
  void* gotInd = nullptr;
  ASSERT_EQ(o.OCIDefineObject(d, err, tdo, &got, nullptr, &gotInd, nullptr), OCI_SUCCESS);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, sel, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  ASSERT_NE(got, nullptr);
  auto* g = static_cast<char*>(got);
  EXPECT_DOUBLE_EQ(Number(g + 0), n);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(
                o.OCIStringPtr(env, *reinterpret_cast<OCIString**>(g + 24)))),
            s1251);
  EXPECT_EQ(std::memcmp(g + 32, date, 7), 0);
  EXPECT_DOUBLE_EQ(Number(g + 40), x);
  EXPECT_DOUBLE_EQ(Number(g + 62), y);
  EXPECT_EQ(Ind(gotInd, 4), 0);
  ASSERT_EQ(sql.OCIStmtFetch(sel, err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_SUCCESS) << Text();
  EXPECT_EQ(Ind(gotInd, 0), 0);
  EXPECT_EQ(Ind(gotInd, 4), -1);
  EXPECT_EQ(Ind(gotInd, 10), 0);
  EXPECT_EQ(o.OCIObjectFree(env, err, got, 1), OCI_SUCCESS);
  EXPECT_EQ(o.OCIObjectFree(env, err, inst, 1), OCI_SUCCESS);
  EXPECT_EQ(o.OCIObjectFree(env, err, inst, 1), OCI_ERROR);
  EXPECT_EQ(o.OCIObjectUnpin(env, err, tdo), OCI_SUCCESS);
  api.OCIHandleFree(dsc, OCI_HTYPE_DESCRIBE);
  api.OCIHandleFree(byName, OCI_HTYPE_DESCRIBE);
}

TEST_F(OciObjects, ReferenceSelectedPinnedAndCompared) {
  ASSERT_EQ(Run("create type " + t + "_person as object (name varchar2(20), age number(3))"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create table " + t + " of " + t + "_person"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("insert into " + t + " values ('Ann', 30)"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("insert into " + t + " values ('Bob', 41)"), OCI_SUCCESS) << Text();
  OCIStmt* sel = Prepare("select ref(p) from " + t + " p where p.name = 'Bob'");
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(sel, &d, err, 1, nullptr, 0, SQLT_REF, nullptr, nullptr, nullptr, 0);
  OCIRef* ref = nullptr;
  ASSERT_EQ(o.OCIDefineObject(d, err, nullptr, reinterpret_cast<dvoid**>(&ref), nullptr, nullptr,
                              nullptr),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(api.OCIStmtExecute(c.svc, sel, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(o.OCIRefIsNull(env, ref), 0);
  OraText hex[200];
  ub4 hexLen = sizeof hex;
  ASSERT_EQ(o.OCIRefToHex(env, err, ref, hex, &hexLen), OCI_SUCCESS) << Text();

  void* bob = nullptr;
  ASSERT_EQ(o.OCIObjectPin(env, err, ref, nullptr, 3, 10, 1, &bob), OCI_SUCCESS) << Text();
  auto* b = static_cast<char*>(bob);  // name: pointer at 0; age: number at 8
  EXPECT_STREQ(reinterpret_cast<char*>(o.OCIStringPtr(env, *reinterpret_cast<OCIString**>(b))),
               "Bob");
  EXPECT_DOUBLE_EQ(Number(b + 8), 41);

  // The pinned object's own REF is the one selected; the hex form goes there and back.
  OCIRef* again = nullptr;
  ASSERT_EQ(o.OCIObjectNew(env, err, c.svc, SQLT_REF, nullptr, nullptr, 10, 1,
                           reinterpret_cast<dvoid**>(&again)),
            OCI_SUCCESS);
  ASSERT_EQ(o.OCIObjectGetObjectRef(env, err, bob, again), OCI_SUCCESS) << Text();
  OraText hex2[200];
  ub4 hex2Len = sizeof hex2;
  ASSERT_EQ(o.OCIRefToHex(env, err, again, hex2, &hex2Len), OCI_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(hex), hexLen),
            std::string(reinterpret_cast<char*>(hex2), hex2Len));
  OCIRef* fromHex = nullptr;
  ASSERT_EQ(o.OCIRefFromHex(env, err, c.svc, hex, hexLen, &fromHex), OCI_SUCCESS) << Text();
  void* bob2 = nullptr;
  ASSERT_EQ(o.OCIObjectPin(env, err, fromHex, nullptr, 3, 10, 1, &bob2), OCI_SUCCESS) << Text();
  EXPECT_DOUBLE_EQ(Number(static_cast<char*>(bob2) + 8), 41);
  // A made-up table name in a REF never reaches the SQL text.
  const std::string forged = "782074626c3b2064726f70207461626c6520787c41414141";
  OCIRef* bad = nullptr;
  ASSERT_EQ(o.OCIRefFromHex(env, err, c.svc, reinterpret_cast<const OraText*>(forged.c_str()),
                            static_cast<ub4>(forged.size()), &bad),
            OCI_SUCCESS);
  void* none = nullptr;
  EXPECT_EQ(o.OCIObjectPin(env, err, bad, nullptr, 3, 10, 1, &none), OCI_ERROR);
  EXPECT_EQ(Code(), 21700);
  // Changed through the cache and written back; a second copy refreshed from the row.
  const double older = 42;
  o.OCINumberFromReal(err, &older, sizeof older, reinterpret_cast<OCINumber*>(b + 8));
  ASSERT_EQ(o.OCIObjectMarkUpdate(env, err, bob), OCI_SUCCESS) << Text();
  int dirty = 0;
  o.OCIObjectIsDirty(env, err, bob, &dirty);
  EXPECT_TRUE(dirty);
  ASSERT_EQ(o.OCIObjectFlush(env, err, bob), OCI_SUCCESS) << Text();
  ASSERT_EQ(o.OCIObjectRefresh(env, err, bob2), OCI_SUCCESS) << Text();
  EXPECT_DOUBLE_EQ(Number(static_cast<char*>(bob2) + 8), 42);
  ASSERT_EQ(o.OCIObjectMarkDelete(env, err, bob2), OCI_SUCCESS);
  ASSERT_EQ(o.OCIObjectFlush(env, err, bob2), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Psql("select name, age from " + t + " order by name"), Rows{"Ann|30"});
  EXPECT_EQ(o.OCIObjectRefresh(env, err, bob), OCI_ERROR);
  EXPECT_EQ(Code(), 21700);

  for (void* p : {static_cast<void*>(bob), bob2, static_cast<void*>(again),
                  static_cast<void*>(fromHex), static_cast<void*>(bad), static_cast<void*>(ref)})
    EXPECT_EQ(o.OCIObjectFree(env, err, p, 1), OCI_SUCCESS);
}

// Marked objects written back together: all of the service's, or those of the REFs handed out.
TEST_F(OciObjects, CacheFlushWritesMarkedObjects) {
  ASSERT_EQ(Run("create type " + t + "_person as object (name varchar2(20), age number(3))"),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(Run("create table " + t + " of " + t + "_person"), OCI_SUCCESS) << Text();
  for (const char* row : {"'Ann', 30", "'Bob', 41", "'Cid', 52"})
    ASSERT_EQ(Run("insert into " + t + " values (" + row + ")"), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  struct Pinned {
    OCIRef* ref = nullptr;
    void* object = nullptr;
  };
  auto pin = [&](const std::string& name) {
    Pinned p;
    OCIStmt* sel = Prepare("select ref(p) from " + t + " p where p.name = '" + name + "'");
    OCIDefine* d = nullptr;
    sql.OCIDefineByPos(sel, &d, err, 1, nullptr, 0, SQLT_REF, nullptr, nullptr, nullptr, 0);
    o.OCIDefineObject(d, err, nullptr, reinterpret_cast<dvoid**>(&p.ref), nullptr, nullptr,
                      nullptr);
    EXPECT_EQ(api.OCIStmtExecute(c.svc, sel, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
        << Text();
    EXPECT_EQ(o.OCIObjectPin(env, err, p.ref, nullptr, 3, 10, 1, &p.object), OCI_SUCCESS) << Text();
    return p;
  };
  auto setAge = [&](const Pinned& p, double age) {
    o.OCINumberFromReal(err, &age, sizeof age,
                        reinterpret_cast<OCINumber*>(static_cast<char*>(p.object) + 8));
  };
  const Pinned ann = pin("Ann"), bob = pin("Bob"), cid = pin("Cid");
  ASSERT_TRUE(ann.object && bob.object && cid.object);

  // A complex object description: components set by position, then a pin that carries it.
  OCIComplexObject* cor = nullptr;
  ASSERT_EQ(
      api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&cor), OCI_HTYPE_COMPLEXOBJECT, 0, nullptr),
      OCI_SUCCESS);
  dvoid* part = nullptr;
  ASSERT_EQ(api.OCIDescriptorAlloc(env, &part, OCI_DTYPE_COMPLEXOBJECTCOMP, 0, nullptr),
            OCI_SUCCESS);
  EXPECT_EQ(o.OCIParamSet(cor, OCI_HTYPE_COMPLEXOBJECT, err, part, OCI_DTYPE_COMPLEXOBJECTCOMP, 1),
            OCI_ERROR);  // no type yet
  OCIType* personType = Type(T + "_PERSON");
  ASSERT_EQ(api.OCIAttrSet(part, OCI_DTYPE_COMPLEXOBJECTCOMP, personType, 0,
                           OCI_ATTR_COMPLEXOBJECTCOMP_TYPE, err),
            OCI_SUCCESS)
      << Text();
  ub4 level = 2;
  ASSERT_EQ(api.OCIAttrSet(part, OCI_DTYPE_COMPLEXOBJECTCOMP, &level, sizeof level,
                           OCI_ATTR_COMPLEXOBJECTCOMP_TYPE_LEVEL, err),
            OCI_SUCCESS);
  EXPECT_EQ(api.OCIAttrSet(part, OCI_DTYPE_COMPLEXOBJECTCOMP, err, 0,
                           OCI_ATTR_COMPLEXOBJECTCOMP_TYPE, err),
            OCI_ERROR);  // an error handle is no type
  struct ParamSetCase {
    dvoid* handle;
    ub4 handleType;
    dvoid* desc;
    ub4 descType, pos;
    sword rc;
  };
  const ParamSetCase paramSets[] = {
      {cor, OCI_HTYPE_COMPLEXOBJECT, part, OCI_DTYPE_COMPLEXOBJECTCOMP, 1, OCI_SUCCESS},
      {cor, OCI_HTYPE_COMPLEXOBJECT, part, OCI_DTYPE_COMPLEXOBJECTCOMP, 2, OCI_SUCCESS},
      {cor, OCI_HTYPE_COMPLEXOBJECT, part, OCI_DTYPE_COMPLEXOBJECTCOMP, 1, OCI_SUCCESS},
      {cor, OCI_HTYPE_COMPLEXOBJECT, part, OCI_DTYPE_COMPLEXOBJECTCOMP, 4, OCI_ERROR},
      {cor, OCI_HTYPE_COMPLEXOBJECT, part, OCI_DTYPE_COMPLEXOBJECTCOMP, 0, OCI_ERROR},
      {err, OCI_HTYPE_COMPLEXOBJECT, part, OCI_DTYPE_COMPLEXOBJECTCOMP, 1, OCI_INVALID_HANDLE},
      {cor, OCI_HTYPE_COMPLEXOBJECT, cor, OCI_DTYPE_COMPLEXOBJECTCOMP, 1, OCI_INVALID_HANDLE},
  };
  for (const ParamSetCase& k : paramSets)
    EXPECT_EQ(o.OCIParamSet(k.handle, k.handleType, err, k.desc, k.descType, k.pos), k.rc) << k.pos;
  void* bobAgain = nullptr;
  ASSERT_EQ(o.OCIObjectPin(env, err, bob.ref, cor, 3, 10, 1, &bobAgain), OCI_SUCCESS) << Text();
  EXPECT_DOUBLE_EQ(Number(static_cast<char*>(bobAgain) + 8), 41);
  EXPECT_EQ(o.OCIObjectFree(env, err, bobAgain, 1), OCI_SUCCESS);
  EXPECT_EQ(o.OCIObjectPin(env, err, bob.ref, reinterpret_cast<OCIComplexObject*>(err), 3, 10, 1,
                           &bobAgain),
            OCI_INVALID_HANDLE);
  api.OCIDescriptorFree(part, OCI_DTYPE_COMPLEXOBJECTCOMP);
  api.OCIHandleFree(cor, OCI_HTYPE_COMPLEXOBJECT);
  EXPECT_EQ(o.OCIObjectUnpin(env, err, personType), OCI_SUCCESS);
  setAge(ann, 31);
  setAge(bob, 42);
  setAge(cid, 53);  // changed but not marked: stays in the cache only
  ASSERT_EQ(o.OCIObjectMarkUpdate(env, err, ann.object), OCI_SUCCESS);
  ASSERT_EQ(o.OCIObjectMarkUpdate(env, err, bob.object), OCI_SUCCESS);
  ASSERT_EQ(o.OCICacheFlush(env, err, c.svc, nullptr, nullptr, nullptr), OCI_SUCCESS) << Text();
  int dirty = 1;
  o.OCIObjectIsDirty(env, err, ann.object, &dirty);
  EXPECT_FALSE(dirty);
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Psql("select name, age from " + t + " order by name"),
            (Rows{"Ann|31", "Bob|42", "Cid|52"}));

  // Only the REFs the callback names: Bob's deletion; Ann's change waits for a later flush.
  setAge(ann, 32);
  ASSERT_EQ(o.OCIObjectMarkUpdate(env, err, ann.object), OCI_SUCCESS);
  ASSERT_EQ(o.OCIObjectMarkDelete(env, err, bob.object), OCI_SUCCESS);
  struct Feed {
    std::vector<OCIRef*> refs;
    size_t next = 0;
  } feed{{bob.ref}};
  auto get = [](dvoid* context, ub1* last) -> OCIRef* {
    auto* f = static_cast<Feed*>(context);
    OCIRef* r = f->refs[f->next++];
    *last = f->next == f->refs.size();
    return r;
  };
  ASSERT_EQ(o.OCICacheFlush(env, err, c.svc, &feed, get, nullptr), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Psql("select name, age from " + t + " order by name"), (Rows{"Ann|31", "Cid|52"}));
  o.OCIObjectIsDirty(env, err, ann.object, &dirty);
  EXPECT_TRUE(dirty);
  ASSERT_EQ(o.OCICacheFlush(env, err, c.svc, nullptr, nullptr, nullptr), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Psql("select name, age from " + t + " order by name"), (Rows{"Ann|32", "Cid|52"}));

  // A new object made in the pinned table becomes its row at the flush; its REF then names it.
  void* table = nullptr;
  auto pinTable = [&](const std::string& name) {
    return o.OCIObjectPinTable(env, err, c.svc, nullptr, 0,
                               reinterpret_cast<const OraText*>(name.c_str()),
                               static_cast<ub4>(name.size()), nullptr, 10, &table);
  };
  EXPECT_EQ(pinTable(T + "_MISSING"), OCI_ERROR);
  EXPECT_EQ(Code(), 21700);
  ASSERT_EQ(pinTable(T), OCI_SUCCESS) << Text();
  Pinned dan;
  ASSERT_EQ(o.OCIObjectNew(env, err, c.svc, SQLT_NTY, nullptr, table, 10, 1, &dan.object),
            OCI_SUCCESS)
      << Text();
  ASSERT_EQ(o.OCIStringAssignText(env, err, reinterpret_cast<const OraText*>("Dan"), 3,
                                  static_cast<OCIString**>(dan.object)),
            OCI_SUCCESS)
      << Text();
  setAge(dan, 63);
  o.OCIObjectIsDirty(env, err, dan.object, &dirty);
  EXPECT_TRUE(dirty);
  ASSERT_EQ(o.OCICacheFlush(env, err, c.svc, nullptr, nullptr, nullptr), OCI_SUCCESS) << Text();
  ASSERT_EQ(api.OCITransCommit(c.svc, err, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(Psql("select name, age from " + t + " order by name"),
            (Rows{"Ann|32", "Cid|52", "Dan|63"}));
  ASSERT_EQ(o.OCIObjectNew(env, err, c.svc, SQLT_REF, nullptr, nullptr, 10, 1,
                           reinterpret_cast<dvoid**>(&dan.ref)),
            OCI_SUCCESS);
  ASSERT_EQ(o.OCIObjectGetObjectRef(env, err, dan.object, dan.ref), OCI_SUCCESS) << Text();
  void* again = nullptr;
  ASSERT_EQ(o.OCIObjectPin(env, err, dan.ref, nullptr, 3, 10, 1, &again), OCI_SUCCESS) << Text();
  EXPECT_DOUBLE_EQ(Number(static_cast<char*>(again) + 8), 63);
  EXPECT_EQ(o.OCIObjectFree(env, err, again, 1), OCI_SUCCESS);
  EXPECT_EQ(o.OCIObjectUnpin(env, err, table), OCI_SUCCESS);
  for (const Pinned& p : {ann, bob, cid, dan}) {
    EXPECT_EQ(o.OCIObjectFree(env, err, p.object, 1), OCI_SUCCESS);
    EXPECT_EQ(o.OCIObjectFree(env, err, p.ref, 1), OCI_SUCCESS);
  }
}

TEST_F(OciObjects, NestedTableAppendedStoredReadAndTrimmed) {
  ASSERT_EQ(Run("create type " + t + "_nums as table of number"), OCI_SUCCESS) << Text();
  ASSERT_EQ(Run("create table " + t + " (id number(4), v " + t + "_nums)"), OCI_SUCCESS) << Text();
  OCIType* tdo = Type(T + "_NUMS");
  OCIDescribe* dsc = nullptr;
  api.OCIHandleAlloc(env, reinterpret_cast<dvoid**>(&dsc), OCI_HTYPE_DESCRIBE, 0, nullptr);
  ASSERT_EQ(o.OCIDescribeAny(c.svc, err, tdo, 0, 2, 0, 6, dsc), OCI_SUCCESS) << Text();
  auto* param = Attr<OCIParam*>(dsc, OCI_HTYPE_DESCRIBE, 124);
  EXPECT_EQ(Attr<OCITypeCode>(param, OCI_DTYPE_PARAM, 216), 122u);
  EXPECT_EQ(Attr<OCITypeCode>(param, OCI_DTYPE_PARAM, 217), 248u);
  EXPECT_EQ(
      Attr<ub2>(Attr<OCIParam*>(param, OCI_DTYPE_PARAM, 227), OCI_DTYPE_PARAM, OCI_ATTR_DATA_TYPE),
      2);

  OCIColl* coll = nullptr;
  ASSERT_EQ(
      o.OCIObjectNew(env, err, c.svc, 122, tdo, nullptr, 10, 1, reinterpret_cast<dvoid**>(&coll)),
      OCI_SUCCESS)
      << Text();
  for (int v : {10, 20, 30}) {
    OCINumber num;
    o.OCINumberFromInt(err, &v, sizeof v, 2, &num);
    ASSERT_EQ(o.OCICollAppend(env, err, &num, nullptr, coll), OCI_SUCCESS) << Text();
  }
  OCIStmt* ins = Prepare("insert into " + t + " values (1, :V)");
  OCIBind* b = nullptr;
  sql.OCIBindByName(ins, &b, err, reinterpret_cast<const OraText*>(":V"), 2, nullptr, 0, SQLT_NTY,
                    nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
  ASSERT_EQ(
      o.OCIBindObject(b, err, tdo, reinterpret_cast<dvoid**>(&coll), nullptr, nullptr, nullptr),
      OCI_SUCCESS);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, ins, err, 1, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS),
            OCI_SUCCESS)
      << Text();
  EXPECT_EQ(Psql("select v from " + t), Rows{"{10,20,30}"});

  OCIStmt* sel = Prepare("select v from " + t);
  OCIDefine* d = nullptr;
  sql.OCIDefineByPos(sel, &d, err, 1, nullptr, 0, SQLT_NTY, nullptr, nullptr, nullptr, 0);
  OCIColl* got = nullptr;
  ASSERT_EQ(
      o.OCIDefineObject(d, err, tdo, reinterpret_cast<dvoid**>(&got), nullptr, nullptr, nullptr),
      OCI_SUCCESS);
  ASSERT_EQ(api.OCIStmtExecute(c.svc, sel, err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
      << Text();
  sb4 size = 0;
  ASSERT_EQ(o.OCICollSize(env, err, got, &size), OCI_SUCCESS);
  EXPECT_EQ(size, 3);
  int exists = 0;
  void* elem = nullptr;
  void* elemInd = nullptr;
  ASSERT_EQ(o.OCICollGetElem(env, err, got, 1, &exists, &elem, &elemInd), OCI_SUCCESS);
  EXPECT_TRUE(exists);
  EXPECT_DOUBLE_EQ(Number(elem), 20);
  EXPECT_EQ(*static_cast<OCIInd*>(elemInd), 0);
  ASSERT_EQ(o.OCICollTrim(env, err, 1, got), OCI_SUCCESS);
  o.OCICollSize(env, err, got, &size);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(o.OCICollTrim(env, err, 5, got), OCI_ERROR);
  ASSERT_EQ(o.OCITableDelete(env, err, 0, got), OCI_SUCCESS) << Text();
  ASSERT_EQ(o.OCICollGetElem(env, err, got, 0, &exists, &elem, &elemInd), OCI_SUCCESS);
  EXPECT_FALSE(exists);
  ASSERT_EQ(o.OCICollGetElem(env, err, got, 2, &exists, &elem, &elemInd), OCI_SUCCESS);
  EXPECT_FALSE(exists);
  EXPECT_EQ(o.OCIObjectFree(env, err, got, 1), OCI_SUCCESS);
  EXPECT_EQ(o.OCIObjectFree(env, err, coll, 1), OCI_SUCCESS);
  api.OCIHandleFree(dsc, OCI_HTYPE_DESCRIBE);
}

}  // namespace
}  // namespace qoci_test
