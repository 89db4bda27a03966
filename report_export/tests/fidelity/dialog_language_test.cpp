// Every export filter's options dialog speaks the user's language: no caption, label, button,
// group or tab of it is left in English (names of formats and programs aside).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

#include "platform/ui/form.h"
#include "report_export/tests/every_filter.h"
#include "report_export/tests/page_export_fixture.h"

namespace quarnel::test {
namespace {

// The texts a user reads in a window.
QStringList ShownTexts(QWidget* window) {
  QStringList texts{window->windowTitle()};
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) texts << group->title();
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
  }
  return texts;
}

// A text in English: a Latin word of three letters or more that names no format, and no
// Cyrillic letter.
bool English(QString text) {
  static const QRegularExpression names(
      QStringLiteral("\\b(Excel|XML|HTML|RTF|CSV|TXT|DOS|OEM|BMP|TIFF|JPEG|xlsx|xls|ZK)\\b"));
  static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
  text.remove(names);
  return !text.contains(cyrillic) && text.contains(word);
}

using DialogLanguageTest = PageExportTest;

TEST_F(DialogLanguageTest, EveryOptionsDialogSpeaksRussian) {
  AddMemos({{QStringLiteral("x"), TRect(10, 10, 60, 30)}});
  for (const FilterRow& row : EveryFilter()) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<TjqExportFilter> filter = row.make();
    filter->ShowDialog = true;
    QStringList english;
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<TForm*>(QApplication::activeModalWidget());
      if (!dialog) return;
      seen = true;
      for (const QString& text : ShownTexts(dialog))
        if (English(text)) english << text;
      dialog->SetModalResult(mrCancel);
    });
    filter->ShowModal();
    EXPECT_TRUE(seen) << "no dialog was shown";
    EXPECT_TRUE(english.isEmpty()) << english.join(QStringLiteral(" | ")).toStdString();
  }
}

}  // namespace
}  // namespace quarnel::test
