#pragma once
// Datetime descriptors (TIMESTAMP, WITH TIME ZONE, WITH LOCAL TIME ZONE): filled by defines of
// the timestamp external types from the server's text, turned into text by an Oracle mask.
#include <functional>
#include <string>

#include "platform/oci/client/oci_internal.h"

namespace qoci {

struct DateTimeDesc final : Handle {
  DateTimeDesc(ub4 t, Env* e) : Handle(t, e) {}
  // Reads the server's "YYYY-MM-DD HH:MI:SS[.fraction][+HH[:MI]]"; false when it is not that.
  bool Set(const std::string& serverText);
  bool set = false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  ub4 nanos = 0;
  bool hasZone = false;
  int zoneMinutes = 0;  // east of UTC
  std::string region;   // the zone's region ("Europe/Moscow"), empty for an offset
};

// Whether dty is one of the timestamp external types a datetime descriptor receives.
bool IsDateTimeType(ub2 dty);
// The descriptor in a define's slot when it has the kind dty asks for, else null.
DateTimeDesc* DateTimeSlot(const void* slot, ub2 dty);

// The value by an Oracle datetime mask, or an Oracle error number (1821 for a mask it cannot
// read) with out left as it was.
sb4 FormatDateTime(const DateTimeDesc& d, const std::string& mask, int fractionDigits,
                   std::string& out);

// A TIMESTAMP WITH TIME ZONE as the compatibility schema sends it, ("utc","zone"): for a
// datetime descriptor or a DATE the time of day in its zone with the offset,
// "YYYY-MM-DD HH:MI:SS[.f]+HH:MM"; as text (asText) Oracle's default form ending in the zone,
// its region's name where it has one, else its offset. regionName gives the name of a region's
// number (empty when unknown); region receives it. False when the text is not that.
bool ZonedTimestampText(const char* server, bool asText, std::string& out, std::string& region,
                        const std::function<std::string(int)>& regionName);

// A TIMESTAMP WITH LOCAL TIME ZONE as the server sends it, in the session's zone, as Oracle's
// default text of that type, which names no zone. False when the text is not a timestamp.
bool LocalTimestampText(const std::string& server, std::string& out);

}  // namespace qoci
