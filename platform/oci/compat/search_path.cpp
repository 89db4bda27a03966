// The search path every session of the library gets: the compatibility schema's names win over
// pg_catalog's of the same signature, the user's own objects over both.
#include "platform/oci/compat/compat_dialect.h"

namespace qoci {

const char* SearchPath() { return "\"$user\", public, qoci, pg_catalog"; }

}  // namespace qoci
