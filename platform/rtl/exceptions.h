#pragma once
// The exception tree of the runtime layer. Every failure in Quarnel is an Exception carrying the
// text the user sees; the UI edge catches and shows it.
#include <QString>

#include <exception>
#include <string>

namespace quarnel {

class Exception : public std::exception {
public:
  explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
  const QString& Message() const noexcept { return message_; }
  void SetMessage(const QString& message) {
    message_ = message;
    utf8_ = message_.toStdString();
  }
  const char* what() const noexcept override { return utf8_.c_str(); }

private:
  QString message_;
  std::string utf8_;
};

// The text a user sees for any exception: an Exception's message, else what() as local text.
QString ExceptionMessage(const std::exception& error);

#define QUARNEL_EXCEPTION(Name, Base)                  \
  class Name : public Base {                           \
  public:                                              \
    explicit Name(QString message) : Base(std::move(message)) {} \
  }

QUARNEL_EXCEPTION(EAbort, Exception);
QUARNEL_EXCEPTION(EConvertError, Exception);
QUARNEL_EXCEPTION(EVariantError, Exception);
QUARNEL_EXCEPTION(EListError, Exception);
QUARNEL_EXCEPTION(EStringListError, EListError);
QUARNEL_EXCEPTION(EStreamError, Exception);
QUARNEL_EXCEPTION(EReadError, EStreamError);
QUARNEL_EXCEPTION(EWriteError, EStreamError);
QUARNEL_EXCEPTION(EFilerError, EStreamError);
QUARNEL_EXCEPTION(EFOpenError, EStreamError);
QUARNEL_EXCEPTION(EFCreateError, EStreamError);
QUARNEL_EXCEPTION(EClassNotFound, EFilerError);
QUARNEL_EXCEPTION(EComponentError, Exception);
QUARNEL_EXCEPTION(EInvalidOperation, Exception);
QUARNEL_EXCEPTION(EInvalidPointer, Exception);
QUARNEL_EXCEPTION(EInvalidCast, Exception);
QUARNEL_EXCEPTION(EMathError, Exception);
QUARNEL_EXCEPTION(EZeroDivide, EMathError);
QUARNEL_EXCEPTION(EOverflow, EMathError);
QUARNEL_EXCEPTION(EInvalidOp, EMathError);
QUARNEL_EXCEPTION(EIntError, Exception);
QUARNEL_EXCEPTION(EDivByZero, EIntError);
QUARNEL_EXCEPTION(ERangeError, EIntError);
QUARNEL_EXCEPTION(EIntOverflow, EIntError);
QUARNEL_EXCEPTION(EOutOfResources, Exception);
QUARNEL_EXCEPTION(EOutOfMemory, Exception);
QUARNEL_EXCEPTION(EInOutError, Exception);
QUARNEL_EXCEPTION(EPrinter, Exception);
QUARNEL_EXCEPTION(EInvalidGraphic, Exception);
QUARNEL_EXCEPTION(EInvalidGraphicOperation, Exception);
QUARNEL_EXCEPTION(EDatabaseError, Exception);
QUARNEL_EXCEPTION(EIniFileException, Exception);
QUARNEL_EXCEPTION(ERegistryException, Exception);

}  // namespace quarnel
