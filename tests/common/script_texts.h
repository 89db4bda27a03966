#pragma once
// Texts of several scripts for the tests of character sets: every one but the Cyrillic lies
// outside code page 1251.

namespace quarnel::test {

struct ScriptText {
  const char* name;
  const char16_t* value;
};

inline constexpr ScriptText kScriptTexts[] = {
    {"latin", u"Zürich Müller"}, {"german", u"Bahnhofstraße"}, {"greek", u"Αθήνα"},
    {"cjk", u"東京都"},          {"emoji", u"Привет 🙂"},       {"cyrillic", u"Ёжик в тумане"},
};

}  // namespace quarnel::test
