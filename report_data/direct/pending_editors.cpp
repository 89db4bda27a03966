// Temporary stand-ins for the set's SQL and variables editors, removed when the real editors
// are merged: both behave as a dialog closed with Cancel.
namespace quarnel::oradirect {

class TOracleQuery;

bool EditQuerySQL(TOracleQuery*) { return false; }
bool EditQueryVariables(TOracleQuery*) { return false; }

}  // namespace quarnel::oradirect
