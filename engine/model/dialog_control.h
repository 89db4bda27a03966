#pragma once
// Bases of the objects on dialog pages: TjqControl wraps one visible Qt control (painted into the
// design page through a bitmap, placed on the page's window when a build shows the page);
// TjqNonVisualControl wraps one non-visual component (database, table, query) and shows as a
// 28 x 28 icon. The dialog-control and data-access libraries derive from them and register their
// classes with jqRegisterControl.
#include <QPointer>
#include <memory>

#include "engine/model/view.h"

class QWidget;

namespace quarnel {

class TBitmap;
class TComponent;
class TjqVariables;

class TjqControl : public TjqView {
  QUARNEL_OBJECT(TjqControl, TjqView)

 public:
  // Type code 10, button-face fill, no frame lines.
  TjqControl();
  ~TjqControl() override;

  // The view's, then VISIBLE also shows or hides the platform control.
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  void DefineProperties() override;
  // PrepareDraw; the control takes the view's size; BeginDraw; PaintDesignControl; EndDraw.
  void Draw(TCanvas* canvas) override;
  // No "stretched" item for controls.
  void FillPopupMenu(QMenu* popup) override;
  // Renders the platform control into a bitmap drawn at the view's place.
  virtual void PaintDesignControl();

  // Makes form the control's parent and gives it the view's bounds (dialog page shown in a
  // build).
  void PlaceControl(QWidget* form);
  // The parent a subclass gives the platform control it makes: a hidden window of this control
  // alone (a child of jqDialogForm), where the control rests while no page window shows it.
  // Drawing a control and taking it into or out of a window each cost time in proportion to
  // the widgets of the window it is in, so a page of thousands of controls must not keep them
  // all in one. Made on first use; freed with the view.
  QWidget* ControlPocket();
  // The platform control rests in its pocket.
  bool Parked() const;
  // The dialog page of a build is about to show the control. Nothing by default.
  virtual void BeforePageShown() {}
  // The dialog page of a build is about to close with a result other than Cancel. A control
  // whose input cannot be used takes the focus back and raises EConvertError with the user's
  // message; the page then stays open. EAbort keeps the page open without a word, for input
  // the user was told of already. Nothing by default.
  virtual void CheckInput() {}

  // The wrapped control. The subclass creates it (no owner, parent ControlPocket()) and frees
  // it.
  QWidget* PlatformControl = nullptr;

 private:
  QPointer<QWidget> pocket_;
};

class TjqNonVisualControl : public TjqControl {
  QUARNEL_OBJECT(TjqNonVisualControl, TjqControl)

 public:
  // 28 x 28 with the icon "JQ_NONVISUALCOMPONENT"; subclasses load their own icon.
  TjqNonVisualControl();
  ~TjqNonVisualControl() override;

  // The control's, then NAME also renames the wrapped component.
  void SetPropValue(const QString& propertyName, const Variant& value) override;
  void DefineProperties() override;
  // Always 28 x 28.
  void Draw(TCanvas* canvas) override;
  // The view's element start, then the one attribute Propdata: the hexadecimal text of the
  // component-stream block that WritePropdata fills.
  void WriteXMLElement(TStream& stream) override;
  // The properties of the Propdata block: pLeft and pTop here; subclasses append theirs.
  virtual void WritePropdata(TStream& props);
  // While a load replaces the report, the replaced object gives up the names its component
  // holds outside the form (a database name in its session), so that the loaded copy can take
  // them; a failed load gives them back. reload: the load brings the report's own copy back (after
  // a build or a page edit), whose objects may take over what these hold as it is, an open
  // connection included. Nothing by default.
  virtual void SetAside(bool aside, bool reload) {
    Q_UNUSED(aside);
    Q_UNUSED(reload);
  }
  // A raised edge around DrawArea, the icon 2 pixels inside.
  void PaintDesignControl() override;

  static constexpr int IconSize = 28;

  std::unique_ptr<TBitmap> IconBitmap;
  TComponent* WrappedComponent = nullptr;  // set by the subclass
  // Values read from the stream that the subclass applies once the whole form is loaded.
  std::unique_ptr<TjqVariables> FixupList;
};

// Pieces of the component-stream format of the Propdata block.
void jqWriteComponentPropName(TStream& stream, const QString& name);
void jqWriteComponentInteger(TStream& stream, qint32 value);
void jqWriteComponentString(TStream& stream, const QString& value);
void jqWriteComponentIdent(TStream& stream, const QString& ident);
// Collections: the start marker, then per item jqBeginComponentItem, its properties and
// jqEndComponentList; jqEndComponentList once more closes the collection.
void jqBeginComponentCollection(TStream& stream);
void jqBeginComponentItem(TStream& stream);
void jqEndComponentList(TStream& stream);

// The engine's icon of non-visual components (resource "JQ_NONVISUALCOMPONENT").
std::unique_ptr<TBitmap> jqMakeNonVisualComponentBitmap();

}  // namespace quarnel
