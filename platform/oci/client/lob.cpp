// LOB calls over PostgreSQL large objects, and read-only files through directory objects.
#include "platform/oci/client/lob.h"

#include <libpq/libpq-fs.h>

#include <cstring>
#include <string>
#include <vector>
#include <filesystem>
#include <fstream>

extern "C" OCIDescriptorAlloc_fn OCIDescriptorAlloc;

namespace qoci {

namespace {

constexpr sb4 kOraInvalidLob = 22275;
constexpr sb4 kOraNoLob = 22922;
constexpr sb4 kOraFileMissing = 22288;

LobLocator* Locator(const void* p) {
  Handle* h = Lookup(p);
  if (h == nullptr || (h->type != OCI_DTYPE_LOB && h->type != OCI_DTYPE_FILE)) return nullptr;
  return static_cast<LobLocator*>(h);
}

constexpr sb4 kOraLobRowNotLocked = 22920;

sword LoFailed(ErrorHandle* err, PGconn* pg) {
  std::string message = PQerrorMessage(pg);
  while (!message.empty() && message.back() == '\n') message.pop_back();
  if (message.find("does not exist") != std::string::npos)
    return Fail(err, kOraNoLob, "nonexistent LOB value: " + message);
  return Fail(err, kOraServerError, message);
}

// One value of a one-row query with text parameters; empty when there is no row. ok: it ran.
std::string QueryValue(PGconn* pg, const std::string& sql, std::vector<std::string> params,
                       bool& ok) {
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  PGresult* r = PQexecParams(pg, sql.c_str(), static_cast<int>(values.size()), nullptr,
                             values.data(), nullptr, nullptr, 0);
  ok = PQresultStatus(r) == PGRES_TUPLES_OK;
  std::string value = ok && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
  PQclear(r);
  return value;
}

// Oracle writes a LOB only through a row locked by the writing transaction: one it inserted or
// updated, or locked with SELECT ... FOR UPDATE. The row is the one whose LOB column holds the
// large object; a large object no row holds (a temporary one) is the caller's own.
sword CheckRowLocked(PGconn* pg, ErrorHandle* err, LobLocator* loc) {
  const std::string oid = std::to_string(loc->oid);
  bool ok = false;
  if (loc->rowSource.empty()) {
    PGresult* r = PQexec(pg,
                         "SELECT pg_catalog.quote_ident(n.nspname) || '.' || "
                         "pg_catalog.quote_ident(c.relname), pg_catalog.quote_ident(a.attname) "
                         "FROM pg_catalog.pg_attribute a "
                         "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                         "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                         "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                         "JOIN pg_catalog.pg_namespace tn ON tn.oid = t.typnamespace "
                         "WHERE tn.nspname = 'qoci' AND t.typname IN ('clob', 'blob') "
                         "AND c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped "
                         "AND pg_catalog.has_table_privilege(c.oid, 'SELECT')");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      PQclear(r);
      return LoFailed(err, pg);
    }
    for (int i = 0; i < PQntuples(r) && loc->rowSource.empty(); ++i) {
      const std::string source = std::string("FROM ") + PQgetvalue(r, i, 0) + " WHERE " +
                                 PQgetvalue(r, i, 1) + " = $1::oid";
      if (!QueryValue(pg, "SELECT 1 " + source, {oid}, ok).empty()) loc->rowSource = source;
    }
    PQclear(r);
    if (loc->rowSource.empty()) return OCI_SUCCESS;
  }
  // A row version made by a transaction in progress that this one sees is its own.
  PGresult* r = nullptr;
  {
    const std::string sql =
        "SELECT pg_catalog.txid_status(((pg_catalog.txid_current() >> 32) << 32) + "
        "xmin::text::bigint) = 'in progress', xmax::text " +
        loc->rowSource;
    const char* values[] = {oid.c_str()};
    r = PQexecParams(pg, sql.c_str(), 1, nullptr, values, nullptr, nullptr, 0);
  }
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    PQclear(r);
    return LoFailed(err, pg);
  }
  if (PQntuples(r) == 0) {  // the row is gone: the large object is no longer a column's
    PQclear(r);
    return OCI_SUCCESS;
  }
  const bool made = std::strcmp(PQgetvalue(r, 0, 0), "t") == 0;
  const std::string xmax = PQgetvalue(r, 0, 1);
  PQclear(r);
  if (made) return OCI_SUCCESS;
  if (xmax != "0") {
    // Locking again changes nothing when this transaction holds the lock; another holder makes
    // the attempt fail, and a lock that ended is replaced.
    ExecSimple(nullptr, pg, "SAVEPOINT qoci_lob_lock");
    QueryValue(pg, "SELECT 1 " + loc->rowSource + " FOR UPDATE NOWAIT", {oid}, ok);
    const std::string after =
        ok ? QueryValue(pg, "SELECT xmax::text " + loc->rowSource, {oid}, ok) : std::string();
    ExecSimple(nullptr, pg, "ROLLBACK TO SAVEPOINT qoci_lob_lock");
    ExecSimple(nullptr, pg, "RELEASE SAVEPOINT qoci_lob_lock");
    if (ok && after == xmax) return OCI_SUCCESS;
  }
  return Fail(err, kOraLobRowNotLocked, "row containing the LOB value is not locked");
}

// One LOB call on the large object: inside the transaction (started when none is), within a
// savepoint of its own so that a failure leaves the transaction as it was. A write first needs
// its row locked.
template <class Body>
sword OnLob(const void* svchp, const void* errhp, const void* locp, Body&& body,
            bool write = false) {
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle* err) -> sword {
    LobLocator* loc = Locator(locp);
    if (loc == nullptr) return OCI_INVALID_HANDLE;
    if (loc->type == OCI_DTYPE_LOB && loc->oid == 0)
      return Fail(err, kOraInvalidLob, "invalid LOB locator specified");
    std::shared_ptr<Connection> conn;
    if (Connected(svc, err, conn) != OCI_SUCCESS) return OCI_ERROR;
    PGconn* pg = conn->pg();
    if (loc->type == OCI_DTYPE_FILE) return body(pg, loc, err);
    if (PQtransactionStatus(pg) == PQTRANS_IDLE && ExecSimple(err, pg, "BEGIN") != OCI_SUCCESS)
      return OCI_ERROR;
    if (ExecSimple(err, pg, "SAVEPOINT qoci_lob") != OCI_SUCCESS) return OCI_ERROR;
    const sword rc = write && CheckRowLocked(pg, err, loc) != OCI_SUCCESS ? OCI_ERROR
                                                                          : body(pg, loc, err);
    if (rc == OCI_ERROR) {
      ExecSimple(nullptr, pg, "ROLLBACK TO SAVEPOINT qoci_lob");
      ExecSimple(nullptr, pg, "RELEASE SAVEPOINT qoci_lob");
    } else {
      ExecSimple(nullptr, pg, "RELEASE SAVEPOINT qoci_lob");
    }
    return rc;
  });
}

// Opens the large object for the duration of one call.
class Lo {
 public:
  Lo(PGconn* pg, unsigned oid, int mode) : pg_(pg), fd_(lo_open(pg, oid, mode)) {}
  ~Lo() {
    if (fd_ >= 0) lo_close(pg_, fd_);
  }
  Lo(const Lo&) = delete;
  Lo& operator=(const Lo&) = delete;
  bool ok() const { return fd_ >= 0; }
  pg_int64 Size() { return lo_lseek64(pg_, fd_, 0, SEEK_END); }
  bool Read(pg_int64 at, size_t n, std::string& out) {
    out.assign(n, '\0');
    if (lo_lseek64(pg_, fd_, at, SEEK_SET) < 0) return false;
    size_t done = 0;
    while (done < n) {
      const int got = lo_read(pg_, fd_, out.data() + done, n - done);
      if (got < 0) return false;
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    out.resize(done);
    return true;
  }
  bool Write(pg_int64 at, const char* data, size_t n) {
    if (lo_lseek64(pg_, fd_, at, SEEK_SET) < 0) return false;
    size_t done = 0;
    while (done < n) {
      const int put = lo_write(pg_, fd_, data + done, n - done);
      if (put <= 0) return false;
      done += static_cast<size_t>(put);
    }
    return true;
  }
  bool Truncate(pg_int64 len) { return lo_truncate64(pg_, fd_, len) == 0; }

 private:
  PGconn* pg_;
  int fd_;
};

// The local path of a file locator, through the directory objects.
bool FilePath(PGconn* pg, const LobLocator* loc, std::string& path) {
  const std::string dir = FromClient(loc->directory.data(), loc->directory.size());
  const char* value = dir.c_str();
  PGresult* r = PQexecParams(pg, "SELECT path FROM qoci.directories WHERE name = $1", 1, nullptr,
                             &value, nullptr, nullptr, 0);
  const bool found = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
  if (found)
    path = std::string(PQgetvalue(r, 0, 0)) + "/" + FromClient(loc->file.data(), loc->file.size());
  PQclear(r);
  // A name that climbs out of its directory is no file of that directory.
  return found && loc->file.find('/') == std::string::npos && loc->file != ".." && loc->file != ".";
}

sword ReadFile(PGconn* pg, LobLocator* loc, ErrorHandle* err, std::string& bytes) {
  std::string path;
  std::ifstream in;
  if (FilePath(pg, loc, path)) in.open(path, std::ios::binary);
  if (!in)
    return Fail(err, kOraFileMissing, "non-existent file or directory for FILEOPEN operation");
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return OCI_SUCCESS;
}

// A UTF-8 client sees a CLOB as its text in UTF-8: lengths, offsets and amounts count those
// bytes, so that the sets' byte streams stay whole. The large object keeps code page 1251; a
// write holding a character the code page lacks is refused and changes nothing, and a character
// split between two writes waits in the locator for its rest.
bool Utf8Clob(const LobLocator* loc) {
  return loc->type == OCI_DTYPE_LOB && loc->clob && ClientIsUtf8();
}

sword ReadImage(PGconn* pg, LobLocator* loc, ErrorHandle* err, std::string& image) {
  Lo lo(pg, loc->oid, INV_READ);
  const pg_int64 size = lo.ok() ? lo.Size() : -1;
  std::string stored;
  if (size < 0 || !lo.Read(0, static_cast<size_t>(size), stored)) return LoFailed(err, pg);
  image = Cp1251ToUtf8(stored.data(), stored.size()) + loc->utf8Tail;
  return OCI_SUCCESS;
}

// The bytes of an unfinished UTF-8 sequence at the end of text; 0 when it ends whole.
size_t UnfinishedTail(const std::string& text) {
  size_t i = text.size();
  for (size_t back = 1; back <= 4 && i > 0; ++back) {
    const auto b = static_cast<unsigned char>(text[--i]);
    if ((b & 0xC0) == 0x80) continue;
    const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return need > back ? back : 0;
  }
  return 0;
}

sword WriteImage(PGconn* pg, LobLocator* loc, ErrorHandle* err, const std::string& image) {
  const size_t tail = UnfinishedTail(image);
  bool lost = false;
  const std::string stored =
      Utf8ToCp1251(std::string_view(image).substr(0, image.size() - tail), &lost);
  if (lost)
    return Fail(err, kOraCharacterLost,
                "character data lost in conversion: a CLOB holds code page 1251 characters only");
  Lo lo(pg, loc->oid, INV_READ | INV_WRITE);
  if (!lo.ok() || !lo.Truncate(0) || !lo.Write(0, stored.data(), stored.size()))
    return LoFailed(err, pg);
  loc->utf8Tail = image.substr(image.size() - tail);
  return OCI_SUCCESS;
}

// Overwrites the image from at (0-based) with n bytes, padding a gap with blanks.
sword PutIntoImage(PGconn* pg, LobLocator* loc, ErrorHandle* err, size_t at, const char* data,
                   size_t n) {
  std::string image;
  if (ReadImage(pg, loc, err, image) != OCI_SUCCESS) return OCI_ERROR;
  if (image.size() < at + n) image.resize(at + n, ' ');
  image.replace(at, n, data, n);
  return WriteImage(pg, loc, err, image);
}

// Writes n bytes at at (0-based) into the LOB as the client sees it. Writing past the end fills
// the gap as Oracle does: blanks in a CLOB, zeros in a BLOB.
sword PutIntoLob(PGconn* pg, LobLocator* loc, ErrorHandle* err, size_t at, const char* data,
                 size_t n) {
  if (Utf8Clob(loc)) return PutIntoImage(pg, loc, err, at, data, n);
  Lo lo(pg, loc->oid, INV_READ | INV_WRITE);
  const pg_int64 size = lo.ok() ? lo.Size() : -1;
  if (size < 0) return LoFailed(err, pg);
  if (static_cast<pg_int64>(at) > size) {
    const std::string gap(static_cast<size_t>(static_cast<pg_int64>(at) - size),
                          loc->clob ? ' ' : '\0');
    if (!lo.Write(size, gap.data(), gap.size())) return LoFailed(err, pg);
  }
  if (!lo.Write(static_cast<pg_int64>(at), data, n)) return LoFailed(err, pg);
  return OCI_SUCCESS;
}

}  // namespace

bool FillLocator(void* slot, ub2 dty, const char* value) {
  void* handle = nullptr;
  std::memcpy(&handle, slot, sizeof handle);
  LobLocator* loc = Locator(handle);
  if (loc == nullptr) return false;
  if (dty == SQLT_BFILEE || dty == SQLT_CFILEE) {
    const std::string v = value;
    const size_t slash = v.find('/');
    loc->directory = ToClient(v.substr(0, slash));
    loc->file = slash == std::string::npos ? std::string() : ToClient(v.substr(slash + 1));
    return true;
  }
  loc->oid = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
  loc->clob = dty == SQLT_CLOB;
  return true;
}

bool LocatorValue(const void* slot, std::string& out) {
  void* handle = nullptr;
  std::memcpy(&handle, slot, sizeof handle);
  LobLocator* loc = Locator(handle);
  if (loc == nullptr) return false;
  out = loc->type == OCI_DTYPE_FILE ? FromClient(loc->directory.data(), loc->directory.size()) + "/" +
                                          FromClient(loc->file.data(), loc->file.size())
                                    : std::to_string(loc->oid);
  return true;
}

}  // namespace qoci

using namespace qoci;

QOCI_EXPORT sword OCILobRead(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* amtp,
                             ub4 offset, dvoid* bufp, ub4 bufl, dvoid*, OCICallbackLobRead, ub2,
                             ub1) {
  return OnLob(svchp, errhp, locp, [&](PGconn* pg, LobLocator* loc, ErrorHandle* err) -> sword {
    if (amtp == nullptr || bufp == nullptr || offset == 0)
      return Fail(err, 24801, "illegal parameter value in OCI lob function");
    const size_t want = std::min<size_t>(*amtp == 0 ? bufl : *amtp, bufl);
    std::string bytes;
    if (loc->type == OCI_DTYPE_FILE || Utf8Clob(loc)) {
      if ((Utf8Clob(loc) ? ReadImage(pg, loc, err, bytes) : ReadFile(pg, loc, err, bytes)) !=
          OCI_SUCCESS)
        return OCI_ERROR;
      bytes = offset - 1 < bytes.size() ? bytes.substr(offset - 1, want) : std::string();
    } else {
      Lo lo(pg, loc->oid, INV_READ);
      if (!lo.ok() || !lo.Read(offset - 1, want, bytes)) return LoFailed(err, pg);
    }
    std::memcpy(bufp, bytes.data(), bytes.size());
    *amtp = static_cast<ub4>(bytes.size());
    return bytes.empty() && want > 0 ? OCI_NO_DATA : OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCILobWrite(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* amtp,
                              ub4 offset, dvoid* bufp, ub4 buflen, ub1 piece, dvoid* ctxp,
                              OCICallbackLobWrite cbfp, ub2, ub1) {
  return OnLob(svchp, errhp, locp, [&](PGconn* pg, LobLocator* loc, ErrorHandle* err) -> sword {
    if (loc->type == OCI_DTYPE_FILE) return Fail(err, 22286, "insufficient privileges on file");
    if (piece > OCI_LAST_PIECE || amtp == nullptr || (bufp == nullptr && buflen > 0) ||
        (offset == 0 && (piece == OCI_ONE_PIECE || piece == OCI_FIRST_PIECE)))
      return Fail(err, 24801, "illegal parameter value in OCI lob function");
    const auto* data = static_cast<const char*>(bufp);
    if (piece == OCI_NEXT_PIECE || piece == OCI_LAST_PIECE) {
      // Further pieces go on where the last one ended; the last reports the whole amount.
      if (!loc->piecing) return Fail(err, 24801, "illegal parameter value in OCI lob function");
      if (PutIntoLob(pg, loc, err, loc->pieceAt, data, buflen) != OCI_SUCCESS) {
        loc->piecing = false;
        return OCI_ERROR;
      }
      loc->pieceAt += buflen;
      loc->pieceWritten += buflen;
      if (piece == OCI_NEXT_PIECE) return OCI_NEED_DATA;
      loc->piecing = false;
      *amtp = loc->pieceWritten;
      return OCI_SUCCESS;
    }
    const size_t n =
        piece == OCI_FIRST_PIECE ? buflen : std::min<size_t>(*amtp == 0 ? buflen : *amtp, buflen);
    if (PutIntoLob(pg, loc, err, offset - 1, data, n) != OCI_SUCCESS) return OCI_ERROR;
    if (piece == OCI_ONE_PIECE) {
      *amtp = static_cast<ub4>(n);
      return OCI_SUCCESS;
    }
    ub4 at = offset - 1 + static_cast<ub4>(n), written = static_cast<ub4>(n);
    if (cbfp == nullptr) {  // the caller polls with the next pieces
      loc->piecing = true;
      loc->pieceAt = at;
      loc->pieceWritten = written;
      return OCI_NEED_DATA;
    }
    // The callback fills the buffer again until it says the piece was the last.
    for (ub1 next = OCI_NEXT_PIECE; next != OCI_LAST_PIECE;) {
      ub4 len = buflen;
      if (cbfp(ctxp, bufp, &len, &next) != OCI_CONTINUE)
        return Fail(err, 24343, "user defined callback error");
      len = std::min(len, buflen);
      if (PutIntoLob(pg, loc, err, at, data, len) != OCI_SUCCESS) return OCI_ERROR;
      at += len;
      written += len;
    }
    *amtp = written;
    return OCI_SUCCESS;
  }, true);
}

QOCI_EXPORT sword OCILobGetLength(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                  ub4* lenp) {
  return OnLob(svchp, errhp, locp, [&](PGconn* pg, LobLocator* loc, ErrorHandle* err) -> sword {
    if (lenp == nullptr) return Fail(err, 24801, "illegal parameter value in OCI lob function");
    if (loc->type == OCI_DTYPE_FILE) {
      std::string bytes;
      if (ReadFile(pg, loc, err, bytes) != OCI_SUCCESS) return OCI_ERROR;
      *lenp = static_cast<ub4>(bytes.size());
      return OCI_SUCCESS;
    }
    if (Utf8Clob(loc)) {
      std::string image;
      if (ReadImage(pg, loc, err, image) != OCI_SUCCESS) return OCI_ERROR;
      *lenp = static_cast<ub4>(image.size());
      return OCI_SUCCESS;
    }
    Lo lo(pg, loc->oid, INV_READ);
    const pg_int64 size = lo.ok() ? lo.Size() : -1;
    if (size < 0) return LoFailed(err, pg);
    *lenp = static_cast<ub4>(size);
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCILobTrim(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4 newlen) {
  return OnLob(svchp, errhp, locp, [&](PGconn* pg, LobLocator* loc, ErrorHandle* err) -> sword {
    if (loc->type == OCI_DTYPE_FILE) return Fail(err, 22286, "insufficient privileges on file");
    if (Utf8Clob(loc)) {
      std::string image;
      if (ReadImage(pg, loc, err, image) != OCI_SUCCESS) return OCI_ERROR;
      if (newlen > image.size())
        return Fail(err, 22926,
                    "specified trim length is greater than current LOB value's length");
      image.resize(newlen);
      return WriteImage(pg, loc, err, image);
    }
    Lo lo(pg, loc->oid, INV_READ | INV_WRITE);
    const pg_int64 size = lo.ok() ? lo.Size() : -1;
    if (size < 0) return LoFailed(err, pg);
    if (newlen > size)
      return Fail(err, 22926, "specified trim length is greater than current LOB value's length");
    if (!lo.Truncate(newlen)) return LoFailed(err, pg);
    return OCI_SUCCESS;
  }, true);
}

QOCI_EXPORT sword OCILobErase(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub4* amount,
                              ub4 offset) {
  return OnLob(svchp, errhp, locp, [&](PGconn* pg, LobLocator* loc, ErrorHandle* err) -> sword {
    if (loc->type == OCI_DTYPE_FILE) return Fail(err, 22286, "insufficient privileges on file");
    if (amount == nullptr || offset == 0)
      return Fail(err, 24801, "illegal parameter value in OCI lob function");
    if (Utf8Clob(loc)) {
      std::string image;
      if (ReadImage(pg, loc, err, image) != OCI_SUCCESS) return OCI_ERROR;
      const size_t from = std::min<size_t>(offset - 1, image.size());
      const size_t n = std::min<size_t>(*amount, image.size() - from);
      image.replace(from, n, std::string(n, ' '));
      *amount = static_cast<ub4>(n);
      return WriteImage(pg, loc, err, image);
    }
    Lo lo(pg, loc->oid, INV_READ | INV_WRITE);
    const pg_int64 size = lo.ok() ? lo.Size() : -1;
    if (size < 0) return LoFailed(err, pg);
    const pg_int64 from = offset - 1;
    const pg_int64 n = std::max<pg_int64>(0, std::min<pg_int64>(*amount, size - from));
    const std::string fill(static_cast<size_t>(n), loc->clob ? ' ' : '\0');
    if (n > 0 && !lo.Write(from, fill.data(), fill.size())) return LoFailed(err, pg);
    *amount = static_cast<ub4>(n);
    return OCI_SUCCESS;
  }, true);
}

namespace {

// Copies amount bytes of src from srcOffset to dst at dstOffset (both 1-based); 0 = to the end.
sword CopyLob(const void* svchp, const void* errhp, OCILobLocator* dst, OCILobLocator* src,
              ub4 amount, ub4 dstOffset, ub4 srcOffset, bool append) {
  LobLocator* from = Locator(src);
  if (from == nullptr) return OCI_INVALID_HANDLE;
  return OnLob(svchp, errhp, dst, [&](PGconn* pg, LobLocator* to, ErrorHandle* err) -> sword {
    if (to->type == OCI_DTYPE_FILE) return Fail(err, 22286, "insufficient privileges on file");
    std::string bytes;
    if (from->type == OCI_DTYPE_FILE) {
      if (ReadFile(pg, from, err, bytes) != OCI_SUCCESS) return OCI_ERROR;
      bytes = srcOffset - 1 < bytes.size() ? bytes.substr(srcOffset - 1) : std::string();
    } else {
      if (from->oid == 0) return Fail(err, kOraInvalidLob, "invalid LOB locator specified");
      Lo in(pg, from->oid, INV_READ);
      const pg_int64 size = in.ok() ? in.Size() : -1;
      if (size < 0 ||
          !in.Read(srcOffset - 1,
                   static_cast<size_t>(std::max<pg_int64>(0, size - (srcOffset - 1))), bytes))
        return LoFailed(err, pg);
    }
    if (amount != 0 && amount < bytes.size()) bytes.resize(amount);
    Lo out(pg, to->oid, INV_READ | INV_WRITE);
    const pg_int64 size = out.ok() ? out.Size() : -1;
    if (size < 0) return LoFailed(err, pg);
    const pg_int64 at = append ? size : dstOffset - 1;
    if (!out.Write(at, bytes.data(), bytes.size())) return LoFailed(err, pg);
    return OCI_SUCCESS;
  }, true);
}

}  // namespace

QOCI_EXPORT sword OCILobAppend(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* dst_locp,
                               OCILobLocator* src_locp) {
  return CopyLob(svchp, errhp, dst_locp, src_locp, 0, 1, 1, true);
}

QOCI_EXPORT sword OCILobCopy(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* dst_locp,
                             OCILobLocator* src_locp, ub4 amount, ub4 dst_offset, ub4 src_offset) {
  if (dst_offset == 0 || src_offset == 0)
    return Fail(GetError(errhp), 24801, "illegal parameter value in OCI lob function");
  return CopyLob(svchp, errhp, dst_locp, src_locp, amount, dst_offset, src_offset, false);
}

QOCI_EXPORT sword OCILobAssign(OCIEnv* envhp, OCIError* errhp, const OCILobLocator* src_locp,
                               OCILobLocator** dst_locpp) {
  auto* env = Get<Env>(envhp, OCI_HTYPE_ENV);
  LobLocator* src = Locator(src_locp);
  if (env == nullptr || GetError(errhp) == nullptr || src == nullptr || dst_locpp == nullptr)
    return OCI_INVALID_HANDLE;
  LobLocator* dst = Locator(*dst_locpp);
  if (dst == nullptr) {
    dvoid* made = nullptr;
    if (OCIDescriptorAlloc(envhp, &made, src->type, 0, nullptr) != OCI_SUCCESS)
      return OCI_INVALID_HANDLE;
    dst = static_cast<LobLocator*>(made);
    *dst_locpp = reinterpret_cast<OCILobLocator*>(dst);
  }
  // Both locators now stand for one LOB.
  dst->oid = src->oid;
  dst->clob = src->clob;
  dst->directory = src->directory;
  dst->file = src->file;
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCILobLocatorIsInit(OCIEnv*, OCIError* errhp, const OCILobLocator* locp,
                                      int* is_initialized) {
  LobLocator* loc = Locator(locp);
  if (loc == nullptr || GetError(errhp) == nullptr || is_initialized == nullptr)
    return OCI_INVALID_HANDLE;
  *is_initialized = loc->type == OCI_DTYPE_FILE ? !loc->directory.empty() : loc->oid != 0;
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCILobIsEqual(OCIEnv*, const OCILobLocator* x, const OCILobLocator* y,
                                int* is_equal) {
  LobLocator* a = Locator(x);
  LobLocator* b = Locator(y);
  if (a == nullptr || b == nullptr || is_equal == nullptr) return OCI_INVALID_HANDLE;
  *is_equal =
      a->type == b->type && a->oid == b->oid && a->directory == b->directory && a->file == b->file;
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCILobCharSetForm(OCIEnv*, OCIError* errhp, const OCILobLocator* locp,
                                    ub1* csfrm) {
  LobLocator* loc = Locator(locp);
  if (loc == nullptr || GetError(errhp) == nullptr || csfrm == nullptr) return OCI_INVALID_HANDLE;
  *csfrm = loc->clob && loc->type == OCI_DTYPE_LOB ? 1 : 0;
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCILobCharSetId(OCIEnv*, OCIError* errhp, const OCILobLocator* locp, ub2* csid) {
  LobLocator* loc = Locator(locp);
  if (loc == nullptr || GetError(errhp) == nullptr || csid == nullptr) return OCI_INVALID_HANDLE;
  *csid = loc->clob && loc->type == OCI_DTYPE_LOB ? ClientCharset() : 0;
  return OCI_SUCCESS;
}

namespace {

sword SetOpen(const void* svchp, const void* errhp, const void* locp, bool open, int* flag) {
  if (Locator(locp) == nullptr) return OCI_INVALID_HANDLE;
  return OnService(svchp, errhp, [&](SvcCtx*, ErrorHandle*) -> sword {
    LobLocator* loc = Locator(locp);
    if (flag != nullptr)
      *flag = loc->open ? 1 : 0;
    else
      loc->open = open;
    return OCI_SUCCESS;
  });
}

}  // namespace

QOCI_EXPORT sword OCILobOpen(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub1) {
  return SetOpen(svchp, errhp, locp, true, nullptr);
}
QOCI_EXPORT sword OCILobClose(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp) {
  return SetOpen(svchp, errhp, locp, false, nullptr);
}
QOCI_EXPORT sword OCILobIsOpen(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, int* flag) {
  if (flag == nullptr) return OCI_INVALID_HANDLE;
  return SetOpen(svchp, errhp, locp, false, flag);
}
QOCI_EXPORT sword OCILobFileOpen(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* filep, ub1) {
  return OnLob(svchp, errhp, filep, [&](PGconn* pg, LobLocator* loc, ErrorHandle* err) -> sword {
    std::string path;
    if (!FilePath(pg, loc, path) || !std::filesystem::is_regular_file(path))
      return Fail(err, kOraFileMissing, "non-existent file or directory for FILEOPEN operation");
    loc->open = true;
    return OCI_SUCCESS;
  });
}
QOCI_EXPORT sword OCILobFileClose(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* filep) {
  return SetOpen(svchp, errhp, filep, false, nullptr);
}
QOCI_EXPORT sword OCILobFileIsOpen(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* filep,
                                   int* flag) {
  if (flag == nullptr) return OCI_INVALID_HANDLE;
  return SetOpen(svchp, errhp, filep, false, flag);
}
QOCI_EXPORT sword OCILobFileCloseAll(OCISvcCtx* svchp, OCIError* errhp) {
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle*) -> sword {
    for (Handle* h : svc->env->children)
      if (h->type == OCI_DTYPE_FILE) static_cast<LobLocator*>(h)->open = false;
    return OCI_SUCCESS;
  });
}
QOCI_EXPORT sword OCILobFileExists(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* filep,
                                   int* flag) {
  return OnLob(svchp, errhp, filep, [&](PGconn* pg, LobLocator* loc, ErrorHandle* err) -> sword {
    if (flag == nullptr) return Fail(err, 24801, "illegal parameter value in OCI lob function");
    std::string path;
    *flag = FilePath(pg, loc, path) && std::filesystem::is_regular_file(path) ? 1 : 0;
    return OCI_SUCCESS;
  });
}
QOCI_EXPORT sword OCILobFileGetName(OCIEnv*, OCIError* errhp, const OCILobLocator* filep,
                                    OraText* dir_alias, ub2* d_length, OraText* filename,
                                    ub2* f_length) {
  LobLocator* loc = Locator(filep);
  if (loc == nullptr || GetError(errhp) == nullptr || d_length == nullptr || f_length == nullptr)
    return OCI_INVALID_HANDLE;
  if (dir_alias != nullptr) std::memcpy(dir_alias, loc->directory.data(), loc->directory.size());
  if (filename != nullptr) std::memcpy(filename, loc->file.data(), loc->file.size());
  *d_length = static_cast<ub2>(loc->directory.size());
  *f_length = static_cast<ub2>(loc->file.size());
  return OCI_SUCCESS;
}
QOCI_EXPORT sword OCILobFileSetName(OCIEnv* envhp, OCIError* errhp, OCILobLocator** filepp,
                                    const OraText* dir_alias, ub2 d_length, const OraText* filename,
                                    ub2 f_length) {
  if (GetError(errhp) == nullptr || filepp == nullptr) return OCI_INVALID_HANDLE;
  LobLocator* loc = Locator(*filepp);
  if (loc == nullptr) {
    dvoid* made = nullptr;
    if (OCIDescriptorAlloc(envhp, &made, OCI_DTYPE_FILE, 0, nullptr) != OCI_SUCCESS)
      return OCI_INVALID_HANDLE;
    loc = static_cast<LobLocator*>(made);
    *filepp = reinterpret_cast<OCILobLocator*>(loc);
  }
  loc->directory.assign(reinterpret_cast<const char*>(dir_alias), dir_alias ? d_length : 0);
  loc->file.assign(reinterpret_cast<const char*>(filename), filename ? f_length : 0);
  loc->clob = false;
  return OCI_SUCCESS;
}
QOCI_EXPORT sword OCILobEnableBuffering(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator*) {
  return OnService(svchp, errhp, [](SvcCtx*, ErrorHandle*) -> sword { return OCI_SUCCESS; });
}
QOCI_EXPORT sword OCILobDisableBuffering(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator*) {
  return OnService(svchp, errhp, [](SvcCtx*, ErrorHandle*) -> sword { return OCI_SUCCESS; });
}
QOCI_EXPORT sword OCILobFlushBuffer(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator*, ub4) {
  return OnService(svchp, errhp, [](SvcCtx*, ErrorHandle*) -> sword { return OCI_SUCCESS; });
}
