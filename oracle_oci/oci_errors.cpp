#include "oracle_oci/oci_errors.h"

#include <cstring>
#include <exception>

#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_wrapper.h"
#include "platform/oci/client/lost_connection.h"
#include "platform/rtl/component.h"
#include "platform/ui/application.h"

namespace quarnel::oci {

namespace {

QString StatusName(sb4 status) {
  switch (status) {
    case OCI_SUCCESS_WITH_INFO:
      return QStringLiteral("OCI_SUCCESS_WITH_INFO");
    case OCI_NEED_DATA:
      return QStringLiteral("OCI_NEED_DATA");
    case OCI_NO_DATA:
      return QStringLiteral("OCI_NO_DATA");
    case OCI_CONTINUE:
      return QStringLiteral("OCI_CONTINUE");
    case OCI_STILL_EXECUTING:
      return QStringLiteral("OCI_STILL_EXECUTING");
    case OCI_INVALID_HANDLE:
      return QStringLiteral("OCI_INVALID_HANDLE");
    default:
      return QString();
  }
}

}  // namespace

QString OCIErrorObjName(const QString& recordText) {
  qsizetype end = recordText.size();
  for (const QChar stop : {QChar(u'\r'), QChar(u'\n')}) {
    const qsizetype at = recordText.indexOf(stop);
    if (at >= 0 && at < end) end = at;
  }
  const QStringView line = QStringView(recordText).left(end);
  const qsizetype open = line.indexOf(u'(');
  const qsizetype close = line.indexOf(u')');
  if (open < 0 || close <= open) return QString();
  return line.mid(open + 1, close - open - 1).toString();
}

EOCINativeError::EOCINativeError(const QString& callName, TOCIError* errorHandle)
    : EOCIErrorBase(callName) {
  QString message = callName;
  errorHandle->Trace(tfError, callName);
  for (ub4 record = 1;; ++record) {
    char buffer[512] = {};
    sb4 code = 0;
    const sword status =
        OCIErrorGet(errorHandle->Handle, record, nullptr, &code, reinterpret_cast<OraText*>(buffer),
                    sizeof buffer, OCI_HTYPE_ERROR);
    // Any status but success ends the records: an invalid handle would answer for ever.
    if (status != OCI_SUCCESS) break;
    TOCIErrorMessage item;
    item.ErrorCode = code;
    item.Message = FromClientText(buffer, static_cast<qsizetype>(strnlen(buffer, sizeof buffer)));
    item.Level = static_cast<sb4>(record);
    item.ObjName = OCIErrorObjName(item.Message);
    errorHandle->Trace(tfError, item.Message);
    if (record == 1)
      message += QStringLiteral("\r\n") + WithLostConnectionAdvice(item.Message, code);
    errors_.push_back(std::move(item));
  }
  SetMessage(message);
}

EOCISystemError::EOCISystemError(sb4 status) : EOCIErrorBase(StatusName(status)), status_(status) {}

void OCIDBError(const QString& message, const TComponent* component) {
  if (component != nullptr && !component->Name().isEmpty())
    throw EOCIDBError(QStringLiteral("%1: %2").arg(component->Name(), message));
  throw EOCIDBError(message);
}

void OCIDBErrorFmt(const QString& format, std::initializer_list<TFormatArg> args,
                   const TComponent* component) {
  OCIDBError(Format(format, args), component);
}

void RaiseOCIException(const Exception& error) {
  if (const auto* own = dynamic_cast<const EOCIErrorBase*>(&error)) own->Raise();
  if (dynamic_cast<const EAbort*>(&error) != nullptr) throw EAbort(error.Message());
  if (dynamic_cast<const EDatabaseError*>(&error) != nullptr) throw EDatabaseError(error.Message());
  throw Exception(error.Message());
}

void HandleCurrentException() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return;
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    Application().ShowException(error);
  } catch (...) {
    Application().ShowException(Exception(QStringLiteral("Unknown exception")));
  }
}

}  // namespace quarnel::oci
