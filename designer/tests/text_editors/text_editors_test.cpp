// The designer's text editors driven as a user would: the memo and script editors of both kinds,
// the expression builder with its pickers over a real dictionary, data set and function
// catalogue, the display-format and highlight dialogs, with modal answers scripted.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "designer/combo_edit.h"
#include "designer/dock.h"
#include "designer/expression_builder.h"
#include "designer/format_form.h"
#include "designer/highlight_form.h"
#include "designer/memo_form.h"
#include "designer/speed_button.h"
#include "designer/syntax_memo.h"
#include "designer/tests/designer_test_support.h"
#include "designer/tests/modal_support.h"
#include "engine/files/data_dictionary.h"
#include "engine/model/dialog_control.h"
#include "engine/model/model_links.h"
#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "engine/script/function_library.h"
#include "engine/script/interpreter.h"
#include "engine/views/display_format.h"
#include "platform/db/bde/table.h"

namespace quarnel {
namespace {

using test::Click;
using test::WhenShown;

QStringList Lines(const TStrings& s) {
  QStringList r;
  for (int i = 0; i < s.Count(); ++i) r << s.Get(i);
  return r;
}

// The designer window that the editors see as the open one.
struct TScopedDesigner {
  explicit TScopedDesigner(TjqReportDesigner* designer) { jqCurrentDesigner = designer; }
  ~TScopedDesigner() { jqCurrentDesigner = nullptr; }
};

class TextEditorsTest : public test::DesignerTestBase {
 protected:
  TextEditorsTest() {
    report.Pages->Add();
    page = report.Pages->Pages(0);
    memo = AddMemo(page, QStringLiteral("Memo1"), 10, 10, 100, 20);
    memo2 = AddMemo(page, QStringLiteral("Memo2"), 10, 40, 100, 20);
    jqLastVarCategory.clear();
    jqLastDataSet.clear();
  }

  // A real data set "Orders" over SQLite, and a dictionary with two categories.
  void MakeDataSources() {
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE orders(Amount REAL, Customer TEXT);"
                           "CREATE TABLE items(Name TEXT, Price REAL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    for (const char* name : {"Orders", "Items"}) {
      auto* table = new TTable(&owner);
      table->SetName(QString::fromLatin1(name));
      table->SetDatabaseName(file);
      table->SetTableName(QString::fromLatin1(name).toLower());
    }
    savedOwner = jqModelLinks.ReportOwner;
    jqModelLinks.ReportOwner = [this](TjqReport*) { return &owner; };
    int position = 0;
    for (const char* name : {" Totals", "Total", "Итог", " Other", "Tax"}) {
      report.Dictionary->Variables.Insert(position++, QString::fromUtf8(name));
    }
  }
  ~TextEditorsTest() override {
    if (savedOwner || jqModelLinks.ReportOwner) jqModelLinks.ReportOwner = savedOwner;
  }

  TjqPage* page;
  TjqMemoView* memo;
  TjqMemoView* memo2;
  QTemporaryDir dir;
  TForm owner;
  std::function<TComponent*(TjqReport*)> savedOwner;
};

// ---- the memo and script editors

// Both kinds run the same cases; the differences are rows of their own.
class ScriptEditors : public TextEditorsTest, public testing::WithParamInterface<bool> {
 protected:
  ScriptEditors() {
    if (GetParam()) {
      editor = std::make_unique<TjqEditorForm>();
    } else {
      editor = std::make_unique<TjqEditorForm1>();
    }
  }
  // Shows the editor for view and runs action inside it.
  int Edit(TjqView* view, std::function<void(TjqTextEditorBase&)> action) {
    QTimer::singleShot(0, [this, action] {
      action(*editor);
      if (editor->ModalResult() == mrNone) editor->SetModalResult(mrCancel);
    });
    return editor->ShowEditor(view);
  }
  QWidget* ScriptBox() {
    return GetParam() ? static_cast<QWidget*>(static_cast<TjqEditorForm&>(*editor).ScriptMemo)
                      : static_cast<TjqEditorForm1&>(*editor).ScriptMemo;
  }
  void TypeScript(const QString& text) {
    ScriptBox()->setFocus();
    if (GetParam()) {
      auto* m = static_cast<TjqEditorForm&>(*editor).ScriptMemo;
      m->GetLines().SetText(text);
    } else {
      static_cast<TjqEditorForm1&>(*editor).ScriptMemo->setPlainText(text);
    }
  }
  std::unique_ptr<TjqTextEditorBase> editor;
};

TEST_P(ScriptEditors, TemplateAndStoredScript) {
  // An empty script shows the template; OK without touching it leaves the script empty.
  EXPECT_EQ(Edit(memo,
                 [&](TjqTextEditorBase& e) {
                   const QStringList lines = e.ScriptLines();
                   ASSERT_EQ(lines.size(), 3);
                   EXPECT_EQ(lines[0], QStringLiteral("begin"));
                   EXPECT_TRUE(lines[1].trimmed().isEmpty());
                   EXPECT_EQ(lines[2], QStringLiteral("end"));
                   e.OkBtnClick();
                 }),
            mrOk);
  EXPECT_EQ(memo->Script.Count(), 0);
  // A statement stores the whole text; the memo text comes back without wrapping breaks.
  memo->Memo.Add(QString(200, QLatin1Char('w')) + QStringLiteral(" end"));
  Edit(memo, [&](TjqTextEditorBase& e) {
    Click(e.WordWrapBtn);
    EXPECT_TRUE(e.WordWrapBtn->Down());
    TypeScript(QStringLiteral("begin\r\n  Memo1.Visible := False;\r\nend"));
    e.OkBtnClick();
  });
  EXPECT_EQ(Lines(memo->Script), QStringList({"begin", "  Memo1.Visible := False;", "end"}));
  EXPECT_EQ(Lines(memo->Memo), QStringList({QString(200, QLatin1Char('w')) + " end"}));
  // "begin end" on one line: the syntax editor's template test takes it as the template.
  Edit(memo, [&](TjqTextEditorBase& e) {
    TypeScript(QStringLiteral("BEGIN END"));
    e.OkBtnClick();
  });
  if (GetParam()) {
    EXPECT_EQ(memo->Script.Count(), 0);
  } else {
    EXPECT_EQ(Lines(memo->Script), QStringList({"BEGIN END"}));
  }
}

TEST_P(ScriptEditors, ScriptErrorPlacesTheCaret) {
  int result = Edit(memo, [&](TjqTextEditorBase& e) {
    TypeScript(QStringLiteral("begin\r\n  a := 1;\r\n  b := (2 + ;\r\nend"));
    e.OkBtnClick();
    ASSERT_EQ(e.ModalResult(), mrNone);  // the dialog stays open
    // The interpreter's own error names line and column.
    TStringList source, compiled, errors;
    source.AddStrings(e.ScriptLines());
    jqInterpreter->PrepareScript(source, compiled, errors);
    ASSERT_EQ(errors.Count(), 1);
    const QString error = errors.Get(0);
    ASSERT_TRUE(error.startsWith(QStringLiteral("Line 3/"))) << error.toStdString();
    const int column = error.section(QLatin1Char('/'), 1).section(QLatin1Char(':'), 0, 0).toInt();
    if (GetParam()) {
      auto* m = static_cast<TjqEditorForm&>(e).ScriptMemo;
      EXPECT_EQ(m->CaretPos(), QPoint(column, 3));
      EXPECT_EQ(m->Notice(), error);
      EXPECT_EQ(e.focusWidget(), m);
    } else {
      auto& f = static_cast<TjqEditorForm1&>(e);
      EXPECT_FALSE(f.ErrorPanel->isHidden());
      EXPECT_EQ(f.ErrorPanel->text(), QLatin1Char(' ') + error);
      EXPECT_EQ(f.ScriptMemo->textCursor().blockNumber(), 2);
      EXPECT_EQ(f.ScriptMemo->textCursor().positionInBlock(), column - 1);
      // Any key in a box hides the strip.
      QTest::keyClick(f.ScriptMemo, Qt::Key_End);
      EXPECT_TRUE(f.ErrorPanel->isHidden());
    }
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(memo->Script.Count(), 0);
}

TEST_P(ScriptEditors, BandShowsItsScriptAlone) {
  auto* band = new TjqBandView();
  band->Name = QStringLiteral("Band1");
  page->Add(std::unique_ptr<TjqView>(band));
  band->Script.Add(QStringLiteral("begin end"));
  Edit(band, [&](TjqTextEditorBase& e) {
    EXPECT_TRUE(e.MemoPanel->isHidden());
    EXPECT_TRUE(e.Splitter->isHidden());
    EXPECT_EQ(e.ScriptPanel->geometry().height(), e.ClientHeight() - e.Panel1->height());
    EXPECT_EQ(e.focusWidget(), ScriptBox());
    Click(e.ScriptBtn);
    EXPECT_TRUE(e.ScriptBtn->Down());
    EXPECT_FALSE(e.ScriptPanel->isHidden());
  });
}

TEST_P(ScriptEditors, HiddenScriptStaysHiddenAndKeysWork) {
  Edit(memo, [&](TjqTextEditorBase& e) {
    EXPECT_FALSE(e.ScriptPanel->isHidden());
    Click(e.ScriptBtn);
    EXPECT_TRUE(e.ScriptPanel->isHidden());
    e.OkBtnClick();
  });
  Edit(memo2, [&](TjqTextEditorBase& e) {
    EXPECT_TRUE(e.ScriptPanel->isHidden());
    EXPECT_FALSE(e.ScriptBtn->Down());
    // Shift+Insert in the text box pastes; Insert alone opens the field picker.
    bool picked = false;
    WhenShown<TjqFieldsForm>([&](TjqFieldsForm& f) {
      picked = true;
      f.SetModalResult(mrCancel);
    });
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    e.M1->setFocus();
    QTest::keyClick(e.M1, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_FALSE(picked);
    EXPECT_EQ(e.M1->toPlainText(), QStringLiteral("pasted"));
    QTest::keyClick(e.M1, Qt::Key_Insert);
    EXPECT_TRUE(picked);
    // Ctrl+Enter accepts.
    QTest::keyClick(e.M1, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(e.ModalResult(), mrOk);
  });
  EXPECT_EQ(Lines(memo2->Memo), QStringList({"pasted"}));
  Edit(memo2, [&](TjqTextEditorBase& e) {
    Click(e.ScriptBtn);
    EXPECT_FALSE(e.ScriptPanel->isHidden());
  });
}

// Dragging the splitter gives the script the height the text loses; a small window halves it.
TEST_P(ScriptEditors, SplitterDragAndResize) {
  Edit(memo, [&](TjqTextEditorBase& e) {
    const auto send = [&](QEvent::Type type, int y) {
      QMouseEvent ev(type, QPointF(5, y), e.Splitter->mapToGlobal(QPointF(5, y)),
                     type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                     type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                     Qt::NoModifier);
      QApplication::sendEvent(e.Splitter, &ev);
    };
    const int splitterY = e.Splitter->y();
    const int scriptHeight = e.ScriptPanel->height();
    // Moving without pressing first does nothing.
    send(QEvent::MouseMove, -20);
    EXPECT_EQ(e.ScriptPanel->height(), scriptHeight);
    send(QEvent::MouseButtonPress, 1);
    send(QEvent::MouseMove, -29);
    EXPECT_EQ(e.ScriptPanel->height(), scriptHeight + 30);
    EXPECT_EQ(e.Splitter->y(), splitterY - 30);
    EXPECT_EQ(e.SplitterPos(), splitterY - 30);
    send(QEvent::MouseButtonRelease, -29);
    send(QEvent::MouseMove, -60);
    EXPECT_EQ(e.ScriptPanel->height(), scriptHeight + 30);
    // The text box takes what the script panel left.
    EXPECT_EQ(e.MemoPanel->geometry().bottom() + 1, e.Splitter->y());

    // A window too low for the script panel gives it half its height; the error strip goes.
    if (!GetParam()) {
      auto& form1 = static_cast<TjqEditorForm1&>(e);
      form1.ErrorPanel->show();
    }
    e.resize(e.width(), e.ScriptPanel->height() + 20);
    EXPECT_EQ(e.ScriptPanel->height(), e.ClientHeight() / 2);
    if (!GetParam()) {
      EXPECT_TRUE(static_cast<TjqEditorForm1&>(e).ErrorPanel->isHidden());
    }
    const int halved = e.ScriptPanel->height();
    // A taller window leaves the script panel as it is.
    e.resize(e.width(), e.height() + 200);
    EXPECT_EQ(e.ScriptPanel->height(), halved);
    e.SetModalResult(mrOk);
  });
}

TEST_P(ScriptEditors, RestrictionsMakeBoxesReadOnly) {
  memo->Restrictions = 0x3;
  memo->Memo.Add(QStringLiteral("fixed"));
  Edit(memo, [&](TjqTextEditorBase& e) {
    EXPECT_TRUE(e.M1->isReadOnly());
    if (GetParam()) {
      EXPECT_TRUE(static_cast<TjqEditorForm&>(e).ScriptMemo->ReadOnly());
    } else {
      EXPECT_TRUE(static_cast<TjqEditorForm1&>(e).ScriptMemo->isReadOnly());
    }
    e.OkBtnClick();
  });
  EXPECT_EQ(Lines(memo->Memo), QStringList({"fixed"}));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ScriptEditors, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Syntax" : "Plain";
                         });

TEST_F(TextEditorsTest, EditTagEditsTheViewBeingEdited) {
  TjqDesignerForm window(true);
  const TScopedDesigner current(&window);
  window.SwitchPage(0);
  memo2->Selected = true;  // the designer's last selected object is another one
  TjqEditorForm editor;
  TObject* tagged = nullptr;
  const TjqEditorHook saved = jqTagEditor;
  jqTagEditor = [&](TObject* object) { tagged = object; };
  TjqControl carrier;
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(editor.EditTag->Enabled());
    Click(editor.EditTag);
    editor.SetModalResult(mrCancel);
  });
  editor.ShowEditor(&carrier);
  jqTagEditor = saved;
  EXPECT_EQ(tagged, &carrier);
}

TEST_F(TextEditorsTest, WindowEditorFollowsTheSetting) {
  TjqDesignerForm window(true);
  const TScopedDesigner current(&window);
  const bool syntax = window.SyntaxHighlight;
  EXPECT_EQ(window.SyntaxEditor != nullptr, syntax);
  EXPECT_EQ(window.PlainEditor != nullptr, !syntax);
  window.SwapEditors();
  EXPECT_EQ(window.SyntaxEditor != nullptr, !syntax);
  EXPECT_EQ(window.PlainEditor != nullptr, syntax);
  window.InstallEditorHooks();
  window.SwitchPage(0);
  memo->Selected = true;
  memo->Memo.Add(QStringLiteral("old"));
  WhenShown<TjqTextEditorBase>([](TjqTextEditorBase& e) {
    e.M1->setPlainText(QStringLiteral("new"));
    e.OkBtnClick();
  });
  jqMemoEditor(nullptr);
  EXPECT_EQ(Lines(memo->Memo), QStringList({"new"}));
  EXPECT_EQ(window.UndoList.size(), 1u);
}

// ---- pickers

TEST_F(TextEditorsTest, BracketNames) {
  const std::pair<const char*, const char*> rows[] = {
      {"Total", "Total"},
      {"Orders.Amount", "Orders.Amount"},
      {"a_1", "a_1"},
      {"PAGE#", "[PAGE#]"},
      {"Итог", "[Итог]"},
      {"two words", "[two words]"},
      {"Orders.\"Amount\"", "[Orders.\"Amount\"]"},
  };
  for (auto [name, expected] : rows) {
    EXPECT_EQ(jqBracketName(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
  }
}

// Picks a variable: category row, variable row.
void PickVariable(TjqExprForm& builder, int category, int variable) {
  WhenShown<TjqVarForm>([=](TjqVarForm& f) {
    f.CategoryLB->setCurrentRow(category);
    f.VarLB->setCurrentRow(variable);
    QTest::mouseClick(f.Button1, Qt::LeftButton);
  });
  Click(builder.InsVarBtn);
}

TEST_F(TextEditorsTest, VariablesAndFieldsThroughTheBuilder) {
  MakeDataSources();
  TjqDesignerForm window(true);
  const TScopedDesigner current(&window);
  QString seen;
  WhenShown<TjqExprForm>([&](TjqExprForm& builder) {
    PickVariable(builder, 0, 0);  // Totals / Total
    PickVariable(builder, 0, 1);  // Totals / Итог
    PickVariable(builder, 2, 0);  // system variables / Страница
    Click(builder.OperatorButtons[0]);
    WhenShown<TjqFieldsForm>([](TjqFieldsForm& f) {
      EXPECT_EQ(f.DatasetsLB->count(), 2);
      f.DatasetsLB->setCurrentRow(f.DatasetsLB->row(f.DatasetsLB->findItems("Orders", {})[0]));
      f.FieldsLB->setCurrentRow(0);
      QTest::mouseClick(f.Button1, Qt::LeftButton);
    });
    Click(builder.InsDBBtn);
    seen = builder.ExprMemo->toPlainText();
    QTest::mouseClick(builder.Button1, Qt::LeftButton);
  });
  EXPECT_EQ(window.PickExpression(), QStringLiteral("[Total[Итог][PAGE#]+ [Orders.\"Amount\"]]"));
  EXPECT_EQ(seen, QStringLiteral("Total[Итог][PAGE#]+ [Orders.\"Amount\"]"));
  // The pickers remember what was used last.
  EXPECT_EQ(jqLastVarCategory, jqLoadStr(55075));
  EXPECT_EQ(jqLastDataSet, QStringLiteral("Orders"));
  WhenShown<TjqFieldsForm>([](TjqFieldsForm& f) {
    EXPECT_EQ(f.DatasetsLB->currentItem()->text(), QStringLiteral("Orders"));
    f.FieldsLB->setCurrentRow(1);
    f.FieldsLB->setCurrentItem(f.FieldsLB->item(1));
    QTest::mouseClick(f.Button1, Qt::LeftButton);
  });
  EXPECT_EQ(window.PickDBField(), QStringLiteral("[Orders.\"Customer\"]"));
  WhenShown<TjqExprForm>([](TjqExprForm& builder) {
    WhenShown<TjqVarForm>([](TjqVarForm& f) {
      EXPECT_EQ(f.CategoryLB->currentRow(), 2);
      EXPECT_EQ(f.VarLB->item(0)->text(), jqLoadStr(55110));
      f.SetModalResult(mrCancel);
    });
    Click(builder.InsVarBtn);
    // Esc in the memo cancels the builder.
    QTest::keyClick(builder.ExprMemo, Qt::Key_Escape);
  });
  EXPECT_EQ(window.PickExpression(), QString());
  WhenShown<TjqFieldsForm>([](TjqFieldsForm& f) { f.SetModalResult(mrCancel); });
  EXPECT_EQ(window.PickDBField(), QString());
}

TEST_F(TextEditorsTest, FunctionsWithArguments) {
  struct Row {
    const char* name;
    QStringList args;
    int enabledRows;
    const char* expected;
  } rows[] = {
      {"SUM", {"[Orders.\"Amount\"]", "", ""}, 3, "SUM([Orders.\"Amount\"])"},
      {"SUM", {"A", "", "C"}, 3, "SUM(A, C)"},
      {"COUNT", {"MasterData1", "", ""}, 1, "COUNT(MasterData1)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    TjqExprForm builder;
    int enabled = 0;
    QTimer::singleShot(0, [&] {
      WhenShown<TjqFuncForm>([&](TjqFuncForm& f) {
        const auto found = f.FuncLB->findItems(QString::fromLatin1(row.name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        f.FuncLB->setCurrentItem(found[0]);
        EXPECT_TRUE(f.FuncLabel->text().contains(QLatin1Char('(')));
        WhenShown<TjqFuncArgForm>([&](TjqFuncArgForm& a) {
          enabled = 1 + a.ArgEdit2->isEnabled() + a.ArgEdit3->isEnabled();
          a.ArgEdit1->SetText(row.args[0]);
          a.ArgEdit2->SetText(row.args[1]);
          a.ArgEdit3->SetText(row.args[2]);
          QTest::mouseClick(a.Button1, Qt::LeftButton);
        });
        QTest::mouseClick(f.Button1, Qt::LeftButton);
      });
      Click(builder.InsFuncBtn);
      builder.SetModalResult(mrOk);
    });
    builder.ShowModal();
    EXPECT_EQ(builder.ExprMemo->toPlainText(), QString::fromUtf8(row.expected));
    // COUNT's signature has one comma-free argument list only when the catalogue says so.
    if (row.enabledRows == 1) {
      EXPECT_EQ(
          enabled,
          1 + int(jqInstalledFunctions->GetFunctionDescription("COUNT").section('/', 0, 0).count(
                      ',') > 0));
    } else {
      EXPECT_EQ(
          enabled,
          1 + std::min<int>(
                  2, jqInstalledFunctions->GetFunctionDescription("SUM").section('/', 0, 0).count(
                         ',')));
    }
  }
}

TEST_F(TextEditorsTest, FunctionTreeListsTheCatalogue) {
  TjqFuncForm form;
  ASSERT_EQ(form.Tree1->topLevelItemCount(), 1);
  QTreeWidgetItem* root = form.Tree1->topLevelItem(0);
  EXPECT_EQ(root->text(0), jqLoadStr(55348));
  TStringList categories;
  jqInstalledFunctions->GetCategoryList(&categories);
  ASSERT_EQ(root->childCount(), categories.Count());
  EXPECT_EQ(form.FuncLB->count(), jqInstalledFunctions->Count());
  form.Tree1->setCurrentItem(root->child(0));
  TStringList names;
  jqInstalledFunctions->GetFunctionList(categories.Get(0), &names);
  EXPECT_EQ(form.FuncLB->count(), names.Count());
  const QString description = jqInstalledFunctions->GetFunctionDescription(names.Get(0));
  EXPECT_EQ(form.FuncLabel->text(), description.section(QLatin1Char('/'), 0, 0))
      << description.toStdString();
  EXPECT_EQ(form.DescrLabel->text(), description.section(QLatin1Char('/'), 1).left(1000));
}

// Each picker line shows its 16-pixel glyph at left + 2 and the name from left + 20; the
// builder's and the editors' buttons carry glyphs instead of letters.
TEST_F(TextEditorsTest, PickerLinesAndButtonsShowGlyphs) {
  TjqFuncForm form;
  form.show();
  ASSERT_GT(form.FuncLB->count(), 0);
  const QRect line = form.FuncLB->visualItemRect(form.FuncLB->item(0));
  EXPECT_EQ(line.height(), 16);
  form.FuncLB->clearSelection();
  form.FuncLB->setCurrentRow(-1);
  const QImage image =
      form.FuncLB->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb base = form.FuncLB->palette().base().color().rgb();
  const auto inkIn = [&](int x0, int x1, QRgb colour, bool exact) {
    int n = 0;
    for (int y = line.top(); y <= line.bottom(); ++y) {
      for (int x = line.left() + x0; x < line.left() + x1; ++x) {
        const QRgb p = image.pixel(x, y) & 0xFFFFFF;
        if (exact ? p == (colour & 0xFFFFFF) : p != (base & 0xFFFFFF)) ++n;
      }
    }
    return n;
  };
  // The glyph is the navy "f"; olive never shows; nothing is drawn left of it.
  EXPECT_GT(inkIn(2, 18, qRgb(0, 0, 128), true), 5);
  EXPECT_EQ(inkIn(0, 18, qRgb(128, 128, 0), true), 0);
  EXPECT_EQ(inkIn(0, 2, 0, false), 0);
  EXPECT_GT(inkIn(20, 60, 0, false), 5);

  TjqExprForm builder;
  for (TjqSpeedButton* b : {builder.InsDBBtn, builder.InsVarBtn, builder.InsFuncBtn}) {
    EXPECT_EQ(b->GetGlyph().Width(), 16) << b->Name().toStdString();
    EXPECT_FALSE(b->Caption().isEmpty());
  }
  TjqEditorForm editor;
  for (TjqSpeedButton* b : {editor.InsExprBtn, editor.InsDBBtn, editor.WordWrapBtn,
                            editor.ScriptBtn, editor.CancelBtn, editor.OkBtn, editor.EditTag}) {
    EXPECT_EQ(b->GetGlyph().Width(), 16) << b->Name().toStdString();
    EXPECT_TRUE(b->Caption().isEmpty()) << b->Name().toStdString();
  }
}

// ---- display format

TEST_F(TextEditorsTest, DisplayFormatDialog) {
  struct Row {
    const char* name;
    qint32 start;
    int category, subtype;
    const char* decimals;
    const char* separator;
    bool ok;
    qint32 expected;
  } rows[] = {
      {"date 05.11.1998", 0x01000200 | ',', 2, 1, "", "", true, 0x02010000 | ','},
      {"number with an empty separator", 0, 1, 1, "2", "", true, 0x01010200 | ','},
      {"number with a non-numeric decimals edit", 0, 1, 0, "x", ".", true, 0x01000000 | '.'},
      // Kept as the report's code page has it, the byte the build reads.
      {"a separator beyond ASCII", 0, 1, 1, "2", "ю", true, 0x01010200 | 0xFE},
      {"cancel keeps the format", 0x01000200 | ',', 2, 1, "", "", false, 0x01000200 | ','},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TjqFmtForm form;
    form.Format = row.start;
    form.FormatStr = QStringLiteral("kept");
    QTimer::singleShot(0, [&] {
      form.CatLB->setCurrentRow(row.category);
      form.CatLBClick();
      form.TypeLB->setCurrentRow(row.subtype);
      if (row.category == 1) {
        form.DecEdit->setText(QString::fromLatin1(row.decimals));
        form.SplEdit->setText(QString::fromUtf8(row.separator));
      } else {
        EXPECT_FALSE(form.DecEdit->isEnabled());
        EXPECT_TRUE(form.DecEdit->text().isEmpty());
      }
      QTest::mouseClick(row.ok ? form.Button1 : form.Button2, Qt::LeftButton);
    });
    EXPECT_EQ(form.ShowModal(), row.ok ? mrOk : mrCancel);
    EXPECT_EQ(form.Format, row.expected);
    EXPECT_EQ(form.FormatStr, QStringLiteral("kept"));
  }
}

TEST_F(TextEditorsTest, DisplayFormatRefusesDecimalsOutsideAByte) {
  qint32 format = 0x01000200 | ',';
  QString pattern;
  ui.Queue(TUiAnswer::Button(mrOk));
  ui.Queue(TUiAnswer::Button(mrOk));
  jqFormatEditorDialog = jqEditDisplayFormat;
  // Each answer runs in the dialog's loop after the refused OK has been handled.
  int step = 0;
  std::function<void(TjqFmtForm&)> answer = [&](TjqFmtForm& form) {
    static const char* const values[] = {"300", "-1", "255"};
    if (step == 0) {
      EXPECT_TRUE(form.DecEdit->isEnabled());
      EXPECT_EQ(form.DecEdit->text(), QStringLiteral("2"));
    } else {
      EXPECT_EQ(form.ModalResult(), mrNone) << "refused " << values[step - 1];
    }
    if (step == 2) {
      form.TypeLB->setCurrentRow(4);
      form.FormatEdit->setText(QStringLiteral("#,##0.000"));
    }
    form.DecEdit->setText(QString::fromLatin1(values[step]));
    ++step;
    if (step < 3) WhenShown<TjqFmtForm>(answer);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
  };
  WhenShown<TjqFmtForm>(answer);
  EXPECT_TRUE(jqFormatEditorDialog(format, pattern));
  jqFormatEditorDialog = nullptr;
  EXPECT_EQ(step, 3);
  EXPECT_EQ(format, 0x0104FF00 | ',');
  EXPECT_EQ(pattern, QStringLiteral("#,##0.000"));
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_TRUE(ui.Calls()[0].Text.contains(QStringLiteral("Дес. знаков")));
  EXPECT_TRUE(ui.Calls()[0].Text.contains(QStringLiteral("255")));
}

// The separator the dialog shows for a stored format is the one the build prints, and OK keeps
// it; a character the report's code page lacks is refused, naming the field.
TEST_F(TextEditorsTest, DisplayFormatShowsTheSeparatorThePreviewPrints) {
  const struct Row {
    const char* name;
    int stored;           // the format's separator byte
    const char* shown;    // in the separator edit
    const char* printed;  // 1234.5 by the format, as the build prints it
    int kept;             // the byte after OK
  } rows[] = {
      {"point", '.', ".", "1234.50", '.'},
      {"comma", ',', ",", "1234,50", ','},
      {"none: the locale's", 0, "", "1234,50", ','},
      {"a letter of the code page", 0xFE, "ю", "1234ю50", 0xFE},
      {"a sign of the code page", 0xB9, "№", "1234№50", 0xB9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const qint32 stored = jqMakeFormat(fcNumber, 1, 2, row.stored);
    EXPECT_EQ(jqFormatValue(Variant(1234.5), stored, QString()), QString::fromUtf8(row.printed));
    TjqFmtForm form;
    form.Format = stored;
    QString shown;
    QTimer::singleShot(0, [&] {
      shown = form.SplEdit->text();
      QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(shown, QString::fromUtf8(row.shown));
    EXPECT_EQ(form.Format, jqMakeFormat(fcNumber, 1, 2, row.kept));
  }

  // An Arabic decimal separator has no byte in the code page: OK is refused until it is changed.
  TjqFmtForm form;
  form.Format = jqMakeFormat(fcNumber, 1, 2, ',');
  ui.Queue(TUiAnswer::Button(mrOk));
  int step = 0;
  std::function<void(TjqFmtForm&)> answer = [&](TjqFmtForm& shownForm) {
    if (step == 0) {
      shownForm.SplEdit->setText(QStringLiteral("\u066B"));
      WhenShown<TjqFmtForm>(answer);
    } else {
      EXPECT_EQ(shownForm.ModalResult(), mrNone);
      shownForm.SplEdit->setText(QStringLiteral("."));
    }
    ++step;
    QTest::mouseClick(shownForm.Button1, Qt::LeftButton);
  };
  WhenShown<TjqFmtForm>(answer);
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(step, 2);
  EXPECT_EQ(form.Format, jqMakeFormat(fcNumber, 1, 2, '.'));
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Поле «Разделитель дроби»: знак «\u066B» нельзя "
                                               "сохранить в формате, выберите другой (например "
                                               "«,» или «.»)."));
}

// ---- highlight

TEST_F(TextEditorsTest, HighlightDialog) {
  TjqHilightForm form;
  form.FillColor = clTransparent;
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(form.RB1->isChecked());
    EXPECT_FALSE(form.SpeedButton2->Enabled());
    QTest::mouseClick(form.RB2, Qt::LeftButton);
    EXPECT_TRUE(form.SpeedButton2->Enabled());
    EXPECT_EQ(form.FillColor, clTransparent);
    ui.Queue(TUiAnswer::ChosenColor(clYellow));
    Click(form.SpeedButton2);
    EXPECT_EQ(form.FillColor, clYellow);
    QTest::mouseClick(form.RB1, Qt::LeftButton);
    EXPECT_EQ(form.FillColor, clTransparent);
    QTest::mouseClick(form.Button4, Qt::LeftButton);
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST_F(TextEditorsTest, HighlightCommandWritesEverySelectedMemo) {
  TjqDesignerForm window(true);
  const TScopedDesigner current(&window);
  window.SwitchPage(0);
  memo->Selected = true;
  memo2->Selected = true;
  memo->HighlightFontStyle = 8 | 2;
  memo2->HighlightFontStyle = 8;
  memo2->HighlightFillColor = clRed;  // the last selected one fills the dialog
  // Cancel changes nothing.
  WhenShown<TjqHilightForm>(
      [](TjqHilightForm& f) { QTest::mouseClick(f.Button4, Qt::LeftButton); });
  window.HighlightEditor(nullptr);
  EXPECT_EQ(memo->HighlightFontStyle, 10);
  EXPECT_TRUE(window.UndoList.empty());
  WhenShown<TjqHilightForm>([](TjqHilightForm& f) {
    EXPECT_TRUE(f.RB2->isChecked());
    EXPECT_FALSE(f.CB1->isChecked());
    f.CB2->setChecked(true);
    f.CB3->setChecked(true);
    f.Edit1->SetText(QStringLiteral("[Total] > 0"));
    QTest::mouseClick(f.Button3, Qt::LeftButton);
  });
  window.UpdateToolbarState();
  QTest::mouseClick(window.HlB1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  for (TjqMemoView* m : {memo, memo2}) {
    EXPECT_EQ(m->HighlightFontStyle, 1 | 4);
    EXPECT_EQ(m->HighlightCondition, QStringLiteral("[Total] > 0"));
    EXPECT_EQ(m->HighlightFillColor, clRed);
  }
  EXPECT_EQ(window.UndoList.size(), 1u);
}

}  // namespace
}  // namespace quarnel
