// Alias resolution through tnsnames.ora.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/oci/client/oci_internal.h"
#include "platform/oci/translate/sql_text.h"

namespace qoci {

namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string NamesFile() {
  if (const char* admin = std::getenv("TNS_ADMIN"); admin != nullptr && *admin != '\0')
    return std::string(admin) + "/tnsnames.ora";
  if (const char* home = std::getenv("ORACLE_HOME"); home != nullptr && *home != '\0')
    return std::string(home) + "/network/admin/tnsnames.ora";
  return {};
}

// The value of "(KEY = value)" inside a description, or empty.
std::string Value(const std::string& description, const std::string& key) {
  const std::string upper = UpperAscii(description);
  size_t pos = 0;
  while ((pos = upper.find(key, pos)) != std::string::npos) {
    const bool opened = pos > 0 &&
                        upper.find_last_not_of(" \t\r\n", pos - 1) != std::string::npos &&
                        upper[upper.find_last_not_of(" \t\r\n", pos - 1)] == '(';
    size_t p = pos + key.size();
    while (p < upper.size() && std::isspace(static_cast<unsigned char>(upper[p]))) ++p;
    if (opened && p < upper.size() && upper[p] == '=') {
      const size_t end = description.find(')', p);
      if (end == std::string::npos) return {};
      return Trim(description.substr(p + 1, end - p - 1));
    }
    pos += key.size();
  }
  return {};
}

}  // namespace

bool ResolveAlias(const std::string& alias, ConnTarget& out) {
  const std::string path = NamesFile();
  if (path.empty()) return false;
  std::ifstream in(path);
  if (!in) return false;
  // Comments run from '#' to the end of the line; entries are "NAME[, NAME] = (...)".
  std::string text, line;
  while (std::getline(in, line)) text += line.substr(0, line.find('#')) + "\n";
  const std::string wanted = UpperAscii(Trim(alias));
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t eq = text.find('=', pos);
    if (eq == std::string::npos) break;
    const size_t open = text.find('(', eq);
    if (open == std::string::npos) break;
    int depth = 0;
    size_t end = open;
    for (; end < text.size(); ++end) {
      if (text[end] == '(') ++depth;
      if (text[end] == ')' && --depth == 0) break;
    }
    if (depth != 0) return false;  // an unbalanced entry ends the readable part of the file
    std::stringstream names(text.substr(pos, eq - pos));
    std::string name;
    bool match = false;
    while (std::getline(names, name, ','))
      if (UpperAscii(Trim(name)) == wanted || UpperAscii(Trim(name)).rfind(wanted + ".", 0) == 0)
        match = true;
    if (match) {
      const std::string description = text.substr(open, end - open + 1);
      out.host = Value(description, "HOST");
      out.port = Value(description, "PORT");
      out.dbname = Value(description, "SERVICE_NAME");
      if (out.dbname.empty()) out.dbname = Value(description, "SID");
      return true;
    }
    pos = end + 1;
  }
  return false;
}

}  // namespace qoci
