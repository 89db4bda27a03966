// The project's layering, read from the source tree: every quoted include names a path from the
// project root, and a folder includes only what lies at or below it. Arrows point down:
// platform under everything; in the engine model/script <- views <- files <- build <- print
// <- preview; the designer, the data adapters, the add-ins, the exports and the application
// above the engine; nothing includes app/.
//
// model and script are one layer kept in two folders: their headers know nothing of each other,
// but the engine state creates the parser, the interpreter and the function libraries, views
// run their scripts, and the libraries read the engine state.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
  std::string_view folder;                 // the files this rule covers (longest prefix wins)
  std::vector<std::string_view> includes;  // the folders they may include
};

// Folders not yet in the tree are listed already, so that they enter with their rule.
const std::vector<Layer>& Layers() {
  static const std::vector<Layer> layers = {
      {"platform/", {"platform/"}},
      {"tests/common/", {"platform/", "tests/common/"}},
      {"tests/layering/", {}},
      // Tests that bring subsystems together may use any of them.
      {"tests/integration/",
       {"platform/", "engine/", "components/", "oracle_oci/", "oracle_direct/", "designer/",
        "report_data/", "report_addins/", "report_export/", "examples/", "tests/common/",
        "tests/integration/"}},
      {"engine/model/", {"platform/", "engine/model/", "engine/script/"}},
      {"engine/script/", {"platform/", "engine/model/", "engine/script/"}},
      {"engine/views/", {"platform/", "engine/model/", "engine/script/", "engine/views/"}},
      {"engine/files/",
       {"platform/", "engine/model/", "engine/script/", "engine/views/", "engine/files/"}},
      {"engine/build/",
       {"platform/", "engine/model/", "engine/script/", "engine/views/", "engine/files/",
        "engine/build/"}},
      {"engine/print/",
       {"platform/", "engine/model/", "engine/script/", "engine/views/", "engine/files/",
        "engine/build/", "engine/print/"}},
      {"engine/preview/", {"platform/", "engine/"}},
      {"engine/tests/", {"platform/", "engine/", "tests/common/"}},
      {"engine/fuzz/", {"platform/", "engine/"}},
      // The utility library and the two Oracle sets call no other subsystem.
      {"components/", {"platform/", "components/"}},
      {"components/tests/", {"platform/", "components/", "tests/common/"}},
      {"oracle_oci/", {"platform/", "oracle_oci/"}},
      {"oracle_direct/", {"platform/", "oracle_direct/"}},
      {"designer/", {"platform/", "engine/", "components/", "designer/"}},
      {"report_data/",
       {"platform/", "engine/", "components/", "oracle_oci/", "oracle_direct/", "designer/",
        "report_data/"}},
      {"report_addins/",
       {"platform/", "engine/", "components/", "oracle_oci/", "oracle_direct/", "designer/",
        "report_data/", "report_addins/"}},
      {"report_export/",
       {"platform/", "engine/", "components/", "oracle_oci/", "oracle_direct/", "designer/",
        "report_data/", "report_addins/", "report_export/"}},
      {"app/",
       {"platform/", "engine/", "components/", "oracle_oci/", "oracle_direct/", "designer/",
        "report_data/", "report_addins/", "report_export/", "app/"}},
      {"examples/",
       {"platform/", "engine/", "components/", "oracle_oci/", "oracle_direct/", "designer/",
        "report_data/", "report_addins/", "report_export/", "examples/"}},
      // Benchmarks start their servers through the tests' shared helpers, and lay out their
      // reports with the examples' header-only builder.
      {"bench/",
       {"platform/", "engine/", "components/", "oracle_oci/", "oracle_direct/", "designer/",
        "report_data/", "report_addins/", "report_export/", "bench/", "tests/common/",
        "examples/report_builder.h"}},
  };
  return layers;
}

// Includes that run upwards on purpose, each with its reason. Keep this list short.
struct Exception {
  std::string_view file;
  std::string_view include;
};
constexpr Exception kExceptions[] = {
    // Starting the engine registers the built-in object types, so that they can be created
    // by type code as soon as it runs.
    {"engine/model/globals.cpp", "engine/views/standard_views.h"},
    // The data functions honour the current report's default data set.
    {"engine/script/db_functions.cpp", "engine/files/report.h"},
};

// The top folders whose sources the check reads.
constexpr std::string_view kRoots[] = {
    "platform", "engine", "components", "oracle_oci", "oracle_direct", "designer",
    "report_data", "report_addins", "report_export", "app", "examples", "bench", "tests"};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The rule for a file: the longest folder that holds it. A subsystem's tests (<folder>/tests/)
// take the subsystem's rule and may also use the shared test support.
struct Rule {
  const Layer* layer = nullptr;
  bool isTest = false;
};

Rule RuleFor(std::string_view path) {
  Rule rule;
  for (const Layer& layer : Layers()) {
    if (StartsWith(path, layer.folder) &&
        (!rule.layer || layer.folder.size() > rule.layer->folder.size()))
      rule.layer = &layer;
  }
  if (rule.layer) {
    const std::string_view rest = path.substr(rule.layer->folder.size());
    rule.isTest = StartsWith(rest, "tests/") || rest.find("/tests/") != std::string_view::npos;
  }
  return rule;
}

// Every broken rule in one file's text, as "path:line: message".
std::vector<std::string> Violations(std::string_view path, const std::string& text) {
  std::vector<std::string> found;
  const Rule rule = RuleFor(path);
  std::size_t lineStart = 0;
  int lineNo = 0;
  while (lineStart <= text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    ++lineNo;
    std::string_view line(text.data() + lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    if (line.front() != '#') continue;
    line.remove_prefix(1);
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
    if (!StartsWith(line, "include")) continue;
    line.remove_prefix(7);
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
    if (line.empty() || line.front() != '"') continue;  // <system> headers are not ours
    const std::size_t close = line.find('"', 1);
    const std::string_view target = line.substr(1, close == std::string_view::npos
                                                        ? std::string_view::npos
                                                        : close - 1);
    const std::string where = std::string(path) + ":" + std::to_string(lineNo) + ": ";
    const bool fromRoot =
        target.find('/') != std::string_view::npos &&
        std::any_of(std::begin(kRoots), std::end(kRoots), [&](std::string_view root) {
          return StartsWith(target, root) && target.size() > root.size() &&
                 target[root.size()] == '/';
        }) &&
        target.find("..") == std::string_view::npos;
    if (!fromRoot) {
      found.push_back(where + "\"" + std::string(target) +
                      "\" is not a path from the project root");
      continue;
    }
    if (!rule.layer) {
      found.push_back(where + "no layering rule covers this folder");
      continue;
    }
    const auto& allowed = rule.layer->includes;
    bool ok = std::any_of(allowed.begin(), allowed.end(),
                          [&](std::string_view folder) { return StartsWith(target, folder); });
    if (!ok && rule.isTest) ok = StartsWith(target, "tests/common/");
    if (!ok)
      ok = std::any_of(std::begin(kExceptions), std::end(kExceptions), [&](const Exception& e) {
        return e.file == path && e.include == target;
      });
    if (!ok)
      found.push_back(where + "\"" + std::string(target) + "\" lies above " +
                      std::string(rule.layer->folder) + ", which may not include it");
  }
  return found;
}

TEST(Layering, RulesJudgeIncludes) {
  struct Case {
    const char* file;
    const char* include;
    bool allowed;
  };
  const Case cases[] = {
      {"engine/model/view.cpp", "#include \"engine/model/jq_object.h\"", true},
      {"engine/model/view.cpp", "#include \"platform/rtl/variant.h\"", true},
      {"engine/model/view.cpp", "#include <QString>", true},
      {"engine/model/view.cpp", "#include \"engine/script/parser.h\"", true},
      {"engine/script/parser.cpp", "#include \"engine/views/memo_view.h\"", false},
      {"engine/model/globals.cpp", "#include \"engine/views/standard_views.h\"", true},
      {"engine/model/view.cpp", "#include \"engine/views/standard_views.h\"", false},
      {"engine/views/memo_view.cpp", "#include \"engine/files/report.h\"", false},
      {"engine/files/report.cpp", "#include \"engine/build/build_driver.h\"", false},
      {"engine/build/page_builder.cpp", "#include \"engine/files/report.h\"", true},
      {"engine/print/report_print.cpp", "#include \"engine/preview/preview_form.h\"", false},
      {"engine/preview/preview_form.cpp", "#include \"engine/print/printer.h\"", true},
      {"engine/preview/preview_form.cpp", "#include \"designer/dock.h\"", false},
      {"platform/ui/form.cpp", "#include \"engine/model/globals.h\"", false},
      {"platform/ui/form.cpp", "#include \"tests/common/test_support.h\"", false},
      {"platform/tests/ui/form_test.cpp", "#include \"tests/common/test_support.h\"", true},
      {"engine/tests/build/build/list_test.cpp", "#include \"engine/preview/preview_form.h\"",
       true},
      {"engine/tests/build/build/list_test.cpp", "#include \"designer/dock.h\"", false},
      {"designer/dock.cpp", "#include \"engine/files/report.h\"", true},
      {"designer/dock.cpp", "#include \"components/library.h\"", true},
      {"components/library.cpp", "#include \"engine/model/globals.h\"", false},
      {"oracle_oci/oci_database.cpp", "#include \"components/library.h\"", false},
      {"designer/dock.cpp", "#include \"report_export/text/text_export.h\"", false},
      {"report_export/rtf/rtf_export.cpp", "#include \"report_addins/chart/chart_view.h\"", true},
      {"report_addins/chart/chart_view.cpp", "#include \"report_export/rtf/rtf.h\"", false},
      {"report_addins/barcode/barcode_form.cpp", "#include \"designer/combo_edit.h\"", true},
      {"report_addins/shapes/shape_view.cpp", "#include \"engine/files/report.h\"", true},
      {"designer/dock.cpp", "#include \"report_addins/shapes/shape_view.h\"", false},
      {"engine/files/report.cpp", "#include \"report_addins/addins_registration.h\"", false},
      {"report_addins/tests/shapes/shapes_test.cpp", "#include \"tests/common/test_support.h\"",
       true},
      {"examples/customer_orders.cpp", "#include \"report_addins/addins_registration.h\"", true},
      {"app/main.cpp", "#include \"report_export/rtf/rtf_export.h\"", true},
      {"report_export/rtf/rtf_export.cpp", "#include \"app/main_window.h\"", false},
      {"examples/customer_orders.cpp", "#include \"app/main_window.h\"", false},
      {"engine/model/view.cpp", "#include \"view.h\"", false},
      {"engine/model/view.cpp", "#include \"engine/model/../build/band_engine.h\"", false},
      {"engine/model/view.cpp", "  #  include   \"engine/build/band_engine.h\"", false},
  };
  for (const Case& c : cases) {
    const auto found = Violations(c.file, c.include);
    EXPECT_EQ(found.empty(), c.allowed) << c.file << " " << c.include;
  }
}

TEST(Layering, SourceTreeKeepsItsLayers) {
  const fs::path root(QUARNEL_SOURCE_DIR);
  std::vector<std::string> found;
  int files = 0;
  for (std::string_view top : kRoots) {
    const fs::path dir = root / top;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string path = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      ++files;
      for (std::string& v : Violations(path, text)) found.push_back(std::move(v));
    }
  }
  EXPECT_GT(files, 100) << "the source tree was not found at " << root;
  std::string report;
  for (const std::string& v : found) report += v + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

}  // namespace
