#pragma once
// The real program's windows on a private X server, driven as a user drives them: xdotool for
// searching, keys and clicks, and the close request a window manager sends.
#include <xcb/xcb.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "tests/common/xvfb.h"

namespace quarnel::test {

// Xvfb on a display number it picks itself. Windows are looked up on a connection of the
// test's own (no xdotool run per look). The server resets when its last client leaves: the
// connection (and xdotool) is held from a program's start to the next program's, so that no
// look-up makes the server reset under a program that is connecting, and each program still
// meets a server reset since the last one left.
class TXServer {
 public:
  TXServer() {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) return;
    display_ = quarnel::test::StartXvfb(server_, QStringLiteral("1280x1024x24"));
    user_ = std::make_unique<TXdotool>(display_);
  }
  ~TXServer() {
    if (user_) user_->End();
    if (hold_) xcb_disconnect(hold_);
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
  }
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;

  const QString& Display() const { return display_; }

  // Lets the server reset if the last program left, then holds a connection (see above): called
  // before a program starts.
  void Hold() {
    if (user_) user_->End();
    if (hold_) xcb_disconnect(hold_);
    hold_ = nullptr;
    holding_ = true;
    Rehold();
  }

  // Starts the program on this server with its settings in config.
  void StartProgram(QProcess& program, const QString& config, const QStringList& args) {
    Hold();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QUARNEL_CONFIG_DIR"), config);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(QUARNEL_EXE), args);
  }

  // Runs an xdotool command against this server; its standard output.
  QString Tool(const QStringList& args) const {
    if (user_ == nullptr) return {};
    return user_->Run(args, {}, 20000).value_or(QString());
  }

  // The windows with exactly this title that are shown now.
  QList<quint32> Windows(const QString& title) const {
    return WindowsMatching(QStringLiteral("^%1$").arg(QRegularExpression::escape(title)));
  }

  // The shown windows whose title matches the pattern (case aside, as xdotool's search), in
  // the server's order.
  QList<quint32> WindowsMatching(const QString& pattern) const {
    QList<quint32> windows;
    if (!Connect()) return windows;
    const QRegularExpression matching(pattern, QRegularExpression::CaseInsensitiveOption);
    // None when the server closed the connection (it reset as the last program left).
    if (const xcb_setup_t* setup = xcb_get_setup(connection_)) {
      Walk(xcb_setup_roots_iterator(setup).data->root, [&](xcb_window_t w) {
        if (matching.match(TitleOn(w)).hasMatch()) windows << w;
      });
    }
    Disconnect();
    return windows;
  }

  // The window's title ("" when it has none).
  QString Title(quint32 window) const {
    if (!Connect()) return {};
    const QString title = TitleOn(window);
    Disconnect();
    return title;
  }

 private:
  // A held connection the server closed as it reset (it may have been made just as the last
  // program left) is made again.
  void Rehold() const {
    if (hold_ && xcb_connection_has_error(hold_) == 0) return;
    if (hold_) xcb_disconnect(hold_);
    hold_ = nullptr;
    if (display_.isEmpty()) return;
    hold_ = xcb_connect(display_.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(hold_) != 0) {
      xcb_disconnect(hold_);
      hold_ = nullptr;
    }
  }

  bool Connect() const {
    if (display_.isEmpty()) return false;
    if (holding_) Rehold();
    connection_ = hold_ ? hold_ : xcb_connect(display_.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection_) != 0) {
      Disconnect();
      return false;
    }
    netName_ = Atom("_NET_WM_NAME");
    utf8_ = Atom("UTF8_STRING");
    return true;
  }
  void Disconnect() const {
    if (connection_ != hold_) xcb_disconnect(connection_);
    connection_ = nullptr;
  }

  QString TitleOn(quint32 window) const {
    for (const auto& [property, type] :
         {std::pair{netName_, utf8_}, std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_ANY)}}) {
      xcb_get_property_reply_t* reply = xcb_get_property_reply(
          connection_, xcb_get_property(connection_, 0, window, property, type, 0, 4096), nullptr);
      if (!reply) continue;
      const int length = xcb_get_property_value_length(reply);
      const QString title = QString::fromUtf8(
          static_cast<const char*>(xcb_get_property_value(reply)), length);
      free(reply);
      if (length > 0) return title;
    }
    return {};
  }

 public:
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
      QThread::msleep(20);
    }
    return shown;
  }

  void Key(quint32 window, const QString& key) const {
    Tool({QStringLiteral("key"), QStringLiteral("--window"), QString::number(window), key});
  }

  // The pixels a shown window has on the screen now (empty when it is not shown), to tell one
  // painting of it from the next.
  QByteArray Pixels(quint32 window) const {
    if (!Connect()) return {};
    QByteArray pixels;
    if (xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr)) {
      if (xcb_get_image_reply_t* image = xcb_get_image_reply(
              connection_,
              xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width,
                            geometry->height, ~0u),
              nullptr)) {
        pixels = QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(image)),
                            xcb_get_image_data_length(image));
        free(image);
      }
      free(geometry);
    }
    Disconnect();
    return pixels;
  }

  // What a window manager sends when the user clicks a window's close box.
  void AskToClose(quint32 window) const {
    xcb_connection_t* connection = xcb_connect(display_.toLocal8Bit().constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    const auto atom = [connection](const char* name) {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
          connection, xcb_intern_atom(connection, 0, quint16(strlen(name)), name), nullptr);
      const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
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
    // A round trip before leaving: the server has then taken the request, where a connection
    // closed at once on a loaded machine lost it now and then.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
  }

  // Starts the program as StartProgram does and waits for its main window; 0 when the program
  // or the window did not come.
  quint32 StartMain(QProcess& program, const QString& config, const QStringList& args) {
    StartProgram(program, config, args);
    if (!program.waitForStarted(30000)) return 0;
    return Window(QStringLiteral("Quarnel"));
  }

  // Closes the program as a user closes its main window, asked again each second while a
  // request got lost; true once it ended (it is killed after 25 seconds).
  bool CloseProgram(QProcess& program, quint32 main) const {
    bool ended = false;
    for (int again = 0; !ended && again < 25; ++again) {
      AskToClose(main);
      ended = program.waitForFinished(1000);
    }
    if (!ended) program.kill();
    return ended;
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
  xcb_atom_t Atom(const char* name) const {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, quint16(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
  }

  // Every mapped, viewable window under parent, parent's children before theirs.
  template <class F>
  void Walk(xcb_window_t parent, const F& visit) const {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count; ++i) {
      xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
          connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
      const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
      free(attributes);
      if (!viewable) continue;
      visit(children[i]);
      Walk(children[i], visit);
    }
    free(tree);
  }

  QProcess server_;
  QString display_;
  std::unique_ptr<TXdotool> user_;  // the user's hands
  mutable xcb_connection_t* hold_ = nullptr;
  bool holding_ = false;
  mutable xcb_connection_t* connection_ = nullptr;
  mutable xcb_atom_t netName_ = XCB_ATOM_NONE, utf8_ = XCB_ATOM_NONE;
};

}  // namespace quarnel::test
