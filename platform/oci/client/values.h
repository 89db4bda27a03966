#pragma once
// Values crossing the call interface in the caller's external types, converted to and from
// PostgreSQL's text form (text in code page 1251 on the caller's side).
#include <string>

#include "platform/oci/client/oci_api.h"

namespace qoci {

// PostgreSQL type numbers this library tells apart.
enum PgType : unsigned {
  kPgBool = 16,
  kPgBytea = 17,
  kPgInt8 = 20,
  kPgInt2 = 21,
  kPgInt4 = 23,
  kPgText = 25,
  kPgOid = 26,
  kPgFloat4 = 700,
  kPgFloat8 = 701,
  kPgBpchar = 1042,
  kPgVarchar = 1043,
  kPgDate = 1082,
  kPgTimestamp = 1114,
  kPgTimestampTz = 1184,
  kPgInterval = 1186,
  kPgNumeric = 1700,
  kPgRefcursor = 1790,
};

// One parameter as the server takes it: text, or bytes for bytea.
struct ServerValue {
  bool null = true;
  bool binary = false;
  std::string data;  // UTF-8 text, or raw bytes when binary
};

// An interval in the server's text as Oracle writes it, with lead digits of its leading field
// and frac of its seconds (-1: nine and six for days, two for years); yearMonth tells a zero's
// kind. Empty for a value of both kinds.
std::string OracleIntervalText(const std::string& pg, int lead, int frac, bool yearMonth);

// The element of a bind in external type dty; false for a type this library cannot send.
bool ToServer(ub2 dty, const void* buf, ub4 len, ServerValue& out);

// Whether a define of dty receives the value as text.
bool IsTextType(ub2 dty);
// The value of one column (PostgreSQL's text output) into a define's buffer. Returns the column
// return code: 0, 1406 (cut to the buffer; fullLength says how long it was), 1460 (no such
// conversion) or 1426 (a number beyond Oracle's range). lost: a character the code page lacks
// became "?".
ub2 FromServer(ub2 dty, unsigned pgType, const char* text, int textLen, void* buf, sb4 bufSize,
               ub4& written, ub4& fullLength, bool& lost);

// Oracle's 7-byte DATE and its NUMBER (up to 22 bytes) from and to PostgreSQL text.
bool EncodeOraDate(const std::string& pgTimestamp, ub1 out[7]);
bool EncodeOraDate(const char* pgTimestamp, ub1 out[7]);  // zero-terminated
std::string DecodeOraDate(const ub1 in[7]);
int EncodeOraNumber(const std::string& decimal, ub1 out[21]);  // length, 0 when not a number
std::string DecodeOraNumber(const ub1* in, int len);

// bytea's text output (\x…) as bytes.
std::string DecodeBytea(const char* text, int len);

}  // namespace qoci
