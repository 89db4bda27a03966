#pragma once
// A view drawn alone into a picture for an export cell, as the page shows it.
#include <memory>

namespace quarnel {

class TBitmap;
class TjqView;

// A bitmap of width x height with the view drawn at its top-left corner. Where the view leaves
// its background unpainted (no fill), the pixels are transparent, so that an unfilled shape or
// a frame does not hide the cells or pictures under it; such a bitmap has an alpha channel.
// Answers nullptr when the view paints nothing at all (an empty picture object). The view's
// position is put back, also when drawing fails.
std::unique_ptr<TBitmap> jqDrawViewPicture(TjqView& view, int width, int height);

}  // namespace quarnel
