#pragma once
// The numbered message catalogue of the call-interface set. A text begins with "NOE", its number,
// "/", its area and " - "; %s and %d are filled by the platform's Format (see OCIDBErrorFmt).
#include <QString>

namespace quarnel::oci {

// The catalogue text of message number; empty for a number the catalogue lacks.
QString OCIMessage(int number);

// The names of the SQL kinds lock, unlock, update, insert, delete and refresh, in that order,
// separated by ";".
QString OCISQLKindNames();

}  // namespace quarnel::oci
