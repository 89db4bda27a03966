// The dialog-page controls: script names, run-mode geometry, stream data and its versions, XML
// elements, registration and the lookup control.
#include "report_data/dialog_controls/controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>
#include <limits>

#include "components/date_edit.h"
#include "components/date_util.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/script/parser.h"
#include "platform/db/bde/query.h"
#include "platform/db/dataset.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_ui_service.h"
#include "platform/ui/shortcuts.h"
#include "report_data/dialog_controls/db_lookup_control.h"

namespace quarnel::test {
namespace {

class DialogControls : public ::testing::Test {
 protected:
  DialogControls() {
    jqDocMode = 0;
    jqStreamVersion = jqCurrentStreamVersion;
  }
  ~DialogControls() override {
    jqDocMode = 0;
    jqCurView = nullptr;
  }

  static QByteArray Save(TjqView& view) {
    TMemoryStream s;
    view.SaveToStream(s);
    return s.Bytes();
  }
  static void Load(TjqView& view, const QByteArray& bytes) {
    TMemoryStream s;
    s.WriteBytes(bytes);
    s.SetPosition(0);
    view.LoadFromStream(s);
  }

  TjqEngineScope engine_;
  TScriptedUiService ui_;
  TUiServiceScope uiScope_{ui_};
};

struct NameCase {
  const char* name;
  Variant set;
  Variant expected;
};

template <class Control>
void CheckNames(std::initializer_list<NameCase> cases) {
  Control control;
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.set.IsEmpty()) control.SetPropValue(QString::fromLatin1(c.name), c.set);
    // Names are compared upper-cased: a lower-case read finds the same value.
    EXPECT_EQ(VarToStr(control.GetPropValue(QString::fromLatin1(c.name).toLower())),
              VarToStr(c.expected));
  }
  EXPECT_TRUE(control.GetPropValue(QStringLiteral("NOSUCHNAME")).IsNull());
  control.Name = QStringLiteral("Ctl1");
  EXPECT_EQ(control.GetPropValue(QStringLiteral("NAME")).AsString(), QStringLiteral("Ctl1"));
}

// Drawing a control, and placing it on a page's window, cost the same whatever the number of
// other controls: with 4,000 more resting, 100 controls may not take much longer (each once
// walked every control of the one window they all rested in, a page of 5,000 taking minutes).
TEST_F(DialogControls, ControlsDrawAndTakeTheirPlaceWhateverTheirNumber) {
  const auto run = [](int others) {
    std::vector<std::unique_ptr<TjqLabelControl>> resting;
    for (int i = 0; i < others; ++i) resting.push_back(std::make_unique<TjqLabelControl>());
    TForm page;  // outlives the controls placed on it, which free their widgets
    std::vector<std::unique_ptr<TjqEditControl>> controls;
    for (int i = 0; i < 100; ++i) {
      controls.push_back(std::make_unique<TjqEditControl>());
      controls.back()->SetBounds(8 + i % 10 * 60, 8 + i / 10 * 22, 56, 20);
    }
    QImage image(700, 300, QImage::Format_RGB32);
    TImageCanvas canvas(&image);
    QElapsedTimer timer;
    timer.start();
    for (const auto& control : controls) control->Draw(&canvas);
    for (const auto& control : controls) control->PlaceControl(&page);
    return timer.nsecsElapsed();
  };
  // The best of five runs each, taken in turns, keeps a busy machine from deciding; the walk
  // over every control cost fifty times as much.
  qint64 alone = run(0), among = run(4000);
  for (int i = 0; i < 4; ++i) {
    alone = std::min(alone, run(0));
    among = std::min(among, run(4000));
  }
  EXPECT_LE(among, 3 * alone) << alone << " ns vs " << among << " ns";
}

TEST_F(DialogControls, ScriptNamesOfEveryClass) {
  const Variant none;
  {
    SCOPED_TRACE("label");
    CheckNames<TjqLabelControl>({{"CAPTION", none, "Label"},
                                 {"Caption", "Имя", "Имя"},
                                 {"ALIGNMENT", 2, 2},
                                 {"AUTOSIZE", false, false},
                                 {"WORDWRAP", true, true},
                                 {"COLOR", int(clRed), int(clRed)},
                                 {"ENABLED", false, false},
                                 {"FONT.NAME", "Arial", "Arial"},
                                 {"FONT.SIZE", 12, 12}});
  }
  {
    SCOPED_TRACE("edit");
    CheckNames<TjqEditControl>(
        {{"TEXT", none, "Edit"}, {"TEXT", "abc", "abc"}, {"READONLY", true, true}});
  }
  {
    SCOPED_TRACE("memo");
    CheckNames<TjqMemoControl>({{"TEXT", none, "Memo"},
                                {"TEXT", "a\r\nb\r\nc", "a\r\nb\r\nc"},
                                {"LINES.COUNT", none, 3},
                                {"READONLY", true, true}});
  }
  {
    SCOPED_TRACE("button");
    CheckNames<TjqButtonControl>({{"CAPTION", none, "Button"},
                                  {"MODALRESULT", 2, 2},
                                  {"CANCEL", none, true},
                                  {"DEFAULT", none, false},
                                  {"MODALRESULT", 1, 1},
                                  {"CANCEL", none, false},
                                  {"DEFAULT", none, true},
                                  {"MODALRESULT", 0, 0},
                                  {"DEFAULT", none, false},
                                  {"CANCEL", true, true}});
  }
  {
    SCOPED_TRACE("check box");
    CheckNames<TjqCheckBoxControl>({{"CAPTION", none, "CheckBox"},
                                    {"ALIGNMENT", none, 1},
                                    {"ALIGNMENT", 0, 0},
                                    {"CHECKED", true, true}});
  }
  {
    SCOPED_TRACE("radio button");
    CheckNames<TjqRadioButtonControl>({{"CAPTION", none, "RadioButton"}, {"CHECKED", true, true}});
  }
  {
    SCOPED_TRACE("list box");
    CheckNames<TjqListBoxControl>({{"ITEMS.COUNT", none, 0}, {"ITEMINDEX", none, -1}});
  }
  {
    SCOPED_TRACE("combo box");
    CheckNames<TjqComboBoxControl>({{"STYLE", none, 0}, {"STYLE", 2, 2}, {"ITEMINDEX", none, -1}});
  }
  {
    SCOPED_TRACE("date edit");
    CheckNames<TjqDateEditControl>({{"CLICKKEY", none, "Alt+Down"},
                                    {"CLICKKEY", "Ctrl+F5", "Ctrl+F5"},
                                    {"CLICKKEY", "[Нет]", ""},
                                    {"STARTOFWEEK", 0, 0},
                                    {"YEARDIGITS", 2, 2}});
  }
  {
    SCOPED_TRACE("lookup");
    CheckNames<TjqDBLookupControl>(
        {{"KEYFIELD", "ID", "ID"}, {"LISTFIELD", "NAME", "NAME"}, {"LISTSOURCE", none, ""}});
  }
}

TEST_F(DialogControls, ListMethodsAndLookupText) {
  TjqListBoxControl list;
  Variant answer;
  list.DoMethod(QStringLiteral("ITEMS.ADD"), "'one'", Variant(), Variant(), answer);
  list.DoMethod(QStringLiteral("items.add"), "'two'", Variant(), Variant(), answer);
  EXPECT_EQ(list.GetPropValue(QStringLiteral("ITEMS.COUNT")).AsInteger(), 2);
  list.SetPropValue(QStringLiteral("ITEMINDEX"), 1);
  EXPECT_EQ(list.GetPropValue(QStringLiteral("ITEMINDEX")).AsInteger(), 1);

  TjqMemoControl memo;
  memo.DoMethod(QStringLiteral("LINES.ADD"), "'more'", Variant(), Variant(), answer);
  EXPECT_EQ(memo.GetPropValue(QStringLiteral("TEXT")).AsString(), QStringLiteral("Memo\r\nmore"));

  struct Row {
    const char* name;
    int style;
    int index;
    const char* text;
  } rows[] = {{"lookup with code", 3, 0, "1"},
              {"lookup without code", 3, 1, "B"},
              {"drop-down shows all", 0, 0, "A;1"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqComboBoxControl combo;
    combo.DoMethod(QStringLiteral("ITEMS.ADD"), "'A; 1 '", Variant(), Variant(), answer);
    combo.DoMethod(QStringLiteral("ITEMS.ADD"), "'B'", Variant(), Variant(), answer);
    combo.SetPropValue(QStringLiteral("STYLE"), row.style);
    combo.SetPropValue(QStringLiteral("ITEMINDEX"), row.index);
    QString expected = QString::fromLatin1(row.text);
    if (row.style == 0) expected = QStringLiteral("A; 1 ");
    EXPECT_EQ(combo.GetPropValue(QStringLiteral("TEXT")).AsString(), expected);
  }

  TjqComboBoxControl combo;
  EXPECT_THROW(combo.SetPropValue(QStringLiteral("STYLE"), 7), Exception);
  combo.DoMethod(QStringLiteral("ITEMS.ADD"), "'x'", Variant(), Variant(), answer);
  combo.SetPropValue(QStringLiteral("STYLE"), 2);
  combo.SetPropValue(QStringLiteral("ITEMINDEX"), 0);
  EXPECT_TRUE(combo.ComboKeyDown(VK_DELETE));
  EXPECT_EQ(combo.GetPropValue(QStringLiteral("ITEMINDEX")).AsInteger(), -1);
  combo.SetPropValue(QStringLiteral("STYLE"), 0);
  EXPECT_FALSE(combo.ComboKeyDown(VK_DELETE));
}

TEST_F(DialogControls, GeometryReachesTheWidgetOnlyInRunMode) {
  TjqEditControl edit;
  edit.PlatformControl->setGeometry(0, 0, 121, 21);
  edit.SetPropValue(QStringLiteral("LEFT"), 40);
  EXPECT_EQ(edit.Left, 40);
  EXPECT_EQ(edit.PlatformControl->x(), 0);
  edit.SetPropValue(QStringLiteral("VISIBLE"), false);
  EXPECT_TRUE(edit.PlatformControl->isHidden());
  edit.SetPropValue(QStringLiteral("VISIBLE"), true);

  jqDocMode = 1;
  edit.SetPropValue(QStringLiteral("LEFT"), 50);
  edit.SetPropValue(QStringLiteral("WIDTH"), 70);
  EXPECT_EQ(edit.PlatformControl->geometry(), QRect(50, 0, 70, 21));
}

TEST_F(DialogControls, ClicksRunTheScriptDuringABuildOnly) {
  TjqEditControl edit;
  edit.Name = QStringLiteral("Edit1");
  edit.Script.SetText(QStringLiteral("Text := 'clicked'"));
  edit.ControlClick();
  EXPECT_EQ(edit.GetPropValue(QStringLiteral("TEXT")).AsString(), QStringLiteral("Edit"));
  jqDocMode = 1;
  edit.ControlClick();
  EXPECT_EQ(jqCurView, &edit);
  EXPECT_EQ(edit.GetPropValue(QStringLiteral("TEXT")).AsString(), QStringLiteral("clicked"));
}

// Saves a control, loads the bytes into a fresh one and compares what scripts read.
template <class Control>
void RoundTrip(std::function<void(Control&)> fill, std::initializer_list<const char*> names) {
  Control a;
  a.Name = QStringLiteral("C1");
  a.SetBounds(5, 6, 70, 30);
  a.SetPropValue(QStringLiteral("COLOR"), int(clYellow));
  a.SetPropValue(QStringLiteral("ENABLED"), false);
  a.SetPropValue(QStringLiteral("FONT.NAME"), "Arial");
  fill(a);
  TMemoryStream s;
  a.SaveToStream(s);
  // Read before loading: a radio button loaded checked unchecks its siblings.
  std::vector<const char*> all = {"COLOR", "ENABLED", "FONT.NAME", "NAME", "LEFT", "TOP"};
  all.insert(all.end(), names);
  QStringList expected;
  for (const char* n : all) expected << VarToStr(a.GetPropValue(QString::fromLatin1(n)));
  Control b;
  s.SetPosition(0);
  b.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.Size());
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i]);
    EXPECT_EQ(VarToStr(b.GetPropValue(QString::fromLatin1(all[i]))), expected[int(i)]);
  }
}

TEST_F(DialogControls, EveryClassReadsBackWhatItWrote) {
  Variant answer;
  RoundTrip<TjqLabelControl>(
      [](auto& c) {
        c.SetPropValue(QStringLiteral("CAPTION"), "Заказчик");
        c.SetPropValue(QStringLiteral("ALIGNMENT"), 2);
        c.SetPropValue(QStringLiteral("WORDWRAP"), true);
      },
      {"CAPTION", "ALIGNMENT", "AUTOSIZE", "WORDWRAP"});
  RoundTrip<TjqEditControl>(
      [](auto& c) {
        c.SetPropValue(QStringLiteral("TEXT"), "t");
        c.SetPropValue(QStringLiteral("READONLY"), true);
      },
      {"TEXT", "READONLY"});
  RoundTrip<TjqMemoControl>([](auto& c) { c.SetPropValue(QStringLiteral("TEXT"), "a\r\nb"); },
                            {"TEXT", "READONLY", "LINES.COUNT"});
  RoundTrip<TjqButtonControl>(
      [](auto& c) {
        c.SetPropValue(QStringLiteral("CAPTION"), "OK");
        c.SetPropValue(QStringLiteral("MODALRESULT"), 2);
      },
      {"CAPTION", "MODALRESULT", "CANCEL", "DEFAULT"});
  RoundTrip<TjqCheckBoxControl>(
      [](auto& c) {
        c.SetPropValue(QStringLiteral("CHECKED"), true);
        c.SetPropValue(QStringLiteral("ALIGNMENT"), 0);
      },
      {"CHECKED", "ALIGNMENT", "CAPTION"});
  RoundTrip<TjqRadioButtonControl>([](auto& c) { c.SetPropValue(QStringLiteral("CHECKED"), true); },
                                   {"CHECKED", "ALIGNMENT", "CAPTION"});
  RoundTrip<TjqListBoxControl>(
      [&](auto& c) {
        c.DoMethod(QStringLiteral("ITEMS.ADD"), "'z'", Variant(), Variant(), answer);
      },
      {"ITEMS.COUNT"});
  RoundTrip<TjqComboBoxControl>(
      [&](auto& c) {
        c.DoMethod(QStringLiteral("ITEMS.ADD"), "'z;9'", Variant(), Variant(), answer);
        c.SetPropValue(QStringLiteral("STYLE"), 3);
      },
      {"ITEMS.COUNT", "STYLE"});
  RoundTrip<TjqDateEditControl>(
      [](auto& c) {
        c.SetPropValue(QStringLiteral("STARTOFWEEK"), 0);
        c.SetPropValue(QStringLiteral("YEARDIGITS"), 1);
        c.SetPropValue(QStringLiteral("CLICKKEY"), "Shift+Ctrl+F3");
        c.SetPropValue(QStringLiteral("DATE"), Variant::FromDate(EncodeDate(1998, 11, 5)));
      },
      {"STARTOFWEEK", "YEARDIGITS", "CLICKKEY", "DATE"});
  RoundTrip<TjqDBLookupControl>(
      [](auto& c) {
        c.SetPropValue(QStringLiteral("KEYFIELD"), "ID");
        c.SetPropValue(QStringLiteral("LISTFIELD"), "NAME");
      },
      {"KEYFIELD", "LISTFIELD", "LISTSOURCE"});
}

TEST_F(DialogControls, ClassBytesFollowTheCommonData) {
  TjqButtonControl button;
  button.Name = QStringLiteral("B");
  button.SetPropValue(QStringLiteral("CAPTION"), "Go");
  button.SetPropValue(QStringLiteral("MODALRESULT"), 1);
  const QByteArray bytes = Save(button);
  // Caption "Go" (16-bit length, the bytes, a 0 byte), then the modal result as a 16-bit word.
  EXPECT_EQ(bytes.right(7), QByteArray("\x02\x00Go\x00\x01\x00", 7));
  // The view block carries major 2, minor 0 after the name.
  EXPECT_EQ(bytes.mid(4, 2), QByteArray("\x02\x00", 2));
  TjqComboBoxControl combo;
  combo.Name = QStringLiteral("C");
  combo.SetPropValue(QStringLiteral("STYLE"), 3);
  const QByteArray comboBytes = Save(combo);
  EXPECT_EQ(comboBytes.mid(4, 2), QByteArray("\x02\x01", 2));
  EXPECT_EQ(comboBytes.right(1), QByteArray("\x03", 1));
}

// The size of the common control data of a default control.
int CommonSize() {
  TMemoryStream s;
  jqWriteFont(s, TFont());
  return 5 + static_cast<int>(s.Size());
}

// A date as the form stores it: eight bytes, little-endian.
QByteArray Double(double value) {
  TMemoryStream s;
  s.WriteDouble(value);
  return s.Bytes();
}

// bytes of a control named with one character re-versioned: a major 1 block has no band
// alignment byte, which sits just before the common control data.
QByteArray Reversion(QByteArray bytes, int major, int minor, int classTail, QByteArray newTail) {
  const int alignPos = bytes.size() - classTail - CommonSize() - 1;
  const QByteArray common = bytes.mid(alignPos + 1, CommonSize());
  QByteArray head = bytes.left(alignPos + (major > 1 ? 1 : 0));
  head[4] = static_cast<char>(major);
  head[5] = static_cast<char>(minor);
  return head + common + newTail;
}

TEST_F(DialogControls, StoredVersionsDecideTheOptionalFields) {
  TjqComboBoxControl source;
  source.Name = QStringLiteral("C");
  const QByteArray saved = Save(source);  // items: an empty list, then the style byte
  const QByteArray items = saved.right(5).left(4);
  struct ComboRow {
    const char* name;
    int major, minor;
    QByteArray tail;
    int style;
  } comboRows[] = {
      {"v10 has no style", 1, 0, items, 0},
      {"v15 byte 0", 1, 5, items + QByteArray(1, 0), 0},
      {"v15 byte 2 is lookup", 1, 5, items + QByteArray(1, 2), 3},
      {"v15 byte 1 is drop-down list", 1, 5, items + QByteArray(1, 1), 2},
      {"v21 is the number", 2, 1, items + QByteArray(1, 2), 2},
      {"v21 out of range", 2, 1, items + QByteArray(1, 9), 0},
  };
  for (const ComboRow& row : comboRows) {
    SCOPED_TRACE(row.name);
    TjqComboBoxControl c;
    c.SetPropValue(QStringLiteral("STYLE"), 4);
    TMemoryStream s;
    s.WriteBytes(Reversion(saved, row.major, row.minor, 5, row.tail));
    s.SetPosition(0);
    c.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    if (row.major == 1 && row.minor == 0)
      EXPECT_EQ(c.Style(), 4);
    else
      EXPECT_EQ(c.Style(), row.style);
  }

  TjqDateEditControl date;
  date.Name = QStringLiteral("D");
  const QByteArray dateSaved = Save(date);
  EXPECT_EQ(dateSaved.right(2), QByteArray("\x28\x80", 2));  // Alt+Down, key byte first
  const QByteArray days = dateSaved.right(4).left(2);
  struct DateRow {
    const char* name;
    int major, minor;
    QByteArray tail;
    const char* key;
  } dateRows[] = {
      {"v10 no key", 1, 0, days, "Alt+Down"},
      {"v20 one byte", 2, 0, days + QByteArray(1, 0x74), "F5"},
      {"v21 keeps Alt+Down", 2, 1, days + QByteArray("\x28\x80", 2), "Alt+Down"},
      {"v22 adds the date", 2, 2,
       days + QByteArray("\x28\x80", 2) + Double(EncodeDate(1998, 11, 5)), "Alt+Down"},
  };
  for (const DateRow& row : dateRows) {
    SCOPED_TRACE(row.name);
    TjqDateEditControl d;
    TMemoryStream s;
    s.WriteBytes(Reversion(dateSaved, row.major, row.minor, 4, row.tail));
    s.SetPosition(0);
    d.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(d.GetPropValue(QStringLiteral("CLICKKEY")).AsString(), QString::fromLatin1(row.key));
    EXPECT_EQ(d.DateEdit->GetDate(), row.minor == 2 ? EncodeDate(1998, 11, 5) : EmptyDate);
  }
}

// A damaged file's date: a value that is no date leaves the edit empty, never a crash; a record
// cut inside the date gives a clear error.
TEST_F(DialogControls, DamagedStoredDateLeavesTheEditEmptyOrGivesAClearError) {
  TjqDateEditControl date;
  date.Name = QStringLiteral("D");
  const QByteArray saved = Save(date);
  const QByteArray head = saved.right(4);  // the days and the key, before the date
  for (double stored : {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), -1e300,
                        std::numeric_limits<double>::max(), 1e7 + 0.5}) {
    SCOPED_TRACE(stored);
    TjqDateEditControl d;
    TMemoryStream s;
    s.WriteBytes(Reversion(saved, 2, 2, 4, head + Double(stored)));
    s.SetPosition(0);
    d.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(d.DateEdit->GetDate(), EmptyDate);
  }
  for (int kept : {0, 3, 7}) {
    SCOPED_TRACE(kept);
    TjqDateEditControl d;
    TMemoryStream s;
    s.WriteBytes(Reversion(saved, 2, 2, 4, head + Double(EncodeDate(1998, 11, 5)).left(kept)));
    s.SetPosition(0);
    try {
      d.LoadFromStream(s);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message().isEmpty());
    }
  }
}

// The date edit's Date is a row of the inspector: a typed date shows, an emptied row empties the
// edit, and a text that is no date is refused in Russian, the edit keeping its date.
TEST_F(DialogControls, DateEditsDateIsEditedInTheInspector) {
  TjqDateEditControl edit;
  edit.DefineProperties();
  const TjqPropRec* rec = edit.FindPropRec(QStringLiteral("Date"));
  ASSERT_NE(rec, nullptr);
  EXPECT_NE(rec->KindBits & 0xFF, 0);
  edit.SetPropValue(QStringLiteral("Date"), QStringLiteral("05.11.1998"));
  EXPECT_EQ(edit.DateEdit->GetDate(), EncodeDate(1998, 11, 5));
  EXPECT_EQ(VarToStr(edit.GetPropValue(QStringLiteral("Date"))), QStringLiteral("05.11.1998"));
  try {
    edit.SetPropValue(QStringLiteral("Date"), QStringLiteral("завтра"));
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("не является датой")))
        << e.Message().toStdString();
  }
  EXPECT_EQ(edit.DateEdit->GetDate(), EncodeDate(1998, 11, 5));
  edit.SetPropValue(QStringLiteral("Date"), QString());
  EXPECT_EQ(edit.DateEdit->GetDate(), EmptyDate);
  EXPECT_EQ(VarToStr(edit.GetPropValue(QStringLiteral("Date"))), QString());
}

// On a dialog page of a build a date that does not exist is refused at once, naming the edit:
// as the user leaves the edit, and when the page is to close with OK, once for one press.
TEST_F(DialogControls, AnImpossibleDateOnADialogPageIsRefusedNamingTheEdit) {
  TForm page;
  TjqDateEditControl edit;
  edit.Name = QStringLiteral("DateEdit1");
  edit.SetBounds(10, 10, 145, 21);
  edit.PlaceControl(&page);
  auto* other = new QPushButton(QStringLiteral("OK"), &page);
  other->setGeometry(10, 60, 75, 25);
  page.show();
  page.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  edit.BeforePageShown();
  const QString today = DateToStr(Date());
  for (const char* typed : {"31022024", "1.3.2024"}) {
    SCOPED_TRACE(typed);
    edit.DateEdit->setFocus();
    edit.DateEdit->SelectAll();
    QTest::keyClicks(edit.DateEdit, QString::fromLatin1(typed));
    const QString shown = edit.DateEdit->Text().trimmed();
    const QString expected = QStringLiteral("DateEdit1: \"%1\" не является датой; дата вводится "
                                            "как %2.")
                                 .arg(shown, today);
    // Leaving the edit.
    const size_t before = ui_.Calls().size();
    other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(ui_.Calls().size(), before + 1);
    EXPECT_EQ(ui_.Calls().back().Text, expected);
    EXPECT_TRUE(edit.DateEdit->hasFocus());
    // Closing the page by the press that took the focus: refused without a second word.
    EXPECT_THROW(edit.CheckInput(), EAbort);
    // Closing it by a key in the edit (Return on the default button).
    QTest::keyClick(edit.DateEdit, Qt::Key_End);
    try {
      edit.CheckInput();
      ADD_FAILURE() << "not refused";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), expected);
    }
  }
  // A real date passes both ways and becomes the edit's date.
  edit.DateEdit->SelectAll();
  QString digits = FormatDateTime(edit.DateEdit->DateFormat(), EncodeDate(2024, 2, 29));
  digits.remove(QRegularExpression(QStringLiteral("\\D")));
  QTest::keyClicks(edit.DateEdit, digits);
  const size_t before = ui_.Calls().size();
  other->setFocus();
  QApplication::processEvents();
  edit.CheckInput();
  EXPECT_EQ(ui_.Calls().size(), before);
  EXPECT_EQ(edit.DateEdit->GetDate(), EncodeDate(2024, 2, 29));
  edit.DateEdit->setParent(jqDialogForm);
}

TEST_F(DialogControls, TruncatedBlocksGiveAClearError) {
  std::vector<std::unique_ptr<TjqStdControl>> controls;
  controls.push_back(std::make_unique<TjqLabelControl>());
  controls.push_back(std::make_unique<TjqMemoControl>());
  controls.push_back(std::make_unique<TjqComboBoxControl>());
  controls.push_back(std::make_unique<TjqDateEditControl>());
  controls.push_back(std::make_unique<TjqDBLookupControl>());
  for (auto& control : controls) {
    SCOPED_TRACE(control->ClassName().toStdString());
    control->Name = QStringLiteral("X");
    const QByteArray bytes = Save(*control);
    for (int cut : {1, 3, 20}) {
      TMemoryStream s;
      s.WriteBytes(bytes.left(bytes.size() - cut));
      s.SetPosition(0);
      try {
        control->LoadFromStream(s);
        ADD_FAILURE() << "no error at cut " << cut;
      } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().isEmpty());
      }
    }
  }
}

TEST_F(DialogControls, XmlElementsAreWellFormed) {
  QByteArray xml = "<root>";
  std::vector<std::unique_ptr<TjqStdControl>> controls;
  controls.push_back(std::make_unique<TjqLabelControl>());
  controls.push_back(std::make_unique<TjqEditControl>());
  controls.push_back(std::make_unique<TjqMemoControl>());
  controls.push_back(std::make_unique<TjqButtonControl>());
  controls.push_back(std::make_unique<TjqCheckBoxControl>());
  controls.push_back(std::make_unique<TjqRadioButtonControl>());
  controls.push_back(std::make_unique<TjqListBoxControl>());
  controls.push_back(std::make_unique<TjqComboBoxControl>());
  controls.push_back(std::make_unique<TjqDateEditControl>());
  controls.push_back(std::make_unique<TjqDBLookupControl>());
  for (auto& c : controls) {
    c->Name = QStringLiteral("N") + c->NameStem;
    c->SetPropValue(QStringLiteral("FONT.NAME"), "Odd \"<&> name");
    c->SetPropValue(QStringLiteral("CAPTION"), "a<b>&\"c\"\r\nd");
    c->SetPropValue(QStringLiteral("ENABLED"), false);
    TMemoryStream s;
    c->WriteXMLElement(s);
    xml += s.Bytes() + "/>\n";
  }
  xml += "</root>\n";
  EXPECT_TRUE(xml.contains("Enabled=\"False\""));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("controls.xml"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(xml);
  f.close();
  QProcess lint;
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString() << xml.toStdString();
}

TEST_F(DialogControls, RegistrationAndClickKeyChoices) {
  const int before = jqAddInsCount;
  jqRegisterDialogControls();
  jqRegisterDBLookupControl();
  ASSERT_EQ(jqAddInsCount, before + 10);
  const char* names[] = {"TjqLabelControl",   "TjqEditControl",     "TjqMemoControl",
                         "TjqButtonControl",  "TjqCheckBoxControl", "TjqRadioButtonControl",
                         "TjqListBoxControl", "TjqComboBoxControl", "TjqDateEditControl",
                         "TjqDBLookupControl"};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(names[i]);
    const TjqAddInObjectInfo& info = jqAddIns[static_cast<size_t>(before + i)];
    EXPECT_EQ(info.ViewClass->ClassName(), QString::fromLatin1(names[i]));
    EXPECT_EQ(info.PaletteHint, QString::number(i < 9 ? 55450 + i : 55473));
    ASSERT_NE(info.PaletteBitmap, nullptr);
    EXPECT_EQ(jqLoadStr(info.PaletteHint.toInt()).left(27),
              QStringLiteral("Вставить элемент управления"));
  }
  jqUnRegisterDBLookupControl();
  jqUnRegisterDialogControls();
  EXPECT_EQ(jqAddInsCount, before);

  const QStringList choices = jqShortCutList().split(u';');
  ASSERT_EQ(choices.size(), 83);
  EXPECT_EQ(choices.first(), QStringLiteral("[Нет]"));
  for (const QString& expected :
       {QStringLiteral("Ctrl+A"), QStringLiteral("F1"), QStringLiteral("Shift+Ctrl+F1"),
        QStringLiteral("Ins"), QStringLiteral("Del"), QStringLiteral("Alt+BkSp"),
        QStringLiteral("Shift+Alt+BkSp")})
    EXPECT_TRUE(choices.contains(expected)) << expected.toStdString();
  for (int i = 1; i < choices.size(); ++i) {
    SCOPED_TRACE(choices[i].toStdString());
    EXPECT_EQ(ShortCutToText(TextToShortCut(choices[i])), choices[i]);
  }
}

TEST_F(DialogControls, LookupSourceIsTheFirstDataSourceOfTheDataSet) {
  ASSERT_NE(jqDialogForm, nullptr);
  auto* query = new TQuery(jqDialogForm);
  query->SetName(QStringLiteral("LookupQ"));
  auto* first = new TDataSource(jqDialogForm);
  first->SetName(QStringLiteral("LookupS1"));
  first->SetDataSet(query);
  auto* second = new TDataSource(jqDialogForm);
  second->SetName(QStringLiteral("LookupS2"));
  second->SetDataSet(query);
  {
    TjqDBLookupControl lookup;
    lookup.Name = QStringLiteral("L");
    lookup.SetPropValue(QStringLiteral("LISTSOURCE"), QStringLiteral("LookupQ"));
    EXPECT_EQ(lookup.LookupBox->ListSource(), first);
    EXPECT_EQ(lookup.GetPropValue(QStringLiteral("LISTSOURCE")).AsString(),
              QStringLiteral("LookupQ"));
    EXPECT_TRUE(TjqDBLookupControl::DataSetChoices().contains(QStringLiteral("LookupQ;")));
    lookup.LookupBox->SetDropDownAlign(daRight);
    lookup.SetPropValue(QStringLiteral("LEFT"), 3);
    EXPECT_EQ(lookup.LookupBox->DropDownAlign(), daLeft);
    // A component that is not a data set: scripts get the type-cast error.
    EXPECT_THROW(lookup.SetPropValue(QStringLiteral("LISTSOURCE"), QStringLiteral("LookupS1")),
                 EInvalidCast);

    // Stored names: one that is no data set loads cleared and keeps the field names; one made
    // after the control connects in AfterLoad.
    lookup.SetPropValue(QStringLiteral("KEYFIELD"), QStringLiteral("K"));
    lookup.SetPropValue(QStringLiteral("LISTFIELD"), QStringLiteral("N"));
    lookup.SetPropValue(QStringLiteral("LISTSOURCE"), QStringLiteral("LookupQ"));
    QByteArray bytes = Save(lookup);
    const int at = bytes.lastIndexOf("LookupQ");
    QByteArray wrong = bytes;
    wrong.replace(at, 7, "LookupS");
    TjqDBLookupControl loaded;
    EXPECT_NO_THROW(Load(loaded, wrong));
    EXPECT_EQ(loaded.LookupBox->ListSource(), nullptr);
    EXPECT_EQ(loaded.GetPropValue(QStringLiteral("KEYFIELD")).AsString(), QStringLiteral("K"));
    EXPECT_EQ(loaded.GetPropValue(QStringLiteral("LISTFIELD")).AsString(), QStringLiteral("N"));
    QByteArray later = bytes;
    later.replace(at, 7, "LookupZ");
    TjqDBLookupControl pending;
    Load(pending, later);
    EXPECT_EQ(pending.LookupBox->ListSource(), nullptr);
    query->SetName(QStringLiteral("LookupZ"));
    pending.AfterLoad();
    EXPECT_EQ(pending.LookupBox->ListSource(), first);
  }
  delete second;
  delete first;
  delete query;
}

// A designer that records the change brackets.
class RecordingDesigner final : public TjqReportDesigner {
 public:
  RecordingDesigner() : TjqReportDesigner(true) {}
  int Before = 0, After = 0;
  bool IsModified() override { return false; }
  void SetModified(bool) override {}
  void BeforeObjectsChange() override { ++Before; }
  void AfterObjectsChange() override { ++After; }
  void RepaintPage() override {}
  void SelectObjectByName(const QString&) override {}
  QString PickDBField() override { return QString(); }
  QString PickExpression() override { return QString(); }
};

TEST_F(DialogControls, FontEditorSkipsARestrictedControl) {
  TComponent owner;
  TjqReport report(&owner);
  report.Pages->Add();
  TjqPage& page = *report.Pages->Pages(0);
  TjqEditControl* edits[3];
  for (auto*& e : edits) {
    auto view = std::make_unique<TjqEditControl>();
    e = view.get();
    e->Selected = 1;
    page.Add(std::move(view));
  }
  edits[1]->Restrictions = jqrDontModify;
  RecordingDesigner designer;
  designer.EditedPage = &page;
  TjqScopedValue<TjqReportDesigner*> current(jqCurrentDesigner, &designer);
  TUiAnswer answer = TUiAnswer::Button(1);
  answer.Font.Name = QStringLiteral("Courier New");
  ui_.Queue(answer);
  edits[0]->FontEditor();
  EXPECT_EQ(designer.Before, 1);
  EXPECT_EQ(designer.After, 1);
  EXPECT_EQ(edits[0]->ControlFont().Name(), QStringLiteral("Courier New"));
  EXPECT_EQ(edits[1]->ControlFont().Name(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(edits[2]->ControlFont().Name(), QStringLiteral("Courier New"));
  page.ObjectList.clear();
}

}  // namespace
}  // namespace quarnel::test
