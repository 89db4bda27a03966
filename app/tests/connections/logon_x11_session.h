#pragma once
// The logon window tests' side of a real X server: the test program's private Xvfb (its start-up
// is paid once; each test's program runs on it as a child of its own), and xdotool as the user.
// An xdotool command returns once the X server has taken its input; what the child does with it
// is waited for by asking the child, never by a pause.
#include "designer/tests/x11/x11_session.h"

namespace quarnel::test {

// The X11 session of the designer's window tests (its server, child, input and ending).
class LogonX11Session final : public X11Session {
 public:
  // The logon child tells what it shows as it shows it, so its lines are no answers to a
  // "sync": each step asks the child for what it waits for instead; an xdotool command returns
  // once the X server has done it (see TXdotool), so its input has reached the server by then.
  bool Sync() override { return true; }
};

}  // namespace quarnel::test
