#pragma once
// Helpers of the tests that build or compare rtl texts and string lists.
#include <QString>
#include <QStringList>

#include "platform/rtl/strings.h"

namespace quarnel::test {

// The sources are UTF-8, so expected texts can be written as they read.
inline QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The list's strings, for comparing with EXPECT_EQ.
inline QStringList Lines(const TStrings& list) { return list.ToStringList(); }

}  // namespace quarnel::test
