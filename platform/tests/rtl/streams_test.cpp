#include "platform/rtl/streams.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/large_blocks.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

TEST(Streams, LittleEndianValuesHaveExactBytes) {
  TMemoryStream s;
  s.WriteUInt8(0xAB);
  s.WriteInt8(-2);
  s.WriteUInt16(0x1234);
  s.WriteInt16(-2);
  s.WriteUInt32(0x89ABCDEF);
  s.WriteInt32(-3);
  s.WriteUInt64(0x0102030405060708ull);
  s.WriteInt64(std::numeric_limits<qint64>::min());
  s.WriteDouble(1.5);
  s.WriteBool16(true);
  s.WriteBool16(false);
  EXPECT_EQ(s.Bytes(), Hex("ab fe 3412 feff efcdab89 fdffffff 0807060504030201 0000000000000080"
                           "000000000000f83f ffff 0000"));

  s.SetPosition(0);
  EXPECT_EQ(s.ReadUInt8(), 0xAB);
  EXPECT_EQ(s.ReadInt8(), -2);
  EXPECT_EQ(s.ReadUInt16(), 0x1234);
  EXPECT_EQ(s.ReadInt16(), -2);
  EXPECT_EQ(s.ReadUInt32(), 0x89ABCDEFu);
  EXPECT_EQ(s.ReadInt32(), -3);
  EXPECT_EQ(s.ReadUInt64(), 0x0102030405060708ull);
  EXPECT_EQ(s.ReadInt64(), std::numeric_limits<qint64>::min());
  EXPECT_EQ(s.ReadDouble(), 1.5);
  EXPECT_TRUE(s.ReadBool16());
  EXPECT_FALSE(s.ReadBool16());
  EXPECT_EQ(s.Position(), s.Size());

  TBytesStream b(Hex("0100 0080 fdff"));
  EXPECT_TRUE(b.ReadBool16());  // any non-zero value is true
  EXPECT_TRUE(b.ReadBool16());
  EXPECT_TRUE(b.ReadBool16());

  TBytesStream nan(Hex("000000000000f87f"));
  EXPECT_TRUE(std::isnan(nan.ReadDouble()));
}

TEST(Streams, ShortReadsRaiseAndConsumeNothing) {
  struct Row {
    const char* name;
    int available;
    std::function<void(TStream&)> read;
  } rows[] = {
      {"uint8 of nothing", 0, [](TStream& s) { s.ReadUInt8(); }},
      {"int16 of 1", 1, [](TStream& s) { s.ReadInt16(); }},
      {"bool16 of 1", 1, [](TStream& s) { s.ReadBool16(); }},
      {"int32 of 3", 3, [](TStream& s) { s.ReadInt32(); }},
      {"int64 of 7", 7, [](TStream& s) { s.ReadInt64(); }},
      {"double of 4", 4, [](TStream& s) { s.ReadDouble(); }},
      {"buffer of 5", 4,
       [](TStream& s) {
         char buf[5];
         s.ReadBuffer(buf, 5);
       }},
      {"bytes of 10", 9, [](TStream& s) { s.ReadBytes(10); }},
      {"huge length", 2, [](TStream& s) { s.ReadBytes(std::numeric_limits<qint64>::max()); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TBytesStream s(QByteArray(row.available + 2, 'x'));
    s.SetPosition(2);
    try {
      row.read(s);
      ADD_FAILURE() << "no exception";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Stream read error"));
    }
    EXPECT_EQ(s.Position(), 2);
  }
}

TEST(Streams, MemoryStreamPositionSizeAndSeek) {
  TMemoryStream s;
  EXPECT_EQ(s.Size(), 0);
  s.WriteBytes("hello");
  EXPECT_EQ(s.Position(), 5);
  EXPECT_EQ(s.Seek(-2, soFromEnd), 3);
  EXPECT_EQ(s.Seek(-1, soFromCurrent), 2);
  EXPECT_EQ(s.ReadBytes(2), QByteArray("ll"));
  EXPECT_EQ(s.Seek(1, soFromBeginning), 1);

  // Reading never goes past the end.
  char buf[10];
  s.SetPosition(3);
  EXPECT_EQ(s.Read(buf, 10), 2);
  EXPECT_EQ(s.Read(buf, 10), 0);
  s.SetPosition(100);
  EXPECT_EQ(s.Read(buf, 1), 0);
  s.SetPosition(-4);
  EXPECT_EQ(s.Read(buf, 1), 0);
  EXPECT_EQ(s.Write(buf, 1), 0);

  // Writing past the end fills the gap with zeros.
  s.SetPosition(7);
  s.WriteBytes("!");
  EXPECT_EQ(s.Bytes(), QByteArray("hello\0\0!", 8));

  // Shrinking moves the position back to the end; growing again shows zeros.
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
  s.SetSize(4);
  EXPECT_EQ(s.Bytes(), QByteArray("he\0\0", 4));
  EXPECT_EQ(std::string(s.Memory(), 2), "he");

  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);

  // Large appends stay intact across reallocations.
  QByteArray big;
  for (int i = 0; i < 100000; ++i) big.append(static_cast<char>(i * 7));
  for (int i = 0; i < big.size(); i += 1000) s.WriteBytes(big.mid(i, 1000));
  EXPECT_EQ(s.Bytes(), big);
}

// A stream whose room comes from a pool behaves as one on the heap, step by step, also when
// it outgrows its room, and its bytes stay valid after the pool's owner lets go of it.
TEST(Streams, PooledMemoryStreamMatchesAHeapStream) {
  struct Step {
    const char* name;
    std::function<void(TMemoryStream&)> run;
  };
  const QByteArray big(300000, 'x');  // past the pool's first block
  const Step steps[] = {
      {"write", [](TMemoryStream& s) { s.WriteBytes("hello"); }},
      {"gap past the end",
       [](TMemoryStream& s) {
         s.SetPosition(9);
         s.WriteBytes("!");
       }},
      {"overwrite inside",
       [](TMemoryStream& s) {
         s.SetPosition(1);
         s.WriteBytes("EL");
       }},
      {"shrink", [](TMemoryStream& s) { s.SetSize(3); }},
      {"regrow shows zeros", [](TMemoryStream& s) { s.SetSize(6); }},
      {"capacity",
       [](TMemoryStream& s) {
         s.SetCapacity(5000);
         s.WriteBytes("+");
       }},
      {"large",
       [&big](TMemoryStream& s) {
         s.Seek(0, soFromEnd);
         s.WriteBytes(big);
       }},
      {"doubling",
       [](TMemoryStream& s) {
         for (int i = 0; i < 5000; ++i) s.WriteBytes("0123456789");
       }},
      {"load",
       [](TMemoryStream& s) {
         TBytesStream b(QByteArray("loaded"));
         s.LoadFromStream(b);
       }},
      {"clear and write",
       [](TMemoryStream& s) {
         s.Clear();
         s.WriteBytes("again");
       }},
  };
  TMemoryStream heap;
  auto pooled = std::make_unique<TMemoryStream>();
  {
    auto pool = std::make_shared<TMemoryPool>();
    pooled->SetPool(pool);
    // Another stream cutting from the same pool in between must not disturb it.
    TMemoryStream other;
    other.SetPool(pool);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.run(heap);
      step.run(*pooled);
      other.WriteBytes("interleaved");
      ASSERT_EQ(pooled->Bytes(), heap.Bytes());
      EXPECT_EQ(pooled->Position(), heap.Position());
      EXPECT_GE(pooled->Capacity(), pooled->Size());
    }
    EXPECT_EQ(other.Bytes(), QByteArray("interleaved").repeated(int(std::size(steps))));
  }
  // The pool lives on with the stream that still uses it.
  pooled->Seek(0, soFromEnd);
  pooled->WriteBytes("!");
  EXPECT_EQ(pooled->Bytes(), QByteArray("again!"));
  char back[6] = {};
  pooled->SetPosition(0);
  EXPECT_EQ(pooled->Read(back, 6), 6);
  EXPECT_EQ(QByteArray(back, 6), QByteArray("again!"));
}

// Append writes at the end as seeking there and writing does, wherever the position was, with
// room to spare or outgrowing it, on the heap and from a pool.
TEST(Streams, AppendWritesWhereSeekingToTheEndWouldWrite) {
  struct Step {
    const char* name;
    qint64 position;  // set before the append; -1 leaves it at the end
    QByteArray bytes;
  };
  const Step steps[] = {
      {"first bytes", -1, QByteArray("hello")},
      {"from inside", 2, QByteArray("ЁЖ")},
      {"from past the end", 40, QByteArray("!")},
      {"from before the start", -7, QByteArray("?")},
      {"nothing", 1, QByteArray()},
      {"past the room", 0, QByteArray(70000, 'x')},
      {"into the room left", -1, QByteArray("tail")},
  };
  for (const bool pooled : {false, true}) {
    SCOPED_TRACE(pooled ? "from a pool" : "on the heap");
    TMemoryStream appended, written;
    if (pooled) {
      appended.SetPool(std::make_shared<TMemoryPool>());
      written.SetPool(std::make_shared<TMemoryPool>());
    }
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      if (step.position != -1) appended.SetPosition(step.position);
      appended.Append(step.bytes.constData(), step.bytes.size());
      written.Seek(0, soFromEnd);
      written.WriteBuffer(step.bytes.constData(), step.bytes.size());
      ASSERT_EQ(appended.Bytes(), written.Bytes());
      EXPECT_EQ(appended.Position(), written.Position());
    }
  }
}

// Large blocks hand out the room asked for, also when it is not a whole number of blocks,
// and pools hand out disjoint aligned slices.
TEST(Streams, LargeBlocksAndPools) {
  for (const std::size_t size : {std::size_t(1), std::size_t(4096), kLargeBlockSize - 1,
                                 kLargeBlockSize, kLargeBlockSize * 2 + 5}) {
    SCOPED_TRACE(size);
    TLargeBlock block(size);
    ASSERT_NE(block.Data(), nullptr);
    EXPECT_GE(block.Size(), size);
    std::memset(block.Data(), 0x5A, size);
    TLargeBlock moved(std::move(block));
    EXPECT_EQ(block.Data(), nullptr);
    EXPECT_EQ(moved.Data()[size - 1], 0x5A);
  }
  // A large slice goes first too: a pool's first room may be a large one, or one larger than
  // the heap room a pool starts with.
  for (const auto& sizes : {std::vector<std::size_t>{3, 100000, kLargeBlockSize, 17, 300000, 1},
                            std::vector<std::size_t>{kLargeBlockSize, 17, 100000, 1},
                            std::vector<std::size_t>{900000, 17, 300000, 1}}) {
    TMemoryPool pool;
    std::vector<std::pair<char*, std::size_t>> slices;
    for (std::size_t size : sizes) {
      char* p = pool.Take(size);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
      std::memset(p, int(slices.size()), size);
      slices.emplace_back(p, size);
    }
    for (std::size_t i = 0; i < slices.size(); ++i)
      for (std::size_t k = 0; k < slices[i].second; k += 4093)
        ASSERT_EQ(slices[i].first[k], char(i)) << "slice " << i << " overwritten at " << k;
  }
  // A container growing from heap room into mapped room keeps its values on the way.
  std::vector<quint64, TLargeRoomAllocator<quint64>> values;
  const std::size_t count = 3 * kLargeBlockSize / sizeof(quint64);
  for (std::size_t i = 0; i < count; ++i) values.push_back(i * 2654435761u);
  for (std::size_t i = 0; i < count; i += 997) ASSERT_EQ(values[i], i * 2654435761u) << i;
}

// The huge pages (2 MB) backing the mapping that holds address, as /proc/self/smaps tells them.
qint64 HugePageBytesAt(const void* address) {
  QFile maps(QStringLiteral("/proc/self/smaps"));
  if (!maps.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
  const auto at = reinterpret_cast<quint64>(address);
  bool inside = false;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    // A mapping's line starts with its range ("7f01a000-7f01c000 rw-p ..."), a field's with
    // its name and a colon.
    const int dash = line.indexOf('-');
    const int space = line.indexOf(' ');
    const int colon = line.indexOf(':');
    if (dash > 0 && space > dash && (colon < 0 || colon > space)) {
      bool ok1 = false, ok2 = false;
      const quint64 start = line.left(dash).toULongLong(&ok1, 16);
      const quint64 end = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
      inside = ok1 && ok2 && start <= at && at < end;
    } else if (inside && line.startsWith("AnonHugePages:")) {
      return line.mid(14).trimmed().split(' ').first().toLongLong() * 1024;
    }
  }
  return 0;
}

// The room of a big build (its pages, the rows its query read) is filled in small pages: a
// huge page has to be a free run of 2 MB, which a virtual machine's host has taken back, and
// filling such runs cost a build of a few million rows a third of its time.
TEST(Streams, LargeRoomIsFilledInSmallPages) {
  constexpr std::size_t kSize = 8 * kLargeBlockSize;
  TLargeBlock block(kSize);
  // The pool's first room is on the heap; what follows is cut from large blocks.
  TMemoryPool pool;
  pool.Take(16);
  char* cut = nullptr;
  for (std::size_t i = 0; i < 16; ++i) {
    char* p = pool.Take(kLargeBlockSize / 4);
    if (!cut) cut = p;
    std::memset(p, 1, kLargeBlockSize / 4);
  }
  std::vector<char, TLargeRoomAllocator<char>> grown(kSize, 1);
  std::memset(block.Data(), 1, kSize);
  for (const auto& [name, address] : {std::pair{"block", static_cast<const void*>(block.Data())},
                                      std::pair{"pool", static_cast<const void*>(cut)},
                                      std::pair{"container", static_cast<const void*>(grown.data())}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(HugePageBytesAt(address), 0);
  }
}

// A stream whose room was the pool's last cut grows in place and gives back what it did not
// use; the others keep their room, and no stream's bytes are touched by another.
TEST(Streams, PooledRoomGrowsInPlaceAndIsGivenBack) {
  auto pool = std::make_shared<TMemoryPool>();
  TMemoryStream a, b;
  a.SetPool(pool);
  b.SetPool(pool);
  a.SetCapacity(1000);
  a.WriteBytes(QByteArray(40, 'a'));
  const char* at = a.Memory();
  a.WriteBytes(QByteArray(2000, 'A'));
  EXPECT_EQ(a.Memory(), at);
  a.FitRoom();
  EXPECT_EQ(a.Capacity(), a.Size());
  b.WriteBytes("b");
  EXPECT_EQ(b.Memory(), at + ((a.Size() + 15) & ~qint64(15)));
  // Full now, a grows into room of its own.
  a.WriteBytes("tail");
  EXPECT_NE(a.Memory(), at);
  EXPECT_EQ(a.Bytes(), QByteArray(40, 'a') + QByteArray(2000, 'A') + "tail");
  EXPECT_EQ(b.Bytes(), QByteArray("b"));
  // b's room is no longer the last cut: it keeps it.
  const qint64 kept = b.Capacity();
  b.FitRoom();
  EXPECT_EQ(b.Capacity(), kept);
  b.WriteBytes("c");
  EXPECT_EQ(b.Bytes(), QByteArray("bc"));
  EXPECT_EQ(a.Bytes(), QByteArray(40, 'a') + QByteArray(2000, 'A') + "tail");
}

TEST(Streams, MemoryStreamCapacity) {
  TMemoryStream s;
  s.SetCapacity(64);
  EXPECT_EQ(s.Capacity(), 64);
  EXPECT_EQ(s.Size(), 0);
  s.WriteBytes("abc");
  EXPECT_EQ(s.Capacity(), 64);
  // Gaps and regrown ends inside the room read as zeros too, also after a shrink.
  s.SetPosition(6);
  s.WriteBytes("d");
  EXPECT_EQ(s.Bytes(), QByteArray("abc\0\0\0d", 7));
  s.SetSize(1);
  s.SetPosition(4);
  s.WriteBytes("e");
  EXPECT_EQ(s.Bytes(), QByteArray("a\0\0\0e", 5));
  // Room never shrinks below what it holds; past it, it doubles.
  s.SetCapacity(2);
  EXPECT_EQ(s.Capacity(), 64);
  s.SetPosition(64);
  s.WriteBytes("f");
  EXPECT_EQ(s.Capacity(), 128);
  EXPECT_EQ(s.Size(), 65);
  EXPECT_EQ(s.Bytes().mid(5, 59), QByteArray(59, '\0'));
  // Bytes taken out stay as they were when the stream is written over later.
  TMemoryStream full;
  full.SetCapacity(4);
  full.WriteBytes("abcd");
  const QByteArray taken = full.Bytes();
  full.SetPosition(0);
  full.WriteBytes("xy");
  EXPECT_EQ(taken, QByteArray("abcd"));
  EXPECT_EQ(full.Bytes(), QByteArray("xycd"));
  TBytesStream loaded(QByteArray("1234"));
  const QByteArray before = loaded.Bytes();
  loaded.SetPosition(1);
  loaded.WriteBytes("-");
  EXPECT_EQ(before, QByteArray("1234"));
  EXPECT_EQ(loaded.Bytes(), QByteArray("1-34"));
}

TEST(Streams, CopyFromAndLoadSave) {
  TBytesStream source(QByteArray("0123456789"));
  TMemoryStream target;
  source.SetPosition(3);
  EXPECT_EQ(target.CopyFrom(source, 4), 4);
  EXPECT_EQ(target.Bytes(), QByteArray("3456"));
  EXPECT_EQ(target.CopyFrom(source, 0), 10);  // 0: all of it, from the start
  EXPECT_EQ(target.Bytes(), QByteArray("34560123456789"));

  source.SetPosition(8);
  EXPECT_THROW(target.CopyFrom(source, 5), EReadError);

  TMemoryStream loaded;
  loaded.WriteBytes("old");
  source.SetPosition(5);
  loaded.LoadFromStream(source);
  EXPECT_EQ(loaded.Bytes(), QByteArray("0123456789"));

  const QString dir = test::scratchDir();
  const QString file = QDir(dir).filePath(QStringLiteral("m.bin"));
  loaded.SaveToFile(file);
  TMemoryStream back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.Bytes(), QByteArray("0123456789"));

  TMemoryStream copy;
  back.SaveToStream(copy);
  EXPECT_EQ(copy.Bytes(), back.Bytes());

  EXPECT_THROW(back.LoadFromFile(file + QStringLiteral(".none")), EFOpenError);
  EXPECT_EQ(back.Bytes(), QByteArray("0123456789"));
}

TEST(Streams, FileStreamModes) {
  const QString dir = test::scratchDir();
  const QString path = QDir(dir).filePath(QStringLiteral("f.bin"));
  {
    TFileStream f(path, fmCreate);
    f.WriteInt32(0x04030201);
    f.WriteBytes("abc");
    EXPECT_EQ(f.Size(), 7);
    EXPECT_EQ(f.Seek(-3, soFromEnd), 4);
    EXPECT_EQ(f.ReadBytes(3), QByteArray("abc"));  // fmCreate reads too
  }
  {
    TFileStream f(path, fmOpenRead);
    EXPECT_EQ(f.Size(), 7);
    EXPECT_EQ(f.ReadInt32(), 0x04030201);
    EXPECT_THROW(f.ReadInt32(), EReadError);
    EXPECT_EQ(f.Position(), 4);
    EXPECT_THROW(f.WriteUInt8(1), EWriteError);
    EXPECT_EQ(f.Seek(-1, soFromBeginning), -1);
    EXPECT_EQ(f.Position(), 4);
  }
  {
    // Opening for writing keeps the content.
    TFileStream f(path, fmOpenWrite | fmShareDenyWrite);
    EXPECT_EQ(f.Size(), 7);
    f.Seek(0, soFromEnd);
    f.WriteBytes("d");
    char c;
    f.SetPosition(0);
    EXPECT_EQ(f.Read(&c, 1), 0);
  }
  {
    TFileStream f(path, fmOpenReadWrite);
    EXPECT_EQ(f.Size(), 8);
    f.SetPosition(4);
    f.WriteBytes("X");
    f.SetPosition(0);
    EXPECT_EQ(f.ReadBytes(8), QByteArray("\x01\x02\x03\x04Xbcd"));
    f.SetSize(2);
    EXPECT_EQ(f.Size(), 2);
    EXPECT_EQ(f.Position(), 2);
  }

  const QString missing = QDir(dir).filePath(QStringLiteral("missing.bin"));
  for (quint16 mode : {quint16(fmOpenRead), quint16(fmOpenWrite), quint16(fmOpenReadWrite)}) {
    SCOPED_TRACE(mode);
    try {
      TFileStream f(missing, mode);
      ADD_FAILURE() << "no exception";
    } catch (const EFOpenError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(missing)))
          << e.what();
    }
    EXPECT_FALSE(QFile::exists(missing));
  }
  const QString badDir = QDir(dir).filePath(QStringLiteral("no/such/dir/x.bin"));
  try {
    TFileStream f(badDir, fmCreate);
    ADD_FAILURE() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(badDir)))
        << e.what();
  }
}

}  // namespace
}  // namespace quarnel
