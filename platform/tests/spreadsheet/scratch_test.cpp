#include "platform/spreadsheet/scratch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <stdexcept>

#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

// A sink that throws (a write of the document the system refused) leaves the store empty: what
// is appended after it is drained alone, in order, with nothing of before and no stale room read
// back in front of it. Kept in memory, and spilled to the scratch file, the sink throwing at its
// first piece or a later one.
TEST(ScratchTest, ASinkThatThrowsLeavesTheStoreEmptyForWhatComesNext) {
  struct Case {
    const char* name;
    qint64 before;  // bytes appended before the failing drain
    int throwAt;    // the piece the sink throws at (from 0)
  };
  const Case cases[] = {
      {"in memory", 1000, 0},
      {"in the file, first piece", 3 * TScratch::kBuffered + 17, 0},
      {"in the file, a later piece", 3 * TScratch::kBuffered + 17, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScratch scratch(scratchDir());
    scratch.Append(QByteArray(c.before, 'a'));
    int pieces = 0;
    EXPECT_THROW(scratch.Drain([&](const QByteArray&) {
      if (pieces++ == c.throwAt) throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    // Both below and above the memory's bound.
    for (const qint64 size : {qint64(5), 2 * TScratch::kBuffered + 3}) {
      QByteArray next(size, 'b');
      next[0] = 'B';
      next[size - 1] = 'E';
      scratch.Append(next);
      QByteArray got;
      scratch.Drain([&](const QByteArray& piece) { got += piece; });
      EXPECT_EQ(got.size(), size);
      EXPECT_TRUE(got == next) << "begins " << got.left(8).toStdString();
    }
  }
  // No scratch file is left behind.
  EXPECT_TRUE(QDir(scratchDir())
                  .entryList({QStringLiteral(".xlsx-part-*")}, QDir::Files | QDir::Hidden)
                  .isEmpty());
}

}  // namespace
}  // namespace quarnel::test
