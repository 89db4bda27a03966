#pragma once
// TQKSQLMonitorClient: sends the text of traced client calls, statements, parameters and rows to
// an SQL monitor program, when one runs. The monitor decides which categories it wants by
// pushing a set of trace flags; only lines of those categories are sent.
//
// Transport: a local stream socket at $XDG_RUNTIME_DIR/quarnel-sqlmonitor. That folder belongs
// to the user alone (mode 0700), so no other user can listen under the name and read the SQL
// texts and parameter values; without the variable, or when the folder is open to others, there
// is no monitor. Every message is one frame:
//   4 bytes  little-endian length of what follows (kind byte and payload)
//   1 byte   kind
//   payload
// Client to monitor: 'R' register = client id (4 bytes, little-endian) and client name (UTF-8);
//                    'S' statement = one trace line (UTF-8).
// Monitor to client: 'A' accept, 'X' refuse (answers to 'R');
//                    'F' trace flags = 2 bytes, little-endian, bit n for category n; any time.
#include <QString>
#include <functional>
#include <memory>

#include "platform/rtl/component.h"

class QLocalSocket;

namespace quarnel::oci {

enum TQKTraceFlag {
  tfQPrepare,
  tfQExecute,
  tfError,
  tfStmt,
  tfConnect,
  tfTransact,
  tfBlob,
  tfMisc,
  tfVendor,
  tfDataIn,
  tfDataOut
};
using TQKTraceFlags = quint16;  // bit n: category n
inline constexpr TQKTraceFlags TraceFlagBit(TQKTraceFlag flag) {
  return static_cast<TQKTraceFlags>(1u << flag);
}
// "Prepare", "Execute", ... "DataOut".
QString TraceFlagName(TQKTraceFlag flag);

// The monitor's socket path; empty when no private runtime folder is available.
QString SQLMonitorSocketPath();

using TQKSMAddStatementEvent = std::function<void(TObject* sender, QString& stmt, bool& ok)>;

class TQKSQLMonitorClient : public TComponent {
  QUARNEL_OBJECT(TQKSQLMonitorClient, TComponent)

 public:
  explicit TQKSQLMonitorClient(TComponent* owner = nullptr);
  ~TQKSQLMonitorClient() override;

  // True when something accepts connections at the monitor's socket.
  static bool ServerPresent();

  // Connected and not failed. Setting True starts (forced while designing), False stops.
  bool Active() const;
  void SetActive(bool value);
  // A start failed; never cleared, and the client never starts again.
  bool Failed() const { return failed_; }

  // The field, else the application's title, else "DERIR8".
  QString ClientTitle() const;
  void SetClientTitle(const QString& value);
  // Stored only when set and different from the application's title.
  bool IsClientTitleStored() const;
  const QString& ClientObjName() const { return clientObjName_; }
  void SetClientObjName(const QString& value);
  bool IsClientObjNameStored() const;
  const QString& TraceFormat() const { return traceFormat_; }
  void SetTraceFormat(const QString& value) { traceFormat_ = value; }
  bool IsTraceFormatStored() const;

  TQKTraceFlags TraceFlags() const { return traceFlags_; }
  void SetTraceFlags(TQKTraceFlags flags);

  void Start(bool force);
  void Stop();
  // Sends "<TraceFormat filled with the category name and text>" when the category is wanted.
  void AddStatement(TQKTraceFlag category, const QString& text);

  TNotifyEvent OnTraceFlagChange;
  TQKSMAddStatementEvent OnAddStatement;
  TNotifyEvent BeforeStart;
  TNotifyEvent AfterStart;
  TNotifyEvent BeforeStop;
  TNotifyEvent AfterStop;

 private:
  bool Connected() const;
  void Disconnect();
  // Reads what the monitor sent so far; flag sets take effect at once.
  void ReadPending();
  void HandleFrame(char kind, const QByteArray& payload);
  void SendFrame(char kind, const QByteArray& payload);

  std::unique_ptr<QLocalSocket> socket_;
  bool failed_ = false;
  TQKTraceFlags traceFlags_ = 0;
  QString clientTitle_;
  QString clientObjName_;
  QString traceFormat_;
  QByteArray inbox_;
  char answer_ = 0;  // 'A' or 'X' once the monitor answered the registration
};

}  // namespace quarnel::oci
