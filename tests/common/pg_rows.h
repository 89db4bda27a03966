#pragma once
// A query's rows as psql -At prints them, for tests that compare what a report shows with what
// the server holds.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "tests/common/pg_cluster.h"

namespace quarnel::test {

// The non-empty rows of sql in database, fields joined by '|', as the server's superuser reads
// them over the test server's kept session (a psql run costs two programs and a server
// process). A failure is the test's, and gives no rows.
inline QStringList PsqlRows(const PgCluster& server, const QString& sql,
                            const std::string& database) {
  QStringList rows;
  try {
    for (const std::string& row : server.Rows(sql.toStdString(), database))
      if (!row.empty()) rows << QString::fromStdString(row);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  return rows;
}

}  // namespace quarnel::test
