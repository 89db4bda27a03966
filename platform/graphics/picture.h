#pragma once
// TPicture: holds one graphic of any registered class. Files choose the class by extension
// through the process-wide format list, which starts with the built-in classes (jpg, jpeg,
// bmp, ico, emf, wmf) and which other modules extend at start-up (the utility library adds
// "gif"); the clipboard formats have a list of their own.
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/graphics/graphic.h"

namespace quarnel {

class TBitmap;

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

struct TFileFormat {
  QString Extension;  // lower case, without the point
  QString Description;
  const TClassInfo* GraphicClass = nullptr;
  TGraphicFactory Create;
};

class TPicture : public TObject {
  QUARNEL_OBJECT(TPicture, TObject)

 public:
  TPicture();
  ~TPicture() override;

  // The graphic, nullptr when the picture is empty. The picture owns it.
  TGraphic* Graphic() const { return graphic_.get(); }
  void SetGraphic(std::unique_ptr<TGraphic> graphic);
  // The graphic as a bitmap; another graphic is replaced by an empty bitmap first.
  TBitmap& Bitmap();
  bool Empty() const { return !graphic_ || graphic_->Empty(); }
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

  // Copies the other picture's graphic (nothing when it is empty).
  void Assign(const TPicture& source);
  void Assign(const TGraphic* source);
  // EInvalidGraphic "Рисунки с расширением .xyz не читаются; …" for an unregistered extension;
  // a failed load leaves the picture as it was.
  void LoadFromFile(const QString& fileName);
  // Writes the graphic's file form; an empty picture writes nothing.
  void SaveToFile(const QString& fileName) const;

  std::function<void()> OnChange;

  // The format list. A later registration of an extension replaces the earlier one and goes
  // to the front of the list.
  static void RegisterFileFormat(const QString& extension, const QString& description,
                                 const TClassInfo& graphicClass, TGraphicFactory create);
  static void UnregisterFileFormat(const QString& extension);
  static std::vector<TFileFormat> FileFormats();
  // A new empty graphic for the extension (with or without the point); nullptr when unknown.
  static std::unique_ptr<TGraphic> CreateGraphicForExtension(const QString& extension);
  // The classic open-dialog filter: "All (*.jpg;...)|*.jpg;...|JPEG Image File (*.jpg)|*.jpg|..."
  // for the formats whose class is graphicClass or derives from it.
  static QString GraphicFilter(const TClassInfo& graphicClass);
  // The first registered extension of a graphic class ("bmp" for TBitmap).
  static QString GraphicExtension(const TClassInfo& graphicClass);

  static void RegisterClipboardFormat(const QString& format, TGraphicFactory create);
  static void UnregisterClipboardFormat(const QString& format);
  static std::unique_ptr<TGraphic> CreateGraphicForClipboardFormat(const QString& format);
  static QStringList ClipboardFormats();

 private:
  void Changed();
  void Attach();
  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace quarnel
