#pragma once
// TjqHTMExport: the prepared pages as one HTML document holding a single table, a row per text
// line of every page and a cell per collected item, left to right as the line collector ordered
// them. Fonts become font and style tags; pictures of picture objects can go into image files
// beside the document and into the cells of their lines.
//
// The document is written in code page 1251 and says so in its head; text is escaped, and
// characters the page lacks are written as numeric references.
#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

#include "report_export/text/text_export.h"

namespace quarnel {

// The font size attribute of a point size: 0 when sizes 10 to 13 need none.
int jqHtmlSizeCode(int fontSize);
// Appends text for an HTML cell or attribute in code page 1251 to out.
void jqHtmlAppendEscaped(std::string& out, const QString& text);

class TjqAsideFiles;

class TjqHTMExport final : public TjqTextExport {
  QUARNEL_OBJECT(TjqHTMExport, TjqTextExport)

 public:
  // Registers the filter as "Файл HTML (*.htm)".
  explicit TjqHTMExport(TComponent* owner = nullptr);
  ~TjqHTMExport() override;

  bool ExportPictures = false;

  int ShowModal() override;
  void OnBeginDoc() override;
  void OnEndDoc() override;
  void OnEndPage() override;
  void OnData(int x, int y, TjqView* view) override;
  void ReleaseDocument() override;

 private:
  // A picture of the current page waiting for OnEndPage.
  struct PictureStream {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool Jpeg = false;
    QByteArray Data;  // the graphic's file image
  };

  void WritePictures();
  // Appends the row of a text line, its end included.
  void WriteRow(const TjqTextRec* item, std::string& row);

  std::vector<PictureStream> PictureStreams;
  int PictureCount = 0;  // image files written so far in this document
  // The picture files, named only when the page itself is in place.
  std::unique_ptr<TjqAsideFiles> aside_;
  std::string rows_;  // a page's rows, kept for their room
};

}  // namespace quarnel
