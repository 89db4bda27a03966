#pragma once
// The change log of TOracleDataSet: every posted or deleted record under cached updates (or
// during a provider transaction) is recorded with its images before and after the change, so
// that the changes survive a requery and can be undone or accepted as a whole.
#include <QChar>

#include "platform/rtl/collection.h"

namespace quarnel::oradirect {

class TOracleDataSet;
class TBlobList;

class TChangeLogItem final : public TCollectionItem {
  QUARNEL_OBJECT(TChangeLogItem, TCollectionItem)

 public:
  explicit TChangeLogItem(TOracleDataSet* dataSet);
  ~TChangeLogItem() override;

  TOracleDataSet* DataSet;
  QChar Action = ' ';
  int Position = -1;
  char* OldImage = nullptr;
  char* NewImage = nullptr;
  bool ProviderMark = false;
  bool Placed = true;

  int Id() const;
  void SetId(int id);
  void SetOldImage(const char* record);
  void SetNewImage(const char* record);
  // Copies the new image over record, which keeps its id, with a copy of the image's blobs.
  void RestoreNewImage(char* record) const;
  void Undo();
  bool BelongsToMaster() const;

 private:
  char* CopyImage(const char* record) const;
  static void FreeImage(char*& image);
};

}  // namespace quarnel::oradirect
