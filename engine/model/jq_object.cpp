#include "engine/model/jq_object.h"

#include <atomic>

#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "engine/script/parser.h"
#include "platform/graphics/font.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

TjqPropRec::TjqPropRec() = default;
TjqPropRec::~TjqPropRec() = default;

TjqObject::TjqObject() = default;

TjqObject::~TjqObject() { ClearPropList(); }

void TjqObject::SetPropValue(const QString&, const Variant&) {}

Variant TjqObject::GetPropValue(const QString&) { return Variant::Null(); }

void TjqObject::DoMethod(const QString&, const Variant&, const Variant&, const Variant&,
                         Variant& answer) {
  answer = Variant::Null();
}

void TjqObject::DefineProperties() { ClearPropList(); }

void TjqObject::Declared() {
  static std::atomic<quint64> last{0};
  declarationStamp_ = last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TjqObject::ClearPropList() {
  propertyList_.clear();
  Declared();
}

void TjqObject::AddProperty(const QString& propertyName, quint16 kindBits,
                            const TjqEditorHook& editorHook) {
  auto rec = std::make_unique<TjqPropRec>();
  rec->PropertyName = propertyName.left(TjqPropRec::MaxNameLength);
  rec->KindBits = kindBits;
  rec->EditorHook = editorHook;
  propertyList_.push_back(std::move(rec));
  Declared();
}

void TjqObject::AddProperty(const QString& propertyName, quint16 kindBits, TjqPropGetter getter) {
  AddProperty(propertyName, kindBits);
  propertyList_.back()->Getter = getter;
}

void TjqObject::ClearGetters() {
  for (const auto& rec : propertyList_) rec->Getter = nullptr;
  Declared();
}

void TjqObject::AddEnumProperty(const QString& propertyName, const QString& namesText,
                                std::initializer_list<Variant> valuesArray, TjqPropGetter getter) {
  AddEnumProperty(propertyName, namesText, QList<Variant>(valuesArray));
  propertyList_.back()->Getter = getter;
}

void TjqObject::AddEnumProperty(const QString& propertyName, const QString& namesText,
                                const QList<Variant>& valuesArray) {
  auto rec = std::make_unique<TjqPropRec>();
  rec->PropertyName = propertyName.left(TjqPropRec::MaxNameLength);
  rec->KindBits = 32;
  rec->ChoiceNames = std::make_unique<TStringList>();
  jqSplitBySemicolon(namesText, *rec->ChoiceNames);
  Variant values;
  if (!valuesArray.isEmpty() && valuesArray.first().IsArray())
    values = valuesArray.first();
  else
    values = VarArrayOf(valuesArray);
  if (VarArrayDimCount(values) == 1 &&
      VarArrayHighBound(values, 1) >= VarArrayLowBound(values, 1) &&
      values[VarArrayLowBound(values, 1)].IsNull())
    rec->ChoiceValues = Variant::Null();
  else
    rec->ChoiceValues = values;
  propertyList_.push_back(std::move(rec));
  Declared();
}

void TjqObject::DelProperty(const QString& propertyName) {
  for (auto it = propertyList_.begin(); it != propertyList_.end(); ++it) {
    if (AnsiSameText((*it)->PropertyName, propertyName)) {
      propertyList_.erase(it);
      Declared();
      return;
    }
  }
}

TjqPropRec* TjqObject::FindPropRec(const QString& propertyName) const {
  for (const auto& rec : propertyList_)
    if (AnsiSameText(rec->PropertyName, propertyName)) return rec.get();
  return nullptr;
}

void TjqObject::SetFontProp(TFont& font, const QString& propertyName, const Variant& value) {
  if (propertyName == u"FONT.NAME")
    font.SetName(value.AsString());
  else if (propertyName == u"FONT.SIZE")
    font.SetSize(value.AsInteger());
  else if (propertyName == u"FONT.STYLE")
    font.SetStyle(jqIntToFontStyle(value.AsInteger()));
  else if (propertyName == u"FONT.COLOR")
    font.SetColor(value.AsInteger());
}

Variant TjqObject::GetFontProp(const TFont& font, const QString& propertyName) {
  if (propertyName == u"FONT.NAME") return font.Name();
  if (propertyName == u"FONT.SIZE") return font.Size();
  if (propertyName == u"FONT.STYLE") return jqFontStyleToInt(font.Style());
  if (propertyName == u"FONT.COLOR") return static_cast<int>(font.Color());
  return Variant::Null();
}

namespace {

// The property name a script passed as Arg1 matches only as the same text.
bool NamesProperty(const Variant& arg, const QString& propertyName) {
  return VarIsStr(arg) && arg.AsString() == propertyName;
}

Variant Evaluate(const Variant& expression) { return jqParser->Evaluate(expression.AsString()); }

}  // namespace

void TjqObject::DoStringsMethod(TStrings& strings, const QString& callName,
                                const QString& propertyName, const Variant& arg1,
                                const Variant& arg2, const Variant& arg3, Variant& answer) {
  if (callName == u"SETINDEXPROPERTY") {
    if (NamesProperty(arg1, propertyName)) {
      const int index = arg2.AsInteger();
      strings.Put(index, arg3.AsString());
    }
  } else if (callName == u"GETINDEXPROPERTY") {
    if (NamesProperty(arg1, propertyName)) answer = strings.Get(arg2.AsInteger());
  } else if (callName == propertyName + QStringLiteral(".ADD")) {
    strings.Add(Evaluate(arg1).AsString());
  } else if (callName == propertyName + QStringLiteral(".CLEAR")) {
    strings.Clear();
  } else if (callName == propertyName + QStringLiteral(".DELETE")) {
    strings.Delete(Evaluate(arg1).AsInteger());
  } else if (callName == propertyName + QStringLiteral(".INDEXOF")) {
    answer = strings.IndexOf(Evaluate(arg1).AsString());
  }
}

}  // namespace quarnel
