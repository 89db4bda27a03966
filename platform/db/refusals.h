#pragma once
// Refusals of the databases in the user's words. The three access libraries (SQLite, Firebird,
// ODBC drivers) refuse a duplicate key, a missing value, a lock, an impossible date and a file
// that another program holds in their own English texts; the user is told in Russian first,
// naming the table, column, constraint or file, and the database's words follow unchanged.
#include <QString>

namespace quarnel {

// The Russian sentence for the database's words, or an empty text when they are none of the
// refusals above. file names the database where the words do not (SQLite's lock).
QString jqRefusalLead(const QString& databaseWords, const QString& file = QString());

// The lead, a line break and the database's words; the words alone when there is no lead.
QString jqRefusalText(const QString& databaseWords, const QString& file = QString());

}  // namespace quarnel
