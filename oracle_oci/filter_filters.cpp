// Named filters of a call-interface data set.
#include "oracle_oci/filter_filters.h"

#include "platform/db/fields.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"

namespace quarnel::oci {

TOCIFilter::TOCIFilter(TCollection* collection) : TCollectionItem(collection) {}

TOCIFilter::~TOCIFilter() {
  if (IsDefault()) {
    if (TDataSet* ds = DataSet()) {
      // The data set hands its values back to this item while it goes: keep them equal so
      // nothing is recompiled or re-applied from a dying item.
      active_ = false;
      text_.clear();
      options_ = {};
      ds->SetFiltered(false);
      ds->SetFilterText(QString());
      ds->SetFilterOptions({});
    }
  }
  Unprepare();
}

TOCIFilters* TOCIFilter::Filters() const { return dynamic_cast<TOCIFilters*>(Collection()); }

TDataSet* TOCIFilter::DataSet() const {
  TOCIFilters* filters = Filters();
  return filters ? filters->DataSet() : nullptr;
}

bool TOCIFilter::IsDefault() const {
  return name_.compare(QLatin1String(TOCIFilters::DefaultName), Qt::CaseInsensitive) == 0 &&
         Filters() && Filters()->FindFilter(name_) == this;
}

bool TOCIFilter::Active() const {
  if (!active_) return false;
  TDataSet* ds = DataSet();
  if (!ds || ds->IsDesigning() || useInApplyUpdates_) return true;
  TOCIFilters* filters = Filters();
  return !(filters->ApplyingUpdates && filters->ApplyingUpdates());
}

void TOCIFilter::SetActive(bool value) {
  if (active_ == value || (value && !DataSet())) return;
  active_ = value;
  if (IsDefault()) DataSet()->SetFiltered(value);
  Changed(true);
}

void TOCIFilter::SetText(const QString& value) {
  if (text_ == value) return;
  text_ = value;
  if (IsDefault()) DataSet()->SetFilterText(value);
  Changed(false);
}

void TOCIFilter::SetOptions(TFilterOptions value) {
  if (options_ == value) return;
  options_ = value;
  if (IsDefault()) DataSet()->SetFilterOptions(value);
  Changed(false);
}

void TOCIFilter::SetOnFilterRecord(const TFilterRecordEvent& value) {
  // Functions have no identity to compare; assigning or clearing is the change.
  if (!value && !onFilterRecord_) return;
  onFilterRecord_ = value;
  if (IsDefault()) DataSet()->SetOnFilterRecord(value);
  Changed(false);
}

void TOCIFilter::Changed(bool keepCompiled) {
  TDataSet* ds = DataSet();
  if (!(keepCompiled && ds && ds->Active())) Unprepare();
  failed_ = false;
  if (TOCIFilters* filters = Filters()) filters->Update(this);
}

void TOCIFilter::Prepare() {
  if (prepared_ || !Active() || !DataSet()) return;
  if (text_.isEmpty() && !onFilterRecord_) return;
  if (!text_.isEmpty()) expression_ = Compile(DataSet(), text_, QString(), ecfArithmetic, options_);
  prepared_ = true;
}

void TOCIFilter::Unprepare() {
  if (!prepared_) return;
  prepared_ = false;
  keyFields_.clear();
  expression_.reset();
}

bool TOCIFilter::Accept() {
  if (failed_) return false;
  bool result = true;
  try {
    if (expression_) result = expression_->Evaluate().AsBoolean();
    if (result && onFilterRecord_) onFilterRecord_(DataSet(), result);
  } catch (const std::exception& error) {
    Application().ShowException(error);
    failed_ = true;
    result = false;
  }
  return result;
}

QString TOCIFilter::DisplayName() const {
  return name_.isEmpty() ? TCollectionItem::DisplayName() : name_;
}

void TOCIFilter::Assign(const TOCIFilter& source) {
  TCollection* collection = Collection();
  if (collection) collection->BeginUpdate();
  try {
    SetActive(false);
    SetName(source.Name());
    SetText(source.Text());
    SetOptions(source.Options());
    SetActive(source.Active());
    SetOnFilterRecord(source.OnFilterRecord());
  } catch (...) {
    if (collection) collection->EndUpdate();
    throw;
  }
  if (collection) collection->EndUpdate();
}

void TOCIFilter::SetLookupCondition(const QString& keyFields, const Variant& values,
                                    TLocateOptions options) {
  TFilterOptions fo;
  if (options.testFlag(loCaseInsensitive)) fo |= foCaseInsensitive;
  // The evaluator upper-cases only without foNoPartialCompare: a case-insensitive whole-key
  // search leaves that option out, or it would compare case-sensitively.
  if (!options.testFlag(loPartialKey) && !options.testFlag(loCaseInsensitive))
    fo |= foNoPartialCompare;
  const quint8 partial = options.testFlag(loPartialKey) ? 1 : 0;
  auto valueAt = [&](int i, int count) { return count == 1 ? values : values[i]; };
  if (keyFields != keyFields_ || !expression_) {
    Unprepare();
    TDataSet* ds = DataSet();
    if (!ds) return;
    std::vector<TField*> fields;
    ds->GetFieldList(fields, keyFields);
    auto expr = std::make_unique<TOCIExpression>(ds, fo, QString(), 0);
    TOCIExpressionNode* root = nullptr;
    const int count = static_cast<int>(fields.size());
    for (int i = 0; i < count; ++i) {
      TOCIExpressionNode* field = expr->NewNode();
      field->kind = enField;
      field->scope = skField;
      field->field = fields[static_cast<size_t>(i)];
      field->dataType = field->field->DataType();
      field->value = field->field->FieldName();
      TOCIExpressionNode* value = expr->NewNode();
      value->kind = enConst;
      value->scope = skConst;
      value->dataType = field->dataType;
      value->value = valueAt(i, count);
      TOCIExpressionNode* eq = expr->NewNode();
      eq->kind = enOperator;
      eq->op = canEQ;
      eq->dataType = ftBoolean;
      eq->scope = skField;
      eq->left = field;
      eq->right = value;
      eq->partial = partial;
      if (root) {
        TOCIExpressionNode* both = expr->NewNode();
        both->kind = enOperator;
        both->op = canAND;
        both->dataType = ftBoolean;
        both->scope = skField;
        both->left = root;
        both->right = eq;
        root = both;
      } else {
        root = eq;
      }
    }
    expr->SetRoot(root);
    expression_ = std::move(expr);
    prepared_ = true;
    keyFields_ = keyFields;
    return;
  }
  expression_->SetOptions(fo);
  std::vector<TOCIExpressionNode*> comparisons;
  for (const auto& node : expression_->Nodes())
    if (node->kind == enOperator && node->op == canEQ) comparisons.push_back(node.get());
  const int count = static_cast<int>(comparisons.size());
  for (int i = 0; i < count; ++i) {
    comparisons[static_cast<size_t>(i)]->right->value = valueAt(i, count);
    comparisons[static_cast<size_t>(i)]->partial = partial;
  }
}

// ---------------------------------------------------------------------------------------------

TOCIFilters::TOCIFilters(TObject* owner)
    // The item joins only when whole: joining notifies, and the data set then reads it.
    : TOwnedCollection(owner, [](TCollection*) { return new TOCIFilter(nullptr); }) {
  // Changes made inside one update are re-applied once, at its end.
  OnChange = [this] { Update(nullptr); };
}

TDataSet* TOCIFilters::DataSet() const { return dynamic_cast<TDataSet*>(Owner()); }

TOCIFilter* TOCIFilters::FindFilter(const QString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(Items(i)->Name(), name)) return Items(i);
  return nullptr;
}

TOCIFilter* TOCIFilters::FindOrAdd(const QString& name) {
  if (TOCIFilter* f = FindFilter(name)) return f;
  TOCIFilter* f = Add();
  f->SetName(name);
  return f;
}

TOCIFilter* TOCIFilters::DefaultFilter() { return FindOrAdd(QLatin1String(DefaultName)); }

TOCIFilter* TOCIFilters::LookupFilter() { return FindOrAdd(QLatin1String(LookupName)); }

bool TOCIFilters::AcceptRecord() {
  for (int i = 0; i < Count(); ++i) {
    TOCIFilter* f = Items(i);
    if (f->Active() && !f->Accept()) return false;
  }
  return true;
}

bool TOCIFilters::AnyActive() const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Active()) return true;
  return false;
}

void TOCIFilters::Update(TOCIFilter*) {
  if (UpdateCount() == 0 && OnApply) OnApply();
}

}  // namespace quarnel::oci
