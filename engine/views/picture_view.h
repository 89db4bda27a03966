#pragma once
// TjqPictureView: a picture (bitmap, JPEG, icon or metafile) kept in the report, loaded from a
// file by a script or taken from a database blob field at build time, stretched to the frame,
// optionally keeping its aspect ratio and centred.
#include <memory>

#include "engine/model/view.h"

namespace quarnel {

class TGraphic;
class TPicture;

// Kind of the data in a blob field (BlobType; also the script constants btBMP..btWMF).
enum TjqBlobType : quint8 { btBMP = 0, btJPG = 1, btICO = 2, btWMF = 3 };

// Graphic kind byte of the stream (a different order from TjqBlobType).
enum : quint8 { gkNone = 0, gkBitmap = 1, gkMetafile = 2, gkIcon = 3, gkJPEG = 4 };

// Scripts pass pictures by handle, never by address: every live picture that scripts may see
// has a handle, and a handle that names no live picture is refused with EInvalidOperation.
int jqRegisterPictureHandle(TPicture* picture);
void jqReleasePictureHandle(int handle);
TPicture* jqPictureByHandle(int handle);

class TjqPictureView : public TjqView {
  QUARNEL_OBJECT(TjqPictureView, TjqView)

 public:
  // The picture's meaning of the view's Flags.
  enum : quint16 {
    flStretched = 0x0001,
    flCenter = 0x0002,
    flKeepAspect = 0x0004,
  };

  TjqPictureView();
  ~TjqPictureView() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  // LOADFROMFILE (expression): loads the file the expression names, or clears the picture
  // when it names no existing file.
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;
  // A graphic of the BlobType kind from the field's data; a Null field clears the picture.
  void LoadFromBlobField(TField* field) override;
  void Draw(TCanvas* canvas) override;
  // The graphic kind, BlobType and end position after the view block. A stored end position
  // outside the stream is a load error for this object.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  void FillPopupMenu(QMenu* popup) override;
  // The picture editor for the designer's last selected object.
  void ShowEditor() override;

  // The rectangle the graphic is painted into, by the flags, inside DrawArea (after BeginDraw).
  TRect TargetRect() const;

  TPicture& Picture() { return *picture_; }
  quint8 BlobType = btBMP;

 private:
  void PaintGraphic(TCanvas& canvas, const TGraphic& graphic, const TRect& target);

  std::unique_ptr<TPicture> picture_;
  int pictureHandle_ = 0;
  // Stored picture data that could not be decoded, with its kind: written back unchanged as long
  // as the picture still holds the empty graphic it was read into, so that a save loses nothing.
  QByteArray undecoded_;
  quint8 undecodedKind_ = 0;
  const TGraphic* undecodedGraphic_ = nullptr;
};

}  // namespace quarnel
