#pragma once
// TjqObject: the root of every report-model object that scripts and the object inspector reach
// by name. Declared properties feed the inspector; SetPropValue/GetPropValue/DoMethod serve
// scripts. Values always travel as Variants; a name a class does not know yields Null.
//
// Subclasses follow one pattern: SetPropValue/GetPropValue upper-case the name (AnsiUpperCase)
// before comparing; GetPropValue starts from Null and hands unknown names to the parent;
// DoMethod calls the parent first and answers only while the result is still Null.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/object.h"
#include "platform/rtl/variant.h"

namespace quarnel {

class TFont;
class TStrings;
class TStringList;

// An inspector editor: called with the object to edit, or nullptr to let the designer use its
// current selection.
using TjqEditorHook = std::function<void(TObject* object)>;
// Reads one declared property of the object that declared it: the same value, of the same type,
// as the object's GetPropValue gives for the property's name, without comparing names.
class TjqObject;
using TjqPropGetter = Variant (*)(TjqObject& object);

// One declared property. The object's PropertyList owns it and its ChoiceNames.
struct TjqPropRec {
  TjqPropRec();
  ~TjqPropRec();
  TjqPropRec(const TjqPropRec&) = delete;
  TjqPropRec& operator=(const TjqPropRec&) = delete;

  static constexpr int MaxNameLength = 32;

  QString PropertyName;                      // at most 32 characters
  quint16 KindBits = 0;                      // pk* bits of engine_types.h; 0 = scripts only
  std::unique_ptr<TStringList> ChoiceNames;  // names of an enumeration, else null
  // For an enumeration: an array whose element i is the value of name i, or Null when the
  // chosen name itself is the value. Unassigned for other properties.
  Variant ChoiceValues;
  TjqEditorHook EditorHook;  // empty when the property has no editor
  // Null when the value is read through GetPropValue by name. A class whose GetPropValue answers
  // an inherited name itself drops the getters it inherited (ClearGetters). Getters follow from
  // the class alone: every object of a class declares the same ones.
  TjqPropGetter Getter = nullptr;
};

class TjqObject : public TObject {
  QUARNEL_OBJECT(TjqObject, TObject)

 public:
  TjqObject();
  ~TjqObject() override;

  // Declaration order is the order of lookup and of the inspector before its own sorting.
  const std::vector<std::unique_ptr<TjqPropRec>>& PropertyList() const { return propertyList_; }
  // Changes whenever the list does (cleared, added to, cut, getters dropped); never the same
  // for two changes in the process, so a value taken once tells whether the list is as it was.
  quint64 DeclarationStamp() const { return declarationStamp_; }

  virtual void SetPropValue(const QString& propertyName, const Variant& value);
  virtual Variant GetPropValue(const QString& propertyName);
  // Sets Answer to Null in the base.
  virtual void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                        const Variant& arg3, Variant& answer);
  // Clears the list and declares the properties; every override calls ClearPropList first
  // (directly or through the parent) so that repeated calls do not accumulate.
  virtual void DefineProperties();

  void ClearPropList();
  // A longer name is cut to its first 32 characters. No duplicate check: lookup finds the first.
  void AddProperty(const QString& propertyName, quint16 kindBits,
                   const TjqEditorHook& editorHook = {});
  void AddProperty(const QString& propertyName, quint16 kindBits, TjqPropGetter getter);
  // Drops the getters declared so far: for a class whose GetPropValue answers some inherited
  // names itself.
  void ClearGetters();
  // The value of a declared property: through its getter when it has one, else by name.
  Variant ReadProperty(const TjqPropRec& rec) {
    return rec.Getter ? rec.Getter(*this) : GetPropValue(rec.PropertyName);
  }
  // KindBits exactly 32, no editor. namesText is split at every ";". When the first value is
  // itself an array it is the whole value array; a Null element 0 makes ChoiceValues Null.
  void AddEnumProperty(const QString& propertyName, const QString& namesText,
                       std::initializer_list<Variant> valuesArray, TjqPropGetter getter = nullptr);
  void AddEnumProperty(const QString& propertyName, const QString& namesText,
                       const QList<Variant>& valuesArray);
  void DelProperty(const QString& propertyName);
  // Case-insensitive in the user's locale; the first match wins; nullptr when none.
  TjqPropRec* FindPropRec(const QString& propertyName) const;

  // "FONT.NAME", "FONT.SIZE", "FONT.STYLE" (stored style bits), "FONT.COLOR", compared exactly
  // (callers pass them upper-cased); other names are ignored / give Null.
  static void SetFontProp(TFont& font, const QString& propertyName, const Variant& value);
  static Variant GetFontProp(const TFont& font, const QString& propertyName);

  // The list methods of one string-list property whose script name (upper case) is
  // propertyName: SETINDEXPROPERTY, GETINDEXPROPERTY, <name>.ADD, .CLEAR, .DELETE, .INDEXOF.
  // Any other callName leaves answer untouched. Expressions go through jqParser.
  static void DoStringsMethod(TStrings& strings, const QString& callName,
                              const QString& propertyName, const Variant& arg1, const Variant& arg2,
                              const Variant& arg3, Variant& answer);

 private:
  void Declared();

  std::vector<std::unique_ptr<TjqPropRec>> propertyList_;
  quint64 declarationStamp_ = 0;
};

template <typename Member>
struct TjqFieldOwner;
template <typename Owner, typename Type>
struct TjqFieldOwner<Type Owner::*> {
  using type = Owner;
};

// The getter of a property that is an integer field of its class, read as int:
// AddProperty(QStringLiteral("Left"), pkPixels, &jqIntField<&TjqView::Left>).
template <auto Field>
Variant jqIntField(TjqObject& object) {
  using Owner = typename TjqFieldOwner<decltype(Field)>::type;
  return int(static_cast<Owner&>(object).*Field);
}

}  // namespace quarnel
