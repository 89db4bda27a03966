#pragma once
// What every add-in module does at start-up and exit: its view enters the engine's object
// registry with a palette picture drawn by the module, and the picture lives as long as that
// entry, so no entry left in place at exit points at a freed picture.
#include <QString>

#include "engine/model/globals.h"
#include "engine/model/registries.h"

namespace quarnel {

// Makes the picture known under resourceName (the engine's bitmap resources), loads it and
// registers viewClass with it and the hint. A class already in the registry keeps its entry and
// its picture.
void jqRegisterAddInView(TjqViewClass viewClass, const QString& resourceName, TjqBitmapFactory draw,
                         const QString& hint);
// Module end: frees the picture of viewClass once the registry no longer holds its entry;
// while the entry stays, the picture stays with it.
void jqReleaseAddInView(TjqViewClass viewClass);

}  // namespace quarnel
