#include "engine/script/function_library.h"

#include <algorithm>

#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

constexpr int kAllFunctionsId = 55348;

void FillSorted(std::vector<QString> names, TStrings* list) {
  std::stable_sort(names.begin(), names.end(),
                   [](const QString& a, const QString& b) { return AnsiCompareText(a, b) < 0; });
  list->BeginUpdate();
  list->Clear();
  for (const QString& name : names) list->Add(name);
  list->EndUpdate();
}

}  // namespace

TjqFunctionLibrary::TjqFunctionLibrary() : list_(std::make_unique<TStringList>()) {}

TjqFunctionLibrary::~TjqFunctionLibrary() = default;

bool TjqFunctionLibrary::OnFunction(const QString& name, const Variant& p1, const Variant& p2,
                                    const Variant& p3, Variant& val) {
  const int fno = list_->IndexOf(name);
  if (fno < 0) return false;
  DoFunction(fno, p1, p2, p3, val);
  return true;
}

void TjqFunctionLibrary::AddFunctionDesc(const QString& name, const QString& category,
                                         const QString& description) {
  jqAddFunctionDesc(this, name, category, description);
}

TjqInstalledFunctions::TjqInstalledFunctions() = default;

TjqInstalledFunctions::~TjqInstalledFunctions() = default;

void TjqInstalledFunctions::Add(TjqFunctionLibrary* library, const QString& name,
                                const QString& category, const QString& description) {
  if (category.isEmpty()) return;
  for (const auto& item : items_)
    if (item->FunctionName == name) return;
  auto desc = std::make_unique<TjqFunctionDesc>();
  desc->FunctionLibrary = library;
  if (library) desc->LibraryClassName = library->ClassName();
  desc->FunctionName = name;
  desc->Category = category;
  desc->Description = description;
  items_.push_back(std::move(desc));
}

QString TjqInstalledFunctions::GetFunctionDescription(const QString& name) const {
  for (const auto& item : items_)
    if (AnsiSameText(item->FunctionName, name)) return item->Description;
  return QString();
}

void TjqInstalledFunctions::GetCategoryList(TStrings* list) const {
  std::vector<QString> categories;
  for (const auto& item : items_) {
    const bool known = std::any_of(categories.begin(), categories.end(), [&](const QString& c) {
      return AnsiSameText(c, item->Category);
    });
    if (!known) categories.push_back(item->Category);
  }
  FillSorted(std::move(categories), list);
}

void TjqInstalledFunctions::GetFunctionList(const QString& category, TStrings* list) const {
  const bool all = category.isEmpty() || category == jqLoadStr(kAllFunctionsId);
  std::vector<QString> names;
  for (const auto& item : items_)
    if (all || AnsiSameText(item->Category, category)) names.push_back(item->FunctionName);
  FillSorted(std::move(names), list);
}

void TjqInstalledFunctions::RemoveLibrary(const TjqFunctionLibrary* library) {
  if (!library) return;
  const QString className = library->ClassName();
  std::erase_if(items_, [&](const std::unique_ptr<TjqFunctionDesc>& item) {
    return !item->LibraryClassName.isEmpty() && item->LibraryClassName == className;
  });
}

}  // namespace quarnel
