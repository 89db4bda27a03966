#pragma once
// Dictionary look-ups shared by the data set's editing, key and index operations.
#include <QString>

namespace quarnel::oradirect {

class TOracleQuery;

// Splits name ("table", "owner.table" or a synonym) into the owner and the table it stands for,
// running its look-ups on query. False when the name cannot be resolved.
bool ResolveTableName(TOracleQuery* query, const QString& name, QString& owner, QString& table);

}  // namespace quarnel::oradirect
