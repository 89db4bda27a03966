// A query-design plug-in for the tests: it answers with a statement naming what it was given.
#include <cstdio>
#include <cstring>

namespace {
char g_result[4096];
bool g_initialised = false;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int RunKestrune(const char* user, const char* password,
                                                       const char* database, char** statement) {
  if (!g_initialised) return 0;
  std::snprintf(g_result, sizeof g_result, "select '%s@%s' from (%s) designed /* %zu */", user,
                database, *statement, std::strlen(password));
  *statement = g_result;
  return 1;
}

__attribute__((visibility("default"))) void KSInit(unsigned long long) { g_initialised = true; }

#ifndef TEST_DESIGNER_WITHOUT_CLOSE
__attribute__((visibility("default"))) void KSClose() { g_initialised = false; }
#endif
}
