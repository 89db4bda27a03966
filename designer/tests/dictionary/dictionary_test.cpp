// The data dictionary editor and the variable-list editor driven through their own widgets, over
// tables of the sample database opened through the BDE-style data sets and report data sets
// that walk them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "designer/combo_edit.h"
#include "designer/dict_form.h"
#include "designer/dictionary_lists.h"
#include "designer/expression_builder.h"
#include "designer/speed_button.h"
#include "designer/tests/designer_test_support.h"
#include "designer/tests/modal_support.h"
#include "designer/vared_form.h"
#include "engine/files/data_dictionary.h"
#include "engine/model/dataset.h"
#include "engine/model/model_links.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/table.h"
#include "platform/rtl/streams.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

using test::Click;
using test::WhenShown;

// "name=value" per entry, in order.
QStringList Entries(const TjqVariables& list) {
  QStringList result;
  for (int i = 0; i < list.Count(); ++i)
    result << list.GetName(i) + QLatin1Char('=') + list.GetValue(i).AsString();
  return result;
}

QStringList Items(const QListWidget* list) {
  QStringList result;
  for (int i = 0; i < list->count(); ++i) result << list->item(i)->text();
  return result;
}

QStringList Children(const QTreeWidgetItem* node) {
  QStringList result;
  for (int i = 0; i < node->childCount(); ++i) result << node->child(i)->text(0);
  return result;
}

QStringList TopLevel(const QTreeWidget* tree) {
  QStringList result;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) result << tree->topLevelItem(i)->text(0);
  return result;
}

QTreeWidgetItem* Find(QTreeWidget* tree, const QString& text) {
  const QList<QTreeWidgetItem*> found =
      tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

void SelectListItems(QListWidget* list, const QStringList& names) {
  list->clearSelection();
  for (const QString& name : names) {
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    found.first()->setSelected(true);
  }
}

QByteArray DictionaryBytes(TjqDataDictionary& dictionary) {
  TMemoryStream stream;
  dictionary.SaveToStream(stream);
  return stream.Bytes();
}

// Sets entries of a list in order: "name=value" ("name" alone for an empty value).
void SetEntries(TjqVariables& list, const QStringList& entries) {
  list.Clear();
  for (const QString& entry : entries) {
    const int eq = static_cast<int>(entry.indexOf(QLatin1Char('=')));
    list.SetVariable(eq < 0 ? entry : entry.left(eq), eq < 0 ? QString() : entry.mid(eq + 1));
  }
}

class DictionaryTest : public test::DesignerTestBase {
 protected:
  DictionaryTest() {
    dataForm.SetName(QStringLiteral("DataForm"));
    const QString db = QDir(test::scratchDir()).filePath(QStringLiteral("sample.db"));
    QFile script(QStringLiteral(QUARNEL_SOURCE_DIR "/data/sample/sample_db.sql"));
    EXPECT_TRUE(script.open(QIODevice::ReadOnly));
    CreateDatabaseFromScript(db, QString::fromUtf8(script.readAll()));
    for (const char* name : {"Orders", "Customers", "Products"}) {
      auto* table = new TTable(&dataForm);
      table->SetName(QString::fromLatin1(name));
      table->SetDatabaseName(db);
      table->SetTableName(QString::fromLatin1(name).toLower());
    }
    for (const char* name : {"jqOrders", "jqCustomers"}) {
      auto* source = new TjqDBDataSet(&dataForm);
      source->SetName(QString::fromLatin1(name));
    }
    savedOwner = jqModelLinks.ReportOwner;
    jqModelLinks.ReportOwner = [this](TjqReport*) { return &dataForm; };
    dictionary = report.Dictionary.get();
  }
  ~DictionaryTest() override {
    form.reset();
    jqModelLinks.ReportOwner = savedOwner;
  }

  // The dialog shown (not modally) over the report's dictionary.
  TjqDictForm& Open() {
    form = std::make_unique<TjqDictForm>();
    form->TargetReport = &report;
    form->show();
    return *form;
  }

  // In-place editing of a variable-tree node, confirmed with Enter.
  void Rename(QTreeWidgetItem* node, const QString& text) {
    form->VarTree->setCurrentItem(node);
    Click(form->EditBtn);
    auto* editor = form->VarTree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the edit through a queued call.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->VarTreeEditing());
  }

  void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TForm dataForm;
  TjqDataDictionary* dictionary = nullptr;
  std::unique_ptr<TjqDictForm> form;
  std::function<TComponent*(TjqReport*)> savedOwner;
};

// ---- variables page

TEST_F(DictionaryTest, EmptyDictionaryShowsNoneUntilACategoryIsAdded) {
  TjqDictForm& f = Open();
  EXPECT_EQ(TopLevel(f.VarTree), QStringList({"[Нет]"}));
  EXPECT_EQ(TjqDictForm::ImageIndex(f.VarTree->topLevelItem(0)), TjqDictForm::imNone);
  EXPECT_FALSE(f.VarTree->rootIsDecorated());
  EXPECT_FALSE(f.ExprCB->isEnabled());

  Click(f.NewCategoryBtn);
  EXPECT_EQ(TopLevel(f.VarTree), QStringList({"Category1"}));
  EXPECT_TRUE(f.VarTree->rootIsDecorated());
  EXPECT_TRUE(f.VarTreeEditing());
  EXPECT_EQ(Entries(*f.EditVariables), QStringList({" Category1="}));
  QTest::keyClick(f.VarTree->viewport()->findChild<QLineEdit*>(), Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(f.ModalResult(), mrNone);  // Escape ends the in-place edit, not the dialog
  EXPECT_FALSE(f.VarTreeEditing());

  // Insert with Ctrl adds a category, numbered past the names taken (in any letter case).
  f.EditVariables->SetVariable(QStringLiteral(" CATEGORY2"), QString());
  Key(f.VarTree, Qt::Key_Escape);
  EXPECT_EQ(f.ModalResult(), mrCancel);  // Escape in the tree is Cancel
  f.VarTree->setFocus();
  Key(f.VarTree, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(f.VarTree->currentItem()->text(0), QStringLiteral("Category3"));
}

TEST_F(DictionaryTest, NewNamesStopAtAThousand) {
  for (int i = 1; i <= 1000; ++i) {
    dictionary->Variables.SetVariable(QStringLiteral(" Category%1").arg(i), QString());
    dictionary->Variables.SetVariable(QStringLiteral("Variable%1").arg(i), QString());
  }
  TjqDictForm& f = Open();
  const int count = f.EditVariables->Count();
  Click(f.NewCategoryBtn);
  Click(f.NewVarBtn);
  EXPECT_EQ(f.EditVariables->Count(), count);
  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_TRUE(ui.Calls()[0].Text.contains(QStringLiteral("Category1000")));
  EXPECT_TRUE(ui.Calls()[1].Text.contains(QStringLiteral("Variable1000")));
}

TEST_F(DictionaryTest, NewVariableGoesToTheEndOfItsCategory) {
  SetEntries(dictionary->Variables, {" Totals", "Sum=1 + 2", " Other", "Tax=3"});
  TjqDictForm& f = Open();
  EXPECT_EQ(TopLevel(f.VarTree), QStringList({"Totals", "Other"}));
  EXPECT_EQ(Children(f.VarTree->topLevelItem(0)), QStringList({"Sum"}));
  // From a variable of the first category.
  f.VarTree->setCurrentItem(Find(f.VarTree, QStringLiteral("Sum")));
  Click(f.NewVarBtn);
  EXPECT_EQ(Entries(*f.EditVariables),
            QStringList({" Totals=", "Sum=1 + 2", "Variable1=", " Other=", "Tax=3"}));
  EXPECT_EQ(f.VarTree->currentItem()->text(0), QStringLiteral("Variable1"));
  EXPECT_EQ(f.VarTree->currentItem()->parent()->text(0), QStringLiteral("Totals"));
  EXPECT_TRUE(f.VarTreeEditing());
  QTest::keyClick(f.VarTree->viewport()->findChild<QLineEdit*>(), Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Insert without Ctrl on the last category appends at the end of the list.
  f.VarTree->setCurrentItem(Find(f.VarTree, QStringLiteral("Other")));
  Key(f.VarTree, Qt::Key_Insert);
  EXPECT_EQ(f.EditVariables->GetName(f.EditVariables->Count() - 1), QStringLiteral("Variable2"));
}

TEST_F(DictionaryTest, RenameRefusesTakenNames) {
  struct Case {
    const char* name;
    const char* node;
    const char* text;
    bool accepted;
    const char* entry;  // the entry that holds the old value afterwards
  };
  const Case cases[] = {
      {"taken in another letter case", "Variable1", "variable2", false, "Variable1"},
      {"own name in another case", "Variable1", "VARIABLE1", true, "VARIABLE1"},
      {"free name", "Variable1", "Amount", true, "Amount"},
      {"empty", "Variable1", "", false, "Variable1"},
      {"leading blank", "Variable1", " Totals2", false, "Variable1"},
      {"category to a taken category", "Totals", "other", false, " Totals"},
      {"category to a variable's name", "Totals", "Variable2", true, " Variable2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEntries(dictionary->Variables, {" Totals", "Variable1=A", "Variable2=B", " Other"});
    TjqDictForm& f = Open();
    Rename(Find(f.VarTree, QString::fromLatin1(c.node)), QString::fromLatin1(c.text));
    const QString shown = QString::fromLatin1(c.accepted ? c.text : c.node);
    EXPECT_NE(Find(f.VarTree, shown), nullptr);
    const int index = f.EditVariables->IndexOf(QString::fromLatin1(c.entry));
    ASSERT_GE(index, 0);
    EXPECT_EQ(f.EditVariables->GetName(index), QString::fromLatin1(c.entry));
    EXPECT_EQ(f.EditVariables->Count(), 4);
    // Position and value stay.
    if (QString::fromLatin1(c.node) == u"Variable1") {
      EXPECT_EQ(index, 1);
      EXPECT_EQ(f.EditVariables->GetValue(index).AsString(), QStringLiteral("A"));
    } else {
      EXPECT_EQ(index, 0);
    }
  }
}

TEST_F(DictionaryTest, DeleteRemovesACategoryWithItsVariables) {
  SetEntries(dictionary->Variables, {" Totals", "Sum=1", "Count=2", " Other", "Tax=3"});
  TjqDictForm& f = Open();
  f.VarTree->setCurrentItem(Find(f.VarTree, QStringLiteral("Count")));
  Key(f.VarTree, Qt::Key_Delete);
  EXPECT_EQ(Entries(*f.EditVariables), QStringList({" Totals=", "Sum=1", " Other=", "Tax=3"}));
  f.VarTree->setCurrentItem(Find(f.VarTree, QStringLiteral("Totals")));
  Click(f.DelBtn);
  EXPECT_EQ(Entries(*f.EditVariables), QStringList({" Other=", "Tax=3"}));
  EXPECT_EQ(TopLevel(f.VarTree), QStringList({"Other"}));
  f.VarTree->setCurrentItem(Find(f.VarTree, QStringLiteral("Other")));
  Click(f.DelBtn);
  EXPECT_EQ(f.EditVariables->Count(), 0);
  EXPECT_EQ(TopLevel(f.VarTree), QStringList({"[Нет]"}));
  EXPECT_FALSE(f.ExprCB->isEnabled());
}

TEST_F(DictionaryTest, ValueShowsAsFieldSystemVariableOrExpression) {
  struct Case {
    const char* name;
    const char* value;
    QStringList aliases;  // the dictionary's field aliases
    const char* combo;    // ValCombo's chosen item
    const char* row;      // ValList's selected row, null for none
    bool expression;
  };
  const Case cases[] = {
      {"system variable", "DATE", {}, "Системные переменные", "Дата", false},
      {"system variable in any case",
       "totalpages",
       {},
       "Системные переменные",
       "Всего страниц",
       false},
      {"field", "Customers.\"city\"", {}, "Customers", "city", false},
      // The field of a data set with a name of its own shows by its own dictionary name too.
      {"field of an aliased data set",
       "Orders.\"status\"",
       {"Orders=Заказы", "Orders.status=Состояние"},
       "Заказы",
       "Состояние",
       false},
      {"expression", "1 + 2", {}, "Customers", "[Нет]", true},
      {"unknown field", "Customers.\"nothing\"", {}, "Customers", "[Нет]", true},
      {"empty", "", {}, "Customers", "[Нет]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEntries(dictionary->FieldAliasList, c.aliases);
    SetEntries(dictionary->Variables, {" Cat", "Other=x + 1", "V"});
    dictionary->Variables.SetVariable(QStringLiteral("V"), QString::fromUtf8(c.value));
    TjqDictForm& f = Open();
    f.VarTree->setCurrentItem(Find(f.VarTree, QStringLiteral("Other")));
    f.VarTree->setCurrentItem(Find(f.VarTree, QStringLiteral("V")));
    EXPECT_EQ(f.ValCombo->currentText(), QString::fromUtf8(c.combo));
    ASSERT_NE(f.ValList->currentItem(), nullptr);
    EXPECT_EQ(f.ValList->currentItem()->text(), QString::fromUtf8(c.row));
    EXPECT_EQ(f.ExprCB->isChecked(), c.expression);
    EXPECT_EQ(f.ExprEdit->isEnabled(), c.expression);
    EXPECT_EQ(f.ExprEdit->Text(), c.expression ? QString::fromUtf8(c.value) : QString());
    // Showing changes nothing.
    EXPECT_EQ(f.EditVariables->GetVariable(QStringLiteral("V")).AsString(),
              QString::fromUtf8(c.value));
  }
}

TEST_F(DictionaryTest, ValueListOffersTheDictionarysDataSets) {
  SetEntries(dictionary->FieldAliasList,
             {"Orders=Заказы", "Products", "Products.price=Цена", "Products.added"});
  SetEntries(dictionary->Variables, {" Cat", "V"});
  TjqDictForm& f = Open();
  QStringList combo;
  for (int i = 0; i < f.ValCombo->count(); ++i) combo << f.ValCombo->itemText(i);
  // Data sets the dictionary does not name stay on offer under their own names.
  EXPECT_EQ(combo, QStringList({"Customers", "Products", "Заказы", "Системные переменные"}));
  f.ValCombo->setCurrentIndex(1);
  EXPECT_EQ(Items(f.ValList),
            QStringList({"[Нет]", "product_id", "name", "category", "Цена", "in_stock"}));
  f.ValCombo->setCurrentIndex(3);
  EXPECT_EQ(Items(f.ValList),
            QStringList({"[Нет]", "Страница", "Дата", "Время", "Строка", "Line through#", "Колонка",
                         "Current line#", "Всего страниц"}));
}

// The field pickers (the insert-field windows, the memo editor's and the expression builder's
// field lists) offer the dictionary's names, a data set's own fields included when the data
// set has a name of its own, and every data set whether or not the dictionary names it.
TEST_F(DictionaryTest, FieldPickersOfferTheDictionarysNames) {
  SetEntries(dictionary->FieldAliasList,
             {"Orders=Заказы", "Orders.total=Итого", "Orders.status=", "Products.price=Цена"});
  EXPECT_EQ(jqDictionaryDatasets(), QStringList({"Customers", "Products", "Заказы"}));
  const QStringList orders = jqDictionaryFields(QStringLiteral("Заказы"));
  EXPECT_TRUE(orders.contains(QStringLiteral("Итого"))) << orders.join(u',').toStdString();
  EXPECT_FALSE(orders.contains(QStringLiteral("total")));
  EXPECT_FALSE(orders.contains(QStringLiteral("status"))) << "a field left out stays out";
  EXPECT_TRUE(orders.contains(QStringLiteral("order_id")));
  EXPECT_EQ(jqDictionaryFields(QStringLiteral("Orders")), orders) << "asked by its own name";
  EXPECT_TRUE(jqDictionaryFields(QStringLiteral("Products")).contains(QStringLiteral("Цена")));
  EXPECT_FALSE(jqDictionaryFields(QStringLiteral("Customers")).isEmpty());
}

TEST_F(DictionaryTest, ChoosingAValueStoresIt) {
  SetEntries(dictionary->FieldAliasList, {"Products", "Products.price=Цена"});
  SetEntries(dictionary->Variables, {" Cat", "V=old", "W=keep"});
  TjqDictForm& f = Open();
  f.VarTree->setCurrentItem(Find(f.VarTree, QStringLiteral("V")));
  ASSERT_TRUE(f.ExprCB->isChecked());
  const auto value = [&f] { return f.EditVariables->GetVariable(QStringLiteral("V")).AsString(); };

  f.ValCombo->setCurrentIndex(f.ValCombo->findText(QStringLiteral("Products")));
  f.ValList->setCurrentRow(4);  // "Цена", the alias of price
  EXPECT_EQ(value(), QStringLiteral("Products.\"price\""));
  EXPECT_FALSE(f.ExprCB->isChecked());
  EXPECT_FALSE(f.ExprEdit->isEnabled());
  f.ValCombo->setCurrentIndex(f.ValCombo->findText(QStringLiteral("Системные переменные")));
  f.ValList->setCurrentRow(3);
  EXPECT_EQ(value(), QStringLiteral("TIME"));
  f.ValList->setCurrentRow(0);
  EXPECT_EQ(value(), QString());

  // An expression typed into ExprEdit is stored when another node is chosen.
  f.ExprCB->setChecked(true);
  EXPECT_TRUE(f.ExprEdit->isEnabled());
  QTest::keyClicks(f.ExprEdit->Edit(), QStringLiteral("[W] * 2"));
  f.VarTree->setCurrentItem(Find(f.VarTree, QStringLiteral("W")));
  EXPECT_EQ(value(), QStringLiteral("[W] * 2"));
  EXPECT_EQ(f.EditVariables->GetVariable(QStringLiteral("W")).AsString(), QStringLiteral("keep"));
  EXPECT_EQ(f.ExprEdit->Text(), QStringLiteral("keep"));
  // Unchecking the box empties the value.
  f.ExprCB->setChecked(false);
  EXPECT_EQ(f.EditVariables->GetVariable(QStringLiteral("W")).AsString(), QString());
  // Categories take no value.
  f.VarTree->setCurrentItem(Find(f.VarTree, QStringLiteral("Cat")));
  EXPECT_FALSE(f.ExprCB->isEnabled());
}

TEST_F(DictionaryTest, ExpressionBuilderFillsTheEdit) {
  SetEntries(dictionary->Variables, {" Cat", "V=1"});
  TjqDictForm& f = Open();
  f.VarTree->setCurrentItem(Find(f.VarTree, QStringLiteral("V")));
  WhenShown<TjqExprForm>([](TjqExprForm& builder) {
    EXPECT_EQ(builder.ExprMemo->toPlainText(), QStringLiteral("1"));
    builder.ExprMemo->setPlainText(QStringLiteral("SUM([V])"));
    builder.Button1->click();
  });
  Click(f.ExprEdit->Button());
  EXPECT_EQ(f.ExprEdit->Text(), QStringLiteral("SUM([V])"));
  // The pending edit reaches the dictionary with OK.
  f.Button1->click();
  EXPECT_EQ(dictionary->Variables.GetVariable(QStringLiteral("V")).AsString(),
            QStringLiteral("SUM([V])"));
}

// ---- variable list editor

TEST(VaredForm, TextFollowsTheList) {
  struct Case {
    const char* name;
    QStringList list;    // entries before
    QString text;        // memo text typed (null: the text shown)
    QStringList result;  // entries after OK
  };
  const QStringList totals = {" Totals", "Sum1=[A] + 1", "Sum2=Orders.\"total\""};
  const Case cases[] = {
      {"unchanged", totals, QString(), totals},
      {"moved to another category",
       {" Totals", "Sum1=[A] + 1", " Other", "Tax=3"},
       QStringLiteral("Totals\nOther\n Sum1\n Tax"),
       {" Totals=", " Other=", "Sum1=[A] + 1", "Tax=3"}},
      {"new variable and category",
       totals,
       QStringLiteral("Totals\n Sum1\n Sum2\n NewVar\nMisc"),
       {" Totals=", "Sum1=[A] + 1", "Sum2=Orders.\"total\"", "NewVar=", " Misc="}},
      {"blank lines dropped, further blanks kept",
       totals,
       QStringLiteral("\nTotals\n   \n Sum1\n\n  Sum2"),
       {" Totals=", "Sum1=[A] + 1", " Sum2="}},
      {"a name twice keeps its first place",
       totals,
       QStringLiteral("Totals\n Sum2\n Sum1\n Sum2"),
       {" Totals=", "Sum2=Orders.\"total\"", "Sum1=[A] + 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TjqVariables list;
    SetEntries(list, c.list);
    TjqVaredForm form;
    form.Variables = &list;
    QString shown;
    WhenShown<TjqVaredForm>([&](TjqVaredForm& f) {
      shown = f.Memo1->toPlainText();
      if (!c.text.isNull()) f.Memo1->setPlainText(c.text);
      f.Button4->click();
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    QStringList expected;
    for (const QString& entry : c.result)
      expected << (entry.contains(QLatin1Char('=')) ? entry : entry + QLatin1Char('='));
    EXPECT_EQ(Entries(list), expected);
    if (c.text.isNull()) {
      EXPECT_EQ(shown, QStringLiteral("Totals\n Sum1\n Sum2"));
    }
  }
}

TEST(VaredForm, CancelLeavesTheList) {
  TjqVariables list;
  SetEntries(list, {" Totals", "Sum1=1"});
  TjqVaredForm form;
  form.Variables = &list;
  WhenShown<TjqVaredForm>([](TjqVaredForm& f) {
    f.Memo1->setPlainText(QStringLiteral("Other\n X"));
    f.Button5->click();
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(Entries(list), QStringList({" Totals=", "Sum1=1"}));
}

TEST_F(DictionaryTest, EditListRebuildsTheTree) {
  SetEntries(dictionary->Variables, {" Totals", "Sum=1", " Other", "Tax=2"});
  TjqDictForm& f = Open();
  WhenShown<TjqVaredForm>([](TjqVaredForm& v) {
    v.Memo1->setPlainText(QStringLiteral("Other\n Tax\n Sum\nTotals\n New"));
    v.Button4->click();
  });
  Click(f.EditListBtn);
  EXPECT_EQ(TopLevel(f.VarTree), QStringList({"Other", "Totals"}));
  EXPECT_EQ(Children(f.VarTree->topLevelItem(0)), QStringList({"Tax", "Sum"}));
  EXPECT_EQ(f.VarTree->currentItem(), f.VarTree->topLevelItem(0));
  EXPECT_EQ(Entries(*f.EditVariables),
            QStringList({" Other=", "Tax=2", "Sum=1", " Totals=", "New="}));
  EXPECT_EQ(dictionary->Variables.Count(), 4);  // not before OK
}

// ---- data sets and fields page

TEST_F(DictionaryTest, AliasPageDistributesTheDataSets) {
  SetEntries(dictionary->FieldAliasList, {"Orders=Заказы", "Orders.status", "Gone.x"});
  TjqDictForm& f = Open();
  QTreeWidgetItem* root = f.FieldAliasesTree->topLevelItem(0);
  EXPECT_EQ(root->text(0), QStringLiteral("Данные и поля"));
  EXPECT_EQ(Children(root), QStringList({"Orders {Заказы}"}));
  EXPECT_EQ(Items(f.AllTablesLB), QStringList({"Customers", "Products"}));
  QTreeWidgetItem* orders = root->child(0);
  EXPECT_EQ(Children(orders), QStringList({"[Нет]"}));
  orders->setExpanded(true);
  EXPECT_EQ(Children(orders),
            QStringList({"customer_id", "order_date", "order_id", "ship_time", "status", "total"}));
  EXPECT_EQ(TjqDictForm::ImageIndex(Find(f.FieldAliasesTree, QStringLiteral("status"))),
            TjqDictForm::imExcludedField);
  EXPECT_EQ(TjqDictForm::ImageIndex(Find(f.FieldAliasesTree, QStringLiteral("total"))),
            TjqDictForm::imField);
  f.FieldAliasesTree->setCurrentItem(orders);
  EXPECT_EQ(f.Edit1->text(), QStringLiteral("Заказы"));
  f.FieldAliasesTree->setCurrentItem(Find(f.FieldAliasesTree, QStringLiteral("status")));
  EXPECT_EQ(f.Edit1->text(), QStringLiteral("status"));
  EXPECT_TRUE(f.CB1->isChecked());
}

TEST_F(DictionaryTest, FieldsAreExcludedAndAliased) {
  SetEntries(dictionary->FieldAliasList, {"Orders"});
  TjqDictForm& f = Open();
  QTreeWidgetItem* orders = f.FieldAliasesTree->topLevelItem(0)->child(0);
  orders->setExpanded(true);
  QTreeWidgetItem* status = Find(f.FieldAliasesTree, QStringLiteral("status"));
  f.FieldAliasesTree->setCurrentItem(status);
  f.CB1->click();
  EXPECT_EQ(Entries(*f.EditFieldAliases), QStringList({"Orders=", "Orders.status="}));
  EXPECT_EQ(TjqDictForm::ImageIndex(status), TjqDictForm::imExcludedField);
  // The space bar in the tree toggles it back.
  Key(f.FieldAliasesTree, Qt::Key_Space);
  EXPECT_EQ(Entries(*f.EditFieldAliases), QStringList({"Orders="}));
  EXPECT_EQ(TjqDictForm::ImageIndex(status), TjqDictForm::imField);

  // Aliases typed into Edit1 are stored when another node is chosen.
  QTreeWidgetItem* total = Find(f.FieldAliasesTree, QStringLiteral("total"));
  f.FieldAliasesTree->setCurrentItem(total);
  f.Edit1->selectAll();
  QTest::keyClicks(f.Edit1, QStringLiteral("Amount"));
  f.FieldAliasesTree->setCurrentItem(orders);
  f.Edit1->selectAll();
  QTest::keyClicks(f.Edit1, QStringLiteral("Sales"));
  Key(f.Edit1, Qt::Key_Return);
  EXPECT_EQ(total->text(0), QStringLiteral("total {Amount}"));
  EXPECT_EQ(orders->text(0), QStringLiteral("Orders {Sales}"));
  EXPECT_EQ(Entries(*f.EditFieldAliases), QStringList({"Orders=Sales", "Orders.total=Amount"}));
  // An emptied alias gives the field its own name back (it is not left out).
  f.FieldAliasesTree->setCurrentItem(total);
  EXPECT_EQ(f.Edit1->text(), QStringLiteral("Amount"));
  f.Edit1->selectAll();
  Key(f.Edit1, Qt::Key_Backspace);
  f.FieldAliasesTree->setCurrentItem(orders);
  EXPECT_EQ(total->text(0), QStringLiteral("total"));
  EXPECT_EQ(Entries(*f.EditFieldAliases), QStringList({"Orders=Sales"}));
}

TEST_F(DictionaryTest, DataSetsMoveBetweenListAndTree) {
  SetEntries(dictionary->FieldAliasList, {"Orders", "Orders.status", "Orders.total=Сумма"});
  TjqDictForm& f = Open();
  QTreeWidgetItem* root = f.FieldAliasesTree->topLevelItem(0);
  SelectListItems(f.AllTablesLB, {"Customers", "Products"});
  Click(f.jqSpeedButton1);  // ">"
  EXPECT_EQ(Children(root), QStringList({"Orders", "Customers", "Products"}));
  EXPECT_TRUE(Items(f.AllTablesLB).isEmpty());
  EXPECT_EQ(f.FieldAliasesTree->currentItem(), root);
  EXPECT_EQ(
      Entries(*f.EditFieldAliases),
      QStringList({"Orders=", "Orders.status=", "Orders.total=Сумма", "Customers=", "Products="}));
  // "<" takes the entries of its fields along, listed or not.
  f.FieldAliasesTree->setCurrentItem(root->child(0));
  Click(f.jqSpeedButton2);
  EXPECT_EQ(Items(f.AllTablesLB), QStringList({"Orders"}));
  EXPECT_EQ(Entries(*f.EditFieldAliases), QStringList({"Customers=", "Products="}));
  // "<<" returns data sets only, never field entries.
  f.FieldAliasesTree->setCurrentItem(root->child(0));
  f.FieldAliasesTree->currentItem()->setExpanded(true);
  f.FieldAliasesTree->setCurrentItem(Find(f.FieldAliasesTree, QStringLiteral("city")));
  f.CB1->click();
  EXPECT_TRUE(f.EditFieldAliases->IndexOf(QStringLiteral("Customers.city")) >= 0);
  Click(f.jqSpeedButton4);
  EXPECT_EQ(Items(f.AllTablesLB), QStringList({"Customers", "Orders", "Products"}));
  EXPECT_EQ(f.EditFieldAliases->Count(), 0);
  EXPECT_EQ(root->childCount(), 0);
  // ">>" offers them all; the list keeps the place of the moved item.
  Click(f.jqSpeedButton3);
  EXPECT_EQ(root->childCount(), 3);
  EXPECT_EQ(f.EditFieldAliases->Count(), 3);
  f.FieldAliasesTree->setCurrentItem(root->child(1));
  Click(f.jqSpeedButton2);
  f.FieldAliasesTree->setCurrentItem(root->child(0));
  Click(f.jqSpeedButton2);
  SelectListItems(f.AllTablesLB, {"Orders"});
  Click(f.jqSpeedButton1);
  EXPECT_EQ(f.AllTablesLB->currentItem()->text(), QStringLiteral("Customers"));
}

// ---- band data sources page

TEST_F(DictionaryTest, BandSourcesGetAliases) {
  SetEntries(dictionary->SourceAliasList, {"jqOrders=Заказы", "Missing=x"});
  TjqDictForm& f = Open();
  QTreeWidgetItem* root = f.BandDSTree->topLevelItem(0);
  EXPECT_EQ(root->text(0), QStringLiteral("Источники данных"));
  EXPECT_EQ(Children(root), QStringList({"jqOrders {Заказы}"}));
  EXPECT_EQ(Items(f.AllBandsLB), QStringList({"jqCustomers"}));
  SelectListItems(f.AllBandsLB, {"jqCustomers"});
  Click(f.jqSpeedButton5);
  QTreeWidgetItem* customers = root->child(1);
  f.BandDSTree->setCurrentItem(customers);
  EXPECT_EQ(f.Edit2->text(), QStringLiteral("jqCustomers"));
  f.Edit2->selectAll();
  QTest::keyClicks(f.Edit2, QStringLiteral("Clients"));
  f.BandDSTree->setCurrentItem(root);
  EXPECT_EQ(customers->text(0), QStringLiteral("jqCustomers {Clients}"));
  EXPECT_EQ(Entries(*f.EditSourceAliases),
            QStringList({"jqOrders=Заказы", "Missing=x", "jqCustomers=Clients"}));
  f.BandDSTree->setCurrentItem(root->child(0));
  Click(f.jqSpeedButton6);
  EXPECT_EQ(Entries(*f.EditSourceAliases), QStringList({"Missing=x", "jqCustomers=Clients"}));
  // "<<" returns every name of the list.
  Click(f.jqSpeedButton8);
  EXPECT_EQ(Items(f.AllBandsLB), QStringList({"jqCustomers", "jqOrders", "Missing"}));
  EXPECT_EQ(f.EditSourceAliases->Count(), 0);
  Click(f.jqSpeedButton7);
  EXPECT_EQ(Children(root), QStringList({"jqCustomers", "jqOrders", "Missing"}));
}

// ---- drags and layout

// Drags data over target and drops it there; whether the target took it.
bool Drop(QWidget* target, const QMimeData& data) {
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

std::unique_ptr<QMimeData> Dragged(QAbstractItemView* view, int row) {
  return std::unique_ptr<QMimeData>(view->model()->mimeData({view->model()->index(row, 0)}));
}

TEST_F(DictionaryTest, DragsMoveDataSetsBetweenListAndTree) {
  TjqDictForm& f = Open();
  QTreeWidgetItem* root = f.FieldAliasesTree->topLevelItem(0);
  SelectListItems(f.AllTablesLB, {"Orders"});
  const std::unique_ptr<QMimeData> orders = Dragged(f.AllTablesLB, 1);
  const std::unique_ptr<QMimeData> band = Dragged(f.AllBandsLB, 0);
  f.PageControl1->setCurrentWidget(f.TabSheet2);
  QMimeData text;
  text.setText(QStringLiteral("Orders"));
  EXPECT_FALSE(Drop(f.FieldAliasesTree->viewport(), *band));  // not from this page
  EXPECT_FALSE(Drop(f.FieldAliasesTree->viewport(), text));
  EXPECT_EQ(root->childCount(), 0);
  EXPECT_TRUE(Drop(f.FieldAliasesTree->viewport(), *orders));
  EXPECT_EQ(Children(root), QStringList({"Orders"}));
  EXPECT_EQ(Items(f.AllTablesLB), QStringList({"Customers", "Products"}));
  f.FieldAliasesTree->setCurrentItem(root->child(0));
  const std::unique_ptr<QMimeData> node =
      std::unique_ptr<QMimeData>(f.FieldAliasesTree->model()->mimeData(
          {f.FieldAliasesTree->model()->index(0, 0, f.FieldAliasesTree->model()->index(0, 0))}));
  EXPECT_TRUE(Drop(f.AllTablesLB->viewport(), *node));
  EXPECT_EQ(root->childCount(), 0);
  EXPECT_EQ(f.EditFieldAliases->Count(), 0);

  SelectListItems(f.AllBandsLB, {"jqCustomers"});
  f.PageControl1->setCurrentWidget(f.TabSheet3);
  EXPECT_TRUE(Drop(f.BandDSTree->viewport(), *band));
  EXPECT_EQ(Children(f.BandDSTree->topLevelItem(0)), QStringList({"jqCustomers"}));
  EXPECT_EQ(Entries(*f.EditSourceAliases), QStringList({"jqCustomers="}));
}

TEST_F(DictionaryTest, ResizingGrowsTheTreeAndLists) {
  TjqDictForm& f = Open();
  EXPECT_EQ(f.VarTree->geometry(), QRect(4, 24, 245, 230));
  EXPECT_EQ(f.NewCategoryBtn->y(), 256);
  f.resize(589, 451);
  QCoreApplication::processEvents();
  ASSERT_EQ(f.size(), QSize(589, 451));
  EXPECT_EQ(f.PageControl1->geometry(), QRect(4, 4, 581, 412));
  EXPECT_EQ(f.VarTree->geometry(), QRect(4, 24, 345, 280));
  EXPECT_EQ(f.ValCombo->pos(), QPoint(360, 25));
  EXPECT_EQ(f.ValList->geometry(), QRect(360, 52, 207, 251));
  EXPECT_EQ(f.ExprCB->pos(), QPoint(4, 338));
  EXPECT_EQ(f.ExprEdit->geometry(), QRect(4, 358, 563, 21));
  for (TjqSpeedButton* b : {f.NewCategoryBtn, f.NewVarBtn, f.EditBtn, f.DelBtn, f.EditListBtn})
    EXPECT_EQ(b->y(), 306);
  EXPECT_EQ(f.Button1->pos(), QPoint(430, 422));
  EXPECT_EQ(f.Button2->pos(), QPoint(510, 422));
}

// ---- OK and Cancel

TEST_F(DictionaryTest, CancelKeepsTheDictionaryAndOkWritesTheCopies) {
  SetEntries(dictionary->Variables, {" Totals", "Sum=1 + 2"});
  SetEntries(dictionary->FieldAliasList, {"Orders=Заказы"});
  SetEntries(dictionary->SourceAliasList, {"jqOrders"});
  dictionary->HiddenDataSets.Add(QStringLiteral("Temp*"));
  const QByteArray before = DictionaryBytes(*dictionary);
  const auto edit = [this](TjqDictForm& f) {
    Click(f.NewCategoryBtn);
    QTest::keyClick(f.VarTree->viewport()->findChild<QLineEdit*>(), Qt::Key_Escape);
    f.VarTree->setCurrentItem(Find(f.VarTree, QStringLiteral("Sum")));
    f.ValCombo->setCurrentIndex(f.ValCombo->count() - 1);
    f.ValList->setCurrentRow(1);
    SelectListItems(f.AllTablesLB, {"Customers"});
    Click(f.jqSpeedButton1);
    Click(f.jqSpeedButton8);
  };
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    int result = mrNone;
    WhenShown<TjqDictForm>([&](TjqDictForm& f) {
      edit(f);
      (ok ? f.Button1 : f.Button2)->click();
    });
    {
      TjqDictForm f;
      f.TargetReport = &report;
      result = f.ShowModal();
      EXPECT_FALSE(f.EditVariables);  // the copies are gone with the dialog's hiding
    }
    EXPECT_EQ(result, ok ? mrOk : mrCancel);
    if (!ok) {
      EXPECT_EQ(DictionaryBytes(*dictionary), before);
      continue;
    }
    EXPECT_EQ(Entries(dictionary->Variables),
              QStringList({" Totals=", "Sum=PAGE#", " Category1="}));
    EXPECT_EQ(Entries(dictionary->FieldAliasList), QStringList({"Orders=Заказы", "Customers="}));
    EXPECT_EQ(dictionary->SourceAliasList.Count(), 0);
    EXPECT_EQ(dictionary->HiddenDataSets.Count(), 1);
  }
}

TEST_F(DictionaryTest, VariablesCommandOfTheDesigner) {
  report.Pages->Add();
  TjqDesignerForm window(true);
  window.SwitchPage(0);
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    window.SetModified(false);
    WhenShown<TjqDictForm>([ok](TjqDictForm& f) {
      Click(f.NewCategoryBtn);
      (ok ? f.Button1 : f.Button2)->click();
    });
    window.N42->trigger();
    EXPECT_EQ(window.IsModified(), ok);
    EXPECT_EQ(dictionary->Variables.Count(), ok ? 1 : 0);
  }
}

}  // namespace
}  // namespace quarnel
