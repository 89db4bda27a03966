#pragma once
// The exceptions of the call-interface set. Component-level failures are EOCIDBError with a
// catalogue text; server failures are EOCINativeError with every error record the client holds;
// unexpected client statuses are EOCISystemError. All derive from EOCIErrorBase, so a caller can
// catch every failure of the set at once.
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/oci/client/oci_api.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"

namespace quarnel {
class TComponent;
class TObject;
}  // namespace quarnel

namespace quarnel::oci {

class TOCIError;

class EOCIErrorBase : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
  // Throws a copy of this object as its own class; the error hooks hand exceptions on by base
  // pointer.
  [[noreturn]] virtual void Raise() const { throw *this; }
};

class EOCIDBError : public EOCIErrorBase {
 public:
  using EOCIErrorBase::EOCIErrorBase;
  [[noreturn]] void Raise() const override { throw *this; }
};

// A call failed because the session had to be logged on again (the server refused the password
// the client held), and the user has just logged it on: the call never reached the server and may
// run again.
class EOCISessionRenewed final : public EOCIErrorBase {
 public:
  using EOCIErrorBase::EOCIErrorBase;
  [[noreturn]] void Raise() const override { throw *this; }
};

// One error record of a server error.
struct TOCIErrorMessage {
  sb4 ErrorCode = 0;
  QString Message;
  sb4 Level = 0;    // the record's index, from 1
  QString ObjName;  // between the first "(" and ")" of the first line; empty without them
};

class EOCINativeError : public EOCIErrorBase {
 public:
  // Collects every record the client holds on the error handle; the message is the call name
  // and, on the next line, the first record's text. Each record is traced as an error.
  EOCINativeError(const QString& callName, TOCIError* errorHandle);
  explicit EOCINativeError(const QString& message) : EOCIErrorBase(message) {}
  [[noreturn]] void Raise() const override { throw *this; }

  int ErrorCount() const { return static_cast<int>(errors_.size()); }
  // By 0-based index.
  const TOCIErrorMessage& Errors(int index) const { return errors_.at(static_cast<size_t>(index)); }
  void AddError(TOCIErrorMessage record) { errors_.push_back(std::move(record)); }
  // The parse error offset of a failed execute (client 8.1 and later); 0 otherwise.
  sb4 ErrorOffset = 0;

 private:
  std::vector<TOCIErrorMessage> errors_;
};

class EOCISystemError : public EOCIErrorBase {
 public:
  // The message names the status ("OCI_INVALID_HANDLE"...); empty for a status without a name.
  explicit EOCISystemError(sb4 status);
  [[noreturn]] void Raise() const override { throw *this; }

  sb4 Status() const { return status_; }

 private:
  sb4 status_;
};

// The object name of a record: the text between the first "(" and the first ")" of its first
// line.
QString OCIErrorObjName(const QString& recordText);

// Raises EOCIDBError with the text, preceded by "<component name>: " when a component with a
// name is given.
[[noreturn]] void OCIDBError(const QString& message, const TComponent* component);
// The same with the text formatted by the platform's Format first.
[[noreturn]] void OCIDBErrorFmt(const QString& format, std::initializer_list<TFormatArg> args,
                                const TComponent* component);

// Raises the exception as its own class (the set's classes, EAbort, EDatabaseError, else as
// Exception).
[[noreturn]] void RaiseOCIException(const Exception& error);

// Shows the exception being handled through the application's exception handler without raising
// it; call it from inside a catch block.
void HandleCurrentException();

// The error and warning hooks: called with the sender and the exception by reference; a hook may
// leave it, replace it, or reset it to suppress it.
using TOCIErrorEvent = std::function<void(TObject* sender, std::unique_ptr<Exception>& error)>;
struct TOCIErrorHook {
  TOCIErrorEvent Code;
  TObject* Object = nullptr;  // the sender when the failing handle names none
  explicit operator bool() const { return static_cast<bool>(Code); }
};

}  // namespace quarnel::oci
