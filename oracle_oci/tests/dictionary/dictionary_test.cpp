// The dictionary lists against the private server: tables and views, packages, procedures,
// sequences and the procedures of one package, with and without the system's objects, through
// the dictionary module and the database's object-name kinds.
#include <gtest/gtest.h>

#include "oracle_oci/oci_dm.h"
#include "oracle_oci/tests/query/query_support.h"
#include "platform/rtl/strings.h"

namespace quarnel::oci::test {
namespace {

class DictionaryTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    if (IsSkipped()) return;
    // The user's own schema, and one of the system's, so that owners show as on the server.
    Run(QStringLiteral("create schema if not exists scott"));
    Run(QStringLiteral("create schema if not exists system"));
    // The server keeps a public synonym as a view of PUBLIC (dropped as such).
    RunQuiet(QStringLiteral("drop view public.dm_syn"));
    RunQuiet(QStringLiteral("drop view dm_v"));
    RunQuiet(QStringLiteral("drop table dm_late"));
    Recreate(QStringLiteral("dm_t"), QStringLiteral("(id number(9), name varchar2(20))"));
    Recreate(QStringLiteral("system.dm_sys_t"), QStringLiteral("(id number(9))"));
    Run(QStringLiteral("create view dm_v as select id from dm_t"));
    Run(QStringLiteral("create or replace public synonym dm_syn for dm_t"));
    RunQuiet(QStringLiteral("drop sequence dm_seq"));
    Run(QStringLiteral("create sequence dm_seq"));
    Run(
        QStringLiteral("create or replace function dm_f return number is\nbegin\n  return 1;\n"
                       "end;"));
    Run(
        QStringLiteral("create or replace package emp_api is\n  procedure hire(n in number);\n"
                       "  function head_count return number;\nend;"));
    Run(
        QStringLiteral("create or replace package body emp_api is\n"
                       "  procedure hire(n in number) is\n  begin\n    null;\n  end;\n"
                       "  function head_count return number is\n  begin\n    return 0;\n  end;\n"
                       "end;"));
    Run(
        QStringLiteral("create or replace package \"Pay_Api\" is\n  procedure fire(n in number);\n"
                       "end;"));
    Run(
        QStringLiteral("create or replace package body \"Pay_Api\" is\n"
                       "  procedure fire(n in number) is\n  begin\n    null;\n  end;\nend;"));
  }

  void TearDown() override {
    TOCIDM::FreeInstance();
    QueryTest::TearDown();
  }

  void RunQuiet(const QString& sql) {
    try {
      Run(sql);
    } catch (const Exception&) {
      // Not there yet: nothing to drop.
    }
  }

  // The entries of the list that name the test's objects, in the list's order.
  static QStringList Own(const TStrings& list) {
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
      if (list.Strings(i).contains(QLatin1String("DM_"), Qt::CaseInsensitive) ||
          list.Strings(i).contains(QLatin1String("_API"), Qt::CaseInsensitive))
        names << list.Strings(i);
    return names;
  }

  static QStringList All(const TStrings& list) {
    QStringList names;
    for (int i = 0; i < list.Count(); ++i) names << list.Strings(i);
    return names;
  }

  const QString name = QLatin1String(kDbName);
};

TEST_F(DictionaryTest, ObjectLists) {
  struct Row {
    const char* name;
    void (*fill)(const QString&, TStrings&, bool);
    QStringList withoutSystem;
    QStringList withSystem;
  };
  // The public synonym shows once, bare; another schema's table keeps its owner.
  const Row rows[] = {
      {"tables and views",
       &TOCIDM::GetTableNames,
       {"DM_SYN", "DM_T", "DM_V"},
       {"DM_SYN", "DM_T", "DM_V", "SYSTEM.DM_SYS_T"}},
      {"packages", &TOCIDM::GetPackageNames, {"EMP_API", "Pay_Api"}, {"EMP_API", "Pay_Api"}},
      {"procedures", &TOCIDM::GetProcedureNames, {"DM_F"}, {"DM_F"}},
      {"sequences", &TOCIDM::GetSequenceNames, {"DM_SEQ"}, {"DM_SEQ"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TStringList list;
    list.Add(QStringLiteral("left over"));
    row.fill(name, list, false);
    EXPECT_EQ(Own(list), row.withoutSystem);
    EXPECT_FALSE(All(list).contains(QStringLiteral("left over")));
    row.fill(name, list, true);
    EXPECT_EQ(Own(list), row.withSystem);
  }
}

TEST_F(DictionaryTest, OpenQueryIsRewound) {
  TStringList first, second;
  TOCIDM::GetTableNames(name, first, false);
  ASSERT_TRUE(TOCIDM::Instance().qrSelObjs->Active());
  // The open query is only rewound: a table made meanwhile is not in the second list.
  Recreate(QStringLiteral("dm_late"), QStringLiteral("(id number)"));
  TOCIDM::GetTableNames(name, second, false);
  EXPECT_EQ(All(second), All(first));
  EXPECT_FALSE(All(second).contains(QStringLiteral("DM_LATE")));
  // Another filter is another text: the query runs again.
  TOCIDM::GetTableNames(name, second, true);
  EXPECT_TRUE(All(second).contains(QStringLiteral("DM_LATE")));
  EXPECT_TRUE(All(second).contains(QStringLiteral("SYSTEM.DM_SYS_T")));
  EXPECT_FALSE(All(first).contains(QStringLiteral("SYSTEM.DM_SYS_T")));
}

TEST_F(DictionaryTest, PackageProcedures) {
  struct Row {
    const char* package;
    QStringList procedures;
  };
  const Row rows[] = {
      {"scott.emp_api", {"HEAD_COUNT", "HIRE"}},
      {" EMP_API ", {"HEAD_COUNT", "HIRE"}},
      {"emp_api", {"HEAD_COUNT", "HIRE"}},
      {"\"Pay_Api\"", {"FIRE"}},
      {"scott.\"Pay_Api\"", {"FIRE"}},
      {"Emp_Api", {"HEAD_COUNT", "HIRE"}},
      {"pay_api", {}},
      {"other.emp_api", {}},
      {"no_such_api", {}},
      // Quotes and the rest of a name are bound values, never SQL.
      {"emp_api' or 'x' = 'x", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.package);
    TStringList list;
    TOCIDM::GetPackageProcNames(name, QString::fromLatin1(row.package), list);
    QStringList names = All(list);
    names.sort();
    EXPECT_EQ(names, row.procedures);
  }
}

TEST_F(DictionaryTest, DatabaseObjectNames) {
  struct Row {
    const char* name;
    int kind;
    const char* object;
    bool system;
    QStringList own;  // Own() of the list; of the lists of one object's parts, the whole list
  };
  const Row rows[] = {
      {"tables", 2, "", false, {"DM_SYN", "DM_T", "DM_V"}},
      {"tables with the system's",
       2,
       "",
       true,
       {"DM_SYN", "DM_T", "DM_V", "SYSTEM.DM_SYS_T"}},
      {"packages", 3, "", false, {"EMP_API", "Pay_Api"}},
      {"procedures", 4, "", false, {"DM_F"}},
      {"procedures of a package", 4, "scott.emp_api", false, {"HEAD_COUNT", "HIRE"}},
      {"sequences", 5, "", false, {"DM_SEQ"}},
      {"columns", 6, "dm_t", false, {"ID", "NAME"}},
      {"columns with the pseudo-columns", 6, "scott.dm_t", true, {"ID", "NAME", "ROWID", "ROWNUM"}},
      {"unknown kind", 7, "", false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TStringList list;
    list.Add(QStringLiteral("left over"));
    TOCICustomDatabase::GetObjectNames(name, list, QString::fromLatin1(row.object), row.kind,
                                       row.system);
    const bool whole = row.kind == 6 || row.kind == 7 || (row.kind == 4 && *row.object);
    QStringList names = whole ? All(list) : Own(list);
    if (row.kind == 4 && *row.object) names.sort();
    EXPECT_EQ(names, row.own);
  }
  TStringList list;
  EXPECT_EQ(ErrorOf([&] {
              TOCICustomDatabase::GetObjectNames(name, list,
                                                 QStringLiteral("dm_t; drop table dm_t"), 6, false);
            }),
            QStringLiteral("[dm_t; drop table dm_t] is not a valid object name"));
}

}  // namespace
}  // namespace quarnel::oci::test
