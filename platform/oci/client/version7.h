#pragma once
// The version-7 layer's links to the rest of the library: a logon data area over a service
// context of the version-8 calls and back, and the standard texts of error numbers.
#include <string>

#include "platform/oci/client/oci_api.h"

namespace qoci {

// The service context a logon data area works through, or null.
OCISvcCtx* V7ServiceOf(const Lda_Def* lda);
// Lets a logon data area work through an existing service context (no new logon).
bool V7Adopt(Lda_Def* lda, OCISvcCtx* svc, OCIEnv* env);
// Forgets an adopted data area; the service context stays its owner's. False for a data area
// that logged on itself.
bool V7Release(Lda_Def* lda);
// "ORA-nnnnn: text" for an error number, with the usual placeholders where a server fills in
// names.
std::string V7MessageText(sb4 code);

}  // namespace qoci
