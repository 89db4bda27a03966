// Typing into every text editor through real key events, as X11 reports them: every printable
// ASCII character on the US layout, every Cyrillic letter on the Russian layout (the key is the
// letter's upper-case code point) and the keypad's characters. What is typed reads back whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>

#include "designer/insp_form.h"
#include "designer/memo_form.h"
#include "designer/syntax_memo.h"
#include "designer/tests/designer_test_support.h"
#include "platform/rtl/strings.h"
#include "platform/ui/keys.h"
#include "report_data/editors/sql_editor_form.h"

namespace quarnel::test {

namespace {

struct TypedKey {
  int key;
  Qt::KeyboardModifiers mods;
  QString text;
};

// The key event X11 gives for c on the main keyboard.
TypedKey MainKey(QChar c) {
  static const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
  if (c >= u'a' && c <= u'z') return {Qt::Key_A + (c.unicode() - u'a'), {}, c};
  if (c >= u'A' && c <= u'Z') return {Qt::Key_A + (c.unicode() - u'A'), Qt::ShiftModifier, c};
  if (c.unicode() >= 0x0400) {
    return {int(c.toUpper().unicode()), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, c};
  }
  return {int(c.unicode()), shifted.contains(c) ? Qt::ShiftModifier : Qt::NoModifier, c};
}

TypedKey KeypadKey(QChar c) { return {int(c.unicode()), Qt::KeypadModifier, c}; }

QString PrintableAscii() {
  QString s;
  for (char16_t c = 0x20; c < 0x7F; ++c) s += QChar(c);
  return s;
}

QString CyrillicLetters() {
  QString s;
  for (char16_t c = u'А'; c <= u'я'; ++c) s += QChar(c);
  return s + QStringLiteral("Ёё");
}

const QString kKeypad = QStringLiteral("0123456789+-*/.");

void Type(QWidget* box, const QString& text, TypedKey (*keyOf)(QChar)) {
  for (QChar c : text) {
    const TypedKey k = keyOf(c);
    QTest::sendKeyEvent(QTest::Press, box, Qt::Key(k.key), k.text, k.mods);
    QTest::sendKeyEvent(QTest::Release, box, Qt::Key(k.key), k.text, k.mods);
  }
}

// Each editor: shows itself with box focused, hands the box to type, and reads back what the
// box holds, all within its window's own loop where it has one.
struct Editor {
  const char* name;
  std::function<QString(const std::function<void(QWidget*)>& type)> run;
};

class TypingTest : public DesignerTestBase {
 protected:
  TypingTest() {
    report.Pages->Add();
    memo = AddMemo(report.Pages->Pages(0), QStringLiteral("Memo1"), 10, 10, 100, 20);
  }

  // The memo and script editor in its modal loop, the box chosen among its two.
  QString InTextEditor(bool script, const std::function<void(QWidget*)>& type) {
    TjqEditorForm editor;
    QString result;
    QTimer::singleShot(0, [&] {
      QWidget* box = script ? static_cast<QWidget*>(editor.ScriptMemo) : editor.M1;
      if (script) {
        editor.ScriptBtn->SetDown(true);
        editor.ScriptBtnClick();
        editor.ScriptMemo->GetLines().SetText(QString());
      } else {
        editor.M1->clear();
      }
      box->setFocus();
      editor.activateWindow();
      QApplication::processEvents();
      type(box);
      result = script ? editor.ScriptLines().join(u'\n') : editor.M1->toPlainText();
      editor.SetModalResult(mrCancel);
    });
    editor.ShowEditor(memo);
    return result;
  }

  TjqMemoView* memo;
};

TEST_F(TypingTest, EveryPrintableCharacterTypesIntoEveryEditor) {
  const Editor editors[] = {
      {"SQL editor",
       [](const std::function<void(QWidget*)>& type) {
         TjqDBSQLEditorForm form;
         form.show();
         form.activateWindow();
         form.M1->setFocus();
         QApplication::processEvents();
         type(form.M1);
         return form.Lines().Text();
       }},
      {"script pane",
       [this](const std::function<void(QWidget*)>& type) { return InTextEditor(true, type); }},
      {"memo editor",
       [this](const std::function<void(QWidget*)>& type) { return InTextEditor(false, type); }},
      {"inspector",
       [](const std::function<void(QWidget*)>& type) {
         TjqInspForm form;
         form.AddPropertyRow(QStringLiteral("Name"), Variant(QString()), {}, nullptr,
                             Variant::Null(), jqpkString | jqpkSingle);
         form.RowsChanged();
         form.show();
         form.activateWindow();
         form.SelectRow(0);
         form.Edit1->setFocus();
         form.Edit1->clear();
         QApplication::processEvents();
         type(form.Edit1);
         return form.Edit1->text();
       }},
  };
  struct Row {
    const char* name;
    QString text;
    TypedKey (*keyOf)(QChar);
  };
  const Row rows[] = {
      {"printable ASCII", PrintableAscii(), MainKey},
      {"Cyrillic", CyrillicLetters(), MainKey},
      {"Russian words", QStringLiteral("Привет мир ЁЖ"), MainKey},
      {"keypad", kKeypad, KeypadKey},
  };
  for (const Editor& editor : editors) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(editor.name) + ", " + row.name);
      const QString typed = editor.run([&](QWidget* box) { Type(box, row.text, row.keyOf); });
      EXPECT_EQ(typed.trimmed(), row.text.trimmed());
    }
  }
}

// Handlers written for the classic codes see a punctuation key by its key, whatever its level,
// and a Russian letter by the key it shares with a Latin letter or a punctuation mark.
TEST(TypingKeys, CharactersGiveTheCodesOfTheirKeys) {
  struct Case {
    QChar c;
    quint16 vk;
  };
  const Case cases[] = {
      {u';', VK_OEM_1},       {u':', VK_OEM_1},      {u'=', VK_OEM_PLUS}, {u'+', VK_OEM_PLUS},
      {u',', VK_OEM_COMMA},   {u'<', VK_OEM_COMMA},  {u'-', VK_OEM_MINUS}, {u'_', VK_OEM_MINUS},
      {u'.', VK_OEM_PERIOD},  {u'>', VK_OEM_PERIOD}, {u'/', VK_OEM_2},     {u'?', VK_OEM_2},
      {u'`', VK_OEM_3},       {u'~', VK_OEM_3},      {u'[', VK_OEM_4},     {u'{', VK_OEM_4},
      {u'\\', VK_OEM_5},      {u'|', VK_OEM_5},      {u']', VK_OEM_6},     {u'}', VK_OEM_6},
      {u'\'', VK_OEM_7},      {u'"', VK_OEM_7},      {u'!', '1'},          {u'(', '9'},
      {u')', '0'},            {u'*', '8'},           {u'Ф', 'A'},          {u'й', 'Q'},
      {u'Ж', VK_OEM_1},       {u'э', VK_OEM_7},      {u'Х', VK_OEM_4},     {u'ъ', VK_OEM_6},
      {u'Б', VK_OEM_COMMA},   {u'ю', VK_OEM_PERIOD}, {u'Ё', VK_OEM_3},     {u'я', 'Z'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString(c.c).toStdString());
    const TypedKey k = MainKey(c.c);
    EXPECT_EQ(VirtualKeyOf(QKeyEvent(QEvent::KeyPress, k.key, k.mods, k.text)), c.vk);
  }
  // The keypad keeps its own codes; a key Qt cannot name is known by its character.
  EXPECT_EQ(VirtualKeyOf(QKeyEvent(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier,
                                   QStringLiteral("+"))),
            VK_ADD);
  EXPECT_EQ(VirtualKeyOf(QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, {}, QStringLiteral("ж"))),
            VK_OEM_1);
}

}  // namespace

}  // namespace quarnel::test
