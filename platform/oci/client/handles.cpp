// Environments, the live handle table, attributes and error records.
#include <cstring>
#include <unordered_map>

#include "platform/oci/client/datetime.h"
#include "platform/oci/client/lob.h"
#include "platform/oci/client/objects.h"
#include "platform/oci/client/oci_internal.h"
#include "platform/oci/client/statement.h"

namespace qoci {

namespace {

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<const void*, Handle*>* g_table = nullptr;

// The table goes when the library is unloaded or the program ends, so the client keeps nothing
// beyond its own life; a handle the program never freed then shows as the program's leak.
struct TableRelease final {
  ~TableRelease() {
    std::lock_guard guard(TableLock());
    delete g_table;
    g_table = nullptr;
  }
} g_tableRelease;

std::unordered_map<const void*, Handle*>& Table() {
  if (g_table == nullptr) g_table = new std::unordered_map<const void*, Handle*>;
  return *g_table;
}

}  // namespace

void Register(Handle* h) {
  std::lock_guard guard(TableLock());
  Table()[h] = h;
}

void Unregister(Handle* h) {
  std::lock_guard guard(TableLock());
  Table().erase(h);
}

Handle* Lookup(const void* p) {
  if (p == nullptr) return nullptr;
  std::lock_guard guard(TableLock());
  auto it = Table().find(p);
  return it == Table().end() ? nullptr : it->second;
}

ErrorHandle* GetError(const void* p) { return Get<ErrorHandle>(p, OCI_HTYPE_ERROR); }

Session::~Session() { std::fill(password.begin(), password.end(), '\0'); }

void ErrorRecords::Clear() {
  std::lock_guard guard(lock_);
  records_.clear();
}

void ErrorRecords::Add(sb4 code, const std::string& text1251) {
  std::lock_guard guard(lock_);
  records_.push_back({code, text1251});
}

bool ErrorRecords::Get(ub4 index, ErrorRecord& out) const {
  std::lock_guard guard(lock_);
  if (index < 1 || index > records_.size()) return false;
  out = records_[index - 1];
  return true;
}

bool ErrorRecords::Empty() const {
  std::lock_guard guard(lock_);
  return records_.empty();
}

std::string OraMessage(sb4 code, const std::string& textUtf8) {
  char head[16];
  std::snprintf(head, sizeof head, "ORA-%05d: ", static_cast<int>(code));
  return head + textUtf8;
}

sword Fail(ErrorHandle* err, sb4 code, const std::string& textUtf8) {
  if (err != nullptr) {
    err->records.Clear();
    err->records.Add(code, ToClient(OraMessage(code, textUtf8)));
  }
  return OCI_ERROR;
}

sword Warn(ErrorHandle* err, sb4 code, const std::string& textUtf8) {
  if (err != nullptr) err->records.Add(code, ToClient(OraMessage(code, textUtf8)));
  return OCI_SUCCESS_WITH_INFO;
}

sword Unimplemented(const void* errhp) {
  return Fail(GetError(errhp), kOraUnimplemented, "unimplemented feature");
}

void FreeHandle(Handle* h) {
  Unregister(h);
  if (h->type == OCI_HTYPE_ENV) {
    auto* env = static_cast<Env*>(h);
    for (Handle* child : env->children) {
      Unregister(child);
      delete child;
    }
    env->children.clear();
  } else if (h->env != nullptr) {
    h->env->children.erase(h);
    // Service contexts only refer to their server, session and transaction.
    for (Handle* other : h->env->children) {
      if (other->type != OCI_HTYPE_SVCCTX) continue;
      auto* svc = static_cast<SvcCtx*>(other);
      if (svc->server == h) svc->server = nullptr;
      if (svc->session == h) svc->session = nullptr;
      if (svc->trans == h) svc->trans = nullptr;
    }
  }
  delete h;
}

}  // namespace qoci

using namespace qoci;

namespace {

std::mutex& EnvLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void qoci::AddChild(Env* env, Handle* h) {
  std::lock_guard guard(EnvLock());
  env->children.insert(h);
}

namespace {

sword CreateEnv(OCIEnv** envp, ub4 mode) {
  if (envp == nullptr) return OCI_INVALID_HANDLE;
  ChooseClientCharset();
  auto* env = new Env(mode);
  Register(env);
  *envp = reinterpret_cast<OCIEnv*>(env);
  return OCI_SUCCESS;
}

Handle* MakeHandle(ub4 type, Env* env) {
  switch (type) {
    case OCI_HTYPE_ERROR:
      return new ErrorHandle(env);
    case OCI_HTYPE_SVCCTX:
      return new SvcCtx(env);
    case OCI_HTYPE_STMT:
      return new Stmt(env);
    case OCI_HTYPE_SERVER:
      return new Server(env);
    case OCI_HTYPE_SESSION:
      return new Session(env);
    case OCI_HTYPE_TRANS:
      return new Trans(env);
    case OCI_HTYPE_BIND:
    case OCI_HTYPE_DEFINE:
      return new PlainHandle(type, env);
    case OCI_HTYPE_DESCRIBE:
      return new DescribeHandle(env);
    case OCI_HTYPE_COMPLEXOBJECT:
      return new ComplexObjectHandle(env);
    default:
      return nullptr;
  }
}

// Attribute values of text travel as a pointer and a length.
sword GetText(const std::string& value, void* attributep, ub4* sizep) {
  *static_cast<const char**>(attributep) = value.c_str();
  if (sizep != nullptr) *sizep = static_cast<ub4>(value.size());
  return OCI_SUCCESS;
}

void SetText(std::string& value, const void* attributep, ub4 size) {
  value.assign(attributep == nullptr ? "" : static_cast<const char*>(attributep),
               attributep == nullptr ? 0 : size);
}

sword PutHandle(Handle* h, void* attributep) {
  *static_cast<void**>(attributep) = h;
  return OCI_SUCCESS;
}

sword SvcAttrSet(SvcCtx* svc, ErrorHandle* err, void* attributep, ub4 attr) {
  std::lock_guard guard(svc->lock);
  switch (attr) {
    case OCI_ATTR_NONBLOCKING_MODE:
      if (svc->server == nullptr || !svc->server->attached)
        return Fail(err, kOraNotConnected, "not connected to ORACLE");
      svc->nonBlocking = !svc->nonBlocking;
      return OCI_SUCCESS;
    case OCI_ATTR_SERVER: {
      auto* srv = Get<Server>(attributep, OCI_HTYPE_SERVER);
      if (attributep != nullptr && srv == nullptr) return OCI_INVALID_HANDLE;
      svc->server = srv;
      return OCI_SUCCESS;
    }
    case OCI_ATTR_SESSION: {
      auto* ses = Get<Session>(attributep, OCI_HTYPE_SESSION);
      if (attributep != nullptr && ses == nullptr) return OCI_INVALID_HANDLE;
      svc->session = ses;
      return OCI_SUCCESS;
    }
    case OCI_ATTR_TRANS: {
      auto* tr = Get<Trans>(attributep, OCI_HTYPE_TRANS);
      if (attributep != nullptr && tr == nullptr) return OCI_INVALID_HANDLE;
      svc->trans = tr;
      return OCI_SUCCESS;
    }
    default:
      return Fail(err, kOraInvalidHandleUse, "illegal attribute for this handle type");
  }
}

}  // namespace

QOCI_EXPORT sword OCIEnvCreate(OCIEnv** envp, ub4 mode, dvoid*, dvoid* (*)(dvoid*, size_t),
                               dvoid* (*)(dvoid*, dvoid*, size_t), void (*)(dvoid*, dvoid*), size_t,
                               dvoid** usrmempp) {
  if (usrmempp != nullptr) *usrmempp = nullptr;
  std::lock_guard guard(EnvLock());
  return CreateEnv(envp, mode);
}

QOCI_EXPORT sword OCIInitialize(ub4, dvoid*, dvoid* (*)(dvoid*, size_t),
                                dvoid* (*)(dvoid*, dvoid*, size_t), void (*)(dvoid*, dvoid*)) {
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIEnvInit(OCIEnv** envp, ub4 mode, size_t, dvoid** usrmempp) {
  if (usrmempp != nullptr) *usrmempp = nullptr;
  std::lock_guard guard(EnvLock());
  return CreateEnv(envp, mode);
}

QOCI_EXPORT sword OCIHandleAlloc(const dvoid* parenth, dvoid** hndlpp, ub4 type, size_t,
                                 dvoid** usrmempp) {
  auto* env = Get<Env>(parenth, OCI_HTYPE_ENV);
  if (env == nullptr || hndlpp == nullptr) return OCI_INVALID_HANDLE;
  if (usrmempp != nullptr) *usrmempp = nullptr;
  Handle* h = MakeHandle(type, env);
  if (h == nullptr) return OCI_INVALID_HANDLE;
  {
    std::lock_guard guard(EnvLock());
    env->children.insert(h);
  }
  Register(h);
  *hndlpp = h;
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIHandleFree(dvoid* hndlp, ub4 type) {
  Handle* h = Lookup(hndlp);
  if (h == nullptr || h->type != type || type >= OCI_DTYPE_LOB) return OCI_INVALID_HANDLE;
  std::lock_guard guard(EnvLock());
  FreeHandle(h);
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIDescriptorAlloc(const dvoid* parenth, dvoid** descpp, ub4 type, size_t,
                                     dvoid** usrmempp) {
  auto* env = Get<Env>(parenth, OCI_HTYPE_ENV);
  if (env == nullptr || descpp == nullptr) return OCI_INVALID_HANDLE;
  const bool datetime = type == OCI_DTYPE_TIMESTAMP || type == OCI_DTYPE_TIMESTAMP_TZ ||
                        type == OCI_DTYPE_TIMESTAMP_LTZ;
  if (type != OCI_DTYPE_LOB && type != OCI_DTYPE_PARAM && type != OCI_DTYPE_ROWID &&
      type != OCI_DTYPE_FILE && type != OCI_DTYPE_COMPLEXOBJECTCOMP && !datetime)
    return OCI_INVALID_HANDLE;
  if (usrmempp != nullptr) *usrmempp = nullptr;
  Handle* d = type == OCI_DTYPE_LOB || type == OCI_DTYPE_FILE
                  ? static_cast<Handle*>(new LobLocator(type, env))
              : type == OCI_DTYPE_ROWID ? static_cast<Handle*>(new RowidDesc(env))
              : datetime                ? static_cast<Handle*>(new DateTimeDesc(type, env))
              : type == OCI_DTYPE_COMPLEXOBJECTCOMP
                  ? static_cast<Handle*>(new ComplexObjectDesc(env))
                  : new Descriptor(type, env);
  {
    std::lock_guard guard(EnvLock());
    env->children.insert(d);
  }
  Register(d);
  *descpp = d;
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIDescriptorFree(dvoid* descp, ub4 type) {
  Handle* h = Lookup(descp);
  if (h == nullptr || h->type != type || type < OCI_DTYPE_LOB) return OCI_INVALID_HANDLE;
  std::lock_guard guard(EnvLock());
  FreeHandle(h);
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIAttrGet(const dvoid* trgthndlp, ub4 trghndltyp, dvoid* attributep, ub4* sizep,
                             ub4 attrtype, OCIError* errhp) {
  Handle* h = Lookup(trgthndlp);
  if (h == nullptr || h->type != trghndltyp || attributep == nullptr) return OCI_INVALID_HANDLE;
  ErrorHandle* err = GetError(errhp);
  if (err != nullptr) err->records.Clear();
  if (sword rc; ObjectAttrGet(h, attributep, sizep, attrtype, err, rc)) return rc;
  if (sword rc; StatementAttrGet(h, attributep, sizep, attrtype, err, rc)) return rc;
  switch (h->type) {
    case OCI_HTYPE_SVCCTX: {
      auto* svc = static_cast<SvcCtx*>(h);
      std::lock_guard guard(svc->lock);
      switch (attrtype) {
        case OCI_ATTR_NONBLOCKING_MODE:
          *static_cast<ub1*>(attributep) = svc->nonBlocking ? 1 : 0;
          if (sizep != nullptr) *sizep = 1;
          return OCI_SUCCESS;
        case OCI_ATTR_ENV:
          return PutHandle(svc->env, attributep);
        case OCI_ATTR_SERVER:
          return PutHandle(svc->server, attributep);
        case OCI_ATTR_SESSION:
          return PutHandle(svc->session, attributep);
        case OCI_ATTR_TRANS:
          return PutHandle(svc->trans, attributep);
      }
      break;
    }
    case OCI_HTYPE_ENV:
      if (attrtype == OCI_ATTR_ENV_CHARSET_ID) {
        *static_cast<ub2*>(attributep) = ClientCharset();
        if (sizep != nullptr) *sizep = sizeof(ub2);
        return OCI_SUCCESS;
      }
      break;
    case OCI_HTYPE_SERVER: {
      auto* srv = static_cast<Server*>(h);
      if (attrtype == OCI_ATTR_INTERNAL_NAME) return GetText(srv->internalName, attributep, sizep);
      if (attrtype == OCI_ATTR_ENV) return PutHandle(srv->env, attributep);
      break;
    }
    case OCI_HTYPE_SESSION: {
      auto* ses = static_cast<Session*>(h);
      if (attrtype == OCI_ATTR_USERNAME) return GetText(ses->user, attributep, sizep);
      break;
    }
    case OCI_HTYPE_TRANS: {
      auto* tr = static_cast<Trans*>(h);
      if (attrtype == OCI_ATTR_XID) {
        // Both forms are in use: a pointer to the record, as the published interface gives it.
        *static_cast<OCIXid**>(attributep) = &tr->xid;
        if (sizep != nullptr) *sizep = sizeof(OCIXid);
        return OCI_SUCCESS;
      }
      if (attrtype == OCI_ATTR_TRANS_NAME) return GetText(tr->name, attributep, sizep);
      break;
    }
    case OCI_HTYPE_STMT: {
      auto* st = static_cast<Stmt*>(h);
      if (attrtype == OCI_ATTR_ROW_COUNT) {
        *static_cast<ub4*>(attributep) = st->rowCount;
        return OCI_SUCCESS;
      }
      if (attrtype == OCI_ATTR_STMT_TYPE) {
        *static_cast<ub2*>(attributep) = st->stmtType;
        return OCI_SUCCESS;
      }
      break;
    }
    default:
      break;
  }
  return Fail(err, kOraInvalidHandleUse, "illegal attribute for this handle type");
}

QOCI_EXPORT sword OCIAttrSet(dvoid* trgthndlp, ub4 trghndltyp, dvoid* attributep, ub4 size,
                             ub4 attrtype, OCIError* errhp) {
  Handle* h = Lookup(trgthndlp);
  if (h == nullptr || h->type != trghndltyp) return OCI_INVALID_HANDLE;
  ErrorHandle* err = GetError(errhp);
  if (err != nullptr) err->records.Clear();
  if (sword rc; StatementAttrSet(h, attrtype, rc)) return rc;
  if (sword rc; ComplexObjectAttrSet(h, attributep, attrtype, err, rc)) return rc;
  switch (h->type) {
    case OCI_HTYPE_SVCCTX:
      return SvcAttrSet(static_cast<SvcCtx*>(h), err, attributep, attrtype);
    case OCI_HTYPE_SERVER:
      if (attrtype == OCI_ATTR_INTERNAL_NAME) {
        SetText(static_cast<Server*>(h)->internalName, attributep, size);
        return OCI_SUCCESS;
      }
      break;
    case OCI_HTYPE_SESSION: {
      auto* ses = static_cast<Session*>(h);
      if (attrtype == OCI_ATTR_USERNAME) {
        SetText(ses->user, attributep, size);
        return OCI_SUCCESS;
      }
      if (attrtype == OCI_ATTR_PASSWORD) {
        std::fill(ses->password.begin(), ses->password.end(), '\0');
        SetText(ses->password, attributep, size);
        return OCI_SUCCESS;
      }
      break;
    }
    case OCI_HTYPE_TRANS: {
      auto* tr = static_cast<Trans*>(h);
      if (attrtype == OCI_ATTR_XID) {
        if (attributep == nullptr || size < sizeof(OCIXid))
          return Fail(err, kOraInvalidHandleUse, "XID record of 140 bytes expected");
        std::memcpy(&tr->xid, attributep, sizeof(OCIXid));
        if (tr->xid.gtrid_length < 0 || tr->xid.bqual_length < 0 || tr->xid.gtrid_length > 64 ||
            tr->xid.bqual_length > 64) {
          tr->xid.formatID = -1;
          return Fail(err, kOraInvalidHandleUse, "XID parts are longer than 64 bytes");
        }
        return OCI_SUCCESS;
      }
      if (attrtype == OCI_ATTR_TRANS_NAME) {
        SetText(tr->name, attributep, size);
        return OCI_SUCCESS;
      }
      break;
    }
    default:
      break;
  }
  return Fail(err, kOraInvalidHandleUse, "illegal attribute for this handle type");
}

QOCI_EXPORT sword OCIErrorGet(dvoid* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep,
                              OraText* bufp, ub4 bufsiz, ub4 type) {
  Handle* h = Lookup(hndlp);
  if (h == nullptr || h->type != type || (type != OCI_HTYPE_ERROR && type != OCI_HTYPE_ENV))
    return OCI_INVALID_HANDLE;
  const ErrorRecords& records = type == OCI_HTYPE_ERROR ? static_cast<ErrorHandle*>(h)->records
                                                        : static_cast<Env*>(h)->records;
  ErrorRecord rec;
  if (!records.Get(recordno, rec)) return OCI_NO_DATA;
  if (errcodep != nullptr) *errcodep = rec.code;
  if (sqlstate != nullptr) std::memcpy(sqlstate, "00000", 6);
  if (bufp != nullptr && bufsiz > 0) {
    const size_t n = std::min<size_t>(rec.text.size(), bufsiz - 1);
    std::memcpy(bufp, rec.text.data(), n);
    bufp[n] = '\0';
  }
  return OCI_SUCCESS;
}
