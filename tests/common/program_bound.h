#pragma once
// Processes a test program starts for its own use (a scratch server, its helpers) end with the
// program however it ends: its destructors, a kill of the program alone (a crash, SIGKILL), or a
// signal to its whole process group (a time-out, a shell's kill of a job, Ctrl-C).
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <fstream>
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

}  // namespace quarnel::test
