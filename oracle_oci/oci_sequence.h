#pragma once
// TOCISequence: a sequence of the server seen from a database, named by the database's name and
// the sequence's name. The database keeps one per sequence name it was asked for. It caches the
// value it read, so that every expression of one record post sees the same number.
#include <QString>
#include <memory>

#include "oracle_oci/oci_components.h"

namespace quarnel::oci {

class TOCIQuery;

enum TOCISequenceValue { svNextVal, svCurrVal };

class TOCISequence final : public TOCICustomComponent {
  QUARNEL_OBJECT(TOCISequence, TOCICustomComponent)

 public:
  explicit TOCISequence(TComponent* owner = nullptr);
  ~TOCISequence() override;

  QString DatabaseName;
  // "name" or "owner.name"; anything else is refused before it reaches SQL.
  QString SequenceName;
  // Every NextValue reads a new number instead of keeping it until MarkForNext.
  bool AutoPost = false;

  // The sequence's next number; without AutoPost the same one until MarkForNext.
  double NextValue();
  // The number last read in this session; a sequence never read yet gives its next number.
  double CurrentValue();
  // The next NextValue reads the server again (called after each post).
  void MarkForNext() { fetchNext_ = true; }
  // The own query, unprepared, set to read the value and prepared again.
  void PrepareFor(TOCISequenceValue kind);

 private:
  std::unique_ptr<TOCIQuery> query_;
  bool fetchNext_ = true;
  double value_ = 0;
};

}  // namespace quarnel::oci
