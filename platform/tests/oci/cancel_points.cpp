// The program's own definitions of libpq's command calls stand before the library's for the
// client library loaded into it (the link exports them); each passes the call on to libpq.
#include "platform/tests/oci/cancel_points.h"

#include <dlfcn.h>
#include <libpq-fe.h>

#include <atomic>
#include <string>
#include <utility>

namespace qoci_test {
namespace {

bool pointsArmed = false;
int pointsAt = 0;
int pointsCounted = 0;
bool pointsCancelAsked = false;
bool pointsFirstOfSeveral = false;
std::atomic<int> cancelsLost{0};
std::function<void()> pointsBreak;

// What the server answers a command that a cancel met.
constexpr const char* kCancelled =
    "DO $$BEGIN RAISE EXCEPTION 'canceling statement due to user request' "
    "USING ERRCODE = 'query_canceled'; END$$";

template <typename F>
F* Real(const char* name) {
  return reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
}

// One command goes out: true when a cancel meets it.
bool Cancelled() {
  if (!pointsArmed) return false;
  if (++pointsCounted == pointsAt && pointsBreak) pointsBreak();
  return std::exchange(pointsCancelAsked, false);
}

PGresult* CancelledResult(PGconn* conn) {
  static auto* exec = Real<PGresult*(PGconn*, const char*)>("PQexec");
  return exec(conn, kCancelled);
}

// Several statements in one text: the cancel meets the one after its leading savepoint (the
// client's own, set before the work it guards), else the first.
std::string CancelledText(const char* query) {
  const std::string text = query;
  const size_t end = text.rfind("SAVEPOINT ", 0) == 0 && !pointsFirstOfSeveral
                         ? text.find("; ")
                         : std::string::npos;
  return end == std::string::npos ? kCancelled : text.substr(0, end + 2) + kCancelled;
}

}  // namespace

void ArmCancelPoints(int point, std::function<void()> call, bool firstOfSeveral) {
  pointsAt = point;
  pointsFirstOfSeveral = firstOfSeveral;
  pointsCounted = 0;
  pointsCancelAsked = false;
  pointsBreak = std::move(call);
  pointsArmed = true;
}

void LoseNextCancel(int count) { cancelsLost = count; }

int DisarmCancelPoints() {
  pointsArmed = false;
  pointsBreak = nullptr;
  pointsCancelAsked = false;
  return pointsCounted;
}

}  // namespace qoci_test

using qoci_test::Cancelled;
using qoci_test::CancelledResult;
using qoci_test::Real;

extern "C" {

PGresult* PQexec(PGconn* conn, const char* query) {
  static auto* real = Real<PGresult*(PGconn*, const char*)>("PQexec");
  return Cancelled() ? CancelledResult(conn) : real(conn, query);
}

PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths,
                       const int* paramFormats, int resultFormat) {
  static auto* real = Real<decltype(PQexecParams)>("PQexecParams");
  return Cancelled() ? CancelledResult(conn)
                     : real(conn, command, nParams, paramTypes, paramValues, paramLengths,
                            paramFormats, resultFormat);
}

PGresult* PQprepare(PGconn* conn, const char* stmtName, const char* query, int nParams,
                    const Oid* paramTypes) {
  static auto* real = Real<decltype(PQprepare)>("PQprepare");
  return Cancelled() ? CancelledResult(conn) : real(conn, stmtName, query, nParams, paramTypes);
}

PGresult* PQexecPrepared(PGconn* conn, const char* stmtName, int nParams,
                         const char* const* paramValues, const int* paramLengths,
                         const int* paramFormats, int resultFormat) {
  static auto* real = Real<decltype(PQexecPrepared)>("PQexecPrepared");
  return Cancelled() ? CancelledResult(conn)
                     : real(conn, stmtName, nParams, paramValues, paramLengths, paramFormats,
                            resultFormat);
}

PGresult* PQdescribePortal(PGconn* conn, const char* portal) {
  static auto* real = Real<decltype(PQdescribePortal)>("PQdescribePortal");
  return Cancelled() ? CancelledResult(conn) : real(conn, portal);
}

PGresult* PQdescribePrepared(PGconn* conn, const char* stmt) {
  static auto* real = Real<decltype(PQdescribePrepared)>("PQdescribePrepared");
  return Cancelled() ? CancelledResult(conn) : real(conn, stmt);
}

int PQsendQuery(PGconn* conn, const char* query) {
  static auto* real = Real<decltype(PQsendQuery)>("PQsendQuery");
  return Cancelled() ? real(conn, qoci_test::CancelledText(query).c_str()) : real(conn, query);
}

int PQsendQueryParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                      const char* const* paramValues, const int* paramLengths,
                      const int* paramFormats, int resultFormat) {
  static auto* real = Real<decltype(PQsendQueryParams)>("PQsendQueryParams");
  static auto* send = Real<decltype(PQsendQuery)>("PQsendQuery");
  return Cancelled() ? send(conn, qoci_test::kCancelled)
                     : real(conn, command, nParams, paramTypes, paramValues, paramLengths,
                            paramFormats, resultFormat);
}

int PQcancel(PGcancel* cancel, char* errbuf, int errbufsize) {
  static auto* real = Real<decltype(PQcancel)>("PQcancel");
  for (int lost = qoci_test::cancelsLost; lost > 0;)
    if (qoci_test::cancelsLost.compare_exchange_weak(lost, lost - 1)) return 1;
  if (!qoci_test::pointsArmed) return real(cancel, errbuf, errbufsize);
  qoci_test::pointsCancelAsked = true;
  return 1;
}

}  // extern "C"
