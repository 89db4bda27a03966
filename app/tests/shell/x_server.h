#pragma once
// The real program's windows on a private X server, driven as a user drives them: xdotool for
// searching, keys and clicks, and the close request a window manager sends.
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/common/xvfb.h"

namespace quarnel::test {

// Xvfb on a display number it picks itself.
class TXServer {
 public:
  TXServer() {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) return;
    display_ = quarnel::test::StartXvfb(server_, QStringLiteral("1280x1024x24"));
  }
  ~TXServer() {
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
  }

  const QString& Display() const { return display_; }

  // Starts the program on this server with its settings in config.
  void StartProgram(QProcess& program, const QString& config, const QStringList& args) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QUARNEL_CONFIG_DIR"), config);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(QUARNEL_EXE), args);
  }

  // Runs xdotool against this server; its standard output.
  QString Tool(const QStringList& args) const {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), args);
    tool.waitForFinished(20000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
  }

  // The windows with exactly this title that are shown now.
  QList<quint32> Windows(const QString& title) const {
    const QString found = Tool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), u'^' + title + u'$'});
    QList<quint32> windows;
    for (const QString& id : found.split(u'\n', Qt::SkipEmptyParts)) windows << id.toUInt();
    return windows;
  }

  // The window with exactly this title, once it is shown; 0 when none comes.
  quint32 Window(const QString& title) const {
    const QList<quint32> shown = AwaitWindows(title, 1, false);
    return shown.isEmpty() ? 0 : shown.first();
  }

  // Waits up to a minute (a sanitizer build starting on a loaded machine) for exactly count
  // windows of the title (at least count, unless exact).
  QList<quint32> AwaitWindows(const QString& title, int count, bool exact = true) const {
    QElapsedTimer clock;
    clock.start();
    QList<quint32> shown;
    while (clock.elapsed() < 60000) {
      shown = Windows(title);
      if (exact ? shown.size() == count : shown.size() >= count) break;
      QThread::msleep(100);
    }
    return shown;
  }

  void Key(quint32 window, const QString& key) const {
    Tool({QStringLiteral("key"), QStringLiteral("--window"), QString::number(window), key});
  }

  // What a window manager sends when the user clicks a window's close box.
  void AskToClose(quint32 window) const {
    xcb_connection_t* connection = xcb_connect(display_.toLocal8Bit().constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    const auto atom = [connection](const char* name) {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
          connection, xcb_intern_atom(connection, 0, quint16(strlen(name)), name), nullptr);
      const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
      free(reply);
      return result;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    xcb_disconnect(connection);
  }

  // A left click at a point of the window, counted from its bottom right corner.
  void ClickFromCorner(quint32 window, int right, int bottom) const {
    const QString shell = Tool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                QString::number(window)});
    int x = 0, y = 0, width = 0, height = 0;
    for (const QString& line : shell.split(u'\n')) {
      const QString value = line.section(u'=', 1);
      if (line.startsWith(QStringLiteral("X="))) x = value.toInt();
      if (line.startsWith(QStringLiteral("Y="))) y = value.toInt();
      if (line.startsWith(QStringLiteral("WIDTH="))) width = value.toInt();
      if (line.startsWith(QStringLiteral("HEIGHT="))) height = value.toInt();
    }
    ASSERT_GT(width, 0) << shell.toStdString();
    Tool({QStringLiteral("windowraise"), QString::number(window)});
    Tool({QStringLiteral("mousemove"), QString::number(x + width - right),
          QString::number(y + height - bottom), QStringLiteral("click"), QStringLiteral("1")});
  }

 private:
  QProcess server_;
  QString display_;
};

}  // namespace quarnel::test
