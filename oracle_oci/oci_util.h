#pragma once
// Text, version and value helpers that the units of the call-interface set share.
#include <QChar>
#include <QString>
#include <QtGlobal>

namespace quarnel {
class Variant;
}

namespace quarnel::oci {

// The LIKE match of filter expressions: anyString matches any run of characters (none
// included), anyChar exactly one, escape makes the next mask character literal. With
// caseInsensitive both texts are upper-cased first (fixed rules, never the host locale).
bool Like(const QString& value, const QString& mask, bool caseInsensitive, QChar anyString,
          QChar anyChar, QChar escape);

// Where the last occurrence of part begins inside text's characters; nullptr when either text is
// null or empty, or part does not occur.
const QChar* StrRPos(const QString& text, const QString& part);

// "8.1.7" -> 801070000: five groups of two decimal digits, missing groups 0. A group that is not
// a number raises EConvertError.
qint32 VersionToNumber(const QString& text);

// Equality that forgives a second between dates and 1e-10 between floats; values of different
// kinds are never equal.
bool VarEqualTolerant(const Variant& a, const Variant& b);

// An identifier as the dictionary stores it: trimmed; "Quoted" keeps its case without the
// quotes; anything else upper-cased.
QString NormalizeIdentifier(const QString& text);

}  // namespace quarnel::oci
