#pragma once
// One statement handle of the client: prepare, describe, execute with an array of rows, fetch,
// cancel, and piece-wise transfer of long values through a piece buffer. In non-blocking mode a
// call that is still executing hands control to the service's yield callback and is repeated.
#include <QString>
#include <vector>

#include "oracle_oci/oci_wrapper.h"

namespace quarnel::oci {

class TOCIVariable;

class TOCIStatement final : public TOCIHandle {
 public:
  explicit TOCIStatement(TOCIEnvironment* env);
  // Wraps a cursor handle that the server returned; it is not owned.
  static TOCIStatement* CreateUsingHandle(TOCIEnvironment* env, void* cursor);
  ~TOCIStatement() override;

  bool Eof = false;
  sb4 FetchedRows = 0;
  // The library's count of rows fetched as the last Execute or Fetch left it; a row cache asks
  // for it on every row.
  sb4 RowCount = 0;
  TOCIService* Service = nullptr;  // of the last describe or execute; not owned
  bool IsCursor = false;
  bool Finished = false;

  bool PieceBuffOwn() const { return pieceBuffOwn_; }
  sb4 PieceBuffSize() const { return pieceBuffSize_; }
  void SetPieceBuffOwn(bool value);
  void SetPieceBuffSize(sb4 value);

  void AddPieceVar(TOCIVariable* variable);
  void RemovePieceVar(TOCIVariable* variable);
  void AddVar(TOCIVariable* variable);
  void RemoveVar(TOCIVariable* variable);
  bool HasPieceVars() const { return !pieceVars_.empty(); }
  const std::vector<TOCIVariable*>& Variables() const { return vars_; }
  TOCIVariable* GetPieceVar(void* handle);

  void Prepare(const QString& sql);
  void Describe(TOCIService* service);
  void Execute(TOCIService* service, sb4 rows, sb4 offset, bool exact, bool commit,
               bool scrollable);
  void Fetch(sb4 rows);
  void Cancel();

  // Users of the process-wide piece buffer; for tests.
  static int SharedPieceBufferUsers();

 private:
  void DescribeOnce(TOCIService* service);
  TOCIStatement(TOCIEnvironment* env, void* cursor);

  struct PieceState {
    void* Handle = nullptr;
    TOCIVariable* Variable = nullptr;
    ub4 Length = 0;
    sb2 Indicator = 0;
    ub4 Iteration = 0;
    ub1 Piece = 0;
    ub2 ReturnCode = 0;
    ub1 Direction = 0;
    void* InValue = nullptr;
  };

  void InitPieces();
  void ProcessPiece(sword status);
  void* PieceBuffer();
  void ReleasePieceBuffer();
  void DumpParams(std::initializer_list<int> directions);
  void DumpRows();
  // Runs the call until it neither yields nor asks for pieces; failures in the middle of a
  // piece-wise transfer break and reset the connection.
  template <class Call>
  void RunLoop(const QString& callName, bool exact, bool keepOffset, Call&& call);
  OCISvcCtx* ServiceHandle() const;

  bool pieceBuffOwn_ = false;
  sb4 pieceBuffSize_ = 4000;
  void* pieceBuffer_ = nullptr;
  std::vector<TOCIVariable*> pieceVars_;
  std::vector<TOCIVariable*> vars_;
  PieceState piece_;
  std::vector<sb2> pieceIndicators_;
  std::vector<ub2> pieceReturnCodes_;
};

}  // namespace quarnel::oci
