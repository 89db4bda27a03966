#pragma once
// Named filters of a data set of the call-interface set: a record is visible when every active
// filter accepts it. The item "QKSysDefault" mirrors the data set's own Filter, Filtered,
// FilterOptions and OnFilterRecord; "QKSysLookup" carries the key condition of Locate/Lookup.
#include <QString>
#include <functional>
#include <memory>

#include "oracle_oci/filter_expression.h"
#include "platform/db/dataset.h"
#include "platform/rtl/collection.h"

namespace quarnel::oci {

class TOCIFilters;

class TOCIFilter : public TCollectionItem {
  QUARNEL_OBJECT(TOCIFilter, TCollectionItem)

 public:
  explicit TOCIFilter(TCollection* collection = nullptr);
  ~TOCIFilter() override;

  const QString& Name() const { return name_; }
  void SetName(const QString& value) { name_ = value; }
  const QString& Text() const { return text_; }
  void SetText(const QString& value);
  TFilterOptions Options() const { return options_; }
  void SetOptions(TFilterOptions value);
  bool Active() const;
  void SetActive(bool value);
  const TFilterRecordEvent& OnFilterRecord() const { return onFilterRecord_; }
  // An empty function clears the event.
  void SetOnFilterRecord(const TFilterRecordEvent& value);
  bool UseInApplyUpdates() const { return useInApplyUpdates_; }
  void SetUseInApplyUpdates(bool value) { useInApplyUpdates_ = value; }

  TOCIFilters* Filters() const;
  TDataSet* DataSet() const;
  bool Prepared() const { return prepared_; }
  bool Failed() const { return failed_; }
  TOCIExpression* Expression() const { return expression_.get(); }

  // keepCompiled keeps the expression while the data set is open (Active changes).
  void Changed(bool keepCompiled);
  void Prepare();
  void Unprepare();
  // Whether the data set's current record passes; a failing evaluation is shown once and makes
  // the filter reject every record until it is changed.
  bool Accept();
  QString DisplayName() const override;
  void Assign(const TOCIFilter& source);
  void SetLookupCondition(const QString& keyFields, const Variant& values, TLocateOptions options);

 private:
  bool IsDefault() const;

  QString name_;
  QString text_;
  TFilterOptions options_;
  bool active_ = false;
  std::unique_ptr<TOCIExpression> expression_;
  TFilterRecordEvent onFilterRecord_;
  bool prepared_ = false;
  bool failed_ = false;
  QString keyFields_;
  bool useInApplyUpdates_ = false;
};

class TOCIFilters : public TOwnedCollection {
  QUARNEL_OBJECT(TOCIFilters, TOwnedCollection)

 public:
  static constexpr const char* DefaultName = "QKSysDefault";
  static constexpr const char* LookupName = "QKSysLookup";

  explicit TOCIFilters(TObject* owner);

  TDataSet* DataSet() const;
  TOCIFilter* Items(int index) const { return static_cast<TOCIFilter*>(TCollection::Items(index)); }
  TOCIFilter* Add() { return static_cast<TOCIFilter*>(TCollection::Add()); }
  TOCIFilter* FindFilter(const QString& name) const;
  TOCIFilter* DefaultFilter();
  TOCIFilter* LookupFilter();
  bool AcceptRecord();
  bool AnyActive() const;
  void Update(TOCIFilter* item);

  // Set by the owning data set: re-applies its filters (repositioning on the first record).
  std::function<void()> OnApply;
  // Set by the owning data set: whether its cached updates are being applied.
  std::function<bool()> ApplyingUpdates;

 private:
  TOCIFilter* FindOrAdd(const QString& name);
};

}  // namespace quarnel::oci
