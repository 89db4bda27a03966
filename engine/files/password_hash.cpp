#include "engine/files/password_hash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace quarnel {

namespace {

const QString kPrefix = QStringLiteral("$pbkdf2-sha256$");
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr int kBlock = 64;  // SHA-256 block size

bool IsUpperHex(const QString& text, int length) {
  if (text.size() != length) return false;
  for (QChar c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
  return true;
}

// HMAC-SHA256 with the padded keys prepared once; PBKDF2 calls it for every iteration.
class Hmac {
 public:
  explicit Hmac(QByteArray key) {
    if (key.size() > kBlock) key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    key.resize(kBlock, '\0');
    inner_ = key;
    outer_ = key;
    for (int i = 0; i < kBlock; ++i) {
      inner_[i] = char(inner_[i] ^ 0x36);
      outer_[i] = char(outer_[i] ^ 0x5c);
    }
  }

  QByteArray Mac(const QByteArray& message) {
    hash_.reset();
    hash_.addData(inner_);
    hash_.addData(message);
    const QByteArray innerDigest = hash_.result();
    hash_.reset();
    hash_.addData(outer_);
    hash_.addData(innerDigest);
    return hash_.result();
  }

 private:
  QByteArray inner_;
  QByteArray outer_;
  QCryptographicHash hash_{QCryptographicHash::Sha256};
};

struct Parsed {
  int iterations = 0;
  QByteArray salt;
  QByteArray key;
};

bool Parse(const QString& text, Parsed& out) {
  if (!text.startsWith(kPrefix)) return false;
  const QStringList parts = text.mid(kPrefix.size()).split(u'$');
  if (parts.size() != 3) return false;
  bool ok = false;
  const QString& count = parts[0];
  if (count.isEmpty() || count.size() > 7 || count.startsWith(u'0')) return false;
  out.iterations = count.toInt(&ok);
  if (!ok || out.iterations < 1 || out.iterations > jqMaxPasswordIterations) return false;
  if (!IsUpperHex(parts[1], 2 * kSaltBytes) || !IsUpperHex(parts[2], 2 * kKeyBytes)) return false;
  out.salt = QByteArray::fromHex(parts[1].toLatin1());
  out.key = QByteArray::fromHex(parts[2].toLatin1());
  return true;
}

}  // namespace

QByteArray jqPbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                          int keyLength) {
  Hmac hmac(password);
  QByteArray result;
  for (quint32 block = 1; result.size() < keyLength; ++block) {
    QByteArray index(4, '\0');
    index[0] = char(block >> 24);
    index[1] = char(block >> 16);
    index[2] = char(block >> 8);
    index[3] = char(block);
    QByteArray u = hmac.Mac(salt + index);
    QByteArray t = u;
    for (int i = 1; i < iterations; ++i) {
      u = hmac.Mac(u);
      for (int j = 0; j < t.size(); ++j) t[j] = char(t[j] ^ u[j]);
    }
    result += t;
  }
  return result.left(keyLength);
}

QString jqMakePasswordVerifier(const QString& password, int iterations) {
  QByteArray salt(kSaltBytes, '\0');
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                        kSaltBytes / int(sizeof(quint32)));
  const QByteArray key = jqPbkdf2Sha256(password.toUtf8(), salt, iterations, kKeyBytes);
  return kPrefix + QString::number(iterations) + u'$' +
         QString::fromLatin1(salt.toHex().toUpper()) + u'$' +
         QString::fromLatin1(key.toHex().toUpper());
}

bool jqIsPasswordVerifier(const QString& text) { return text.startsWith(kPrefix); }

bool jqIsWellFormedVerifier(const QString& text) {
  Parsed parsed;
  return Parse(text, parsed);
}

bool jqCheckPasswordVerifier(const QString& verifier, const QString& password) {
  Parsed parsed;
  if (!Parse(verifier, parsed)) return false;
  const QByteArray key =
      jqPbkdf2Sha256(password.toUtf8(), parsed.salt, parsed.iterations, kKeyBytes);
  unsigned char diff = 0;
  for (int i = 0; i < kKeyBytes; ++i) diff |= (unsigned char)(key[i] ^ parsed.key[i]);
  return diff == 0;
}

}  // namespace quarnel
