#pragma once
// TOleContainer: the stand-in for the platform's OLE container control. Objects cannot be
// inserted, run or edited here (no object servers exist), so the container keeps an object as
// the opaque block it was stored in (signature, draw aspect, size and the compound document)
// and writes it back unchanged. It draws the object's cached presentation, read from the
// presentation streams of the compound document (a DIB, a metafile or an enhanced metafile).
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

namespace quarnel {

class TCanvas;
class TGraphic;
class TStream;
struct TRect;

class TOleContainer final {
 public:
  TOleContainer();
  ~TOleContainer();

  bool HasObject() const { return !storage_.isEmpty(); }
  void DestroyObject();
  // The block: "BDOC", the draw aspect (int32), the storage size n (int32) and n bytes of
  // storage. Another signature raises EReadError "Invalid stream format"; a size beyond the
  // stream raises EReadError; in both cases the container is left empty and the reader stands
  // at the block's start.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  // Copies the object of another container (through its block).
  void Assign(const TOleContainer& source);

  qint32 DrawAspect() const { return aspect_; }
  const QByteArray& Storage() const { return storage_; }
  // The cached presentation of the object, or nullptr when the storage holds none that can be
  // drawn.
  const TGraphic* Presentation() const;
  // The object's class name (its programmatic identifier) from the storage's "\1CompObj"
  // stream; empty when the storage names none.
  QString ClassName() const;
  // The presentation's own size in HIMETRIC units (0.01 mm); empty when there is none.
  QSize Extent() const;
  // Draws the presentation stretched into dest; false when there is none.
  bool Draw(TCanvas& canvas, const TRect& dest) const;

  // The stream names of a compound document, paths joined by "/", in storage order (for
  // tests and diagnostics). Raises EReadError when bytes are not a compound document.
  static QStringList StreamNames(const QByteArray& compoundDocument);

 private:
  qint32 aspect_ = 1;
  QByteArray storage_;
  mutable bool presentationRead_ = false;
  mutable std::unique_ptr<TGraphic> presentation_;
  mutable QSize extent_;
};

}  // namespace quarnel
