// Long values in pieces: dynamic fetch (99 with OCIStmtGetPieceInfo/SetPieceInfo, or a define
// callback) and data at execute (the same calls inward, or a bind callback).
#include <algorithm>
#include <cstring>

#include "platform/oci/client/statement.h"
#include "platform/oci/client/values.h"

namespace qoci {

namespace {

constexpr sb4 kOraPieceOutOfSequence = 24300;

// The whole value of one cell in the caller's bytes; false for NULL. lost: a character the
// client's code page lacks became "?".
bool CellBytes(const PGresult* r, int row, int col, std::string& out, bool& lost) {
  lost = false;
  if (PQgetisnull(r, row, col)) return false;
  const char* v = PQgetvalue(r, row, col);
  const int len = PQgetlength(r, row, col);
  out = PQftype(r, col) == kPgBytea ? DecodeBytea(v, len) : ToClient(std::string(v, len), &lost);
  return true;
}

void SetInd(void* ind, sb2 v) {
  if (ind != nullptr) std::memcpy(ind, &v, sizeof v);
}

// Clients from 8.1.6 on hand OCIStmtSetPieceInfo the start of their indicator and return-code
// arrays; the entry of the piece's iteration is the one meant.
void* IndicatorOf(void* ind, ub4 iteration) {
  return ind == nullptr ? nullptr : static_cast<char*>(ind) + iteration * sizeof(sb2);
}
ub2* ReturnCodeOf(ub2* rcode, ub4 iteration) {
  return rcode == nullptr ? nullptr : rcode + iteration;
}

// Hands a value to a callback piece by piece; ask(piece, buf, alen, ind, rcode) calls it for the
// buffer of each piece. The last piece carries the value's return code.
template <class Ask>
sword ByCallback(ErrorHandle* err, const std::string& value, bool null, bool lost, Ask&& ask) {
  size_t offset = 0;
  ub1 piece = OCI_FIRST_PIECE;
  for (;;) {
    dvoid* buf = nullptr;
    ub4* alen = nullptr;
    dvoid* ind = nullptr;
    ub2* rcode = nullptr;
    ub1 asked = piece;
    const sb4 rc = ask(&asked, &buf, &alen, &ind, &rcode);
    if (rc != OCI_CONTINUE && rc != OCI_SUCCESS)
      return Fail(err, 24343, "user defined callback error");
    if (null) {
      SetInd(ind, -1);
      if (alen != nullptr) *alen = 0;
      return OCI_SUCCESS;
    }
    const size_t room = alen == nullptr ? 0 : *alen;
    const size_t n = std::min(room, value.size() - offset);
    if (n > 0 && buf != nullptr) std::memcpy(buf, value.data() + offset, n);
    offset += n;
    if (alen != nullptr) *alen = static_cast<ub4>(n);
    SetInd(ind, 0);
    const bool last = offset >= value.size() || room == 0;
    if (rcode != nullptr) *rcode = CellCode(0, last && lost);
    if (last) return OCI_SUCCESS;
    piece = OCI_NEXT_PIECE;
  }
}

sword ByCallback(ErrorHandle* err, Define* d, ub4 row, const std::string& value, bool null,
                 bool lost) {
  return ByCallback(err, value, null, lost,
                    [&](ub1* piece, dvoid** buf, ub4** alen, dvoid** ind, ub2** rcode) {
                      return d->callback(d->context, reinterpret_cast<OCIDefine*>(d), row, buf,
                                         alen, piece, ind, rcode);
                    });
}

}  // namespace

sword OutByCallback(ErrorHandle* err, Bind* b, ub4 iteration, const PGresult* r, int col) {
  std::string value;
  bool lost = false;
  const bool present = PQntuples(r) > 0 && CellBytes(r, 0, col, value, lost);
  return ByCallback(err, value, !present, lost,
                    [&](ub1* piece, dvoid** buf, ub4** alen, dvoid** ind, ub2** rcode) {
                      return b->outCallback(b->outContext, reinterpret_cast<OCIBind*>(b), iteration,
                                            0, buf, alen, piece, ind, rcode);
                    });
}

namespace {

// Moves to the next value that waits for the caller's buffer; callback values go at once.
sword Advance(ErrorHandle* err, StmtState& s, bool& finished) {
  PieceTransfer& t = s.transfer;
  finished = false;
  while (t.next < t.values.size()) {
    const auto [row, d] = t.values[t.next++];
    const int col = s.ResultColumn(d->position);
    std::string value;
    bool lost = false;
    const bool present = CellBytes(t.rows, row, col, value, lost);
    // an interval reads in pieces as it reads whole: in Oracle's words, not the server's
    if (const Column* c = present ? IntervalColumn(nullptr, s, t.rows, col) : nullptr) {
      const std::string oracle =
          OracleIntervalText(value, c->intervalLead, c->intervalFrac, c->intervalYearMonth);
      if (!oracle.empty()) value = oracle;
    }
    if (d->callback != nullptr) {
      if (ByCallback(err, d, static_cast<ub4>(row), value, !present, lost) != OCI_SUCCESS)
        return OCI_ERROR;
      continue;
    }
    t.handle = d;
    t.iteration = static_cast<ub4>(row);
    t.piece = OCI_FIRST_PIECE;
    t.value = present ? value : std::string();
    t.lost = lost;
    t.offset = present ? 0 : std::string::npos;  // npos: a NULL waits for its buffer
    t.given = false;
    return OCI_NEED_DATA;
  }
  finished = true;
  return OCI_SUCCESS;
}

}  // namespace

void EndTransfer(StmtState& s) {
  PQclear(s.transfer.rows);
  s.transfer = PieceTransfer{};
}

sword StartDynamicFetch(ErrorHandle* err, PGconn* pg, Stmt* st, PGresult* rows, ub4 asked) {
  StmtState& s = *st->state;
  EndTransfer(s);
  PieceTransfer& t = s.transfer;
  // an interval's recorded digits are read while the block is at hand, before any piece goes
  for (auto& d : s.defines) {
    const int col = s.ResultColumn(d->position);
    if (d->PieceWise() && col >= 0 && col < PQnfields(rows)) IntervalColumn(pg, s, rows, col);
  }
  for (int row = 0; row < PQntuples(rows); ++row)
    for (auto& d : s.defines)
      if (d->PieceWise() && s.ResultColumn(d->position) >= 0) t.values.emplace_back(row, d.get());
  t.rows = rows;
  t.asked = asked;
  t.active = true;
  bool finished = false;
  const sword rc = Advance(err, s, finished);
  if (rc == OCI_ERROR || finished) {
    t.rows = nullptr;  // the caller keeps the block
    s.transfer = PieceTransfer{};
  }
  return rc;
}

sword ContinueDynamicFetch(ErrorHandle* err, Stmt* st, bool& finished) {
  StmtState& s = *st->state;
  PieceTransfer& t = s.transfer;
  finished = false;
  if (!t.given) return Fail(err, kOraPieceOutOfSequence, "piece-wise operation out of sequence");
  t.given = false;
  void* ind = IndicatorOf(t.ind, t.iteration);
  ub2* rcode = ReturnCodeOf(t.rcode, t.iteration);
  if (t.offset == std::string::npos) {
    SetInd(ind, -1);
    if (t.alen != nullptr) *t.alen = 0;
    if (rcode != nullptr) *rcode = 0;
  } else {
    const size_t room = t.alen == nullptr ? 0 : *t.alen;
    const size_t n = std::min(room, t.value.size() - t.offset);
    if (n > 0 && t.buf != nullptr) std::memcpy(t.buf, t.value.data() + t.offset, n);
    t.offset += n;
    if (t.alen != nullptr) *t.alen = static_cast<ub4>(n);
    SetInd(ind, 0);
    const bool more = t.offset < t.value.size() && room > 0;
    if (rcode != nullptr) *rcode = CellCode(0, !more && t.lost);
    if (more) {
      t.piece = OCI_NEXT_PIECE;
      return OCI_NEED_DATA;
    }
  }
  const sword rc = Advance(err, s, finished);
  return rc;
}

sword CollectInPieces(ErrorHandle* err, Stmt* st, ub4 iters, ub4 rowoff, ub4 mode) {
  StmtState& s = *st->state;
  PieceTransfer& t = s.transfer;
  if (!t.active) {
    EndTransfer(s);
    for (ub4 i = 0; i < std::max<ub4>(iters, 1); ++i) {
      for (auto& b : s.binds) {
        if (!b->PieceWise()) continue;
        // RETURNING … INTO of a statement only gives values back; nothing goes in.
        const auto& into = s.rw.returningInto;
        if (s.rw.block == RewrittenSql::NoBlock &&
            std::find(into.begin(), into.end(), b->name) != into.end())
          continue;
        const ub4 row = rowoff + i;
        b->pieces.erase(row);
        if (b->inCallback == nullptr) {
          t.wanted.emplace_back(row, b.get());
          continue;
        }
        std::string value;
        bool null = false;
        for (ub4 index = 0;; ++index) {
          dvoid* buf = nullptr;
          ub4 alen = 0;
          ub1 piece = OCI_ONE_PIECE;
          dvoid* ind = nullptr;
          if (b->inCallback(b->inContext, reinterpret_cast<OCIBind*>(b.get()), row, index, &buf,
                            &alen, &piece, &ind) != OCI_CONTINUE)
            return Fail(err, 24343, "user defined callback error");
          sb2 indicator = 0;
          if (ind != nullptr) std::memcpy(&indicator, ind, sizeof indicator);
          null = indicator == -1 || (buf == nullptr && value.empty());
          if (!null && buf != nullptr) value.append(static_cast<const char*>(buf), alen);
          if (piece == OCI_ONE_PIECE || piece == OCI_LAST_PIECE) break;
        }
        b->pieces[row] = null ? std::nullopt : std::optional<std::string>(value);
      }
    }
    if (t.wanted.empty()) return OCI_SUCCESS;
    t.active = true;
    t.in = true;
    t.iters = iters;
    t.rowoff = rowoff;
    t.mode = mode;
    t.handle = t.wanted.front().second;
    t.iteration = t.wanted.front().first;
    t.piece = OCI_FIRST_PIECE;
    return OCI_NEED_DATA;
  }
  if (!t.given) return Fail(err, kOraPieceOutOfSequence, "piece-wise operation out of sequence");
  t.given = false;
  const auto [row, b] = t.wanted.front();
  sb2 indicator = 0;
  if (void* ind = IndicatorOf(t.ind, t.iteration)) std::memcpy(&indicator, ind, sizeof indicator);
  auto& slot = b->pieces[row];
  if (indicator == -1) {
    slot = std::nullopt;
  } else {
    if (!slot) slot = std::string();
    if (t.buf != nullptr && t.alen != nullptr)
      slot->append(static_cast<const char*>(t.buf), *t.alen);
  }
  if (t.givenPiece == OCI_FIRST_PIECE || t.givenPiece == OCI_NEXT_PIECE) {
    t.piece = OCI_NEXT_PIECE;
    return OCI_NEED_DATA;
  }
  t.wanted.erase(t.wanted.begin());
  if (t.wanted.empty()) {
    t.active = false;
    return OCI_SUCCESS;
  }
  t.handle = t.wanted.front().second;
  t.iteration = t.wanted.front().first;
  t.piece = OCI_FIRST_PIECE;
  return OCI_NEED_DATA;
}

}  // namespace qoci

using namespace qoci;

QOCI_EXPORT sword OCIStmtGetPieceInfo(OCIStmt* stmtp, OCIError* errhp, dvoid** hndlpp, ub4* typep,
                                      ub1* in_outp, ub4* iterp, ub4* idxp, ub1* piecep) {
  auto* st = Get<Stmt>(stmtp, OCI_HTYPE_STMT);
  ErrorHandle* err = GetError(errhp);
  if (st == nullptr || err == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  const PieceTransfer& t = st->state->transfer;
  if (!t.active) return Fail(err, kOraPieceOutOfSequence, "piece-wise operation out of sequence");
  if (hndlpp != nullptr) *hndlpp = t.handle;
  if (typep != nullptr) *typep = t.in ? OCI_HTYPE_BIND : OCI_HTYPE_DEFINE;
  if (in_outp != nullptr) *in_outp = t.in ? 1 : 2;
  if (iterp != nullptr) *iterp = t.iteration;
  if (idxp != nullptr) *idxp = 0;
  if (piecep != nullptr) *piecep = t.piece;
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIStmtSetPieceInfo(dvoid* hndlp, ub4 type, OCIError* errhp, const dvoid* bufp,
                                      ub4* alenp, ub1 piece, const dvoid* indp, ub2* rcodep) {
  ErrorHandle* err = GetError(errhp);
  Handle* h = Lookup(hndlp);
  if (err == nullptr || h == nullptr || h->type != type) return OCI_INVALID_HANDLE;
  err->records.Clear();
  Stmt* st = type == OCI_HTYPE_BIND     ? static_cast<Bind*>(h)->stmt
             : type == OCI_HTYPE_DEFINE ? static_cast<Define*>(h)->stmt
                                        : nullptr;
  if (st == nullptr) return OCI_INVALID_HANDLE;
  PieceTransfer& t = st->state->transfer;
  if (!t.active || t.handle != h)
    return Fail(err, kOraPieceOutOfSequence, "piece-wise operation out of sequence");
  t.given = true;
  t.buf = const_cast<dvoid*>(bufp);
  t.alen = alenp;
  t.ind = const_cast<dvoid*>(indp);
  t.rcode = rcodep;
  t.givenPiece = piece;
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIDefineDynamic(OCIDefine* defnp, OCIError* errhp, dvoid* octxp,
                                   OCICallbackDefine ocbfp) {
  auto* d = Get<Define>(defnp, OCI_HTYPE_DEFINE);
  if (d == nullptr || GetError(errhp) == nullptr) return OCI_INVALID_HANDLE;
  d->context = octxp;
  d->callback = ocbfp;
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIBindDynamic(OCIBind* bindp, OCIError* errhp, dvoid* ictxp,
                                 OCICallbackInBind icbfp, dvoid* octxp, OCICallbackOutBind ocbfp) {
  auto* b = Get<Bind>(bindp, OCI_HTYPE_BIND);
  if (b == nullptr || GetError(errhp) == nullptr) return OCI_INVALID_HANDLE;
  b->inContext = ictxp;
  b->inCallback = icbfp;
  b->outContext = octxp;
  b->outCallback = ocbfp;
  return OCI_SUCCESS;
}
