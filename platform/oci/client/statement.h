#pragma once
// The statement layer: binds, defines, the select-list description and the server cursor a
// query's rows come through.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/oci/client/oci_internal.h"
#include "platform/oci/translate/sql_rewrite.h"

namespace qoci {

struct TypeInfo;

struct ObjectSlots;  // objects.h

// The caller's arrays of one bind or define; element i lies at base + i * skip.
struct ArrayRefs {
  void* value = nullptr;
  sb4 size = 0;
  ub2 dty = 0;
  void* ind = nullptr;
  ub2* len = nullptr;  // alen of a bind, rlen of a define
  ub2* rcode = nullptr;
  ub4 valueSkip = 0, indSkip = 0, lenSkip = 0, rcodeSkip = 0;
  ub4 mode = 0;

  void SetSkips(ub4 v, ub4 i, ub4 l, ub4 r) {
    valueSkip = v;
    indSkip = i;
    lenSkip = l;
    rcodeSkip = r;
  }
  char* Value(ub4 i) const {
    return value == nullptr ? nullptr
                            : static_cast<char*>(value) + i * (valueSkip ? valueSkip : size);
  }
  sb2* Ind(ub4 i) const {
    return ind == nullptr ? nullptr
                          : reinterpret_cast<sb2*>(static_cast<char*>(ind) +
                                                   i * (indSkip ? indSkip : sizeof(sb2)));
  }
  ub2* Len(ub4 i) const {
    return len == nullptr ? nullptr
                          : reinterpret_cast<ub2*>(reinterpret_cast<char*>(len) +
                                                   i * (lenSkip ? lenSkip : sizeof(ub2)));
  }
  ub2* Rcode(ub4 i) const {
    return rcode == nullptr ? nullptr
                            : reinterpret_cast<ub2*>(reinterpret_cast<char*>(rcode) +
                                                     i * (rcodeSkip ? rcodeSkip : sizeof(ub2)));
  }
};

struct Bind final : Handle {
  Bind(Env* e, Stmt* s) : Handle(OCI_HTYPE_BIND, e), stmt(s) {}
  Stmt* stmt;
  std::string name;  // as in RewrittenSql::names
  ArrayRefs refs;
  ub4 maxarr = 0;
  ub4* curele = nullptr;
  // Data at execute: the value of each array row as it arrived in pieces (nullopt: NULL).
  std::map<ub4, std::optional<std::string>> pieces;
  dvoid* inContext = nullptr;
  OCICallbackInBind inCallback = nullptr;
  dvoid* outContext = nullptr;
  OCICallbackOutBind outCallback = nullptr;  // out values go to the buffers it gives
  std::shared_ptr<ObjectSlots> objects;      // an object, reference or collection bind
  bool PieceWise() const { return (refs.mode & OCI_DATA_AT_EXEC) != 0 || inCallback != nullptr; }
};

struct Define final : Handle {
  Define(Env* e, Stmt* s) : Handle(OCI_HTYPE_DEFINE, e), stmt(s) {}
  Stmt* stmt;
  ub4 position = 0;
  ArrayRefs refs;
  dvoid* context = nullptr;
  OCICallbackDefine callback = nullptr;
  std::shared_ptr<ObjectSlots> objects;  // an object, reference or collection column
  bool PieceWise() const { return (refs.mode & OCI_DYNAMIC_FETCH) != 0 || callback != nullptr; }
};

// The return code a cell reports: FromServer's, or 12713 where the text came whole in length but
// a character the client's code page lacks became "?", so that a caller can keep such a value
// from being written back over the server's.
inline ub2 CellCode(ub2 code, bool lost) { return code == 0 && lost ? kOraCharacterLost : code; }

// A value moving in pieces between a call that returned 99 and the caller's next call.
struct PieceTransfer {
  bool active = false;
  bool in = false;  // data at execute; otherwise a dynamic fetch
  Handle* handle = nullptr;
  ub4 iteration = 0;
  ub1 piece = OCI_FIRST_PIECE;  // the piece the library asks for next
  // What OCIStmtSetPieceInfo gave.
  bool given = false;
  void* buf = nullptr;
  ub4* alen = nullptr;
  void* ind = nullptr;
  ub2* rcode = nullptr;
  ub1 givenPiece = 0;
  // Dynamic fetch: the block whose long values are handed out, one (row, define) at a time.
  PGresult* rows = nullptr;
  ub4 asked = 0;
  std::vector<std::pair<int, Define*>> values;
  size_t next = 0;
  size_t offset = 0;
  std::string value;
  bool lost = false;  // the value's text lost characters to the client's code page
  // Data at execute: the pending (row, bind) pairs.
  std::vector<std::pair<ub4, Bind*>> wanted;
  ub4 iters = 0, rowoff = 0, mode = 0;
};

// One select-list column as describe reports it.
struct Column {
  std::string name;  // code page 1251
  unsigned pgType = 0;
  int pgMod = -1;
  unsigned table = 0;
  int tableColumn = 0;
  ub2 type = 0;
  ub2 size = 0;
  sb2 precision = 0;
  sb1 scale = 0;
  ub1 nullable = 1;
  std::string typeName, schema;
  std::shared_ptr<TypeInfo> objectType;  // object columns: their type
  // An interval's digits of its leading field and of its seconds, -1 for the value's own
  // rule; a table's column reads its recorded leading digits once, before its first row.
  int intervalLead = -1, intervalFrac = -1;
  bool intervalYearMonth = false, intervalLeadRead = true;
};

// A ROWID descriptor: the 18-character text and the numbers it is made of.
struct RowidDesc final : Handle {
  RowidDesc(Env* e) : Handle(OCI_DTYPE_ROWID, e) {}
  void Set(const std::string& text);
  std::string text;
  ub4 object = 0, file = 0, block = 0, row = 0;
};

struct Param final : Handle {
  Param(Env* e, Column c) : Handle(OCI_DTYPE_PARAM, e), column(std::move(c)) {}
  Column column;
};

struct StmtState {
  ~StmtState();
  std::string callerText;  // UTF-8
  RewrittenSql rw;
  bool rollbackSegment = false;  // "set transaction use rollback segment …"
  std::vector<std::unique_ptr<Bind>> binds;
  std::vector<std::unique_ptr<Define>> defines;
  std::vector<Column> columns;
  bool described = false;
  bool declaredTypesRead = false;
  SvcCtx* svc = nullptr;  // where the cursor is open
  std::string cursor;     // open server cursor, or empty
  ub4 parseErrorOffset = 0;
  PieceTransfer transfer;
  // The result's column of each select-list position: a table's own ROWID column stays out
  // of the list unless the text names ROWID.
  std::vector<int> visible;
  int rowidColumn = -1;
  std::string lastRowid;  // of the last row fetched
  // The next block of the cursor, asked for while the caller reads the current one: the
  // backend it is on until it arrives, then the rows (from the first not yet handed out) or
  // the failure that the next fetch reports.
  struct {
    std::weak_ptr<Connection> on;
    ub4 asked = 0;
    PGresult* rows = nullptr;
    PGresult* failed = nullptr;
    int from = 0;
  } ahead;

  int ResultColumn(ub4 position) const {
    return position >= 1 && position <= visible.size() ? visible[position - 1] : -1;
  }
};

// The described column of result column col when the column is an interval, else null; its
// leading digits recorded with the table are read first where pg is given.
Column* IntervalColumn(PGconn* pg, StmtState& s, const PGresult* r, int col);

// Piece-wise transfer (pieces.cpp). The fetched block waits in the transfer until every long
// value of it has gone out; the statement layer resumes through these.
sword StartDynamicFetch(ErrorHandle* err, PGconn* pg, Stmt* st, PGresult* rows, ub4 asked);
sword ContinueDynamicFetch(ErrorHandle* err, Stmt* st, bool& finished);
// Collects the data-at-execute values of the rows about to run; 99 while one is missing.
// Hands the out value of column col to the bind's out callback, in pieces as its buffers ask.
sword OutByCallback(ErrorHandle* err, Bind* b, ub4 iteration, const PGresult* r, int col);
sword CollectInPieces(ErrorHandle* err, Stmt* st, ub4 iters, ub4 rowoff, ub4 mode);
void EndTransfer(StmtState& s);

// Statement attributes and parameter descriptors, for OCIAttrGet/OCIAttrSet: true when the
// attribute is one of this layer's, with the status in rc.
bool StatementAttrGet(Handle* h, void* attributep, ub4* sizep, ub4 attr, ErrorHandle* err,
                      sword& rc);
bool StatementAttrSet(Handle* h, ub4 attr, sword& rc);

}  // namespace qoci
