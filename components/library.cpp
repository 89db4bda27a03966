#include "components/library.h"

#include "components/date_util.h"

namespace quarnel {

namespace {
int startCount = 0;
}  // namespace

void InitComponentsLibrary() {
  if (startCount++ > 0) return;
  InitDateUtil();
}

void DoneComponentsLibrary() {
  if (startCount == 0 || --startCount > 0) return;
}

TComponentsLibraryScope::TComponentsLibraryScope() { InitComponentsLibrary(); }
TComponentsLibraryScope::~TComponentsLibraryScope() { DoneComponentsLibrary(); }

}  // namespace quarnel
