// The value provider and the report commands as memos and scripts see them during a build, the
// build's error message, multiple reports and the progress window.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "engine/build/value_provider.h"
#include "engine/script/parser.h"
#include "engine/views/display_format.h"
#include "engine/tests/build/build/build_test_support.h"
#include "platform/rtl/formatting.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

class ValuesBuild : public BuildTest {
 protected:
  // One data band of `records` records holding one memo with `text`.
  TjqMemoView* OneMemo(const QString& text, int records = 1) {
    TjqPage* page = AddPage();
    band = AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18,
                   QString::number(records));
    return AddMemo(page, QStringLiteral("M"), 20, 100, 600, 18, text);
  }
  QStringList Build() {
    EXPECT_TRUE(report->PrepareReport());
    return Texts(Decode(), QStringLiteral("M"));
  }
  QString LastMessage() const {
    for (auto it = ui.Calls().rbegin(); it != ui.Calls().rend(); ++it)
      if (it->Kind == ucMessageBox) return it->Text;
    return QString();
  }
  // Builds the report straight from the row and then the general way (a report handler for
  // names, which is asked first, sends every name that way): both give the expected texts of
  // each named memo and the same saved bytes.
  void ExpectStraightAsGeneral(const std::vector<std::pair<QString, QStringList>>& expected,
                               const QString& fileName) {
    QByteArray saved[2];
    for (const bool general : {false, true}) {
      SCOPED_TRACE(general ? "the general way" : "straight from the row");
      if (general) report->OnGetValue = [](const QString&, Variant&) {};
      report->PreparedPages->Clear();
      ASSERT_TRUE(report->PrepareReport()) << LastMessage().toStdString();
      const std::vector<Printed> items = Decode();
      for (const auto& [name, texts] : expected)
        EXPECT_EQ(Texts(items, name), texts) << name.toStdString();
      const QString file = QDir(scratchDir()).filePath(fileName);
      report->SavePreparedReport(file);
      QFile bytes(file);
      ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
      saved[general] = bytes.readAll();
    }
    EXPECT_GT(saved[0].size(), 0);
    EXPECT_TRUE(saved[0] == saved[1]);
  }

  TjqBandView* band = nullptr;
};

TEST_F(ValuesBuild, SystemVariablesAndLookupOrder) {
  report->InfoName = QStringLiteral("Отчёт");
  report->InfoAuthor = QStringLiteral("Автор");
  report->InfoVersionMajor = QStringLiteral("2");
  struct Row {
    const char* name;
    const char* text;
    const char* expected;
  } rows[] = {
      {"page", "[PAGE#]", "1"},
      {"line", "[LINE#]/[LINETHROUGH#]", "1/1"},
      {"current record", "[CURRENT#]", "1"},
      {"report info", "[REPORTNAME] [REPORTAUTOR] [VMAJOR]", "Отчёт Автор 2"},
      {"total pages in one pass", "[TOTALPAGES]", "0"},
      {"cury while printing", "[CURY]", "20"},
      {"page width", "[PAGEWIDTH]", nullptr},
      {"final pass", "[FINALPASS]", "True"},
      {"named constant", "[clRed]", "255"},
      {"object property", "[MasterData1.Height]", "18"},
      {"value of the last group", "[1 + 2] [VALUE]", "3 3"},
      {"expression of names", "[PAGE# * 10 + LINE#]", "11"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    report->Pages->Clear();
    OneMemo(QString::fromUtf8(row.text));
    const QStringList texts = Build();
    ASSERT_EQ(texts.size(), 1);
    if (row.expected)
      EXPECT_EQ(texts[0], QString::fromUtf8(row.expected));
    else
      EXPECT_EQ(texts[0], QString::number(report->Pages->Pages(0)->RightMargin()));
  }
}

TEST_F(ValuesBuild, EventAndDictionaryComeBeforeSystemVariables) {
  report->Dictionary->Variables.SetVariable(QStringLiteral(" Группа"), QString());
  report->Dictionary->Variables.SetVariable(QStringLiteral("DATE"), QStringLiteral("'словарь'"));
  report->OnGetValue = [](const QString& name, Variant& value) {
    if (name == QStringLiteral("PAGE#")) value = QStringLiteral("событие");
  };
  OneMemo(QStringLiteral("[PAGE#] [DATE]"));
  EXPECT_EQ(Build(), QStringList{QStringLiteral("событие словарь")});
}

TEST_F(ValuesBuild, DateAndTimeAreTakenOnceWhenTheBuildStarts) {
  OneMemo(QStringLiteral("[DATE #dyyyy-mm-dd]"), 2);
  const QStringList texts = Build();
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(texts[0], FormatDateTime(QStringLiteral("yyyy-mm-dd"), jqBuildDate));
  EXPECT_EQ(texts[0], texts[1]);
}

TEST_F(ValuesBuild, ArraysCountersAndCommands) {
  TjqMemoView* memo = OneMemo(QStringLiteral("[A[LINE#]] [Counter] [Arr_A_x]"), 3);
  band->Script.SetText(
      QStringLiteral("begin SetArray(A, [LINE#], [LINE#] * 5); SetArray(A, 'x', 7); "
                     "Counter := 0; Inc(Counter); Inc(Counter); Dec(Counter) end"));
  (void)memo;
  EXPECT_EQ(Build(), (QStringList{"5 1 7", "10 1 7", "15 1 7"}));
}

TEST_F(ValuesBuild, StopReportEndsTheBuildAtTheNextBand) {
  OneMemo(QStringLiteral("[LINE#]"), 10);
  band->Script.SetText(QStringLiteral("if [LINE#] = 4 then StopReport"));
  // The band that asked to stop is not printed; the pages built so far stay.
  EXPECT_EQ(Build(), (QStringList{"1", "2", "3"}));
}

TEST_F(ValuesBuild, ShowBandShowsANamedBandFromAScript) {
  TjqMemoView* memo = OneMemo(QStringLiteral("[LINE#]"), 2);
  (void)memo;
  TjqPage* page = report->Pages->Pages(0);
  AddBand(page, btChild, QStringLiteral("Extra"), 300, 10);
  AddMemo(page, QStringLiteral("E"), 20, 300, 100, 10, QStringLiteral("extra"));
  band->Script.SetText(QStringLiteral("ShowBand(Extra)"));
  ASSERT_TRUE(report->PrepareReport());
  QStringList order;
  for (const Printed& p : Decode()) order << p.name + QLatin1Char(':') + p.text;
  EXPECT_EQ(order, (QStringList{"E:extra", "M:1", "E:extra", "M:2"}));
}

TEST_F(ValuesBuild, UndefinedNameFailsTheBuildWithOneMessage) {
  struct Row {
    const char* name;
    bool showProgress;
  } rows[] = {{"without window", false}, {"with window", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    report->Pages->Clear();
    OneMemo(QStringLiteral("[NOSUCHNAME]"), 3);
    report->ShowProgress = row.showProgress;
    const int before = int(ui.Calls().size());
    EXPECT_FALSE(report->PrepareReport());
    EXPECT_EQ(int(ui.Calls().size()), before + 1);
    const QString message = LastMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Возникла ошибка при обработке выражения")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Документ: Report1"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Объект: M"))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("Переменная не определена: \"NOSUCHNAME\"")))
        << message.toStdString();
    EXPECT_EQ(report->PreparedPages->Count(), 0);
    EXPECT_EQ(jqDocMode, 0);
    ASSERT_NE(report->FindObject(QStringLiteral("M")), nullptr);
  }
}

// The box's «Объект:» names whose script failed: the page for its own script, the band whose
// script fails after it showed another band; SHOWBAND where it cannot work is refused in words
// that say why.
TEST_F(ValuesBuild, AFailingScriptIsNamedByItsOwner) {
  const struct {
    const char* name;
    const char* pageScript;
    const char* bandScript;
    const char* object;
    const char* says;
  } rows[] = {
      {"the page's script", "x := 1 + 'a'", "", "Page1", ""},
      {"SHOWBAND in the page's script", "ShowBand(Extra)", "", "Page1",
       "Бэнд Extra нельзя показать командой SHOWBAND из сценария страницы Page1: страница "
       "отчета еще не начата."},
      {"a band's script after SHOWBAND", "", "begin ShowBand(Extra); x := 1 + 'a' end",
       "MasterData1", ""},
      {"SHOWBAND of the band itself", "", "ShowBand(MasterData1)", "MasterData1",
       "Бэнды показывают друг друга командой SHOWBAND по кругу: MasterData1 → MasterData1."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    report->Pages->Clear();
    OneMemo(QStringLiteral("[LINE#]"), 2);
    TjqPage* page = report->Pages->Pages(0);
    page->Name = QStringLiteral("Page1");
    AddBand(page, btChild, QStringLiteral("Extra"), 300, 10);
    AddMemo(page, QStringLiteral("E"), 20, 300, 100, 10, QStringLiteral("extra"));
    page->Script.SetText(QString::fromUtf8(row.pageScript));
    band->Script.SetText(QString::fromUtf8(row.bandScript));
    const int before = MessageBoxes();
    EXPECT_FALSE(report->PrepareReport());
    ASSERT_EQ(MessageBoxes(), before + 1);
    const QString message = LastMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("\rОбъект: %1\r").arg(QString::fromUtf8(row.object))))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(row.says))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("List index"))) << message.toStdString();
  }
}

TEST_F(ValuesBuild, ScriptErrorOfABandFailsAndRestoresTheReport) {
  OneMemo(QStringLiteral("[LINE#]"), 3);
  band->Script.SetText(QStringLiteral("x := 1 + 'a'"));
  EXPECT_FALSE(report->PrepareReport());
  EXPECT_EQ(MessageBoxes(), 1);
  EXPECT_EQ(report->PreparedPages->Count(), 0);
  // The report's data set is closed and the design read back.
  EXPECT_NE(report->FindObject(QStringLiteral("MasterData1")), nullptr);
  // A second build of the same report works again.
  band = dynamic_cast<TjqBandView*>(report->FindObject(QStringLiteral("MasterData1")));
  ASSERT_NE(band, nullptr);
  band->Script.Clear();
  EXPECT_EQ(Build(), (QStringList{"1", "2", "3"}));
}

// A script that names a variable or an object in Cyrillic stops the build with one Russian
// message naming the name and the object, wherever the script stands; it never runs without it.
TEST_F(ValuesBuild, AScriptNameNotInLatinLettersStopsTheBuildNamingIt) {
  struct Row {
    const char* where;
    const char* script;
    const char* name;    // as the message quotes it
    const char* object;  // whose script it is
  } rows[] = {
      {"memo", "Сумма := 1", "Сумма", "M"},
      {"band", "if [LINE#] > 1 then x := Итог + 1", "Итог", "MasterData1"},
      {"page", "Мемо1.Visible := False", "Мемо1.Visible", "Page1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    report->Pages->Clear();
    TjqMemoView* memo = OneMemo(QStringLiteral("[LINE#]"), 3);
    TStrings& script = row.where == std::string("memo")   ? memo->Script
                       : row.where == std::string("band") ? band->Script
                                                          : report->Pages->Pages(0)->Script;
    script.SetText(QString::fromUtf8(row.script));
    const int before = MessageBoxes();
    EXPECT_FALSE(report->PrepareReport());
    EXPECT_EQ(MessageBoxes(), before + 1);
    const QString message = LastMessage();
    EXPECT_TRUE(
        message.contains(QStringLiteral("Скрипт объекта «%1»: имя «%2» в скрипте "
                                        "недопустимо: имена в скриптах пишутся "
                                        "латинскими буквами")
                             .arg(QString::fromUtf8(row.object), QString::fromUtf8(row.name))))
        << message.toStdString();
    EXPECT_EQ(report->PreparedPages->Count(), 0);
  }
}

TEST_F(ValuesBuild, MultipleReportBuildsEveryPagePerRecord) {
  OneMemo(QStringLiteral("[LINE#] of [Q.product_id]"), 1);
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
           QStringLiteral("SELECT product_id FROM products WHERE product_id <= 3 ORDER BY 1"));
  report->ReportType = rtMultiple;
  report->SetDataset(dynamic_cast<TjqDataset*>(owner.FindComponent(QStringLiteral("DS"))));
  EXPECT_EQ(Build(), (QStringList{"1 of 1", "1 of 2", "1 of 3"}));
  EXPECT_EQ(report->PreparedPages->Count(), 3);
}

TEST_F(ValuesBuild, ProgressWindowRunsTheBuildAndCancelStopsIt) {
  ASSERT_NE(jqProgress(), nullptr);
  OneMemo(QStringLiteral("[LINE#]"), 5000);
  report->ShowProgress = true;
  report->Title = QStringLiteral("Список");
  QString caption;
  report->OnBeginBand = [&](TjqBand*) {
    caption = jqProgress()->Caption();
    EXPECT_TRUE(jqProgress()->isVisible());
  };
  EXPECT_TRUE(report->PrepareReport());
  EXPECT_EQ(caption, QStringLiteral("Подготовка отчета - Список"));
  EXPECT_FALSE(jqProgress()->isVisible());
  const int fullPages = report->PreparedPages->Count();
  ASSERT_GT(fullPages, 3);

  int bands = 0;
  report->OnBeginBand = [&](TjqBand*) {
    if (++bands == 100) jqProgress()->Button1->click();
  };
  EXPECT_FALSE(report->PrepareReport());
  EXPECT_TRUE(report->StopRequested);
  // The pages built before the cancel remain.
  EXPECT_GT(report->PreparedPages->Count(), 0);
  EXPECT_LT(report->PreparedPages->Count(), fullPages);
  EXPECT_EQ(MessageBoxes(), 0);
}

TEST_F(ValuesBuild, TwoPassProgressLabelShowsTheTotal) {
  OneMemo(QStringLiteral("[LINE#]"), 200);
  report->ShowProgress = true;
  report->BuildInTwoPasses = true;
  QStringList labels;
  report->OnEndBand = [&](TjqBand*) {
    const QString text = jqProgress()->Label1->text();
    if (labels.isEmpty() || labels.last() != text) labels << text;
  };
  ASSERT_TRUE(report->PrepareReport());
  const int pages = report->PreparedPages->Count();
  ASSERT_GT(pages, 1);
  EXPECT_TRUE(labels.contains(QStringLiteral("Выполняется 1-й проход:  1")));
  EXPECT_TRUE(labels.contains(QStringLiteral("Формируется страница:  2 из %1").arg(pages)))
      << labels.join(u';').toStdString();
}

TEST_F(ValuesBuild, IncOfAnUndefinedNameRaisesTheUndefinedError) {
  OneMemo(QStringLiteral("[LINE#]"));
  band->Script.SetText(QStringLiteral("Inc(Counter)"));
  EXPECT_FALSE(report->PrepareReport());
  EXPECT_EQ(MessageBoxes(), 1);
  EXPECT_TRUE(LastMessage().endsWith(QStringLiteral("Переменная не определена: \"COUNTER\"")))
      << LastMessage().toStdString();
}

TEST_F(ValuesBuild, ChainedBandWithoutDataSetPrintsWithEveryRecord) {
  OneMemo(QStringLiteral("a[LINE#]"), 3);
  TjqPage* page = report->Pages->Pages(0);
  AddBand(page, btMasterData, QStringLiteral("MasterData2"), 200, 12);
  AddMemo(page, QStringLiteral("B"), 40, 200, 100, 12, QStringLiteral("b[LINE#]"));
  ASSERT_TRUE(report->PrepareReport());
  QStringList order;
  for (const Printed& p : Decode()) order << p.text + QLatin1Char('@') + QString::number(p.top);
  EXPECT_EQ(order, (QStringList{"a1@20", "b1@38", "a2@50", "b2@68", "a3@80", "b3@98"}));
}

// A report whose memo, dictionary or script is 10,000 or 1,000,000 levels deep fails its build
// with the build's message, or builds, never with a stack overflow or a hang.
TEST_F(ValuesBuild, DeepTextsOfAReportFailTheBuildWithAMessage) {
  using Self = std::remove_reference_t<decltype(*this)>;
  const QString tooDeep = QStringLiteral(
      "Выражение вложено слишком глубоко: упростите его или проверьте, не ссылаются ли "
      "переменные и объекты друг на друга.");
  struct Case {
    const char* name;
    void (*make)(Self& t, int levels);
    int levels;
    QString message;  // the end of the build's message
  } cases[] = {
      {"brackets in a memo", [](Self& t, int n) { t.OneMemo(NestedText("[", "1", "]", n)); }, 10000,
       tooDeep},
      // Two million bytes of text fit the report's copy as several stream strings; the
      // parser then refuses the depth.
      {"brackets in a memo", [](Self& t, int n) { t.OneMemo(NestedText("[", "1", "]", n)); },
       1000000, tooDeep},
      {"functions in a memo",
       [](Self& t, int n) { t.OneMemo("[" + NestedText("STR(", "1", ")", n) + "]"); }, 10000,
       tooDeep},
      {"dictionary variables naming the next",
       [](Self& t, int n) {
         TjqVariables& variables = t.report->Dictionary->Variables;
         variables.SetVariable(QStringLiteral(" Deep"), QString());
         for (int i = 0; i < n; ++i)
           variables.SetVariable("V" + QString::number(i), "V" + QString::number(i + 1) + " + 1");
         variables.SetVariable("V" + QString::number(n), "0");
         t.OneMemo(QStringLiteral("[V0]"));
       },
       10000, tooDeep},
      // A script line of 100,006 bytes fits the report's copy of itself as several stream
      // strings: ten thousand nested blocks run.
      {"script blocks",
       [](Self& t, int n) {
         t.OneMemo(QStringLiteral("[LINE#]"));
         t.band->Script.SetText(NestedText("begin ", "a := 1", " end", n));
       },
       10000, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.levels));
    report->Pages->Clear();
    report->Dictionary->Clear();
    c.make(*this, c.levels);
    const int before = MessageBoxes();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(report->PrepareReport()) << LastMessage().right(200).toStdString();
      EXPECT_EQ(MessageBoxes(), before);
      continue;
    }
    EXPECT_FALSE(report->PrepareReport());
    EXPECT_EQ(MessageBoxes(), before + 1);
    EXPECT_TRUE(LastMessage().endsWith(c.message)) << LastMessage().right(200).toStdString();
  }
}

// A group that names a text or integer field takes its text straight from the row. It gives
// what the general way gives (a report handler for names, which is asked first, sends every
// name that way) for texts absent, empty, blank, spaced, Cyrillic, mixed with other letters and
// beyond the basic plane, and integers absent, zero, negative and beyond 32 bits, hides zeros
// where the memo says so and leaves the value for [VALUE]; texts with a zero byte, a leading
// byte-order mark, a bad byte and more letters than the column declares read as the data set
// reads them. The texts read back from the pages as the table holds them.
TEST_F(ValuesBuild, FieldsGoStraightToTheirTextAsTheGeneralWayGivesIt) {
  dbFile = QDir(scratchDir()).filePath(QStringLiteral("kinds.db"));
  CreateDatabaseFromScript(
      dbFile, QStringLiteral("CREATE TABLE kinds (k INTEGER, t VARCHAR(20), n INTEGER, b BIGINT);"
                             "INSERT INTO kinds VALUES (1, NULL, NULL, NULL), (2, '', 0, 0),"
                             "(3, '   ', -7, -5000000000), (4, ' a b ', 12, 5000000000),"
                             "(5, 'Ёлка', 2147483647, -1), (6, 'Ёлка и ель№5 ёж€', 1, 2),"
                             "(7, 'ёж😀', 3, 4), (8, CAST(X'610062' AS TEXT), 5, 6),"
                             "(9, CAST(X'EFBBBF6162' AS TEXT), 7, 8),"
                             "(10, CAST(X'D0AFFF62' AS TEXT), 9, 10),"
                             "(11, 'абвгдеёжзийклмнопрстуфхцч', 11, 12),"
                             // Runs of two-byte letters broken, four letters in, by the
                             // units just outside them, and their first and last letters.
                             "(12, 'ж' || char(127) || 'жжжжж', 13, 14),"
                             "(13, 'ж€жж' || char(128, 2047) || 'жжж', 15, 16),"
                             "(14, 'жжж' || char(2048) || 'жжж😀жж', 17, 18),"
                             "(15, 'ЖЖЖЖЖЖЖЖa', 19, 20);"));
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
           QStringLiteral("SELECT t, n, b FROM kinds ORDER BY k"));
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("DS"));
  AddMemo(page, QStringLiteral("T"), 20, 100, 150, 18, QStringLiteral("[Q.t]"));
  AddMemo(page, QStringLiteral("N"), 170, 100, 100, 18, QStringLiteral("[Q.n]"));
  AddMemo(page, QStringLiteral("B"), 270, 100, 300, 18, QStringLiteral("<[Q.b]> [VALUE]"));
  AddMemo(page, QStringLiteral("H"), 570, 100, 100, 18, QStringLiteral("[Q.n]"))->Flags |=
      TjqMemoView::flHideZeros;
  const std::vector<std::pair<QString, QStringList>> expected = {
      {QStringLiteral("T"),
       {"", "", "", " a b ", "Ёлка", "Ёлка и ель№5 ёж€", "ёж😀", "a", "ab", "Я\uFFFDb",
        "абвгдеёжзийклмнопрстуфхцч", "ж\u007Fжжжжж", "ж€жж\u0080\u07FFжжж",
        "жжж\u0800жжж😀жж", "ЖЖЖЖЖЖЖЖa"}},
      {QStringLiteral("N"),
       {"0", "0", "-7", "12", "2147483647", "1", "3", "5", "7", "9", "11", "13", "15", "17",
        "19"}},
      {QStringLiteral("B"),
       {"<0> 0", "<0> 0", "<-5000000000> -5000000000", "<5000000000> 5000000000", "<-1> -1",
        "<2> 2", "<4> 4", "<6> 6", "<8> 8", "<10> 10", "<12> 12", "<14> 14", "<16> 16",
        "<18> 18", "<20> 20"}},
      {QStringLiteral("H"),
       {"", "", "-7", "12", "2147483647", "1", "3", "5", "7", "9", "11", "13", "15", "17",
        "19"}},
  };
  ExpectStraightAsGeneral(expected, QStringLiteral("kinds.jqp"));
}

// A field's text breaks into lines at each of its line breaks wherever it stands among the
// letters, and only there (tabs and the other units below a line break stay in the line), both
// straight from the row and the general way.
TEST_F(ValuesBuild, FieldTextsBreakIntoLinesAtTheirLineBreaksAlone) {
  dbFile = QDir(scratchDir()).filePath(QStringLiteral("breaks.db"));
  CreateDatabaseFromScript(
      dbFile, QStringLiteral("CREATE TABLE breaks (k INTEGER, t VARCHAR(30));"
                             "INSERT INTO breaks VALUES (1, char(10) || 'bcdefgh'),"
                             "(2, 'a' || char(13) || 'cdefgh'), (3, 'ab' || char(10) || 'defgh'),"
                             "(4, 'abc' || char(13) || 'efgh'), (5, 'abcd' || char(10) || 'fgh'),"
                             "(6, 'abcdefg' || char(13) || 'i'), (7, 'abcdefgh' || char(10)),"
                             "(8, 'a' || char(9, 11, 12) || 'b' || char(9, 2, 14, 15) || 'c'),"
                             "(9, 'ёжик' || char(9) || 'ёж' || char(13, 10) || 'ик'),"
                             "(10, 'ЖЖЖЖ' || char(2) || 'ЖЖЖЖЖЖЖ' || char(10) || 'Ж');"));
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
           QStringLiteral("SELECT t FROM breaks ORDER BY k"));
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("DS"));
  AddMemo(page, QStringLiteral("T"), 20, 100, 300, 18, QStringLiteral("[Q.t]"));
  const std::vector<std::pair<QString, QStringList>> expected = {
      {QStringLiteral("T"),
       {"\nbcdefgh", "a\ncdefgh", "ab\ndefgh", "abc\nefgh", "abcd\nfgh", "abcdefg\ni",
        "abcdefgh", "a\t\u000B\u000Cb\t\u0002\u000E\u000Fc", "ёжик\tёж\nик",
        "ЖЖЖЖ\u0002ЖЖЖЖЖЖЖ\nЖ"}},
  };
  ExpectStraightAsGeneral(expected, QStringLiteral("breaks.jqp"));
}

// Fields a report keeps in narrower whole-number kinds (16 bits signed and unsigned, 32 bits)
// over the table's 64-bit columns take their text straight from the row as the general way
// gives it, at the ends of their ranges and absent, and leave [VALUE] as the general way does.
TEST_F(ValuesBuild, NarrowWholeNumberFieldsGoStraightToTheirTextAsTheGeneralWayGivesIt) {
  dbFile = QDir(scratchDir()).filePath(QStringLiteral("narrow.db"));
  CreateDatabaseFromScript(
      dbFile, QStringLiteral("CREATE TABLE narrow (k INTEGER, s INTEGER, w INTEGER, i INTEGER);"
                             "INSERT INTO narrow VALUES (1, NULL, NULL, NULL), (2, 0, 0, 0),"
                             "(3, -32768, 65535, -2147483648), (4, 32767, 32768, 2147483647),"
                             "(5, -1, 1, -1);"));
  TQuery* query = AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
                           QStringLiteral("SELECT s, w, i FROM narrow ORDER BY k"));
  const auto keep = [query](TField* field, const char* name) {
    field->SetFieldName(QString::fromLatin1(name));
    field->SetDataSet(query);
  };
  keep(new TSmallintField(query), "s");
  keep(new TWordField(query), "w");
  keep(new TIntegerField(query), "i");
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("DS"));
  AddMemo(page, QStringLiteral("S"), 20, 100, 150, 18, QStringLiteral("[Q.s]"));
  AddMemo(page, QStringLiteral("W"), 170, 100, 100, 18, QStringLiteral("[Q.w]"));
  AddMemo(page, QStringLiteral("I"), 270, 100, 300, 18, QStringLiteral("<[Q.i]> [VALUE]"));
  const std::vector<std::pair<QString, QStringList>> expected = {
      {QStringLiteral("S"), {"0", "0", "-32768", "32767", "-1"}},
      {QStringLiteral("W"), {"0", "0", "65535", "32768", "1"}},
      {QStringLiteral("I"),
       {"<0> 0", "<0> 0", "<-2147483648> -2147483648", "<2147483647> 2147483647", "<-1> -1"}},
  };
  ExpectStraightAsGeneral(expected, QStringLiteral("narrow.jqp"));
}

// Every band gives the same pages and saved bytes whether its plain field memos go straight to
// the page or all of its memos take the general way; a memo that something reads or changes
// row by row (a script, [VALUE], a highlight, a format, stretching, a handler...) takes the
// general way in both builds, beside plain memos that go straight. The texts include ones whose
// bytes are not what a reader shows (a bad byte, a byte-order mark, a zero, more letters than
// the column holds) or not one line (a tab, a line break).
TEST_F(ValuesBuild, BandsOfFieldMemosGiveTheSamePagesWhateverReadsOrChangesThem) {
  dbFile = QDir(scratchDir()).filePath(QStringLiteral("rows.db"));
  CreateDatabaseFromScript(
      dbFile, QStringLiteral("CREATE TABLE rows (k INTEGER, t VARCHAR(30), n INTEGER);"
                             "INSERT INTO rows VALUES (1, 'Ёлка', 1), (2, 'Ёлка', 2),"
                             "(3, NULL, 3), (4, 'a' || char(13) || char(10) || 'b', 4),"
                             "(5, '   ', 0), (6, 'ёж😀', 5), (7, 'ёж😀', 5),"
                             "(8, 'абвгдеёжзийклмнопрстуфхцч', -6), (9, '', 7),"
                             "(10, CAST(X'D0AFFF62' AS TEXT), 8),"
                             "(11, CAST(X'EFBBBF6162' AS TEXT), 9),"
                             "(12, 'a' || char(9) || 'b', 10), (13, CAST(X'610062' AS TEXT), 11),"
                             "(14, 'абвгдеёжзийклмнопрстуфхцчшщъыьэюя', 12), (15, '№ 5 €', 13);"));
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
           QStringLiteral("SELECT t, n FROM rows ORDER BY k"));
  struct Memos {
    TjqPage* page;
    TjqBandView* band;
    TjqMemoView* t;
    TjqMemoView* n;
  };
  struct Row {
    const char* name;
    std::function<void(Memos&, TjqReport&)> setUp;
  };
  const Row rows[] = {
      {"plain", [](Memos&, TjqReport&) {}},
      {"a memo's own script",
       [](Memos& m, TjqReport&) {
         m.n->Script.SetText(QStringLiteral("if [Q.n] > 3 then N.Font.Size := 14"));
       }},
      {"the band's script changes a plain memo",
       [](Memos& m, TjqReport&) {
         m.band->Script.SetText(QStringLiteral("if [Q.n] = 3 then T.FillColor := 255"));
       }},
      {"the band's script swaps a memo's field for one of the same length",
       [](Memos& m, TjqReport&) {
         // The memo's new line must be read as its own, not taken for the line before it.
         m.band->Script.SetText(
             QStringLiteral("if [Q.n] < 3 then N.Memo := '[Q.t]' else N.Memo := '[Q.n]'"));
       }},
      {"a memo's script hides it",
       [](Memos& m, TjqReport&) {
         m.t->Script.SetText(QStringLiteral("T.Visible := [Q.n] <> 2"));
       }},
      {"[VALUE] after a field memo",
       [](Memos& m, TjqReport&) {
         AddMemo(m.page, QStringLiteral("V"), 400, 100, 100, 18, QStringLiteral("[VALUE]"));
       }},
      {"[VALUE] of the last row's text in the band after the list",
       [](Memos& m, TjqReport&) {
         m.n->Memo.SetText(QStringLiteral("[Q.t]"));
         AddBand(m.page, btMasterFooter, QStringLiteral("MasterFooter1"), 140, 18);
         AddMemo(m.page, QStringLiteral("F"), 20, 140, 150, 18, QStringLiteral("[VALUE]"));
       }},
      {"a script keeps [VALUE] for the rows after",
       [](Memos& m, TjqReport&) {
         // The first row's text, kept by a script, is shown on every row: what a script keeps
         // of a value stays as it was while the next rows' texts are read.
         m.n->Memo.SetText(QStringLiteral("[Q.t]"));
         jqVariables->SetVariable(QStringLiteral("Kept"), QStringLiteral("-"));
         AddMemo(m.page, QStringLiteral("P"), 400, 100, 150, 18, QStringLiteral("[Kept]"))
             ->Script.SetText(QStringLiteral("if Kept = '-' then Kept := [VALUE]"));
       }},
      {"a highlight",
       [](Memos& m, TjqReport&) { m.n->HighlightCondition = QStringLiteral("[Q.n] > 3"); }},
      {"a display format",
       [](Memos& m, TjqReport&) { m.n->Format = jqMakeFormat(fcNumber, 1, 2, ','); }},
      {"hidden zeros",
       [](Memos& m, TjqReport&) { m.n->Flags |= TjqMemoView::flHideZeros; }},
      {"a stretched memo in a stretched band",
       [](Memos& m, TjqReport&) {
         m.band->Flags |= bfStretched;
         m.t->Flags |= TjqMemoView::flStretched | TjqMemoView::flWordWrap;
         m.t->Width = 40;
       }},
      {"repeats suppressed",
       [](Memos& m, TjqReport&) { m.t->Flags |= TjqMemoView::flSuppress; }},
      {"a tag's expression", [](Memos& m, TjqReport&) { m.t->Tag = QStringLiteral("[Q.n]"); }},
      {"aligned to the band",
       [](Memos& m, TjqReport&) { m.n->BandAlign = baRight; }},
      {"text only", [](Memos& m, TjqReport&) { m.t->Flags |= TjqMemoView::flTextOnly; }},
      {"a before-print handler",
       [](Memos&, TjqReport& r) {
         r.OnBeforePrint = [](TStrings& lines, TjqView* view) {
           if (view->Name == u"T") lines.Put(0, lines.Get(0) + QStringLiteral("!"));
         };
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Printed> items[2];
    QByteArray saved[2];
    for (const bool general : {false, true}) {
      SCOPED_TRACE(general ? "the general way" : "straight from the row");
      report->Pages->Clear();
      report->OnBeforePrint = nullptr;
      report->OnGetValue = nullptr;
      Memos m{AddPage(), nullptr, nullptr, nullptr};
      m.band = AddBand(m.page, btMasterData, QStringLiteral("MasterData1"), 100, 18,
                       QStringLiteral("DS"));
      m.t = AddMemo(m.page, QStringLiteral("T"), 20, 100, 150, 18, QStringLiteral("[Q.t]"));
      m.n = AddMemo(m.page, QStringLiteral("N"), 170, 100, 100, 18, QStringLiteral("[Q.n]"));
      row.setUp(m, *report);
      if (general) report->OnGetValue = [](const QString&, Variant&) {};
      report->PreparedPages->Clear();
      ASSERT_TRUE(report->PrepareReport()) << LastMessage().toStdString();
      items[general] = Decode();
      const QString file = QDir(scratchDir()).filePath(QStringLiteral("rows.jqp"));
      report->SavePreparedReport(file);
      QFile bytes(file);
      ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
      saved[general] = bytes.readAll();
    }
    EXPECT_FALSE(items[0].empty());
    EXPECT_EQ(items[0], items[1]);
    EXPECT_TRUE(saved[0] == saved[1]);
  }
  report->OnBeforePrint = nullptr;
  report->OnGetValue = nullptr;
}

// A list of field memos over values at their types' bounds, built twice in one run and saved
// after each build, gives the same pages and the same bytes both times, and the same as the
// general way: nothing a build keeps for the next row leaks into the next build.
TEST_F(ValuesBuild, AListBuiltTwiceInOneRunSavesTheSameBytes) {
  dbFile = QDir(scratchDir()).filePath(QStringLiteral("bounds.db"));
  CreateDatabaseFromScript(
      dbFile, QStringLiteral(
                  "CREATE TABLE rows (k INTEGER, t VARCHAR(20), n INTEGER);"
                  "INSERT INTO rows VALUES (1, NULL, 9223372036854775807),"
                  "(2, '', -9223372036854775808), (3, 'абвгдеёжзийклмнопрстуфхцч', 0),"
                  "(4, 'x', NULL), (5, '😀ж', 2147483648);"
                  "INSERT INTO rows SELECT k + 5 * (SELECT count(*) FROM rows r2 "
                  "WHERE r2.k <= rows.k), t, n FROM rows;"));
  AddQuery(QStringLiteral("Q"), QStringLiteral("DS"),
           QStringLiteral("SELECT t, n FROM rows ORDER BY k"));
  TjqPage* page = AddPage();
  AddBand(page, btMasterData, QStringLiteral("MasterData1"), 100, 18, QStringLiteral("DS"));
  AddMemo(page, QStringLiteral("T"), 20, 100, 150, 18, QStringLiteral("[Q.t]"));
  AddMemo(page, QStringLiteral("N"), 170, 100, 200, 18, QStringLiteral("[Q.n]"));
  const QString file = QDir(scratchDir()).filePath(QStringLiteral("bounds.jqp"));
  std::vector<std::vector<Printed>> items;
  std::vector<QByteArray> saved;
  for (const bool general : {false, false, true}) {
    SCOPED_TRACE(general ? "the general way" : "straight from the row");
    report->OnGetValue = nullptr;
    if (general) report->OnGetValue = [](const QString&, Variant&) {};
    report->PreparedPages->Clear();
    ASSERT_TRUE(report->PrepareReport()) << LastMessage().toStdString();
    items.push_back(Decode());
    report->SavePreparedReport(file);
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    saved.push_back(bytes.readAll());
  }
  EXPECT_EQ(Texts(items[0], QStringLiteral("N")).first(), QStringLiteral("9223372036854775807"));
  EXPECT_EQ(items[0], items[1]);
  EXPECT_EQ(items[0], items[2]);
  EXPECT_TRUE(saved[0] == saved[1]);
  EXPECT_TRUE(saved[0] == saved[2]);
  report->OnGetValue = nullptr;
}

}  // namespace
}  // namespace quarnel::test
