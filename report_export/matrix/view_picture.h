#pragma once
// A view drawn alone into a picture for an export cell, as the page shows it.
#include <memory>

namespace quarnel {

class TBitmap;
class TjqView;

// A bitmap of width x height whose background is the view's fill, white where the view is
// transparent (a fresh bitmap is black, which the page never is), with the view drawn at its
// top-left corner. The view's position is put back, also when drawing fails.
std::unique_ptr<TBitmap> jqDrawViewPicture(TjqView& view, int width, int height);

}  // namespace quarnel
