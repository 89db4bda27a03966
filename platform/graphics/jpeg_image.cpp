#include "platform/graphics/jpeg_image.h"

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/graphics/canvas.h"
#include "platform/graphics/picture_limits.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to
// the caller's setjmp. Only plain data lives in the frames it jumps over.
struct ErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  int Code = 0;
};

void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  err->Code = err->Base.msg_code;
  std::longjmp(err->Jump, 1);
}

// Data that ends early is only a warning to libjpeg (it pads with gray); a picture cut short
// is an error here.
void OnMessage(j_common_ptr info, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  if (level < 0 && err->Base.msg_code == JWRN_JPEG_EOF) {
    err->Code = JWRN_JPEG_EOF;
    std::longjmp(err->Jump, 1);
  }
}

// The decoder's own buffers (a progressive file keeps every coefficient) are held to this
// besides the pixels.
constexpr long kMaxJpegDecoderMemory = 320L << 20;

struct DecodeState {
  jpeg_decompress_struct Info;
  ErrorManager Err;
  JSAMPLE* Row = nullptr;
  quint32 Width = 0;  // as the file declares them, once its header is read
  quint32 Height = 0;
};

[[noreturn]] void Fail(int code, quint32 width = 0, quint32 height = 0) {
  switch (code) {
    case JERR_IMAGE_TOO_BIG:
    case JERR_NO_BACKING_STORE:
    case JERR_OUT_OF_MEMORY:
      if (width > 0 && height > 0)
        throw EInvalidGraphic(QStringLiteral("Рисунок JPEG слишком велик (%1 × %2 точек): "
                                             "читаются рисунки до %3 мегапикселей")
                                  .arg(width)
                                  .arg(height)
                                  .arg(kMaxPicturePixels >> 20));
      throw EInvalidGraphic(QStringLiteral("Для рисунка JPEG не хватает памяти"));
    case JERR_INPUT_EMPTY:
    case JWRN_JPEG_EOF:
      throw EInvalidGraphic(QStringLiteral("Рисунок JPEG обрывается раньше конца своих данных"));
    default:
      throw EInvalidGraphic(
          QStringLiteral("Рисунок JPEG поврежден и не читается (ошибка декодера %1)").arg(code));
  }
}

// Returns 0 or the libjpeg message code. out must be a null image.
int DecodeInto(DecodeState& s, const QByteArray& bytes, bool grayscale, QImage& out) {
  s.Info.err = jpeg_std_error(&s.Err.Base);
  s.Err.Base.error_exit = OnError;
  s.Err.Base.emit_message = OnMessage;
  if (setjmp(s.Err.Jump)) {
    // The decoder refuses dimensions beyond its own limit while it reads the header.
    s.Width = s.Info.image_width;
    s.Height = s.Info.image_height;
    jpeg_destroy_decompress(&s.Info);
    std::free(s.Row);
    s.Row = nullptr;
    return s.Err.Code ? s.Err.Code : -1;
  }
  jpeg_create_decompress(&s.Info);
  jpeg_mem_src(&s.Info, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&s.Info, TRUE);
  // Refused before the decoder allocates: for a progressive file jpeg_start_decompress already
  // makes the coefficient buffers of the whole declared size.
  if (qint64(s.Info.image_width) * s.Info.image_height > kMaxPicturePixels) {
    s.Err.Code = JERR_IMAGE_TOO_BIG;
    std::longjmp(s.Err.Jump, 1);
  }
  s.Info.mem->max_memory_to_use = kMaxJpegDecoderMemory;
  s.Info.out_color_space = grayscale ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&s.Info);
  const int width = int(s.Info.output_width);
  const int height = int(s.Info.output_height);
  const int channels = s.Info.output_components;
  out = QImage(width, height, QImage::Format_RGB32);
  s.Row = static_cast<JSAMPLE*>(std::malloc(size_t(width) * size_t(channels)));
  if (out.isNull() || !s.Row) {
    s.Err.Code = JERR_OUT_OF_MEMORY;
    std::longjmp(s.Err.Jump, 1);
  }
  while (s.Info.output_scanline < s.Info.output_height) {
    const int y = int(s.Info.output_scanline);
    JSAMPROW rows[1] = {s.Row};
    jpeg_read_scanlines(&s.Info, rows, 1);
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const JSAMPLE* p = s.Row + x * channels;
      line[x] = channels == 1 ? qRgb(p[0], p[0], p[0]) : qRgb(p[0], p[1], p[2]);
    }
  }
  jpeg_finish_decompress(&s.Info);
  jpeg_destroy_decompress(&s.Info);
  std::free(s.Row);
  s.Row = nullptr;
  return 0;
}

struct EncodeState {
  jpeg_compress_struct Info;
  ErrorManager Err;
  JSAMPLE* Row = nullptr;
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
};

int EncodeInto(EncodeState& s, const QImage& image, int quality, bool grayscale, bool progressive) {
  s.Info.err = jpeg_std_error(&s.Err.Base);
  s.Err.Base.error_exit = OnError;
  if (setjmp(s.Err.Jump)) {
    jpeg_destroy_compress(&s.Info);
    std::free(s.Row);
    s.Row = nullptr;
    return s.Err.Code ? s.Err.Code : -1;
  }
  jpeg_create_compress(&s.Info);
  jpeg_mem_dest(&s.Info, &s.Buffer, &s.Size);
  s.Info.image_width = JDIMENSION(image.width());
  s.Info.image_height = JDIMENSION(image.height());
  s.Info.input_components = 3;
  s.Info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&s.Info);
  if (grayscale) jpeg_set_colorspace(&s.Info, JCS_GRAYSCALE);
  jpeg_set_quality(&s.Info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&s.Info);
  s.Row = static_cast<JSAMPLE*>(std::malloc(size_t(image.width()) * 3));
  if (!s.Row) {
    s.Err.Code = JERR_OUT_OF_MEMORY;
    std::longjmp(s.Err.Jump, 1);
  }
  jpeg_start_compress(&s.Info, TRUE);
  while (s.Info.next_scanline < s.Info.image_height) {
    const QRgb* line =
        reinterpret_cast<const QRgb*>(image.constScanLine(int(s.Info.next_scanline)));
    for (int x = 0; x < image.width(); ++x) {
      s.Row[3 * x] = JSAMPLE(qRed(line[x]));
      s.Row[3 * x + 1] = JSAMPLE(qGreen(line[x]));
      s.Row[3 * x + 2] = JSAMPLE(qBlue(line[x]));
    }
    JSAMPROW rows[1] = {s.Row};
    jpeg_write_scanlines(&s.Info, rows, 1);
  }
  jpeg_finish_compress(&s.Info);
  jpeg_destroy_compress(&s.Info);
  std::free(s.Row);
  s.Row = nullptr;
  return 0;
}

}  // namespace

QImage DecodeJpeg(const QByteArray& bytes, bool grayscale) {
  if (bytes.size() < 4) Fail(JERR_INPUT_EMPTY);
  DecodeState state{};
  QImage image;
  const int code = DecodeInto(state, bytes, grayscale, image);
  if (code != 0) Fail(code, state.Width, state.Height);
  return image;
}

QByteArray EncodeJpeg(const QImage& image, int quality, bool grayscale, bool progressive) {
  if (image.isNull()) return QByteArray();
  const QImage rgb =
      image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
          ? image
          : image.convertToFormat(QImage::Format_RGB32);
  EncodeState state{};
  const int code = EncodeInto(state, rgb, quality, grayscale, progressive);
  QByteArray out;
  if (code == 0 && state.Buffer)
    out = QByteArray(reinterpret_cast<const char*>(state.Buffer), qsizetype(state.Size));
  std::free(state.Buffer);
  if (code != 0) Fail(code);
  return out;
}

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

bool TJPEGImage::Empty() const { return data_.isEmpty() && image_.isNull(); }

int TJPEGImage::Width() const { return width_; }
int TJPEGImage::Height() const { return height_; }

void TJPEGImage::SetCompressionQuality(int quality) { quality_ = std::clamp(quality, 1, 100); }

void TJPEGImage::SetGrayscale(bool value) {
  if (grayscale_ == value) return;
  grayscale_ = value;
  if (!data_.isEmpty()) image_ = QImage();  // decoded again in the new form
  Changed();
}

void TJPEGImage::Decode() const {
  if (image_.isNull() && !data_.isEmpty()) image_ = DecodeJpeg(data_, grayscale_);
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& dest) const {
  Decode();
  if (!image_.isNull())
    canvas.DrawImage(dest, image_, TRect(0, 0, image_.width(), image_.height()));
}

void TJPEGImage::LoadFromBytes(const QByteArray& bytes) {
  QImage image = DecodeJpeg(bytes, grayscale_);
  data_ = bytes;
  image_ = image;
  width_ = image.width();
  height_ = image.height();
  Changed();
}

QByteArray TJPEGImage::SaveToBytes() const {
  if (!data_.isEmpty() || image_.isNull()) return data_;
  return EncodeJpeg(image_, quality_, grayscale_, progressive_);
}

QImage TJPEGImage::ToImage() const {
  Decode();
  return image_;
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
  auto copy = std::make_unique<TJPEGImage>();
  copy->Assign(*this);
  return copy;
}

void TJPEGImage::Assign(const TGraphic& source) {
  if (&source == this) return;
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&source)) {
    data_ = jpeg->data_;
    image_ = jpeg->image_;
    width_ = jpeg->width_;
    height_ = jpeg->height_;
    quality_ = jpeg->quality_;
    grayscale_ = jpeg->grayscale_;
    progressive_ = jpeg->progressive_;
  } else {
    QImage pixels;
    if (!source.Empty()) {
      pixels = QImage(source.Width(), source.Height(), QImage::Format_RGB32);
      pixels.fill(Qt::white);
      TImageCanvas canvas(&pixels);
      source.Draw(canvas, TRect(0, 0, source.Width(), source.Height()));
    }
    data_.clear();
    image_ = pixels;
    width_ = pixels.width();
    height_ = pixels.height();
  }
  Changed();
}

void TJPEGImage::Compress() {
  Decode();
  if (image_.isNull()) return;
  data_ = EncodeJpeg(image_, quality_, grayscale_, progressive_);
  image_ = QImage();
  Changed();
}

}  // namespace quarnel
