// The direct set's loader binds its name groups with one rule: a name that does not resolve
// clears its group's flag, and a group whose flag is already false binds nothing more. Each
// library variant must give the flags its version promises.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const std::string& group) {
  std::ifstream in(std::string(QOCI_EXPORTS_DIR) + "/" + group + ".txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

struct Flags {
  bool v7 = false, v8 = false, errPos = false, v81 = false;
  bool operator==(const Flags&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Flags& f) {
  return os << "v7=" << f.v7 << " v8=" << f.v8 << " errpos=" << f.errPos << " v81=" << f.v81;
}

void Bind(void* lib, const std::vector<std::string>& names, size_t from, size_t to, bool& flag) {
  for (size_t i = from; i < to && i < names.size(); ++i)
    if (flag && dlsym(lib, names[i].c_str()) == nullptr) flag = false;
}

Flags Load(const std::string& file) {
  void* lib = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(lib, nullptr) << dlerror();
  Flags f;
  if (lib == nullptr) return f;
  const auto v7 = Names("v7"), v8 = Names("v8"), v81 = Names("v81");
  EXPECT_EQ(v7.size(), 22u);   // 20, then olog and opinit
  EXPECT_EQ(v8.size(), 116u);  // 114, then the two error-position names
  EXPECT_EQ(v81.size(), 9u);
  f.v7 = true;
  Bind(lib, v7, 0, 20, f.v7);
  f.v8 = true;
  Bind(lib, v8, 0, 114, f.v8);
  f.errPos = f.v8;
  Bind(lib, v8, 114, 116, f.errPos);
  f.v81 = f.v8;
  Bind(lib, v81, 0, 9, f.v81);
  dlclose(lib);
  return f;
}

TEST(OciLoaderGroups, EachVariantGivesItsFlags) {
  const std::string dir = std::string(QOCI_LIB_DIR) + "/";
  const struct {
    const char* file;
    Flags flags;
  } cases[] = {
      {"libquarnel_oci.so", {true, true, true, true}},
      {"libquarnel_oci_full.so", {true, true, true, true}},
      {"libquarnel_oci_805.so", {true, true, true, false}},
      {"libquarnel_oci_802.so", {true, true, true, false}},
      {"libquarnel_oci_v7.so", {true, false, false, false}},
      {"libquarnel_oci_nodescribe.so", {true, false, false, false}},
      {"libquarnel_oci_bare.so", {false, false, false, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(dir + c.file), c.flags) << c.file;
}

}  // namespace
