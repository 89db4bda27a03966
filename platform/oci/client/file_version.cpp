// The dotted client version, standing in for the version resource of the library file.
#include "platform/oci/client/oci_internal.h"

QOCI_EXPORT const char* qoci_file_version(void) { return QOCI_FILE_VERSION; }
