#pragma once
// A report's dialog page asks before the build; the tests that preview such reports from the
// main window answer it as a user does.
#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QTest>

namespace quarnel::test {

// Clicks "ОК" of the modal window on screen; false when there is none.
inline bool AnswerDialogPageOk() {
  if (QWidget* dialog = QApplication::activeModalWidget())
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("ОК") && button->isVisible()) {
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
      }
  return false;
}

}  // namespace quarnel::test
