#pragma once
// What every add-in module does at start-up and exit: its view enters the engine's object
// registry with a palette picture drawn by the module, and the picture lives as long as that
// entry, so no entry left in place at exit points at a freed picture.
#include <QString>
#include <functional>

#include "engine/model/globals.h"
#include "engine/model/registries.h"

namespace quarnel {

class TStream;
class TjqView;

// Makes the picture known under resourceName (the engine's bitmap resources), loads it and
// registers viewClass with it and the hint. A class already in the registry keeps its entry and
// its picture.
void jqRegisterAddInView(TjqViewClass viewClass, const QString& resourceName, TjqBitmapFactory draw,
                         const QString& hint);
// Module end: frees the picture of viewClass once the registry no longer holds its entry;
// while the entry stays, the picture stays with it.
void jqReleaseAddInView(TjqViewClass viewClass);

// Writes an add-in view into the prepared page being built as the view base does, but without
// the band alignment: the before-print event, the view's script (runScript), nothing more for
// an invisible view; else Tag's [..] groups expanded, adjust run on ExpandedMemo, then type,
// class name and record. Tag is put back.
void jqAddInStreamOut(TjqView& view, TStream& stream, const std::function<void()>& runScript,
                      const std::function<void()>& adjust);

}  // namespace quarnel
