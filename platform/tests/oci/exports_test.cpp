// What each library exports: every client name of its groups, nothing of the others.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Group(const std::string& name) {
  std::ifstream in(std::string(QOCI_EXPORTS_DIR) + "/" + name + ".txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

// The dynamic symbols a library defines, as nm lists them.
std::set<std::string> Defined(const std::string& path) {
  std::set<std::string> names;
  FILE* p = popen(("nm -D --defined-only " + path + " 2>&1").c_str(), "r");
  if (p == nullptr) return names;
  std::array<char, 512> line{};
  while (fgets(line.data(), line.size(), p) != nullptr) {
    std::string s(line.data());
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const size_t sp = s.rfind(' ');
    if (sp != std::string::npos && s.size() > sp + 2 && s[sp - 1] == 'T')
      names.insert(s.substr(sp + 1));
  }
  pclose(p);
  return names;
}

std::string Lib(const std::string& name) {
  return std::string(QOCI_LIB_DIR) + "/lib" + name + ".so";
}

struct Variant {
  const char* library;
  std::vector<const char*> groups;
  std::vector<const char*> except;
  bool versioned;
};

TEST(OciExports, EachLibraryExportsExactlyItsGroups) {
  const std::vector<Variant> variants = {
      {"quarnel_oci", {"v7", "v8", "v81", "ci81"}, {}, true},
      {"quarnel_oci_full", {"v7", "v8", "v81", "ci81"}, {}, true},
      {"quarnel_oci_805", {"v7", "v8"}, {}, true},
      {"quarnel_oci_802", {"v7", "v8"}, {}, true},
      {"quarnel_oci_v7", {"v7"}, {}, true},
      {"quarnel_oci_nodescribe", {"v7", "v8", "v81", "ci81"}, {"OCIDescribeAny"}, true},
      {"quarnel_oci_bare", {}, {}, false},
      {"quarnel_mts", {"mts"}, {}, false},
      {"quarnel_mts_notranstest", {"mts"}, {"OraMTSTransTest"}, false},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.library);
    std::set<std::string> expected;
    for (const char* g : v.groups)
      for (const std::string& n : Group(g)) expected.insert(n);
    for (const char* n : v.except) expected.erase(n);
    if (v.versioned) expected.insert("qoci_file_version");
    EXPECT_EQ(Defined(Lib(v.library)), expected);
  }
  EXPECT_EQ(Group("v7").size() + Group("v8").size() + Group("v81").size() + Group("ci81").size(),
            159u);
  EXPECT_EQ(Group("v8").size(), 116u);
}

TEST(OciExports, ReadyClientHomeHoldsTheLoadersFileNames) {
  const std::string home = QOCI_ORACLE_HOME;
  for (const char* file : {"bin/liboci.so", "bin/libora803.so", "bin/libora73.so",
                           "bin/liboramts.so", "network/admin/tnsnames.ora"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(std::filesystem::exists(home + "/" + file));
  }
  EXPECT_EQ(Defined(home + "/bin/libora73.so").size(), 23u);  // the version-7 names and the version
  EXPECT_EQ(Defined(home + "/bin/liboci.so").size(), 160u);
  EXPECT_EQ(Defined(home + "/bin/liboramts.so").size(), 5u);
}

}  // namespace
