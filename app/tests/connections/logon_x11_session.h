#pragma once
// The logon window tests' side of a real X server: one private Xvfb for the whole test program
// (its start-up is paid once; each test's program runs on it as a child of its own), and
// xdotool as the user. An xdotool command returns once the X server has taken its input; what
// the child does with it is waited for by asking the child, never by a pause.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <iostream>
#include <memory>

#include "designer/tests/x11/x11_session.h"
#include "tests/common/xvfb.h"

namespace quarnel::test {

namespace logon_x11_detail {

// The program's X server; stopped as the test program ends.
struct SharedXvfb final : ::testing::Environment {
  std::unique_ptr<QTemporaryDir> folder;
  std::unique_ptr<QProcess> server;
  QString display;

  void TearDown() override {
    if (server && server->state() != QProcess::NotRunning) {
      server->terminate();
      if (!server->waitForFinished(5000)) server->kill();
    }
    server.reset();
    folder.reset();
    display.clear();
  }
};

inline SharedXvfb* const gXvfb =
    static_cast<SharedXvfb*>(::testing::AddGlobalTestEnvironment(new SharedXvfb));

}  // namespace logon_x11_detail

// The X11 session of the designer's window tests (its child, its input and its ending), on the
// program's shared server.
class LogonX11Session final : public X11Session {
 public:
  // The program's Xvfb, started by the first test that asks for it.
  void StartServer() {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing: install the package xdotool";
    auto& shared = *logon_x11_detail::gXvfb;
    if (shared.server == nullptr || shared.server->state() == QProcess::NotRunning) {
      ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
          << "Xvfb is missing: install the package xvfb";
      shared.folder = std::make_unique<QTemporaryDir>();
      shared.server = std::make_unique<QProcess>();
      shared.server->setWorkingDirectory(shared.folder->path());
      shared.display = StartXvfb(*shared.server, QStringLiteral("1600x1000x24"));
    }
    display = shared.display;
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
  }

  // The logon child tells what it shows as it shows it, so its lines are no answers to a
  // "sync": each step asks the child for what it waits for instead; xdotool closes its display
  // with a round trip, so its input has reached the X server when it returns.
  bool Sync() override { return true; }
};

}  // namespace quarnel::test
