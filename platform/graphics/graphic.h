#pragma once
// TGraphic: base of the picture classes (bitmap, icon, JPEG, metafile and the GIF picture of
// the utility library). Every graphic keeps the bytes it was loaded from and writes them back
// unchanged until its picture is changed.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "platform/graphics/rect.h"
#include "platform/rtl/object.h"

namespace quarnel {

class TCanvas;
class TStream;

enum TProgressStage : quint8 { psStarting, psRunning, psEnding };

// Progress of a long load or save: the percentage done and, when ending by a failure, its text.
using TProgressEvent =
    std::function<void(TObject* sender, TProgressStage stage, int percent, const QString& message)>;

class TGraphic : public TObject {
  QUARNEL_OBJECT(TGraphic, TObject)

 public:
  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Graphics whose size follows their data refuse with EInvalidGraphicOperation.
  virtual void SetWidth(int width);
  virtual void SetHeight(int height);

  // Paints the graphic stretched into dest (canvas.StretchDraw calls this).
  virtual void Draw(TCanvas& canvas, const TRect& dest) const = 0;

  // Replaces the content by a file image in bytes. Bad data raises EInvalidGraphic and leaves
  // the graphic as it was.
  virtual void LoadFromBytes(const QByteArray& bytes) = 0;
  // The file image: the loaded bytes while unchanged, else freshly encoded.
  virtual QByteArray SaveToBytes() const = 0;
  // Reads from the stream's position to its end.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  void LoadFromFile(const QString& fileName);
  void SaveToFile(const QString& fileName) const;

  // The picture as pixels at its own size (ARGB32; transparent where nothing is painted).
  virtual QImage ToImage() const;
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
  // Copies a graphic of the same class; other classes raise EConvertError
  // "Cannot assign a <source class> to a <this class>" unless a subclass converts them.
  virtual void Assign(const TGraphic& source);
  // Lets a graphic put itself into a destination that does not know its class (Assign asks
  // the source before failing or drawing). False when the source has no rule for dest.
  virtual bool AssignTo(TGraphic& dest) const;

  virtual bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool value);

  std::function<void()> OnChange;
  TProgressEvent OnProgress;

 protected:
  void Changed();
  void Progress(TProgressStage stage, int percent, const QString& message = QString());
  [[noreturn]] void AssignError(const TGraphic& source) const;

 private:
  bool transparent_ = false;
};

}  // namespace quarnel
