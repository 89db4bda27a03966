#pragma once
// Where a memo's exported lines stand, for a filter that wants the place of a text and not its
// lines: found without laying the text out.
#include <optional>

#include "platform/graphics/rect.h"

namespace quarnel {

class TjqMemoView;

// What OnText is handed with every exported line of the memo: the drawing rectangle, and the
// memo's Width and Height as they stand while its lines go out.
struct TjqMemoExportBox {
  TRect DrawArea;
  int Width = 0, Height = 0;
};

// None when the memo would send no line (an empty text, or only its closing mark). The memo is
// left as it was.
std::optional<TjqMemoExportBox> jqMemoExportBox(TjqMemoView& memo);

}  // namespace quarnel
