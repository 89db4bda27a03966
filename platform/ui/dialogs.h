#pragma once
// The standard dialog components that forms hold (OpenDialog1.Execute()): each keeps its
// settings between uses and asks through the UI service.
#include "platform/rtl/component.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

// Options of the directory dialog. sdAllowCreate lets the user type the name of a folder that
// does not exist; sdPerformCreate then creates it on OK, after a question with sdPrompt.
enum TSelectDirOpt : quint8 { sdAllowCreate = 0x1, sdPerformCreate = 0x2, sdPrompt = 0x4 };
using TSelectDirOpts = quint8;

// The directory dialog, starting at directory; true when the user confirmed, directory then
// holding the choice. A folder that cannot be created raises EInOutError.
bool SelectDirectory(QString& directory, TSelectDirOpts options, int helpContext = 0);

class TOpenDialog : public TComponent {
  QUARNEL_OBJECT(TOpenDialog, TComponent)

 public:
  explicit TOpenDialog(TComponent* owner = nullptr) : TComponent(owner) {}

  // True when the user chose a file; FileName, Files and FilterIndex then hold the choice.
  virtual bool Execute();

  QString Title;
  QString Filter;
  int FilterIndex = 1;
  QString InitialDir;
  QString FileName;
  QString DefaultExt;
  TOpenOptions Options = ofHideReadOnly;
  QStringList Files;

 protected:
  TFileDialogRequest Request() const;
  void Take(const TFileDialogRequest& request);
};

class TSaveDialog : public TOpenDialog {
  QUARNEL_OBJECT(TSaveDialog, TOpenDialog)

 public:
  explicit TSaveDialog(TComponent* owner = nullptr) : TOpenDialog(owner) {}
  bool Execute() override;
};

class TFontDialog : public TComponent {
  QUARNEL_OBJECT(TFontDialog, TComponent)

 public:
  explicit TFontDialog(TComponent* owner = nullptr) : TComponent(owner) {}
  bool Execute() { return UiService().FontDialog(Font); }

  TFontData Font;
};

class TColorDialog : public TComponent {
  QUARNEL_OBJECT(TColorDialog, TComponent)

 public:
  explicit TColorDialog(TComponent* owner = nullptr) : TComponent(owner) {}
  bool Execute() { return UiService().ColorDialog(Color, FullOpen); }

  TColor Color = clBlack;
  bool FullOpen = false;
};

}  // namespace quarnel
