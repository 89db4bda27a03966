// Sequences read through the database's sequence objects: the number kept for one post, AutoPost,
// the current value of a fresh session, and names that must not reach SQL.
#include <gtest/gtest.h>

#include "oracle_oci/oci_sequence.h"
#include "oracle_oci/tests/query/query_support.h"

namespace quarnel::oci::test {
namespace {

class SequenceTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    if (IsSkipped()) return;
    // The user's own schema, so that his objects have an owner as on the server.
    Run(QStringLiteral("create schema if not exists scott"));
    try {
      Run(QStringLiteral("drop sequence seq_t"));
    } catch (const Exception&) {
    }
    Run(QStringLiteral("create sequence seq_t start with 10"));
  }

  // A sequence object on the test's database, as the database makes them.
  std::unique_ptr<TOCISequence> Make(const QString& name = QStringLiteral("seq_t")) {
    auto seq = std::make_unique<TOCISequence>();
    seq->DatabaseName = QLatin1String(kDbName);
    seq->SequenceName = name;
    return seq;
  }
};

TEST_F(SequenceTest, NextValueKeptUntilMarked) {
  auto seq = Make();
  EXPECT_EQ(seq->NextValue(), 10);
  EXPECT_EQ(seq->NextValue(), 10);
  seq->MarkForNext();
  EXPECT_EQ(seq->NextValue(), 11);
  EXPECT_EQ(seq->CurrentValue(), 11);
}

TEST_F(SequenceTest, AutoPostReadsEveryTime) {
  auto seq = Make();
  seq->AutoPost = true;
  EXPECT_EQ(seq->NextValue(), 10);
  EXPECT_EQ(seq->NextValue(), 11);
  EXPECT_EQ(seq->NextValue(), 12);
}

TEST_F(SequenceTest, CurrentValueOfAFreshSessionIsTheNextOne) {
  // The test's session never read the sequence: CURRVAL fails and NEXTVAL stands in.
  auto seq = Make();
  EXPECT_EQ(seq->CurrentValue(), 10);
  EXPECT_EQ(seq->NextValue(), 10);
  seq->MarkForNext();
  EXPECT_EQ(seq->NextValue(), 11);
  // The session is still usable after the failed read.
  Run(QStringLiteral("select 1 from dual"));
}

TEST_F(SequenceTest, CurrentValueAfterAnotherReader) {
  // A second object of the same session sees the number the first one read.
  auto first = Make();
  EXPECT_EQ(first->NextValue(), 10);
  auto second = Make();
  EXPECT_EQ(second->CurrentValue(), 10);
  EXPECT_EQ(second->NextValue(), 11);
}

TEST_F(SequenceTest, NamesAccepted) {
  const char* names[] = {"seq_t", "SCOTT.SEQ_T", "scott.seq_t", "\"SEQ_T\""};
  double expected = 10;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    auto seq = Make(QString::fromLatin1(name));
    EXPECT_EQ(seq->NextValue(), expected++);
  }
  EXPECT_EQ(db->GetSequence(QStringLiteral("seq_t"))->NextValue(), expected);
}

TEST_F(SequenceTest, NamesRefused) {
  Recreate(QStringLiteral("seq_victim"), QStringLiteral("(id number)"));
  const char* names[] = {"",
                         "seq_t from dual; drop table seq_victim; select seq_t",
                         "seq_t.nextval, 1",
                         "a.b.c",
                         "1seq",
                         "seq_t --",
                         "\"seq\"\"t\""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    auto seq = Make(QString::fromLatin1(name));
    EXPECT_EQ(ErrorOf([&] { seq->NextValue(); }),
              QStringLiteral("[%1] is not a valid object name").arg(QString::fromLatin1(name)));
    EXPECT_EQ(ErrorOf([&] { seq->CurrentValue(); }),
              QStringLiteral("[%1] is not a valid object name").arg(QString::fromLatin1(name)));
  }
  auto check = MakeQuery(QStringLiteral("select count(*) from seq_victim"));
  check->Open();
  EXPECT_EQ(check->Fields()[0]->AsInteger(), 0);
}

TEST_F(SequenceTest, MissingSequenceRaisesFromNextValue) {
  auto seq = Make(QStringLiteral("no_such_seq"));
  // The server's error, not a fallback value: CURRVAL falls back to NEXTVAL, which fails too.
  EXPECT_TRUE(ErrorOf([&] { seq->NextValue(); }).contains(QStringLiteral("ORA-02289")));
  EXPECT_TRUE(ErrorOf([&] { seq->CurrentValue(); }).contains(QStringLiteral("ORA-02289")));
}

}  // namespace
}  // namespace quarnel::oci::test
