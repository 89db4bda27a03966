// Statements on accounts run by an account that may not change them (scott), with Oracle's
// answers; what accounts the server's roles cannot be is named as missing.
#pragma once
#include "platform/tests/oci_sql/dialect_cases.h"

namespace qoci_dialect {

inline const DialectCase kAccountCases[] = {
    {"LockWithoutTheRight", "ALTER USER scott ACCOUNT LOCK", nullptr,
     "ORA-01031: insufficient privileges"},
    {"UnlockWithoutTheRight", "alter user scott account unlock", nullptr,
     "ORA-01031: insufficient privileges"},
    {"ExpiryWithoutTheRight", "ALTER USER scott PASSWORD EXPIRE", nullptr,
     "ORA-01031: insufficient privileges"},
    {"CreateUserIsMissing", "CREATE USER hr2 IDENTIFIED BY hr2", nullptr,
     "ORA-03001: unimplemented feature: CREATE USER"},
    {"DropUserIsMissing", "DROP USER hr2 CASCADE", nullptr,
     "ORA-03001: unimplemented feature: DROP USER"},
    {"OtherAlterUserIsMissing", "ALTER USER scott DEFAULT TABLESPACE users", nullptr,
     "ORA-03001: unimplemented feature: ALTER USER"},
};

}  // namespace qoci_dialect
