#include "platform/ui/ui_service.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QTest>

#include "platform/rtl/exceptions.h"
#include "platform/tests/ui/ui_test_support.h"
#include "platform/ui/application.h"
#include "platform/ui/console_ui_service.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_ui_service.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

TEST(ScriptedUiService, RecordsQuestionsAndAnswersFromTheQueue) {
  TScriptedUiService script;
  TUiServiceScope scope(script);
  script.Queue(TUiAnswer::Button(IDYES));
  script.Queue(TUiAnswer::Button(mrNo));
  script.Queue(TUiAnswer::Input(QStringLiteral("42")));
  script.Queue(TUiAnswer::Cancel());

  EXPECT_EQ(
      Application().MessageBox(QStringLiteral("Сохранить изменения?"),
                               QStringLiteral("Подтверждение"), MB_YESNOCANCEL | MB_ICONQUESTION),
      IDYES);
  EXPECT_EQ(MessageDlg(QStringLiteral("Modify query?"), mtConfirmation, mbYes | mbNo), mrNo);
  EXPECT_EQ(InputBox(QString(), QStringLiteral("Name:"), QStringLiteral("x")),
            QStringLiteral("42"));
  EXPECT_EQ(InputBox(QString(), QStringLiteral("Name:"), QStringLiteral("x")), QStringLiteral("x"));
  EXPECT_EQ(script.Pending(), 0);
  EXPECT_EQ(script.Unanswered(), 0);

  // Questions nobody scripted get the answer of a user closing the box.
  EXPECT_EQ(UiService().MessageBox(QStringLiteral("a"), QString(), MB_OK), IDOK);
  EXPECT_EQ(UiService().MessageBox(QStringLiteral("b"), QString(), MB_YESNO), IDNO);
  EXPECT_EQ(UiService().MessageBox(QStringLiteral("c"), QString(), MB_OKCANCEL), IDCANCEL);
  ShowMessage(QStringLiteral("done"));
  EXPECT_EQ(script.Unanswered(), 4);

  const std::vector<TUiCall>& calls = script.Calls();
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[0].Kind, ucMessageBox);
  EXPECT_EQ(calls[0].Caption, QStringLiteral("Подтверждение"));
  EXPECT_EQ(calls[0].Text, QStringLiteral("Сохранить изменения?"));
  EXPECT_EQ(calls[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(calls[1].Kind, ucMessageDlg);
  EXPECT_EQ(calls[1].DlgType, mtConfirmation);
  EXPECT_EQ(calls[1].Flags, int(mbYes | mbNo));
  EXPECT_EQ(calls[2].Kind, ucInputQuery);
  EXPECT_EQ(calls[2].Text, QStringLiteral("Name:"));
  EXPECT_EQ(calls[2].Value, QStringLiteral("x"));
  EXPECT_EQ(calls[7].Kind, ucMessageDlg);
  EXPECT_EQ(calls[7].DlgType, mtCustom);
  EXPECT_EQ(calls[7].Flags, int(mbOK));
}

TEST(ScriptedUiService, DialogComponentsAskThroughTheService) {
  TScriptedUiService script;
  TUiServiceScope scope(script);
  TOpenDialog open;
  open.Filter =
      QStringLiteral("Форма Quorvellan (*.jqf)|*.jqf|Словарь данных Quorvellan (*.jqd)|*.jqd");
  open.InitialDir = QStringLiteral("/reports");
  script.Queue(TUiAnswer::File(QStringLiteral("/reports/a.jqd"), 2));
  ASSERT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName, QStringLiteral("/reports/a.jqd"));
  EXPECT_EQ(open.FilterIndex, 2);
  EXPECT_EQ(script.Calls()[0].Kind, ucOpenFile);
  EXPECT_EQ(script.Calls()[0].File.InitialDir, QStringLiteral("/reports"));
  EXPECT_EQ(script.Calls()[0].File.Filter, open.Filter);

  TSaveDialog save;
  save.FileName = QStringLiteral("old.jqf");
  EXPECT_FALSE(save.Execute());  // unanswered: cancelled
  EXPECT_EQ(save.FileName, QStringLiteral("old.jqf"));
  EXPECT_EQ(script.Calls()[1].Kind, ucSaveFile);

  TFontDialog font;
  font.Font.Name = QStringLiteral("Arial");
  TFontData chosenFont;
  chosenFont.Name = QStringLiteral("Courier New");
  chosenFont.Style = fsBold | fsItalic;
  script.Queue(TUiAnswer::ChosenFont(chosenFont));
  ASSERT_TRUE(font.Execute());
  EXPECT_EQ(font.Font, chosenFont);
  EXPECT_EQ(script.Calls()[2].Font.Name, QStringLiteral("Arial"));

  TColorDialog color;
  color.Color = clBtnFace;
  script.Queue(TUiAnswer::ChosenColor(clRed));
  ASSERT_TRUE(color.Execute());
  EXPECT_EQ(color.Color, clRed);
  EXPECT_EQ(script.Calls()[3].Color, clBtnFace);

  TPageSetupRequest page;
  page.MarginLeft = 1000;
  TPageSetupRequest chosen = page;
  chosen.MarginLeft = 2000;
  script.Queue(TUiAnswer::ChosenPage(chosen));
  ASSERT_TRUE(UiService().PageSetupDialog(page));
  EXPECT_EQ(page.MarginLeft, 2000);
}

TEST(ScriptedUiService, ScopesNest) {
  TScriptedUiService outer;
  TUiService* production = &UiService();
  {
    TUiServiceScope a(outer);
    {
      TScriptedUiService inner;
      TUiServiceScope b(inner);
      EXPECT_EQ(&UiService(), &inner);
    }
    EXPECT_EQ(&UiService(), &outer);
  }
  EXPECT_EQ(&UiService(), production);
  EXPECT_NE(dynamic_cast<QtUiService*>(production), nullptr);
}

TEST(ScriptedUiService, ShowExceptionEndsTheSentence) {
  TScriptedUiService script;
  TUiServiceScope scope(script);
  Application().SetTitle(QStringLiteral("Quarnel"));
  Application().ShowException(EConvertError(QStringLiteral("'x' is not a valid integer value")));
  Application().ShowException(EConvertError(QStringLiteral("Готово.")));
  Application().ShowException(EConvertError(QStringLiteral("Конец!")));
  ASSERT_EQ(script.Calls().size(), 3u);
  EXPECT_EQ(script.Calls()[0].Text, QStringLiteral("'x' is not a valid integer value."));
  EXPECT_EQ(script.Calls()[0].Caption, QStringLiteral("Quarnel"));
  EXPECT_EQ(script.Calls()[0].Flags, MB_OK | MB_ICONSTOP);
  EXPECT_EQ(script.Calls()[1].Text, QStringLiteral("Готово."));
  EXPECT_EQ(script.Calls()[2].Text, QStringLiteral("Конец!"));
  Application().SetTitle(QString());
}

// The service of windowless runs: nothing waits, each message is one text on the sink.
TEST(ConsoleUiService, TellsEveryMessageAndAnswersAsClosingWould) {
  QStringList written;
  TConsoleUiService console([&](const QString& text) { written << text; });
  TUiServiceScope scope(console);
  Application().SetTitle(QStringLiteral("Quarnel"));
  const struct {
    int flags;
    int result;
  } boxes[] = {{MB_OK | MB_ICONERROR, IDOK},
               {MB_YESNO | MB_ICONQUESTION, IDNO},
               {MB_OKCANCEL | MB_ICONWARNING, IDCANCEL},
               {MB_YESNOCANCEL, IDCANCEL},
               {MB_ABORTRETRYIGNORE | MB_ICONSTOP, IDABORT}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.flags);
    EXPECT_EQ(
        UiService().MessageBox(QStringLiteral("a\r\rb\r\nc"), QStringLiteral("Ошибка"), box.flags),
        box.result);
    EXPECT_EQ(written.last(), QStringLiteral("Ошибка: a\n\nb\nc\n"));
  }
  EXPECT_EQ(console.Errors(), 2);  // the error icon only
  EXPECT_EQ(console.LastError(), QStringLiteral("a\r\rb\r\nc"));

  EXPECT_EQ(MessageDlg(QStringLiteral("Delete?"), mtConfirmation, mbYes | mbNo), mrNo);
  EXPECT_EQ(written.last(), QStringLiteral("Confirm: Delete?\n"));
  EXPECT_EQ(MessageDlg(QStringLiteral("Broken"), mtError, mbOK), mrOk);
  EXPECT_EQ(console.Errors(), 3);
  ShowMessage(QStringLiteral("Done"));
  EXPECT_EQ(written.last(), QStringLiteral("Quarnel: Done\n"));

  QString value = QStringLiteral("kept");
  EXPECT_FALSE(InputQuery(QStringLiteral("Name"), QStringLiteral("Enter:"), value));
  EXPECT_EQ(value, QStringLiteral("kept"));
  TFileDialogRequest open;
  open.Title = QStringLiteral("Open report");
  EXPECT_FALSE(UiService().OpenFileDialog(open));
  EXPECT_EQ(written.last(), QStringLiteral("Open report: no window can be shown; cancelled\n"));
  TColor color = 5;
  EXPECT_FALSE(UiService().ColorDialog(color, false));
  EXPECT_EQ(color, 5);
  EXPECT_EQ(console.Errors(), 3);
  Application().SetTitle(QString());
}

// The production service, answered by clicks on the real dialogs.

QPushButton* ButtonWithText(QMessageBox* box, const QString& text) {
  for (QAbstractButton* button : box->buttons()) {
    if (button->text() == text) return qobject_cast<QPushButton*>(button);
  }
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

TEST(QtUiService, MessageBoxButtonsAndResults) {
  QtUiService service;
  test::WhenModal<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Подтверждение"));
    EXPECT_EQ(box->text(), QStringLiteral("Удалить страницу?"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    ASSERT_EQ(box->buttons().size(), 3);
    EXPECT_EQ(box->defaultButton(), ButtonWithText(box, QStringLiteral("Нет")));
    QTest::mouseClick(ButtonWithText(box, QStringLiteral("Да")), Qt::LeftButton);
  });
  EXPECT_EQ(service.MessageBox(QStringLiteral("Удалить страницу?"), QStringLiteral("Подтверждение"),
                               MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2),
            IDYES);

  struct Row {
    const char* name;
    int flags;
    int escape;
  };
  const Row rows[] = {
      {"OK alone", MB_OK | MB_ICONERROR, IDOK},
      {"OK and Cancel", MB_OKCANCEL, IDCANCEL},
      {"Retry and Cancel", MB_RETRYCANCEL | MB_ICONWARNING, IDCANCEL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::WhenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(service.MessageBox(QStringLiteral("x"), QStringLiteral("y"), row.flags), row.escape);
  }
}

// The parts of a message, which the system separates with CR or CR LF, show on lines of their
// own in both kinds of box instead of running together.
TEST(QtUiService, MessagePartsKeepTheirLines) {
  QtUiService service;
  const QString parts =
      QStringLiteral("Ошибка в выражении\rPV\r\nДокумент: Объект: Query1\r\r'30.12.1899 13:45:30'");
  const QString shown =
      QStringLiteral("Ошибка в выражении\nPV\nДокумент: Объект: Query1\n\n'30.12.1899 13:45:30'");
  QString boxText, dlgText;
  test::WhenModal<QMessageBox>([&](QMessageBox* box) {
    boxText = box->text();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  service.MessageBox(parts, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
  EXPECT_EQ(boxText, shown);
  test::WhenModal<QMessageBox>([&](QMessageBox* box) {
    dlgText = box->text();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  service.MessageDlg(parts, mtError, mbOK);
  EXPECT_EQ(dlgText, shown);
}

TEST(QtUiService, MessageDlgButtonsAndResults) {
  QtUiService service;
  test::WhenModal<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirm"));
    EXPECT_EQ(box->defaultButton(), ButtonWithText(box, QStringLiteral("&Yes")));
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_EQ(service.MessageDlg(QStringLiteral("Save changes to x?"), mtConfirmation,
                               mbYes | mbNo | mbCancel),
            mrCancel);
  test::WhenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(service.MessageDlg(QStringLiteral("Modify?"), mtConfirmation, mbYes | mbNo), mrNo);
  test::WhenModal<QMessageBox>([](QMessageBox* box) {
    QTest::mouseClick(ButtonWithText(box, QStringLiteral("&All")), Qt::LeftButton);
  });
  EXPECT_EQ(service.MessageDlg(QStringLiteral("Which?"), mtWarning, mbYes | mbAll), mrAll);
}

TEST(QtUiService, InputQueryAndFileDialog) {
  QtUiService service;
  test::WhenModal<QInputDialog>([](QInputDialog* dialog) {
    EXPECT_EQ(dialog->labelText(), QStringLiteral("Имя:"));
    EXPECT_EQ(dialog->textValue(), QStringLiteral("old"));
    dialog->setTextValue(QStringLiteral("новое"));
    dialog->accept();
  });
  QString value = QStringLiteral("old");
  ASSERT_TRUE(service.InputQuery(QStringLiteral("Ввод"), QStringLiteral("Имя:"), value));
  EXPECT_EQ(value, QStringLiteral("новое"));
  test::WhenModal<QInputDialog>([](QInputDialog* dialog) { dialog->reject(); });
  EXPECT_FALSE(service.InputQuery(QString(), QString(), value));
  EXPECT_EQ(value, QStringLiteral("новое"));

  const QString folder = test::scratchDir();
  QFile(QDir(folder).filePath(QStringLiteral("a.jqd"))).open(QIODevice::WriteOnly);
  TFileDialogRequest request;
  request.Filter = QStringLiteral("Форма (*.jqf)|*.jqf|Словарь|*.jqd");
  request.FilterIndex = 2;
  request.InitialDir = folder;
  request.Options |= ofFileMustExist;
  test::WhenModal<QFileDialog>([](QFileDialog* dialog) {
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{QStringLiteral("Форма (*.jqf)"), QStringLiteral("Словарь (*.jqd)")}));
    EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("Словарь (*.jqd)"));
    dialog->selectFile(QStringLiteral("a.jqd"));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides its accept()
  });
  ASSERT_TRUE(service.OpenFileDialog(request));
  EXPECT_EQ(request.FileName, QDir(folder).filePath(QStringLiteral("a.jqd")));
  EXPECT_EQ(request.FilterIndex, 2);
}

TEST(QtUiService, FontAndColourDialogs) {
  QtUiService service;
  TFontData font;
  font.Name = QStringLiteral("Arial");
  font.Height = -13;  // 10 points at 96 pixels per inch
  font.Color = clRed;
  test::WhenModal<QFontDialog>([](QFontDialog* dialog) {
    EXPECT_EQ(dialog->currentFont().pointSize(), 10);
    QFont chosen(QStringLiteral("Liberation Mono"), 12);
    chosen.setBold(true);
    dialog->setCurrentFont(chosen);
    dialog->accept();
  });
  ASSERT_TRUE(service.FontDialog(font));
  EXPECT_EQ(font.Name, QStringLiteral("Liberation Mono"));
  EXPECT_EQ(font.Height, -16);
  EXPECT_EQ(font.Style, fsBold);
  EXPECT_EQ(font.Color, clRed);

  TColor color = clBtnFace;
  test::WhenModal<QColorDialog>([](QColorDialog* dialog) {
    EXPECT_EQ(dialog->currentColor(), ColorToQColor(clBtnFace));
    dialog->setCurrentColor(QColor(0, 0, 255));
    dialog->accept();
  });
  ASSERT_TRUE(service.ColorDialog(color, true));
  EXPECT_EQ(color, clBlue);
}

// OK without a change keeps the font as it was: the dialog preselects the style the font has,
// also for faces whose upright style has a name of its own ("Book", "Roman"), and a face this
// machine lacks keeps its name.
TEST(QtUiService, FontDialogClosedWithoutChangeKeepsTheFont) {
  // The face whose upright style is "Roman", where the machine has it.
  for (const char* file : {"/usr/share/fonts/opentype/urw-base35/C059-Roman.otf",
                           "/usr/share/fonts/opentype/urw-base35/C059-Italic.otf"})
    if (QFile::exists(QLatin1String(file))) QFontDatabase::addApplicationFont(QLatin1String(file));
  const struct {
    const char* name;
    const char* face;
    int style;
  } rows[] = {{"upright Book", "DejaVu Sans", 0},
              {"bold", "DejaVu Sans", fsBold},
              {"upright Regular", "Liberation Serif", 0},
              {"bold italic underlined", "Liberation Serif", fsBold | fsItalic | fsUnderline},
              {"a face the machine lacks", "Arial", 0},
              {"upright Roman", "C059", 0},
              {"italic", "C059", fsItalic}};
  QtUiService service;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (QLatin1String(row.face) == QLatin1String("C059") &&
        !QFontDatabase::families().contains(QStringLiteral("C059")))
      continue;
    TFontData font;
    font.Name = QString::fromLatin1(row.face);
    font.Height = -16;
    font.Style = TFontStyles(row.style);
    bool shownItalic = false;
    test::WhenModal<QFontDialog>([&](QFontDialog* dialog) {
      shownItalic = dialog->currentFont().italic();
      dialog->accept();
    });
    ASSERT_TRUE(service.FontDialog(font));
    EXPECT_EQ(shownItalic, (row.style & fsItalic) != 0);
    EXPECT_EQ(font.Name, QString::fromLatin1(row.face));
    EXPECT_EQ(font.Height, -16);
    EXPECT_EQ(int(font.Style), row.style);
  }
  // A system colour stays one.
  TColor color = clBtnFace;
  test::WhenModal<QColorDialog>([](QColorDialog* dialog) { dialog->accept(); });
  ASSERT_TRUE(service.ColorDialog(color, true));
  EXPECT_EQ(color, clBtnFace);
}

// The name question answers in Russian: its buttons are the system's own.
TEST(QtUiService, InputQueryButtonsSpeakRussian) {
  QtUiService service;
  QStringList texts;
  test::WhenModal<QInputDialog>([&](QInputDialog* dialog) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) texts << button->text();
    dialog->reject();
  });
  QString value;
  EXPECT_FALSE(service.InputQuery(QStringLiteral("Новый отчет"), QStringLiteral("Имя:"), value));
  texts.sort();
  EXPECT_EQ(texts, (QStringList{QStringLiteral("ОК"), QStringLiteral("Отмена")}));
}

// The desktop's opener that finds no program for a page is told apart from one that started it.
TEST(QtUiService, OpenerWithoutAProgramFails) {
  const QString folder = test::scratchDir();
  QFile page(folder + QStringLiteral("/page.html"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html/>");
  page.close();
  // A desktop with no program for web pages: no desktop, no browser, no handlers.
  test::ScopedEnv path("PATH", "/usr/bin:/bin");
  test::ScopedEnv data("XDG_DATA_DIRS", (folder + QStringLiteral("/none")).toLocal8Bit());
  test::ScopedEnv home("XDG_DATA_HOME", (folder + QStringLiteral("/none")).toLocal8Bit());
  test::ScopedEnv config("XDG_CONFIG_HOME", (folder + QStringLiteral("/none")).toLocal8Bit());
  test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", QByteArray());
  test::ScopedEnv browser("BROWSER", QByteArray());
  test::ScopedEnv display("DISPLAY", QByteArray());
  test::ScopedEnv wayland("WAYLAND_DISPLAY", QByteArray());
  // The opener keeps none of the program's standard streams: whoever reads the program's
  // output sees its end when the program ends.
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  const int savedOut = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0),
            savedErr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  ::dup2(pipe[1], STDOUT_FILENO);
  ::dup2(pipe[1], STDERR_FILENO);
  ::close(pipe[1]);
  QtUiService service;
  const bool opened = service.OpenWithDesktop(page.fileName());
  ::dup2(savedOut, STDOUT_FILENO);
  ::dup2(savedErr, STDERR_FILENO);
  ::close(savedOut);
  ::close(savedErr);
  EXPECT_FALSE(opened);
  // Whatever was written meanwhile is read; the end must come within seconds (the opener's
  // shell stays ten).
  bool ended = false;
  QElapsedTimer clock;
  clock.start();
  for (pollfd end{pipe[0], POLLIN, 0}; !ended && clock.elapsed() < 5000;) {
    char text[256];
    if (::poll(&end, 1, int(5000 - clock.elapsed())) != 1) break;
    ended = ::read(pipe[0], text, sizeof text) <= 0;
  }
  ::close(pipe[0]);
  EXPECT_TRUE(ended) << "the opener still holds the program's output";
}

TEST(QtUiService, PageSetupKeepsMarginsAndPaper) {
  QtUiService service;
  TPageSetupRequest page;
  page.Printer.PaperSize = 9;  // A4
  page.Printer.Orientation = 2;
  page.MarginLeft = 1000;
  page.MarginTop = 1500;
  page.MarginRight = 2000;
  page.MarginBottom = 2550;
  test::WhenModal<QPageSetupDialog>([](QPageSetupDialog* dialog) { dialog->accept(); });
  ASSERT_TRUE(service.PageSetupDialog(page));
  EXPECT_EQ(page.Printer.PaperSize, 9);
  EXPECT_EQ(page.Printer.Orientation, 2);
  EXPECT_EQ(page.Printer.PaperWidth, 2100);
  EXPECT_EQ(page.Printer.PaperHeight, 2970);
  EXPECT_EQ(page.MarginLeft, 1000);
  EXPECT_EQ(page.MarginTop, 1500);
  EXPECT_EQ(page.MarginRight, 2000);
  EXPECT_EQ(page.MarginBottom, 2550);
  test::WhenModal<QPageSetupDialog>([](QPageSetupDialog* dialog) { dialog->reject(); });
  EXPECT_FALSE(service.PageSetupDialog(page));
}

TEST(QtUiService, ClassicFiltersBecomeQtNameFilters) {
  struct Row {
    const char* filter;
    QStringList expected;
  };
  const Row rows[] = {
      {"Файл отчета (*.jqp)|*.jqp", {QStringLiteral("Файл отчета (*.jqp)")}},
      {"Text|*.txt;*.csv|All|*.*",
       {QStringLiteral("Text (*.txt *.csv)"), QStringLiteral("All (*.*)")}},
      {"Trailing|*.x|", {QStringLiteral("Trailing (*.x)")}},
      {"Name only|", {}},
      {"", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.filter);
    EXPECT_EQ(QtNameFilters(QString::fromUtf8(row.filter)), row.expected);
  }
}

QPushButton* DialogButton(QDialog* dialog, const QString& text) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

TEST(QtUiService, FolderDialogFollowsItsOwner) {
  QtUiService service;
  const QString folder = test::scratchDir();
  TFolderDialogRequest request;
  request.Caption = QStringLiteral("Choose a folder");
  request.Folder = folder;
  request.ShowHelp = true;
  QStringList seen;
  int initialized = 0;
  int helped = 0;
  bool okAllowed = false;
  request.OnInitialized = [&] { ++initialized; };
  request.OnSelChanged = [&](const QString& path) {
    seen << path;
    return okAllowed;
  };
  request.OnHelp = [&] { ++helped; };
  test::WhenModal<QDialog>([&](QDialog* dialog) {
    QPushButton* ok = DialogButton(dialog, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());  // the owner refused the selection
    QTest::mouseClick(DialogButton(dialog, QStringLiteral("&Справка")), Qt::LeftButton);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  EXPECT_FALSE(service.FolderDialog(request));
  EXPECT_EQ(initialized, 1);
  EXPECT_EQ(helped, 1);
  EXPECT_EQ(seen, QStringList{folder});

  okAllowed = true;
  request.ShowHelp = false;
  test::WhenModal<QDialog>([&](QDialog* dialog) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      EXPECT_NE(button->text(), QStringLiteral("&Справка"));
    }
    QPushButton* ok = DialogButton(dialog, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  request.Folder = folder;
  EXPECT_TRUE(service.FolderDialog(request));
  EXPECT_EQ(request.Folder, folder);
}

// A service that only knows the plain folder question still answers the folder dialog.
TEST(UiService, FolderDialogFallsBackOnTheFolderQuestion) {
  TScriptedUiService scripted;
  TFolderDialogRequest request;
  request.Caption = QStringLiteral("Where");
  request.OnSelChanged = [](const QString& path) { return path == QStringLiteral("/good"); };
  scripted.Queue(TUiAnswer::Folder(QStringLiteral("/bad")));
  EXPECT_FALSE(scripted.TUiService::FolderDialog(request));
  scripted.Queue(TUiAnswer::Folder(QStringLiteral("/good")));
  EXPECT_TRUE(scripted.TUiService::FolderDialog(request));
  EXPECT_EQ(request.Folder, QStringLiteral("/good"));
  ASSERT_EQ(scripted.Calls().size(), 2u);
  EXPECT_EQ(scripted.Calls()[0].Kind, ucBrowseForFolder);
  EXPECT_EQ(scripted.Calls()[0].Caption, QStringLiteral("Where"));
}

}  // namespace
}  // namespace quarnel
