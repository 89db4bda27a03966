#include "oracle_direct/query.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "oracle_direct/lob_locator.h"
#include "oracle_direct/oracle_object.h"
#include "oracle_direct/ui_thread.h"
#include "platform/oci/client/nls_lang.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_service.h"

namespace quarnel::oradirect {

namespace {

constexpr int kNoMoreColumns = 1007;
constexpr int kNoData = 1403;

// Shows the query's screen cursor while a call runs on the user-interface thread.
class TCursorGuard {
 public:
  explicit TCursorGuard(int cursor) {
    if (cursor == 0 || !OnUiThread()) return;
    Active_ = true;
    Saved_ = Screen().Cursor();
    Screen().SetCursor(static_cast<TCursor>(cursor));
  }
  ~TCursorGuard() {
    if (Active_) Screen().SetCursor(Saved_);
  }

 private:
  bool Active_ = false;
  TCursor Saved_{};
};

qint32 ReadInt32(const char* buffer) {
  qint32 value = 0;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

double ReadDouble(const char* buffer) {
  double value = 0;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

}  // namespace

TNumberFetch NumberFetchType(const TOracleSession* session, int precision, int scale,
                             bool forceString) {
  int integerLimit = session != nullptr ? session->Preferences().IntegerPrecision() : 0;
  if (integerLimit == 0) integerLimit = session != nullptr && session->ODBCAdapter() ? 10 : 9;
  const int floatLimit = session != nullptr ? session->Preferences().FloatPrecision() : 0;
  const bool isFloat = scale == -127;
  if (isFloat) {
    precision = 38;
    scale = 1;
  } else if (precision == 0 && scale == 0) {
    precision = 38;
  }
  if (scale <= 0 && precision <= integerLimit && !forceString) return {3, 4};
  if ((floatLimit == 0 || precision <= floatLimit) && !forceString) return {4, 8};
  int size = scale <= 0 ? precision + 2 : precision + 3;
  if (isFloat) size += 132;
  return {5, size};
}

QString RowIdText(quint32 object, quint16 file, quint32 block, quint16 row) {
  if (object == 0)
    return QString::asprintf("%8.8x.%4.4x.%4.4x", block, static_cast<unsigned>(row),
                             static_cast<unsigned>(file));
  static const char* const kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  auto put = [](QString& text, quint64 value, int digits) {
    QString part(digits, QChar('A'));
    for (int i = digits - 1; i >= 0; --i) {
      part[i] = QChar(kDigits[value % 64]);
      value /= 64;
    }
    text += part;
  };
  QString text;
  put(text, object, 6);
  put(text, file, 3);
  put(text, block, 6);
  put(text, row, 3);
  return text;
}

// The worker thread of a threaded query: parked between runs, resumed by Execute.
class TOracleQuery::TQueryThread {
 public:
  explicit TQueryThread(TOracleQuery* query) : Query_(query) {
    Worker_ = std::thread([this] { Run(); });
  }
  ~TQueryThread() {
    {
      std::lock_guard lock(Mutex_);
      Terminated_ = true;
      Parked_ = false;
    }
    Wake_.notify_all();
    if (Worker_.joinable()) Worker_.join();
  }
  bool Running() const {
    std::lock_guard lock(Mutex_);
    return !Parked_;
  }
  void Resume() {
    {
      std::lock_guard lock(Mutex_);
      Parked_ = false;
      Started_ = true;
    }
    Wake_.notify_all();
  }
  std::atomic<bool> BreakRequested{false};
  int ErrorCode = 0;
  QString ErrorMessage;

 private:
  void Event(const std::function<void()>& call) {
    if (Query_->ThreadSynchronized_ && QCoreApplication::instance() != nullptr) {
      QMetaObject::invokeMethod(QCoreApplication::instance(), call, Qt::BlockingQueuedConnection);
    } else {
      call();
    }
  }
  bool Terminated() {
    std::lock_guard lock(Mutex_);
    return Terminated_;
  }
  void Run() {
    for (;;) {
      {
        std::unique_lock lock(Mutex_);
        Wake_.wait(lock, [this] { return Terminated_ || (Started_ && !Parked_); });
        if (Terminated_) return;
      }
      BreakRequested = false;
      try {
        Query_->ExecuteArray(-1, -1);
        if (Query_->OnThreadExecuted) Event([this] { Query_->OnThreadExecuted(Query_); });
        while (!Query_->Eof() && !Terminated() && !BreakRequested) {
          if (Query_->OnThreadRecord) Event([this] { Query_->OnThreadRecord(Query_); });
          if (!BreakRequested) Query_->Next();
        }
      } catch (const EOracleError& e) {
        ErrorCode = e.ErrorCode;
        ErrorMessage = e.Message();
        if (Query_->OnThreadError)
          Event([this] { Query_->OnThreadError(Query_, ErrorCode, ErrorMessage); });
      } catch (const std::exception& e) {
        ErrorCode = 0;
        ErrorMessage = QString::fromUtf8(e.what());
        if (const auto* ex = dynamic_cast<const Exception*>(&e)) ErrorMessage = ex->Message();
        if (Query_->OnThreadError)
          Event([this] { Query_->OnThreadError(Query_, ErrorCode, ErrorMessage); });
      }
      if (Terminated()) return;
      if (Query_->OnThreadFinished) Event([this] { Query_->OnThreadFinished(Query_); });
      std::lock_guard lock(Mutex_);
      Parked_ = true;
    }
  }

  TOracleQuery* Query_;
  mutable std::mutex Mutex_;
  std::condition_variable Wake_;
  bool Parked_ = true;
  bool Started_ = false;
  bool Terminated_ = false;
  std::thread Worker_;
};

sb4 LongPieceCallback(dvoid* context, OCIDefine*, ub4 row, dvoid** buffer, ub4** length, ub1*,
                      dvoid** indicator, ub2** returnCode) {
  auto* column = static_cast<TFieldData*>(context);
  int capacity = 2000;
  if (!column->LongPieces.empty()) {
    capacity = column->LongPieces.back().Capacity;
    if (capacity < 32000) capacity *= 2;
  }
  TLongPiece& piece = column->LongPieces.emplace_back();
  piece.Capacity = capacity;
  piece.Length = capacity;
  piece.Data.assign(static_cast<size_t>(capacity), '\0');
  *buffer = piece.Data.data();
  *length = reinterpret_cast<ub4*>(&piece.Length);
  *indicator = column->Indicators.data();
  // Every piece writes the code; the last one's (12713 when characters were lost) stays.
  *returnCode = column->ReturnCodes.empty()
                    ? nullptr
                    : &column->ReturnCodes[std::min<size_t>(row, column->ReturnCodes.size() - 1)];
  return OCI_CONTINUE;
}

TOracleQuery::TOracleQuery(TComponent* owner) : TComponent(owner), Variables_(this) {}

TOracleQuery::~TOracleQuery() {
  Thread_.reset();
  try {
    Close();
  } catch (...) {
  }
  if (Session_ != nullptr) Session_->Statements.Remove(this);
}

void TOracleQuery::SessionDestroyed() {
  try {
    Close();
  } catch (...) {
  }
  Session_ = nullptr;
}

void TOracleQuery::SetSession(TOracleSession* value) {
  if (value == Session_) return;
  Close();
  if (Session_ != nullptr) Session_->Statements.Remove(this);
  Session_ = value;
  if (Session_ != nullptr) Session_->Statements.Add(this);
}

void TOracleQuery::SetStringFieldsOnly(bool value) {
  if (value == StringFieldsOnly_) return;
  StringFieldsOnly_ = value;
  ParsedText_.clear();
}

TOracleSession& TOracleQuery::RequireSession() const {
  if (Session_ == nullptr) throw Exception(QStringLiteral("Session undefined"));
  if (!Session_->Connected()) throw Exception(QStringLiteral("Not logged on"));
  return *Session_;
}

void TOracleQuery::Lock() { Session_->LockCall(false); }
void TOracleQuery::Unlock() { Session_->UnlockCall(false); }

void TOracleQuery::Check(sword status) {
  Status_ = status;
  if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO) return;
  if (status == OCI_INVALID_HANDLE) {
    Unlock();
    throw Exception(QStringLiteral("Invalid handle"));
  }
  RaiseQueryError();
}

void TOracleQuery::RaiseQueryError() {
  if (AfterQueryPending_) {
    AfterQueryPending_ = false;
    if (AfterQuery) AfterQuery(this);
  }
  TOracleErrorArgument argument;
  if (UseOCI8())
    argument.Handle = QueryError_;
  else
    argument.Code = CDA_.rc;
  RaiseOracleError(Session_, argument);
}

void TOracleQuery::OpenCursor() {
  if (CursorOpen_) return;
  TOracleSession& session = RequireSession();
  Lock();
  if (UseOCI8()) {
    Check(OCIHandleAlloc(session.Environment(), reinterpret_cast<dvoid**>(&QueryError_),
                         OCI_HTYPE_ERROR, 0, nullptr));
    Check(OCIHandleAlloc(session.Environment(), reinterpret_cast<dvoid**>(&QueryError2_),
                         OCI_HTYPE_ERROR, 0, nullptr));
    Check(OCIDescriptorAlloc(session.Environment(), reinterpret_cast<dvoid**>(&RowIdDescriptor_),
                             OCI_DTYPE_ROWID, 0, nullptr));
  } else if (!IsCursorVariable_) {
    if (oopen(&CDA_, session.DataArea(), nullptr, -1, -1, nullptr, -1) != 0) RaiseQueryError();
  }
  Unlock();
  CursorOpen_ = true;
}

void TOracleQuery::Close() {
  if (Session_ == nullptr || !Session_->Connected() || !CursorOpen_) {
    CursorOpen_ = false;
    return;
  }
  CursorOpen_ = false;
  ParsedText_.clear();
  Described_ = false;
  FreeColumns();
  for (int i = 0; i < Variables_.Count(); ++i) {
    Variables_.Items(i).BindHandle = nullptr;
    Variables_.Items(i).LastBoundBuffer = nullptr;
  }
  Lock();
  if (UseOCI8()) {
    if (QueryError_ != nullptr) OCIHandleFree(QueryError_, OCI_HTYPE_ERROR);
    if (QueryError2_ != nullptr) OCIHandleFree(QueryError2_, OCI_HTYPE_ERROR);
    if (RowIdDescriptor_ != nullptr) OCIDescriptorFree(RowIdDescriptor_, OCI_DTYPE_ROWID);
    if (StmtHandle_ != nullptr) OCIHandleFree(StmtHandle_, OCI_HTYPE_STMT);
    QueryError_ = QueryError2_ = nullptr;
    RowIdDescriptor_ = nullptr;
    StmtHandle_ = nullptr;
  } else {
    oclose(&CDA_);
    CDA_ = Cda_Def{};
  }
  Unlock();
}

void TOracleQuery::Reset() {
  Variables_.Clear();
  SQL_.Clear();
  ParsedText_.clear();
  Described_ = false;
  IsCursorVariable_ = false;
}

QString TOracleQuery::SQLText() const {
  QString text = SQL_.Text();
  bool any = false;
  for (int i = 0; i < Variables_.Count(); ++i) any = any || Variables_.Items(i).DataType == 1;
  if (!any) return text;
  auto list = ScanSQLVariables(text, true);
  for (int i = list->Count() - 1; i >= 0; --i) {
    const int index = Variables_.IndexOf(":" + list->Strings(i));
    if (index < 0 || Variables_.Items(index).DataType != 1) continue;
    const TVariableData& variable = Variables_.Items(index);
    const Variant value = variable.GetValue(0, Session_);
    const QString replacement = value.IsNull() || value.IsEmpty() ? QString() : value.AsString();
    const int position = ScannedPosition(*list, i) - 1;
    text.replace(position, list->Strings(i).size() + 1, replacement);
  }
  return text;
}

void TOracleQuery::Parse(bool deferred) {
  ErrorLine_ = ErrorPosition_ = 0;
  OpenCursor();
  if (IsCursorVariable_) {
    FunctionCode_ = 4;
    Described_ = false;
    return;
  }
  QString text = SQLText();
  text.remove(QChar('\r'));
  if (text.isEmpty()) text = QStringLiteral(" ");
  if (UseOCI8()) {
    bool force = ArraySize_ > 1;
    for (int i = 0; i < Variables_.Count(); ++i) {
      const TVariableData& v = Variables_.Items(i);
      force = force || v.DataType == 8 || v.DataType == 24 || v.IsTable || v.ElementCount > 1;
    }
    if (force) ParsedText_.clear();
  }
  static const int kKept[] = {3, 4, 5, 9, 33, 34, 35, 54, 55, 56};
  if (Optimize_ && ParsedText_ == text &&
      std::ranges::find(kKept, FunctionCode_) != std::end(kKept))
    return;
  const QByteArray bytes = ClientStatementBytes(TextToServer(text, Session_));
  FreeColumns();
  Described_ = false;
  ParsedText_ = text;
  ++ParseCount_;
  Lock();
  FunctionCode_ = 0;
  sword status = OCI_SUCCESS;
  if (UseOCI8()) {
    if (StmtHandle_ != nullptr) OCIHandleFree(StmtHandle_, OCI_HTYPE_STMT);
    StmtHandle_ = nullptr;
    Check(OCIHandleAlloc(Session_->Environment(), reinterpret_cast<dvoid**>(&StmtHandle_),
                         OCI_HTYPE_STMT, 0, nullptr));
    ub4 zero = 0;
    OCIAttrSet(StmtHandle_, OCI_HTYPE_STMT, &zero, 0, OCI_ATTR_PREFETCH_ROWS, QueryError_);
    OCIAttrSet(StmtHandle_, OCI_HTYPE_STMT, &zero, 0, OCI_ATTR_PREFETCH_MEMORY, QueryError_);
    for (int i = 0; i < Variables_.Count(); ++i) {
      Variables_.Items(i).BindHandle = nullptr;
      Variables_.Items(i).LastBoundBuffer = nullptr;
    }
    status = OCIStmtPrepare(StmtHandle_, QueryError_,
                            reinterpret_cast<const OraText*>(bytes.constData()),
                            static_cast<ub4>(bytes.size()), OCI_NTV_SYNTAX, OCI_DEFAULT);
    if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO) {
      ub2 type = 0;
      OCIAttrGet(StmtHandle_, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, QueryError_);
      switch (type) {
        case 1:
          FunctionCode_ = 4;
          break;
        case 2:
          FunctionCode_ = 5;
          break;
        case 3:
          FunctionCode_ = 9;
          break;
        case 4:
          FunctionCode_ = 3;
          break;
        case 8:
        case 9:
          FunctionCode_ = 34;
          break;
        default:
          FunctionCode_ = -1;
      }
    }
  } else {
    status = oparse(&CDA_, reinterpret_cast<OraText*>(const_cast<char*>(bytes.constData())), -1,
                    deferred ? 1 : 0, 2) == 0
                 ? OCI_SUCCESS
                 : OCI_ERROR;
    FunctionCode_ = CDA_.ft;
  }
  if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO) {
    // A parse that fails at once places its error too.
    ComputeErrorPosition();
    ParsedText_.clear();
    Status_ = status;
    RaiseQueryError();
  }
  Unlock();
}

void TOracleQuery::Bind() {
  if (IsCursorVariable_) return;
  ArraySize_ = 0;
  // Binding a variable that the statement does not name is ORA-01036.
  const std::unique_ptr<TStringList> named =
      BindNamedOnly_ ? ScanSQLVariables(ParsedText_, false) : nullptr;
  for (int i = 0; i < Variables_.Count(); ++i) {
    TVariableData& v = Variables_.Items(i);
    if (v.DataType == 1) continue;
    if (named && named->IndexOf(v.Name.mid(1)) < 0) continue;
    int bindType = v.DataType == 10 ? 5 : v.DataType;
    void* address = v.Data();
    TOracleObject* boundObject = nullptr;
    TOracleReference* boundReference = nullptr;
    sb2* indicators = v.Indicators.data();
    if (v.DataType == 116) {
      auto* target = dynamic_cast<TOracleQuery*>(static_cast<TObject*>(v.ComplexValue));
      if (target == nullptr) throw Exception("Cursor variable " + v.Name + " cannot be nil");
      target->Close();
      target->Reset();
      target->SetSession(Session_);
      target->IsCursorVariable_ = true;
      if (UseOCI8()) {
        target->OpenCursor();
        Lock();
        Check(OCIHandleAlloc(Session_->Environment(),
                             reinterpret_cast<dvoid**>(&target->StmtHandle_), OCI_HTYPE_STMT, 0,
                             nullptr));
        Unlock();
        address = &target->StmtHandle_;
      } else {
        address = &target->CDA_;
        bindType = 102;
      }
    } else if (v.IsComplex) {
      CheckFeatureAvailable(Session_, v.DataType == 108 ? QStringLiteral("An object variable")
                                      : v.DataType == 110
                                          ? QStringLiteral("A reference variable")
                                          : QStringLiteral("A LOB Locator variable"));
      if (v.ComplexValue == nullptr) {
        const QString kind = v.DataType == 108   ? QStringLiteral("Object")
                             : v.DataType == 110 ? QStringLiteral("Reference")
                                                 : QStringLiteral("LOB");
        throw Exception(kind + " variable " + v.Name + " cannot be nil");
      }
      auto* object = static_cast<TObject*>(v.ComplexValue);
      // The library reads the instance, REF or descriptor through these slots when the
      // statement runs; a slot changes only with the helper (or a column's row), so an
      // unchanged one needs no new bind.
      if (v.DataType == 108) {
        auto* instance = dynamic_cast<TOracleObject*>(object);
        if (instance == nullptr)
          throw Exception("Assign TOracleObject instance to variable " + v.Name);
        address = instance->InstanceSlot();
        boundObject = instance;
        v.Indicators[0] = 0;  // the object's own null structure says whether it is null
      } else if (v.DataType == 110) {
        auto* reference = dynamic_cast<TOracleReference*>(object);
        if (reference == nullptr)
          throw Exception("Assign TOracleReference instance to variable " + v.Name);
        address = reference->RefSlot();
        boundReference = reference;
        v.Indicators[0] = reference->IsNull() ? -1 : 0;
      } else {
        auto* locator = dynamic_cast<TLOBLocator*>(object);
        if (locator == nullptr)
          throw Exception("Assign TLOBLocator instance to variable " + v.Name);
        address = locator->LocatorSlot();
        v.Indicators[0] = locator->IsNull() ? -1 : 0;
      }
    }
    if (v.IsTable) {
      ArraySize_ = 1;
    } else if (ArraySize_ == 0) {
      ArraySize_ = v.ElementCount;
    } else if (ArraySize_ != v.ElementCount) {
      throw Exception(QStringLiteral("All arrays must be of equal size for Array DML"));
    }
    int size = v.ElementSize;
    if ((bindType == 5 || bindType == 97) && v.DataType != 10)
      size = std::min(size, Session_->MaxStringSize() + 1);
    if (v.DataType == 116) size = UseOCI8() ? static_cast<int>(sizeof(void*)) : sizeof(Cda_Def);
    if (v.IsComplex && v.DataType != 116) size = sizeof(void*);
    const QByteArray name = ClientBytes(v.Name);
    Lock();
    if (UseOCI8()) {
      if (v.BindHandle == nullptr || v.LastBoundBuffer != address) {
        Check(OCIBindByName(
            StmtHandle_, &v.BindHandle, QueryError_,
            reinterpret_cast<const OraText*>(name.constData()), static_cast<sb4>(name.size()),
            address, size, static_cast<ub2>(bindType), indicators, nullptr, nullptr,
            v.IsTable ? static_cast<ub4>(v.ElementCount) : 0,
            v.IsTable ? reinterpret_cast<ub4*>(&v.TableCount) : nullptr, OCI_DEFAULT));
        if (boundObject != nullptr)
          Check(OCIBindObject(v.BindHandle, QueryError_, boundObject->TypeDescriptor(),
                              boundObject->InstanceSlot(), nullptr, boundObject->NullStructSlot(),
                              nullptr));
        else if (boundReference != nullptr)
          Check(OCIBindObject(v.BindHandle, QueryError_, boundReference->TypeDescriptor(),
                              reinterpret_cast<dvoid**>(boundReference->RefSlot()), nullptr,
                              nullptr, nullptr));
        v.LastBoundBuffer = address;
      }
    } else {
      if (obndra(&CDA_, reinterpret_cast<OraText*>(const_cast<char*>(name.constData())),
                 static_cast<sword>(name.size()), static_cast<ub1*>(address), size, bindType, -1,
                 indicators, nullptr, nullptr, v.IsTable ? static_cast<ub4>(v.ElementCount) : 0,
                 v.IsTable ? reinterpret_cast<ub4*>(&v.TableCount) : nullptr, nullptr, -1, -1) != 0)
        RaiseQueryError();
    }
    Unlock();
  }
}

namespace {

QString ParamText(OCIParam* param, ub4 attribute) {
  OraText* text = nullptr;
  ub4 length = 0;
  OCIAttrGet(param, OCI_DTYPE_PARAM, &text, &length, attribute, nullptr);
  return text == nullptr
             ? QString()
             : ClientText(reinterpret_cast<const char*>(text), static_cast<qsizetype>(length));
}

}  // namespace

// An object column keeps its own reference to the column's type, pinned for the session, so
// that its rows can be fetched into instances of that type.
sword TOracleQuery::PinColumnType(TFieldData& column, OCIParam* param) {
  constexpr OCIDuration kSessionDuration = 10;
  constexpr OCIPinOpt kPinAny = 3;
  constexpr OCILockOpt kLockNone = 1;
  OCIEnv* env = Session_->Environment();
  OCIRef* typeRef = nullptr;
  sword status =
      OCIAttrGet(param, OCI_DTYPE_PARAM, &typeRef, nullptr, OCI_ATTR_REF_TDO, QueryError_);
  if (status == OCI_SUCCESS)
    status = OCIObjectNew(env, QueryError_, Session_->ServiceContext(), SQLT_REF, nullptr, nullptr,
                          kSessionDuration, 1, reinterpret_cast<dvoid**>(&column.TypeRef));
  if (status == OCI_SUCCESS) status = OCIRefAssign(env, QueryError_, typeRef, &column.TypeRef);
  dvoid* pinned = nullptr;
  if (status == OCI_SUCCESS)
    status = OCIObjectPin(env, QueryError_, column.TypeRef, nullptr, kPinAny, kSessionDuration,
                          kLockNone, &pinned);
  if (status == OCI_SUCCESS) column.TypeDescriptor = static_cast<OCIType*>(pinned);
  return status;
}

void TOracleQuery::DescribeColumns() {
  RowsPerFetch_ = ReadBuffer_;
  FreeColumns();
  ub4 count = 0;
  if (UseOCI8()) {
    Lock();
    Check(OCIAttrGet(StmtHandle_, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT,
                     QueryError_));
    Unlock();
  }
  for (int position = 1;; ++position) {
    auto column = std::make_unique<TFieldData>();
    column->Environment = Session_->Environment();
    column->ErrorHandle = QueryError_;
    sword status = 0;
    sb4 size = 0;
    sb2 type = 0, precision = 0, scale = 0, nullable = 0;
    Lock();
    if (UseOCI8()) {
      if (static_cast<ub4>(position) > count) {
        status = kNoMoreColumns;
      } else {
        OCIParam* param = nullptr;
        status = OCIParamGet(StmtHandle_, OCI_HTYPE_STMT, QueryError_,
                             reinterpret_cast<dvoid**>(&param), static_cast<ub4>(position));
        if (status == OCI_SUCCESS) {
          ub2 size16 = 0, type16 = 0;
          ub1 null8 = 0;
          sb1 scale8 = 0;
          OraText* name = nullptr;
          ub4 nameLength = 0;
          OCIAttrGet(param, OCI_DTYPE_PARAM, &size16, nullptr, OCI_ATTR_DATA_SIZE, QueryError_);
          OCIAttrGet(param, OCI_DTYPE_PARAM, &type16, nullptr, OCI_ATTR_DATA_TYPE, QueryError_);
          OCIAttrGet(param, OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME, QueryError_);
          OCIAttrGet(param, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, QueryError_);
          OCIAttrGet(param, OCI_DTYPE_PARAM, &scale8, nullptr, OCI_ATTR_SCALE, QueryError_);
          OCIAttrGet(param, OCI_DTYPE_PARAM, &null8, nullptr, OCI_ATTR_IS_NULL, QueryError_);
          size = size16;
          type = static_cast<sb2>(type16);
          scale = scale8;
          nullable = null8;
          column->Name =
              ClientText(reinterpret_cast<const char*>(name), static_cast<qsizetype>(nameLength));
          if (type16 == SQLT_NTY) status = PinColumnType(*column, param);
          if (status == OCI_SUCCESS && (type16 == SQLT_NTY || type16 == SQLT_REF))
            column->TypeName = ParamText(param, OCI_ATTR_SCHEMA_NAME) + QLatin1Char('.') +
                               ParamText(param, OCI_ATTR_TYPE_NAME);
          OCIDescriptorFree(param, OCI_DTYPE_PARAM);
        }
      }
    } else {
      sb1 name[31] = {};
      sb4 nameLength = 30, displaySize = 0;
      status = odescr(&CDA_, position, &size, &type, name, &nameLength, &displaySize, &precision,
                      &scale, &nullable) == 0
                   ? 0
                   : CDA_.rc;
      column->Name = ClientText(reinterpret_cast<const char*>(name), nameLength);
    }
    Unlock();
    if (status == kNoMoreColumns) break;
    if (status != 0) {
      FreeColumns();
      ComputeErrorPosition();
      ParsedText_.clear();
      Status_ = status;
      RaiseQueryError();
    }
    if (column->TypeDescriptor != nullptr)
      column->TypeCode = static_cast<qint16>(Session_->GetTypeCode(column->TypeDescriptor));
    column->DataSize = size;
    column->InternalType = type;
    column->Precision = precision;
    column->Scale = scale;
    column->Nullable = nullable;
    int bufferType = 5;
    int bufferSize = size + 1;
    switch (type) {
      case 2: {
        const TNumberFetch fetch = NumberFetchType(Session_, precision, scale, StringFieldsOnly_);
        bufferType = fetch.BufferType;
        bufferSize = fetch.Size;
        break;
      }
      case 8:
      case 24:
        bufferType = type;
        bufferSize = UseOCI8() ? 0 : 2000;
        RowsPerFetch_ = 1;
        break;
      case 11:
      case 104:
        bufferSize = std::max(size + 1, 19);
        break;
      case 12:
        if (StringFieldsOnly_) {
          bufferSize = Session_->DateFormatLength() + 1;
        } else {
          bufferType = 12;
          bufferSize = 7;
        }
        break;
      case 23:
        bufferSize = size * 2 + 1;
        break;
      case 106:
        bufferSize = 255;
        break;
      case 108:
      case 110:
      case 112:
      case 113:
      case 114:
      case 116:
        CheckFeatureAvailable(Session_, type == 108   ? QStringLiteral("A query with objects")
                                        : type == 110 ? QStringLiteral("A query with references")
                                        : type == 116 ? QStringLiteral("A query with sub-queries")
                                                      : QStringLiteral("A query with LOB's"));
        bufferType = type;
        bufferSize = static_cast<int>(sizeof(void*));
        break;
      case 187:
      case 188:
      case 232:
        // A zone region's name makes the text longer than 50 single-byte characters.
        bufferSize = std::max(Session_->CharacterSize() * 50, 65);
        break;
      default:
        break;
    }
    column->BufferType = static_cast<qint16>(bufferType);
    column->BufferSize = bufferSize;
    Columns_.push_back(std::move(column));
  }
  for (auto& column : Columns_) {
    column->Allocate(RowsPerFetch_, column->BufferSize);
    const int type = column->BufferType;
    if (type >= 112 && type <= 114) {
      auto** rows = reinterpret_cast<OCILobLocator**>(column->Buffer.data());
      for (int r = 0; r < RowsPerFetch_; ++r)
        Check(OCIDescriptorAlloc(Session_->Environment(), reinterpret_cast<dvoid**>(&rows[r]),
                                 type == 114 ? OCI_DTYPE_FILE : OCI_DTYPE_LOB, 0, nullptr));
      // The column's locator exists from now on, so that a caller may hold it before the
      // first row (or with none); until a row is fetched it reads as an empty, null LOB.
      std::fill(column->Indicators.begin(), column->Indicators.end(), qint16(-1));
      column->ValueHolder =
          std::make_unique<TLOBLocator>(Session_, type, nullptr, QString(), rows,
                                        reinterpret_cast<OCIInd*>(&column->Indicators[0]));
    } else if (type == 116) {
      auto** rows = reinterpret_cast<OCIStmt**>(column->Buffer.data());
      for (int r = 0; r < RowsPerFetch_; ++r)
        Check(OCIHandleAlloc(Session_->Environment(), reinterpret_cast<dvoid**>(&rows[r]),
                             OCI_HTYPE_STMT, 0, nullptr));
    } else if (type == 108) {
      column->ObjectIndicators.assign(static_cast<size_t>(RowsPerFetch_), nullptr);
    }
  }
}

void TOracleQuery::DefineColumns() {
  for (int i = 0; i < FieldCount(); ++i) {
    TFieldData& column = *Columns_[static_cast<size_t>(i)];
    const int type = column.InternalType == 106 ? 106 : column.BufferType;
    Lock();
    if (UseOCI8()) {
      DefineHandle_ = nullptr;
      const bool isLong = type == 8 || type == 24;
      Check(OCIDefineByPos(
          StmtHandle_, &DefineHandle_, QueryError_, static_cast<ub4>(i + 1),
          isLong ? nullptr : column.Buffer.data(), isLong ? 2147483647 : column.BufferSize,
          static_cast<ub2>(type), column.Indicators.data(), column.Lengths.data(),
          isLong ? nullptr : column.ReturnCodes.data(), isLong ? OCI_DYNAMIC_FETCH : OCI_DEFAULT));
      if (isLong) Check(OCIDefineDynamic(DefineHandle_, QueryError_, &column, LongPieceCallback));
      // The library makes each row's instance (or reference) in the slots of the buffer.
      if (type == SQLT_NTY || type == SQLT_REF)
        Check(OCIDefineObject(
            DefineHandle_, QueryError_, type == SQLT_NTY ? column.TypeDescriptor : nullptr,
            reinterpret_cast<dvoid**>(column.Buffer.data()), nullptr,
            type == SQLT_NTY ? column.ObjectIndicators.data() : nullptr, nullptr));
    } else {
      if (odefin(&CDA_, i + 1, reinterpret_cast<ub1*>(column.Buffer.data()), column.BufferSize,
                 type, -1, column.Indicators.data(), nullptr, -1, -1, column.Lengths.data(),
                 column.ReturnCodes.data()) != 0)
        RaiseQueryError();
    }
    Unlock();
  }
  Described_ = true;
}

void TOracleQuery::ClearLongPieces() {
  for (auto& column : Columns_) {
    column->LongPieces.clear();
    if (column->BufferType == 8 || column->BufferType == 24)
      std::fill(column->ReturnCodes.begin(), column->ReturnCodes.end(), quint16(0));
  }
}

int TOracleQuery::LibraryRowCount() {
  if (Session_ == nullptr || !Session_->Connected()) return 0;
  if (UseOCI8()) {
    if (StmtHandle_ == nullptr) return 0;
    ub4 rows = 0;
    OCIAttrGet(StmtHandle_, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, QueryError2_);
    return static_cast<int>(rows);
  }
  return static_cast<int>(CDA_.rpc);
}

int TOracleQuery::RowsProcessed() { return LibraryRowCount(); }

int TOracleQuery::RowNumber() {
  const int count = LibraryRowCount();
  if (Eof_) return count;
  return count + CurrentRow_ - RowsInBuffer_ + 1;
}

int TOracleQuery::Warnings() const {
  if (UseOCI8()) return Status_ == OCI_SUCCESS_WITH_INFO ? 33 : 0;
  return CDA_.wrn;
}

int TOracleQuery::ErrorCode() {
  if (!UseOCI8()) return CDA_.rc;
  switch (Status_) {
    case OCI_SUCCESS_WITH_INFO:
    case OCI_NEED_DATA:
      return 0;
    case OCI_NO_DATA:
      return kNoData;
    case OCI_ERROR:
    case OCI_INVALID_HANDLE: {
      sb4 code = 0;
      OraText text[512];
      OCIErrorGet(QueryError_, 1, nullptr, &code, text, sizeof text, OCI_HTYPE_ERROR);
      return code;
    }
    default:
      return Status_;
  }
}

void TOracleQuery::ComputeErrorPosition() {
  int offset = 0;
  if (UseOCI8()) {
    ub4 value = 0;
    if (StmtHandle_ != nullptr)
      OCIAttrGet(StmtHandle_, OCI_HTYPE_STMT, &value, nullptr,
                 OCI81Available ? OCI_ATTR_PARSE_ERROR_OFFSET : 128, QueryError2_);
    offset = value;
  } else {
    offset = CDA_.peo;
  }
  int line = 0, column = 0;
  for (int i = 0; i < offset && i < ParsedText_.size(); ++i) {
    if (ParsedText_[i] == QChar('\n')) {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  ErrorLine_ = line + 1;
  ErrorPosition_ = column + 1;
}

void TOracleQuery::FetchArray() {
  ++FetchCount_;
  sword status = OCI_SUCCESS;
  if (UseOCI8()) {
    ClearLongPieces();
    status = OCIStmtFetch(StmtHandle_, QueryError_, static_cast<ub4>(RowsPerFetch_), OCI_FETCH_NEXT,
                          OCI_DEFAULT);
  } else {
    status = ofen(&CDA_, RowsPerFetch_) == 0 || CDA_.rc == kNoData ? OCI_SUCCESS : OCI_ERROR;
  }
  Status_ = status;
  if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO && status != OCI_NO_DATA)
    RaiseQueryError();
}

void TOracleQuery::InternalExecute(bool describeOnly, bool deferred, int end, int start) {
  if (Session_ == nullptr) throw Exception(QStringLiteral("Session undefined"));
  ub4 mode = describeOnly ? OCI_DESCRIBE_ONLY
                          : (Session_->AutoCommit() ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT);
  Eof_ = true;
  if (!OracleClientLoaded()) {
    TCursorGuard cursor(Cursor_);
    InitOracleClient();
  }
  if (!Session_->Connected()) throw Exception(QStringLiteral("Not logged on"));
  if (Debug_ && !describeOnly && !IsCursorVariable_) {
    QString text = SQL_.Text();
    for (int i = 0; i < Variables_.Count(); ++i)
      text += "\r" + Variables_.Items(i).Name + " = " + Variables_.Items(i).DisplayText(Session_);
    ShowMessage(text);
  }
  TCursorGuard cursor(Cursor_);
  Parse(deferred);
  if (FunctionCode_ == 4) {
    Bind();
    bool fetched = false;
    if (UseOCI8() && !IsCursorVariable_ && !(Described_ && describeOnly)) {
      ub4 rows = 0;
      if (Described_ && !describeOnly) {
        ClearLongPieces();
        rows = static_cast<ub4>(RowsPerFetch_);
        fetched = true;
        ++FetchCount_;
      }
      if (mode == OCI_COMMIT_ON_SUCCESS) mode = OCI_DEFAULT;
      Lock();
      const sword status = OCIStmtExecute(Session_->ServiceContext(), StmtHandle_, QueryError_,
                                          rows, 0, nullptr, nullptr, mode);
      Status_ = status;
      if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO && !(status == OCI_NO_DATA)) {
        ComputeErrorPosition();
        ParsedText_.clear();
        RaiseQueryError();
      }
      Unlock();
    }
    if (!Described_) {
      DescribeColumns();
      DefineColumns();
    }
    if (describeOnly) {
      CurrentRow_ = 0;
      RowsInBuffer_ = 0;
      Eof_ = true;
      return;
    }
    Lock();
    if (UseOCI8()) {
      if (!fetched) FetchArray();
    } else {
      ++FetchCount_;
      const sword result = IsCursorVariable_ ? ofen(&CDA_, RowsPerFetch_)
                                             : oexfet(&CDA_, static_cast<ub4>(RowsPerFetch_), 0, 0);
      if (result != 0 && CDA_.rc != kNoData) {
        ComputeErrorPosition();
        ParsedText_.clear();
        RaiseQueryError();
      }
    }
    Unlock();
    IsCursorVariable_ = false;
    CurrentRow_ = 0;
    RowsInBuffer_ = LibraryRowCount();
    LastRowCount_ = RowsInBuffer_;
    Eof_ = RowsInBuffer_ == 0;
    if (!Eof_) PrepareRow();
    return;
  }
  Bind();
  if (ArraySize_ <= 1) {
    end = 1;
    start = 0;
  } else if (end <= 0) {
    end = ArraySize_;
    start = 0;
  }
  if (!describeOnly) {
    Lock();
    bool failed = false;
    if (UseOCI8()) {
      const sword status =
          // The version-8 call counts iterations from the offset, unlike oexn's end row.
          OCIStmtExecute(Session_->ServiceContext(), StmtHandle_, QueryError_,
                         static_cast<ub4>(end - start), static_cast<ub4>(start), nullptr, nullptr,
                         mode);
      Status_ = status;
      failed = status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO;
      ub2 code = 0;
      OCIAttrGet(StmtHandle_, OCI_HTYPE_STMT, &code, nullptr, OCI_ATTR_SQLFNCODE, QueryError2_);
      FunctionCode_ = code;
    } else {
      failed = oexn(&CDA_, end, start) != 0;
      FunctionCode_ = CDA_.ft;
    }
    if (failed) {
      ComputeErrorPosition();
      ParsedText_.clear();
      RaiseQueryError();
    }
    Unlock();
    if (UseOCI8()) SettleOutVariables();
  }
}

// A reference or LOB the statement left null (its indicator set) must read as null too, and
// its indicator is ready again for the next bind.
void TOracleQuery::SettleOutVariables() {
  for (int i = 0; i < Variables_.Count(); ++i) {
    TVariableData& v = Variables_.Items(i);
    if (v.DataType != 110 && (v.DataType < 112 || v.DataType > 114)) continue;
    if (v.Indicators.empty() || v.ComplexValue == nullptr) continue;
    if (v.Indicators[0] != 0) {
      auto* object = static_cast<TObject*>(v.ComplexValue);
      if (auto* reference = dynamic_cast<TOracleReference*>(object))
        reference->Clear();
      else if (auto* locator = dynamic_cast<TLOBLocator*>(object))
        locator->Clear();
    }
    v.Indicators[0] = 0;
  }
}

void TOracleQuery::PrepareRow() {
  constexpr OCIDuration kSessionDuration = 10;
  for (auto& column : Columns_) {
    const int type = column->BufferType;
    if (type == SQLT_NTY || type == SQLT_REF) {
      // A null row still gets an instance (marked null), so the holder always has one.
      OCIEnv* env = Session_->Environment();
      void*& instance = reinterpret_cast<void**>(column->Buffer.data())[CurrentRow_];
      const bool rowIsNull = column->Indicators[static_cast<size_t>(CurrentRow_)] == -1;
      if (instance == nullptr) {
        Check(OCIObjectNew(env, QueryError_, Session_->ServiceContext(),
                           type == SQLT_NTY ? static_cast<OCITypeCode>(column->TypeCode) : SQLT_REF,
                           type == SQLT_NTY ? column->TypeDescriptor : nullptr, nullptr,
                           kSessionDuration, 1, &instance));
        if (type == SQLT_NTY) {
          void*& indicator = column->ObjectIndicators[static_cast<size_t>(CurrentRow_)];
          Check(OCIObjectGetInd(env, QueryError_, instance, &indicator));
          *static_cast<OCIInd*>(indicator) = -1;
        }
      }
      if (type == SQLT_NTY) {
        auto* holder = dynamic_cast<TOracleObject*>(column->ValueHolder.get());
        if (holder == nullptr) {
          column->ValueHolder = std::make_unique<TOracleObject>(Session_, column->Name);
          holder = static_cast<TOracleObject*>(column->ValueHolder.get());
          holder->OwnsInstance = false;
        }
        holder->SetInstance(instance, column->ObjectIndicators[static_cast<size_t>(CurrentRow_)],
                            column->TypeName, column->TypeDescriptor);
      } else {
        auto* holder = dynamic_cast<TOracleReference*>(column->ValueHolder.get());
        if (holder == nullptr) {
          column->ValueHolder =
              std::make_unique<TOracleReference>(Session_, column->Name, column->TypeName);
          holder = static_cast<TOracleReference*>(column->ValueHolder.get());
        }
        holder->PointAt(reinterpret_cast<OCIRef**>(&instance),
                        rowIsNull ? reinterpret_cast<OCIInd*>(
                                        &column->Indicators[static_cast<size_t>(CurrentRow_)])
                                  : nullptr);
      }
      continue;
    }
    if (type < 112 || type > 114) continue;
    // The one locator of the column follows the rows, so a pointer to it stays valid.
    auto** slot = reinterpret_cast<OCILobLocator**>(column->Buffer.data()) + CurrentRow_;
    auto* indicator =
        reinterpret_cast<OCIInd*>(&column->Indicators[static_cast<size_t>(CurrentRow_)]);
    if (auto* locator = dynamic_cast<TLOBLocator*>(column->ValueHolder.get()))
      locator->PointAt(slot, indicator);
    else
      column->ValueHolder =
          std::make_unique<TLOBLocator>(Session_, type, nullptr, QString(), slot, indicator);
  }
}

int TOracleQuery::ExecuteArray(int index, int count) {
  if (count == 0) return 0;
  ExecState_ = 1;
  int result = 0;
  try {
    if (BeforeQuery) BeforeQuery(this);
    AfterQueryPending_ = true;
    int end = 0, start = 0;
    if (!(index == -1 && count == -1)) {
      end = index + count;
      start = index;
    }
    for (;;) {
      try {
        InternalExecute(false, true, end, start);
        result += RowsProcessed();
        break;
      } catch (const EOracleError& e) {
        if (end == 0) end = ArraySize_;
        const int done = RowsProcessed();
        start += done + 1;
        result += done;
        // A failing row without a handler is reported, whether the whole array or a range ran;
        // a statement that is no array reports its error as it is.
        if (!OnArrayError || ArraySize_ <= 1) throw;
        bool resume = true;
        OnArrayError(this, start - 1, e.ErrorCode, e.Message(), resume);
        if (!resume || start >= end) break;
      }
    }
    if (Eof_) {
      if (AfterQueryPending_ && AfterQuery) AfterQuery(this);
      AfterQueryPending_ = false;
    }
  } catch (...) {
    ExecState_ = 0;
    throw;
  }
  ExecState_ = 0;
  return result;
}

void TOracleQuery::Execute() {
  if (!Threaded_) {
    ExecuteArray(-1, -1);
    return;
  }
  if (!Thread_) Thread_ = std::make_unique<TQueryThread>(this);
  if (Thread_->Running()) throw Exception(QStringLiteral("Query thread is still in progress"));
  Thread_->Resume();
}

bool TOracleQuery::ThreadIsRunning() const { return Thread_ && Thread_->Running(); }

void TOracleQuery::BreakThread() {
  if (!Thread_) return;
  Thread_->BreakRequested = true;
  if (ExecState_ == 1 && Session_ != nullptr) Session_->BreakExecution();
  while (Thread_->Running()) {
    if (QCoreApplication::instance() != nullptr && OnUiThread())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TOracleQuery::Describe() {
  if (ThreadIsRunning()) throw Exception(QStringLiteral("Query thread is still in progress"));
  InternalExecute(true, false, 0, 0);
}

void TOracleQuery::Next() {
  if (Eof_) return;
  RequireSession();
  ExecState_ = 2;
  struct TStateReset {
    int& State;
    ~TStateReset() { State = 0; }
  } reset{ExecState_};
  ++CurrentRow_;
  if (CurrentRow_ >= RowsInBuffer_) {
    if (RowsInBuffer_ < RowsPerFetch_) {
      Eof_ = true;
    } else {
      TCursorGuard cursor(Cursor_);
      Lock();
      FetchArray();
      Unlock();
      CurrentRow_ = 0;
      const int count = LibraryRowCount();
      RowsInBuffer_ = count - LastRowCount_;
      LastRowCount_ = count;
      Eof_ = RowsInBuffer_ <= 0;
    }
  }
  if (!Eof_) {
    PrepareRow();
  } else {
    if (AfterQueryPending_ && AfterQuery) AfterQuery(this);
    AfterQueryPending_ = false;
  }
}

QString TOracleQuery::RowId() {
  quint32 object = 0, block = 0;
  quint16 file = 0, row = 0;
  if (UseOCI8()) {
    if (StmtHandle_ == nullptr || RowIdDescriptor_ == nullptr) return RowIdText(0, 0, 0, 0);
    Lock();
    const sword status = OCIAttrGet(StmtHandle_, OCI_HTYPE_STMT, RowIdDescriptor_, nullptr,
                                    OCI_ATTR_ROWID, QueryError2_);
    if (status != OCI_SUCCESS) {
      Unlock();
      return RowIdText(0, 0, 0, 0);
    }
    // The descriptor is opaque; the library gives its text when it is bound and selected back.
    OCIStmt* probe = nullptr;
    char text[64] = {};
    sb2 indicator = -1;
    static const char kSql[] = "select :r from dual";
    OCIBind* bind = nullptr;
    OCIDefine* define = nullptr;
    sword rc = OCIHandleAlloc(Session_->Environment(), reinterpret_cast<dvoid**>(&probe),
                              OCI_HTYPE_STMT, 0, nullptr);
    if (rc == OCI_SUCCESS)
      rc = OCIStmtPrepare(probe, QueryError2_, reinterpret_cast<const OraText*>(kSql),
                          sizeof kSql - 1, OCI_NTV_SYNTAX, OCI_DEFAULT);
    if (rc == OCI_SUCCESS)
      rc = OCIBindByName(probe, &bind, QueryError2_, reinterpret_cast<const OraText*>(":R"), 2,
                         &RowIdDescriptor_, sizeof(void*), SQLT_RDD, nullptr, nullptr, nullptr, 0,
                         nullptr, OCI_DEFAULT);
    if (rc == OCI_SUCCESS)
      rc = OCIDefineByPos(probe, &define, QueryError2_, 1, text, sizeof text - 1, SQLT_STR,
                          &indicator, nullptr, nullptr, OCI_DEFAULT);
    if (rc == OCI_SUCCESS)
      rc = OCIStmtExecute(Session_->ServiceContext(), probe, QueryError2_, 1, 0, nullptr, nullptr,
                          OCI_DEFAULT);
    if (probe != nullptr) OCIHandleFree(probe, OCI_HTYPE_STMT);
    Unlock();
    if (rc == OCI_SUCCESS && indicator == 0) return QString::fromLatin1(text);
    return RowIdText(object, file, block, row);
  }
  object = CDA_.rid.object;
  file = static_cast<quint16>(CDA_.rid.file);
  block = CDA_.rid.block;
  row = static_cast<quint16>(CDA_.rid.row);
  return RowIdText(object, file, block, row);
}

// Variables.

QString TOracleQuery::NormalName(const QString& name) {
  QString result = name.startsWith(QChar(':')) ? name : ":" + name;
  return result.toUpper();
}

TVariableData& TOracleQuery::VariableByName(const QString& name, const QString& unknownText) {
  TVariableData* variable = Variables_.Find(NormalName(name));
  if (variable == nullptr) throw Exception(unknownText);
  return *variable;
}

void TOracleQuery::DeclareVariable(const QString& name, int dataType) {
  if (name.isEmpty() || name == ":")
    throw Exception(QStringLiteral("You cannot declare a variable with an empty name"));
  TVariableData& variable = Variables_.Declare(NormalName(name), dataType);
  if (!variable.Indicators.empty()) variable.Indicators[0] = -1;
  ParsedText_.clear();
  if (Session_ != nullptr && Session_->ODBCAdapter()) Close();
}

void TOracleQuery::DeclarePLSQLTable(const QString& name, int size, int stringSize) {
  const QString normal = NormalName(name);
  TVariableData* variable = Variables_.Find(normal);
  if (variable == nullptr) throw Exception("Variable " + normal + " not declared");
  const int type = variable->DataType;
  if (type != 3 && type != 4 && type != 5 && type != 12)
    throw Exception(
        QStringLiteral("Only PL/SQL Tables of strings, integers, floats and dates supported"));
  if (type == 5 && stringSize < 1)
    throw Exception(QStringLiteral("You must specify a string size for a PL/SQL Table of strings"));
  if (type != 5 && stringSize != 0)
    throw Exception(
        QStringLiteral("You can only specify a string size for a PL/SQL Table of strings"));
  if (size < 1) throw Exception(QStringLiteral("You must specify the size of the PL/SQL Table"));
  Variables_.DeclareTable(normal, type, size, stringSize);
  ParsedText_.clear();
}

void TOracleQuery::DeleteVariable(const QString& name) {
  const QString normal = NormalName(name);
  const int index = Variables_.IndexOf(normal);
  if (index < 0) throw Exception("Variable " + normal + " not declared");
  Variables_.Delete(index);
  ParsedText_.clear();
  if (Session_ != nullptr && Session_->ODBCAdapter()) Close();
}

void TOracleQuery::DeleteVariables() {
  Variables_.Clear();
  ParsedText_.clear();
  if (Session_ != nullptr && Session_->ODBCAdapter()) Close();
}

namespace {

void StoreValue(TVariableData& variable, const Variant& value, TOracleSession* session) {
  if (value.IsArray() && variable.DataType != 24) {
    if (variable.IsComplex)
      throw Exception(variable.Name + " is a complex variable and cannot be an array");
    if (variable.DataType == 1)
      throw Exception(variable.Name + " is a substitution variable and cannot be an array");
    const int low = VarArrayLowBound(value, 1);
    const int length = VarArrayHighBound(value, 1) - low + 1;
    if (variable.IsTable) {
      if (length > variable.ElementCount)
        throw Exception("Array is larger than PL/SQL Table (" + QString::number(length) + " > " +
                        QString::number(variable.ElementCount) + ")");
      variable.TableCount = length;
    } else {
      variable.SetArraySize(length, 0, session);
    }
    variable.LowBound = low;
    for (int i = 0; i < length; ++i) variable.SetValue(i, value[low + i], session);
    return;
  }
  if (variable.IsTable) {
    if (!value.IsEmpty() && !value.IsNull())
      throw Exception(variable.Name + " is a PL/SQL Table, assign a variant array to it");
    variable.TableCount = 0;
    return;
  }
  if (variable.ElementCount != 1) variable.SetArraySize(1, 0, session);
  variable.LowBound = 0;
  variable.SetValue(0, value, session);
}

Variant ReadValue(const TVariableData& variable, const TOracleSession* session) {
  const Variant nullValue =
      session != nullptr && session->NullValue() == nvNull ? Variant::Null() : Variant();
  if (variable.IsComplex)
    return static_cast<qint64>(reinterpret_cast<quintptr>(variable.ComplexValue));
  if (variable.IsTable || variable.ElementCount > 1) {
    const int count = variable.IsTable ? variable.TableCount : variable.ElementCount;
    if (count == 0) return Variant::Null();
    Variant array = VarArrayCreate({variable.LowBound, variable.LowBound + count - 1});
    for (int i = 0; i < count; ++i) {
      const bool isNull = variable.Indicators[static_cast<size_t>(i)] == -1;
      array[variable.LowBound + i] = isNull ? nullValue : variable.GetValue(i, session);
    }
    return array;
  }
  if (!variable.Indicators.empty() && variable.Indicators[0] == -1) return nullValue;
  return variable.GetValue(0, session);
}

}  // namespace

void TOracleQuery::SetVariable(const QString& name, const Variant& value) {
  const QString normal = NormalName(name);
  TVariableData* variable = Variables_.Find(normal);
  if (variable == nullptr) throw Exception("Variable " + normal + " not declared");
  StoreValue(*variable, value, Session_);
}

void TOracleQuery::SetVariableByIndex(int index, const Variant& value) {
  if (index < 0 || index >= Variables_.Count())
    throw Exception("Variable " + QString::number(index) + " not declared");
  StoreValue(Variables_.Items(index), value, Session_);
}

Variant TOracleQuery::GetVariable(const QString& name) {
  const QString normal = NormalName(name);
  return ReadValue(VariableByName(normal, "Unknown variable: " + normal), Session_);
}

Variant TOracleQuery::GetVariableByIndex(int index) {
  if (index < 0 || index >= Variables_.Count())
    throw Exception("Variable " + QString::number(index) + " does not exist");
  return ReadValue(Variables_.Items(index), Session_);
}

void TOracleQuery::SetComplexVariable(const QString& name, TObject* object) {
  const QString normal = NormalName(name);
  TVariableData& variable = VariableByName(normal, "Unknown variable: " + normal);
  if (!variable.IsComplex) throw Exception(normal + " is not a complex variable");
  if (object != nullptr) {
    const int type = variable.DataType;
    if (type == 116 && dynamic_cast<TOracleQuery*>(object) == nullptr)
      throw Exception("Assign TOracleQuery instance to variable " + normal);
    if (type == 108 && dynamic_cast<TOracleObject*>(object) == nullptr)
      throw Exception("Assign TOracleObject instance to variable " + normal);
    if (type == 110 && dynamic_cast<TOracleReference*>(object) == nullptr)
      throw Exception("Assign TOracleReference instance to variable " + normal);
    if (type >= 112 && type <= 114 && dynamic_cast<TLOBLocator*>(object) == nullptr)
      throw Exception("Assign TLOBLocator instance to variable " + normal);
  }
  variable.ComplexValue = object;
  variable.Indicators.assign(1, object != nullptr ? 0 : -1);
  ParsedText_.clear();
}

QString TOracleQuery::VariableName(int index) const {
  if (index < 0 || index >= Variables_.Count())
    throw Exception("Variable " + QString::number(index) + " does not exist");
  return Variables_.Items(index).Name;
}

int TOracleQuery::VariableType(int index) const {
  if (index < 0 || index >= Variables_.Count())
    throw Exception("Variable " + QString::number(index) + " does not exist");
  return Variables_.Items(index).DataType;
}

int TOracleQuery::VariableIndex(const QString& name) const {
  return Variables_.IndexOf(NormalName(name));
}

// Columns.

void TOracleQuery::CheckIndex(int index) const {
  if (index < 0 || index >= FieldCount())
    throw Exception("Field " + QString::number(index) + " does not exist");
}

void TOracleQuery::CheckNotEof() const {
  if (Eof_) throw Exception(QStringLiteral("You cannot access field data beyond Eof"));
}

TFieldData& TOracleQuery::Column(int index) const {
  CheckIndex(index);
  return *Columns_[static_cast<size_t>(index)];
}

QString TOracleQuery::FieldName(int index) const { return Column(index).Name; }

int TOracleQuery::FindField(const QString& name) const {
  for (int i = 0; i < FieldCount(); ++i)
    if (Columns_[static_cast<size_t>(i)]->Name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int TOracleQuery::FieldIndex(const QString& name) const {
  const int index = FindField(name);
  if (index < 0) throw Exception("Field " + name + " does not exist");
  return index;
}

int TOracleQuery::FieldType(int index) const { return Column(index).BufferType; }
int TOracleQuery::FieldInternalType(int index) const { return Column(index).InternalType; }
int TOracleQuery::FieldPrecision(int index) const { return Column(index).Precision; }
int TOracleQuery::FieldScale(int index) const { return Column(index).Scale; }
int TOracleQuery::FieldSize(int index) const {
  const TFieldData& column = Column(index);
  return column.BufferType == 5 ? column.BufferSize - 1 : 0;
}
bool TOracleQuery::FieldNullable(int index) const { return Column(index).Nullable != 0; }

bool TOracleQuery::FieldIsNull(int index) const {
  const TFieldData& column = Column(index);
  CheckNotEof();
  if (column.BufferType == 108) {
    const void* indicator = column.ObjectIndicators[static_cast<size_t>(CurrentRow_)];
    return indicator == nullptr || *static_cast<const sb2*>(indicator) != 0;
  }
  return column.Indicators[static_cast<size_t>(CurrentRow_)] == -1;
}

bool TOracleQuery::FieldLostCharacters(int index) const {
  const TFieldData& column = Column(index);
  CheckNotEof();
  const auto row = static_cast<size_t>(CurrentRow_);
  return row < column.ReturnCodes.size() && column.ReturnCodes[row] == kOracleCharacterDataLost;
}

const char* TOracleQuery::FieldBuffer(int index) const {
  const TFieldData& column = Column(index);
  CheckNotEof();
  return column.Buffer.data() + static_cast<size_t>(CurrentRow_) * column.BufferSize;
}

int TOracleQuery::ColumnLongLength(int index) {
  const TFieldData& column = Column(index);
  if (!UseOCI8()) return -1;
  int total = 0;
  for (const TLongPiece& piece : column.LongPieces) total += piece.Length;
  return total;
}

QByteArray TOracleQuery::LongBytes(int index) {
  const TFieldData& column = Column(index);
  if (UseOCI8()) {
    QByteArray bytes(ColumnLongLength(index), '\0');
    GetLongField(index, bytes.data(), static_cast<int>(bytes.size()), 0);
    return bytes;
  }
  (void)column;
  QByteArray bytes;
  int chunk = 2000;
  for (;;) {
    QByteArray part(chunk, '\0');
    const int got = GetLongField(index, part.data(), chunk, static_cast<int>(bytes.size()));
    bytes.append(part.constData(), got);
    if (got < chunk) break;
    if (chunk < 32000) chunk *= 2;
  }
  return bytes;
}

int TOracleQuery::GetLongField(int index, void* buffer, int length, int offset) {
  TFieldData& column = Column(index);
  if (column.BufferType != 8 && column.BufferType != 24)
    throw Exception("Field " + QString::number(index) + " is not a Long");
  CheckNotEof();
  auto* out = static_cast<char*>(buffer);
  if (UseOCI8()) {
    int copied = 0, skip = offset;
    for (const TLongPiece& piece : column.LongPieces) {
      if (copied >= length) break;
      if (skip >= piece.Length) {
        skip -= piece.Length;
        continue;
      }
      const int take = std::min(piece.Length - skip, length - copied);
      std::memcpy(out + copied, piece.Data.data() + skip, static_cast<size_t>(take));
      copied += take;
      skip = 0;
    }
    return copied;
  }
  if (length > 64000) {
    int copied = 0;
    while (copied < length) {
      const int want = std::min(64000, length - copied);
      const int got = GetLongField(index, out + copied, want, offset + copied);
      copied += got;
      if (got < 64000) break;
    }
    return copied;
  }
  const int inBuffer = std::min<int>(column.Lengths[static_cast<size_t>(CurrentRow_)], 2000);
  int copied = 0;
  if (offset < inBuffer) {
    copied = std::min(inBuffer - offset, length);
    std::memcpy(out, FieldBuffer(index) + offset, static_cast<size_t>(copied));
  }
  if (copied < length && inBuffer == 2000) {
    const ub4 keep = CDA_.rpc;
    ub4 returned = 0;
    Lock();
    const sword result = oflng(&CDA_, index + 1, reinterpret_cast<ub1*>(out + copied),
                               length - copied, column.BufferType, &returned, offset + copied);
    CDA_.rpc = keep;
    if (result != 0) RaiseQueryError();
    Unlock();
    copied += static_cast<int>(returned);
  }
  return copied;
}

TObject* TOracleQuery::LOBField(int index) {
  TFieldData& column = Column(index);
  if (column.BufferType < 112 || column.BufferType > 114)
    throw Exception("Field " + column.Name + " is not a LOB");
  return column.ValueHolder.get();
}

Variant TOracleQuery::FieldValue(int index) {
  TFieldData& column = Column(index);
  CheckNotEof();
  const Variant nullValue =
      Session_ != nullptr && Session_->NullValue() == nvNull ? Variant::Null() : Variant();
  const int type = column.BufferType;
  if (FieldIsNull(index) || type == 108 || type == 110 || type == 116) return nullValue;
  if (type == 8) {
    const QByteArray bytes = LongBytes(index);
    return TextFromServer(ClientText(bytes.constData(), bytes.size()), Session_);
  }
  if (type == 24) {
    const QByteArray bytes = LongBytes(index);
    Variant array = VarArrayCreate({0, static_cast<int>(bytes.size()) - 1});
    for (int i = 0; i < bytes.size(); ++i)
      array[i] = static_cast<int>(static_cast<quint8>(bytes[i]));
    return array;
  }
  if (type >= 112 && type <= 114) {
    auto* locator = static_cast<TLOBLocator*>(column.ValueHolder.get());
    if (locator == nullptr || locator->IsNull() || locator->Length() == 0) return nullValue;
    if (type == 112) return locator->AsString();
    QByteArray bytes(static_cast<qsizetype>(locator->Length()), '\0');
    locator->Seek(0, soFromBeginning);
    locator->Read(bytes.data(), bytes.size());
    locator->Seek(0, soFromBeginning);
    Variant array = VarArrayCreate({0, static_cast<int>(bytes.size()) - 1});
    for (int i = 0; i < bytes.size(); ++i)
      array[i] = static_cast<int>(static_cast<quint8>(bytes[i]));
    return array;
  }
  Variant value;
  ValueToVariant(FieldBuffer(index), type, column.BufferSize, value, Session_);
  return value;
}

QString TOracleQuery::FieldText(int index) {
  TFieldData& column = Column(index);
  CheckNotEof();
  if (FieldIsNull(index)) return QString();
  const char* buffer = FieldBuffer(index);
  switch (column.BufferType) {
    case 3:
      return QString::number(ReadInt32(buffer));
    case 4:
      return FloatToStr(ReadDouble(buffer));
    case 5:
      // As FieldValue reads it, without the detour through a Variant.
      return TextFromServer(
          ClientText(buffer, static_cast<qsizetype>(strnlen(buffer, column.BufferSize))), Session_);
    case 8:
      return FieldValue(index).AsString();
    case 12: {
      const TDateTime value = DecodeOracleDate(reinterpret_cast<const quint8*>(buffer));
      return FormatDateTime(
          value != std::floor(value) ? QStringLiteral("ddddd tt") : QStringLiteral("ddddd"), value);
    }
    default:
      throw Exception("Cannot convert field " + column.Name + " to a String");
  }
}

int TOracleQuery::FieldInteger(int index) {
  TFieldData& column = Column(index);
  CheckNotEof();
  if (FieldIsNull(index)) return 0;
  const char* buffer = FieldBuffer(index);
  switch (column.BufferType) {
    case 3:
      return ReadInt32(buffer);
    case 4:
      return static_cast<int>(std::trunc(ReadDouble(buffer)));
    case 5:
      return StrToInt(FieldText(index).trimmed());
    case 12:
      return static_cast<int>(
          std::trunc(DecodeOracleDate(reinterpret_cast<const quint8*>(buffer))));
    default:
      throw Exception("Cannot convert field " + column.Name + " to an Integer");
  }
}

double TOracleQuery::FieldFloat(int index) {
  TFieldData& column = Column(index);
  CheckNotEof();
  if (FieldIsNull(index)) return 0;
  const char* buffer = FieldBuffer(index);
  switch (column.BufferType) {
    case 3:
      return ReadInt32(buffer);
    case 4:
      return ReadDouble(buffer);
    case 5: {
      // Number columns fetched as text carry the server's decimal point.
      bool ok = false;
      const QString text = FieldText(index).trimmed();
      const double value = QLocale::c().toDouble(text, &ok);
      return ok ? value : StrToFloat(text);
    }
    case 12:
      return DecodeOracleDate(reinterpret_cast<const quint8*>(buffer));
    default:
      throw Exception("Cannot convert field " + column.Name + " to a Float");
  }
}

TDateTime TOracleQuery::FieldDate(int index) {
  TFieldData& column = Column(index);
  CheckNotEof();
  if (FieldIsNull(index)) return 0;
  switch (column.BufferType) {
    case 3:
    case 4:
      return FieldFloat(index);
    case 5:
      return StrToDateTime(FieldText(index).trimmed());
    case 12:
      return DecodeOracleDate(reinterpret_cast<const quint8*>(FieldBuffer(index)));
    default:
      throw Exception("Cannot convert field " + column.Name + " to a Date");
  }
}

// The session's own statements run through a query.
namespace {

class TQueryStatement final : public TSessionStatement {
 public:
  TQueryStatement(TOracleSession& session, const QString& name) {
    Query_.SetName(name);
    Query_.SetSession(&session);
  }
  void Reset() override { Query_.Reset(); }
  void Execute(const QString& sql) override {
    Query_.SQL().SetText(sql);
    Query_.Execute();
  }
  bool Eof() override { return Query_.Eof(); }
  Variant Field(int index) override { return Query_.FieldValue(index); }
  void Next() override { Query_.Next(); }

 private:
  TOracleQuery Query_;
};

}  // namespace

void InstallQueryStatements() {
  SessionStatementFactory = [](TOracleSession& session, const QString& name) {
    return std::make_unique<TQueryStatement>(session, name);
  };
}

}  // namespace quarnel::oradirect
