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

// The server's statement sql when it changes a view of a join, stored or inline: true with out
// the statement that makes the change in the view's key-preserved table (the first such of the
// join for DELETE); else false, with code and why set where Oracle refuses the change.
bool ChangeThroughJoinView(PGconn* conn, const std::string& sql, std::string& out, int& code,
                           std::string& why);

}  // namespace qoci
