#pragma once
// Published-property storage: chosen properties of a form's components written into a settings
// section as text and read back, by their published descriptions (platform/rtl/published.h).
//
// Layout for a section S, a component C and a property P:
//   simple kinds       S, ident C_P: the value as text (floats with ".", sets "[a,b]",
//                      references "(null)", "Name" or "Owner.Name")
//   string lists       section S.C_P: "Count", then "Item0", "Item1", ...
//   collections        S, ident C_P.Count; each item's properties in section S.C_P with the
//                      prefix "Item<i>_"
//   other objects      S, idents C_P + the object's own property names
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/published.h"

namespace quarnel {

class TComponent;
class TStrings;

// The published properties of one object whose kind passes the filter, sorted by name.
class TPropInfoList final {
 public:
  // Every kind but methods and the unknown kind.
  static std::vector<TTypeKind> AllButMethods();
  TPropInfoList(TObject* object, const std::vector<TTypeKind>& filter = AllButMethods());

  int Count() const { return static_cast<int>(list_.size()); }
  const TPropInfo* Items(int index) const { return list_[static_cast<size_t>(index)]; }
  // The property of that name ignoring case, or nullptr.
  const TPropInfo* Find(const QString& name) const;

 private:
  std::vector<const TPropInfo*> list_;
};

class TPropsStorage : public TObject {
  QUARNEL_OBJECT(TPropsStorage, TObject)

 public:
  TPropsStorage() = default;

  TObject* AObject = nullptr;
  TComponent* OwnerForm = nullptr;
  QString Prefix;
  QString Section;
  std::function<QString(const QString& section, const QString& ident, const QString& def)>
      OnReadString;
  std::function<void(const QString& section, const QString& ident, const QString& value)>
      OnWriteString;
  std::function<void(const QString& section)> OnEraseSection;

  // Stores (loads) every property the list names for the components of form. Lines that do
  // not name a component are dropped. Store failures reach the caller; a property that cannot
  // be loaded keeps its value.
  void SaveAll(TComponent* form, TStrings& list);
  void LoadAll(TComponent* form, TStrings& list);
  // Every property of AObject.
  void StoreProperties();
  void LoadProperties();

  void StoreProperty(const TPropInfo& prop);
  void LoadProperty(const TPropInfo& prop);

 protected:
  virtual QString ReadText(const QString& section, const QString& ident, const QString& def);
  virtual void WriteText(const QString& section, const QString& ident, const QString& value);
  virtual void EraseSection(const QString& section);
  virtual QString ItemIdent(const QString& propName) const { return Prefix + propName; }
  virtual std::unique_ptr<TPropsStorage> NewStorage() const;

 private:
  QString PropertyText(const TPropInfo& prop);
  QString SaveObjectProperty(TObject* object, const TPropInfo& prop);
  void LoadObjectProperty(TObject* object, const TPropInfo& prop, const QString& text);
  std::unique_ptr<TPropsStorage> Nested(TObject* object, const QString& prefix,
                                        const QString& section) const;
  template <class Visit>
  void ForEachListed(TComponent* form, TStrings& list, Visit&& visit);
};

// Keeps a property list in step with the form: with resolve, each "Component.Property" line
// gets the named component of form attached (lines naming none are deleted); without it, each
// line is rewritten with its attached component's current name (lines without one are
// deleted).
void UpdateStoredList(TComponent* form, TStrings& list, bool resolve);

}  // namespace quarnel
