// Property declarations and name-based access of report objects.
#include "engine/model/jq_object.h"

#include <gtest/gtest.h>

#include "engine/model/globals.h"
#include "engine/script/parser.h"
#include "platform/graphics/font.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"

namespace quarnel {
namespace {

class Sample : public TjqObject {
 public:
  void DefineProperties() override {
    TjqObject::DefineProperties();
    AddProperty(QStringLiteral("Name"), 257);
    AddProperty(QStringLiteral("Memo.Count"), 0);
  }
};

TEST(PropertyDeclarations, NamesAreCutAndFoundIgnoringCase) {
  TjqObject obj;
  EXPECT_TRUE(obj.PropertyList().empty());
  const QString longName = QStringLiteral("P123456789012345678901234567890123456789");
  obj.AddProperty(longName, 2);
  obj.AddProperty(QStringLiteral("Memo.Count"), 0);
  ASSERT_EQ(obj.PropertyList().size(), 2u);
  EXPECT_EQ(obj.PropertyList()[0]->PropertyName, longName.left(32));
  EXPECT_NE(obj.FindPropRec(longName.left(32)), nullptr);
  EXPECT_EQ(obj.FindPropRec(longName), nullptr);
  const TjqPropRec* rec = obj.FindPropRec(QStringLiteral("memo.count"));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->PropertyName, u"Memo.Count");
  EXPECT_EQ(rec->ChoiceNames, nullptr);
  EXPECT_TRUE(rec->ChoiceValues.IsEmpty());
  EXPECT_EQ(obj.FindPropRec(QStringLiteral("missing")), nullptr);
}

TEST(PropertyDeclarations, RepeatedDeclarationsAndDeletion) {
  TjqObject obj;
  obj.AddProperty(QStringLiteral("A"), 1);
  obj.AddProperty(QStringLiteral("a"), 2);
  EXPECT_EQ(obj.FindPropRec(QStringLiteral("A"))->KindBits, 1);  // the first one wins
  obj.DelProperty(QStringLiteral("A"));
  ASSERT_EQ(obj.PropertyList().size(), 1u);
  EXPECT_EQ(obj.FindPropRec(QStringLiteral("A"))->KindBits, 2);
  obj.DelProperty(QStringLiteral("nothing"));
  EXPECT_EQ(obj.PropertyList().size(), 1u);

  Sample sample;
  sample.DefineProperties();
  sample.DefineProperties();
  EXPECT_EQ(sample.PropertyList().size(), 2u);
}

TEST(PropertyDeclarations, EditorHookIsKept) {
  TjqObject obj;
  TObject* edited = nullptr;
  obj.AddProperty(QStringLiteral("Memo"), 320, [&](TObject* o) { edited = o; });
  obj.FindPropRec(QStringLiteral("Memo"))->EditorHook(&obj);
  EXPECT_EQ(edited, &obj);
}

TEST(PropertyDeclarations, Enumerations) {
  TjqObject obj;
  obj.AddEnumProperty(QStringLiteral("E"), QStringLiteral("a;b;c"), {10, 20, 30});
  const TjqPropRec* e = obj.FindPropRec(QStringLiteral("E"));
  EXPECT_EQ(e->KindBits, 32);
  EXPECT_FALSE(e->EditorHook);
  EXPECT_EQ(e->ChoiceNames->ToStringList(), (QStringList{"a", "b", "c"}));
  ASSERT_TRUE(e->ChoiceValues.IsArray());
  EXPECT_EQ(e->ChoiceValues[0], Variant(10));
  EXPECT_EQ(e->ChoiceValues[2], Variant(30));

  obj.AddEnumProperty(QStringLiteral("N"), QStringLiteral("Child1;Child2"), {Variant::Null()});
  EXPECT_TRUE(obj.FindPropRec(QStringLiteral("N"))->ChoiceValues.IsNull());

  obj.AddEnumProperty(QStringLiteral("W"), QStringLiteral("x;y"), {VarArrayOf({7, 8})});
  const TjqPropRec* w = obj.FindPropRec(QStringLiteral("W"));
  EXPECT_EQ(VarArrayHighBound(w->ChoiceValues, 1), 1);
  EXPECT_EQ(w->ChoiceValues[1], Variant(8));
}

TEST(ObjectProtocol, BaseAnswersNull) {
  TjqObject obj;
  EXPECT_TRUE(obj.GetPropValue(QStringLiteral("ANYTHING")).IsNull());
  Variant answer = 5;
  obj.DoMethod(QStringLiteral("NOPE"), 1, 2, 3, answer);
  EXPECT_TRUE(answer.IsNull());
  obj.SetPropValue(QStringLiteral("X"), 1);  // nothing happens
}

TEST(FontProperties, SetAndGet) {
  TFont font;
  TjqObject::SetFontProp(font, QStringLiteral("FONT.NAME"), QStringLiteral("Courier New"));
  TjqObject::SetFontProp(font, QStringLiteral("FONT.SIZE"), 12);
  TjqObject::SetFontProp(font, QStringLiteral("FONT.STYLE"), 3);
  TjqObject::SetFontProp(font, QStringLiteral("FONT.COLOR"), 255);
  TjqObject::SetFontProp(font, QStringLiteral("font.size"), 40);  // compared exactly: ignored
  EXPECT_EQ(font.Name(), u"Courier New");
  EXPECT_EQ(font.Size(), 12);
  EXPECT_EQ(font.Style(), fsBold | fsItalic);
  EXPECT_EQ(font.Color(), 255);

  font.SetStyle(fsBold | fsUnderline);
  EXPECT_EQ(TjqObject::GetFontProp(font, QStringLiteral("FONT.STYLE")), Variant(6));
  EXPECT_EQ(TjqObject::GetFontProp(font, QStringLiteral("FONT.NAME")), Variant("Courier New"));
  EXPECT_EQ(TjqObject::GetFontProp(font, QStringLiteral("FONT.SIZE")), Variant(12));
  EXPECT_EQ(TjqObject::GetFontProp(font, QStringLiteral("FONT.COLOR")), Variant(255));
  EXPECT_TRUE(TjqObject::GetFontProp(font, QStringLiteral("FONT.X")).IsNull());

  // A value that does not convert raises and the font keeps its size.
  EXPECT_THROW(TjqObject::SetFontProp(font, QStringLiteral("FONT.SIZE"), QStringLiteral("big")),
               EVariantError);
  EXPECT_EQ(font.Size(), 12);
}

class StringsMethod : public ::testing::Test {
 protected:
  void SetUp() override { lines.SetText(QStringLiteral("one\r\ntwo\r\nthree")); }

  Variant Call(const char* name, const Variant& a1 = Variant(), const Variant& a2 = Variant(),
               const Variant& a3 = Variant()) {
    Variant answer = Variant::Null();
    TjqObject::DoStringsMethod(lines, QString::fromLatin1(name), QStringLiteral("MEMO"), a1, a2, a3,
                               answer);
    return answer;
  }

  TjqEngineScope engine;
  TStringList lines;
};

TEST_F(StringsMethod, ListMethods) {
  EXPECT_TRUE(Call("MEMO.ADD", QStringLiteral("'ab' + 'cd'")).IsNull());
  EXPECT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines.Get(3), u"abcd");
  EXPECT_EQ(Call("MEMO.INDEXOF", QStringLiteral("'two'")), Variant(1));
  EXPECT_EQ(Call("MEMO.INDEXOF", QStringLiteral("'absent'")), Variant(-1));
  Call("MEMO.DELETE", QStringLiteral("1 + 1"));
  EXPECT_EQ(lines.ToStringList(), (QStringList{"one", "two", "abcd"}));
  EXPECT_EQ(Call("GETINDEXPROPERTY", QStringLiteral("MEMO"), 1), Variant("two"));
  Call("SETINDEXPROPERTY", QStringLiteral("MEMO"), 0, QStringLiteral("first"));
  EXPECT_EQ(lines.Get(0), u"first");
  Call("MEMO.CLEAR");
  EXPECT_EQ(lines.Count(), 0);
}

TEST_F(StringsMethod, OtherNamesLeaveEverythingAlone) {
  Call("SETINDEXPROPERTY", QStringLiteral("LINES"), 0, QStringLiteral("x"));
  Call("SETINDEXPROPERTY", QStringLiteral("memo"), 0, QStringLiteral("x"));
  EXPECT_TRUE(Call("GETINDEXPROPERTY", QStringLiteral("ITEMS"), 0).IsNull());
  Variant answer = 42;
  TjqObject::DoStringsMethod(lines, QStringLiteral("LINES.CLEAR"), QStringLiteral("MEMO"),
                             Variant(), Variant(), Variant(), answer);
  EXPECT_EQ(answer, Variant(42));
  EXPECT_EQ(lines.ToStringList(), (QStringList{"one", "two", "three"}));
}

TEST_F(StringsMethod, FailuresLeaveTheListUnchanged) {
  EXPECT_THROW(Call("SETINDEXPROPERTY", QStringLiteral("MEMO"), 7, QStringLiteral("x")),
               EStringListError);
  EXPECT_THROW(Call("GETINDEXPROPERTY", QStringLiteral("MEMO"), -1), EStringListError);
  EXPECT_THROW(Call("MEMO.DELETE", QStringLiteral("3")), EStringListError);
  EXPECT_THROW(Call("MEMO.ADD", QStringLiteral("(1 + ")), Exception);
  EXPECT_THROW(
      Call("SETINDEXPROPERTY", QStringLiteral("MEMO"), QStringLiteral("x"), QStringLiteral("y")),
      EVariantError);
  EXPECT_EQ(lines.ToStringList(), (QStringList{"one", "two", "three"}));
}

}  // namespace
}  // namespace quarnel
