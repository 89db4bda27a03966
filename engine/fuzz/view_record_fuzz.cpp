// libFuzzer target: the common view record of report forms and prepared pages. The first byte
// picks the stream version, the second the prepared mode; the rest is the record. A record that
// reads must write back and read again to the same fields.
//
// Not part of the default build. Build and run (clang with libFuzzer):
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
//     -DCMAKE_BUILD_TYPE=Debug -DQUARNEL_SANITIZE=ON -DQUARNEL_BENCH=OFF
//   ninja -C build-fuzz quarnel_engine
//   clang++ -std=c++20 -g -fsanitize=fuzzer,address,undefined -fPIC -I. \
//     $(pkg-config --cflags Qt6Widgets Qt6PrintSupport Qt6Svg) engine/fuzz/view_record_fuzz.cpp \
//     build-fuzz/engine/libquarnel_engine.a build-fuzz/platform/libquarnel_platform.a \
//     $(pkg-config --libs Qt6Widgets Qt6PrintSupport Qt6Svg sqlite3) -ljpeg \
//     -o build-fuzz/view_record_fuzz
//   build-fuzz/view_record_fuzz -max_total_time=60 -max_len=4096
#include <cstdint>
#include <cstdlib>

#include "engine/model/stream_utils.h"
#include "engine/model/view.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace {

class FuzzView : public quarnel::TjqView {
  QUARNEL_OBJECT(FuzzView, quarnel::TjqView)

 public:
  void Draw(quarnel::TCanvas*) override {}
};

constexpr quint8 kVersions[] = {20, 22, 23, 24, 25};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarnel;
  if (size < 2) return 0;
  jqStreamVersion = kVersions[data[0] % std::size(kVersions)];
  const quint8 prepared = data[1] & 1;
  TBytesStream input(QByteArray(reinterpret_cast<const char*>(data + 2), int(size - 2)));
  FuzzView view;
  view.PreparedMode = prepared;
  try {
    view.LoadFromStream(input);
  } catch (const Exception&) {
    return 0;  // a clear error is the expected answer to a bad record
  }

  // What was read writes back in the current form and reads again to the same fields. A prepared
  // page writes the expanded memo, which is what it read.
  jqStreamVersion = 25;
  if (prepared) view.ExpandedMemo.Assign(view.Memo);
  TMemoryStream out;
  view.SaveToStream(out);
  out.SetPosition(0);
  FuzzView again;
  again.PreparedMode = prepared;
  again.LoadFromStream(out);
  if (again.Name != view.Name || again.Left != view.Left || again.Height != view.Height ||
      again.Memo.ToStringList() != view.Memo.ToStringList() || again.Tag != view.Tag ||
      again.FillColor != view.FillColor || again.BandAlign != view.BandAlign)
    std::abort();
  return 0;
}
