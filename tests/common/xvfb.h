#pragma once
// A private X server for tests that need real X11 windows: Xvfb on a display number it picks
// itself, so parallel test programs never meet.
#include <poll.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <string>

namespace quarnel::test {

// Starts Xvfb in `server` with one screen of `geometry` ("1280x1024x24"); the display (":N"), or
// an empty text when Xvfb is missing or did not come up.
inline QString StartXvfb(QProcess& server, const QString& geometry) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) return {};
  int fds[2];
  if (::pipe(fds) != 0) return {};
  server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server.start(xvfb, {QStringLiteral("-displayfd"), QString::number(fds[1]),
                      QStringLiteral("-screen"), QStringLiteral("0"), geometry,
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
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

}  // namespace quarnel::test
