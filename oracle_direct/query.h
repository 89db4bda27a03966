#pragma once
// TOracleQuery: one SQL statement or PL/SQL block on a TOracleSession. It substitutes, binds
// and executes, describes and defines result columns, fetches rows ReadBuffer at a time and
// gives typed access to the current row.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "oracle_direct/session.h"
#include "oracle_direct/variables.h"
#include "platform/rtl/component.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/variant.h"

namespace quarnel::oradirect {

class TOracleQuery;

using TOracleQueryEvent = std::function<void(TOracleQuery* sender)>;
using TArrayErrorEvent = std::function<void(TOracleQuery* sender, int index, int errorCode,
                                            const QString& errorMessage, bool& resume)>;
using TThreadErrorEvent =
    std::function<void(TOracleQuery* sender, int errorCode, const QString& errorMessage)>;

// The number buffer a column of this precision and scale is fetched into: 3 (integer, 4 bytes),
// 4 (float, 8 bytes) or 5 (text of size bytes).
struct TNumberFetch {
  int BufferType = 5;
  int Size = 0;
};
TNumberFetch NumberFetchType(const TOracleSession* session, int precision, int scale,
                             bool forceString);

// The text of a rowid's four numbers: extended when the object number is set, else restricted.
QString RowIdText(quint32 object, quint16 file, quint32 block, quint16 row);

class TOracleQuery : public TComponent, public TOracleSessionClient, public TVariablesOwner {
  QUARNEL_OBJECT(TOracleQuery, TComponent)

 public:
  explicit TOracleQuery(TComponent* owner = nullptr);
  ~TOracleQuery() override;

  // Published.
  TStringList& SQL() { return SQL_; }
  void SetSQL(const TStrings& value) { SQL_.Assign(value); }
  TOracleSession* Session() const { return Session_; }
  void SetSession(TOracleSession* value);
  int ReadBuffer() const { return ReadBuffer_; }
  void SetReadBuffer(int value) { ReadBuffer_ = value < 1 ? 1 : value; }
  bool Optimize() const { return Optimize_; }
  void SetOptimize(bool value) { Optimize_ = value; }
  bool Debug() const { return Debug_; }
  void SetDebug(bool value) { Debug_ = value; }
  TVariables& Variables() { return Variables_; }
  void SetVariables(const TVariables& value) { value.AssignTo(Variables_); }
  int Cursor() const { return Cursor_; }
  void SetCursor(int value) { Cursor_ = value; }
  bool StringFieldsOnly() const { return StringFieldsOnly_; }
  void SetStringFieldsOnly(bool value);
  bool Threaded() const { return Threaded_; }
  void SetThreaded(bool value) { Threaded_ = value; }
  bool ThreadSynchronized() const { return ThreadSynchronized_; }
  void SetThreadSynchronized(bool value) { ThreadSynchronized_ = value; }
  // Binds only the variables the statement names (the SQL editor runs any statement, COMMIT
  // included, with the variables its query declares).
  void SetBindNamedOnly(bool value) { BindNamedOnly_ = value; }

  TOracleQueryEvent BeforeQuery, AfterQuery;
  TArrayErrorEvent OnArrayError;
  TOracleQueryEvent OnThreadExecuted, OnThreadRecord, OnThreadFinished;
  TThreadErrorEvent OnThreadError;

  // Execution.
  virtual void Execute();
  int ExecuteArray(int index, int count);
  void Describe();
  void Next();
  bool Eof() const { return Eof_; }
  int RowNumber();
  int RowsProcessed();
  int FunctionCode() const { return FunctionCode_; }
  int ErrorLine() const { return ErrorLine_; }
  int ErrorPosition() const { return ErrorPosition_; }
  int ExecState() const { return ExecState_; }
  int ErrorCode();
  QString RowId();
  int Warnings() const;
  void MarkEof() { Eof_ = true; }
  void Close();
  void Reset();
  QString SQLText() const;

  // Variables.
  void DeclareVariable(const QString& name, int dataType);
  void DeclarePLSQLTable(const QString& name, int size, int stringSize);
  void DeleteVariable(const QString& name);
  void DeleteVariables();
  void SetVariable(const QString& name, const Variant& value);
  void SetVariableByIndex(int index, const Variant& value);
  Variant GetVariable(const QString& name);
  Variant GetVariableByIndex(int index);
  void SetComplexVariable(const QString& name, TObject* object);
  int VariableCount() const { return Variables_.Count(); }
  QString VariableName(int index) const;
  int VariableType(int index) const;
  int VariableIndex(const QString& name) const;

  // Columns of the current row.
  int FieldCount() const { return static_cast<int>(Columns_.size()); }
  QString FieldName(int index) const;
  int FieldIndex(const QString& name) const;
  int FindField(const QString& name) const;
  int FieldType(int index) const;
  int FieldInternalType(int index) const;
  int FieldPrecision(int index) const;
  int FieldScale(int index) const;
  int FieldSize(int index) const;
  bool FieldNullable(int index) const;
  bool FieldIsNull(int index) const;
  // The current row's text of the column lost characters that the client character set lacks
  // (ORA-12713): it reads with "?" in their place and must not be written back.
  bool FieldLostCharacters(int index) const;
  Variant FieldValue(int index);
  Variant FieldValueByName(const QString& name) { return FieldValue(FieldIndex(name)); }
  QString FieldText(int index);
  int FieldInteger(int index);
  double FieldFloat(int index);
  TDateTime FieldDate(int index);
  const char* FieldBuffer(int index) const;
  int GetLongField(int index, void* buffer, int length, int offset);
  TObject* LOBField(int index);
  TFieldData& Column(int index) const;

  // Threads.
  bool ThreadIsRunning() const;
  void BreakThread();

  // TOracleSessionClient.
  void ReleaseServerResources() override { Close(); }
  void SessionDestroyed() override;
  // TVariablesOwner.
  TOracleSession* VariablesSession() const override { return Session_; }

  bool CursorOpen() const { return CursorOpen_; }
  bool Described() const { return Described_; }
  const QString& ParsedText() const { return ParsedText_; }
  bool IsCursorVariable() const { return IsCursorVariable_; }
  // How many times the statement was sent to the server for parsing.
  int ParseCount() const { return ParseCount_; }
  // How many array fetches reached the server.
  int FetchCount() const { return FetchCount_; }
  int RowsInBuffer() const { return RowsInBuffer_; }
  int RowsPerFetch() const { return RowsPerFetch_; }

 protected:
  void OpenCursor();
  void Parse(bool deferred);
  void Bind();
  void DescribeColumns();
  sword PinColumnType(TFieldData& column, OCIParam* param);
  void DefineColumns();
  void InternalExecute(bool describeOnly, bool deferred, int end, int start);
  void PrepareRow();
  void SettleOutVariables();
  [[noreturn]] void RaiseQueryError();
  void ComputeErrorPosition();
  void FreeColumns() { Columns_.clear(); }

 private:
  class TQueryThread;
  friend class TQueryThread;
  friend sb4 LongPieceCallback(dvoid*, OCIDefine*, ub4, dvoid**, ub4**, ub1*, dvoid**, ub2**);

  TOracleSession& RequireSession() const;
  void CheckNotEof() const;
  void CheckIndex(int index) const;
  void Check(sword status);
  bool UseOCI8() const { return Session_ != nullptr && Session_->UseOCI8(); }
  void Lock();
  void Unlock();
  void ClearLongPieces();
  void FetchArray();
  int LibraryRowCount();
  int ColumnLongLength(int index);
  QByteArray LongBytes(int index);
  static QString NormalName(const QString& name);
  TVariableData& VariableByName(const QString& name, const QString& unknownText);

  TStringList SQL_;
  TOracleSession* Session_ = nullptr;
  int ReadBuffer_ = 25;
  bool Optimize_ = true;
  bool Debug_ = false;
  TVariables Variables_;
  int Cursor_ = 0;
  bool StringFieldsOnly_ = false;
  bool Threaded_ = false;
  bool ThreadSynchronized_ = true;
  bool BindNamedOnly_ = false;

  OCIStmt* StmtHandle_ = nullptr;
  OCIError* QueryError_ = nullptr;
  OCIError* QueryError2_ = nullptr;
  OCIRowid* RowIdDescriptor_ = nullptr;
  OCIDefine* DefineHandle_ = nullptr;
  sword Status_ = 0;
  Cda_Def CDA_{};
  bool CursorOpen_ = false;
  bool Described_ = false;
  QString ParsedText_;
  int FunctionCode_ = 0;
  std::vector<std::unique_ptr<TFieldData>> Columns_;
  int RowsPerFetch_ = 0;
  int RowsInBuffer_ = 0;
  int CurrentRow_ = 0;
  bool Eof_ = false;
  int ArraySize_ = 0;
  int ErrorLine_ = 0;
  int ErrorPosition_ = 0;
  bool IsCursorVariable_ = false;
  int ExecState_ = 0;
  bool AfterQueryPending_ = false;
  int LastRowCount_ = 0;
  int ParseCount_ = 0;
  int FetchCount_ = 0;
  std::unique_ptr<TQueryThread> Thread_;
};

// Installs TOracleQuery as the statement behind the session's own SQL.
void InstallQueryStatements();

}  // namespace quarnel::oradirect
