#include "platform/rtl/strings.h"

#include <typeinfo>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

[[noreturn]] void SortedListError() {
  throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
}

// Undoes BeginUpdate however the batch ends.
class UpdateGuard {
 public:
  explicit UpdateGuard(TStrings& strings) : strings_(strings) { strings_.BeginUpdate(); }
  ~UpdateGuard() { strings_.EndUpdate(); }
  UpdateGuard(const UpdateGuard&) = delete;
  UpdateGuard& operator=(const UpdateGuard&) = delete;

 private:
  TStrings& strings_;
};

// Splits text into lines at CR, LF or CR LF. A NUL character ends the text, as it did for the
// classic zero-terminated strings.
QStringList SplitLines(const QString& text) {
  QStringList lines;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n && text[i] != QChar(0)) {
    const qsizetype start = i;
    while (i < n && text[i] != QChar(0) && text[i] != QLatin1Char('\r') &&
           text[i] != QLatin1Char('\n'))
      ++i;
    lines.append(text.mid(start, i - start));
    if (i < n && text[i] == QLatin1Char('\r')) ++i;
    if (i < n && text[i] == QLatin1Char('\n')) ++i;
  }
  return lines;
}

// NUL ends the text, so it is no blank here.
bool IsNonNulBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; }

}  // namespace

// TStrings

void TStrings::ErrorIndex(int index) {
  throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TStrings::Put(int index, const QString& s) {
  TObject* object = GetObject(index);
  UpdateGuard guard(*this);
  Delete(index);
  InsertObject(index, s, object);
}

TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int index, const QString& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

int TStrings::Add(const QString& s) {
  const int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const QString& s, TObject* object) {
  const int index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::AddStrings(const TStrings& strings) {
  UpdateGuard guard(*this);
  const int n = strings.Count();
  for (int i = 0; i < n; ++i) AddObject(strings.Get(i), strings.GetObject(i));
}

void TStrings::AddStrings(const QStringList& strings) {
  UpdateGuard guard(*this);
  for (const QString& s : strings) Add(s);
}

void TStrings::Assign(const TStrings& source) {
  if (&source == this) return;
  UpdateGuard guard(*this);
  Clear();
  delimiter_ = source.delimiter_;
  quoteChar_ = source.quoteChar_;
  nameValueSeparator_ = source.nameValueSeparator_;
  AddStrings(source);
}

void TStrings::Exchange(int index1, int index2) {
  if (index1 < 0 || index1 >= Count()) ErrorIndex(index1);
  if (index2 < 0 || index2 >= Count()) ErrorIndex(index2);
  UpdateGuard guard(*this);
  const QString s1 = Get(index1);
  TObject* o1 = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s1);
  PutObject(index2, o1);
}

void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  if (curIndex < 0 || curIndex >= Count()) ErrorIndex(curIndex);
  if (newIndex < 0 || newIndex >= Count()) ErrorIndex(newIndex);
  UpdateGuard guard(*this);
  const QString s = Get(curIndex);
  TObject* object = GetObject(curIndex);
  Delete(curIndex);
  InsertObject(newIndex, s, object);
}

int TStrings::IndexOf(const QString& s) const {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    if (CompareStrings(Get(i), s) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfName(const QString& name) const {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const QString s = Get(i);
    const qsizetype p = s.indexOf(nameValueSeparator_);
    if (p >= 0 && CompareStrings(s.left(p), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    if (GetObject(i) == object) return i;
  }
  return -1;
}

bool TStrings::Equals(const TStrings& other) const {
  const int n = Count();
  if (n != other.Count()) return false;
  for (int i = 0; i < n; ++i) {
    if (Get(i) != other.Get(i)) return false;
  }
  return true;
}

QString TStrings::Names(int index) const {
  const QString s = Get(index);
  const qsizetype p = s.indexOf(nameValueSeparator_);
  return p < 0 ? QString() : s.left(p);
}

QString TStrings::Values(const QString& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? QString() : ValueFromIndex(i);
}

void TStrings::SetValues(const QString& name, const QString& value) {
  int i = IndexOfName(name);
  if (!value.isEmpty()) {
    const QString line = name + nameValueSeparator_ + value;
    if (i < 0) {
      Add(line);
    } else {
      Put(i, line);
    }
  } else if (i >= 0) {
    Delete(i);
  }
}

QString TStrings::ValueFromIndex(int index) const {
  const QString s = Get(index);
  const qsizetype p = s.indexOf(nameValueSeparator_);
  // A line without the separator has no value (the classic routine cut off its first
  // character instead).
  return p < 0 ? QString() : s.mid(p + 1);
}

void TStrings::SetValueFromIndex(int index, const QString& value) {
  if (!value.isEmpty()) {
    if (index < 0) index = Add(QString());
    Put(index, Names(index) + nameValueSeparator_ + value);
  } else if (index >= 0) {
    Delete(index);
  }
}

QString TStrings::Text() const {
  QString text;
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    text += Get(i);
    text += QLatin1String("\r\n");
  }
  return text;
}

void TStrings::SetText(const QString& text) {
  const QStringList lines = SplitLines(text);
  UpdateGuard guard(*this);
  Clear();
  for (const QString& line : lines) Add(line);
}

QStringList TStrings::ToStringList() const {
  QStringList list;
  const int n = Count();
  list.reserve(n);
  for (int i = 0; i < n; ++i) list.append(Get(i));
  return list;
}

QString TStrings::DelimitedText() const { return JoinDelimited(delimiter_, quoteChar_); }

void TStrings::SetDelimitedText(const QString& text) {
  SplitDelimited(text, delimiter_, quoteChar_);
}

QString TStrings::CommaText() const { return JoinDelimited(QLatin1Char(','), QLatin1Char('"')); }

void TStrings::SetCommaText(const QString& text) {
  SplitDelimited(text, QLatin1Char(','), QLatin1Char('"'));
}

QString TStrings::JoinDelimited(QChar delimiter, QChar quoteChar) const {
  const int n = Count();
  if (n == 1 && Get(0).isEmpty()) return QString(2, quoteChar);
  QString result;
  for (int i = 0; i < n; ++i) {
    const QString s = Get(i);
    bool quote = false;
    for (QChar c : s) {
      if (c.unicode() == 0) break;  // the classic scan stopped at a NUL
      if (c.unicode() <= ' ' || c == quoteChar || c == delimiter) {
        quote = true;
        break;
      }
    }
    if (i > 0) result += delimiter;
    result += quote ? AnsiQuotedStr(s, quoteChar) : s;
  }
  return result;
}

void TStrings::SplitDelimited(const QString& text, QChar delimiter, QChar quoteChar) {
  // Parse first, so that nothing changes should anything fail.
  QStringList items;
  const qsizetype n = text.size();
  qsizetype p = 0;
  while (p < n && IsNonNulBlank(text[p])) ++p;
  while (p < n && text[p].unicode() != 0) {
    if (text[p] == quoteChar) {
      items.append(AnsiExtractQuotedStr(text, p, quoteChar));
    } else {
      const qsizetype start = p;
      while (p < n && text[p].unicode() > ' ' && text[p] != delimiter) ++p;
      items.append(text.mid(start, p - start));
    }
    while (p < n && IsNonNulBlank(text[p])) ++p;
    if (p < n && text[p] == delimiter) {
      // A delimiter at the very end stands for a last, empty item.
      if (p + 1 >= n || text[p + 1].unicode() == 0) items.append(QString());
      do {
        ++p;
      } while (p < n && IsNonNulBlank(text[p]));
    }
  }
  UpdateGuard guard(*this);
  Clear();
  for (const QString& item : items) Add(item);
}

void TStrings::BeginUpdate() {
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  Q_ASSERT(updateCount_ > 0);
  if (updateCount_ <= 0) return;
  --updateCount_;
  if (updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::LoadFromStream(TStream& stream, TTextEncoding encoding) {
  const qint64 left = stream.Size() - stream.Position();
  QByteArray bytes = stream.ReadBytes(left);
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    bytes.remove(0, 3);
    encoding = TTextEncoding::Utf8;
  }
  SetText(DecodeText(encoding, bytes));
}

void TStrings::LoadFromFile(const QString& fileName, TTextEncoding encoding) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file, encoding);
}

bool TStrings::SaveToStream(TStream& stream, TTextEncoding encoding) const {
  bool replaced = false;
  stream.WriteBytes(EncodeText(encoding, Text(), &replaced));
  return replaced;
}

bool TStrings::SaveToFile(const QString& fileName, TTextEncoding encoding) const {
  TFileStream file(fileName, fmCreate);
  return SaveToStream(file, encoding);
}

int TStrings::CompareStrings(const QString& a, const QString& b) const {
  return AnsiCompareText(a, b);
}

// TStringList

TStringList::~TStringList() {
  // No change events from a dying list.
  OnChange = nullptr;
  OnChanging = nullptr;
  if (ownsObjects_) {
    for (Item& item : items_) delete std::exchange(item.object, nullptr);
  }
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) ErrorIndex(index);
}

void TStringList::CheckNotSorted() const {
  if (sorted_) SortedListError();
}

QString TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].string;
}

void TStringList::Put(int index, const QString& s) {
  CheckNotSorted();
  CheckIndex(index);
  Changing();
  items_[static_cast<size_t>(index)].string = s;
  Changed();
}

void TStringList::PutSwapping(int index, QString& s) {
  CheckNotSorted();
  CheckIndex(index);
  Changing();
  items_[static_cast<size_t>(index)].string.swap(s);
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  Changing();
  items_[static_cast<size_t>(index)].object = object;
  Changed();
}

void TStringList::Insert(int index, const QString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const QString& s, TObject* object) {
  CheckNotSorted();
  if (index < 0 || index > Count()) ErrorIndex(index);
  InsertItem(index, s, object);
}

void TStringList::InsertItem(int index, const QString& s, TObject* object) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, object});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  TObject* object = items_[static_cast<size_t>(index)].object;
  items_.erase(items_.begin() + index);
  if (ownsObjects_) delete object;
  Changed();
}

void TStringList::DeleteRange(int index, int count) {
  if (count <= 0) return;
  if (index < 0 || count > Count() - index) ErrorIndex(index < 0 ? index : index + count - 1);
  Changing();
  const auto first = items_.begin() + index;
  if (ownsObjects_)
    for (auto it = first; it != first + count; ++it) delete it->object;
  items_.erase(first, first + count);
  Changed();
}

void TStringList::SwapLines(TStringList& other) {
  if (&other == this) return;
  Changing();
  other.Changing();
  items_.swap(other.items_);
  other.Changed();
  Changed();
}

void TStringList::Assign(const TStrings& source) {
  // Between two plain lists the lines are copied at once, not inserted one by one: a memo's
  // lines are copied so at every record it prints and at every page it is drawn on.
  const bool plain = typeid(*this) == typeid(TStringList) &&
                     typeid(source) == typeid(TStringList) && &source != this && !sorted_ &&
                     !ownsObjects_;
  if (!plain) {
    TStrings::Assign(source);
    return;
  }
  UpdateGuard guard(*this);
  Clear();
  SetDelimiter(source.Delimiter());
  SetQuoteChar(source.QuoteChar());
  SetNameValueSeparator(source.NameValueSeparator());
  const auto& lines = static_cast<const TStringList&>(source).items_;
  if (lines.empty()) return;
  Changing();
  items_.assign(lines.begin(), lines.end());
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  if (ownsObjects_) {
    std::vector<Item> old;
    old.swap(items_);
    for (Item& item : old) delete item.object;
  } else {
    // The room is kept: lists cleared and filled again and again (a memo's lines at every
    // record) do not allocate each time.
    items_.clear();
  }
  Changed();
}

int TStringList::Add(const QString& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const QString& s, TObject* object) {
  int index = Count();
  if (sorted_ && Find(s, index)) {
    switch (duplicates_) {
      case dupIgnore:
        return index;
      case dupError:
        throw EStringListError(QStringLiteral("String list does not allow duplicates"));
      case dupAccept:
        break;
    }
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  CheckNotSorted();
  // Moved directly, so that an owned object is not freed on the way.
  Changing();
  Item item = std::move(items_[static_cast<size_t>(curIndex)]);
  items_.erase(items_.begin() + curIndex);
  items_.insert(items_.begin() + newIndex, std::move(item));
  Changed();
}

int TStringList::IndexOf(const QString& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int index = -1;
  return Find(s, index) ? index : -1;
}

bool TStringList::Find(const QString& s, int& index) const {
  bool found = false;
  int l = 0;
  int h = Count() - 1;
  while (l <= h) {
    const int i = (l + h) / 2;
    const int c = CompareStrings(items_[static_cast<size_t>(i)].string, s);
    if (c < 0) {
      l = i + 1;
    } else {
      h = i - 1;
      if (c == 0) {
        found = true;
        if (duplicates_ != dupAccept) l = i;
      }
    }
  }
  index = l;
  return found;
}

void TStringList::Sort() {
  if (!sorted_) SortByCompareStrings();
}

void TStringList::SortByCompareStrings() {
  SortBy([](TStringList& list, int a, int b) {
    return list.CompareStrings(list.items_[static_cast<size_t>(a)].string,
                               list.items_[static_cast<size_t>(b)].string);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  // A sorted list keeps its own order, which Find relies on.
  if (!sorted_) SortBy(compare);
}

void TStringList::SortBy(const TStringListSortCompare& compare) {
  if (Count() <= 1) return;
  Changing();
  QuickSort(0, Count() - 1, compare);
  Changed();
}

// The classic quicksort: equal lines end up in the same order as the original runtime put
// them. The bounds checks only matter for a comparison that contradicts itself.
void TStringList::QuickSort(int l, int r, const TStringListSortCompare& compare) {
  int i;
  do {
    i = l;
    int j = r;
    int p = (l + r) / 2;
    do {
      while (i < r && compare(*this, i, p) < 0) ++i;
      while (j > l && compare(*this, j, p) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
        if (p == i) {
          p = j;
        } else if (p == j) {
          p = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (l < j) QuickSort(l, j, compare);
    l = i;
  } while (i < r);
}

void TStringList::SetSorted(bool sorted) {
  if (sorted_ == sorted) return;
  if (sorted) SortByCompareStrings();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive_ == caseSensitive) return;
  caseSensitive_ = caseSensitive;
  // The order changes with the comparison; Find needs it restored.
  if (sorted_) SortByCompareStrings();
}

int TStringList::CompareStrings(const QString& a, const QString& b) const {
  return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) {
    Changing();
  } else {
    Changed();
  }
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

}  // namespace quarnel
