#pragma once
// The page-image exports: every selected prepared page becomes a picture file of its own,
// drawn by its objects themselves. TjqImgFltExport draws and crops the page; TjqBMPExport,
// TjqTIFFExport and TjqJPEGExport write it. An export to report.tif writes report_1.tif,
// report_2.tif, ...; the export file itself is never made. The pages are written aside and take
// their names only when the export ends, so a cancelled one leaves an earlier export's pages
// whole.
//
// A page image holds kScale pixels for each report pixel (about 183 pixels an inch): at one pixel
// a report pixel a barcode's module is a single pixel, which readers do not resolve, and text is
// hard to read. Crops, extents and limits are kept in report pixels and scaled when drawn.
#include <QImage>
#include <QString>
#include <memory>

#include "engine/preview/export_filter.h"
#include "engine/print/print_report.h"

namespace quarnel {

class TjqAsideFiles;

class TjqImgFltExport : public TjqExportFilter {
  QUARNEL_OBJECT(TjqImgFltExport, TjqExportFilter)

 public:
  explicit TjqImgFltExport(TComponent* owner = nullptr);
  ~TjqImgFltExport() override;

  // Image pixels per report pixel, along each axis.
  static constexpr int kScale = 2;

  int Quality = 90;  // JPEG quality, 1..100 when used
  bool CropImages = true;
  bool Monochrome = false;
  // The options dialog's page range; empty selects every page.
  QString PageRange;

  int ShowModal() override;
  void OnBeginDoc() override;
  void OnBeginPage() override;
  void OnEndPage() override;
  void OnData(int x, int y, TjqView* view) override;
  void ReleaseDocument() override;

  // The file of page pageNo (1-based): the export name with "_<pageNo>" and this extension.
  QString PageFileName(int pageNo) const;

 protected:
  // The file's bytes of the page image (RGB32; black and white only with Monochrome).
  virtual QByteArray PageImageBytes(const QImage& page) const = 0;
  // ".bmp", ".tif" or ".jpg".
  virtual QString Extension() const = 0;

 private:
  bool PageSelected() const;
  // Makes the page image at least width x height image pixels, new pixels white.
  void Grow(int width, int height);
  void FinalStep(const QString& fileName);
  void RemoveStalePageFiles() const;

  TjqPageList pages_;
  int pageNo_ = 0;
  QImage page_;
  std::unique_ptr<TjqAsideFiles> aside_;  // the pages written so far
  int pageWidth_ = 0, pageHeight_ = 0;  // the prepared page in report pixels
  // The objects' extents: smallest left and top, right and bottom limit (one beyond).
  int minLeft_ = 0, minTop_ = 0, maxRight_ = 0, maxBottom_ = 0;
};

class TjqBMPExport final : public TjqImgFltExport {
  QUARNEL_OBJECT(TjqBMPExport, TjqImgFltExport)

 public:
  explicit TjqBMPExport(TComponent* owner = nullptr);
  ~TjqBMPExport() override;

 protected:
  QByteArray PageImageBytes(const QImage& page) const override;
  QString Extension() const override { return QStringLiteral(".bmp"); }
};

class TjqTIFFExport final : public TjqImgFltExport {
  QUARNEL_OBJECT(TjqTIFFExport, TjqImgFltExport)

 public:
  explicit TjqTIFFExport(TComponent* owner = nullptr);
  ~TjqTIFFExport() override;

 protected:
  QByteArray PageImageBytes(const QImage& page) const override;
  QString Extension() const override { return QStringLiteral(".tif"); }
};

class TjqJPEGExport final : public TjqImgFltExport {
  QUARNEL_OBJECT(TjqJPEGExport, TjqImgFltExport)

 public:
  explicit TjqJPEGExport(TComponent* owner = nullptr);
  ~TjqJPEGExport() override;

 protected:
  QByteArray PageImageBytes(const QImage& page) const override;
  QString Extension() const override { return QStringLiteral(".jpg"); }
};

}  // namespace quarnel
