#pragma once
// TjqView: the base of every object placed on a design page (memo, picture, band, sub-report,
// line, add-in objects, dialog controls and data components). It holds what they all share,
// the virtual protocol through which the engine, the designer, prepared pages and exports work
// with any object, and the common record of report forms and prepared pages.
#include <QHash>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

#include "engine/model/engine_types.h"
#include "engine/model/jq_object.h"
#include "platform/graphics/color.h"
#include "platform/graphics/rect.h"
#include "platform/graphics/region.h"
#include "platform/rtl/strings.h"

class QMenu;

namespace quarnel {

class TCanvas;
class TDataSet;
class TField;
class TStream;
class TjqBand;
class TjqPage;

class TjqView : public TjqObject {
  QUARNEL_OBJECT(TjqView, TjqObject)

 public:
  // The registry creates any registered class through its default constructor.
  TjqView();
  ~TjqView() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  // Inherited first; then the MEMO list methods; then HIDE and SHOW.
  void DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                const Variant& arg3, Variant& answer) override;
  void DefineProperties() override;

  virtual void DrawBackground();
  virtual void DrawFrame();
  // Subclasses load pictures, rich text or the like from a blob field.
  virtual void LoadFromBlobField(TField* field);
  // Called with each object printed while this view watches the page.
  virtual void WatchView(TjqView* view);
  // Called for every object once a whole report form has been read.
  virtual void AfterLoad();
  // Applies scale and offset; EndDraw puts the saved geometry back.
  virtual void BeginDraw();
  virtual void EndDraw();
  // Every visible class implements it, starting with PrepareDraw.
  virtual void Draw(TCanvas* canvas) = 0;
  // Draw for the places that must go on after a failing object: when the view's drawing raises,
  // its geometry and the canvas's clip are put back, its frame is drawn with the error mark (a
  // red outline crossed from corner to corner) and the message is returned; nothing when it drew.
  std::optional<QString> DrawOrMark(TCanvas* canvas);
  // Writes the view into the prepared page being built.
  virtual void StreamOut(TStream& stream);
  // Hands the view to the current export filter through the report.
  virtual void ExportData();
  // The common record; subclasses read and write their own data after it.
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream);
  // Writes the start of the object's element of the successor XML form.
  virtual void WriteXMLElement(TStream& stream);
  // Called by the designer after it changed the object's size.
  virtual void Resized();
  // Adds the "stretched" item to the designer's object menu.
  virtual void FillPopupMenu(QMenu* popup);
  // The area of the view and its frame; grow10 widens it by 10 pixels on each side.
  virtual TRegion GetClipRgn(bool grow10);
  // Subclasses open their editor dialog.
  virtual void ShowEditor();

  // Copies Name, TypeCode and the selection mark, then everything else through a memory stream
  // at stream version 25; both views end with PreparedMode 0.
  void Assign(TjqView& source);
  // NameStem followed by the first number from 1 that no other object of the current report
  // (and, for a dialog control, no component of the hidden dialog form) uses.
  void CreateUniqueName();
  void SetBounds(int left, int top, int width, int height);
  // First step of every Draw: stores the canvas, makes this view current, applies BandAlign.
  void PrepareDraw(TCanvas* canvas);
  // Replaces every [..] group, left to right, by its value; inserted text is not searched again.
  void ExpandVariables(QString& text);
  // Whether text is one [..] group and nothing else; inner is then the group's text.
  bool IsLoneGroup(const QString& text, QString& inner);
  // The band view of the designer's edited page under the view's top-left corner, or nullptr.
  TjqView* FindBandUnder();

  QString NameStem = QStringLiteral("View");
  TCanvas* Canvas = nullptr;  // canvas of the current drawing
  TRect DrawArea;             // computed by BeginDraw
  TStringList ExpandedMemo;   // Memo with its [..] groups replaced; written to prepared pages
  TDataSet* BlobDataSet = nullptr;
  QString BlobFieldName;
  quint8 PreparedMode = 0;  // 1 while read from or written to a prepared page
  QString Name;
  quint8 TypeCode = otAddIn;
  quint8 StreamVersion = 0;  // of the common record last read or written (written as 2)
  quint8 SubVersion = 0;     // of the subclass's own record
  qint32 ID = 0;
  quint8 Selected = 0;
  struct {
    int Left = 0, Top = 0, Width = 0, Height = 0;
  } GroupRect;  // geometry the designer recorded for scaling a multiple selection
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  qint32 OffsetX = 0;
  qint32 OffsetY = 0;
  quint8 PrinterOutput = 0;  // 1 while drawn onto the printer
  qint32 Left = 0;
  qint32 Top = 0;
  // From Width to GapY one block without gaps: the prepared pages compare a memo's look with
  // the one they keep for it as a whole (prepared_pages.cpp asserts the block).
  qint32 Width = 0;
  qint32 Height = 0;
  quint16 Flags = flStretched;
  quint16 FrameTyp = 0;
  float FrameWidth = 1.0f;
  TColor FrameColor = clBlack;
  quint16 FrameStyle = jqpsSolid;
  quint16 Restrictions = 0;
  TColor FillColor = clTransparent;
  qint32 GapX = 2;
  qint32 GapY = 1;
  qint32 Format = 0;  // display format; the constructor sets text with 2 decimals
  QString FormatStr;
  bool Visible = true;
  QString Tag;
  TStringList Memo;
  TStringList Script;
  quint8 BandAlign = baNone;
  TjqBand* OwnerBand = nullptr;  // set by the page building loop
  TjqPage* OwnerPage = nullptr;

  // The stored form of a frame width: whole pixels up to 10, thousandths above.
  static qint32 FrameWidthToStored(float frameWidth);
  static float StoredToFrameWidth(qint32 stored);

 protected:
  bool Designing() const;
  // Runs Script through the engine's interpreter (subclasses with their own StreamOut).
  void RunViewScript();

 private:
  void ApplyBandAlign();
  void DrawErrorMark(TCanvas* canvas);
  TjqPage* LayoutPage() const;

  // Geometry saved by BeginDraw and the scaled right and bottom edges it computed.
  struct {
    qint32 Left = 0, Top = 0, Width = 0, Height = 0, GapX = 0, GapY = 0;
    float FrameWidth = 0;
  } saved_;
  int drawRight_ = 0;
  int drawBottom_ = 0;

  // Texts given to ExpandVariables, split into literals and [..] groups once per text; the few
  // texts a view expands are kept while they stay the same.
  struct ExpansionPieces;
  std::shared_ptr<const ExpansionPieces> Pieces(const QString& text);
  std::vector<std::shared_ptr<const ExpansionPieces>> expansions_;
};

// The names of the current report's objects, indexed once so that many objects can be named,
// or their names tested, in time linear in their number and the report's: a name is found in
// constant time, and the numbers of a stem are tried on from the last one found taken. Names
// given or added here count as taken; renaming or removing objects meanwhile is not seen.
class TjqObjectNames final {
 public:
  // skip: an object of the report whose present name does not count (it is being renamed).
  explicit TjqObjectNames(const TjqView* skip = nullptr);
  bool Taken(const QString& name) const;
  void Add(const QString& name);
  // Names view as CreateUniqueName does and records the name.
  void Name(TjqView& view);

 private:
  QSet<QString> used_;           // case-folded names
  QHash<QString, qint64> next_;  // case-folded stem: the first number not known to be taken
};

}  // namespace quarnel
