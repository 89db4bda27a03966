// Component and field lookup across the forms and data modules that Screen knows, and the two
// window routines.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/stream_utils.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/graphics/color.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/ui/data_module.h"
#include "platform/ui/form.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

class Part : public TComponent {
  QUARNEL_OBJECT(Part, TComponent)

 public:
  explicit Part(TComponent* owner, const char* name) : TComponent(owner) {
    SetName(QString::fromLatin1(name));
  }
};

class SpecialPart : public Part {
  QUARNEL_OBJECT(SpecialPart, Part)

 public:
  using Part::Part;
};

class TDataModuleForm : public TForm {
  QUARNEL_OBJECT(TDataModuleForm, TForm)
};

// Two forms (one with a frame-like container), a data module, and a design-time module host.
class Lookup : public ::testing::Test {
 protected:
  Lookup() {
    form1.SetName(QStringLiteral("Form1"));
    new Part(&form1, "Edit1");
    frame = new Part(&form1, "Frame1");
    new SpecialPart(frame, "Inner");
    form2.SetName(QStringLiteral("Form2"));
    new SpecialPart(&form2, "Edit1");
    module.SetName(QStringLiteral("DM"));
    new SpecialPart(&module, "Table1");
    host.SetName(QStringLiteral("Host"));
    auto* hosted = new TDataModule(&host);
    hosted->SetName(QStringLiteral("Hosted"));
    new SpecialPart(hosted, "Query1");
  }
  ~Lookup() override {
    jqModelLinks = TjqModelLinks{};
    jqCurReport = nullptr;
  }

  TForm form1;
  TForm form2;
  TDataModule module;
  TDataModuleForm host;
  Part* frame = nullptr;
};

TEST_F(Lookup, FindComponentByPath) {
  struct Row {
    const char* path;
    const char* owner;  // "form1", "form2" or "none"
    const char* found;  // "Owner.Name" of the result, or "" for none
  };
  const Row rows[] = {
      {"Edit1", "form1", "Form1.Edit1"},
      {"Edit1", "form2", "Form2.Edit1"},
      {"Form1.Edit1", "form2", "Form1.Edit1"},
      {"form1.edit1", "none", "Form1.Edit1"},
      {"Form1.Frame1.Inner", "form2", "Frame1.Inner"},
      {"Form1.Missing.Inner", "form1", ""},
      {"Form1.Nothing", "form1", ""},
      {"NoForm.Edit1", "form1", ""},
      {"DM.Table1", "none", "DM.Table1"},
      {"Nothing", "form1", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    TComponent* owner = QByteArray(row.owner) == "form1"   ? static_cast<TComponent*>(&form1)
                        : QByteArray(row.owner) == "form2" ? static_cast<TComponent*>(&form2)
                                                           : nullptr;
    TComponent* c = jqFindComponent(owner, QString::fromLatin1(row.path));
    const QString got = c ? c->Owner()->Name() + u'.' + c->Name() : QString();
    EXPECT_EQ(got, QString::fromLatin1(row.found));
  }
  try {
    jqFindComponent(nullptr, QStringLiteral("Edit1"));
    FAIL() << "no exception";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), u"Missing Edit1");
  }
}

TEST_F(Lookup, ReportComponentsAreFoundFromTheReportOwner) {
  jqCurReport = reinterpret_cast<TjqReport*>(this);
  jqModelLinks.ReportOwner = [this](TjqReport*) { return &form2; };
  EXPECT_EQ(jqFindReportComponent(QStringLiteral("Edit1"))->Owner(), &form2);
  EXPECT_EQ(jqFindReportComponent(QStringLiteral("DM.Table1"))->Owner(), &module);
}

TEST_F(Lookup, ComponentsOfAClassAcrossForms) {
  TStringList list;
  list.Add(QStringLiteral("stale"));
  jqGetComponents(&form2, SpecialPart::StaticClassInfo(), list);
  QStringList names = list.ToStringList();
  // Only forms, data modules and hosted modules that this test made count here.
  names.removeIf([](const QString& n) {
    return !n.contains(u"Inner") && !n.contains(u"Edit1") && !n.contains(u"Table1") &&
           !n.contains(u"Query1");
  });
  EXPECT_EQ(names, (QStringList{"Edit1", "DM.Table1", "Hosted.Query1"}));
  const int i = list.IndexOf(QStringLiteral("DM.Table1"));
  ASSERT_GE(i, 0);
  EXPECT_EQ(list.Objects(i), module.FindComponent(QStringLiteral("Table1")));

  // Subclasses count; the skipped component does not.
  jqGetComponents(&form1, Part::StaticClassInfo(), list,
                  form2.FindComponent(QStringLiteral("Edit1")));
  names = list.ToStringList();
  EXPECT_TRUE(names.contains(u"Edit1"));
  EXPECT_TRUE(names.contains(u"Frame1"));
  EXPECT_FALSE(names.contains(u"Form2.Edit1"));
  EXPECT_TRUE(names.contains(u"DM.Table1"));
}

// A small SQLite table with one row of values and one row of NULLs.
class Fields : public Lookup {
 protected:
  void SetUp() override {
    const QString file = test::scratchDir() + QStringLiteral("/lookup.db");
    sqlite3* created = nullptr;  // the database layer opens existing files only
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &created), SQLITE_OK);
    sqlite3_close(created);
    database = new TDatabase(&form1);
    database->SetDatabaseName(QStringLiteral("LookupDb"));
    database->Params().Add(QStringLiteral("DATABASE=") + file);
    database->Open();
    database->Execute(
        QStringLiteral("create table t (id integer, name varchar(20), flag boolean, big bigint, "
                       "\"a.b\" integer)"));
    database->Execute(QStringLiteral("insert into t values (1, 'one', 1, 12345678901, 7)"));
    database->Execute(QStringLiteral("insert into t values (null, null, null, null, null)"));
    query = new TQuery(&form1);
    query->SetName(QStringLiteral("Query1"));
    query->SetDatabaseName(QStringLiteral("LookupDb"));
    query->SetSQL(QStringLiteral("select * from t order by id desc"));
  }

  TDatabase* database = nullptr;
  TQuery* query = nullptr;
};

TEST_F(Fields, DataSetAndFieldFromAReference) {
  query->Open();
  struct Row {
    const char* ref;
    TDataSet* start;
    TDataSet* dataSet;
    const char* field;
  };
  const Row rows[] = {
      {"name", query, query, "name"},
      {"\"name\"", query, query, "name"},
      {"nothing", query, query, ""},
      {"name", nullptr, nullptr, ""},
      {"Form1.Query1.NAME", nullptr, query, "NAME"},
      {"Form1.Query1.\"a.b\"", nullptr, query, "a.b"},
      {"NoForm.Query1.name", query, query, ""},
      {"Form1.NoFrame.Query1.name", query, nullptr, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ref);
    TDataSet* ds = row.start;
    QString field = QStringLiteral("stale");
    jqGetDataSetAndField(QString::fromLatin1(row.ref), ds, field);
    EXPECT_EQ(ds, row.dataSet);
    EXPECT_EQ(field, QString::fromLatin1(row.field));
  }
  jqCurReport = reinterpret_cast<TjqReport*>(this);
  jqModelLinks.ReportOwner = [this](TjqReport*) { return &form1; };
  TDataSet* ds = nullptr;
  QString field;
  jqGetDataSetAndField(QStringLiteral("Query1.\"a.b\""), ds, field);
  EXPECT_EQ(ds, query);
  EXPECT_EQ(field, u"a.b");
  EXPECT_EQ(jqFindFieldName(query, QStringLiteral("ID")), u"ID");
  EXPECT_EQ(jqFindFieldName(nullptr, QStringLiteral("id")), u"");
}

TEST_F(Fields, FieldValuesAndNulls) {
  query->Open();
  EXPECT_EQ(jqGetFieldValue(*query->FieldByName(QStringLiteral("id"))), Variant(1));
  EXPECT_EQ(jqGetFieldValue(*query->FieldByName(QStringLiteral("name"))), Variant("one"));
  EXPECT_EQ(jqGetFieldValue(*query->FieldByName(QStringLiteral("big"))), Variant("12345678901"));
  query->Next();
  EXPECT_EQ(jqGetFieldValue(*query->FieldByName(QStringLiteral("id"))), Variant(0));
  EXPECT_EQ(jqGetFieldValue(*query->FieldByName(QStringLiteral("name"))), Variant(""));
  const TFieldType flagType = query->FieldByName(QStringLiteral("flag"))->DataType();
  if (flagType == ftBoolean) {
    EXPECT_EQ(jqGetFieldValue(*query->FieldByName(QStringLiteral("flag"))), Variant(false));
  }
}

TEST(WindowRoutines, EnableControlsAndControlAtPosition) {
  QWidget panel;
  panel.resize(200, 200);
  auto* label = new QLabel(QStringLiteral("L"), &panel);
  label->setGeometry(0, 0, 50, 20);
  auto* edit = new QLineEdit(&panel);
  edit->setGeometry(0, 30, 100, 20);
  auto* group = new QGroupBox(&panel);
  group->setGeometry(0, 60, 150, 100);
  auto* inner = new QLineEdit(group);
  inner->setGeometry(10, 20, 50, 20);
  auto* over = new QLineEdit(&panel);  // created last: on top of the edit box
  over->setGeometry(80, 30, 40, 20);

  EXPECT_EQ(jqControlAtPos(&panel, QPoint(5, 5)), label);
  EXPECT_EQ(jqControlAtPos(&panel, QPoint(5, 35)), edit);
  EXPECT_EQ(jqControlAtPos(&panel, QPoint(90, 35)), over);
  EXPECT_EQ(jqControlAtPos(&panel, QPoint(15, 85)), inner);
  EXPECT_EQ(jqControlAtPos(&panel, QPoint(100, 150)), nullptr);  // empty part of the group
  EXPECT_EQ(jqControlAtPos(&panel, QPoint(190, 190)), nullptr);
  over->hide();
  EXPECT_EQ(jqControlAtPos(&panel, QPoint(90, 35)), edit);

  jqEnableControls({label, edit}, false);
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_EQ(label->palette().color(QPalette::WindowText), ColorToQColor(clGrayText));
  EXPECT_EQ(edit->palette().color(QPalette::Base), ColorToQColor(clBtnFace));
  jqEnableControls({label, edit}, true);
  EXPECT_TRUE(label->isEnabled());
  EXPECT_EQ(label->palette().color(QPalette::WindowText), ColorToQColor(clWindowText));
  EXPECT_EQ(edit->palette().color(QPalette::Base), ColorToQColor(clWindow));
}

}  // namespace
}  // namespace quarnel
