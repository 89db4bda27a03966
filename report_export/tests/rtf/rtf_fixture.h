#pragma once
// Shared set-up of the enhanced and table RTF tests: prepared pages made directly from views
// (memos, pictures, shapes, lines, check boxes, rich text) with the add-ins registered, an
// export through TjqReport::ExportTo, and LibreOffice turning documents into PDF.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include "engine/views/line_view.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/richtext/rich_edit.h"
#include "platform/rtl/streams.h"
#include "report_addins/addins_registration.h"
#include "report_addins/rich/rich_view.h"
#include "report_addins/shapes/check_box_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_export/tests/page_export_fixture.h"

namespace quarnel::test {

class RtfExportTest : public PageExportTest {
 protected:
  RtfExportTest() { jqRegisterAddIns(); }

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
  static QStringList ToPdf(const QStringList& files) {
    const QString outDir = Out(QStringLiteral("pdf"));
    QDir().mkpath(outDir);
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
      ADD_FAILURE() << "soffice is missing: install the Debian package libreoffice-writer-nogui";
      return {};
    }
    QProcess process;
    process.start(QStringLiteral("soffice"),
                  QStringList{QStringLiteral("-env:UserInstallation=") +
                                  QUrl::fromLocalFile(Out(QStringLiteral("lo"))).toString(),
                              QStringLiteral("--headless"), QStringLiteral("--norestore"),
                              QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                              QStringLiteral("--outdir"), outDir} +
                      files);
    if (!process.waitForFinished(300000)) ADD_FAILURE() << "soffice did not finish";
    QStringList pdfs;
    for (const QString& f : files)
      pdfs << QDir(outDir).filePath(QFileInfo(f).completeBaseName() + QStringLiteral(".pdf"));
    return pdfs;
  }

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
