#pragma once
// The stored form of a report's open password: a salted PBKDF2-SHA256 verifier
//   "$pbkdf2-sha256$<iterations>$<salt, 32 hex digits>$<key, 64 hex digits>"
// The leading "$" tells it from the legacy form (the password itself as hexadecimal digits).
// The password is taken as its UTF-8 bytes.
#include <QByteArray>
#include <QString>

namespace quarnel {

inline constexpr int jqPasswordIterations = 100000;
// Verifiers that ask for more work than this are refused as damaged, so that a corrupt file
// cannot keep the loader busy.
inline constexpr int jqMaxPasswordIterations = 1000000;

// A verifier with a fresh random salt.
QString jqMakePasswordVerifier(const QString& password, int iterations = jqPasswordIterations);
// Starts with the verifier's prefix.
bool jqIsPasswordVerifier(const QString& text);
// Prefix, iteration count in 1..jqMaxPasswordIterations, salt and key of the right lengths.
bool jqIsWellFormedVerifier(const QString& text);
// False for a malformed verifier. Compares in constant time.
bool jqCheckPasswordVerifier(const QString& verifier, const QString& password);

// PBKDF2 with HMAC-SHA256 (RFC 8018), keyLength bytes.
QByteArray jqPbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                          int keyLength);

}  // namespace quarnel
