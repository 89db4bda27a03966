#pragma once
// Start-up and teardown of the component utility library. A program calls InitComponentsLibrary
// once before the engine starts and DoneComponentsLibrary at exit; each unit of the library that
// registers something (picture formats, clipboard formats, cursors, lookup tables) adds its step
// to both, teardown in the reverse order.

namespace quarnel {

void InitComponentsLibrary();
void DoneComponentsLibrary();

// Starts the library for a scope (tests, short programs); nested scopes start it once.
class TComponentsLibraryScope final {
 public:
  TComponentsLibraryScope();
  ~TComponentsLibraryScope();
  TComponentsLibraryScope(const TComponentsLibraryScope&) = delete;
  TComponentsLibraryScope& operator=(const TComponentsLibraryScope&) = delete;
};

}  // namespace quarnel
