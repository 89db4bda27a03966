#pragma once
// Start-up and teardown of the component utility library. A program calls InitComponentsLibrary
// once before the engine starts and DoneComponentsLibrary at exit; each unit of the library that
// registers something (picture formats, clipboard formats, cursors, lookup tables) adds its step
// to both, teardown in the reverse order.

#include <QString>

#include "platform/ui/screen.h"

namespace quarnel {

// The library's two screen cursors (a hand and a drag pointer), added at start-up.
inline constexpr TCursor crHandCursor = 14000;
inline constexpr TCursor crDragCursor = 14001;

// The private clipboard format of icons, tied to TIcon in the picture's clipboard list.
const QString& IconClipboardFormatName();
// Its number, valid after start-up.
quint32 CF_ICON();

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
