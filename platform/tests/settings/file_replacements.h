#pragma once
// Counts the writes of one settings file as the kernel reports them: tests show with it that a
// series of values reaches the file in one replacement.
#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace quarnel::test {

// Each replacement is a new file moved over the name, or made under it.
class FileReplacements final {
 public:
  explicit FileReplacements(const QString& path)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(QFileInfo(path).fileName()) {
    watch_ = inotify_add_watch(fd_, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                               IN_MOVED_TO | IN_CREATE);
  }
  ~FileReplacements() { ::close(fd_); }
  FileReplacements(const FileReplacements&) = delete;
  FileReplacements& operator=(const FileReplacements&) = delete;

  bool Watching() const { return watch_ >= 0; }

  // The replacements since the last call.
  int Take() {
    int count = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && QFile::decodeName(event->name) == name_) ++count;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    return count;
  }

 private:
  int fd_;
  int watch_ = -1;
  QString name_;
};

}  // namespace quarnel::test
