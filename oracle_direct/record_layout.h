#pragma once
// Access to the header of a stored record (see the layout in dataset.h), shared by the reading
// and the editing code of the data set.
#include <QtGlobal>
#include <cstring>

namespace quarnel::oradirect {

class TBlobList;

namespace record {

inline constexpr int kIdOffset = 0;
inline constexpr int kFlagOffset = 4;
inline constexpr int kRowIdOffset = 5;
inline constexpr int kRowIdSize = 19;
inline constexpr int kBlobListOffset = 24;
inline constexpr int kDataSizeOffset = 32;

inline qint32 RecordId(const char* record) {
  qint32 id;
  std::memcpy(&id, record + kIdOffset, 4);
  return id;
}
inline void SetRecordId(char* record, qint32 id) { std::memcpy(record + kIdOffset, &id, 4); }

inline TBlobList* BlobListOf(const char* record) {
  TBlobList* list;
  std::memcpy(&list, record + kBlobListOffset, sizeof list);
  return list;
}
inline void SetBlobListOf(char* record, TBlobList* list) {
  std::memcpy(record + kBlobListOffset, &list, sizeof list);
}

}  // namespace record
}  // namespace quarnel::oradirect
