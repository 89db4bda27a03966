// Object types over PostgreSQL composite types and arrays. The compatibility schema keeps what
// the Oracle DDL declared (names, declared types, sizes), which the server's catalog cannot.
#include "platform/oci/client/objects.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "platform/oci/translate/sql_text.h"
#include "platform/oci/client/values.h"
#include "platform/rtl/c_numbers.h"

namespace qoci {

namespace {

constexpr ub2 kTypecodeVarchar2 = 9;
constexpr ub2 kTypecodeRaw = 95;
constexpr ub2 kTypecodeObject = 108;
constexpr ub2 kTypecodeNamedCollection = 122;
constexpr ub2 kTypecodeVarray = 247;
constexpr ub2 kTypecodeTable = 248;
constexpr ub4 kAttrParam = 124;
constexpr ub4 kAttrRefTdo = 110;
constexpr ub4 kAttrTypecode = 216;
constexpr ub4 kAttrCollectionTypecode = 217;
constexpr ub4 kAttrCollectionElement = 227;
constexpr ub4 kAttrNumTypeAttrs = 228;
constexpr ub4 kAttrListTypeAttrs = 229;
constexpr ub4 kAttrIsInline = 279;
constexpr ub4 kAttrNumElements = 234;

struct ScalarType {
  const char* keyword;
  ub2 dty, typecode, size;
};
constexpr ScalarType kScalars[] = {
    {"NUMBER", SQLT_NUM, SQLT_NUM, 22},
    {"INTEGER", SQLT_NUM, SQLT_NUM, 22},
    {"VARCHAR2", SQLT_CHR, kTypecodeVarchar2, 0},
    {"VARCHAR", SQLT_CHR, kTypecodeVarchar2, 0},
    {"CHAR", SQLT_AFC, SQLT_AFC, 0},
    {"DATE", SQLT_DAT, SQLT_DAT, 7},
    {"RAW", SQLT_BIN, kTypecodeRaw, 0},
    {"CLOB", SQLT_CLOB, SQLT_CLOB, 86},
    {"BLOB", SQLT_BLOB, SQLT_BLOB, 86},
};

// ---- what the object cache holds ------------------------------------------------------------

struct TextBox {      // OCIString and OCIRaw
  std::string bytes;  // code page 1251 for text; always followed by a zero byte
};

struct RefBox {                    // OCIRef: a type, or a row of an object table
  std::shared_ptr<TypeInfo> type;  // the type a type REF names, or the row's type
  bool toType = false;
  std::string table, key;  // the row: the table as the server names it, and its ROWID
  SvcCtx* svc = nullptr;
};

struct Elem {
  alignas(8) unsigned char value[24] = {};
  OCIInd ind = 0;
  bool exists = true;
};

struct CollBox {  // OCIColl
  std::shared_ptr<TypeInfo> type;
  std::deque<Elem> elems;
  OCIInd ind = 0;  // the collection's own null indicator
};

struct ObjBox {  // an object instance
  std::shared_ptr<TypeInfo> type;
  std::vector<unsigned char> value, ind;
  std::string table, key;  // pinned from a row
  SvcCtx* svc = nullptr;
  bool markedUpdate = false, markedDelete = false;
  bool pendingInsert = false;  // made in a pinned table: the next flush inserts its row
};

struct TableBox {  // a pinned object table, where OCIObjectNew makes persistent objects
  std::shared_ptr<TypeInfo> type;
  std::string table;  // as the server names it
  SvcCtx* svc = nullptr;
};

enum class Kind { Text, Ref, Coll, Obj, Table };

class Cache {
 public:
  template <class T>
  T* Make(Kind k) {
    auto box = std::make_shared<T>();
    std::lock_guard g(lock_);
    T* p = box.get();
    boxes_[p] = {k, std::static_pointer_cast<void>(box)};
    return p;
  }
  ObjBox* MakeObject(std::shared_ptr<TypeInfo> type) {
    ObjBox* o = Make<ObjBox>(Kind::Obj);
    o->type = std::move(type);
    o->value.assign(size_t(std::max(o->type->valueSize, 8)), 0);
    o->ind.assign(size_t(o->type->indSize), 0);
    std::lock_guard g(lock_);
    instances_[o->value.data()] = o;
    return o;
  }
  template <class T>
  T* Find(const void* p, Kind k) {
    std::lock_guard g(lock_);
    auto it = boxes_.find(p);
    return it != boxes_.end() && it->second.first == k ? static_cast<T*>(it->second.second.get())
                                                       : nullptr;
  }
  ObjBox* Instance(const void* p) {
    std::lock_guard g(lock_);
    auto it = instances_.find(p);
    return it == instances_.end() ? nullptr : it->second;
  }
  bool Free(const void* p);
  // The instances of rows of the service's object tables marked for the next flush.
  std::vector<ObjBox*> Marked(const SvcCtx* svc) {
    std::lock_guard g(lock_);
    std::vector<ObjBox*> out;
    for (const auto& [at, o] : instances_)
      if (o->svc == svc && !o->table.empty() &&
          (o->markedUpdate || o->markedDelete || o->pendingInsert))
        out.push_back(o);
    return out;
  }

 private:
  std::mutex lock_;
  std::map<const void*, std::pair<Kind, std::shared_ptr<void>>> boxes_;
  std::map<const void*, ObjBox*> instances_;  // by the instance address the caller holds
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// ---- values inside an instance --------------------------------------------------------------

void* PointerAt(const unsigned char* at) {
  void* p = nullptr;
  std::memcpy(&p, at, sizeof p);
  return p;
}
void SetPointer(unsigned char* at, const void* p) { std::memcpy(at, &p, sizeof p); }

// The text (code page 1251 for strings) of one value that lies at `at`.
std::string ValueText(const TypeAttr& a, const unsigned char* at);
void SetValue(const TypeAttr& a, unsigned char* at, const std::string& serverText, Env* env,
              SvcCtx* svc);
void FreeValue(const TypeAttr& a, unsigned char* at);

void FreeInstanceValues(ObjBox& o) {
  for (const auto& placed : o.type->flat) {
    const TypeAttr& a = *placed;
    if (a.dty == SQLT_NTY && a.typecode == kTypecodeObject) continue;  // inline; its own follow
    FreeValue(a, o.value.data() + a.valueOffset);
  }
}

bool Cache::Free(const void* p) {
  std::shared_ptr<void> keep;
  Kind kind;
  {
    std::lock_guard g(lock_);
    auto inst = instances_.find(p);
    if (inst != instances_.end()) p = inst->second;
    auto it = boxes_.find(p);
    if (it == boxes_.end()) return false;
    kind = it->second.first;
    keep = it->second.second;
    boxes_.erase(it);
    if (kind == Kind::Obj) instances_.erase(static_cast<ObjBox*>(keep.get())->value.data());
  }
  if (kind == Kind::Obj) FreeInstanceValues(*static_cast<ObjBox*>(keep.get()));
  if (kind == Kind::Coll) {
    auto* c = static_cast<CollBox*>(keep.get());
    for (Elem& e : c->elems) FreeValue(c->type->element, e.value);
  }
  return true;
}

std::string NumberText(const unsigned char* n) {
  return n[0] == 0 || n[0] > 21 ? std::string() : DecodeOraNumber(n + 1, n[0]);
}
bool SetNumber(unsigned char* n, const std::string& decimal) {
  ub1 bytes[21];
  const int len = EncodeOraNumber(decimal, bytes);
  if (len == 0) return false;
  std::memset(n, 0, 22);
  n[0] = static_cast<unsigned char>(len);
  std::memcpy(n + 1, bytes, size_t(len));
  return true;
}

// OCIDate: year (sb2), month, day, hour, minute, second.
std::string DateText(const unsigned char* d) {
  sb2 year = 0;
  std::memcpy(&year, d, 2);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, d[2], d[3], d[4], d[5],
                d[6]);
  return buf;
}
void SetDate(unsigned char* d, const std::string& text) {
  int y = 0, mo = 0, da = 0, h = 0, mi = 0, s = 0;
  std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &da, &h, &mi, &s);
  const sb2 year = static_cast<sb2>(y);
  std::memcpy(d, &year, 2);
  d[2] = static_cast<unsigned char>(mo);
  d[3] = static_cast<unsigned char>(da);
  d[4] = static_cast<unsigned char>(h);
  d[5] = static_cast<unsigned char>(mi);
  d[6] = static_cast<unsigned char>(s);
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// One level of a composite "(a,b)" or array "{a,b}" literal; nullopt for NULL.
std::vector<std::optional<std::string>> SplitLiteral(const std::string& text) {
  std::vector<std::optional<std::string>> out;
  if (text.size() < 2) return out;
  const char close = text.front() == '(' ? ')' : '}';
  size_t i = 1;
  if (text[i] == close) return out;
  for (;;) {
    std::string v;
    bool quoted = false;
    while (i < text.size() && text[i] != ',' && !(text[i] == close && i + 1 == text.size())) {
      if (text[i] == '"') {
        quoted = true;
        for (++i; i < text.size(); ++i) {
          if (text[i] == '\\' && i + 1 < text.size()) {
            v += text[++i];
          } else if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              v += '"';
              ++i;
            } else {
              break;
            }
          } else {
            v += text[i];
          }
        }
        ++i;
      } else {
        v += text[i++];
      }
    }
    const bool null = !quoted && (close == ')' ? v.empty() : v == "NULL");
    out.push_back(null ? std::nullopt : std::optional<std::string>(v));
    if (i >= text.size() || text[i] != ',') break;
    ++i;
  }
  return out;
}

std::string QuoteLiteral(const std::string& v) {
  std::string out = "\"";
  for (char c : v) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string ObjectLiteral(const TypeInfo& t, const unsigned char* value, const unsigned char* ind,
                          size_t& flatIndex);
std::string CollLiteral(const CollBox& c);

std::string RefText(const RefBox& r) { return r.table.empty() ? "" : r.table + "|" + r.key; }

std::string ValueText(const TypeAttr& a, const unsigned char* at) {
  switch (a.dty) {
    case SQLT_NUM:
      return NumberText(at);
    case SQLT_DAT:
      return DateText(at);
    case SQLT_CHR:
    case SQLT_AFC:
    case SQLT_BIN: {
      auto* t = TheCache().Find<TextBox>(PointerAt(at), Kind::Text);
      if (t == nullptr) return {};
      return a.dty == SQLT_BIN ? "\\x" + Hex(t->bytes) : FromClient(t->bytes.data(), t->bytes.size());
    }
    case SQLT_REF: {
      auto* r = TheCache().Find<RefBox>(PointerAt(at), Kind::Ref);
      return r == nullptr ? std::string() : RefText(*r);
    }
    case SQLT_NTY:
      if (a.typecode == kTypecodeNamedCollection) {
        auto* c = TheCache().Find<CollBox>(PointerAt(at), Kind::Coll);
        return c == nullptr ? std::string() : CollLiteral(*c);
      }
      return {};
    default:
      return {};
  }
}

void FreeValue(const TypeAttr& a, unsigned char* at) {
  if (a.dty == SQLT_CHR || a.dty == SQLT_AFC || a.dty == SQLT_BIN || a.dty == SQLT_REF ||
      (a.dty == SQLT_NTY && a.typecode == kTypecodeNamedCollection)) {
    if (void* p = PointerAt(at)) TheCache().Free(p);
    SetPointer(at, nullptr);
  }
}

void SetValue(const TypeAttr& a, unsigned char* at, const std::string& text, Env* env,
              SvcCtx* svc) {
  (void)env;
  switch (a.dty) {
    case SQLT_NUM:
      SetNumber(at, text);
      return;
    case SQLT_DAT:
      SetDate(at, text);
      return;
    case SQLT_CHR:
    case SQLT_AFC:
    case SQLT_BIN: {
      auto* t = TheCache().Find<TextBox>(PointerAt(at), Kind::Text);
      if (t == nullptr) {
        t = TheCache().Make<TextBox>(Kind::Text);
        SetPointer(at, t);
      }
      t->bytes = a.dty == SQLT_BIN ? DecodeBytea(text.data(), int(text.size())) : ToClient(text);
      return;
    }
    case SQLT_REF: {
      auto* r = TheCache().Find<RefBox>(PointerAt(at), Kind::Ref);
      if (r == nullptr) {
        r = TheCache().Make<RefBox>(Kind::Ref);
        SetPointer(at, r);
      }
      const size_t bar = text.rfind('|');
      r->table = bar == std::string::npos ? std::string() : text.substr(0, bar);
      r->key = bar == std::string::npos ? std::string() : text.substr(bar + 1);
      r->type = a.type;
      r->svc = svc;
      return;
    }
    case SQLT_NTY:
      if (a.typecode == kTypecodeNamedCollection && a.type) {
        auto* c = TheCache().Find<CollBox>(PointerAt(at), Kind::Coll);
        if (c == nullptr) {
          c = TheCache().Make<CollBox>(Kind::Coll);
          c->type = a.type;
          SetPointer(at, c);
        }
        for (Elem& e : c->elems) FreeValue(c->type->element, e.value);
        c->elems.clear();
        for (const auto& v : SplitLiteral(text)) {
          Elem& e = c->elems.emplace_back();
          e.ind = v ? 0 : -1;
          if (v) SetValue(c->type->element, e.value, *v, env, svc);
        }
      }
      return;
    default:
      return;
  }
}

std::string CollLiteral(const CollBox& c) {
  std::string out = "{";
  bool first = true;
  for (const Elem& e : c.elems) {
    if (!e.exists) continue;
    out += first ? "" : ",";
    first = false;
    out += e.ind == -1 ? "NULL" : QuoteLiteral(ValueText(c.type->element, e.value));
  }
  return out + "}";
}

// The composite literal of the object whose first attribute is flat[flatIndex]; flatIndex moves
// past its attributes, embedded ones included.
std::string ObjectLiteral(const TypeInfo& t, const unsigned char* value, const unsigned char* ind,
                          size_t& flatIndex) {
  std::string out = "(";
  for (size_t k = 0; k < t.attrs.size(); ++k) {
    const TypeAttr& a = t.attrs[k];
    const size_t at = flatIndex++;
    (void)at;
    out += k ? "," : "";
    sb2 indicator = 0;
    std::memcpy(&indicator, ind + a.indOffset, 2);
    if (a.dty == SQLT_NTY && a.typecode == kTypecodeObject && a.type) {
      const std::string inner = ObjectLiteral(*a.type, value, ind, flatIndex);
      if (indicator != -1) out += QuoteLiteral(inner);
      continue;
    }
    if (indicator == -1) continue;
    out += QuoteLiteral(ValueText(a, value + a.valueOffset));
  }
  return out + ")";
}

void SetObject(const TypeInfo& t, unsigned char* value, unsigned char* ind,
               const std::vector<std::optional<std::string>>& fields, Env* env, SvcCtx* svc) {
  for (size_t k = 0; k < t.attrs.size(); ++k) {
    const TypeAttr& a = t.attrs[k];
    const std::optional<std::string> v = k < fields.size() ? fields[k] : std::nullopt;
    const sb2 indicator = v ? 0 : -1;
    std::memcpy(ind + a.indOffset, &indicator, 2);
    if (a.dty == SQLT_NTY && a.typecode == kTypecodeObject && a.type) {
      SetObject(*a.type, value, ind, v ? SplitLiteral(*v) : decltype(fields){}, env, svc);
      continue;
    }
    if (v) SetValue(a, value + a.valueOffset, *v, env, svc);
  }
}

// ---- types ----------------------------------------------------------------------------------

std::string Field(PGresult* r, int row, int col) {
  return PQgetisnull(r, row, col) ? std::string() : PQgetvalue(r, row, col);
}

struct Loader {
  PGconn* pg;
  std::map<std::string, std::shared_ptr<TypeInfo>> seen;
  std::string problem;

  std::shared_ptr<TypeInfo> Load(const std::string& schema, const std::string& name, int depth) {
    if (depth > 8) {
      problem = "type nesting too deep: " + name;
      return nullptr;
    }
    const char* v[] = {name.c_str(), schema.c_str()};
    PGresult* r = PQexecParams(
        pg,
        "SELECT owner, name, kind, pg_type::text, max_elements FROM qoci.object_types "
        "WHERE name = $1 AND ($2 = '' OR owner = $2) ORDER BY (owner = qoci.ora_user()) DESC "
        "LIMIT 1",
        2, nullptr, v, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) == 0) {
      problem = PQresultStatus(r) == PGRES_TUPLES_OK ? "type " + name + " does not exist"
                                                     : PQresultErrorMessage(r);
      PQclear(r);
      return nullptr;
    }
    auto t = std::make_shared<TypeInfo>();
    t->schema = Field(r, 0, 0);
    t->name = Field(r, 0, 1);
    const std::string kind = Field(r, 0, 2);
    t->pgType = Field(r, 0, 3);
    t->maxElements = std::atoi(Field(r, 0, 4).c_str());
    t->collection = kind != "OBJECT";
    t->collTypecode = kind == "VARRAY" ? kTypecodeVarray : kTypecodeTable;
    PQclear(r);
    seen[t->schema + "." + t->name] = t;
    const char* w[] = {t->schema.c_str(), t->name.c_str()};
    r = PQexecParams(pg,
                     "SELECT name, attr_type, length, precision, scale, type_owner, type_name "
                     "FROM qoci.object_attrs WHERE owner = $1 AND owner_type = $2 "
                     "ORDER BY position",
                     2, nullptr, w, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      problem = PQresultErrorMessage(r);
      PQclear(r);
      return nullptr;
    }
    for (int i = 0; i < PQntuples(r); ++i) {
      TypeAttr a;
      a.name = Field(r, i, 0);
      const std::string type = Field(r, i, 1);
      const int length = std::atoi(Field(r, i, 2).c_str());
      a.precision = static_cast<ub1>(std::atoi(Field(r, i, 3).c_str()));
      a.scale = static_cast<sb1>(std::atoi(Field(r, i, 4).c_str()));
      a.typeSchema = Field(r, i, 5);
      a.typeName = Field(r, i, 6);
      bool known = false;
      for (const ScalarType& s : kScalars)
        if (type == s.keyword) {
          a.dty = s.dty;
          a.typecode = s.typecode;
          a.size = s.size ? s.size : static_cast<ub2>(length);
          known = true;
        }
      if (type == "INTEGER") a.precision = 38;
      if (!known && (type == "REF" || type == "TYPE")) {
        const std::string key = a.typeSchema + "." + a.typeName;
        auto it = seen.find(key);
        a.type = it != seen.end() ? it->second : Load(a.typeSchema, a.typeName, depth + 1);
        if (!a.type) {
          PQclear(r);
          return nullptr;
        }
        a.dty = type == "REF" ? SQLT_REF : SQLT_NTY;
        a.typecode = type == "REF"        ? SQLT_REF
                     : a.type->collection ? kTypecodeNamedCollection
                                          : kTypecodeObject;
        a.size = type == "REF" ? 8 : 0;
        known = true;
      }
      if (!known) {
        problem = "attribute type " + type + " is not supported";
        PQclear(r);
        return nullptr;
      }
      if (t->collection && t->element.name.empty() && t->element.dty == 0)
        t->element = a;
      else
        t->attrs.push_back(a);
    }
    PQclear(r);
    if (!t->collection) Place(*t);
    return t;
  }

  // The layout the direct set computes, counted from the outermost instance.
  static void PlaceInto(TypeInfo& outer, TypeInfo& t, int& next, int& nextInd,
                        std::vector<TypeAttr*>& atCursor) {
    for (TypeAttr& a : t.attrs) {
      a.indOffset = nextInd;
      nextInd += 2;
      const bool embedded = a.dty == SQLT_NTY && a.typecode == kTypecodeObject;
      const int size = a.dty == SQLT_NUM ? 22 : a.dty == SQLT_DAT ? 8 : embedded ? 0 : 8;
      if (size == 8 && a.dty != SQLT_DAT) {
        const int aligned = (next + 7) / 8 * 8;
        if (aligned != next) {
          for (TypeAttr* moved : atCursor) moved->valueOffset = aligned;
          next = aligned;
        }
      }
      a.valueOffset = next;
      next += size;
      if (size == 0)
        atCursor.push_back(&a);
      else
        atCursor.clear();
      outer.flat.push_back(&a);
      if (embedded) PlaceInto(outer, *a.type, next, nextInd, atCursor);
    }
  }
  static void Place(TypeInfo& t) {
    int next = 0, nextInd = 2;
    std::vector<TypeAttr*> atCursor;
    t.flat.clear();
    PlaceInto(t, t, next, nextInd, atCursor);
    t.valueSize = next;
    t.indSize = nextInd;
  }
};

}  // namespace

std::shared_ptr<TypeInfo> LoadType(PGconn* pg, const std::string& schema, const std::string& name,
                                   std::string& problem) {
  Loader l{pg, {}, {}};
  auto t = l.Load(schema, name, 0);
  problem = l.problem;
  return t;
}

TypeDesc::TypeDesc(Env* e, std::shared_ptr<TypeInfo> t)
    : Handle(kQociTypeDescriptor, e), info(std::move(t)) {}

TypeParam::TypeParam(Env* e, std::shared_ptr<TypeInfo> t, Kind k, int i)
    : Handle(OCI_DTYPE_PARAM, e), info(std::move(t)), kind(k), index(i) {}

namespace {

template <class T>
sword Put(void* attributep, ub4* sizep, T v) {
  std::memcpy(attributep, &v, sizeof v);
  if (sizep != nullptr) *sizep = sizeof v;
  return OCI_SUCCESS;
}
const std::string& NoText() {
  static const std::string empty;
  return empty;
}
sword PutText(void* attributep, ub4* sizep, const std::string& s) {
  *static_cast<const char**>(attributep) = s.c_str();
  if (sizep != nullptr) *sizep = static_cast<ub4>(s.size());
  return OCI_SUCCESS;
}

TypeParam* NewParam(Env* env, std::shared_ptr<TypeInfo> t, TypeParam::Kind k, int i) {
  auto* p = new TypeParam(env, std::move(t), k, i);
  AddChild(env, p);
  Register(p);
  return p;
}

// A REF to a type: made once per type descriptor and kept with it.
RefBox* TypeRefOf(const std::shared_ptr<TypeInfo>& t) {
  static std::mutex lock;
  static std::map<const TypeInfo*, RefBox*> refs;
  std::lock_guard g(lock);
  RefBox*& r = refs[t.get()];
  if (r == nullptr) {
    r = TheCache().Make<RefBox>(Kind::Ref);
    r->type = t;
    r->toType = true;
  }
  return r;
}

}  // namespace

void* TypeRefFor(const std::shared_ptr<TypeInfo>& t) { return TypeRefOf(t); }

bool ObjectAttrGet(Handle* h, void* attributep, ub4* sizep, ub4 attr, ErrorHandle* err, sword& rc) {
  if (auto* d = dynamic_cast<DescribeHandle*>(h)) {
    if (attr != kAttrParam) return false;
    if (d->param == nullptr) {
      rc = Fail(err, 24328, "illegal attribute value: nothing has been described");
      return true;
    }
    rc = Put<void*>(attributep, sizep, d->param);
    return true;
  }
  auto* p = dynamic_cast<TypeParam*>(h);
  if (p == nullptr) return false;
  const TypeInfo& t = *p->info;
  if (attributep == nullptr) {
    rc = OCI_ERROR;
    return true;
  }
  if (p->kind == TypeParam::Type) {
    switch (attr) {
      case kAttrTypecode:
        rc = Put<OCITypeCode>(attributep, sizep,
                              t.collection ? kTypecodeNamedCollection : kTypecodeObject);
        return true;
      case kAttrCollectionTypecode:
        rc = Put<OCITypeCode>(attributep, sizep, t.collection ? t.collTypecode : 0);
        return true;
      case kAttrCollectionElement:
        if (!t.collection) {
          rc = Fail(err, 24328, "illegal attribute value: the type is no collection");
          return true;
        }
        rc = Put<void*>(attributep, sizep, NewParam(p->env, p->info, TypeParam::Attribute, -1));
        return true;
      case kAttrNumTypeAttrs:
        rc = Put<ub2>(attributep, sizep, static_cast<ub2>(t.attrs.size()));
        return true;
      case kAttrListTypeAttrs:
        rc = Put<void*>(attributep, sizep, NewParam(p->env, p->info, TypeParam::List, 0));
        return true;
      case kAttrIsInline:
        rc = Put<ub1>(attributep, sizep, 1);  // instances hold embedded objects inline
        return true;
      case kAttrRefTdo:
        rc = Put<void*>(attributep, sizep, TypeRefOf(p->info));
        return true;
      case OCI_ATTR_NAME:
        rc = PutText(attributep, sizep, t.name);
        return true;
      case OCI_ATTR_SCHEMA_NAME:
        rc = PutText(attributep, sizep, t.schema);
        return true;
      case kAttrNumElements:
        rc = Put<ub4>(attributep, sizep, static_cast<ub4>(t.maxElements));
        return true;
      default:
        rc = Fail(err, 24328, "illegal attribute value for a type: " + std::to_string(attr));
        return true;
    }
  }
  if (p->kind == TypeParam::List) {
    rc = Fail(err, 24328, "illegal attribute value for a list of attributes");
    return true;
  }
  const TypeAttr& a = p->Attr();
  switch (attr) {
    case OCI_ATTR_NAME:
      rc = PutText(attributep, sizep, a.name);
      return true;
    case OCI_ATTR_DATA_TYPE:
      rc = Put<ub2>(attributep, sizep, a.dty);
      return true;
    case OCI_ATTR_DATA_SIZE:
      rc = Put<ub2>(attributep, sizep, a.size);
      return true;
    case OCI_ATTR_PRECISION:
      rc = Put<ub1>(attributep, sizep, a.precision);
      return true;
    case OCI_ATTR_SCALE:
      rc = Put<sb1>(attributep, sizep, a.scale);
      return true;
    case kAttrTypecode:
      rc = Put<OCITypeCode>(attributep, sizep, a.typecode);
      return true;
    // The text handed out must outlive the call: never a temporary.
    case OCI_ATTR_TYPE_NAME:
      rc = PutText(attributep, sizep, a.type ? a.type->name : NoText());
      return true;
    case OCI_ATTR_SCHEMA_NAME:
      rc = PutText(attributep, sizep, a.type ? a.type->schema : NoText());
      return true;
    case kAttrRefTdo:
      if (!a.type) {
        rc = Fail(err, 24328, "illegal attribute value: the attribute has no type of its own");
        return true;
      }
      rc = Put<void*>(attributep, sizep, TypeRefOf(a.type));
      return true;
    default:
      rc = Fail(err, 24328, "illegal attribute value for an attribute: " + std::to_string(attr));
      return true;
  }
}

sword ObjectParamGet(Handle* h, ErrorHandle* err, void** out, ub4 pos) {
  auto* p = dynamic_cast<TypeParam*>(h);
  if (p == nullptr || p->kind != TypeParam::List) return OCI_INVALID_HANDLE;
  if (pos < 1 || pos > p->info->attrs.size())
    return Fail(err, 24334, "no descriptor for this position");
  *out = NewParam(p->env, p->info, TypeParam::Attribute, int(pos) - 1);
  return OCI_SUCCESS;
}

bool ObjectToServer(const ObjectSlots& s, ub2 dty, ub4 row, std::string& out) {
  void* v = s.values == nullptr ? nullptr : s.values[row];
  if (v == nullptr) return false;
  if (dty == SQLT_REF) {
    auto* r = TheCache().Find<RefBox>(v, Kind::Ref);
    if (r == nullptr || r->table.empty()) return false;
    out = RefText(*r);
    return true;
  }
  if (auto* c = TheCache().Find<CollBox>(v, Kind::Coll)) {
    out = CollLiteral(*c);
    return true;
  }
  ObjBox* o = TheCache().Instance(v);
  if (o == nullptr) return false;
  const unsigned char* ind = s.inds != nullptr && s.inds[row] != nullptr
                                 ? static_cast<unsigned char*>(s.inds[row])
                                 : o->ind.data();
  sb2 own = 0;
  std::memcpy(&own, ind, 2);
  if (own == -1) return false;
  size_t flatIndex = 0;
  out = ObjectLiteral(*o->type, o->value.data(), ind, flatIndex);
  return true;
}

bool ObjectFromServer(Env* env, SvcCtx* svc, const ObjectSlots& s, ub2 dty, ub4 row,
                      const char* text) {
  if (s.values == nullptr) return false;
  void*& slot = s.values[row];
  if (dty == SQLT_REF) {
    auto* r = TheCache().Find<RefBox>(slot, Kind::Ref);
    if (r == nullptr) {
      r = TheCache().Make<RefBox>(Kind::Ref);
      slot = r;
    }
    TypeAttr a;
    a.dty = SQLT_REF;
    a.type = s.type;
    unsigned char at[8];
    SetPointer(at, r);
    SetValue(a, at, text == nullptr ? std::string() : text, env, svc);
    if (s.inds != nullptr && s.inds[row] != nullptr)
      *static_cast<OCIInd*>(s.inds[row]) = text ? 0 : -1;
    return true;
  }
  if (!s.type) return false;
  if (s.type->collection) {
    auto* c = TheCache().Find<CollBox>(slot, Kind::Coll);
    if (c == nullptr) {
      c = TheCache().Make<CollBox>(Kind::Coll);
      c->type = s.type;
      slot = c;
    }
    TypeAttr a;
    a.dty = SQLT_NTY;
    a.typecode = kTypecodeNamedCollection;
    a.type = s.type;
    unsigned char at[8];
    SetPointer(at, c);
    SetValue(a, at, text == nullptr ? "{}" : text, env, svc);
    if (s.inds != nullptr && s.inds[row] != nullptr)
      *static_cast<OCIInd*>(s.inds[row]) = text ? 0 : -1;
    return true;
  }
  ObjBox* o = TheCache().Instance(slot);
  if (o == nullptr) {
    o = TheCache().MakeObject(s.type);
    slot = o->value.data();
  }
  const sb2 own = text == nullptr ? -1 : 0;
  std::memcpy(o->ind.data(), &own, 2);
  SetObject(*o->type, o->value.data(), o->ind.data(),
            text == nullptr ? std::vector<std::optional<std::string>>{} : SplitLiteral(text), env,
            svc);
  if (s.inds != nullptr) s.inds[row] = o->ind.data();
  return true;
}

}  // namespace qoci

namespace qoci {

std::shared_ptr<TypeInfo> TypeOf(const void* tdo) {
  auto* d = Get<TypeDesc>(tdo, kQociTypeDescriptor);
  return d == nullptr ? nullptr : d->info;
}

namespace {

constexpr sb4 kOraBadArgument = 21560;
constexpr sb4 kOraNotAnObject = 21710;

TypeDesc* NewTypeDesc(Env* env, std::shared_ptr<TypeInfo> t) {
  auto* d = new TypeDesc(env, std::move(t));
  AddChild(env, d);
  Register(d);
  return d;
}

std::string NameText(const OraText* p, ub4 len) {
  return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p), len);
}

// "NAME" or "SCHEMA.NAME": unquoted parts upper-case, quoted ones as written.
void SplitName(const std::string& text, std::string& schema, std::string& name) {
  auto part = [](std::string s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return UpperAscii(s);
  };
  const size_t dot = text.find('.');
  schema = dot == std::string::npos ? std::string() : part(text.substr(0, dot));
  name = part(dot == std::string::npos ? text : text.substr(dot + 1));
}

// Loads a type over the service's connection; null with the error recorded.
std::shared_ptr<TypeInfo> TypeOnService(SvcCtx* svc, ErrorHandle* err, const std::string& schema,
                                        const std::string& name) {
  std::shared_ptr<Connection> conn;
  if (Connected(svc, err, conn) != OCI_SUCCESS) return nullptr;
  std::string problem;
  auto t = LoadType(conn->pg(), schema, name, problem);
  if (!t) Fail(err, 4043, "object " + name + " does not exist: " + problem);
  return t;
}

// Every collection attribute of a new instance starts as an empty collection.
void InitInstance(ObjBox& o, bool notNull) {
  const sb2 ind = notNull ? 0 : -1;
  for (size_t i = 0; i < o.ind.size(); i += 2) std::memcpy(o.ind.data() + i, &ind, 2);
  for (const TypeAttr* a : o.type->flat)
    if (a->dty == SQLT_NTY && a->typecode == kTypecodeNamedCollection && a->type) {
      auto* c = TheCache().Make<CollBox>(Kind::Coll);
      c->type = a->type;
      SetPointer(o.value.data() + a->valueOffset, c);
    }
}

// A row of an object table over the service's connection: the table checked by the server
// before it names anything in SQL, its type, and the statements that read, lock or change it.
class RowAccess {
 public:
  RowAccess(SvcCtx* svc, ErrorHandle* err) : svc_(svc), err_(err) {}
  sword Open(const std::string& table) {
    if (svc_ == nullptr || Lookup(svc_) != svc_)
      return Fail(err_, 21779, "duration not active: the object has no session");
    guard_ = std::unique_lock(svc_->lock);
    if (Connected(svc_, err_, conn_) != OCI_SUCCESS) return OCI_ERROR;
    PGresult* q = Guarded(
        "SELECT c.oid::regclass::text, o.owner, o.type_name FROM pg_catalog.pg_class c LEFT JOIN "
        "qoci.object_tables o ON o.table_oid = c.oid WHERE c.oid = to_regclass($1)",
        {table});
    const bool found = PQresultStatus(q) == PGRES_TUPLES_OK && PQntuples(q) == 1;
    if (found) {
      table_ = PQgetvalue(q, 0, 0);
      owner_ = PQgetvalue(q, 0, 1);
      typeName_ = PQgetvalue(q, 0, 2);
    }
    PQclear(q);
    return found ? OCI_SUCCESS : Fail(err_, 21700, "object does not exist or is marked for delete");
  }
  PGconn* pg() const { return conn_->pg(); }
  const std::string& table() const { return table_; }
  std::shared_ptr<TypeInfo> Type() {
    std::string problem;
    auto t = LoadType(pg(), owner_, typeName_, problem);
    if (!t) Fail(err_, 21700, "object does not exist: " + problem);
    return t;
  }
  // The row's attribute values in the type's order; false with the error recorded.
  bool Read(const std::string& key, std::vector<std::optional<std::string>>& fields) {
    PGresult* row = Guarded("SELECT * FROM " + table_ + " WHERE rowid = $1", {key});
    if (PQresultStatus(row) != PGRES_TUPLES_OK || PQntuples(row) != 1) {
      if (PQresultStatus(row) != PGRES_TUPLES_OK)
        FailResult(err_, row, false);
      else
        Fail(err_, 21700, "object does not exist or is marked for delete");
      PQclear(row);
      return false;
    }
    const int rowid = PQfnumber(row, "rowid");
    for (int c = 0; c < PQnfields(row); ++c)
      if (c != rowid)
        fields.push_back(PQgetisnull(row, 0, c)
                             ? std::nullopt
                             : std::optional<std::string>(PQgetvalue(row, 0, c)));
    PQclear(row);
    return true;
  }
  // Runs a change in the session's transaction; a failure undoes only itself.
  sword Change(const std::string& sql, const std::vector<std::string>& values,
               std::string* first = nullptr) {
    if (PQtransactionStatus(pg()) == PQTRANS_IDLE && ExecSimple(err_, pg(), "BEGIN") != OCI_SUCCESS)
      return OCI_ERROR;
    if (ExecSimple(err_, pg(), "SAVEPOINT qoci_object") != OCI_SUCCESS) return OCI_ERROR;
    std::vector<const char*> v;
    for (const auto& s : values) v.push_back(s.c_str());
    PGresult* r =
        PQexecParams(pg(), sql.c_str(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) FailResult(err_, r, false);
    if (ok && first != nullptr && PQntuples(r) == 1 && PQnfields(r) >= 1)
      *first = PQgetvalue(r, 0, 0);
    PQclear(r);
    ExecSimple(nullptr, pg(),
               ok ? "RELEASE SAVEPOINT qoci_object" : "ROLLBACK TO SAVEPOINT qoci_object");
    return ok ? OCI_SUCCESS : OCI_ERROR;
  }

 private:
  // A read that fails (a forged name in a REF, say) must not abort the session's transaction.
  PGresult* Guarded(const std::string& sql, const std::vector<std::string>& values) {
    const bool inTransaction = PQtransactionStatus(pg()) == PQTRANS_INTRANS;
    if (inTransaction) ExecSimple(nullptr, pg(), "SAVEPOINT qoci_object_read");
    std::vector<const char*> v;
    for (const auto& s : values) v.push_back(s.c_str());
    PGresult* r =
        PQexecParams(pg(), sql.c_str(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    if (inTransaction)
      ExecSimple(nullptr, pg(),
                 PQresultStatus(r) == PGRES_TUPLES_OK ? "RELEASE SAVEPOINT qoci_object_read"
                                                      : "ROLLBACK TO SAVEPOINT qoci_object_read");
    return r;
  }

  SvcCtx* svc_;
  ErrorHandle* err_;
  std::unique_lock<std::mutex> guard_;
  std::shared_ptr<Connection> conn_;
  std::string table_, owner_, typeName_;
};

// The row a REF names, as an instance of its type.
sword PinRow(Env* env, ErrorHandle* err, RefBox& r, void** object) {
  RowAccess row(r.svc, err);
  if (row.Open(r.table) != OCI_SUCCESS) return OCI_ERROR;
  if (!r.type) r.type = row.Type();
  if (!r.type) return OCI_ERROR;
  std::vector<std::optional<std::string>> fields;
  if (!row.Read(r.key, fields)) return OCI_ERROR;
  ObjBox* o = TheCache().MakeObject(r.type);
  InitInstance(*o, true);
  SetObject(*o->type, o->value.data(), o->ind.data(), fields, env, r.svc);
  o->table = row.table();
  o->key = r.key;
  o->svc = r.svc;
  *object = o->value.data();
  return OCI_SUCCESS;
}

// A column of an object table as the server names it: the attribute's Oracle name folded.
std::string ColumnOf(const std::string& oracleName) {
  for (char c : oracleName)
    if (std::islower(static_cast<unsigned char>(c))) return SqlIdentifier(oracleName);
  return SqlIdentifier(LowerAscii(oracleName));
}

template <class Body>
sword OnCacheCall(const void* errhp, Body&& body) {
  ErrorHandle* err = GetError(errhp);
  if (err == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  return body(err);
}

Elem* ElemAt(CollBox* c, sb4 index) {
  return c == nullptr || index < 0 || size_t(index) >= c->elems.size() ? nullptr
                                                                       : &c->elems[size_t(index)];
}

// Copies an element value given the way OCICollAppend and OCICollAssignElem take it: numbers
// and dates by address, strings and raws as OCIString*/OCIRaw*, objects as an instance.
void PutElem(CollBox& c, Elem& e, const void* elem, const void* elemind) {
  const TypeAttr& a = c.type->element;
  OCIInd ind = 0;
  if (elemind != nullptr) std::memcpy(&ind, elemind, sizeof ind);
  FreeValue(a, e.value);
  std::memset(e.value, 0, sizeof e.value);
  e.ind = ind;
  e.exists = true;
  if (ind == -1 || elem == nullptr) {
    e.ind = -1;
    return;
  }
  if (a.dty == SQLT_NUM) std::memcpy(e.value, elem, 22);
  if (a.dty == SQLT_DAT) std::memcpy(e.value, elem, 8);
  if (a.dty == SQLT_CHR || a.dty == SQLT_AFC || a.dty == SQLT_BIN) {
    auto* from = TheCache().Find<TextBox>(elem, Kind::Text);
    auto* t = TheCache().Make<TextBox>(Kind::Text);
    if (from != nullptr) t->bytes = from->bytes;
    SetPointer(e.value, t);
  }
}

}  // namespace

}  // namespace qoci

using namespace qoci;

QOCI_EXPORT sword OCITypeByName(OCIEnv* env, OCIError* errhp, const OCISvcCtx* svchp,
                                const OraText* schema_name, ub4 s_length, const OraText* type_name,
                                ub4 t_length, const OraText*, ub4, OCIDuration, OCITypeGetOpt,
                                OCIType** tdo) {
  auto* e = Get<Env>(env, OCI_HTYPE_ENV);
  if (e == nullptr || tdo == nullptr) return OCI_INVALID_HANDLE;
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle* err) -> sword {
    std::string schema, name;
    SplitName((s_length > 0 ? NameText(schema_name, s_length) + "." : std::string()) +
                  NameText(type_name, t_length),
              schema, name);
    auto t = TypeOnService(svc, err, schema, name);
    if (!t) return OCI_ERROR;
    *tdo = reinterpret_cast<OCIType*>(NewTypeDesc(e, t));
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCIDescribeAny(OCISvcCtx* svchp, OCIError* errhp, dvoid* objptr, ub4 objnm_len,
                                 ub1 objptr_typ, ub1, ub1 objtyp, OCIDescribe* dschp) {
  auto* d = dynamic_cast<DescribeHandle*>(Lookup(dschp));
  if (d == nullptr || objptr == nullptr) return OCI_INVALID_HANDLE;
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle* err) -> sword {
    std::shared_ptr<TypeInfo> t;
    if (objptr_typ == 1) {
      // Described by name: only types are modelled here.
      if (objtyp != 6 && objtyp != 0)
        return Fail(err, kOraUnimplemented, "unimplemented feature: describing this object kind");
      std::string schema, name;
      SplitName(NameText(static_cast<const OraText*>(objptr), objnm_len), schema, name);
      t = TypeOnService(svc, err, schema, name);
      if (!t) return OCI_ERROR;
    } else if (auto* ref = TheCache().Find<RefBox>(objptr, Kind::Ref); ref && ref->toType) {
      t = ref->type;
    } else {
      t = TypeOf(objptr);
      if (!t) return Fail(err, kOraBadArgument, "argument is not a type descriptor");
    }
    d->param = NewParam(d->env, t, TypeParam::Type, 0);
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCIObjectNew(OCIEnv* env, OCIError* errhp, const OCISvcCtx* svc,
                               OCITypeCode typecode, OCIType* tdo, dvoid* table, OCIDuration,
                               int value, dvoid** instance) {
  auto* e = Get<Env>(env, OCI_HTYPE_ENV);
  if (e == nullptr || instance == nullptr) return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    if (typecode == SQLT_REF) {
      auto* r = TheCache().Make<RefBox>(Kind::Ref);
      r->svc = Get<SvcCtx>(svc, OCI_HTYPE_SVCCTX);
      *instance = r;
      return OCI_SUCCESS;
    }
    auto t = TypeOf(tdo);
    // In a pinned object table the object is persistent: the next flush inserts its row.
    TableBox* in = nullptr;
    if (table != nullptr) {
      in = TheCache().Find<TableBox>(table, Kind::Table);
      if (in == nullptr) return Fail(err, kOraBadArgument, "argument is not a pinned table");
      if (t && t->pgType != in->type->pgType)
        return Fail(err, kOraBadArgument, "the type is not the type of the table");
      t = in->type;
    }
    if (!t) return Fail(err, kOraBadArgument, "a type descriptor is needed for this type code");
    if (t->collection) {
      auto* c = TheCache().Make<CollBox>(Kind::Coll);
      c->type = t;
      *instance = c;
      return OCI_SUCCESS;
    }
    ObjBox* o = TheCache().MakeObject(t);
    o->svc = Get<SvcCtx>(svc, OCI_HTYPE_SVCCTX);
    if (in != nullptr) {
      o->svc = in->svc;
      o->table = in->table;
      o->pendingInsert = true;
    }
    InitInstance(*o, value != 0);
    *instance = o->value.data();
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCIObjectFree(OCIEnv*, OCIError* errhp, dvoid* instance, ub2) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    if (TheCache().Free(instance)) return OCI_SUCCESS;
    return Fail(err, kOraNotAnObject, "argument is expecting a valid memory address of an object");
  });
}

bool qoci::ComplexObjectAttrSet(Handle* h, void* attributep, ub4 attr, ErrorHandle* err,
                                sword& rc) {
  auto* handle = dynamic_cast<ComplexObjectHandle*>(h);
  auto* desc = dynamic_cast<ComplexObjectDesc*>(h);
  if (handle == nullptr && desc == nullptr) return false;
  auto number = [&](ub4& to) {
    if (attributep == nullptr) return Fail(err, kOraBadArgument, "invalid parameter: no value");
    std::memcpy(&to, attributep, sizeof to);
    return OCI_SUCCESS;
  };
  if (handle != nullptr && attr == OCI_ATTR_COMPLEXOBJECT_LEVEL) {
    rc = number(handle->level);
  } else if (handle != nullptr && attr == OCI_ATTR_COMPLEXOBJECT_COLL_OUTOFLINE) {
    rc = attributep == nullptr ? Fail(err, kOraBadArgument, "invalid parameter: no value")
                               : (handle->collOutOfLine = *static_cast<ub1*>(attributep), 0);
  } else if (desc != nullptr && attr == OCI_ATTR_COMPLEXOBJECTCOMP_TYPE) {
    // The type descriptor itself is the value, as with every handle-valued attribute.
    auto type = TypeOf(attributep);
    rc = type ? (desc->part.type = std::move(type), OCI_SUCCESS)
              : Fail(err, kOraBadArgument, "invalid parameter: not a type descriptor");
  } else if (desc != nullptr && attr == OCI_ATTR_COMPLEXOBJECTCOMP_TYPE_LEVEL) {
    rc = number(desc->part.level);
  } else {
    rc = Fail(err, kOraInvalidHandleUse, "illegal attribute for this handle type");
  }
  return true;
}

// Puts a complex object component (a type and how deep to follow it) at a 1-based position of
// the complex object description.
QOCI_EXPORT sword OCIParamSet(dvoid* hdlp, ub4 htyp, OCIError* errhp, const dvoid* dscp, ub4 dtyp,
                              ub4 pos) {
  auto* handle = Get<ComplexObjectHandle>(hdlp, OCI_HTYPE_COMPLEXOBJECT);
  auto* desc = Get<ComplexObjectDesc>(dscp, OCI_DTYPE_COMPLEXOBJECTCOMP);
  if (htyp != OCI_HTYPE_COMPLEXOBJECT || dtyp != OCI_DTYPE_COMPLEXOBJECTCOMP || handle == nullptr ||
      desc == nullptr)
    return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    if (pos == 0 || pos > handle->parts.size() + 1)
      return Fail(err, 24328, "illegal attribute value: position " + std::to_string(pos));
    if (!desc->part.type)
      return Fail(err, 24328, "illegal attribute value: the component names no type");
    if (pos > handle->parts.size())
      handle->parts.push_back(desc->part);
    else
      handle->parts[pos - 1] = desc->part;
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCIObjectPin(OCIEnv* env, OCIError* errhp, OCIRef* object_ref,
                               OCIComplexObject* corhdl, OCIPinOpt, OCIDuration, OCILockOpt,
                               dvoid** object) {
  auto* e = Get<Env>(env, OCI_HTYPE_ENV);
  if (e == nullptr || object == nullptr) return OCI_INVALID_HANDLE;
  // A complex object description only says what may come along; each object is read when pinned.
  if (corhdl != nullptr && Get<ComplexObjectHandle>(corhdl, OCI_HTYPE_COMPLEXOBJECT) == nullptr)
    return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    auto* r = TheCache().Find<RefBox>(object_ref, Kind::Ref);
    if (r == nullptr) return Fail(err, kOraBadArgument, "argument is not a reference");
    if (r->toType) {
      *object = NewTypeDesc(e, r->type);
      return OCI_SUCCESS;
    }
    if (r->table.empty()) return Fail(err, 21700, "object does not exist: the reference is null");
    return PinRow(e, err, *r, object);
  });
}

QOCI_EXPORT sword OCIObjectUnpin(OCIEnv*, OCIError* errhp, dvoid* object) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    if (auto* d = Get<TypeDesc>(object, kQociTypeDescriptor)) {
      FreeHandle(d);
      return OCI_SUCCESS;
    }
    if (TheCache().Find<TableBox>(object, Kind::Table) != nullptr) {
      TheCache().Free(object);
      return OCI_SUCCESS;
    }
    // A pinned row stays in the cache until the caller frees it.
    if (TheCache().Instance(object) != nullptr) return OCI_SUCCESS;
    return Fail(err, kOraNotAnObject, "argument is expecting a valid memory address of an object");
  });
}

// An object table by name, checked by the server, for OCIObjectNew to make its rows in.
QOCI_EXPORT sword OCIObjectPinTable(OCIEnv* env, OCIError* errhp, const OCISvcCtx* svchp,
                                    const OraText* schema_name, ub4 s_n_length,
                                    const OraText* object_name, ub4 o_n_length, const OCIRef*,
                                    OCIDuration, dvoid** object) {
  auto* svc = Get<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
  if (Get<Env>(env, OCI_HTYPE_ENV) == nullptr || svc == nullptr || object == nullptr)
    return OCI_INVALID_HANDLE;
  // The row access takes the service's lock itself.
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    if (object_name == nullptr || o_n_length == 0)
      return Fail(err, kOraBadArgument, "invalid parameter: no table name");
    // Unquoted, so that the server folds an Oracle upper-case name as it stores it.
    std::string name = NameText(object_name, o_n_length);
    if (schema_name != nullptr && s_n_length > 0)
      name = NameText(schema_name, s_n_length) + "." + name;
    RowAccess row(svc, err);
    if (row.Open(name) != OCI_SUCCESS) return OCI_ERROR;
    auto type = row.Type();
    if (!type) return OCI_ERROR;
    auto* box = TheCache().Make<TableBox>(Kind::Table);
    box->type = std::move(type);
    box->table = row.table();
    box->svc = svc;
    *object = box;
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCIObjectGetInd(OCIEnv*, OCIError* errhp, dvoid* instance, dvoid** null_struct) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    if (ObjBox* o = TheCache().Instance(instance)) {
      *null_struct = o->ind.data();
      return OCI_SUCCESS;
    }
    if (auto* c = TheCache().Find<CollBox>(instance, Kind::Coll)) {
      *null_struct = &c->ind;
      return OCI_SUCCESS;
    }
    return Fail(err, kOraNotAnObject, "argument is expecting a valid memory address of an object");
  });
}

QOCI_EXPORT sword OCIObjectGetObjectRef(OCIEnv*, OCIError* errhp, dvoid* object,
                                        OCIRef* object_ref) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    auto* r = TheCache().Find<RefBox>(object_ref, Kind::Ref);
    if (r == nullptr) return Fail(err, kOraBadArgument, "argument is not a reference");
    if (auto t = TypeOf(object)) {
      *r = *TypeRefOf(t);
      return OCI_SUCCESS;
    }
    ObjBox* o = TheCache().Instance(object);
    if (o == nullptr || o->table.empty())
      return Fail(err, 22160, "the object is not persistent: it has no reference");
    r->toType = false;
    r->type = o->type;
    r->table = o->table;
    r->key = o->key;
    r->svc = o->svc;
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCIObjectGetTypeRef(OCIEnv*, OCIError* errhp, dvoid* instance, OCIRef* type_ref) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    auto* r = TheCache().Find<RefBox>(type_ref, Kind::Ref);
    ObjBox* o = TheCache().Instance(instance);
    if (r == nullptr || o == nullptr)
      return Fail(err, kOraNotAnObject,
                  "argument is expecting a valid memory address of an object");
    *r = *TypeRefOf(o->type);
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCIObjectExists(OCIEnv*, OCIError* errhp, dvoid* ins, int* exist) {
  return OnCacheCall(errhp, [&](ErrorHandle*) -> sword {
    *exist = TheCache().Instance(ins) != nullptr;
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCIObjectIsLocked(OCIEnv*, OCIError* errhp, dvoid* ins, int* lock) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    if (TheCache().Instance(ins) == nullptr)
      return Fail(err, kOraNotAnObject,
                  "argument is expecting a valid memory address of an object");
    *lock = 0;  // pins take no row locks here
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCIObjectIsDirty(OCIEnv*, OCIError* errhp, dvoid* ins, int* dirty) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    if (TheCache().Instance(ins) == nullptr)
      return Fail(err, kOraNotAnObject,
                  "argument is expecting a valid memory address of an object");
    ObjBox* o = TheCache().Instance(ins);
    *dirty = o->markedUpdate || o->markedDelete || o->pendingInsert;
    return OCI_SUCCESS;
  });
}

// ---- strings and raws -----------------------------------------------------------------------

QOCI_EXPORT OraText* OCIStringPtr(OCIEnv*, const OCIString* vs) {
  auto* t = TheCache().Find<TextBox>(vs, Kind::Text);
  return t == nullptr ? nullptr : reinterpret_cast<OraText*>(t->bytes.data());
}

QOCI_EXPORT sword OCIStringAssignText(OCIEnv*, OCIError* errhp, const OraText* rhs, ub4 rhs_len,
                                      OCIString** lhs) {
  if (lhs == nullptr) return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle*) -> sword {
    auto* t = TheCache().Find<TextBox>(*lhs, Kind::Text);
    if (t == nullptr) {
      t = TheCache().Make<TextBox>(Kind::Text);
      *lhs = reinterpret_cast<OCIString*>(t);
    }
    t->bytes.assign(reinterpret_cast<const char*>(rhs), rhs == nullptr ? 0 : rhs_len);
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT ub1* OCIRawPtr(OCIEnv*, const OCIRaw* raw) {
  auto* t = TheCache().Find<TextBox>(raw, Kind::Text);
  return t == nullptr ? nullptr : reinterpret_cast<ub1*>(t->bytes.data());
}

QOCI_EXPORT ub4 OCIRawSize(OCIEnv*, const OCIRaw* raw) {
  auto* t = TheCache().Find<TextBox>(raw, Kind::Text);
  return t == nullptr ? 0 : static_cast<ub4>(t->bytes.size());
}

QOCI_EXPORT sword OCIRawAssignBytes(OCIEnv*, OCIError* errhp, const ub1* rhs, ub4 rhs_len,
                                    OCIRaw** lhs) {
  if (lhs == nullptr) return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle*) -> sword {
    auto* t = TheCache().Find<TextBox>(*lhs, Kind::Text);
    if (t == nullptr) {
      t = TheCache().Make<TextBox>(Kind::Text);
      *lhs = reinterpret_cast<OCIRaw*>(t);
    }
    t->bytes.assign(reinterpret_cast<const char*>(rhs), rhs == nullptr ? 0 : rhs_len);
    return OCI_SUCCESS;
  });
}

// ---- numbers --------------------------------------------------------------------------------

QOCI_EXPORT sword OCINumberFromInt(OCIError* errhp, const dvoid* inum, uword inum_length,
                                   uword inum_s_flag, OCINumber* number) {
  if (inum == nullptr || number == nullptr) return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    std::string text;
    const bool sign = inum_s_flag == 2;  // OCI_NUMBER_SIGNED
    switch (inum_length) {
      case 1:
        text = sign ? std::to_string(*static_cast<const sb1*>(inum))
                    : std::to_string(*static_cast<const ub1*>(inum));
        break;
      case 2:
        text = sign ? std::to_string(*static_cast<const sb2*>(inum))
                    : std::to_string(*static_cast<const ub2*>(inum));
        break;
      case 4:
        text = sign ? std::to_string(*static_cast<const sb4*>(inum))
                    : std::to_string(*static_cast<const ub4*>(inum));
        break;
      case 8:
        text = sign ? std::to_string(*static_cast<const long long*>(inum))
                    : std::to_string(*static_cast<const unsigned long long*>(inum));
        break;
      default:
        return Fail(err, kOraBadArgument, "integer length must be 1, 2, 4 or 8");
    }
    SetNumber(number->OCINumberPart, text);
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCINumberToInt(OCIError* errhp, const OCINumber* number, uword rsl_length,
                                 uword rsl_flag, dvoid* rsl) {
  if (rsl == nullptr || number == nullptr) return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    const std::string text = NumberText(number->OCINumberPart);
    if (text.empty()) return Fail(err, 22060, "argument is an invalid or uninitialized number");
    const long double v = quarnel::cnum::ToLongDouble(text);
    const long long whole = static_cast<long long>(v);
    const bool sign = rsl_flag == 2;
    auto fits = [&](long double lo, long double hi) { return v >= lo && v <= hi; };
    switch (rsl_length) {
      case 1:
        if (!(sign ? fits(-128, 127) : fits(0, 255))) break;
        *static_cast<ub1*>(rsl) = static_cast<ub1>(whole);
        return OCI_SUCCESS;
      case 2:
        if (!(sign ? fits(-32768, 32767) : fits(0, 65535))) break;
        *static_cast<ub2*>(rsl) = static_cast<ub2>(whole);
        return OCI_SUCCESS;
      case 4:
        if (!(sign ? fits(-2147483648.0L, 2147483647.0L) : fits(0, 4294967295.0L))) break;
        *static_cast<ub4*>(rsl) = static_cast<ub4>(whole);
        return OCI_SUCCESS;
      case 8:
        if (!(sign ? fits(-9.2233720368547758e18L, 9.2233720368547758e18L) : fits(0, 1.8e19L)))
          break;
        *static_cast<long long*>(rsl) = whole;
        return OCI_SUCCESS;
      default:
        return Fail(err, kOraBadArgument, "integer length must be 1, 2, 4 or 8");
    }
    return Fail(err, 22053, "overflow error");
  });
}

QOCI_EXPORT sword OCINumberFromReal(OCIError* errhp, const dvoid* rnum, uword rnum_length,
                                    OCINumber* number) {
  if (rnum == nullptr || number == nullptr) return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    double v = 0;
    if (rnum_length == sizeof(float))
      v = *static_cast<const float*>(rnum);
    else if (rnum_length == sizeof(double))
      v = *static_cast<const double*>(rnum);
    else
      return Fail(err, kOraBadArgument, "real length must be 4 or 8");
    if (!SetNumber(number->OCINumberPart, quarnel::cnum::FormatG(v, 15)))
      return Fail(err, 22065, "number to text translation for the given format causes overflow");
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCINumberToReal(OCIError* errhp, const OCINumber* number, uword rsl_length,
                                  dvoid* rsl) {
  if (rsl == nullptr || number == nullptr) return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    const std::string text = NumberText(number->OCINumberPart);
    if (text.empty()) return Fail(err, 22060, "argument is an invalid or uninitialized number");
    const double v = quarnel::cnum::ToDouble(text);
    if (rsl_length == sizeof(float))
      *static_cast<float*>(rsl) = static_cast<float>(v);
    else if (rsl_length == sizeof(double))
      *static_cast<double*>(rsl) = v;
    else
      return Fail(err, kOraBadArgument, "real length must be 4 or 8");
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCINumberToText(OCIError* errhp, const OCINumber* number, const OraText*, ub4,
                                  const OraText*, ub4, ub4* buf_size, OraText* buf) {
  if (number == nullptr || buf_size == nullptr || buf == nullptr) return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    const std::string text = NumberText(number->OCINumberPart);
    if (text.empty()) return Fail(err, 22060, "argument is an invalid or uninitialized number");
    if (text.size() + 1 > *buf_size)
      return Fail(err, 22065, "the buffer is too small for the number");
    std::memcpy(buf, text.c_str(), text.size() + 1);
    *buf_size = static_cast<ub4>(text.size());
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCINumberFromText(OCIError* errhp, const OraText* str, ub4 str_length,
                                    const OraText*, ub4, const OraText*, ub4, OCINumber* number) {
  if (str == nullptr || number == nullptr) return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    if (!SetNumber(number->OCINumberPart, NameText(str, str_length)))
      return Fail(err, 1722, "invalid number");
    return OCI_SUCCESS;
  });
}

// ---- references -----------------------------------------------------------------------------

QOCI_EXPORT sword OCIRefAssign(OCIEnv*, OCIError* errhp, const OCIRef* source, OCIRef** target) {
  if (target == nullptr) return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    auto* from = TheCache().Find<RefBox>(source, Kind::Ref);
    if (from == nullptr) return Fail(err, kOraBadArgument, "argument is not a reference");
    auto* to = TheCache().Find<RefBox>(*target, Kind::Ref);
    if (to == nullptr) {
      to = TheCache().Make<RefBox>(Kind::Ref);
      *target = reinterpret_cast<OCIRef*>(to);
    }
    *to = *from;
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT void OCIRefClear(OCIEnv*, OCIRef* ref) {
  if (auto* r = TheCache().Find<RefBox>(ref, Kind::Ref)) *r = RefBox{};
}

QOCI_EXPORT int OCIRefIsNull(OCIEnv*, const OCIRef* ref) {
  auto* r = TheCache().Find<RefBox>(ref, Kind::Ref);
  return r == nullptr || (!r->toType && r->table.empty()) ? 1 : 0;
}

QOCI_EXPORT ub4 OCIRefHexSize(OCIEnv*, const OCIRef* ref) {
  auto* r = TheCache().Find<RefBox>(ref, Kind::Ref);
  return r == nullptr ? 0 : static_cast<ub4>(2 * RefText(*r).size());
}

QOCI_EXPORT sword OCIRefToHex(OCIEnv*, OCIError* errhp, const OCIRef* ref, OraText* hex,
                              ub4* hex_length) {
  if (hex == nullptr || hex_length == nullptr) return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    auto* r = TheCache().Find<RefBox>(ref, Kind::Ref);
    if (r == nullptr) return Fail(err, kOraBadArgument, "argument is not a reference");
    const std::string h = Hex(RefText(*r));
    if (h.size() > *hex_length)
      return Fail(err, 22279, "the buffer is too small for the reference");
    std::memcpy(hex, h.data(), h.size());
    *hex_length = static_cast<ub4>(h.size());
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCIRefFromHex(OCIEnv*, OCIError* errhp, const OCISvcCtx* svc, const OraText* hex,
                                ub4 length, OCIRef** ref) {
  if (hex == nullptr || ref == nullptr) return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    std::string bytes;
    auto digit = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                    : -1;
    };
    if (length % 2 != 0) return Fail(err, 22279, "invalid hexadecimal reference");
    for (ub4 i = 0; i < length; i += 2) {
      const int hi = digit(char(hex[i])), lo = digit(char(hex[i + 1]));
      if (hi < 0 || lo < 0) return Fail(err, 22279, "invalid hexadecimal reference");
      bytes += static_cast<char>(hi * 16 + lo);
    }
    const size_t bar = bytes.rfind('|');
    if (bar == std::string::npos) return Fail(err, 22279, "invalid hexadecimal reference");
    auto* r = TheCache().Find<RefBox>(*ref, Kind::Ref);
    if (r == nullptr) {
      r = TheCache().Make<RefBox>(Kind::Ref);
      *ref = reinterpret_cast<OCIRef*>(r);
    }
    *r = RefBox{};
    r->table = bytes.substr(0, bar);
    r->key = bytes.substr(bar + 1);
    r->svc = Get<SvcCtx>(svc, OCI_HTYPE_SVCCTX);
    return OCI_SUCCESS;
  });
}

// ---- collections ----------------------------------------------------------------------------

QOCI_EXPORT sword OCICollSize(OCIEnv*, OCIError* errhp, const OCIColl* coll, sb4* size) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    auto* c = TheCache().Find<CollBox>(coll, Kind::Coll);
    if (c == nullptr || size == nullptr)
      return Fail(err, kOraBadArgument, "argument is not a collection");
    *size = static_cast<sb4>(c->elems.size());
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sb4 OCICollMax(OCIEnv*, const OCIColl* coll) {
  auto* c = TheCache().Find<CollBox>(coll, Kind::Coll);
  return c == nullptr ? 0 : c->type->maxElements;
}

QOCI_EXPORT sword OCICollTrim(OCIEnv*, OCIError* errhp, sb4 trim_num, OCIColl* coll) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    auto* c = TheCache().Find<CollBox>(coll, Kind::Coll);
    if (c == nullptr) return Fail(err, kOraBadArgument, "argument is not a collection");
    if (trim_num < 0 || size_t(trim_num) > c->elems.size())
      return Fail(err, 22167, "given trim size must be less than or equal to the collection size");
    for (sb4 i = 0; i < trim_num; ++i) {
      FreeValue(c->type->element, c->elems.back().value);
      c->elems.pop_back();
    }
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCICollGetElem(OCIEnv*, OCIError* errhp, const OCIColl* coll, sb4 index,
                                 int* exists, dvoid** elem, dvoid** elemind) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    auto* c = TheCache().Find<CollBox>(coll, Kind::Coll);
    if (c == nullptr || exists == nullptr)
      return Fail(err, kOraBadArgument, "argument is not a collection");
    Elem* e = ElemAt(c, index);
    *exists = e != nullptr && e->exists;
    if (!*exists) return OCI_SUCCESS;
    if (elem != nullptr) *elem = e->value;  // numbers and dates in place; OCIString** for text
    if (elemind != nullptr) *elemind = &e->ind;
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCICollAssignElem(OCIEnv*, OCIError* errhp, sb4 index, const dvoid* elem,
                                    const dvoid* elemind, OCIColl* coll) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    auto* c = TheCache().Find<CollBox>(coll, Kind::Coll);
    if (c == nullptr) return Fail(err, kOraBadArgument, "argument is not a collection");
    Elem* e = ElemAt(c, index);
    if (e == nullptr) return Fail(err, 22165, "given index must be in the range of the collection");
    PutElem(*c, *e, elem, elemind);
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCICollAppend(OCIEnv*, OCIError* errhp, const dvoid* elem, const dvoid* elemind,
                                OCIColl* coll) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    auto* c = TheCache().Find<CollBox>(coll, Kind::Coll);
    if (c == nullptr) return Fail(err, kOraBadArgument, "argument is not a collection");
    if (c->type->maxElements > 0 && c->elems.size() >= size_t(c->type->maxElements))
      return Fail(err, 22165, "the varray is full");
    PutElem(*c, c->elems.emplace_back(), elem, elemind);
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCITableDelete(OCIEnv*, OCIError* errhp, sb4 index, OCITable* tbl) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    auto* c = TheCache().Find<CollBox>(tbl, Kind::Coll);
    if (c == nullptr || c->type->collTypecode != kTypecodeTable)
      return Fail(err, kOraBadArgument, "argument is not a nested table");
    Elem* e = ElemAt(c, index);
    if (e == nullptr || !e->exists)
      return Fail(err, 22160, "element at the given index does not exist");
    FreeValue(c->type->element, e->value);
    e->exists = false;
    return OCI_SUCCESS;
  });
}

namespace {

// Marks for the next flush: 1 update, 2 delete, 0 neither.
sword Mark(const void* errhp, const void* object, int what) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    ObjBox* o = TheCache().Instance(object);
    if (o == nullptr)
      return Fail(err, kOraNotAnObject,
                  "argument is expecting a valid memory address of an object");
    if (what != 0 && o->table.empty())
      return Fail(err, 21710, "only objects of an object table can be marked");
    o->markedUpdate = what == 1;
    o->markedDelete = what == 2;
    return OCI_SUCCESS;
  });
}

// Runs body with the row of a persistent instance opened.
template <class Body>
sword OnRow(const void* errhp, const void* object, Body&& body) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    ObjBox* o = TheCache().Instance(object);
    if (o == nullptr)
      return Fail(err, kOraNotAnObject,
                  "argument is expecting a valid memory address of an object");
    if (o->table.empty()) return Fail(err, 22160, "the object is not persistent");
    RowAccess row(o->svc, err);
    if (row.Open(o->table) != OCI_SUCCESS) return OCI_ERROR;
    return body(*o, row, err);
  });
}

}  // namespace

QOCI_EXPORT sword OCIObjectMarkUpdate(OCIEnv*, OCIError* errhp, dvoid* object) {
  return Mark(errhp, object, 1);
}
QOCI_EXPORT sword OCIObjectMarkDelete(OCIEnv*, OCIError* errhp, dvoid* instance) {
  return Mark(errhp, instance, 2);
}
QOCI_EXPORT sword OCIObjectUnmark(OCIEnv*, OCIError* errhp, dvoid* object) {
  return Mark(errhp, object, 0);
}

namespace {

// Writes a marked object back to its opened row: its attributes, or the row's deletion.
sword FlushRow(ObjBox& o, RowAccess& row) {
  sword rc = OCI_SUCCESS;
  std::string columns;
  for (const TypeAttr& a : o.type->attrs)
    columns += (columns.empty() ? "" : ", ") + ColumnOf(a.name);
  if (o.pendingInsert) {
    // A new object deleted before it was ever written leaves no row behind.
    if (!o.markedDelete) {
      size_t flatIndex = 0;
      const std::string literal = ObjectLiteral(*o.type, o.value.data(), o.ind.data(), flatIndex);
      std::string key;
      rc = row.Change("INSERT INTO " + row.table() + " (" + columns + ") SELECT (x).* FROM " +
                          "(SELECT $1::" + o.type->pgType + " AS x) s RETURNING rowid",
                      {literal}, &key);
      if (rc == OCI_SUCCESS) o.key = key;
    }
    if (rc == OCI_SUCCESS) o.pendingInsert = o.markedUpdate = o.markedDelete = false;
    return rc;
  }
  if (o.markedDelete) {
    rc = row.Change("DELETE FROM " + row.table() + " WHERE rowid = $1", {o.key});
  } else if (o.markedUpdate) {
    size_t flatIndex = 0;
    const std::string literal = ObjectLiteral(*o.type, o.value.data(), o.ind.data(), flatIndex);
    rc = row.Change("UPDATE " + row.table() + " SET (" + columns + ") = (SELECT (x).* FROM " +
                        "(SELECT $1::" + o.type->pgType + " AS x) s) WHERE rowid = $2",
                    {literal, o.key});
  }
  if (rc == OCI_SUCCESS) o.markedUpdate = o.markedDelete = false;
  return rc;
}

}  // namespace

QOCI_EXPORT sword OCIObjectFlush(OCIEnv*, OCIError* errhp, dvoid* object) {
  return OnRow(errhp, object,
               [&](ObjBox& o, RowAccess& row, ErrorHandle*) -> sword { return FlushRow(o, row); });
}

// Flushes the service's marked objects: all of them, or those of the REFs the callback hands
// out one by one until it says the last. The first failure stops the flush and names its REF.
QOCI_EXPORT sword OCICacheFlush(OCIEnv*, OCIError* errhp, const OCISvcCtx* svchp, dvoid* context,
                                OCIRef* (*get)(dvoid* context, ub1* last), OCIRef** ref) {
  auto* svc = Get<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
  if (svc == nullptr) return OCI_INVALID_HANDLE;
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    if (ref != nullptr) *ref = nullptr;
    std::vector<ObjBox*> marked = TheCache().Marked(svc);
    if (get != nullptr) {
      std::vector<ObjBox*> chosen;
      for (ub1 last = 0; last == 0;) {
        OCIRef* r = get(context, &last);
        auto* box = TheCache().Find<RefBox>(r, Kind::Ref);
        if (box == nullptr) {
          if (r == nullptr && last != 0) break;
          return Fail(err, kOraBadArgument, "argument is not a reference");
        }
        for (ObjBox* o : marked)
          // A ROWID names its table too, so the key alone finds the row's instances.
          if (o->key == box->key && std::find(chosen.begin(), chosen.end(), o) == chosen.end())
            chosen.push_back(o);
      }
      marked = std::move(chosen);
    }
    for (ObjBox* o : marked) {
      RowAccess row(svc, err);
      if (row.Open(o->table) != OCI_SUCCESS || FlushRow(*o, row) != OCI_SUCCESS) return OCI_ERROR;
    }
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCIObjectLock(OCIEnv*, OCIError* errhp, dvoid* object) {
  return OnRow(errhp, object, [&](ObjBox& o, RowAccess& row, ErrorHandle*) -> sword {
    return row.Change("SELECT 1 FROM " + row.table() + " WHERE rowid = $1 FOR UPDATE NOWAIT",
                      {o.key});
  });
}

QOCI_EXPORT sword OCIObjectRefresh(OCIEnv* env, OCIError* errhp, dvoid* object) {
  return OnRow(errhp, object, [&](ObjBox& o, RowAccess& row, ErrorHandle*) -> sword {
    std::vector<std::optional<std::string>> fields;
    if (!row.Read(o.key, fields)) return OCI_ERROR;
    SetObject(*o.type, o.value.data(), o.ind.data(), fields, Get<Env>(env, OCI_HTYPE_ENV), o.svc);
    o.markedUpdate = o.markedDelete = false;
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCIObjectCopy(OCIEnv* env, OCIError* errhp, const OCISvcCtx*, dvoid* source,
                                dvoid* null_source, dvoid* target, dvoid* null_target, OCIType*,
                                OCIDuration, ub1) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    ObjBox* from = TheCache().Instance(source);
    ObjBox* to = TheCache().Instance(target);
    if (from == nullptr || to == nullptr || from->type->pgType != to->type->pgType)
      return Fail(err, kOraNotAnObject, "source and target must be instances of one type");
    auto* fromInd = static_cast<unsigned char*>(null_source ? null_source : from->ind.data());
    auto* toInd = static_cast<unsigned char*>(null_target ? null_target : to->ind.data());
    size_t flatIndex = 0;
    const std::string literal = ObjectLiteral(*from->type, from->value.data(), fromInd, flatIndex);
    SetObject(*to->type, to->value.data(), toInd, SplitLiteral(literal),
              Get<Env>(env, OCI_HTYPE_ENV), to->svc);
    std::memcpy(toInd, fromInd, 2);
    return OCI_SUCCESS;
  });
}

namespace {

// The attribute a path of names leads to, through embedded objects; null with the error recorded.
const TypeAttr* AttrByPath(ErrorHandle* err, const TypeInfo& type, const OraText** names,
                           const ub4* lengths, ub4 count) {
  const TypeInfo* cur = &type;
  const TypeAttr* found = nullptr;
  for (ub4 k = 0; k < count; ++k) {
    if (cur == nullptr || names == nullptr || lengths == nullptr || names[k] == nullptr) {
      Fail(err, 22305, "attribute/element not found");
      return nullptr;
    }
    const std::string want = UpperAscii(NameText(names[k], lengths[k]));
    found = nullptr;
    for (const TypeAttr& a : cur->attrs)
      if (UpperAscii(a.name) == want) found = &a;
    if (found == nullptr) {
      Fail(err, 22305, "attribute/element not found: " + NameText(names[k], lengths[k]));
      return nullptr;
    }
    const bool embedded = found->dty == SQLT_NTY && found->typecode == kTypecodeObject;
    cur = embedded ? found->type.get() : nullptr;
  }
  if (found == nullptr) Fail(err, 22305, "attribute/element not found");
  return found;
}

bool HeldByPointer(const TypeAttr& a) { return a.dty != SQLT_NUM && a.dty != SQLT_DAT; }

}  // namespace

// An attribute by name (a path through embedded objects): its value as the calls on its type
// take it, its indicator and, for an embedded object, its indicator structure.
QOCI_EXPORT sword OCIObjectGetAttr(OCIEnv* envhp, OCIError* errhp, dvoid* instance,
                                   dvoid* null_struct, OCIType*, const OraText** names,
                                   const ub4* lengths, const ub4 name_count, const ub4*,
                                   const ub4 index_count, OCIInd* attr_null_status,
                                   dvoid** attr_null_struct, dvoid** attr_value,
                                   OCIType** attr_tdo) {
  auto* env = Get<Env>(envhp, OCI_HTYPE_ENV);
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    ObjBox* o = TheCache().Instance(instance);
    if (o == nullptr)
      return Fail(err, kOraNotAnObject,
                  "argument is expecting a valid memory address of an object");
    if (index_count != 0)
      return Fail(err, kOraUnimplemented, "unimplemented feature: collection indexes");
    const TypeAttr* a = AttrByPath(err, *o->type, names, lengths, name_count);
    if (a == nullptr) return OCI_ERROR;
    auto* ind = static_cast<unsigned char*>(null_struct ? null_struct : o->ind.data());
    unsigned char* at = o->value.data() + a->valueOffset;
    const bool embedded = a->dty == SQLT_NTY && a->typecode == kTypecodeObject;
    if (attr_null_status) std::memcpy(attr_null_status, ind + a->indOffset, sizeof(OCIInd));
    if (attr_null_struct) *attr_null_struct = embedded ? ind + a->indOffset : nullptr;
    if (attr_value) *attr_value = HeldByPointer(*a) && !embedded ? PointerAt(at) : at;
    // Objects, collections and references hand out their type; built-in scalars have none.
    if (attr_tdo)
      *attr_tdo = a->type && env != nullptr ? reinterpret_cast<OCIType*>(NewTypeDesc(env, a->type))
                                            : nullptr;
    return OCI_SUCCESS;
  });
}

// Sets an attribute by name from a value given as the calls on its type hand it out.
QOCI_EXPORT sword OCIObjectSetAttr(OCIEnv* env, OCIError* errhp, dvoid* instance,
                                   dvoid* null_struct, OCIType*, const OraText** names,
                                   const ub4* lengths, const ub4 name_count, const ub4*,
                                   const ub4 index_count, const OCIInd null_status,
                                   const dvoid* attr_null_struct, const dvoid* attr_value) {
  return OnCacheCall(errhp, [&](ErrorHandle* err) -> sword {
    ObjBox* o = TheCache().Instance(instance);
    if (o == nullptr)
      return Fail(err, kOraNotAnObject,
                  "argument is expecting a valid memory address of an object");
    if (index_count != 0)
      return Fail(err, kOraUnimplemented, "unimplemented feature: collection indexes");
    const TypeAttr* a = AttrByPath(err, *o->type, names, lengths, name_count);
    if (a == nullptr) return OCI_ERROR;
    auto* ind = static_cast<unsigned char*>(null_struct ? null_struct : o->ind.data());
    unsigned char* at = o->value.data() + a->valueOffset;
    if (a->dty == SQLT_NTY && a->typecode == kTypecodeObject && a->type) {
      // An embedded object whole: copied from an instance of its type through its text form,
      // since its attributes lie at other offsets inside this instance than in its own.
      std::vector<std::optional<std::string>> fields;
      if (null_status != -1) {
        ObjBox* from = TheCache().Instance(attr_value);
        if (from == nullptr || from->type->pgType != a->type->pgType)
          return Fail(err, kOraBadArgument,
                      "invalid parameter: the value is not an instance of the attribute's type");
        const auto* fromInd = static_cast<const unsigned char*>(
            attr_null_struct ? attr_null_struct : from->ind.data());
        size_t flatIndex = 0;
        fields = SplitLiteral(ObjectLiteral(*from->type, from->value.data(), fromInd, flatIndex));
      }
      // A NULL value leaves the attributes as they were and marks every one of them NULL.
      SetObject(*a->type, o->value.data(), ind, fields, Get<Env>(env, OCI_HTYPE_ENV), o->svc);
    } else if (null_status != -1) {
      if (attr_value == nullptr)
        return Fail(err, kOraBadArgument, "invalid parameter: no attribute value");
      // The value as text, read from the caller's form: the data itself, or a pointer to it.
      const void* slot = attr_value;
      const auto* source = HeldByPointer(*a) ? reinterpret_cast<const unsigned char*>(&slot)
                                             : static_cast<const unsigned char*>(attr_value);
      const std::string text = ValueText(*a, source);
      SetValue(*a, at, text, Get<Env>(env, OCI_HTYPE_ENV), o->svc);
    }
    std::memcpy(ind + a->indOffset, &null_status, sizeof null_status);
    if (null_status != -1) {
      const OCIInd notNull = 0;
      std::memcpy(ind, &notNull, sizeof notNull);  // the object itself is not null then
    }
    return OCI_SUCCESS;
  });
}
