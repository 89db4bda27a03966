#pragma once
// Processes a test program starts for its own use (a scratch server, its helpers) end with the
// program however it ends: its destructors, a kill of the program alone (a crash, SIGKILL), or a
// signal to its whole process group (a time-out, a shell's kill of a job, Ctrl-C).
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>
#include <fstream>
#include <string>

namespace quarnel::test {

// The process that `process` starts gets SIGTERM when the thread that starts it ends: the
// program, as tests start their servers on the main thread. A program gone before the child
// could ask ends the child at once.
inline void EndWithThisProgram(QProcess& process) {
  const pid_t parent = ::getpid();
  process.setChildProcessModifier([parent] {
    // Between fork and exec: system calls only.
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(127);
  });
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
