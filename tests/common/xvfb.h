#pragma once
// A private X server for tests that need real X11 windows: Xvfb on a display number it picks
// itself, so parallel test programs never meet; one per test program, shared by its tests; and
// xdotool as the user, one process for a run of commands.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tests/common/program_bound.h"

namespace quarnel::test {

// Starts Xvfb in `server` with one screen of `geometry` ("1280x1024x24"); the display (":N"), or
// an empty text when Xvfb is missing or did not come up. Without GLX: nothing here draws through
// OpenGL, and the server then loads no software renderer, at its start and at each reset.
inline QString StartXvfb(QProcess& server, const QString& geometry) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) return {};
  int fds[2];
  if (::pipe(fds) != 0) return {};
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  EndWithThisProgram(server);
  server.start(xvfb, {QStringLiteral("-displayfd"), QString::number(fds[1]),
                      QStringLiteral("-screen"), QStringLiteral("0"), geometry,
                      QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                      QStringLiteral("-extension"), QStringLiteral("GLX")});
  ::close(fds[1]);
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  while (::poll(&wait, 1, 15000) > 0) {
    char c = 0;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  return number.empty() ? QString() : QStringLiteral(":") + QString::fromStdString(number);
}

namespace xvfb_detail {

// The test program's servers, one per screen geometry, stopped as the program ends.
struct SharedServers final : ::testing::Environment {
  struct Server {
    QTemporaryDir folder;
    QProcess process;
    QString display;
  };
  std::map<QString, std::unique_ptr<Server>> servers;

  void TearDown() override {
    for (auto& [geometry, server] : servers) {
      if (server->process.state() == QProcess::NotRunning) continue;
      server->process.terminate();
      if (!server->process.waitForFinished(5000)) server->process.kill();
    }
    servers.clear();
  }
};

inline SharedServers* const gServers =
    static_cast<SharedServers*>(::testing::AddGlobalTestEnvironment(new SharedServers));

}  // namespace xvfb_detail

// The test program's Xvfb with a screen of geometry, started by the first test that asks for
// it (its start-up is paid once); the display, empty when it does not run. Each test's programs
// run on it as children of their own; the server resets when its last client leaves, so each
// test meets it as a fresh one.
inline QString SharedXvfb(const QString& geometry) {
  auto& server = xvfb_detail::gServers->servers[geometry];
  if (server == nullptr || server->process.state() == QProcess::NotRunning) {
    server = std::make_unique<xvfb_detail::SharedServers::Server>();
    server->process.setWorkingDirectory(server->folder.path());
    server->display = StartXvfb(server->process, geometry);
  }
  return server->display;
}

// xdotool as one process for a run of commands, read line by line from its standard input (no
// word of them on a command line). Each command is followed by a look at the screen's size: its
// answer comes once the X server has done everything sent before it, as a run of its own did by
// closing its display. A command that fails ends the process (xdotool leaves its script at the
// first failure); the next command starts another. End() lets the server reset: an X server
// resets only when its last client has left.
class TXdotool final {
 public:
  explicit TXdotool(QString display) : display_(std::move(display)) {}
  ~TXdotool() { End(); }
  TXdotool(const TXdotool&) = delete;
  TXdotool& operator=(const TXdotool&) = delete;

  // Runs the command; what it printed, or nothing when it failed or did not end within ms
  // (then what it said on its error output is in Error()). A "--file -" among the arguments
  // takes input instead, as xdotool's own standard input would.
  std::optional<QString> Run(const QStringList& args, const QByteArray& input = {},
                             int ms = 30000) {
    error_.clear();
    QStringList words = args;
    if (const qsizetype file = words.indexOf(QStringLiteral("--file"));
        file >= 0 && words.value(file + 1) == u"-") {
      words.remove(file, 2);
      words << QString::fromUtf8(input);
    }
    QByteArray line;
    for (const QString& word : words) {
      // The script takes a word in quotes as it stands; a word holding both quotes or a line's
      // end cannot be written so, and goes to an xdotool of its own.
      const QChar quote = !word.contains(u'"') ? u'"' : !word.contains(u'\'') ? u'\'' : QChar();
      if (quote.isNull() || word.contains(u'\n') || word.contains(u'\r'))
        return RunAlone(args, input);
      line += (quote + word + quote).toUtf8() + ' ';
    }
    if (!Started()) return std::nullopt;
    // The screen's size asks the server a question about its root window only: the pointer's
    // window, looked up through the window tree, can vanish under the look (a dialog the key
    // closed), and xdotool then ends on the X error.
    tool_->write(line + "\ngetdisplaygeometry\n");
    static const QRegularExpression screenSize(QStringLiteral("^\\d+ \\d+$"));
    QString output;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
      while (tool_->canReadLine()) {
        const QString said = QString::fromLocal8Bit(tool_->readLine()).trimmed();
        if (screenSize.match(said).hasMatch()) return output.trimmed();
        output += said + u'\n';
      }
      if (tool_->state() == QProcess::NotRunning || clock.elapsed() > ms) break;
      tool_->waitForReadyRead(std::max<qint64>(1, std::min<qint64>(100, ms - clock.elapsed())));
    }
    // A command still waiting past the bound (a window that never takes the focus) is given up.
    if (tool_->state() != QProcess::NotRunning) tool_->kill();
    End();
    return std::nullopt;
  }

  // Why the last command failed, as xdotool said it.
  const QString& Error() const { return error_; }

  // Ends the process (it leaves the X server).
  void End() {
    if (tool_ == nullptr) return;
    tool_->closeWriteChannel();
    if (!tool_->waitForFinished(5000)) {
      tool_->kill();
      tool_->waitForFinished(5000);
    }
    error_ += QString::fromLocal8Bit(tool_->readAllStandardError());
    tool_.reset();
  }

 private:
  bool Started() {
    if (tool_ != nullptr && tool_->state() == QProcess::Running) return true;
    End();
    tool_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    tool_->setProcessEnvironment(env);
    tool_->start(QStringLiteral("xdotool"), {QStringLiteral("-")});
    if (tool_->waitForStarted(30000)) return true;
    End();
    return false;
  }

  std::optional<QString> RunAlone(const QStringList& args, const QByteArray& input) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), args);
    if (!input.isEmpty()) tool.write(input);
    tool.closeWriteChannel();
    const bool ended = tool.waitForFinished(30000);
    error_ = QString::fromLocal8Bit(tool.readAllStandardError());
    if (!ended || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
      return std::nullopt;
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
  }

  QString display_;
  std::unique_ptr<QProcess> tool_;
  QString error_;
};

}  // namespace quarnel::test
