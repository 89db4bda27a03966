#pragma once
// A named pipe for tests of code that must refuse one without opening it. Opening a pipe for
// reading blocks until a writer comes; a watchdog comes as that writer at once and closes again,
// so that code which does open it gets an empty read and the test fails, on Opened(), rather
// than hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

namespace quarnel::test {

class NamedPipe final {
 public:
  explicit NamedPipe(const QString& path) : path_(path), name_(QFile::encodeName(path)) {
    ::unlink(name_.constData());
    created_ = ::mkfifo(name_.constData(), 0600) == 0;
    if (created_) watchdog_ = std::thread([this] { Watch(); });
  }
  ~NamedPipe() {
    stop_ = true;
    if (watchdog_.joinable()) watchdog_.join();
    ::unlink(name_.constData());
  }
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;

  bool Created() const { return created_; }
  const QString& Path() const { return path_; }
  // Whether anything opened the pipe for reading.
  bool Opened() const { return opened_; }

 private:
  void Watch() {
    while (!stop_) {
      // Succeeds only while a reader has the pipe open (or waits in open).
      const int fd = ::open(name_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        opened_ = true;
        ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  QString path_;
  QByteArray name_;
  bool created_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<bool> opened_{false};
  std::thread watchdog_;
};

}  // namespace quarnel::test
