#pragma once
// Regular expressions over a CLOB column, the UTL_RAW package and CAST to the IEEE types, run
// through both Oracle component sets over a table the cases make. Each result is the one Oracle
// documents.
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kClobRawCases[] = {
    {"ClobTable", "create table cr_doc (id number, body clob)", nullptr, nullptr},
    {"ClobRow", "insert into cr_doc values (1, 'Invoice 2024-01-15 total 150.50')", nullptr,
     nullptr},
    // REGEXP_LIKE, REGEXP_SUBSTR, REGEXP_INSTR, REGEXP_COUNT and REGEXP_REPLACE take a CLOB.
    {"RegexpLikeOfClob", "select id from cr_doc where regexp_like(body, '[0-9]{4}-[0-9]{2}')",
     "1", nullptr},
    {"RegexpSubstrOfClob", "select regexp_substr(body, '[0-9]+\\.[0-9]+') from cr_doc", "150.50",
     nullptr},
    {"RegexpInstrOfClob", "select regexp_instr(body, 'total') from cr_doc", "20", nullptr},
    {"RegexpCountOfClob", "select regexp_count(body, '[0-9]') from cr_doc", "13", nullptr},
    {"RegexpReplaceOfClob", "select regexp_replace(body, '[0-9]', '#') from cr_doc",
     "Invoice ####-##-## total ###.##", nullptr},
    // UTL_RAW: text to raw and back, length, parts, bits and order of bytes.
    {"UtlRawCastToRaw", "select rawtohex(utl_raw.cast_to_raw('AB')) from dual", "4142", nullptr},
    {"UtlRawCastToVarchar2", "select utl_raw.cast_to_varchar2(hextoraw('414243')) from dual",
     "ABC", nullptr},
    {"UtlRawLength", "select utl_raw.length(utl_raw.cast_to_raw('abcd')) from dual", "4",
     nullptr},
    {"UtlRawConcat", "select rawtohex(utl_raw.concat(hextoraw('01'), hextoraw('02FF'))) from dual",
     "0102FF", nullptr},
    {"UtlRawSubstr", "select rawtohex(utl_raw.substr(hextoraw('0102030405'), 2, 3)) from dual",
     "020304", nullptr},
    {"UtlRawBitXor", "select rawtohex(utl_raw.bit_xor(hextoraw('0F0F'), hextoraw('FF'))) from dual",
     "F00F", nullptr},
    {"UtlRawBitAnd", "select rawtohex(utl_raw.bit_and(hextoraw('0F0F'), hextoraw('3C'))) from dual",
     "0C0F", nullptr},
    {"UtlRawReverse", "select rawtohex(utl_raw.reverse(hextoraw('010203'))) from dual", "030201",
     nullptr},
    // CAST to BINARY_DOUBLE and BINARY_FLOAT; a text that is no number is ORA-01722.
    {"CastToBinaryDouble",
     "select case when cast('2.5' as binary_double) > 2 then 'Y' end, "
     "case when cast(7 as binary_float) / 2 = 3.5 then 'Y' end from dual",
     "Y|Y", nullptr},
    {"CastToBinaryDoubleOfText", "select cast('x1' as binary_double) from dual", nullptr,
     "ORA-01722"},
};

}  // namespace qoci_dialect
