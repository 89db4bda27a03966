// The variables editor driven offscreen: declaring, typing values, PL/SQL tables and their
// memory display, scanning the SQL text, and copying back only on OK.
#include "oracle_direct/variables_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "oracle_direct/query.h"
#include "oracle_direct/tests/editors/editor_support.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel::oradirect::test {
namespace {

QStringList ListLines(const TVariablesForm& form) {
  QStringList lines;
  for (int i = 0; i < form.VarList->count(); ++i) lines << form.VarList->item(i)->text();
  return lines;
}

// A variable without a value reads as null or unassigned.
bool Blank(const Variant& value) { return value.IsNull() || value.IsEmpty(); }

QStringList Names(TOracleQuery& query) {
  QStringList names;
  for (int i = 0; i < query.VariableCount(); ++i) names << query.VariableName(i);
  return names;
}

// An editor opened (not modally) on the query, as the modal call would fill it.
std::unique_ptr<TVariablesForm> Open(TOracleQuery& query) {
  auto form = std::make_unique<TVariablesForm>();
  form->SetVariables(query.Variables());
  form->show();
  return form;
}

TEST(VariablesEditor, NamesAndTypes) {
  EXPECT_EQ(NormalVariableName("empno"), ":EMPNO");
  EXPECT_EQ(NormalVariableName(":Ename"), ":ENAME");
  EXPECT_EQ(VariableTypeName(97), "Char");
  EXPECT_EQ(VariableTypeName(10), "PL/SQL String");
  EXPECT_EQ(VariableTypeName(2), "?");
  const int codes[] = {3, 4, 5, 12, 8, 24, 116, 112, 113, 114, 110, 108, 10, 97, 1};
  for (int i = 0; i < VariableTypeCount; ++i) {
    EXPECT_EQ(VariableTypeCode(i), codes[i]) << i;
    EXPECT_EQ(VariableTypeIndex(codes[i]), i) << i;
  }
}

TEST(VariablesEditor, NewFillsTheFirstFreeNameUpToAHundred) {
  TOracleQuery query;
  auto form = Open(query);
  EXPECT_EQ(form->VarList->count(), 0);
  EXPECT_EQ(form->VarList->currentRow(), -1);
  EXPECT_FALSE(form->DeleteBtn->isEnabled());
  EXPECT_FALSE(form->NameEdit->isEnabled());

  form->NewBtn->click();
  EXPECT_EQ(ListLines(*form), QStringList{":VAR1 (String)"});
  EXPECT_EQ(form->NameEdit->text(), ":VAR1");
  EXPECT_TRUE(form->DeleteBtn->isEnabled());
  EXPECT_TRUE(form->Modified());

  // A gap is filled first; with all hundred names taken nothing is added.
  form->WorkQuery()->DeclareVariable(":VAR3", 3);
  for (int i = 0; i < 98; ++i) form->NewBtn->click();
  EXPECT_EQ(form->WorkQuery()->VariableName(1), ":VAR3");
  EXPECT_EQ(form->WorkQuery()->VariableName(2), ":VAR2");
  EXPECT_EQ(form->WorkQuery()->VariableCount(), 100);
  form->NewBtn->click();
  EXPECT_EQ(form->WorkQuery()->VariableCount(), 100);

  // Delete keeps the position, or takes the last one at the end.
  form->VarList->setCurrentRow(99);
  form->DeleteBtn->click();
  EXPECT_EQ(form->VarList->currentRow(), 98);
  EXPECT_TRUE(Names(query).isEmpty());  // nothing reaches the query before OK
}

TEST(VariablesEditor, RenameRetypeAndEnabling) {
  TOracleQuery query;
  query.DeclareVariable("n", 3);
  auto form = Open(query);
  EXPECT_EQ(form->VarList->currentRow(), 0);
  EXPECT_EQ(form->TypeList->currentText(), "Integer");

  form->NameEdit->setText("total");
  EXPECT_EQ(ListLines(*form), QStringList{":TOTAL (Integer)"});

  struct Row {
    const char* type;
    bool value, table;
  };
  const Row rows[] = {{"Integer", true, true},        {"Date", true, true},
                      {"Long", false, false},         {"CLOB", false, false},
                      {"PL/SQL String", true, false}, {"Substitution", true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    form->TypeList->setCurrentText(row.type);
    EXPECT_EQ(ListLines(*form).value(0),
              ":TOTAL (" + VariableTypeName(form->WorkQuery()->VariableType(0)) + ")");
    EXPECT_EQ(form->WorkQuery()->VariableType(0), VariableTypeCode(form->TypeList->currentIndex()));
    EXPECT_EQ(form->ValueEdit->isEnabled(), row.value);
    EXPECT_EQ(form->TableCheck->isEnabled(), row.table);
  }

  // A value that does not convert is refused with a message and the old value stays.
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  form->TypeList->setCurrentText("Integer");
  form->ValueEdit->setText("12");
  EXPECT_TRUE(form->ValueEditExit());
  form->ValueEdit->setText("twelve");
  EXPECT_FALSE(form->ValueEditExit());
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, "Error converting value");
  EXPECT_EQ(form->WorkQuery()->GetVariable(":TOTAL").AsInteger(), 12);
  form->ValueEdit->clear();
  EXPECT_TRUE(form->ValueEditExit());
  EXPECT_TRUE(Blank(form->WorkQuery()->GetVariable(":TOTAL")));
}

TEST(VariablesEditor, TableSizesAndMemory) {
  struct Row {
    const char* type;
    const char* tableSize;
    const char* stringSize;  // null: the field stays disabled
    const char* text;
    bool red;
  };
  const Row rows[] = {
      {"String", "1000", "40", " 40000 bytes (Oracle8 only!) ", true},
      {"String", "800", "40", " 32000 bytes ", false},
      {"Integer", "25", nullptr, " 550 bytes ", false},
      {"Float", "1478", nullptr, " 32516 bytes (Oracle8 only!) ", true},
      {"Date", "4644", nullptr, " 32508 bytes ", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + row.tableSize);
    TOracleQuery query;
    query.DeclareVariable("list", 5);
    auto form = Open(query);
    form->TypeList->setCurrentText(row.type);
    form->TableCheck->click();
    EXPECT_EQ(form->TableSizeEdit->text(), "25");
    EXPECT_EQ(form->StringSizeEdit->text(), row.stringSize ? "40" : "");
    EXPECT_EQ(form->StringSizeEdit->isEnabled(), row.stringSize != nullptr);
    EXPECT_FALSE(form->ValueEdit->isEnabled());
    form->TableSizeEdit->setText(row.tableSize);
    EXPECT_TRUE(form->SizeEditExit(form->TableSizeEdit));
    EXPECT_FALSE(form->MemoryPanel->isHidden());
    EXPECT_EQ(form->MemoryLabel->text(), row.text);
    EXPECT_EQ(form->MemoryLabel->palette().color(QPalette::WindowText) == QColor(Qt::red), row.red);
    const TVariableData& variable = form->WorkQuery()->Variables().Items(0);
    EXPECT_TRUE(variable.IsTable);
    EXPECT_EQ(variable.ElementCount, QByteArray(row.tableSize).toInt());
    // Unchecking clears the sizes and hides the display.
    form->TableCheck->click();
    EXPECT_TRUE(form->MemoryPanel->isHidden());
    EXPECT_EQ(form->TableSizeEdit->text(), "");
    EXPECT_FALSE(form->WorkQuery()->Variables().Items(0).IsTable);
  }
}

TEST(VariablesEditor, ScanAsksAboutUnusedVariables) {
  struct Row {
    const char* name;
    std::vector<int> answers;
    QStringList remaining;
    int questions;
  };
  const Row rows[] = {
      {"No keeps", {mrNo, mrNo}, {":ENAME", ":SAL", ":EMPNO"}, 2},
      {"Yes deletes", {mrYes, mrNo}, {":SAL", ":EMPNO"}, 2},
      {"All deletes the rest", {mrAll}, {":EMPNO"}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TOracleQuery query;
    query.SQL().SetText("select * from emp where empno = :empno");
    query.DeclareVariable("ename", 5);
    query.DeclareVariable("sal", 4);
    TScriptedUiService ui;
    TUiServiceScope scope(ui);
    for (int answer : row.answers) ui.Queue(TUiAnswer::Button(answer));
    auto form = Open(query);
    form->ScanBtn->click();
    EXPECT_EQ(Names(*form->WorkQuery()), row.remaining);
    ASSERT_EQ(static_cast<int>(ui.Calls().size()), row.questions);
    EXPECT_EQ(ui.Calls()[0].Text, "Variable :ENAME is not used in the SQL text.\r\n\r\nDelete it?");
    EXPECT_EQ(ui.Calls()[0].Flags, int(mbYes | mbNo | mbAll));
    EXPECT_EQ(Names(query), (QStringList{":ENAME", ":SAL"}));
  }
}

TEST(VariablesEditor, OnlyOkCopiesBack) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  TComponent owner;
  owner.SetName("Module");
  auto* query = new TOracleQuery(&owner);
  query->SetName("EmpQuery");
  query->DeclareVariable("hired", 12);

  // Cancel after edits leaves the query as it was.
  QString caption;
  WhenModal<TVariablesForm>([&caption](TVariablesForm* form) {
    caption = form->Caption();
    form->NewBtn->click();
    form->VarList->setCurrentRow(0);
    form->ValueEdit->setText("01.02.2003");
    form->ValueEditExit();
    form->CancelBtn->click();
  });
  EXPECT_FALSE(EditQueryVariables(query));
  EXPECT_EQ(caption, "Module.EmpQuery Variables");
  EXPECT_EQ(Names(*query), QStringList{":HIRED"});
  EXPECT_TRUE(Blank(query->GetVariable(":HIRED")));

  // OK with a date typed in (the exit handler runs for the focused field) copies it back.
  WhenModal<TVariablesForm>([](TVariablesForm* form) {
    form->VarList->setCurrentRow(0);
    form->ValueEdit->setText("01.02.2003");
    form->ValueEdit->setFocus();
    form->OKBtnClick();
  });
  EXPECT_TRUE(EditQueryVariables(query));
  EXPECT_EQ(query->GetVariable(":HIRED").AsDateTime(), EncodeDate(2003, 2, 1));

  // OK without a change reports nothing changed.
  WhenModal<TVariablesForm>([](TVariablesForm* form) { form->OKBtnClick(); });
  EXPECT_FALSE(EditQueryVariables(query));
  EXPECT_EQ(query->GetVariable(":HIRED").AsDateTime(), EncodeDate(2003, 2, 1));

  // Help opens the library's help at the editor's topic.
  WhenModal<TVariablesForm>([](TVariablesForm* form) {
    form->HelpBtn->click();
    form->CancelBtn->click();
  });
  EditQueryVariables(query);
  ASSERT_FALSE(ui.Calls().empty());
  EXPECT_EQ(ui.Calls().back().Kind, ucShowHelp);
  EXPECT_EQ(ui.Calls().back().Text, "Variables property editor");
}

}  // namespace
}  // namespace quarnel::oradirect::test
