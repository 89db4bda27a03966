// libFuzzer target: the readers of the report's files. The first byte picks the reader (report
// form, data dictionary block, prepared report, template pages); the rest is the file. Every
// input must end in a clear error or a load; whatever loads must write again.
//
// Not part of the default build. Build and run (clang with libFuzzer):
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
//     -DCMAKE_BUILD_TYPE=Debug -DQUARNEL_SANITIZE=ON -DQUARNEL_BENCH=OFF
//   ninja -C build-fuzz quarnel_engine quarnel_platform
//   clang++ -std=c++20 -g -fsanitize=fuzzer,address,undefined -fPIC -I. \
//     $(pkg-config --cflags Qt6Widgets Qt6PrintSupport Qt6Svg) engine/fuzz/report_files_fuzz.cpp \
//     build-fuzz/engine/libquarnel_engine.a build-fuzz/platform/libquarnel_platform.a \
//     $(pkg-config --libs Qt6Widgets Qt6PrintSupport Qt6Svg sqlite3 libwmf) -lemf2svg -lcups -ljpeg \
//     -o build-fuzz/report_files_fuzz
//   QT_QPA_PLATFORM=offscreen build-fuzz/report_files_fuzz -max_total_time=300 -max_len=8192 \
//     engine/tests/files/report/data
#include <QApplication>
#include <cstdint>
#include <memory>

#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/views/standard_views.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/ui/scripted_ui_service.h"

namespace {

// The engine, the printer and a UI service that answers every message box, set up once.
struct Setup {
  Setup() {
    static int argc = 1;
    static char name[] = "report_files_fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
    quarnel::jqInitEngine();
    quarnel::jqInitPrinter();
    quarnel::jqRegisterStandardViews();
    quarnel::jqRegisterReportModel();
  }
  std::unique_ptr<QApplication> app;
  quarnel::TScriptedUiService ui;
  quarnel::TUiServiceScope scope{ui};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarnel;
  static Setup setup;
  if (size < 1) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
  TjqReport report;
  try {
    switch (data[0] % 4) {
      case 0: {
        // The engine's own copy path: no password question.
        TBytesStream in(bytes);
        if (report.LoadFromStream(in, TjqLoadOrigin::InternalCopy)) {
          TMemoryStream out;
          report.SaveToStream(out);
        }
        break;
      }
      case 1: {
        TBytesStream in(bytes);
        report.Dictionary->LoadFromStream(in);
        TMemoryStream out;
        report.Dictionary->SaveToStream(out);
        break;
      }
      case 2: {
        TBytesStream in(bytes);
        report.PreparedPages->LoadFromStream(&in);
        for (int i = 0; i < report.PreparedPages->Count(); ++i)
          report.PreparedPages->RebuildPage(i);
        TMemoryStream out;
        report.PreparedPages->SaveToStream(&out);
        break;
      }
      default: {
        TBytesStream in(bytes);
        jqCurReport = &report;
        report.Pages->LoadFromStream(in);
        break;
      }
    }
  } catch (const Exception&) {
    // A clear error is the expected answer to a damaged file.
  }
  return 0;
}
