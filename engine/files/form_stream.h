#pragma once
// The report form stream (.jqf): the page list's body (printer header, page blocks, object
// records, dictionary; TjqPages::LoadFromStream/SaveToStream) and the report-information block
// that the report writes last. Every position and length read is checked against the stream
// before it is used; a damaged form raises EReadError naming the offset.
#include <QString>
#include <QtGlobal>

#include "platform/rtl/exceptions.h"

namespace quarnel {

// A form whose damage the reader found and described in the user's words, with the offset.
QUARNEL_EXCEPTION(EFormDamaged, EReadError);
// A well-formed form that holds more than this system can build or save.
QUARNEL_EXCEPTION(EFormTooLarge, EFormDamaged);

class TStream;
class TjqPage;
class TjqReport;

// Markers of the form body.
enum : quint8 {
  jqmkPage = 255,
  jqmkDictionary = 254,
  jqmkDataManager = 253,
  jqmkInfo = 252,
};

// The largest form, dictionary or template file: their positions and lengths are 32-bit.
inline constexpr qint64 jqMaxFormFileSize = 0x7FFFFFFF;

// Raises EFormDamaged "форма повреждена: what (смещение <position>)".
[[noreturn]] void jqFormDamaged(TStream& stream, const QString& what);

// The printer name of the virtual printer in a form.
inline constexpr char16_t jqVirtualPrinterMark = u'\x01';

// One page block (after its marker), by jqStreamVersion; the page applies its paper afterwards.
void jqReadPageBlock(TStream& stream, TjqPage& page);
void jqWritePageBlock(TStream& stream, const TjqPage& page);

// The report-information block after marker 252. Reading a legacy hexadecimal password turns
// it into a verifier at once; writing sets InfoGeneratorVersion to 88 and InfoChanged to now.
void jqReadReportInfo(TStream& stream, TjqReport& report);
void jqWriteReportInfo(TStream& stream, TjqReport& report);

}  // namespace quarnel
