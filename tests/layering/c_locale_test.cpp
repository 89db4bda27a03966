// Text and numbers meet without the C library's locale: the application object sets LC_NUMERIC
// from the environment (a decimal comma under ru_RU), so strtod, atof, std::stod, the scanf and
// printf families with a floating format, and setlocale itself are not used in the sources. The
// one change allowed puts LC_NUMERIC back to "C" (the application object and the embedded database
// engine's attach): that takes the locale out of every conversion in the process.
// Conversions go through <charconv> (platform/rtl/c_numbers.h), Qt's number functions (which use
// the C conventions) or the platform's formatting with its own settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct LocaleRule {
  const char* what;
  std::regex pattern;
};

const std::vector<LocaleRule>& LocaleRules() {
  static const std::vector<LocaleRule> rules = {
      {"a C parser of numbers in the locale",
       std::regex(R"((^|[^\w:.>])(std::)?(strtod|strtof|strtold|atof)\s*\()")},
      {"std::stod and its kin, which call strtod", std::regex(R"(\bstd::sto(d|f|ld)\s*\()")},
      {"a floating format of the printf or scanf family",
       std::regex(R"((^|[^\w:.>])(std::)?(s|sn|f|v|vs|vsn|vf|ss|fs)?(printf|scanf)\s*\(.*%[-+ #0-9.*]*[lLhq]*[fFeEgGaA])")},
      {"a change of the process's locale",
       std::regex(
           R"(\bsetlocale\s*\((?!\s*LC_NUMERIC\s*,\s*"C"\s*\))|std::locale::global\s*\(|\bimbue\s*\()")},
  };
  return rules;
}

// The part of a line before a // comment that is not inside a string.
std::string CodeOfLine(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && quoted) {
      ++i;
    } else if (line[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && line.compare(i, 2, "//") == 0) {
      return line.substr(0, i);
    }
  }
  return line;
}

TEST(CLocale, NoSourceConvertsNumbersThroughTheCLocale) {
  const fs::path root = QUARNEL_SOURCE_DIR;
  // Benchmarks print their timings for people; everything else runs in the program or its tests.
  const std::vector<std::string> folders = {"platform",      "engine",        "components",
                                            "oracle_oci",    "oracle_direct", "designer",
                                            "report_data",   "report_addins", "report_export",
                                            "app",           "examples",      "tests"};
  std::vector<std::string> found;
  size_t files = 0;
  for (const std::string& folder : folders) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
      // This file's own table of examples.
      if (entry.path().filename() == "c_locale_test.cpp") continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      bool inComment = false;
      for (int number = 1; std::getline(in, line); ++number) {
        if (inComment) {
          const size_t close = line.find("*/");
          if (close == std::string::npos) continue;
          line = line.substr(close + 2);
          inComment = false;
        }
        if (const size_t open = line.find("/*");
            open != std::string::npos && line.find("*/", open) == std::string::npos) {
          line = line.substr(0, open);
          inComment = true;
        }
        const std::string code = CodeOfLine(line);
        // Only lines that name one of the calls go through the (slow) patterns.
        static const std::regex kWords(R"(strto|atof|sto[dfl]|printf|scanf|locale|imbue)");
        if (!std::regex_search(code, kWords)) continue;
        for (const LocaleRule& rule : LocaleRules())
          if (std::regex_search(code, rule.pattern))
            found.push_back(fs::relative(entry.path(), root).string() + ":" +
                            std::to_string(number) + ": " + rule.what + ": " + line);
      }
    }
  }
  EXPECT_GT(files, 100u) << "the sources were not found under " << root;
  std::string list;
  for (const std::string& f : found) list += f + "\n";
  EXPECT_TRUE(found.empty()) << list;
}

// The rules catch what they are meant to and leave the locale-free forms alone.
TEST(CLocale, RulesTellLocaleBoundCallsFromLocaleFreeOnes) {
  struct Row {
    const char* line;
    bool bound;
  };
  const Row rows[] = {
      {"const double v = std::strtod(text.c_str(), nullptr);", true},
      {"x = atof(s);", true},
      {"return std::stod(line.substr(4));", true},
      {"std::snprintf(buf, sizeof buf, \"%.15g\", v);", true},
      {"sscanf(p, \"%d:%d:%lf\", &h, &m, &s);", true},
      {"printf(\"%5.2f\\n\", x);", true},
      {"setlocale(LC_ALL, \"\");", true},
      {"setlocale(LC_NUMERIC, \"ru_RU.UTF-8\");", true},
      {"std::setlocale(LC_NUMERIC, \"C\");", false},
      {"std::snprintf(text, sizeof text, \"%lld\", v);", false},
      {"quarnel::cnum::ToDouble(text);", false},
      {"QString::asprintf(\"%.2f\", v);", false},
      {"const int n = std::atoi(p);", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    bool bound = false;
    for (const LocaleRule& rule : LocaleRules()) bound = bound || std::regex_search(CodeOfLine(row.line), rule.pattern);
    EXPECT_EQ(bound, row.bound);
  }
}

}  // namespace
