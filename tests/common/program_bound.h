#pragma once
// Processes a test program starts for its own use (a scratch server, its helpers) end with the
// program however it ends: its destructors, a kill of the program alone (a crash, SIGKILL), or a
// signal to its whole process group (a time-out, a shell's kill of a job, Ctrl-C).
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <cerrno>
#include <fstream>
#include <memory>
#include <string>

namespace quarnel::test {

// The process that `process` starts gets SIGTERM when the thread that starts it ends: the
// program, as tests start their servers on the main thread. A program gone before the child
// could ask ends the child at once. With `ownGroup` the child also leaves this program's process
// group and session (a holder that ends what it holds itself), yet still ends with the program.
inline void EndWithThisProgram(QProcess& process, bool ownGroup = false) {
  const pid_t parent = ::getpid();
  process.setChildProcessModifier([parent, ownGroup] {
    // Between fork and exec: system calls only.
    if (ownGroup) ::setsid();
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(127);
  });
}

// Starts `program` below a keeper shell that ends with this program (as EndWithThisProgram) and
// ends the program with it. For daemons whose binary carries file capabilities or a set-user-ID
// bit: the kernel clears the parent-death signal when such a binary is run by an unprivileged
// user, so it would outlive the program. The keeper's input, output and errors are the
// program's. KeptProcessId gives the program's process id.
inline void StartKeptByThisProgram(QProcess& process, const QString& program,
                                   const QStringList& arguments) {
  EndWithThisProgram(process);
  // A SIGTERM that comes before the program's id is known is remembered and acted on after.
  static const char kKeeper[] =
      "trap 'e=1' TERM\n"
      // A job in the background would read /dev/null: it gets the input through a copy.
      "exec 3<&0\n"
      "\"$@\" <&3 3<&- &\n"
      "c=$!\n"
      "exec 3<&-\n"
      "trap 'kill -TERM $c 2>/dev/null; wait $c; exit 143' TERM\n"
      "[ -z \"$e\" ] || { kill -TERM $c 2>/dev/null; wait $c; exit 143; }\n"
      "wait $c\n";
  process.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"), QString::fromLatin1(kKeeper),
                            QStringLiteral("keeper"), program} +
                    arguments);
}

// The process id of the program a keeper started (0 while it has none).
inline qint64 KeptProcessId(const QProcess& keeper) {
  const qint64 shell = keeper.processId();
  if (shell <= 0) return 0;
  for (int i = 0; i < 200; ++i) {
    std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) +
                           "/children");
    qint64 child = 0;
    if (children >> child) return child;
    if (keeper.state() != QProcess::Running) return 0;
    ::usleep(10000);
  }
  return 0;
}

// The process that `process` starts leaves this program's process group and session: a keeper
// that ends what it keeps when its input closes with the program must not be ended by a signal
// to the group before it can.
inline void OutliveTheProgramsGroup(QProcess& process) {
  process.setChildProcessModifier([] { ::setsid(); });
}

// Whether a process has ended. A process whose parent has gone is init's, which on some machines
// collects ended processes only a second or two later: a zombie counts as ended.
inline bool ProcessEnded(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(status, line);
  // The state follows the command's name in parentheses, which may hold any character.
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// A process known by a descriptor taken while it surely ran: its id may go to another process
// once it has ended, the descriptor never does. Where no descriptor can be had (a kernel or a
// sandbox without them, no descriptors left) it is known by its id, as it is still running.
class ProcessHandle final {
 public:
  explicit ProcessHandle(pid_t pid)
      : pid_(pid), fd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
  ~ProcessHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;

  pid_t Pid() const { return pid_; }
  // A process that had ended before its descriptor was taken counts as ended.
  bool Ended() const {
    if (fd_ < 0) return errno_ == ESRCH || ProcessEnded(pid_);
    pollfd wait{fd_, POLLIN, 0};
    return ::poll(&wait, 1, 0) == 1;
  }
  void Kill() const {
    if (fd_ >= 0)
      ::syscall(SYS_pidfd_send_signal, fd_, SIGKILL, nullptr, 0);
    else if (errno_ != ESRCH && !ProcessEnded(pid_))
      ::kill(pid_, SIGKILL);
  }

 private:
  pid_t pid_;
  int fd_;
  int errno_ = fd_ < 0 ? errno : 0;
};

// Ends a keeper started by StartKeptByThisProgram and the program it keeps: SIGTERM, and after
// graceMs SIGKILL to the program, then the keeper. Killing the keeper alone would leave the
// program running without it.
inline void StopKept(QProcess& keeper, int graceMs) {
  if (keeper.state() == QProcess::NotRunning) return;
  // Taken while the keeper, which has not collected it, still runs.
  const qint64 id = KeptProcessId(keeper);
  std::unique_ptr<ProcessHandle> kept;
  if (id > 0) kept = std::make_unique<ProcessHandle>(static_cast<pid_t>(id));
  keeper.terminate();
  if (keeper.waitForFinished(graceMs)) return;
  if (kept) kept->Kill();
  keeper.kill();
  keeper.waitForFinished(graceMs);
}

}  // namespace quarnel::test
