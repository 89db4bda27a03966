#pragma once
// The alignment arithmetic of controls as a plain function over numbers: the controls read their
// bounds into these records, call AlignItems and write the result back.
#include <vector>

#include "platform/graphics/rect.h"
#include "platform/ui/control_types.h"

namespace quarnel {

// A control inside its parent for the alignment engine.
struct TAlignItem {
  TRect Bounds;
  TAlign Align = alNone;
  bool Visible = true;
};

// Places aligned items inside client the classic way: first the top ones from the top down, then
// the bottom ones from the bottom up, then left, right, and last the client ones in what is left.
// Within a group the items go by position (top, bottom edge, left, right edge), ties by their
// order in the list. Invisible and unaligned items keep their bounds.
void AlignItems(const TRect& client, std::vector<TAlignItem>& items);

}  // namespace quarnel
