#include "platform/settings/registry_hive.h"

#include <algorithm>

#include "platform/settings/setting_names.h"

namespace quarnel::settings {

namespace {

bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

bool HasControl(const QString& text) { return std::any_of(text.begin(), text.end(), IsControl); }

bool BlankAtEnd(const QString& text) {
  return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

const QString kDwordTag = QStringLiteral("dword:");
const QString kHexTag = QStringLiteral("hex:");

bool LooksTyped(const QString& text) {
  return text.startsWith(kDwordTag, Qt::CaseInsensitive) ||
         text.startsWith(kHexTag, Qt::CaseInsensitive);
}

// The escapes of quoted text, besides "\xHH".
struct Escape {
  char16_t character;
  char16_t letter;
};
constexpr Escape kEscapes[] = {
    {u'\\', u'\\'}, {u'"', u'"'}, {u'\n', u'n'}, {u'\r', u'r'}, {u'\t', u't'}};

QString Quote(const QString& text, bool name) {
  QString out = QStringLiteral("\"");
  for (QChar c : text) {
    const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                     [&](const Escape& e) { return e.character == c; });
    if (escape != std::end(kEscapes)) {
      out += u'\\';
      out += QChar(escape->letter);
    } else if (IsControl(c) || (name && (c == u'=' || c == u':'))) {
      out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
    } else {
      out += c;
    }
  }
  out += u'"';
  return out;
}

QString NameText(const QString& name) {
  const bool plain = !name.isEmpty() && !name.contains(u'=') && !name.contains(u':') &&
                     !name.startsWith(u'[') && !name.startsWith(u';') && !name.startsWith(u'#') &&
                     !name.startsWith(u'"') && !BlankAtEnd(name) && !HasControl(name);
  return plain ? name : Quote(name, true);
}

QString ValueText(const RegValue& value) {
  switch (value.type) {
    case rdInteger:
      return kDwordTag +
             QStringLiteral("%1").arg(static_cast<quint32>(value.integer), 8, 16, QChar(u'0'));
    case rdBinary: {
      QStringList bytes;
      for (char b : value.binary) {
        bytes.append(QStringLiteral("%1").arg(static_cast<quint8>(b), 2, 16, QChar(u'0')));
      }
      return kHexTag + bytes.join(u',');
    }
    default: {
      const QString& text = value.text;
      const bool plain =
          !text.startsWith(u'"') && !BlankAtEnd(text) && !HasControl(text) && !LooksTyped(text);
      return plain ? text : Quote(text, false);
    }
  }
}

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// Reads a quoted text starting at pos (on the opening quote); pos ends after the closing quote.
bool Unquote(const QString& line, qsizetype& pos, QString& out) {
  ++pos;
  while (pos < line.size()) {
    const QChar c = line[pos++];
    if (c == u'"') return true;
    if (c != u'\\') {
      out += c;
      continue;
    }
    if (pos >= line.size()) return false;
    const QChar e = line[pos++];
    const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                     [&](const Escape& x) { return x.letter == e; });
    if (escape != std::end(kEscapes)) {
      out += QChar(escape->character);
      continue;
    }
    if (e != u'x' || pos + 2 > line.size()) return false;
    const int hi = HexValue(line[pos]);
    const int lo = HexValue(line[pos + 1]);
    if (hi < 0 || lo < 0) return false;
    out += QChar(static_cast<char16_t>(hi * 16 + lo));
    pos += 2;
  }
  return false;
}

bool ParseValue(const QString& text, RegValue& value) {
  if (text.startsWith(u'"')) {
    qsizetype pos = 0;
    value.type = rdString;
    return Unquote(text, pos, value.text) && pos == text.size();
  }
  if (text.startsWith(kDwordTag, Qt::CaseInsensitive)) {
    const QString digits = text.mid(kDwordTag.size());
    if (digits.isEmpty() || digits.size() > 8) return false;
    quint32 number = 0;
    for (QChar c : digits) {
      const int d = HexValue(c);
      if (d < 0) return false;
      number = number * 16 + static_cast<quint32>(d);
    }
    value.type = rdInteger;
    value.integer = static_cast<qint32>(number);
    return true;
  }
  if (text.startsWith(kHexTag, Qt::CaseInsensitive)) {
    value.type = rdBinary;
    const QString bytes = text.mid(kHexTag.size()).trimmed();
    if (bytes.isEmpty()) return true;
    for (const QString& item : bytes.split(u',')) {
      const QString b = item.trimmed();
      if (b.size() != 2 || HexValue(b[0]) < 0 || HexValue(b[1]) < 0) return false;
      value.binary.append(static_cast<char>(HexValue(b[0]) * 16 + HexValue(b[1])));
    }
    return true;
  }
  value.type = rdString;
  value.text = text;
  return true;
}

bool ParseValueLine(const QString& line, RegValue& value) {
  qsizetype eq = 0;
  if (line.startsWith(u'"')) {
    qsizetype pos = 0;
    if (!Unquote(line, pos, value.name)) return false;
    while (pos < line.size() && line[pos].isSpace()) ++pos;
    if (pos >= line.size() || line[pos] != u'=') return false;
    eq = pos;
  } else {
    eq = line.indexOf(u'=');
    if (eq < 0) return false;
    value.name = line.left(eq).trimmed();
  }
  return ParseValue(line.mid(eq + 1).trimmed(), value);
}

void WriteSection(const QString& header, const RegKey& key, QString& out) {
  out += QStringLiteral("\n[") + header + QStringLiteral("]\n");
  for (const RegValue& value : key.values) {
    out += NameText(value.name) + u'=' + ValueText(value) + u'\n';
  }
}

void WriteKey(const RegKey& key, const QString& path, QString& out) {
  if (!key.values.empty() || key.keys.empty()) WriteSection(path, key, out);
  for (const RegKey& child : key.keys) WriteKey(child, path + u'\\' + child.name, out);
}

}  // namespace

namespace {

// Where a sub-key of that name stands or would stand: keys are sorted, so a key of thousands of
// sub-keys (a long connection list) is searched in logarithmic time.
template <class Keys>
auto KeyPosition(Keys& keys, const QString& name) {
  return std::lower_bound(keys.begin(), keys.end(), name, [](const RegKey& key, const QString& n) {
    return key.name.compare(n, Qt::CaseInsensitive) < 0;
  });
}

}  // namespace

const RegKey* RegKey::Child(const QString& name) const {
  const auto at = KeyPosition(keys, name);
  return at != keys.end() && SameName(at->name, name) ? &*at : nullptr;
}

RegKey* RegKey::Child(const QString& name) {
  return const_cast<RegKey*>(static_cast<const RegKey*>(this)->Child(name));
}

RegKey& RegKey::AddChild(const QString& name) {
  auto at =
      std::upper_bound(keys.begin(), keys.end(), name, [](const QString& n, const RegKey& key) {
        return key.name.compare(n, Qt::CaseInsensitive) > 0;
      });
  RegKey key;
  key.name = name;
  return *keys.insert(at, std::move(key));
}

bool RegKey::RemoveChild(const QString& name) {
  const auto at = KeyPosition(keys, name);
  if (at == keys.end() || !SameName(at->name, name)) return false;
  keys.erase(at);
  return true;
}

const RegValue* RegKey::Value(const QString& name) const {
  for (const RegValue& value : values) {
    if (SameName(value.name, name)) return &value;
  }
  return nullptr;
}

bool RegKey::SetValue(RegValue value) {
  for (RegValue& known : values) {
    if (SameName(known.name, value.name)) {
      if (known.type == value.type && known.text == value.text &&
          known.integer == value.integer && known.binary == value.binary)
        return false;
      value.name = known.name;  // the first spelling stays
      known = std::move(value);
      return true;
    }
  }
  values.push_back(std::move(value));
  return true;
}

bool RegKey::RemoveValue(const QString& name) {
  auto at = std::find_if(values.begin(), values.end(),
                         [&](const RegValue& value) { return SameName(value.name, name); });
  if (at == values.end()) return false;
  values.erase(at);
  return true;
}

RegistryHive RegistryHive::Parse(const QString& text, ReadDamage* damage) {
  RegistryHive hive;
  RegKey* current = nullptr;
  // The key of the values that follow, as written; empty before the first key or after a key
  // line that could not be read, whose values belong to no key known.
  QString currentName;
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    const QString line = lines[i].trimmed();
    if (damage->Holds(number)) damage->NoteSection(currentName);
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      const QStringList path = line.endsWith(u']')
                                   ? line.mid(1, line.size() - 2).split(u'\\', Qt::SkipEmptyParts)
                                   : QStringList();
      if (!line.endsWith(u']') || path.size() > kMaxKeyDepth) {
        damage->Add(number, line.left(kMaxKeyName));
        current = nullptr;
        currentName.clear();
        continue;
      }
      current = &hive.Create(path, nullptr);
      currentName = path.join(u'\\');
      continue;
    }
    RegValue value;
    if (current == nullptr || !ParseValueLine(line, value)) {
      damage->Add(number, currentName);
      continue;
    }
    if (current->Value(value.name) == nullptr) current->values.push_back(std::move(value));
  }
  return hive;
}

QString RegistryHive::Serialize() const {
  QString out;
  if (!title.isEmpty()) out += QStringLiteral("; ") + title + u'\n';
  if (!root_.values.empty()) WriteSection(QStringLiteral("\\"), root_, out);
  for (const RegKey& child : root_.keys) WriteKey(child, child.name, out);
  return out;
}

const RegKey* RegistryHive::Find(const QStringList& path) const {
  const RegKey* key = &root_;
  for (const QString& name : path) {
    key = key->Child(name);
    if (key == nullptr) return nullptr;
  }
  return key;
}

RegKey* RegistryHive::Find(const QStringList& path) {
  return const_cast<RegKey*>(static_cast<const RegistryHive*>(this)->Find(path));
}

RegKey& RegistryHive::Create(const QStringList& path, bool* created) {
  RegKey* key = &root_;
  for (const QString& name : path) {
    RegKey* child = key->Child(name);
    if (child == nullptr) {
      child = &key->AddChild(name);
      if (created) *created = true;
    }
    key = child;
  }
  return *key;
}

QStringList RegistryHive::Spelling(const QStringList& path) const {
  QStringList stored;
  const RegKey* key = &root_;
  for (const QString& name : path) {
    key = key->Child(name);
    Q_ASSERT(key != nullptr);
    stored.append(key->name);
  }
  return stored;
}

bool ValidKeyName(const QString& name) {
  return !name.isEmpty() && name.size() <= kMaxKeyName && !name.contains(u'\\') &&
         !HasControl(name);
}

}  // namespace quarnel::settings
