// Breaks made to land on a chosen command of the client library's.
#pragma once

#include <functional>

namespace qoci_test {

// While armed, counts the commands the client library sends to the server, and just before the
// one numbered at (from 1) calls breakCall, on the thread that runs the call. A cancel the library
// asks of the server while armed is not sent: the command it would have met fails the way the
// server fails a cancelled command. So a break lands, every time, on the command chosen.
// firstOfSeveral: in a text of several statements the cancel meets the first, where otherwise
// it meets the one after a leading savepoint of the client's (the server checks for a cancel
// before each statement: either can happen).
void ArmCancelPoints(int at, std::function<void()> breakCall, bool firstOfSeveral = false);
// Ends the arming; the number of commands counted.
int DisarmCancelPoints();
// The next count cancels the library asks of the server are not sent, as ones lost on their
// way (0: every cancel is sent again).
void LoseNextCancel(int count = 1);

}  // namespace qoci_test
