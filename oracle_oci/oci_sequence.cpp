#include "oracle_oci/oci_sequence.h"

#include "oracle_oci/oci_query.h"
#include "oracle_oci/oci_transaction.h"
#include "platform/db/fields.h"

namespace quarnel::oci {

TOCISequence::TOCISequence(TComponent* owner)
    : TOCICustomComponent(owner), query_(std::make_unique<TOCIQuery>()) {
  query_->Disconnectable = true;
}

TOCISequence::~TOCISequence() { Destroying(); }

void TOCISequence::PrepareFor(TOCISequenceValue kind) {
  query_->UnPrepare();
  query_->SetDatabaseName(DatabaseName);
  // The name becomes part of the statement text.
  CheckSQLIdentifier(SequenceName);
  query_->SQL().SetText(QStringLiteral("select ") + SequenceName + u'.' +
                        (kind == svCurrVal ? QLatin1String("CURRVAL") : QLatin1String("NEXTVAL")) +
                        QStringLiteral(" from dual"));
  query_->Prepare();
}

double TOCISequence::NextValue() {
  if (fetchNext_) {
    if (!query_->Prepared()) PrepareFor(svNextVal);
    try {
      query_->Open();
      value_ = query_->Fields()[0]->AsFloat();
    } catch (...) {
      query_->Close();
      throw;
    }
    query_->Close();
    fetchNext_ = AutoPost;
  }
  return value_;
}

double TOCISequence::CurrentValue() {
  if (value_ != 0) return value_;
  bool read = false;
  try {
    PrepareFor(svCurrVal);
    query_->Open();
    value_ = query_->Fields()[0]->AsFloat();
    read = true;
  } catch (const Exception&) {
  }
  fetchNext_ = true;
  query_->Close();
  query_->UnPrepare();
  // A session has no current value before its first NEXTVAL.
  return read ? value_ : NextValue();
}

}  // namespace quarnel::oci
