#pragma once
// The sample database in a test's folder, behind the alias the sample reports name.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "platform/db/bde/database.h"
#include "platform/rtl/strings.h"

namespace quarnel::test {

// Creates folder/sample.db from the sample script once and points the alias at it.
inline void PrepareSampleDatabase(const QString& folder) {
  const QString db = folder + QStringLiteral("/sample.db");
  if (QFile::exists(db)) return;
  QFile script(QStringLiteral(QUARNEL_SOURCE_DIR "/data/sample/sample_db.sql"));
  EXPECT_TRUE(script.open(QIODevice::ReadOnly));
  CreateDatabaseFromScript(db, QString::fromUtf8(script.readAll()));
  TStringList params;
  params.Add(QStringLiteral("DATABASE=") + db);
  Session().AddAlias(QStringLiteral("QuarnelSample"), QStringLiteral("SQLITE"), params);
}

}  // namespace quarnel::test
