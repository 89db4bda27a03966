#pragma once
// Shared set-up of the enhanced and table RTF tests: prepared pages made directly from views
// (memos, pictures, shapes, lines, check boxes, rich text, OLE objects) with the add-ins
// registered, an export through TjqReport::ExportTo, and LibreOffice turning documents into PDF.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <QtEndian>
#include <functional>
#include <memory>
#include <vector>

#include "engine/views/line_view.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/ole/ole_container.h"
#include "platform/richtext/rich_edit.h"
#include "platform/rtl/streams.h"
#include "report_addins/addins_registration.h"
#include "report_addins/ole/ole_view.h"
#include "report_addins/rich/rich_view.h"
#include "report_addins/shapes/check_box_view.h"
#include "report_addins/shapes/round_rect_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/tests/page_export_fixture.h"
#include "tests/common/soffice.h"

namespace quarnel::test {

// A page of 794 x 1123 pixels on A4, as a printer of 96 dots per inch lays it out.
inline void PageOf96Dpi(TjqPreparedPageRec& page) {
  page.PaperSize = 9;
  page.PaperWidth = 2100;
  page.PaperHeight = 2970;
  page.Orientation = 0;
  page.Geometry = TjqPageGeometry();
  page.Geometry.PageWidth = 794;
  page.Geometry.PageHeight = 1123;
}

class RtfExportTest : public PageExportTest {
 protected:
  RtfExportTest() { jqRegisterAddIns(); }

  struct Form {
    const char* name;
    std::function<std::unique_ptr<TjqExportFilter>()> make;
  };
  // The RTF writers and layouts that draw pictures: the table RTF and both enhanced layouts.
  static std::vector<Form> PictureForms() {
    return {
        {"table", [] { return std::make_unique<TjqRtfAdvExport>(); }},
        {"enhanced-table", [] { return std::make_unique<TjqRTF_rsExport>(); }},
        {"enhanced-layers",
         [] {
           auto filter = std::make_unique<TjqRTF_rsExport>();
           filter->ExportFileType = 1;
           return filter;
         }},
    };
  }

  // The PDF's first page in grey at 150 dpi, kept in the scratch folder as name.pgm: its path.
  static QString GreyPrint(const QString& pdf, const QString& name) {
    const QString stem = Out(name);
    Tool(QStringLiteral("pdftoppm"),
         {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("150"),
          QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
          QStringLiteral("-singlefile"), pdf, stem},
         "poppler-utils");
    return stem + QStringLiteral(".pgm");
  }

  static std::unique_ptr<TjqMemoView> Text(const QString& name, const QString& text, int left,
                                           int top, int width, int height) {
    auto memo = std::make_unique<TjqMemoView>();
    memo->Name = name;
    memo->SetBounds(left, top, width, height);
    memo->Memo.SetText(text);
    memo->Font.SetName(QStringLiteral("Arial"));
    memo->Font.SetSize(10);
    return memo;
  }

  // Two rounded boxes filled grey, 300 x 100 pixels one under the other: the first holds its
  // text, the second lies under a text of its own.
  static std::vector<std::unique_ptr<TjqView>> FilledRoundedBoxes() {
    std::vector<std::unique_ptr<TjqView>> views;
    for (int k = 0; k < 2; ++k) {
      auto box = std::make_unique<TjqRoundRectView>();
      box->SetBounds(40, 40 + 140 * k, 300, 100);
      box->FrameTyp = 15;
      box->RoundSize = 40;
      box->ShadowWidth = 0;
      box->FillColor = TColor(0xA0A0A0);
      if (k == 0) box->Memo.SetText(QStringLiteral("Итого к оплате: 1 234,50"));
      box->Font.SetName(QStringLiteral("Arial"));
      box->Font.SetSize(12);
      views.push_back(std::move(box));
    }
    views.push_back(Text(QString(), QStringLiteral("Примечание"), 60, 200, 200, 20));
    return views;
  }

  // A picture of w x h pixels filled with one colour.
  static std::unique_ptr<TjqPictureView> Picture(int left, int top, int width, int height, int w,
                                                 int h, TColor color) {
    auto view = std::make_unique<TjqPictureView>();
    view->SetBounds(left, top, width, height);
    auto bitmap = std::make_unique<TBitmap>(w, h);
    bitmap->Canvas().Brush().SetColor(color);
    bitmap->Canvas().FillRect(TRect(0, 0, w, h));
    view->Picture().SetGraphic(std::move(bitmap));
    return view;
  }

  static std::unique_ptr<TjqRichView> Rich(const QByteArray& rtf, int left, int top, int width,
                                           int height) {
    auto view = std::make_unique<TjqRichView>();
    view->SetBounds(left, top, width, height);
    TMemoryStream in;
    in.WriteBytes(rtf);
    in.SetPosition(0);
    view->RichControl->LoadFromStream(in);
    return view;
  }

  // An OLE object whose stored block holds a small compound document and no class name.
  static std::unique_ptr<TjqOLEView> Ole(int left, int top, int width, int height) {
    auto ole = std::make_unique<TjqOLEView>();
    ole->SetBounds(left, top, width, height);
    QByteArray block = "BDOC";
    block += QByteArray(4, '\0');
    block[4] = 1;
    const QByteArray storage = "compound";
    QByteArray size(4, '\0');
    qToLittleEndian<qint32>(qint32(storage.size()), size.data());
    block += size + storage;
    TMemoryStream in;
    in.WriteBytes(block);
    in.SetPosition(0);
    ole->Container().LoadFromStream(in);
    return ole;
  }

  template <class... Views>
  int Page(std::unique_ptr<Views>... views) {
    std::vector<std::unique_ptr<TjqView>> list;
    (list.push_back(std::move(views)), ...);
    return AddViews(std::move(list));
  }

  QByteArray Export(TjqExportFilter& filter, const QString& name) {
    filter.ShowDialog = false;
    report->ExportTo(&filter, Out(name));
    QFile file(Out(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Converts the files to PDF in one soffice run; answers the PDF paths.
  static QStringList ToPdf(const QStringList& files) { return ConvertToPdf(files); }

  // A program's output, run in the scratch folder (unrtf leaves the pictures it meets in its
  // working folder); a missing program fails the test naming its package.
  static QString Tool(const QString& program, const QStringList& args, const char* package) {
    if (QStandardPaths::findExecutable(program).isEmpty()) {
      ADD_FAILURE() << program.toStdString() << " is missing: install the Debian package "
                    << package;
      return QString();
    }
    QProcess process;
    process.setWorkingDirectory(scratchDir());
    process.start(program, args);
    if (!process.waitForFinished(60000)) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
  }
};

}  // namespace quarnel::test
