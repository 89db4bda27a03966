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

// Whether the view is a text box whose body the page draws with rounded corners in one colour
// or none (an address label's frame), which square frame lines and fills of a cell would not
// show.
bool jqHasRoundedBody(const TjqView& view);
// Such a view's body alone, its outline and shadow, see-through inside and without its text:
// the shape that writers which draw shapes lay with its text, framed no further, over it. A
// filled body's text keeps its fill; the picture hides the fill's square corners in the
// paper's white, opaque. With withFill a filled body is drawn with its fill, see-through
// outside its rounding, for writers that lay the text without fill over it.
// nullptr for any other view, or when the body paints nothing. At a scale above 1 it is drawn
// that many times finer, as the preview draws it zoomed.
std::unique_ptr<TBitmap> jqDrawRoundedBody(TjqView& view, int width, int height, int scale = 1,
                                           bool withFill = false);

// The paragraphs of a rich-text view's text (trailing empty ones left out), or nothing for any
// other view: the formats that hold only text keep a rich text's words.
std::optional<QStringList> jqRichViewParagraphs(TjqView* view);

}  // namespace quarnel
