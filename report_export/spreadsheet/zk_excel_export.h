#pragma once
// TZkJqExcelExport: gathers the objects of blocks of pages, lays each block into a grid with the
// layout optimiser and writes it as one sheet of an .xlsx workbook: page set-up, column widths,
// row heights, merged ranges, decorated cells and the pictures of the objects that are no text.
// During the page loop each page's objects go to a file on disk and only the columns of the
// block stay in memory; when the engine has finished, the blocks are laid page by page on their
// columns and their rows streamed into the workbook, so that memory does not grow with the
// pages. Its options dialog is TZkExportDialog.
#include <QByteArrayView>
#include <QDataStream>
#include <QImage>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/preview/export_filter.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/ui/form.h"
#include "report_export/matrix/page_spill.h"
#include "report_export/matrix/record_coder.h"
#include "report_export/spreadsheet/layout_optimizer.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace quarnel {

class TWorkbook;
class TWbSheet;
class TXlsxStreamWriter;
class TjqProgress;

class TZkJqExcelExport : public TjqExportFilter {
  QUARNEL_OBJECT(TZkJqExcelExport, TjqExportFilter)

 public:
  explicit TZkJqExcelExport(TComponent* owner = nullptr);
  ~TZkJqExcelExport() override;

  bool CreateSeparated() const { return createSeparated_; }
  void SetCreateSeparated(bool value);
  int PagesInBlock() const { return pagesInBlock_; }
  void SetPagesInBlock(int value);
  // Off unless asked: a report of thousands of pages opened unasked can exhaust the machine.
  bool OpenAfterDone = false;
  bool IgnoreFontProps = false;
  bool IgnoreFrames = false;
  bool TryToConvert = false;
  WuxOptType OptimizationMode = optNone;

  int ShowModal() override;
  void OnBeginDoc() override;
  void OnEndDoc() override;
  void OnBeginPage() override;
  void OnEndPage() override;
  void OnData(int x, int y, TjqView* view) override;
  void ReleaseDocument() override;

  // The number of sheets the export reserves (none are made ahead).
  int ReservedSheets() const { return reservedSheets_; }

  // The line-style code of a frame (1 thin .. 13 slanted dash-dot, 0 none, 7 hair).
  static int LineStyle(int frameStyle, double width);
  // The text of a cell: no characters 1, CR or 160, no final line feed, trimmed.
  static QString CleanText(const QString& text);
  // A number or date-time for a text that reads as one under the platform's fixed formatting
  // settings; false for any other text.
  static bool ConvertText(const QString& text, double& value);
  // The library's font number of a font: positions above 3 are counted from 5.
  int FontIndex(const TFont& font);
  // The decoration of an object: the 29 values, then their index.
  int DecorationIndex(int fontIndex, int formatIndex, const TOptPlacement& placement);
  // The 29 values as passed to the decoration list, for a placement of a view.
  std::vector<qint64> DecorationValues(int fontIndex, int formatIndex,
                                       const TOptPlacement& placement) const;

  // What the export keeps of an object until its block is written: the texts, font, format,
  // alignment, frame and fill a cell shows, or the picture the page shows of it. A few dozen
  // bytes instead of a whole copy of the object, so that a block of thousands of pages fits.
  struct TZkObject {
    // zkBody: the picture of a box's body (a rounded box's outline and fill) or of an unfilled
    // shape (a frame, a diagonal), laid over the cells it spans as readers lay them; other
    // pictures (barcodes) keep the page's size.
    enum TKind : quint8 { zkMemo, zkRich, zkPicture, zkBody };
    TKind Kind = zkMemo;
    QString Text;  // a memo's lines joined by CR LF; a rich text's plain text
    QString FormatStr;
    int Font = 0;  // into the export's table of distinct fonts
    qint32 Alignment = 0;
    quint16 FrameTyp = 0;
    qint32 FrameStyle = 0;
    double FrameWidth = 1;
    TColor FrameColor = clBlack;
    TColor FillColor = clNone;
    QImage Picture;
  };

 private:
  friend struct TZkRecordProbe;  // the tests write and read records directly
  // A block of pages as the page loop leaves it on disk: its pages in the spill, its columns in
  // the column spill, so that a sheet per page of a long report keeps 8 bytes a page.
  struct TBlock {
    int Pages = 0;     // pages with objects, in the spill
    int LastPage = 0;  // its page set-up is the sheet's
  };
  // An object's record's values besides its box, texts and picture: font, alignment, frame
  // lines, frame style, then frame width, then frame and fill colour; no padding between them.
  struct TRecordTail {
    qint32 Values[4];
    double Width;
    qint32 Colors[2];
  };
  static_assert(sizeof(TRecordTail) == 32);
  // Writes a page's records and reads them back, each against the records before it on its
  // page (TjqRecordCoder): its top as the distance from the top before, its tail as one of the
  // page's last four tails where it repeats one (a row's objects take a few looks by turns).
  // The writer's and the reader's coder start each page afresh.
  class TRecordCoder {
   public:
    void StartPage() { head_.StartPage(); }
    void Write(TjqSpillWriter& out, const TOptRect& r, const TZkObject& o);
    // Reads the next record into r and o (its picture's bytes into picture, where they lie,
    // or a null view); false when the bytes do not hold one.
    bool Read(TjqSpillReader& in, TOptRect& r, TZkObject& o, QByteArrayView& picture);

   private:
    TjqRecordCoder<TRecordTail> head_;
  };
  // The 29 values of a decoration.
  using TDecoration = std::array<qint64, 29>;
  // What a cell's workbook format is made of: its font (a slot of the font table, -1 for none),
  // its number format (a slot of the format table, 0 for none) and what its decoration says of
  // alignment, lines, fill and rotation, in the decoration's codes; Plain: the format of no
  // decoration, the number format alone. A few dozen bytes, so that a cell finds its format by
  // a short comparison.
  struct TLook {
    bool Plain = false;
    bool Rotated = false;
    bool Merged = false;
    bool Filled = false;
    quint8 HAlign = 1;  // 1 left, 2 centre, 3 right
    quint8 VAlign = 0;  // 0 top, 1 centre, 2 bottom
    std::array<quint8, 4> Line{};  // top, left, right, bottom: LineStyle codes, 0 for none
    qint32 Font = -1;
    qint32 Format = 0;
    quint32 Fill = 0;  // RGB
    std::array<quint32, 4> LineColor{};  // RGB, 0 for no line
    bool operator==(const TLook&) const = default;
  };
  struct TLookHash {
    size_t operator()(const TLook& look) const noexcept;
  };
  // The workbook's format of a look, made at the look's first cell.
  int CellFormat(const TLook& look);
  // The format table's slot of a number format.
  int FormatSlot(const QString& format);
  void EndBlock();
  void SpillPage();
  // The page's records are let go, before the spill they are written into goes.
  void ForgetPageRecords();
  // Writes an object's record into the page's records and its edges into the block's.
  void Keep(const TOptRect& rect, const TZkObject& object);
  // Lays the block's pages from the spill on its columns, streaming the rows into writer.
  void WriteBlock(const TBlock& block, const std::vector<long double>& edges,
                  TXlsxStreamWriter& writer);
  // One page laid by the optimiser, its rows from rowOffset on.
  void WritePage(const TOptimizer& page, int rowOffset);
  // The per-cell numbers of fonts, formats and decorations start again for the next page.
  void ResetNumbers();
  // What the export keeps of a view, into o.
  void Record(TjqView& view, TZkObject& o);
  int FontSlot(const TFont& font);
  // The next font number, for a slot of the font table.
  int FontNumber(int slot);
  // The next decoration number, for these values.
  int DecorationNumber(const std::vector<qint64>& values);
  TDecoration Decoration(int fontIndex, int formatIndex, const TZkObject& object,
                         const TOptPlacement& placement) const;
  // The decoration's alignment, lines, fill and rotation of an object's placement, into look.
  static void Describe(const TZkObject& object, const TOptPlacement& placement, TLook& look);
  void WriteMemoCell(const TOptPlacement& placement, bool content);
  // A rich-text object: its plain text, never converted, in the control's default font.
  void WriteRichCell(const TOptPlacement& placement, bool content);
  // The look of an object's cells as the options make it: without frames a plain one, without
  // font properties no font and no number format.
  TLook CellLook(const TZkObject& object, const QString& numberFormat,
                 const TOptPlacement& placement) const;
  void WriteRange(const TOptPlacement& placement, const TLook& look, int& r1, int& c1);
  // numberFormat, when given, is the typed value's own and stands whatever the options say.
  void PutCell(int row, int col, const TLook& look, const QString* text, const double* number,
               const QString* numberFormat = nullptr);
  void OpenFile(const QString& fileName, int sheets);
  void AfterExport(const QString& fileName);

  bool registered_ = false;
  bool createSeparated_ = false;
  int pagesInBlock_ = 0;
  int pageNo_ = 0;
  int pageTop_ = 0, pageBottom_ = 0;
  int blockNo_ = 0;
  int reservedSheets_ = 0;
  // The records of the page in the loop go straight after the spill's kept pages (KeepPage),
  // a count of pageObjects_ before them at countAt_; the writer lives while the page has
  // objects.
  QByteArray* keptPage_ = nullptr;
  qsizetype countAt_ = 0;
  std::optional<TjqSpillWriter> recordsOut_;
  TRecordCoder coder_;
  TZkObject recorded_;  // the object OnData records, its room kept from object to object
  int pageObjects_ = 0;
  size_t edgeHint_ = 0;  // where in edges_ the edge looked up last stands
  std::vector<double> rowPoints_;  // the written page's row heights as readers show them
  std::unique_ptr<TjqPageSpill> spill_;
  std::unique_ptr<TjqPageSpill> columnSpill_;  // each block's edges, in the blocks' order
  std::vector<TBlock> blocks_;
  TBlock block_;  // the block in the loop
  std::vector<long double> edges_;  // the block's every object's left and right edge, once each
  std::unique_ptr<TWorkbook> book_;  // the cells' formats
  // The block's sheet while it is written; the workbook keeps no sheet, so that a sheet per
  // page costs nothing once written.
  std::unique_ptr<TWbSheet> blockSheet_;
  TWbSheet* sheet_ = nullptr;
  TjqProgress* progress_ = nullptr;  // the window of the final write, while it runs
  // Fonts, number formats and decorations are numbered as they are added, one number a cell;
  // each number names an entry of a table of distinct values.
  std::vector<std::unique_ptr<TFont>> fontTable_;
  // Face, size, style, colour and character set to the font's slot in fontTable_.
  std::map<std::tuple<QString, int, int, qint64, int>, int> fontSlots_;
  std::tuple<QString, int, int, qint64, int> lastFontKey_;  // the font found last, and its slot
  int lastFontSlot_ = -1;
  int lastFontHeight_ = 0, lastFontPpi_ = 0;  // of the font found last
  std::vector<int> fonts_;  // the library's fonts in the order added: slots of fontTable_
  std::vector<QString> formatTable_;
  std::map<QString, int> formatSlots_;
  std::vector<int> numberFormats_;  // index 0 is the general format
  std::vector<std::vector<qint64>> decorationTable_;
  std::map<std::vector<qint64>, int> decorationSlots_;
  std::vector<int> decorations_;
  // Every look of the document's cells to its workbook format: a cell finds its format, where
  // each built and hashed a whole format (every memo has a font number of its own, so no two
  // cells share a decoration).
  std::unordered_map<TLook, int, TLookHash> looks_;
  // The looks found last, the latest first, in looks_ (whose entries stay where they are).
  std::array<const std::pair<const TLook, int>*, 4> recentLooks_{};
};

class TZkExportDialog final : public TForm {
  QUARNEL_OBJECT(TZkExportDialog, TForm)

 public:
  explicit TZkExportDialog(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TZkExportDialog() override;

  QLabel* Label1;
  QLabel* Label3;
  QTabWidget* ControlPage;
  QWidget* ExpTab;
  QWidget* AdvTab;
  QCheckBox* CreateSeparatedBox;
  QCheckBox* OpenOnDoneBox;
  QLabel* Label2;
  QLineEdit* Edit1;
  QRadioButton* NoneRadio;
  QRadioButton* SmartRadio;
  QCheckBox* ConvertBox;
  QCheckBox* IgnoreFontBox;
  QCheckBox* IgnoreFrameBox;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

  // Edit1 is enabled exactly when the box is clear.
  void CreateSeparatedBoxClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quarnel
