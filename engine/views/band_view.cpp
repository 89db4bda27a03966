#include "engine/views/band_view.h"

#include <QHash>
#include <QMenu>
#include <algorithm>

#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/link_cycle.h"
#include "engine/model/model_links.h"
#include "engine/model/stream_utils.h"
#include "engine/model/stored_bounds.h"
#include "engine/model/string_table.h"
#include "engine/model/view_support.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

bool jqShowBandTitles = true;
TjqBandViewLinks jqBandViewLinks;

namespace {

bool OneOf(int type, std::initializer_list<int> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// Band types by what they offer.
const std::initializer_list<int> kStretchedTypes = {0, 1,  2,  4,  5,  6,  7,  8,
                                                    9, 10, 11, 12, 16, 17, 18, 21};
const std::initializer_list<int> kFormNewPageTypes = {0, 1, 5, 6, 8, 9, 11, 12, 16};
const std::initializer_list<int> kPrintIfEmptyTypes = {5, 8};
const std::initializer_list<int> kBreakedTypes = {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 21};
const std::initializer_list<int> kRepeatHeaderTypes = {4, 7, 10, 16, 18};
const std::initializer_list<int> kDataTypes = {btMasterData, btDetailData, btSubDetailData};

// The successor form's element of a band type; empty for types that write none.
QString XmlElementName(int type) {
  switch (type) {
    case 0:
      return QStringLiteral("TjqxReportTitle");
    case 1:
      return QStringLiteral("TjqxReportSummary");
    case 2:
      return QStringLiteral("TjqxPageHeader");
    case 3:
      return QStringLiteral("TjqxPageFooter");
    case 4:
    case 7:
    case 10:
      return QStringLiteral("TjqxHeader");
    case 5:
      return QStringLiteral("TjqxMasterData");
    case 6:
    case 9:
    case 12:
      return QStringLiteral("TjqxFooter");
    case 8:
      return QStringLiteral("TjqxDetailData");
    case 11:
      return QStringLiteral("TjqxSubDetailData");
    case 13:
      return QStringLiteral("TjqxOverlay");
    case 14:
      return QStringLiteral("TjqxColumnHeader");
    case 15:
      return QStringLiteral("TjqxColumnFooter");
    case 16:
      return QStringLiteral("TjqxGroupHeader");
    case 17:
      return QStringLiteral("TjqxGroupFooter");
    case 21:
      return QStringLiteral("TjqxChild");
    default:
      return QString();
  }
}

QString BandName(int type) {
  return type >= 0 && type < jqBandTypeCount ? jqBandNames[size_t(type)] : QString();
}

// The page a band view is drawn on: the designer's edited page, else the page it lies on.
TjqPage* DrawPage(const TjqView& view) {
  if (jqDocMode == 0 && jqCurrentDesigner && jqCurrentDesigner->EditedPage)
    return jqCurrentDesigner->EditedPage;
  return view.OwnerPage;
}

void Line(TCanvas& c, TColor color, int x1, int y1, int x2, int y2) {
  c.Pen().SetColor(color);
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

}  // namespace

QStringList jqChildBandCycle(const std::vector<TjqView*>& objects, const TjqView* from,
                             const TjqBandNameOf& nameOf, const TjqBandNameOf& childOf) {
  const auto nameOfView = [&](const TjqView* v) { return nameOf ? nameOf(v) : v->Name; };
  QHash<QString, int> firstNamed;
  firstNamed.reserve(int(objects.size()));
  for (int i = 0; i < int(objects.size()); ++i) {
    const QString key = AnsiUpperCase(nameOfView(objects[size_t(i)]));
    if (!firstNamed.contains(key)) firstNamed.insert(key, i);
  }
  std::vector<std::vector<int>> links(objects.size());
  int start = -1;
  for (int i = 0; i < int(objects.size()); ++i) {
    const TjqView* v = objects[size_t(i)];
    if (v == from) start = i;
    const auto* band = dynamic_cast<const TjqBandView*>(v);
    if (!band) continue;
    const QString child = childOf ? childOf(band) : band->ChildBand;
    if (child.isEmpty()) continue;
    const auto found = firstNamed.constFind(AnsiUpperCase(child));
    if (found != firstNamed.constEnd() &&
        dynamic_cast<const TjqBandView*>(objects[size_t(found.value())]))
      links[size_t(i)].push_back(found.value());
  }
  if (from && start < 0) return {};
  QStringList names;
  for (int i : jqFindLinkCycle(links, start)) names << nameOfView(objects[size_t(i)]);
  return names;
}

TjqBandView::TjqBandView() {
  TypeCode = otBand;
  NameStem = QStringLiteral("Band");
  Flags = flOnFirstPage | flOnLastPage;
}

TjqBandView::~TjqBandView() = default;

bool TjqBandView::IsCrossBand() const {
  const int type = GetBandType();
  return type >= btCrossHeader && type <= btCrossFooter;
}

bool TjqBandView::Building() const { return jqDocMode == 1 && Band != nullptr; }

QStringList TjqBandView::BandNamesOnPage(std::initializer_list<int> types) const {
  QStringList names;
  TjqPage* page = jqCurrentDesigner ? jqCurrentDesigner->EditedPage : nullptr;
  if (!page || !jqModelLinks.PageObjects) return names;
  for (TjqView* v : jqModelLinks.PageObjects(page)) {
    const auto* band = dynamic_cast<const TjqBandView*>(v);
    if (band && band != this && OneOf(band->GetBandType(), types)) names << band->Name;
  }
  return names;
}

QStringList TjqBandView::ChildBandChoices() const {
  QStringList names = BandNamesOnPage({btChild});
  TjqPage* page = jqCurrentDesigner ? jqCurrentDesigner->EditedPage : nullptr;
  if (names.isEmpty() || !page) return names;
  // A child that leads back to this band would be shown for ever: it is not offered.
  const std::vector<TjqView*> objects = jqModelLinks.PageObjects(page);
  QStringList offered;
  for (const QString& name : names) {
    const auto childOf = [&](const TjqView* v) {
      return v == this ? name : static_cast<const TjqBandView*>(v)->ChildBand;
    };
    if (jqChildBandCycle(objects, this, {}, childOf).isEmpty()) offered << name;
  }
  return offered;
}

void TjqBandView::DefineProperties() {
  TjqView::DefineProperties();
  // While a build runs the band answers its geometry from the run-time band: no inherited
  // getter may answer for it.
  ClearGetters();
  const int t = GetBandType();
  if (t != btPageFooter) {
    AddEnumProperty(QStringLiteral("ChildBand"), ChildBandChoices().join(u';'), {Variant::Null()});
    AddProperty(QStringLiteral("PrintChildIfInvisible"), pkBoolean);
  }
  if (OneOf(t, kStretchedTypes)) AddProperty(QStringLiteral("Stretched"), pkBoolean);
  if (OneOf(t, kFormNewPageTypes)) AddProperty(QStringLiteral("FormNewPage"), pkBoolean);
  if (OneOf(t, kPrintIfEmptyTypes)) AddProperty(QStringLiteral("PrintIfSubsetEmpty"), pkBoolean);
  if (OneOf(t, kBreakedTypes)) AddProperty(QStringLiteral("Breaked"), pkBoolean);
  if (t == btPageHeader || t == btPageFooter) AddProperty(QStringLiteral("OnFirstPage"), pkBoolean);
  if (t == btPageFooter) AddProperty(QStringLiteral("OnLastPage"), pkBoolean);
  if (OneOf(t, kRepeatHeaderTypes)) AddProperty(QStringLiteral("RepeatHeader"), pkBoolean);
  if (t == btCrossData)
    AddProperty(QStringLiteral("DataSource"), pkEditor, jqCrossDataSourceEditor);
  if (OneOf(t, kDataTypes)) {
    AddProperty(QStringLiteral("Columns"), pkInteger);
    AddProperty(QStringLiteral("ColumnWidth"), pkPixels);
    AddProperty(QStringLiteral("ColumnGap"), pkPixels);
    AddProperty(QStringLiteral("DataSource"), pkEditor, jqDataSourceEditor);
  }
  if (t == btGroupHeader) {
    AddProperty(QStringLiteral("Condition"), pkText);
    AddEnumProperty(QStringLiteral("Master"), BandNamesOnPage(kDataTypes).join(u';'),
                    {Variant::Null()});
  }
  AddProperty(QStringLiteral("EOF"), 0);
  // The inspector lists the band's script editor under the name of the event it serves.
  if (TjqPropRec* memo = FindPropRec(QStringLiteral("Memo")))
    memo->PropertyName = QStringLiteral("OnBeforePrint");
}

void TjqBandView::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqView::SetPropValue(propertyName, value);
  const QString name = AnsiUpperCase(propertyName);
  const bool building = Building();
  const TjqBandViewLinks& links = jqBandViewLinks;
  auto flag = [&](quint16 bit) {
    Flags = value.AsBoolean() ? quint16(Flags | bit) : quint16(Flags & ~bit);
  };
  if (name == u"CHILDBAND") {
    ChildBand = value.AsString();
    if (building && links.SetChild) {
      TjqBand* child = nullptr;
      if (jqCurPage && jqModelLinks.PageObjects) {
        for (TjqView* v : jqModelLinks.PageObjects(jqCurPage)) {
          auto* band = dynamic_cast<TjqBandView*>(v);
          if (band && AnsiSameText(band->Name, ChildBand)) {
            child = band->Band;
            break;
          }
        }
      }
      links.SetChild(Band, child);
    }
  } else if (name == u"MASTER") {
    Master = value.AsString();
  } else if (name == u"FORMNEWPAGE") {
    flag(flFormNewPage);
  } else if (name == u"PRINTIFSUBSETEMPTY") {
    flag(flPrintIfSubsetEmpty);
  } else if (name == u"BREAKED") {
    flag(flBreaked);
    if (building && links.SetBreaked) links.SetBreaked(Band, value.AsBoolean());
  } else if (name == u"ONFIRSTPAGE") {
    flag(flOnFirstPage);
  } else if (name == u"ONLASTPAGE") {
    flag(flOnLastPage);
  } else if (name == u"REPEATHEADER") {
    flag(flRepeatHeader);
  } else if (name == u"PRINTCHILDIFINVISIBLE") {
    flag(flPrintChildIfInvisible);
  } else if (name == u"CONDITION") {
    FormatStr = value.AsString();
    if (building && links.SetCondition) links.SetCondition(Band, FormatStr);
  } else if (name == u"COLUMNS") {
    Columns = value.AsInteger();
  } else if (name == u"COLUMNGAP") {
    ColumnGap = value.AsInteger();
  } else if (name == u"COLUMNWIDTH") {
    ColumnWidth = value.AsInteger();
  } else if (name == u"NEWCOLUMNAFTER") {
    NewColumnAfter = value.AsInteger();
  } else if (building) {
    if (name == u"LEFT" || name == u"TOP" || name == u"WIDTH" || name == u"HEIGHT" ||
        name == u"VISIBLE") {
      if (links.SetGeometry) links.SetGeometry(Band, name, value);
    } else if (name == u"DATASOURCE") {
      if (links.SetDataSource) links.SetDataSource(Band, value.AsString());
    }
  }
}

Variant TjqBandView::GetPropValue(const QString& propertyName) {
  const QString name = AnsiUpperCase(propertyName);
  const bool building = Building();
  const TjqBandViewLinks& links = jqBandViewLinks;
  if (building && links.GetGeometry &&
      (name == u"LEFT" || name == u"TOP" || name == u"WIDTH" || name == u"HEIGHT" ||
       name == u"VISIBLE"))
    return links.GetGeometry(Band, name);
  Variant result = TjqView::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  if (name == u"CHILDBAND") return ChildBand;
  if (name == u"MASTER") return Master;
  if (name == u"EOF") {
    TjqDataset* data = Band && links.DataSet ? links.DataSet(Band) : nullptr;
    return data ? data->Eof() : true;
  }
  if (name == u"BREAKED" && building && links.Breaked) return links.Breaked(Band);
  const struct {
    const char16_t* name;
    quint16 bit;
  } flags[] = {{u"FORMNEWPAGE", flFormNewPage},
               {u"PRINTIFSUBSETEMPTY", flPrintIfSubsetEmpty},
               {u"BREAKED", flBreaked},
               {u"ONFIRSTPAGE", flOnFirstPage},
               {u"ONLASTPAGE", flOnLastPage},
               {u"REPEATHEADER", flRepeatHeader},
               {u"PRINTCHILDIFINVISIBLE", flPrintChildIfInvisible}};
  for (const auto& f : flags)
    if (name == f.name) return (Flags & f.bit) != 0;
  if (name == u"CONDITION") return FormatStr;
  if (name == u"COLUMNS") return Columns;
  if (name == u"COLUMNGAP") return ColumnGap;
  if (name == u"NEWCOLUMNAFTER") return NewColumnAfter;
  if (name == u"COLUMNWIDTH") return ColumnWidth;
  return result;
}

void TjqBandView::DoMethod(const QString& callName, const Variant& arg1, const Variant& arg2,
                           const Variant& arg3, Variant& answer) {
  TjqView::DoMethod(callName, arg1, arg2, arg3, answer);
  TjqDataset* data = Band && jqBandViewLinks.DataSet ? jqBandViewLinks.DataSet(Band) : nullptr;
  if (!data) return;
  if (callName == u"NEXT")
    data->Next();
  else if (callName == u"PRIOR")
    data->Prior();
  else if (callName == u"FIRST")
    data->First();
}

int TjqBandView::TitleWidth() const {
  TCanvas& c = jqMeasureBitmap->Canvas();
  jqSetDesignFont(c);
  c.SetTextCharacterExtra(0);
  const int w = c.TextWidth(BandName(GetBandType()));
  return w >= 92 ? w + 8 : 100;
}

TRect TjqBandView::TitleRect() const {
  const int tw = TitleWidth();
  if (IsCrossBand()) return TRect(Left - kTitleDepth, Top, Left, Top + tw);
  return TRect(Left, Top - kTitleDepth, Left + tw, Top);
}

void TjqBandView::FitToPage() {
  TjqPage* page = DrawPage(*this);
  if (!page || !jqBandViewLinks.PageSize) return;
  int pageWidth = 0, pageHeight = 0;
  jqBandViewLinks.PageSize(page, pageWidth, pageHeight);
  if (IsCrossBand()) {
    Top = 0;
    Height = pageHeight;
  } else {
    Left = 0;
    Width = pageWidth;
  }
}

void TjqBandView::Draw(TCanvas* canvas) {
  FrameWidth = 1;
  FitToPage();
  PrepareDraw(canvas);
  BeginDraw();
  TCanvas& c = *canvas;
  c.Brush().SetBitmap(jqCheckerBitmap);
  c.FillRect(DrawArea);

  jqSetDesignFont(c);
  c.SetTextCharacterExtra(0);
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(1);
  c.Pen().SetColor(clBtnFace);
  c.Brush().SetStyle(bsClear);
  const int x = Left, y = Top;
  c.Rectangle(x, y, x + Width + 1, y + Height + 1);

  if (Columns > 1) {
    int leftMargin = 0, rightMargin = 0;
    if (TjqPage* page = DrawPage(*this); page && jqModelLinks.PageLimits)
      jqModelLinks.PageLimits(page, leftMargin, rightMargin);
    c.Pen().SetStyle(psDot);
    c.Pen().SetColor(clBlack);
    // A corrupt column count must not keep the designer drawing for minutes.
    const int columns = std::min(Columns, 1000);
    for (int k = 0; k < columns; ++k) {
      const int l = leftMargin + k * (ColumnWidth + ColumnGap);
      c.Rectangle(l, y, l + ColumnWidth, y + Height);
    }
    c.Pen().SetStyle(psSolid);
  }

  const QString name = BandName(GetBandType());
  c.SetBkMode(TRANSPARENT);
  if (jqShowBandTitles) {
    const TRect tab = TitleRect();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(tab);
    c.Pen().SetWidth(1);
    if (IsCrossBand()) {
      Line(c, clBtnShadow, tab.Left, tab.Bottom - 2, tab.Right, tab.Bottom - 2);
      Line(c, clBlack, tab.Left, tab.Bottom - 1, tab.Right, tab.Bottom - 1);
      Line(c, clBtnHighlight, tab.Left, tab.Top, tab.Left, tab.Bottom);
      c.Brush().SetStyle(bsClear);
      c.SetBkMode(TRANSPARENT);
      const int nameWidth = c.TextWidth(name);
      c.Font().SetEscapement(900);
      c.TextOut(x - 15, y + 4 + nameWidth, name);
      c.Font().SetEscapement(0);
    } else {
      Line(c, clBtnShadow, tab.Right - 2, tab.Top, tab.Right - 2, tab.Bottom);
      Line(c, clBlack, tab.Right - 1, tab.Top, tab.Right - 1, tab.Bottom);
      c.Brush().SetStyle(bsClear);
      c.SetBkMode(TRANSPARENT);
      c.TextOut(x + 4, y - 17, name);
    }
  } else {
    c.Brush().SetStyle(bsClear);
    c.SetBkMode(TRANSPARENT);
    if (IsCrossBand()) {
      c.Font().SetEscapement(900);
      c.TextOut(x + 2, y + 94, name);
      c.Font().SetEscapement(0);
    } else {
      c.TextOut(x + 4, y + 2, name);
    }
  }
  EndDraw();
}

TRegion TjqBandView::GetClipRgn(bool grow10) {
  if (!jqShowBandTitles) return TjqView::GetClipRgn(grow10);
  TRect r(Left, Top, Left + Width + 1, Top + Height + 1);
  if (grow10) r = TRect(Left - 10, Top - 10, Left + Width + 10, Top + Height + 10);
  TRegion region(r);
  region.Union(TRegion(TitleRect()));
  return region;
}

void TjqBandView::LoadFromStream(TStream& stream) {
  TjqView::LoadFromStream(stream);
  if (jqStreamVersion > 23) {
    ChildBand = jqReadStringByVersion(stream);
    Columns = jqReadInteger(stream);
    ColumnWidth = jqReadInteger(stream);
    ColumnGap = jqReadInteger(stream);
    NewColumnAfter = jqReadInteger(stream);
    if (StreamVersion * 10 + SubVersion > 20) Master = jqReadStringByVersion(stream);
  }
  QStringList bounded;
  jqBoundStored(Columns, 0, jqMaxStoredColumns, "Columns", bounded);
  jqBoundCoordinate(ColumnWidth, "ColumnWidth", bounded);
  jqBoundCoordinate(ColumnGap, "ColumnGap", bounded);
  if (PreparedMode == 0) jqNoteBounded(Name, bounded);
}

void TjqBandView::SaveToStream(TStream& stream) {
  SubVersion = 1;
  TjqView::SaveToStream(stream);
  jqWriteString(stream, ChildBand);
  jqWriteInteger(stream, Columns);
  jqWriteInteger(stream, ColumnWidth);
  jqWriteInteger(stream, ColumnGap);
  jqWriteInteger(stream, NewColumnAfter);
  jqWriteString(stream, Master);
}

void TjqBandView::WriteXMLElement(TStream& stream) {
  const int type = GetBandType();
  const QString element = XmlElementName(type);
  if (element.isEmpty()) return;
  jqXMLWrite(stream, QLatin1Char('<') + element + QStringLiteral(" Name=\"") + jqStrToXML(Name) +
                         QLatin1Char('"'));
  auto attr = [&stream](const char* name, const QString& value) {
    jqWriteXMLAttr(stream, QString::fromLatin1(name), value);
  };
  auto num = [&stream](const char* name, qint64 value) {
    jqWriteXMLAttr(stream, QString::fromLatin1(name), value);
  };
  const QString yes = QStringLiteral("True"), no = QStringLiteral("False");
  num("Top", Top);
  num("Height", Height);
  num("Columns", Columns);
  num("ColumnWidth", ColumnWidth);
  num("ColumnGap", ColumnGap);
  if (!Visible) attr("Visible", no);
  if (!ChildBand.isEmpty()) attr("Child", jqStrToXML(ChildBand));
  if (Flags & flStretched) attr("Stretched", yes);
  if (Flags & flFormNewPage) attr("StartNewPage", yes);
  if (Flags & flPrintIfSubsetEmpty) attr("PrintIfDetailEmpty", yes);
  if (Flags & flBreaked) attr("AllowSplit", yes);
  if (!(Flags & flOnFirstPage)) attr("PrintOnFirstPage", no);
  if (!(Flags & flOnLastPage)) attr("PrintOnLastPage", no);
  if (Flags & flRepeatHeader) attr("ReprintOnNewPage", yes);
  if (Flags & flPrintChildIfInvisible) attr("PrintChildIfInvisible", yes);
  if (Script.Count() > 0) attr("OnBeforePrint", jqStrToXML(Name) + QStringLiteral("OnBeforePrint"));
  if (OneOf(type, kDataTypes) && !FormatStr.isEmpty()) {
    TComponent* component = nullptr;
    try {
      component = jqFindReportComponent(FormatStr);
    } catch (const Exception&) {
      component = nullptr;  // a data source that names nothing writes no data set
    }
    if (component && component->InheritsFrom(TjqDataset::StaticClassInfo()))
      attr("DataSetName", jqStrToXML(component->Name()));
  }
  if (type == btGroupHeader) attr("Condition", jqStrToXML(FormatStr));
}

void TjqBandView::FillPopupMenu(QMenu* popup) {
  if (!popup) return;
  const int t = GetBandType();
  if (t == btPageFooter)
    popup->addSeparator();
  else if (!OneOf(t, {btOverlay, btColumnHeader, btColumnFooter, btCrossData, btCrossFooter}))
    TjqView::FillPopupMenu(popup);
  if (OneOf(t, kFormNewPageTypes))
    jqAddFlagItem(popup, jqLoadStr(55194), this, flFormNewPage, TjqMenuTarget::Selection);
  if (OneOf(t, kPrintIfEmptyTypes))
    jqAddFlagItem(popup, jqLoadStr(55195), this, flPrintIfSubsetEmpty, TjqMenuTarget::Selection);
  if (OneOf(t, kBreakedTypes))
    jqAddFlagItem(popup, jqLoadStr(55196), this, flBreaked, TjqMenuTarget::Selection);
  if (t == btPageHeader || t == btPageFooter)
    jqAddFlagItem(popup, jqLoadStr(55231), this, flOnFirstPage, TjqMenuTarget::ThisView);
  if (t == btPageFooter)
    jqAddFlagItem(popup, jqLoadStr(55232), this, flOnLastPage, TjqMenuTarget::ThisView);
  if (OneOf(t, kRepeatHeaderTypes))
    jqAddFlagItem(popup, jqLoadStr(55233), this, flRepeatHeader, TjqMenuTarget::ThisView);
  if (t != btPageFooter)
    jqAddFlagItem(popup, jqLoadStr(55440), this, flPrintChildIfInvisible, TjqMenuTarget::ThisView);
}

TjqSubReportView::TjqSubReportView() {
  TypeCode = otSubReport;
  NameStem = QStringLiteral("SubReport");
}

TjqSubReportView::~TjqSubReportView() = default;

void TjqSubReportView::Draw(TCanvas* canvas) {
  PrepareDraw(canvas);
  FrameWidth = 1;
  BeginDraw();
  TCanvas& c = *canvas;
  jqSetDesignFont(c);
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(1);
  c.Pen().SetColor(clBlack);
  c.Brush().SetColor(clWhite);
  c.Rectangle(Left, Top, Left + Width + 1, Top + Height + 1);
  c.Brush().SetStyle(bsClear);
  c.SetBkMode(TRANSPARENT);
  c.TextRect(DrawArea, Left + 2, Top + 2, Name);
  EndDraw();
}

void TjqSubReportView::LoadFromStream(TStream& stream) {
  TjqView::LoadFromStream(stream);
  PageIndex = jqReadInteger(stream);
}

void TjqSubReportView::SaveToStream(TStream& stream) {
  TjqView::SaveToStream(stream);
  jqWriteInteger(stream, PageIndex);
}

void TjqSubReportView::WriteXMLElement(TStream& stream) {
  TjqView::WriteXMLElement(stream);
  jqWriteXMLAttr(stream, QStringLiteral("Page"),
                 QStringLiteral("Page") + QString::number(qint64(PageIndex) + 1));
}

void TjqSubReportView::FillPopupMenu(QMenu*) {}

}  // namespace quarnel
