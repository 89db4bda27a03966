#pragma once
// The data-set abstraction that bands iterate: a record range over either nothing at all
// (TjqUserDataset, driven by its events or a record count) or a platform data set
// (TjqDBDataSet). The band engine drives one as Init; First; while not Eof: print, Next; Exit.
#include <QString>
#include <functional>

#include "platform/db/dataset.h"
#include "platform/rtl/component.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

class TStream;
class TStrings;

QUARNEL_EXCEPTION(EDSError, Exception);

enum TRangeBegin { rbFirst, rbCurrent };
enum TRangeEnd { reLast, reCurrent, reCount };

using TCheckEOFEvent = std::function<void(TObject* sender, bool& eof)>;

class TjqDataset : public TComponent {
  QUARNEL_OBJECT(TjqDataset, TComponent)

 public:
  explicit TjqDataset(TComponent* owner = nullptr);

  virtual void Init() {}
  virtual void Exit() {}
  virtual void First();
  virtual void Next();
  virtual void Prior();
  virtual bool Eof();

  TRangeBegin RangeBegin = rbFirst;
  TRangeEnd RangeEnd = reLast;
  int RangeEndCount = 0;
  TNotifyEvent OnFirst;
  TNotifyEvent OnNext;
  TNotifyEvent OnPrior;
  TCheckEOFEvent OnCheckEOF;
  // 0-based number of the current record within the range.
  int RecNo = 0;
};

class TjqUserDataset : public TjqDataset {
  QUARNEL_OBJECT(TjqUserDataset, TjqDataset)

 public:
  explicit TjqUserDataset(TComponent* owner = nullptr) : TjqDataset(owner) {}
};

// Walks a platform data set, given directly or through a data source. References to both are
// cleared by free-notification when those components die.
class TjqDBDataSet : public TjqDataset {
  QUARNEL_OBJECT(TjqDBDataSet, TjqDataset)

 public:
  explicit TjqDBDataSet(TComponent* owner = nullptr);
  ~TjqDBDataSet() override;

  TDataSet* DataSet() const { return dataSet_; }
  // Also clears DataSource.
  void SetDataSet(TDataSet* value);
  TDataSource* DataSource() const { return dataSource_; }
  // A non-null source clears DataSet.
  void SetDataSource(TDataSource* value);
  // The data set to walk; raises EDSError "Unable to open dataset <Name>" when there is none.
  // Asked at every record step, so the common answer is inline and the refusal apart.
  TDataSet* GetDataSet() const {
    if (dataSource_)
      if (TDataSet* ds = dataSource_->DataSet()) return ds;
    if (dataSet_) return dataSet_;
    RaiseNoDataSet();
  }

  void Init() override;
  void Exit() override;
  void First() override;
  void Next() override;
  void Prior() override;
  bool Eof() override;

  void Notification(TComponent* component, TOperation operation) override;

  bool OpenDataSource = true;
  bool CloseDataSource = false;
  TNotifyEvent OnOpen;
  TNotifyEvent OnClose;

 private:
  [[noreturn]] void RaiseNoDataSet() const;

  TDataSet* dataSet_ = nullptr;
  TDataSource* dataSource_ = nullptr;
  TBookmark bookmark_;  // the record current at Init, or empty
  bool eof_ = false;    // a reCurrent range has reached its record
};

// The field of dataSet named name, taken from `place` (where it stood when last found) while the
// field there still has that name, else found by name; place is set to where it stands, -1 when
// there is none. Field names are unique in a data set, so the answer is the lookup by name's.
// For lookups repeated row after row: the fields are made anew when the data set reopens.
TField* jqFindFieldAt(TDataSet& dataSet, const QString& name, int& place);
// True for the blob kinds a report loads pictures and texts from (not ftOraClob).
bool jqIsBlob(const TField* field);
// The field's content into the stream, which is then rewound to position 0.
void jqAssignBlobTo(TField* blobField, TStream& target);
// The field's content as the lines of a text.
void jqAssignBlobTo(TField* blobField, TStrings& target);
// The data set's field names into list; failures are swallowed (list keeps what was added).
// jqListingFields is set meanwhile.
void jqGetFieldNames(TComponent* dataSet, TStrings& list);
// Set while the designer's field lists are filled: a closed data set described then connects
// as opening would, but asks nobody; where its logon needs the user, its fields stay unknown
// until the data is needed.
extern bool jqListingFields;
TBookmark jqGetBookmark(TDataSet* dataSet);
void jqGotoBookmark(TDataSet* dataSet, const TBookmark& bookmark);
void jqFreeBookmark(TDataSet* dataSet, TBookmark& bookmark);
bool jqBookmarksEqual(TDataSet* dataSet, const TBookmark& b1, const TBookmark& b2);

}  // namespace quarnel
