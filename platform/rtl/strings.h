#pragma once
// String lists with the classic runtime's protocol. TStrings is the abstract list that controls
// (memo lines, list-box items) implement over their own storage; TStringList keeps its own.
// Every line carries an object pointer; the list does not own it unless OwnsObjects is set.
//
// Index errors raise EStringListError "List index out of bounds (%d)" and leave the list as it
// was.
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/rtl/codepages.h"
#include "platform/rtl/object.h"

namespace quarnel {

class TStream;

class TStrings : public TObject {
  QUARNEL_OBJECT(TStrings, TObject)

 public:
  TStrings() = default;

  // The storage protocol of descendants.
  virtual int Count() const = 0;
  virtual QString Get(int index) const = 0;
  virtual void Put(int index, const QString& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* object);
  virtual void Insert(int index, const QString& s) = 0;
  virtual void InsertObject(int index, const QString& s, TObject* object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  QString Strings(int index) const { return Get(index); }
  QString operator[](int index) const { return Get(index); }
  TObject* Objects(int index) const { return GetObject(index); }

  virtual int Add(const QString& s);
  virtual int AddObject(const QString& s, TObject* object);
  void Append(const QString& s) { Add(s); }
  void AddStrings(const TStrings& strings);
  void AddStrings(const QStringList& strings);
  // Copies the lines, their objects and the delimiter settings of source.
  virtual void Assign(const TStrings& source);
  virtual void Exchange(int index1, int index2);
  // Moves a line with its object; both indexes are checked before anything changes.
  virtual void Move(int curIndex, int newIndex);

  // Case-insensitive (AnsiCompareText) unless a descendant says otherwise.
  virtual int IndexOf(const QString& s) const;
  int IndexOfName(const QString& name) const;
  int IndexOfObject(const TObject* object) const;
  bool Equals(const TStrings& other) const;

  // "name=value" lines. Names(i) is "" for a line without the separator.
  QString Names(int index) const;
  QString Values(const QString& name) const;
  // An empty value deletes the line; otherwise the line is replaced or appended.
  void SetValues(const QString& name, const QString& value);
  QString ValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const QString& value);
  QChar NameValueSeparator() const { return nameValueSeparator_; }
  void SetNameValueSeparator(QChar c) { nameValueSeparator_ = c; }

  // Every line followed by CR LF. Setting splits at CR, LF or CR LF; a final line break adds
  // no empty line.
  virtual QString Text() const;
  virtual void SetText(const QString& text);
  QStringList ToStringList() const;

  // Lines joined by Delimiter; a line holding a blank, a control character, the quote or the
  // delimiter is quoted with QuoteChar (inner quotes doubled). A single empty line gives two
  // quotes. Setting splits at the delimiter and at blanks outside quotes.
  QString DelimitedText() const;
  void SetDelimitedText(const QString& text);
  QString CommaText() const;  // DelimitedText with ',' and '"'
  void SetCommaText(const QString& text);
  QChar Delimiter() const { return delimiter_; }
  void SetDelimiter(QChar c) { delimiter_ = c; }
  QChar QuoteChar() const { return quoteChar_; }
  void SetQuoteChar(QChar c) { quoteChar_ = c; }

  // Batching: OnChanging/OnChange fire once for the whole batch, at BeginUpdate and at the
  // matching EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Text files: the rest of the stream (or the whole file) as text. Loading recognises a UTF-8
  // byte-order mark; otherwise the bytes are in `encoding`. Saving returns true when characters
  // the code page lacks had to be replaced by '?'.
  void LoadFromStream(TStream& stream, TTextEncoding encoding = TTextEncoding::Ansi);
  void LoadFromFile(const QString& fileName, TTextEncoding encoding = TTextEncoding::Ansi);
  bool SaveToStream(TStream& stream, TTextEncoding encoding = TTextEncoding::Ansi) const;
  bool SaveToFile(const QString& fileName, TTextEncoding encoding = TTextEncoding::Ansi) const;

  // How two lines compare in IndexOf, IndexOfName and the sorted modes.
  virtual int CompareStrings(const QString& a, const QString& b) const;

 protected:
  // Called when the first BeginUpdate starts (true) or the last EndUpdate ends (false).
  virtual void SetUpdateState(bool updating);
  [[noreturn]] static void ErrorIndex(int index);

 private:
  QString JoinDelimited(QChar delimiter, QChar quoteChar) const;
  void SplitDelimited(const QString& text, QChar delimiter, QChar quoteChar);

  QChar delimiter_ = QLatin1Char(',');
  QChar quoteChar_ = QLatin1Char('"');
  QChar nameValueSeparator_ = QLatin1Char('=');
  int updateCount_ = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
// Negative when line index1 goes before line index2.
using TStringListSortCompare = std::function<int(TStringList& list, int index1, int index2)>;

class TStringList : public TStrings {
  QUARNEL_OBJECT(TStringList, TStrings)

 public:
  TStringList() = default;
  explicit TStringList(bool ownsObjects) : ownsObjects_(ownsObjects) {}
  ~TStringList() override;

  int Count() const override { return static_cast<int>(items_.size()); }
  QString Get(int index) const override;
  // Get without a copy: the line itself, valid until the list changes.
  const QString& At(int index) const {
    if (index < 0 || index >= Count()) ErrorIndex(index);
    return items_[static_cast<size_t>(index)].string;
  }
  void Put(int index, const QString& s) override;
  // Put that hands the line's text before back in s: a caller that writes lines into the same
  // room again and again keeps it.
  void PutSwapping(int index, QString& s);
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  void Insert(int index, const QString& s) override;
  void InsertObject(int index, const QString& s, TObject* object) override;
  void Delete(int index) override;
  // Deletes count lines from index with one move of the rest (not one per line).
  void DeleteRange(int index, int count);
  // Exchanges the lines (with their objects) of two lists in constant time; settings stay.
  void SwapLines(TStringList& other);
  void Clear() override;
  void Assign(const TStrings& source) override;

  // In a sorted list the line goes to its place; a duplicate follows Duplicates.
  int Add(const QString& s) override;
  int AddObject(const QString& s, TObject* object) override;
  void Exchange(int index1, int index2) override;
  void Move(int curIndex, int newIndex) override;
  int IndexOf(const QString& s) const override;

  // Binary search, meaningful on a sorted list: true when found; index is the match (the first
  // one unless Duplicates is dupAccept) or where s would go.
  bool Find(const QString& s, int& index) const;
  // Both do nothing on a sorted list, whose order is kept by Add.
  void Sort();
  void CustomSort(const TStringListSortCompare& compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive);
  // When set, Delete, Clear and the destructor free the objects of the lines.
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool ownsObjects) { ownsObjects_ = ownsObjects; }

  // AnsiCompareStr when CaseSensitive, else AnsiCompareText.
  int CompareStrings(const QString& a, const QString& b) const override;

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  void SetUpdateState(bool updating) override;
  virtual void Changed();
  virtual void Changing();

 private:
  struct Item {
    QString string;
    TObject* object = nullptr;
  };

  void CheckIndex(int index) const;
  void CheckNotSorted() const;
  void InsertItem(int index, const QString& s, TObject* object);
  void SortBy(const TStringListSortCompare& compare);
  void SortByCompareStrings();
  void QuickSort(int l, int r, const TStringListSortCompare& compare);

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  bool ownsObjects_ = false;
  TDuplicates duplicates_ = dupIgnore;
};

}  // namespace quarnel
