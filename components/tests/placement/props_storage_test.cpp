#include "components/props_storage.h"

#include <gtest/gtest.h>

#include <map>

#include "components/tests/placement/placement_fixture.h"
#include "components/tests/placement/test_components.h"
#include "platform/graphics/font.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/strings.h"

namespace quarnel {
namespace {

using test::shDark;
using test::shLight;
using test::shMedium;
using test::TTestComp;
using test::TTestItem;

// A store in memory that keeps the order of writes.
struct MemoryStore {
  std::map<std::pair<QString, QString>, QString> values;
  QStringList log;

  void Attach(TPropsStorage& storage) {
    storage.OnWriteString = [this](const QString& s, const QString& i, const QString& v) {
      values[{s, i}] = v;
      log << s + u'|' + i + u'=' + v;
    };
    storage.OnReadString = [this](const QString& s, const QString& i, const QString& def) {
      const auto found = values.find({s, i});
      return found != values.end() ? found->second : def;
    };
    storage.OnEraseSection = [this](const QString& s) {
      std::erase_if(values, [&](const auto& v) { return v.first.first == s; });
      log << QStringLiteral("erase ") + s;
    };
  }
};

class PropsStorageTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::DeclareTestClasses(); }
  static void TearDownTestSuite() { test::UndeclareTestClasses(); }
  void SetUp() override {
    form.SetName(QStringLiteral("MainForm"));
    comp = new TTestComp(&form);
    comp->SetName(QStringLiteral("Comp1"));
    target = new TComponent(&form);
    target->SetName(QStringLiteral("Target"));
    storage.Section = QStringLiteral("S");
    store.Attach(storage);
  }
  void Save(const QString& line) {
    TStringList list;
    list.AddObject(line, comp);
    storage.SaveAll(&form, list);
  }
  void Load(const QString& line) {
    TStringList list;
    list.AddObject(line, comp);
    storage.LoadAll(&form, list);
  }

  test::TPlacedForm form;
  TTestComp* comp = nullptr;
  TComponent* target = nullptr;
  TPropsStorage storage;
  MemoryStore store;
};

struct KindRow {
  const char* name;
  const char* line;
  std::function<void(TTestComp&, TComponent& target)> set;
  QStringList written;  // the write log, in order
  std::function<void(TTestComp&)> reset;
  std::function<bool(const TTestComp&, const TComponent& target)> loaded;
};

TEST_F(PropsStorageTest, EveryRowKindOfTheStoreTable) {
  const std::vector<KindRow> rows = {
      {"integer",
       "Comp1.Int",
       [](TTestComp& c, TComponent&) { c.Int = -17; },
       {"S|Comp1_Int=-17"},
       [](TTestComp& c) { c.Int = 0; },
       [](const TTestComp& c, const TComponent&) { return c.Int == -17; }},
      {"character",
       "Comp1.Char",
       [](TTestComp& c, TComponent&) { c.Char = u'Ж'; },
       {"S|Comp1_Char=Ж"},
       [](TTestComp& c) { c.Char = u'x'; },
       [](const TTestComp& c, const TComponent&) { return c.Char == u'Ж'; }},
      {"enumeration",
       "Comp1.Shade",
       [](TTestComp& c, TComponent&) { c.Shade = shDark; },
       {"S|Comp1_Shade=shDark"},
       [](TTestComp& c) { c.Shade = shLight; },
       [](const TTestComp& c, const TComponent&) { return c.Shade == shDark; }},
      {"float, double",
       "Comp1.Float",
       [](TTestComp& c, TComponent&) { c.Float = 1.5; },
       {"S|Comp1_Float=1.5"},
       [](TTestComp& c) { c.Float = 0; },
       [](const TTestComp& c, const TComponent&) { return c.Float == 1.5; }},
      {"float, single",
       "Comp1.Single",
       [](TTestComp& c, TComponent&) { c.Single = 0.1f; },
       {"S|Comp1_Single=0.1"},
       [](TTestComp& c) { c.Single = 0; },
       [](const TTestComp& c, const TComponent&) { return c.Single == 0.1f; }},
      {"string, trimmed",
       "Comp1.Str",
       [](TTestComp& c, TComponent&) { c.Str = " text \t"; },
       {"S|Comp1_Str=text"},
       [](TTestComp& c) { c.Str = "old"; },
       [](const TTestComp& c, const TComponent&) { return c.Str == "text"; }},
      {"string, empty",
       "Comp1.Str",
       [](TTestComp& c, TComponent&) { c.Str.clear(); },
       {"S|Comp1_Str="},
       [](TTestComp& c) { c.Str = "old"; },
       [](const TTestComp& c, const TComponent&) { return c.Str.isEmpty(); }},
      {"set",
       "Comp1.Days",
       [](TTestComp& c, TComponent&) { c.Set = 0b101; },
       {"S|Comp1_Days=[dMon,dWed]"},
       [](TTestComp& c) { c.Set = 0b010; },
       [](const TTestComp& c, const TComponent&) { return c.Set == 0b101; }},
      {"empty set",
       "Comp1.Days",
       [](TTestComp& c, TComponent&) { c.Set = 0; },
       {"S|Comp1_Days=[]"},
       [](TTestComp& c) { c.Set = 0b010; },
       [](const TTestComp& c, const TComponent&) { return c.Set == 0; }},
      {"variant",
       "Comp1.Var",
       [](TTestComp& c, TComponent&) { c.Var = 42; },
       {"S|Comp1_Var=42"},
       [](TTestComp& c) { c.Var = Variant(); },
       [](const TTestComp& c, const TComponent&) { return VarToStr(c.Var) == "42"; }},
      {"64-bit integer",
       "Comp1.Big",
       [](TTestComp& c, TComponent&) { c.Big = Q_INT64_C(-9000000000); },
       {"S|Comp1_Big=-9000000000"},
       [](TTestComp& c) { c.Big = 0; },
       [](const TTestComp& c, const TComponent&) { return c.Big == Q_INT64_C(-9000000000); }},
      {"reference on the form",
       "Comp1.Ref",
       [](TTestComp& c, TComponent& t) { c.Ref = &t; },
       {"S|Comp1_Ref=Target"},
       [](TTestComp& c) { c.Ref = nullptr; },
       [](const TTestComp& c, const TComponent& t) { return c.Ref == &t; }},
      {"no reference",
       "Comp1.Ref",
       [](TTestComp& c, TComponent&) { c.Ref = nullptr; },
       {"S|Comp1_Ref=(null)"},
       [](TTestComp& c) { c.Ref = c.Owner(); },
       [](const TTestComp& c, const TComponent&) { return c.Ref == nullptr; }},
      {"string list",
       "Comp1.Lines",
       [](TTestComp& c, TComponent&) { c.Lines.SetText("one\ntwo"); },
       {"erase S.Comp1_Lines", "S.Comp1_Lines|Count=2", "S.Comp1_Lines|Item0=one",
        "S.Comp1_Lines|Item1=two"},
       [](TTestComp& c) { c.Lines.Clear(); },
       [](const TTestComp& c, const TComponent&) {
         return c.Lines.ToStringList() == QStringList({"one", "two"});
       }},
      {"empty string list: loading keeps the lines",
       "Comp1.Lines",
       [](TTestComp& c, TComponent&) { c.Lines.Clear(); },
       {"erase S.Comp1_Lines"},
       [](TTestComp& c) { c.Lines.SetText("kept"); },
       [](const TTestComp& c, const TComponent&) {
         return c.Lines.ToStringList() == QStringList({"kept"});
       }},
      {"collection",
       "Comp1.Items",
       [](TTestComp& c, TComponent&) {
         auto* a = static_cast<TTestItem*>(c.Items.Add());
         a->Caption = "A";
         a->Number = 1;
         static_cast<TTestItem*>(c.Items.Add())->Caption = "B";
       },
       {"erase S.Comp1_Items", "S|Comp1_Items.Count=2", "S.Comp1_Items|Item0_Caption=A",
        "S.Comp1_Items|Item0_Number=1", "S.Comp1_Items|Item1_Caption=B",
        "S.Comp1_Items|Item1_Number=0"},
       [](TTestComp& c) { c.Items.Clear(); },
       [](const TTestComp& c, const TComponent&) {
         return c.Items.Count() == 2 && static_cast<TTestItem*>(c.Items.Items(0))->Caption == "A" &&
                static_cast<TTestItem*>(c.Items.Items(0))->Number == 1 &&
                static_cast<TTestItem*>(c.Items.Items(1))->Caption == "B";
       }},
      {"nested object: a font",
       "Comp1.Font",
       [](TTestComp& c, TComponent&) {
         c.Font.SetColor(clRed);
         c.Font.SetName("Arial");
         c.Font.SetSize(12);
         c.Font.SetStyle(TFontStyles(fsBold | fsItalic));
       },
       {"S|Comp1_FontColor=255", "S|Comp1_FontName=Arial", "S|Comp1_FontSize=12",
        "S|Comp1_FontStyle=[fsBold,fsItalic]"},
       [](TTestComp& c) { c.Font.SetData(TFontData()); },
       [](const TTestComp& c, const TComponent&) {
         return c.Font.Color() == clRed && c.Font.Name() == "Arial" && c.Font.Size() == 12 &&
                c.Font.Style() == TFontStyles(fsBold | fsItalic);
       }},
      {"wide string: not stored",
       "Comp1.Wide",
       [](TTestComp& c, TComponent&) { c.Wide = QStringList{"a"}; },
       {},
       [](TTestComp& c) { c.Wide = QStringList{"b"}; },
       [](const TTestComp& c, const TComponent&) { return c.Wide == QStringList{"b"}; }},
      {"unknown property: nothing",
       "Comp1.NoSuch",
       [](TTestComp&, TComponent&) {},
       {},
       [](TTestComp&) {},
       [](const TTestComp&, const TComponent&) { return true; }},
  };
  for (const KindRow& row : rows) {
    SCOPED_TRACE(row.name);
    store = MemoryStore();
    store.Attach(storage);
    comp->Items.Clear();
    row.set(*comp, *target);
    Save(QString::fromUtf8(row.line));
    EXPECT_EQ(store.log, row.written);
    row.reset(*comp);
    Load(QString::fromUtf8(row.line));
    EXPECT_TRUE(row.loaded(*comp, *target));
  }
}

TEST_F(PropsStorageTest, LoadingDamagedOrForeignText) {
  auto stored = [&](const char* ident) {
    return store.values[{QStringLiteral("S"), QString::fromLatin1(ident)}];
  };
  auto loaded = [&](const QString& line, const QString& ident, const QString& text) {
    store.values[{QStringLiteral("S"), ident}] = text;
    Load(line);
  };
  comp->Set = 0b100;
  loaded("Comp1.Days", "Comp1_Days", " [ dMon ,  nosuch,dTue] ");
  EXPECT_EQ(comp->Set, 0b011);
  comp->Int = 5;
  loaded("Comp1.Int", "Comp1_Int", "five");
  EXPECT_EQ(comp->Int, 0);  // text that does not convert gives 0
  comp->Shade = shMedium;
  loaded("Comp1.Shade", "Comp1_Shade", "shNone");
  EXPECT_EQ(comp->Shade, shMedium);
  comp->Float = 2.5;
  loaded("Comp1.Float", "Comp1_Float", "1,5x");
  EXPECT_EQ(comp->Float, 2.5);
  {
    // "." is the stored separator whatever the locale's is.
    TFormatSettings dot = DefaultFormatSettings();
    dot.DecimalSeparator = u'.';
    TDefaultFormatSettingsScope scope(dot);
    loaded("Comp1.Float", "Comp1_Float", "1.25");
    EXPECT_EQ(comp->Float, 1.25);
  }
  loaded("Comp1.Float", "Comp1_Float", "1.75");  // the Russian comma locale
  EXPECT_EQ(comp->Float, 1.75);
  // References: to another form's component, to a missing one, to an unknown owner.
  test::TPlacedForm other;
  other.SetName(QStringLiteral("OtherForm"));
  auto* there = new TComponent(&other);
  there->SetName(QStringLiteral("There"));
  loaded("Comp1.Ref", "Comp1_Ref", "otherform . there");
  EXPECT_EQ(comp->Ref, there);
  comp->Ref = target;
  Save("Comp1.Ref");
  EXPECT_EQ(stored("Comp1_Ref"), QStringLiteral("Target"));
  comp->Ref = there;
  Save("Comp1.Ref");
  EXPECT_EQ(stored("Comp1_Ref"), QStringLiteral("OtherForm.There"));
  loaded("Comp1.Ref", "Comp1_Ref", "Nobody.There");
  EXPECT_EQ(comp->Ref, there);
  loaded("Comp1.Ref", "Comp1_Ref", "Missing");
  EXPECT_EQ(comp->Ref, nullptr);
  // Counts that are damage, not data.
  comp->Lines.SetText("keep");
  store.values[{QStringLiteral("S.Comp1_Lines"), QStringLiteral("Count")}] = "2000000000";
  Load("Comp1.Lines");
  EXPECT_EQ(comp->Lines.Count(), 1);
  comp->Items.Add();
  for (const char* count : {"-3", "999999999"}) {
    loaded("Comp1.Items", "Comp1_Items.Count", count);
    EXPECT_EQ(comp->Items.Count(), 1);
  }
  // Same count: loaded item by item, not rebuilt.
  TCollectionItem* first = comp->Items.Items(0);
  store.values[{QStringLiteral("S.Comp1_Items"), QStringLiteral("Item0_Caption")}] = "again";
  loaded("Comp1.Items", "Comp1_Items.Count", "1");
  EXPECT_EQ(comp->Items.Items(0), first);
  EXPECT_EQ(static_cast<TTestItem*>(first)->Caption, QStringLiteral("again"));
}

TEST_F(PropsStorageTest, ListMaintenance) {
  TStringList list;
  list.Add(QStringLiteral("comp1 . Int"));
  list.Add(QStringLiteral("Gone.Int"));
  list.Add(QStringLiteral("NoDot"));
  list.Add(QStringLiteral(".Int"));
  list.Add(QStringLiteral("Target.Tag"));
  UpdateStoredList(&form, list, true);
  ASSERT_EQ(list.ToStringList(), QStringList({"comp1 . Int", "Target.Tag"}));
  EXPECT_EQ(list.Objects(0), comp);
  comp->SetName(QStringLiteral("Renamed"));
  list.Add(QStringLiteral("Loose.Int"));  // no component attached
  UpdateStoredList(&form, list, false);
  EXPECT_EQ(list.ToStringList(), QStringList({"Renamed.Int", "Target.Tag"}));
}

}  // namespace
}  // namespace quarnel
