#pragma once
// TjqTextExport: the plain-text export, one character grid per page, and the line collector
// that the HTML and CSV exports reuse. Every memo line the engine hands over (OnText) becomes one
// TjqTextRec in the chain of its text line (14 page pixels per line at ScaleY 1), ordered by X;
// subclasses replace only the page writer (OnEndPage).
//
// Nothing here measures or wraps text: lines, positions and frame bits are taken as the memo
// layout produced them, so the file shows the lines the screen and the paper show.
#include <QByteArray>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "engine/preview/export_filter.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

// A setting or an item the text exports cannot lay out (a bad scale, a line or column far
// outside any page).
QUARNEL_EXCEPTION(ETextExportError, Exception);

// 14 page pixels per text line at ScaleY 1. A line past kMaxTextLines is a fault of the input
// (far beyond any paper), not a layout.
inline constexpr double kTextLinePixels = 14.0;
inline constexpr int kMaxTextLines = 1 << 20;

// Frame cells are held as codes whose bits name the directions a line leaves the cell.
enum : quint8 { fcUp = 1, fcRight = 2, fcDown = 4, fcLeft = 8 };

// The character of a frame code: a code-page-866 box-drawing byte or an ASCII '|', '-', '+'.
// Codes with fewer than two bits give a space.
char jqFrameChar(quint8 code, bool pseudographic);

// The bytes of a text in code page 1251, or in 866 with oem; missing characters become '?'.
QByteArray jqTextExportBytes(const QString& text, bool oem);
// jqTextExportBytes appended to out.
void jqAppendTextExportBytes(std::string& out, const QString& text, bool oem);

// One output line of a page: its bytes and, per cell, the frame code drawn there (0 for none).
// Text and frame stay apart so that a text byte never turns into a frame character.
struct TjqTextPageLine {
  QByteArray Text;
  QByteArray Frame;  // as long as Text

  int Length() const { return int(Text.size()); }
  void PadTo(int length);
  // A cell that holds neither text nor frame.
  bool IsBlank(int index) const { return Text[index] == ' ' && Frame[index] == 0; }
};

// Inserts rec into the chain of text line lineIndex (the table grows as needed): before the
// first item whose X is not smaller, so a later item precedes earlier ones of the same X.
void jqInsertTextRec(std::vector<std::unique_ptr<TjqTextRec>>& chains,
                     std::unique_ptr<TjqTextRec> rec, int lineIndex);

// Whether item follows a previous item of its text line whose object it does not overlap, so
// that the page shows the two texts apart (a text without characters stands nowhere).
bool jqItemsApart(const TjqTextRec* previous, const TjqTextRec& item);

class TjqTextExport : public TjqExportFilter {
  QUARNEL_OBJECT(TjqTextExport, TjqExportFilter)

 public:
  // Registers the filter as "Текстовый файл (*.txt)".
  explicit TjqTextExport(TComponent* owner = nullptr);
  ~TjqTextExport() override;

  double ScaleX = 1.0;  // columns per 6.5 page pixels
  double ScaleY = 1.0;  // text lines per 14 page pixels
  bool KillEmptyLines = true;
  bool ConvertToOEM = false;
  bool ExportFrames = false;
  bool UsePseudographic = false;
  bool PageBreaks = true;

  int ShowModal() override;
  // Refuses a scale that is not a positive finite number, naming the property.
  void OnBeginDoc() override;
  void OnBeginPage() override;
  void OnEndPage() override;
  void OnText(const TRect& drawRect, int x, TjqView* view, int lineFrameTyp, const QString& text,
              int y) override;
  // A rich text's paragraphs become items of the lines its object covers (AddRichText).
  void OnData(int x, int y, TjqView* view) override;

  // A record for a text of this page, every field as a new record has it.
  std::unique_ptr<TjqTextRec> NewTextRec();
  // jqInsertTextRec into this page's chains.
  void AddTextRec(std::unique_ptr<TjqTextRec> rec, int lineIndex);
  // The text line of a page position: round(y / (14 / ScaleY)); above the page gives line 0.
  int TextLineOf(int y) const;
  // The last text line holding an item, or -1.
  int LastUsedLine() const;
  // Gives each rotated text that shares its line with other texts a line of its own: the first
  // within its object's height that holds no other text, else a line inserted before its own.
  // A rotated text runs along the page's height, and beside a number on one line it would read
  // as part of it. Answers the lines inserted, in ascending order, each counted after those
  // before it.
  std::vector<int> SeparateRotatedTexts();
  // The output lines of the last page written.
  const std::vector<TjqTextPageLine>& PageLines() const { return pageLines_; }

 protected:
  // For subclasses, which register themselves under their own description.
  struct NoRegistration {};
  TjqTextExport(TComponent* owner, NoRegistration);

  // Registration that the destructor undoes.
  void RegisterAs(const QString& description, const QString& fileMask);
  void UnRegister();
  // Raises ETextExportError unless value is a positive finite number.
  static void CheckScale(const char* property, double value);
  // A scale handed back by a dialog: text that does not convert, or is not a positive finite
  // number, gives 1.0.
  static double ScaleFromText(const QString& text);
  // round(value) as a cell or line number; raises ETextExportError beyond limit either way.
  static int RoundedIndex(double value, int limit, const char* what);
  void WriteLine(QByteArray bytes);
  // Bytes as they stand, lines and their ends made by the caller.
  void WriteBytes(const std::string& bytes);
  // The paragraphs of a rich-text view at x, y as items, one text line of its object's height
  // each from its top; paragraphs more than its lines share the last ones. False for any other
  // view.
  bool AddRichText(int x, int y, TjqView* view);

 private:
  int ColumnOf(double x) const;
  void DrawFrame(const TjqTextRec& rec, int& r);
  void PutFrame(int entry, int first, int count, quint8 code);
  void MergeLine(int r, const std::string& buffer);
  // Where a text of this length starts so that its item's own vertical frame lines do not fall
  // on it, as far as it fits between them.
  int InsideOwnFrame(const TjqTextRec& rec, int p, int length) const;

  std::vector<TjqTextPageLine> pageLines_;
  std::string page_;  // the page's bytes, kept for their room
  std::string line_;  // a line's texts, kept for their room
  std::string text_;  // a text's bytes, kept for their room
  std::vector<std::unique_ptr<TjqTextRec>> spare_;  // records of the page before, made anew
  // OnText's last text line and the top, line position and scale it was found for; -1: none.
  int lastLine_ = -1;
  int lastTop_ = 0, lastY_ = 0;
  double lastScaleY_ = 0;
  // The memo drawing whose lines OnText last had (its view and box), the record of the last of
  // them kept, and the frame's top of lines left out above it, for the next line kept.
  const TjqView* keptView_ = nullptr;
  TRect keptRect_;
  TjqTextRec* keptRec_ = nullptr;
  int heldTop_ = 0;
  bool registered_ = false;
};

}  // namespace quarnel
