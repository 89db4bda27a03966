#include "oracle_oci/oci_util.h"

#include <cmath>

#include "platform/rtl/sysutils.h"
#include "platform/rtl/variant.h"

namespace quarnel::oci {

namespace {

struct LikeMatcher {
  const QString& v;
  const QString& m;
  QChar anyString, anyChar, escape;

  // The mask character at mi taken literally: the one after an escape.
  QChar Literal(qsizetype mi) const {
    return m[mi] == escape && mi + 1 < m.size() ? m[mi + 1] : m[mi];
  }

  // Reads the literal part of the mask up to a wildcard or the end of either text; false on
  // a mismatch.
  bool Segment(qsizetype& vi, qsizetype& mi) const {
    while (mi < m.size() && vi < v.size()) {
      const QChar c = m[mi];
      if (c == anyString) break;
      if (c == anyChar) {
        ++vi;
        ++mi;
        continue;
      }
      if (c == escape) {
        if (++mi >= m.size()) return false;
      }
      if (m[mi] != v[vi]) return false;
      ++mi;
      ++vi;
    }
    return true;
  }

  // Leftmost placement with a step back to the last run of wildcards on a mismatch: an
  // earlier run never needs another try, so the stack stays flat and the time polynomial.
  bool Match() const {
    qsizetype vi = 0, mi = 0;
    qsizetype starMi = -1;  // the mask after the last run of wildcards met
    qsizetype tried = 0;    // the value position last tried for the mask after that run
    for (;;) {
      if (Segment(vi, mi)) {
        if (mi < m.size() && m[mi] == anyString) {
          for (; mi < m.size() && (m[mi] == anyString || m[mi] == anyChar); ++mi) {
            if (m[mi] == anyChar && vi++ >= v.size()) return false;
          }
          if (mi >= m.size()) return true;
          starMi = mi;
          tried = vi - 1;
        } else if (vi >= v.size() && mi >= m.size()) {
          return true;
        }
      }
      if (starMi < 0) return false;
      const QChar next = Literal(starMi);
      qsizetype p = tried + 1;
      while (p < v.size() && v[p] != next) ++p;
      if (p >= v.size()) return false;
      tried = vi = p;
      mi = starMi;
    }
  }
};

}  // namespace

bool Like(const QString& value, const QString& mask, bool caseInsensitive, QChar anyString,
          QChar anyChar, QChar escape) {
  if (mask.size() == 1 && mask[0] == anyString) return true;
  if (value.isEmpty() || mask.isEmpty()) return false;
  if (caseInsensitive) {
    const QString v = AnsiUpperCase(value);
    const QString m = AnsiUpperCase(mask);
    return LikeMatcher{v, m, anyString, anyChar, escape}.Match();
  }
  return LikeMatcher{value, mask, anyString, anyChar, escape}.Match();
}

const QChar* StrRPos(const QString& text, const QString& part) {
  if (text.isEmpty() || part.isEmpty()) return nullptr;
  const qsizetype at = text.lastIndexOf(part);
  return at < 0 ? nullptr : text.constData() + at;
}

qint32 VersionToNumber(const QString& text) {
  qint64 result = 0;
  QString rest = text;
  for (int i = 0; i < 5; ++i) {
    result *= 100;
    if (!rest.isEmpty()) {
      const qsizetype dot = rest.indexOf(u'.');
      const QString part = dot < 0 ? rest : rest.left(dot);
      rest = dot < 0 ? QString() : rest.mid(dot + 1);
      result += StrToInt(Trim(part));
    }
  }
  return static_cast<qint32>(result);
}

bool VarEqualTolerant(const Variant& a, const Variant& b) {
  const TVarType type = a.VarType();
  if (type != b.VarType()) return false;
  switch (type) {
    case varEmpty:
    case varNull:
      return true;
    case varDate:
      return std::fabs(a.AsDouble() - b.AsDouble()) <= 1.0 / 86400.0;
    case varDouble:
      return std::fabs(a.AsDouble() - b.AsDouble()) <= 1e-10;
    default:
      return a == b;
  }
}

QString NormalizeIdentifier(const QString& text) {
  const QString s = Trim(text);
  if (s.isEmpty()) return s;
  if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"') return s.mid(1, s.size() - 2);
  return AnsiUpperCase(s);
}

}  // namespace quarnel::oci
