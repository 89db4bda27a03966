#pragma once
// TOCISequence: a sequence of the server seen from a database, named by the database's name and
// the sequence's name. The database keeps one per sequence name it was asked for.
#include <QString>

#include "oracle_oci/oci_components.h"

namespace quarnel::oci {

class TOCISequence : public TOCICustomComponent {
  QUARNEL_OBJECT(TOCISequence, TOCICustomComponent)

 public:
  using TOCICustomComponent::TOCICustomComponent;

  QString DatabaseName;
  QString SequenceName;
};

}  // namespace quarnel::oci
