#pragma once
// Registration of the engine's own views: the classes of the object types 0 (memo) to 4 (line)
// for jqCreateObject, and the pictures they draw.

namespace quarnel {

// Called once at start-up (later calls change nothing).
void jqRegisterStandardViews();

}  // namespace quarnel
