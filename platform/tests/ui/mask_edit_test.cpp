// The masked edit: the classic mask rules for typing, blanking, literals and the value.
#include "platform/ui/mask_edit.h"

#include <gtest/gtest.h>

#include <QTest>

#include "platform/rtl/exceptions.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel {
namespace {

class MaskEditTest : public testing::Test {
 protected:
  MaskEditTest() {
    edit_.resize(120, 21);
    edit_.show();
    edit_.setFocus();
  }
  TCustomMaskEdit edit_;
};

TEST_F(MaskEditTest, TypingOverwritesAndSkipsLiterals) {
  edit_.SetEditMask(QStringLiteral("!99/99/9999;1;_"));
  EXPECT_EQ(edit_.EditText(), QStringLiteral("__.__.____"));
  edit_.setCursorPosition(0);
  QTest::keyClicks(&edit_, QStringLiteral("1a2"));  // a letter is refused
  EXPECT_EQ(edit_.EditText(), QStringLiteral("12.__.____"));
  EXPECT_EQ(edit_.cursorPosition(), 3);                 // past the literal
  QTest::keyClicks(&edit_, QStringLiteral("0320241"));  // nothing left for the last digit
  EXPECT_EQ(edit_.EditText(), QStringLiteral("12.03.2024"));
  EXPECT_EQ(edit_.Text(), QStringLiteral("12.03.2024"));
  // Backspace blanks the position before the cursor, Delete the one at it; nothing closes up.
  edit_.setCursorPosition(3);
  QTest::keyClick(&edit_, Qt::Key_Backspace);
  EXPECT_EQ(edit_.EditText(), QStringLiteral("1_.03.2024"));
  edit_.setCursorPosition(6);
  QTest::keyClick(&edit_, Qt::Key_Delete);
  EXPECT_EQ(edit_.EditText(), QStringLiteral("1_.03._024"));
  EXPECT_EQ(edit_.Text(), QStringLiteral("1 .03. 024"));
  EXPECT_TRUE(edit_.Modified());
  // A selection is blanked before the character goes in at its start.
  edit_.setSelection(0, 5);
  QTest::keyClicks(&edit_, QStringLiteral("7"));
  EXPECT_EQ(edit_.EditText(), QStringLiteral("7_.__._024"));
}

TEST_F(MaskEditTest, ValuesThroughTheMask) {
  struct Row {
    const char* mask;
    const char* value;
    const char* shown;
    const char* text;
  };
  const Row rows[] = {
      {"!99/99/9999;1; ", "25.12.2024", "25.12.2024", "25.12.2024"},
      {"!99/99/9999;1; ", "", "  .  .    ", "  .  .    "},
      {"!99/99/99;1;*", "1.2.3", "*1.*2.*3", " 1. 2. 3"},
      {"000-00;0;_", "12345", "123-45", "12345"},
      {"", "free text", "free text", "free text"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mask);
    edit_.SetEditMask(QString::fromUtf8(row.mask));
    edit_.SetText(QString::fromUtf8(row.value));
    EXPECT_EQ(edit_.EditText(), QString::fromUtf8(row.shown));
    EXPECT_EQ(edit_.Text(), QString::fromUtf8(row.text));
  }
}

TEST_F(MaskEditTest, ReadOnlyRefusesTyping) {
  edit_.SetEditMask(QStringLiteral("99;1;_"));
  edit_.SetReadOnly(true);
  edit_.setCursorPosition(0);
  QTest::keyClicks(&edit_, QStringLiteral("12"));
  QTest::keyClick(&edit_, Qt::Key_Delete);
  EXPECT_EQ(edit_.EditText(), QStringLiteral("__"));
  int changes = 0;
  edit_.OnChange = [&](TObject*) { ++changes; };
  edit_.SetText(QStringLiteral("42"));
  EXPECT_EQ(changes, 1);
}

TEST_F(MaskEditTest, KeyEventsAndAFailingHandler) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  std::vector<quint16> ups;
  edit_.OnKeyUp = [&](TObject*, quint16& key, TShiftState) { ups.push_back(key); };
  edit_.OnKeyPress = [](TObject*, QChar& key) {
    if (key == QLatin1Char('x')) key = QChar();  // consumed
  };
  QTest::keyClicks(&edit_, QStringLiteral("axb"));
  EXPECT_EQ(edit_.Text(), QStringLiteral("ab"));
  EXPECT_EQ(ups, (std::vector<quint16>{'A', 'X', 'B'}));
  edit_.OnKeyDown = [](TObject*, quint16&, TShiftState) {
    throw EConvertError(QStringLiteral("no keys today"));
  };
  QTest::keyClick(&edit_, Qt::Key_C);
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_TRUE(ui.Calls()[0].Text.startsWith(QStringLiteral("no keys today")));
  EXPECT_EQ(edit_.Text(), QStringLiteral("ab"));
}

}  // namespace
}  // namespace quarnel
