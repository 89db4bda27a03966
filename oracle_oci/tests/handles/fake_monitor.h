#pragma once
// A stand-in SQL monitor for the tests: a local server on its own thread at the monitor's socket
// path, speaking the client's framed protocol. It records registrations and lines, answers
// registrations with its flags and an accept or a refusal, and pushes flag sets on request.
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>

class QLocalServer;

namespace quarnel::oci::test {

class FakeMonitor final : public QThread {
 public:
  // reply, when given, is sent instead of the flags and the answer to a registration.
  FakeMonitor(bool accept, quint16 flags, QByteArray reply = {});
  ~FakeMonitor() override;

  QStringList Registrations() const;
  QStringList Lines() const;
  // Waits until at least count lines arrived, or until done holds of the lines, for as long as
  // a loaded machine may take (the bound only ends a failing test); the lines then.
  QStringList WaitLines(int count) const;
  QStringList WaitLines(const std::function<bool(const QStringList&)>& done) const;
  void ClearLines();
  // Sends a flag set to every connected client.
  void PushFlags(quint16 flags);

 protected:
  void run() override;

 private:
  bool accept_;
  quint16 flags_;
  QByteArray reply_;
  QLocalServer* server_ = nullptr;  // lives on the thread
  mutable QMutex mutex_;
  QStringList registrations_;
  QStringList lines_;
  bool ready_ = false;
};

// Points XDG_RUNTIME_DIR at a private folder of the test for the life of the object.
class PrivateRuntimeDir final {
 public:
  PrivateRuntimeDir();
  ~PrivateRuntimeDir();

 private:
  QByteArray old_;
  bool had_;
};

}  // namespace quarnel::oci::test
