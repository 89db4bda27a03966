#include "report_export/images/image_export.h"

#include <QCheckBox>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <climits>
#include <memory>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/string_table.h"
#include "engine/model/view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/tiff_writer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/form.h"
#include "report_export/images/image_export_dialog.h"
#include "report_export/spreadsheet/export_file.h"

namespace quarnel {

namespace {

// Larger pages would need gigabytes of memory: the export refuses them with a message.
constexpr int kMaxSide = 16384;

QImage WhiteImage(int width, int height) {
  QImage image(qMax(width, 1), qMax(height, 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Every pixel that is not white becomes black, as on a one-bit bitmap.
QImage BlackAndWhite(const QImage& source) {
  QImage image = source.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      line[x] = (line[x] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFF : 0xFF000000;
    }
  }
  return image;
}

}  // namespace

TjqImgFltExport::TjqImgFltExport(TComponent* owner) : TjqExportFilter(owner) {}

TjqImgFltExport::~TjqImgFltExport() = default;

int TjqImgFltExport::ShowModal() {
  int result = mrOk;
  if (ShowDialog) {
    TjqImgFltSet dialog;
    dialog.Quality->setText(IntToStr(Quality));
    dialog.CropPage->setChecked(CropImages);
    dialog.Mono->setChecked(Monochrome);
    dialog.Quality->setEnabled(ClassNameIs(QStringLiteral("TjqJPEGExport")));
    result = dialog.ShowModal();
    // The settings are taken back whichever button closed the dialog.
    Quality = qBound(1, StrToInt(dialog.Quality->text()), 100);
    CropImages = dialog.CropPage->isChecked();
    Monochrome = dialog.Mono->isChecked();
    PageRange = dialog.E_Range->text();
  } else {
    PageRange.clear();
  }
  // A malformed range is reported here, before the file is made.
  ParsePageList(PageRange, INT_MAX, false);
  return result;
}

void TjqImgFltExport::OnBeginDoc() {
  pages_ = jqExportPageList(PageRange, jqTotalPages);
  TakeOverAfterExport([this](const QString& fileName) { FinalStep(fileName); });
  // Nothing goes under the export's own name: a file of that name stays as it is.
  DocumentAfterExport = true;
  aside_ = std::make_unique<TjqAsideFiles>(QFileInfo(ExportFileName).absolutePath());
  pageNo_ = 0;
}

void TjqImgFltExport::FinalStep(const QString&) {
  if (jqProgressForm) jqProgressForm->Hide();
  if (!aside_) return;
  aside_->Commit();
  aside_.reset();
  RemoveStalePageFiles();
}

void TjqImgFltExport::ReleaseDocument() {
  TjqExportFilter::ReleaseDocument();
  aside_.reset();
  page_ = QImage();
}

void TjqImgFltExport::RemoveStalePageFiles() const {
  // Page files numbered past this document's last page are left from an earlier, longer
  // export under the same name: beside the new ones they would read as part of this document.
  // Only files of exactly this name pattern go; every other file of the folder stays.
  const QFileInfo first(PageFileName(1));
  const QString prefix = first.completeBaseName().chopped(1);  // "name_"
  const QString suffix = Extension();
  const QDir folder = first.absoluteDir();
  const QStringList candidates = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : candidates) {
    if (!name.startsWith(prefix) || !name.endsWith(suffix)) continue;
    const QString number = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (number.isEmpty() || number.startsWith(QLatin1Char('0'))) continue;
    bool ok = false;
    const qint64 page = number.toLongLong(&ok);
    if (!ok || number != QString::number(page) || page <= pageNo_) continue;
    QFile::remove(folder.filePath(name));
  }
}

bool TjqImgFltExport::PageSelected() const { return pages_.Contains(pageNo_); }

void TjqImgFltExport::OnBeginPage() {
  ++pageNo_;
  int width = 0, height = 0;
  if (jqCurReport && pageNo_ <= jqCurReport->PreparedPages->Count()) {
    const TjqPageGeometry& g = jqCurReport->PreparedPages->Pages(pageNo_ - 1).Geometry;
    width = qBound(0, g.PageWidth, kMaxSide / kScale);
    height = qBound(0, g.PageHeight, kMaxSide / kScale);
  }
  // The last page's picture is painted white again where it serves: a new one of a page's size
  // costs the system fresh memory, mapped page by page, at every page.
  if (!CropImages && page_.size() != QSize(qMax(width * kScale, 1), qMax(height * kScale, 1)))
    page_ = WhiteImage(width * kScale, height * kScale);
  else if (!page_.isNull())
    page_.fill(Qt::white);
  minLeft_ = width;
  minTop_ = height;
  maxRight_ = 0;
  maxBottom_ = 0;
  pageWidth_ = width;
  pageHeight_ = height;
}

void TjqImgFltExport::Grow(int width, int height) {
  if (width > kMaxSide || height > kMaxSide) {
    throw Exception(QStringLiteral("Page %1 is too large for an image (%2 x %3 pixels)")
                        .arg(pageNo_)
                        .arg(width)
                        .arg(height));
  }
  if (!page_.isNull() && page_.width() >= width && page_.height() >= height) return;
  // Room for the whole page at once, and twice as much past it, so that objects coming row by
  // row do not copy the picture again at every row.
  const auto room = [](int need, int have, int page) {
    return have >= need ? have : qMin(kMaxSide, qMax(qMax(need, page), have * 2));
  };
  QImage grown = WhiteImage(room(width, page_.width(), pageWidth_ * kScale),
                            room(height, page_.height(), pageHeight_ * kScale));
  if (!page_.isNull()) {
    for (int y = 0; y < page_.height(); ++y) {
      std::copy_n(reinterpret_cast<const QRgb*>(page_.constScanLine(y)), page_.width(),
                  reinterpret_cast<QRgb*>(grown.scanLine(y)));
    }
  }
  page_ = std::move(grown);
}

void TjqImgFltExport::OnData(int x, int y, TjqView* view) {
  if (!view || !PageSelected()) return;
  minLeft_ = qMin(minLeft_, x);
  minTop_ = qMin(minTop_, y);
  maxRight_ = qMax(maxRight_, x + view->Width + 1);
  maxBottom_ = qMax(maxBottom_, y + view->Height + 1);
  if (CropImages) Grow(maxRight_ * kScale, maxBottom_ * kScale);
  // Drawn as the preview draws a zoomed page: the view scales its own geometry, frames, fonts
  // and barcode modules, so that each stays whole pixels.
  const TjqScopedValue<double> keepScaleX(view->ScaleX, double(kScale));
  const TjqScopedValue<double> keepScaleY(view->ScaleY, double(kScale));
  const TjqScopedValue<qint32> keepOffsetX(view->OffsetX, 0);
  const TjqScopedValue<qint32> keepOffsetY(view->OffsetY, 0);
  TImageCanvas canvas(&page_);
  canvas.Brush().SetColor(clWhite);
  view->Draw(&canvas);
}

void TjqImgFltExport::OnEndPage() {
  if (PageSelected()) {
    QImage image;
    if (!CropImages) {
      image = page_;
    } else if (maxRight_ <= minLeft_ || maxBottom_ <= minTop_ || page_.isNull()) {
      // A page without objects: the page as it is, white.
      image = WhiteImage(pageWidth_ * kScale, pageHeight_ * kScale);
    } else {
      const int left = qMax(minLeft_, 0), top = qMax(minTop_, 0);
      image = page_.copy(left * kScale, top * kScale, (maxRight_ - left) * kScale,
                         (maxBottom_ - top) * kScale);
    }
    if (Monochrome) image = BlackAndWhite(image);
    if (aside_) aside_->Write(QFileInfo(PageFileName(pageNo_)).fileName(), PageImageBytes(image));
  }
}

QString TjqImgFltExport::PageFileName(int pageNo) const {
  const QFileInfo info(ExportFileName);
  QString base = ExportFileName;
  if (!info.suffix().isEmpty()) base.chop(info.suffix().size() + 1);
  return base + QStringLiteral("_") + QString::number(pageNo) + Extension();
}

TjqBMPExport::TjqBMPExport(TComponent* owner) : TjqImgFltExport(owner) {
  jqRegisterExportFilter(this, jqLoadStr(54875), QStringLiteral("*.bmp"));
}

TjqBMPExport::~TjqBMPExport() { jqUnRegisterExportFilter(this); }

QByteArray TjqBMPExport::PageImageBytes(const QImage& page) const {
  TBitmap bitmap;
  bitmap.SetImage(page);
  bitmap.SetPixelFormat(Monochrome ? pf1bit : pf24bit);
  return bitmap.SaveToBytes();
}

TjqTIFFExport::TjqTIFFExport(TComponent* owner) : TjqImgFltExport(owner) {
  jqRegisterExportFilter(this, jqLoadStr(54876), QStringLiteral("*.tif"));
}

TjqTIFFExport::~TjqTIFFExport() { jqUnRegisterExportFilter(this); }

QByteArray TjqTIFFExport::PageImageBytes(const QImage& page) const {
  return EncodeTiff(page, Monochrome, 87.7 * kScale);
}

TjqJPEGExport::TjqJPEGExport(TComponent* owner) : TjqImgFltExport(owner) {
  jqRegisterExportFilter(this, jqLoadStr(54877), QStringLiteral("*.jpg"));
}

TjqJPEGExport::~TjqJPEGExport() { jqUnRegisterExportFilter(this); }

QByteArray TjqJPEGExport::PageImageBytes(const QImage& page) const {
  // The page is opaque: compressed as it stands, as a JPEG image assigned from its bitmap
  // would draw it onto white first.
  return EncodeJpeg(page.convertToFormat(QImage::Format_RGB32), qBound(1, Quality, 100), false,
                    false);
}

}  // namespace quarnel
