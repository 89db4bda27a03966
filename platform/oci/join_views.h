#pragma once
// INSERT and UPDATE of a view over a join: the server passes them to no table, where Oracle
// passes them to the one table whose rows the join keeps one for one.
#include <libpq-fe.h>

#include <string>

namespace qoci {

// For the server's statement sql that changes columns of view (as the server names it): ORA-01776
// when the columns come from more than one table, ORA-01779 when their table's rows repeat in
// the join, else ORA-03001 naming the change; the text goes to why. 0 where the view's columns
// or tables cannot be told.
int JoinViewChangeRefused(PGconn* conn, const std::string& sql, const std::string& view,
                          std::string& why);

}  // namespace qoci
