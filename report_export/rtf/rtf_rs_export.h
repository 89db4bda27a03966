#pragma once
// TjqRTF_rsExport: the enhanced RTF export. Every object of a page becomes one item (a memo's
// lines joined into one), collected on the 201-line grid of the text exports. Texts become
// bordered table cells (ExportFileType 0) or absolutely positioned texts (1); pictures,
// drawings of other objects, rich text and OLE objects are embedded, lines and shapes become
// drawing objects. In the layers layout, one-line texts are the rows of a text box per page,
// each at a tab stop, rows of one look the lines of one paragraph; other texts and objects are
// frames of their own. Where the page's first box lies on the paper's text area, its rows are
// the page's own paragraphs instead.
//
// Non-text objects reach the collector as placeholder items ("##jqImg##" and the index of the
// object stream that holds their data); only items the object pass made are read as
// placeholders, so a memo showing such a text stays a text.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/preview/export_filter.h"
#include "platform/graphics/color.h"
#include "report_export/rtf/rtf_common.h"

namespace quarnel {

class TjqReport;
class TjqRtfTables;

class TjqRTF_rsExport final : public TjqExportFilter {
  QUARNEL_OBJECT(TjqRTF_rsExport, TjqExportFilter)

 public:
  // Registers the filter as "Enchanced RTF (*.rtf)".
  explicit TjqRTF_rsExport(TComponent* owner = nullptr);
  ~TjqRTF_rsExport() override;

  bool ExportGraphics = true;
  bool ExportOLEAsBmp = false;
  qint32 ExportFileType = 0;  // 0 table, 1 layers; any other value writes no pages
  double ScaleX = 1.0;
  double ScaleY = 1.0;

  int ShowModal() override;
  void OnBeginDoc() override;
  void OnEndDoc() override;
  // Also gives back the body's scratch file where a refused write ended the document early.
  void ReleaseDocument() override;
  void OnBeginPage() override;
  void OnEndPage() override;
  void OnData(int x, int y, TjqView* view) override;
  void OnText(const TRect& drawRect, int x, TjqView* view, int lineFrameTyp, const QString& text,
              int y) override;

  // The data an object leaves for the writers.
  struct ObjectStream {
    enum Kind { Picture, Rich, OleData, Metafile, Line, Shape, Png } Type = Picture;
    int X = 0, Y = 0, Width = 0, Height = 0;
    int GraphicWidth = 0, GraphicHeight = 0;  // pictures
    QByteArray Data;    // BMP file, RTF document, compound file, placeable metafile or PNG
    QString ClassName;  // OLE data
    quint8 ShapeKind = 0;
    quint16 FrameStyle = 0;
    float FrameWidth = 0;
    TColor FrameColor = 0;
    TColor FillColor = clNone;
  };
  const std::vector<ObjectStream>& ObjectStreams() const { return objects_; }

 private:
  void Collect(TjqView* view, const QString& text, bool placeholder = false);
  // Appends a stream and answers the placeholder text for it.
  QString AddObject(ObjectStream stream, const char* placeholder);
  // The stream a placeholder item refers to, or nullptr for a text item.
  const ObjectStream* PlaceholderObject(const TjqTextRec& item, QByteArray& kind) const;
  // Answers false, having written nothing, where the rows would not keep to the page's paper
  // (drawn a little closer where at the page's own scale they run a little past its bottom
  // margin).
  bool WriteTable();
  // The texts of the page each standing wholly inside one other text's box, below its text
  // (a sum's count in its lower half), as held_; behind: the boxes drawn behind the rows.
  void FindHeld(const std::vector<TjqTextRec*>& all, const std::set<const TjqTextRec*>& behind);
  // The paragraphs of the texts outer holds, which go on its cell's text (OpenCell's group
  // open) from cellLeft to cellRight (page pixels), each at its place below the row's top.
  QByteArray HeldLines(const TjqTextRec& outer, int cellLeft, int cellRight, int rowTop);
  void WriteLayers();
  // paragraph: further paragraph words of the cell; rowTop: the top of the row (page pixels).
  // The cell ends at right (page pixels), the item's own right edge by default.
  void OpenCell(const TjqTextRec& item, QByteArray& prefix, QByteArray& body, int& height,
                int& rightEdge, int spaceBefore, const QByteArray& paragraph, int rowTop,
                std::optional<int> right = std::nullopt);
  // Whether a table item is one line of text showing nothing else of its cell (no frame line,
  // shading or turn), which can stand at a tab stop in a cell shared with its neighbours.
  bool PlainText(const TjqTextRec& item) const;
  // How far below the row's top (twips) a table item's text starts as the page draws it: the
  // item's top, or its first line where the page draws it clearly lower: in the middle or at the
  // foot of a taller box, or under a wide gap (readers set a cell's text at its top).
  int TextBelow(const TjqTextRec& item, int rowTop) const;
  // The last of the items from from on that can share one cell with it: plain texts of one
  // face, size and place below the row's top (twips) that each fit the cell they would have.
  // rightEdge: where the cell before ends (page pixels).
  size_t TabbedRun(const std::vector<TjqTextRec*>& items, size_t from, int rightEdge, int below,
                   int rowTop) const;
  // Items from to to as one cell of the row, each text at a tab stop where its own cell puts it
  // (OpenCell's arguments).
  void TabbedCell(const std::vector<TjqTextRec*>& items, size_t from, size_t to, QByteArray& prefix,
                  QByteArray& body, int& height, int& rightEdge, int spaceBefore, int rowTop);
  // A text item's cell text: a text the page draws on several lines keeps those lines (line
  // breaks between them, each line as high as on the page, given in spacing), so that the
  // reader's cell is as tall as the page's object and no page runs over onto another.
  QByteArray CellText(const TjqTextRec& item, QByteArray& spacing) const;
  // The spacing words that hold a line of text to its box where its type is taller than the
  // box; empty where the box holds it.
  QByteArray ClippedLine(const TjqTextRec& item) const;
  // A text's frame is set in by the room readers leave around a text; an object's (picture)
  // frame is the object's own box, which a narrower frame would crop.
  QByteArray OpenFrame(const TjqTextRec& item, bool object = false) const;
  // Whether a layers item can stand at a tab stop of its row in the page's text box: a one-line
  // text without frame lines that does not reach into the item before it.
  bool FitsTextBox(const TjqTextRec& item, int previousRight) const;
  // The fills and frame lines of the page's texts and its line objects as one vector picture
  // (a metafile) behind the text.
  // The picture shapes of a page's PNG pictures (barcodes), items[i] drawing pictures[i]: those
  // side by side on one row at one resolution, with nothing else of the page (painted) between
  // or over them and no frame or fill of their own, drawn into one picture. Readers pay for
  // each picture object, whatever its pixels.
  QByteArray RowPictures(const std::vector<const ObjectStream*>& pictures,
                         const std::vector<const TjqTextRec*>& items,
                         const std::vector<const TjqTextRec*>& painted,
                         const std::vector<const ObjectStream*>& lineObjects);
  QByteArray PageDrawing(const std::vector<const TjqTextRec*>& items,
                         const std::vector<const ObjectStream*>& lines);
  // A row's texts as a line of a paragraph: the paragraph's words that the rows of one
  // paragraph share (tab stops and format), the line's text, and its height (twips).
  struct RowLine {
    QByteArray Head, Text;
    int Height = 0;
  };
  RowLine RowParagraph(const std::vector<TjqTextRec*>& items, int height);
  // A text box from top to bottom (twips), at least as wide as the paper and reaching right,
  // holding paragraphs.
  QByteArray TextBox(int top, int bottom, int right, const QByteArray& paragraphs);
  QByteArray TextFormat(TjqTextRec& item);
  // inCell: for a table cell rather than a frame.
  QByteArray ObjectRtf(const QByteArray& kind, const ObjectStream& object, bool inCell) const;
  int ScaledX(double v) const;
  int ScaledY(double v) const;

  bool registered_ = false;
  TjqRtfBody body_;
  std::unique_ptr<TjqRtfTables> tables_;
  std::vector<ObjectStream> objects_;
  std::unordered_set<const TjqTextRec*> placeholders_;
  // The table layout's texts that hold others in their cell, and those, top to bottom.
  std::unordered_map<const TjqTextRec*, std::vector<TjqTextRec*>> held_;
  // Items whose text the page draws on more than one line.
  std::unordered_set<const TjqTextRec*> multiLine_;
  // The lines the page draws of each text item: their text and top (page pixels).
  std::unordered_map<const TjqTextRec*, std::vector<std::pair<QString, int>>> lines_;
  std::unordered_map<const TjqTextRec*, int> steps_;  // a memo's line step, page pixels
  std::unordered_map<const TjqTextRec*, int> gaps_;  // the objects' text gaps, page pixels
  // The texts whose body the page draws rounded and unfilled: the rounding (the corners'
  // ellipse) and the shadow's width and colour, page pixels.
  struct RoundedBody {
    int Round = 0;
    int Shadow = 0;
    TColor ShadowColor = 0;
  };
  std::unordered_map<const TjqTextRec*, RoundedBody> rounded_;
  // The table layout's turned captions, in the page's order, and the pictures of them (object
  // indexes, -1 until drawn) that stand in for them where the page is laid as layers after all.
  // A picture is drawn only then, from the page read again: its views are gone by the page's
  // end, and most pages never need one.
  struct Turned {
    TjqTextRec* Item = nullptr;
    QString Name;
    TRect Box;
    int Object = -1;
  };
  std::vector<Turned> turned_;
  // The picture of a turned caption as the page draws it, as an object; its placeholder text.
  QString TurnedPicture(TjqView& view);
  // The pictures of the turned captions drawn last, by everything they follow from but their
  // place; at most kDrawnLooksKept.
  QHash<QByteArray, QByteArray> drawnTurned_;
  QSet<QString> turnedTexts_;  // the texts of the turned captions met last, at most as many
  static constexpr int kDrawnLooksKept = 64;
  // Draws the pictures of the turned captions not drawn yet, from the current page read again.
  void DrawTurned();
  // The report whose pages are exported, where they can be read again; else nullptr, and
  // turned captions are drawn as they come.
  TjqReport* report_ = nullptr;
  const TjqView* textView_ = nullptr;  // the view of the last text line
  const TjqTextRec* lastRec_ = nullptr;
  int shapeNumber_ = 0;  // z-order of the text boxes
  // Whether a white cell is shaded: only over drawings of the page, which it hides as the page
  // does; elsewhere it is the paper, and readers pay for every shaded cell.
  bool shadeWhite_ = true;
  int paperWidth_ = 0;   // twips; 0 when not known
  // Twips per page pixel on the current page: its pixels spread over its paper.
  double twipsX_ = 15.4, twipsY_ = 15.4;
  TjqRtfPaper paper_;    // the current page's, side margins 0
  TjqRtfPaper written_;  // the paper of the last page written
  int pageIndex_ = 0;    // of the next page
  // The page break, or the section of a page on another paper, before the page's content.
  void StartPage();
  bool pageWritten_ = false;
  // Whether the last page written is paragraphs of the page (layers layout) rather than boxes.
  bool flowWritten_ = false;
  // The view of the last item: its further text lines are not new items. Forgotten at each
  // page and each export; views of one page all live until the page is done.
  const TjqView* lastView_ = nullptr;
};

// Drawing-object RTF of a line or shape stream ("{\*\do ...}" with the common tail).
// Positions and sizes at twipsX and twipsY twips per page pixel (those of the page's paper).
QByteArray jqRtfDrawingObject(const TjqRTF_rsExport::ObjectStream& object, double twipsX = 15.4,
                              double twipsY = 15.4);

}  // namespace quarnel
