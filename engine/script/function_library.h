#pragma once
// Function libraries: the functions report expressions may call beyond the parser's built-ins.
// The registry creates one instance per library class and asks the libraries in registration
// order; each library also describes its functions in the engine-wide catalogue
// (jqInstalledFunctions) that the expression builder lists by category.
#include <QString>
#include <memory>
#include <vector>

#include "platform/rtl/object.h"
#include "platform/rtl/variant.h"

namespace quarnel {

class TStringList;
class TStrings;

class TjqFunctionLibrary : public TObject {
  QUARNEL_OBJECT(TjqFunctionLibrary, TObject)

 public:
  // Descendants fill List and describe their functions in their constructors.
  TjqFunctionLibrary();
  ~TjqFunctionLibrary() override;

  // The names the library evaluates, upper case; a function's number is its position.
  TStringList* List() const { return list_.get(); }

  // When name is in List (letter case ignored): DoFunction with its number, and true.
  // Otherwise false and val untouched. P1..P3 are the argument TEXTS the parser handed over.
  virtual bool OnFunction(const QString& name, const Variant& p1, const Variant& p2,
                          const Variant& p3, Variant& val);
  virtual void DoFunction(int fno, const Variant& p1, const Variant& p2, const Variant& p3,
                          Variant& val) = 0;

  // Describes a function in the engine's catalogue, with this library as owner. The
  // description is "signature/explanation".
  void AddFunctionDesc(const QString& name, const QString& category, const QString& description);

 private:
  std::unique_ptr<TStringList> list_;
};

// One catalogued function.
struct TjqFunctionDesc {
  TjqFunctionLibrary* FunctionLibrary = nullptr;  // not owned; nullptr for no library
  QString LibraryClassName;                       // the library's class, kept for removal by class
  QString FunctionName;
  QString Category;
  QString Description;
};

class TjqInstalledFunctions final : public TObject {
  QUARNEL_OBJECT(TjqInstalledFunctions, TObject)

 public:
  TjqInstalledFunctions();
  ~TjqInstalledFunctions() override;

  // Nothing happens for an empty category or a name already catalogued (exact case) by any
  // library: the first description of a name stays.
  void Add(TjqFunctionLibrary* library, const QString& name, const QString& category,
           const QString& description);
  // The description of the first record of that name (letter case ignored); empty when none.
  QString GetFunctionDescription(const QString& name) const;
  // The distinct categories (letter case ignored), sorted.
  void GetCategoryList(TStrings* list) const;
  // The names of one category, sorted; all names for an empty category or "all functions"
  // (string 55348).
  void GetFunctionList(const QString& category, TStrings* list) const;
  // Removes the records of every library of the same class as library.
  void RemoveLibrary(const TjqFunctionLibrary* library);

  int Count() const { return static_cast<int>(items_.size()); }
  const TjqFunctionDesc& Items(int index) const { return *items_.at(index); }

 private:
  std::vector<std::unique_ptr<TjqFunctionDesc>> items_;
};

}  // namespace quarnel
