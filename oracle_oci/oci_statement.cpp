#include "oracle_oci/oci_statement.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cstdlib>

#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_variable.h"
#include "platform/rtl/formatting.h"

namespace quarnel::oci {

namespace {

// One piece buffer for every statement without its own; data sets may live on worker threads,
// so the buffer and its count are guarded.
QMutex sharedMutex;
void* sharedBuffer = nullptr;
sb4 sharedSize = 0;
int sharedUsers = 0;

// The direction of a piece that the client asks for: 1 a bind, 2 a define.
constexpr ub1 kDirectionIn = 1;

void* AcquireSharedBuffer(sb4 size) {
  QMutexLocker lock(&sharedMutex);
  if (sharedUsers == 0 || sharedSize < size) {
    void* grown = std::realloc(sharedBuffer, static_cast<size_t>(size));
    if (grown == nullptr) throw std::bad_alloc();
    sharedBuffer = grown;
    sharedSize = size;
  }
  ++sharedUsers;
  return sharedBuffer;
}

void ReleaseSharedBuffer() {
  QMutexLocker lock(&sharedMutex);
  if (--sharedUsers > 0) return;
  std::free(sharedBuffer);
  sharedBuffer = nullptr;
  sharedSize = 0;
  sharedUsers = 0;
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void Remove(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

TOCIStatement::TOCIStatement(TOCIEnvironment* env) : TOCIHandle(env) {
  AllocHandle(env, OCI_HTYPE_STMT);
}

TOCIStatement* TOCIStatement::CreateUsingHandle(TOCIEnvironment* env, void* cursor) {
  return new TOCIStatement(env, cursor);
}

TOCIStatement::TOCIStatement(TOCIEnvironment* env, void* cursor) : TOCIHandle(env) {
  Handle = cursor;
  HandleType = OCI_HTYPE_STMT;
  IsCursor = true;
}

TOCIStatement::~TOCIStatement() {
  for (TOCIVariable* v : std::vector<TOCIVariable*>(vars_)) {
    try {
      v->Unbind();
    } catch (...) {
    }
  }
  pieceVars_.clear();
  vars_.clear();
  ReleasePieceBuffer();
  if (IsCursor) Handle = nullptr;
}

int TOCIStatement::SharedPieceBufferUsers() {
  QMutexLocker lock(&sharedMutex);
  return sharedUsers;
}

void TOCIStatement::ReleasePieceBuffer() {
  if (pieceBuffer_ == nullptr) return;
  if (pieceBuffOwn_)
    std::free(pieceBuffer_);
  else
    ReleaseSharedBuffer();
  pieceBuffer_ = nullptr;
}

void* TOCIStatement::PieceBuffer() {
  if (pieceBuffer_ == nullptr) {
    if (pieceBuffOwn_) {
      pieceBuffer_ = std::malloc(static_cast<size_t>(pieceBuffSize_));
      if (pieceBuffer_ == nullptr) throw std::bad_alloc();
    } else {
      pieceBuffer_ = AcquireSharedBuffer(pieceBuffSize_);
    }
  }
  return pieceBuffer_;
}

void TOCIStatement::SetPieceBuffOwn(bool value) {
  if (value == pieceBuffOwn_) return;
  ReleasePieceBuffer();
  pieceBuffOwn_ = value;
}

void TOCIStatement::SetPieceBuffSize(sb4 value) {
  if (value == pieceBuffSize_) return;
  ReleasePieceBuffer();
  pieceBuffSize_ = value;
}

void TOCIStatement::AddPieceVar(TOCIVariable* variable) { AddOnce(pieceVars_, variable); }
void TOCIStatement::RemovePieceVar(TOCIVariable* variable) { Remove(pieceVars_, variable); }
void TOCIStatement::AddVar(TOCIVariable* variable) { AddOnce(vars_, variable); }
void TOCIStatement::RemoveVar(TOCIVariable* variable) { Remove(vars_, variable); }

TOCIVariable* TOCIStatement::GetPieceVar(void* handle) {
  for (TOCIVariable* v : pieceVars_) {
    if (v->Handle != handle) continue;
    if (!v->PieceWise()) OCIDBError(OCIMessage(14), nullptr);
    return v;
  }
  OCIDBError(OCIMessage(13), nullptr);
}

OCISvcCtx* TOCIStatement::ServiceHandle() const { return static_cast<OCISvcCtx*>(Service->Handle); }

void TOCIStatement::Prepare(const QString& sql) {
  Trace(tfStmt, QStringLiteral("Prepare"));
  // A literal whose characters became "?" would name other rows: refused before it runs.
  const QByteArray text = ValueToClientText(sql, QStringLiteral("SQL"));
  const sword status = OCIStmtPrepare(static_cast<OCIStmt*>(Handle), ErrorHandlePtr(),
                                      reinterpret_cast<const OraText*>(text.constData()),
                                      static_cast<ub4>(text.size()), OCI_NTV_SYNTAX, OCI_DEFAULT);
  CheckStatus(QStringLiteral("OCIStmtPrepare(") + sql + u')', status);
}

void TOCIStatement::Describe(TOCIService* service) {
  try {
    DescribeOnce(service);
  } catch (const EOCISessionRenewed&) {
    // The statement met a session that the user had to log on again, and was not described.
    DescribeOnce(service);
  }
}

void TOCIStatement::DescribeOnce(TOCIService* service) {
  Trace(tfStmt, QStringLiteral("Describe"));
  Service = service;
  service->RefreshNonBlocking();
  for (;;) {
    const sword status =
        OCIStmtExecute(ServiceHandle(), static_cast<OCIStmt*>(Handle), ErrorHandlePtr(), 0, 0,
                       nullptr, nullptr, OCI_DESCRIBE_ONLY);
    if (status == OCI_STILL_EXECUTING) {
      service->DoYield();
      continue;
    }
    if (status == OCI_SUCCESS || status == OCI_NEED_DATA || status == OCI_NO_DATA) {
      CheckStatus(QStringLiteral("OCIStmtExecute"), OCI_SUCCESS);
      if (status == OCI_NEED_DATA) continue;
      return;
    }
    CheckStatus(QStringLiteral("OCIStmtExecute"), status);
    return;
  }
}

template <class Call>
void TOCIStatement::RunLoop(const QString& callName, bool exact, bool keepOffset, Call&& call) {
  try {
    sword status = 0;
    do {
      status = call();
      if (status == OCI_STILL_EXECUTING) {
        Service->DoYield();
      } else if (status == OCI_SUCCESS || status == OCI_NEED_DATA || status == OCI_NO_DATA) {
        CheckStatus(callName, status == OCI_NO_DATA && exact ? OCI_NO_DATA : OCI_SUCCESS);
        ProcessPiece(status);
      } else {
        CheckStatus(callName, status);
      }
    } while (status == OCI_NEED_DATA || status == OCI_STILL_EXECUTING);
  } catch (EOCINativeError& e) {
    if (keepOffset && OCIClientVersion >= OCI81) {
      try {
        e.ErrorOffset = static_cast<sb4>(GetUB4Attr(OCI_ATTR_PARSE_ERROR_OFFSET));
      } catch (...) {
      }
    }
    if (HasPieceVars()) {
      Service->Break(false);
      Service->Reset(false);
    }
    throw;
  } catch (...) {
    if (HasPieceVars()) {
      Service->Break(false);
      Service->Reset(false);
    }
    throw;
  }
}

void TOCIStatement::Execute(TOCIService* service, sb4 rows, sb4 offset, bool exact, bool commit,
                            bool scrollable) {
  ub4 mode = 0;
  if (exact) mode |= OCI_EXACT_FETCH;
  if (commit) mode |= OCI_COMMIT_ON_SUCCESS;
  if (scrollable) mode |= 0x08;
  if (rows < 1) {
    rows = 1;
    offset = 0;
  }
  if (offset < 0) offset = 0;
  if (Tracing()) {
    if (rows > 1 || offset > 0)
      Trace(tfStmt, QStringLiteral("Execute [ARows = %1], [AOffset = %2]").arg(rows).arg(offset));
    else
      Trace(tfStmt, QStringLiteral("Execute"));
  }
  Service = service;
  service->RefreshNonBlocking();
  DumpParams({odIn, odInOut});
  FetchedRows = 0;
  RowCount = 0;
  Finished = false;
  InitPieces();
  ErrorHandle()->ClearWarning();
  const auto call = [&] {
    if (IsCursor)
      return OCIStmtFetch(static_cast<OCIStmt*>(Handle), ErrorHandlePtr(), static_cast<ub4>(rows),
                          OCI_FETCH_NEXT, OCI_DEFAULT);
    return OCIStmtExecute(ServiceHandle(), static_cast<OCIStmt*>(Handle), ErrorHandlePtr(),
                          static_cast<ub4>(rows), static_cast<ub4>(offset), nullptr, nullptr, mode);
  };
  try {
    RunLoop(QStringLiteral("OCIStmtExecute"), exact, true, call);
  } catch (const EOCISessionRenewed&) {
    // The statement met a session that the user had to log on again, and never ran.
    if (IsCursor) throw;
    RunLoop(QStringLiteral("OCIStmtExecute"), exact, true, call);
  }
  FetchedRows = static_cast<sb4>(GetUB4Attr(OCI_ATTR_ROW_COUNT));
  RowCount = FetchedRows;
  Eof = false;
  if (FetchedRows != rows) Eof = GetUB2Attr(OCI_ATTR_STMT_TYPE) == 1;
  DumpParams({odOut, odInOut, odRet});
  DumpRows();
  if (Eof) {
    Trace(tfStmt, QStringLiteral("EOF"));
    Finished = true;
  }
}

void TOCIStatement::Fetch(sb4 rows) {
  Trace(tfStmt, QStringLiteral("Fetch"));
  const sb4 before = static_cast<sb4>(GetUB4Attr(OCI_ATTR_ROW_COUNT));
  InitPieces();
  ErrorHandle()->ClearWarning();
  RunLoop(QStringLiteral("OCIStmtFetch"), false, false, [&] {
    return OCIStmtFetch(static_cast<OCIStmt*>(Handle), ErrorHandlePtr(), static_cast<ub4>(rows),
                        OCI_FETCH_NEXT, OCI_DEFAULT);
  });
  RowCount = static_cast<sb4>(GetUB4Attr(OCI_ATTR_ROW_COUNT));
  FetchedRows = RowCount - before;
  Eof = FetchedRows != rows;
  DumpRows();
  if (Eof) {
    Trace(tfStmt, QStringLiteral("EOF"));
    Finished = true;
  }
}

void TOCIStatement::Cancel() {
  Trace(tfStmt, QStringLiteral("Cancel"));
  const sword status =
      OCIStmtFetch(static_cast<OCIStmt*>(Handle), ErrorHandlePtr(), 0, OCI_FETCH_NEXT, OCI_DEFAULT);
  CheckStatus(QStringLiteral("OCIStmtFetch"), status);
  Finished = true;
}

void TOCIStatement::InitPieces() {
  if (!HasPieceVars()) return;
  Trace(tfStmt, QStringLiteral("Init pieced fetch"));
  piece_ = PieceState{};
  pieceIndicators_.clear();
  pieceReturnCodes_.clear();
}

void TOCIStatement::ProcessPiece(sword status) {
  if (!HasPieceVars()) return;
  Trace(tfStmt, QStringLiteral("Fetch piece"));
  if (piece_.Iteration < pieceIndicators_.size()) {
    piece_.Indicator = pieceIndicators_[piece_.Iteration];
    piece_.ReturnCode = pieceReturnCodes_[piece_.Iteration];
  }
  if (piece_.Variable != nullptr && piece_.Direction != kDirectionIn) {
    const auto row = static_cast<sb4>(piece_.Iteration);
    if (piece_.Piece == OCI_ONE_PIECE || piece_.Piece == OCI_FIRST_PIECE) {
      if (piece_.Indicator == -1)
        piece_.Variable->SetData(row, nullptr, 0, dkOracle);
      else
        piece_.Variable->SetData(row, pieceBuffer_, static_cast<sb4>(piece_.Length), dkOracle);
    } else {
      piece_.Variable->AppendPiece(row, pieceBuffer_, piece_.Length);
    }
    // The value's return code is the one its last piece came with.
    piece_.Variable->ReturnCodes()[row] = piece_.ReturnCode;
  }
  if (status != OCI_NEED_DATA) {
    piece_.Variable = nullptr;
    return;
  }
  void* handle = nullptr;
  ub4 type = 0;
  ub1 direction = 0;
  ub4 iteration = 0;
  ub4 index = 0;
  ub1 code = 0;
  CheckStatus(QStringLiteral("OCIStmtGetPieceInfo"),
              OCIStmtGetPieceInfo(static_cast<OCIStmt*>(Handle), ErrorHandlePtr(), &handle, &type,
                                  &direction, &iteration, &index, &code));
  if (handle != piece_.Handle) {
    piece_.Variable = GetPieceVar(handle);
    piece_.Handle = handle;
    piece_.ReturnCode = 0;
  }
  if (iteration != piece_.Iteration) {
    piece_.ReturnCode = 0;
    piece_.Iteration = iteration;
  }
  piece_.Direction = direction;
  piece_.Piece = code;
  // Clients of 8.1.6 and later index the indicator and return code by the iteration: they get
  // the start of an array whose entry for the iteration is the piece's, so neither kind of
  // client writes outside it.
  if (pieceIndicators_.size() <= iteration) {
    pieceIndicators_.resize(iteration + 1, 0);
    pieceReturnCodes_.resize(iteration + 1, 0);
  }
  pieceReturnCodes_[iteration] = piece_.ReturnCode;
  const size_t slot = OCIClientVersion > OCI816 ? 0 : iteration;
  sb2* indicator = pieceIndicators_.data() + slot;
  ub2* returnCode = pieceReturnCodes_.data() + slot;
  if (direction != kDirectionIn) {
    void* buffer = PieceBuffer();
    piece_.Length = static_cast<ub4>(pieceBuffSize_);
    CheckStatus(QStringLiteral("OCIStmtSetPieceInfo"),
                OCIStmtSetPieceInfo(handle, type, ErrorHandlePtr(), buffer, &piece_.Length, code,
                                    indicator, returnCode));
  } else {
    void* address = nullptr;
    ub4 length = 0;
    piece_.Indicator =
        piece_.Variable->GetDataAddress(static_cast<sb4>(iteration), address, length) ? 1 : -1;
    pieceIndicators_[iteration] = piece_.Indicator;
    piece_.InValue = address;
    piece_.Length = length;
    CheckStatus(QStringLiteral("OCIStmtSetPieceInfo"),
                OCIStmtSetPieceInfo(handle, type, ErrorHandlePtr(), address, &piece_.Length,
                                    OCI_LAST_PIECE, indicator, returnCode));
  }
}

void TOCIStatement::DumpParams(std::initializer_list<int> directions) {
  if (!Tracing()) return;
  int number = 0;
  for (TOCIVariable* v : vars_) {
    if (std::find(directions.begin(), directions.end(), static_cast<int>(v->VarType())) ==
        directions.end())
      continue;
    ++number;
    v->Trace(tfDataIn, Format(QStringLiteral("Param: %d, Name: %s, Mode: %s, Type: %s, Size: %d, "
                                             "Data(0): %s"),
                              {number, v->DisplayName, OCIVarTypeName(v->VarType()),
                               QString::fromLatin1(OCIVarDataTypeInfo(v->DataType()).TraceName),
                               v->DataSize(), v->GetAsText(0)}));
    for (sb4 i = 1; i < v->ArrayLen(); ++i)
      v->Trace(tfDataIn, Format(QStringLiteral("    Data(%d): %s"), {i, v->GetAsText(i)}));
  }
}

void TOCIStatement::DumpRows() {
  if (!Tracing()) return;
  std::vector<TOCIVariable*> defines;
  for (TOCIVariable* v : vars_)
    if (v->VarType() == odDefine) defines.push_back(v);
  if (defines.empty()) return;
  for (sb4 i = 0; i < FetchedRows; ++i) {
    Trace(tfDataOut, Format(QStringLiteral("Blocks row %d"), {i}));
    int number = 0;
    for (TOCIVariable* v : defines) {
      ++number;
      const QString data = i < v->ArrayLen() ? v->GetAsText(i) : QString();
      v->Trace(tfDataOut,
               Format(QStringLiteral("Column: %d, Name: %s, Type: %s, Size: %d, Data: %s"),
                      {number, v->DisplayName,
                       QString::fromLatin1(OCIVarDataTypeInfo(v->DataType()).TraceName),
                       v->DataSize(), data}));
    }
  }
}

}  // namespace quarnel::oci
