#pragma once
// A view drawn alone into a picture for an export cell, as the page shows it, and the words of
// a view whose look a format cannot keep.
#include <QStringList>
#include <memory>
#include <optional>

namespace quarnel {

class TBitmap;
class TjqView;

// A bitmap of width x height with the view drawn at its top-left corner. Where the view leaves
// its background unpainted (no fill), the pixels are transparent, so that an unfilled shape or
// a frame does not hide the cells or pictures under it; such a bitmap has an alpha channel.
// Answers nullptr when the view paints nothing at all (an empty picture object). The view's
// position is put back, also when drawing fails.
std::unique_ptr<TBitmap> jqDrawViewPicture(TjqView& view, int width, int height);

// The paragraphs of a rich-text view's text (trailing empty ones left out), or nothing for any
// other view: the formats that hold only text keep a rich text's words.
std::optional<QStringList> jqRichViewParagraphs(TjqView* view);

}  // namespace quarnel
