#pragma once
// Enumerations, small value types and message texts of the data-set layer. The enumerations keep
// the classic ordinals: report files store field types as raw bytes.
#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QtGlobal>

#include "platform/rtl/exceptions.h"

namespace quarnel {

class TComponent;

// The ordinals are stored in report form streams; never reorder.
enum TFieldType : quint8 {
  ftUnknown = 0,
  ftString = 1,
  ftSmallint = 2,
  ftInteger = 3,
  ftWord = 4,
  ftBoolean = 5,
  ftFloat = 6,
  ftCurrency = 7,
  ftBCD = 8,
  ftDate = 9,
  ftTime = 10,
  ftDateTime = 11,
  ftBytes = 12,
  ftVarBytes = 13,
  ftAutoInc = 14,
  ftBlob = 15,
  ftMemo = 16,
  ftGraphic = 17,
  ftFmtMemo = 18,
  ftParadoxOle = 19,
  ftDBaseOle = 20,
  ftTypedBinary = 21,
  ftCursor = 22,
  ftFixedChar = 23,
  ftWideString = 24,
  ftLargeint = 25,
  ftADT = 26,
  ftArray = 27,
  ftReference = 28,
  ftDataSet = 29,
  ftOraBlob = 30,
  ftOraClob = 31,
  ftVariant = 32,
  ftInterface = 33,
  ftIDispatch = 34,
  ftGuid = 35,
  ftTimeStamp = 36,
  ftFMTBcd = 37,
};
constexpr int ftLastFieldType = ftFMTBcd;

// "ftString", "ftInteger"... (the identifiers as streamed by the component writer).
QString FieldTypeName(TFieldType type);
// "String", "Integer"... as used in type-mismatch messages.
QString FieldTypeDisplayName(TFieldType type);
bool IsBlobFieldType(TFieldType type);

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening,
};
inline bool IsEditMode(TDataSetState s) { return s == dsEdit || s == dsInsert; }
inline bool IsWriteMode(TDataSetState s) {
  return s == dsEdit || s == dsInsert || s == dsSetKey || s == dsCalcFields || s == dsFilter ||
         s == dsNewValue || s == dsInternalCalc;
}

enum TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl,
  deParentScroll,
  deConnectChange,
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag : quint8 { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TUpdateStatus : quint8 { usUnmodified, usModified, usInserted, usDeleted };
enum TDataAction { daFail, daAbort, daRetry };
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };
enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
// How an update statement finds its row, which change a resolver applies, and how a field's value
// arrives when the server makes it.
enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
// Scoped: the designer's undo kinds use the same short names.
enum class TUpdateKind { ukModify, ukInsert, ukDelete };
enum TAutoRefreshFlag { arNone, arAutoInc, arDefault };

enum TResyncModeFlag { rmExact = 1, rmCenter = 2 };
Q_DECLARE_FLAGS(TResyncMode, TResyncModeFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TResyncMode)

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

enum TProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderFlags)

enum TFieldAttribute {
  faHiddenCol = 1,
  faReadonly = 2,
  faRequired = 4,
  faLink = 8,
  faUnNamed = 16,
  faFixed = 32,
};
Q_DECLARE_FLAGS(TFieldAttributes, TFieldAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFieldAttributes)

enum TIndexOption {
  ixPrimary = 1,
  ixUnique = 2,
  ixDescending = 4,
  ixCaseInsensitive = 8,
  ixExpression = 16,
  ixNonMaintained = 32,
};
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A record buffer: a block of bytes whose layout the data set descendant defines.
using TRecordBuffer = char*;
// A bookmark: BookmarkSize bytes of the descendant's choosing; empty means none. Bookmarks are
// values, so "freeing" one only empties it.
using TBookmark = QByteArray;
using TBookmarkStr = QByteArray;

// Native buffer formats of the date kinds (the "TDateTimeRec" of the classic layer).
struct TDateTimeRec {
  static qint32 DateToNative(double dateTime);      // days since 0001-01-01, plus one
  static qint32 TimeToNative(double dateTime);      // milliseconds since midnight
  static double DateTimeToNative(double dateTime);  // milliseconds since 0001-01-01 (+1 day)
  static double NativeToDate(qint32 days);
  static double NativeToTime(qint32 msecs);
  static double NativeToDateTime(double msecs);
};

// Errors raised by the data-set layer itself; engine errors of an access library derive from it.
QUARNEL_EXCEPTION(EDBEngineError, EDatabaseError);

// A failed change of one record as a resolver reports it: the code of the failure, the code of
// the error it follows (0 when none) and the code of the server's first error record.
class EUpdateError : public EDatabaseError {
 public:
  EUpdateError(QString message, QString context, int errorCode, int previousError)
      : EDatabaseError(std::move(message)),
        context_(std::move(context)),
        errorCode_(errorCode),
        previousError_(previousError) {}
  const QString& Context() const { return context_; }
  int ErrorCode() const { return errorCode_; }
  int PreviousError() const { return previousError_; }

 private:
  QString context_;
  int errorCode_;
  int previousError_;
};

// Raises EDatabaseError; the component's name, when it has one, goes in front ("Name: text").
[[noreturn]] void DatabaseError(const QString& message, const TComponent* component = nullptr);

// The largest size a string field takes; a longer column is read as a memo.
inline constexpr int kMaxStringSize = 8192;

// The classic message texts (argument markers as for QString::arg).
namespace DBMessages {
// The texts are UTF-8; a QString for DatabaseError and arg().
inline QString Msg(const char* text) { return QString::fromUtf8(text); }

inline const char* const SFieldNotFound = "Field '%1' not found";
inline const char* const SNotEditing = "Dataset not in edit or insert mode";
inline const char* const SDataSetOpen = "Cannot perform this operation on an open dataset";
inline const char* const SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline const char* const SDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline const char* const SDataSetReadOnly = "Cannot modify a read-only dataset";
inline const char* const SFieldReadOnly = "Field '%1' cannot be modified";
// What the user meets when a value is refused on editing is said in Russian.
inline const char* const SFieldRequired = "Поле «%1» должно иметь значение";
inline const char* const SFieldTypeMismatch =
    "Type mismatch for field '%1', expecting: %2 actual: %3";
inline const char* const SFieldSizeMismatch =
    "Size mismatch for field '%1', expecting: %2 actual: %3";
inline const char* const SDuplicateFieldName = "Duplicate field name '%1'";
inline const char* const SFieldIndexError = "Field index out of range";
inline const char* const SRecordNotFound = "Record not found";
inline const char* const SBookmarkNotFound = "Bookmark not found";
inline const char* const SInvalidFieldSize = "Invalid field size";
inline const char* const SUnknownFieldType = "Field '%1' is of an unknown type";
inline const char* const SFieldAccessError = "Cannot access field '%1' as type %2";
inline const char* const SCircularDataLink = "Circular datalinks are not allowed";
inline const char* const SLookupInfoError = "Lookup information for field '%1' is incomplete";
inline const char* const SDataSourceChange = "DataSource cannot be changed";
inline const char* const SDataSetMissing = "Field '%1' has no dataset";
inline const char* const SFieldValueError = "Недопустимое значение поля «%1»";
inline const char* const SFieldRangeError =
    "%1 — недопустимое значение поля «%2»: допустимы значения от %3 до %4";
inline const char* const SInvalidIntegerValue = "'%1' — недопустимое целое значение поля «%2»";
inline const char* const SInvalidFloatValue = "'%1' — недопустимое числовое значение поля «%2»";
inline const char* const SInvalidBoolValue = "'%1' — недопустимое логическое значение поля «%2»";
inline const char* const SInvalidDateValue = "'%1' — недопустимая дата или время поля «%2»";
inline const char* const SParameterNotFound = "Parameter '%1' not found";
// The two the user meets most in a report's data say in Russian what to do.
inline const char* const SNoParameterValue =
    "Нет значения параметра '%1': задайте значение параметра, прежде чем открывать запрос.";
inline const char* const SFieldNameMissing = "Field name missing";
inline const char* const SIndexNotFound = "Index '%1' not found";
inline const char* const SNoFieldIndexes = "No index currently active";
inline const char* const SDataSetUnidirectional =
    "Operation not allowed on a unidirectional dataset";
inline const char* const SDatabaseNameMissing =
    "Не указано имя базы данных: укажите псевдоним или файл базы данных.";
inline const char* const SDuplicateDatabaseName = "Duplicate database name '%1'";
inline const char* const SDatabaseClosed = "Cannot perform this operation on a closed database";
inline const char* const SDatabaseOpen = "Cannot perform this operation on an open database";
inline const char* const SNoTableName = "Missing TableName property";
inline const char* const SEmptySQLStatement = "No SQL statement available";
inline const char* const SUnknownDatabase = "Unknown database.\nAlias: %1";
inline const char* const SCannotOpenDatabase = "Cannot open database file.\nDatabase: %1\n%2";
inline const char* const STableNotFound = "Table does not exist.\nTable: %1";
inline const char* const SGeneralSQLError = "General SQL error.\n%1";
inline const char* const SInvalidFilter = "Filter expression incorrectly formatted: %1";
inline const char* const SFilterUnknownField = "Field '%1' not found";
inline const char* const SKeyViolation = "Key violation.\n%1";
inline const char* const SUnsupportedDriver = "Driver '%1' is not supported";
}  // namespace DBMessages

}  // namespace quarnel
