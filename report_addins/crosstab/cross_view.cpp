#include "report_addins/crosstab/cross_view.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <limits>

#include "engine/build/band_engine.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/design_page.h"
#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/script/parser.h"
#include "engine/views/band_view.h"
#include "engine/views/display_format.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "report_addins/addin_module.h"
#include "report_addins/crosstab/cross_form.h"
#include "report_addins/crosstab/dictionary_form.h"

namespace quarnel {

namespace {

struct CellTemplate {
  const char* Prefix;
  int TextId;
  TColor Fill;
  int DrawX, DrawY;
};

// In creation order; the last two numbers place the template inside the cross-tab's box.
const CellTemplate kTemplates[] = {
    {"ColumnHeaderMemo", 55604, clTransparent, 92, 8},
    {"ColumnTotalMemo", 55601, RGB(245, 245, 245), 176, 8},
    {"GrandColumnTotalMemo", 55600, RGB(192, 192, 192), 260, 8},
    {"RowHeaderMemo", 55604, clTransparent, 8, 28},
    {"CellMemo", 55603, clTransparent, 92, 28},
    {"RowTotalMemo", 55601, RGB(245, 245, 245), 8, 48},
    {"GrandRowTotalMemo", 55600, RGB(192, 192, 192), 8, 68},
};

QString FirstLine(const TjqMemoView* memo) {
  return memo && memo->Memo.Count() > 0 ? memo->Memo.Get(0) : QString();
}

}  // namespace

// --- hook chain -------------------------------------------------------------------------------

TjqCrossLists& TjqCrossLists::Instance() {
  static TjqCrossLists lists;
  return lists;
}

std::vector<TjqCrossView*> TjqCrossLists::ViewsOf(const TjqReport* report) const {
  for (const auto& list : lists_)
    if (!list.empty() && list.front()->Report == report) return list;
  return {};
}

namespace {

TjqCrossView::Handlers CurrentHandlers(TjqReport& r) {
  return {r.OnBeforeBuildPages, r.OnBeforePrint, r.OnPrintColumn, r.OnEndDoc};
}

void Install(TjqReport& r, const TjqCrossView::Handlers& h) {
  r.OnBeforeBuildPages = h.BeforeBuildPages;
  r.OnBeforePrint = h.BeforePrint;
  r.OnPrintColumn = h.PrintColumn;
  r.OnEndDoc = h.EndDoc;
}

TjqCrossView::Handlers OwnHandlers(TjqCrossView* v) {
  return {[v] { v->Prepare(); }, [v](TStrings& memo, TjqView* view) { v->FillCell(memo, view); },
          [v](int colNo, int& width) { v->PrintColumn(colNo, width); }, [v] { v->Cleanup(); }};
}

}  // namespace

void TjqCrossLists::Register(TjqCrossView* view) {
  if (!view->Report) return;
  auto it = std::find_if(lists_.begin(), lists_.end(), [view](const auto& list) {
    return !list.empty() && list.front()->Report == view->Report;
  });
  if (it == lists_.end()) it = lists_.insert(lists_.end(), std::vector<TjqCrossView*>());
  it->push_back(view);
  view->Saved = CurrentHandlers(*view->Report);
  Install(*view->Report, OwnHandlers(view));
}

void TjqCrossLists::Unregister(TjqCrossView* view) {
  for (auto it = lists_.begin(); it != lists_.end(); ++it) {
    auto pos = std::find(it->begin(), it->end(), view);
    if (pos == it->end()) continue;
    TjqReport& report = *view->Report;
    Install(report, view->Saved);
    const std::size_t p = std::size_t(pos - it->begin());
    it->erase(pos);
    // Rebuild the chain over the views that remain, from the report's restored handlers.
    if (p == 0 && !it->empty()) it->front()->Saved = CurrentHandlers(report);
    for (std::size_t k = 1; k < it->size(); ++k) (*it)[k]->Saved = OwnHandlers((*it)[k - 1]);
    if (!it->empty())
      Install(report, OwnHandlers(it->back()));
    else
      lists_.erase(it);
    return;
  }
}

// --- the view ---------------------------------------------------------------------------------

TjqCrossView::TjqCrossView() {
  NameStem = QStringLiteral("Cross");
  FrameTyp = 15;
  Flags = 0x2000 | 0x4000;
  Restrictions = 0x11;
  Width = 348;
  Height = 94;
  Visible = false;
  SubVersion = kVersion;
  Report = jqCurReport;
  TjqCrossLists::Instance().Register(this);
}

TjqCrossView::~TjqCrossView() {
  // A view deleted on its own has left its page by now: its templates are found by their own
  // names. A view going with its page (a page freed, or the previous content of a report that
  // has just loaded another) leaves them to that page: the report's pages may then hold
  // another cross-tab of the same name, whose templates these names find.
  if (!OwnerPage && Report && Report->Pages && !Name.isEmpty()) {
    for (int p = 0; p < Report->Pages->Count(); ++p) {
      TjqPage* page = Report->Pages->Pages(p);
      if (page->FindObject(Name)) continue;
      for (const CellTemplate& cell : kTemplates) {
        const QString name = QLatin1String(cell.Prefix) + Name;
        for (int i = 0; i < page->Count(); ++i) {
          const auto& object = page->ObjectList[std::size_t(i)];
          if (object && object->Name == name) {
            page->Delete(i);
            break;
          }
        }
      }
    }
  }
  TjqCrossLists::Instance().Unregister(this);
}

TjqPage* TjqCrossView::HoldingPage() const {
  if (!Report || !Report->Pages || Name.isEmpty()) return nullptr;
  for (int i = 0; i < Report->Pages->Count(); ++i) {
    TjqPage* page = Report->Pages->Pages(i);
    for (const auto& v : page->ObjectList)
      if (v.get() == this || v->Name == Name) return page;
  }
  return nullptr;
}

TjqMemoView* TjqCrossView::Template(const QString& prefix) const {
  if (!Report) return nullptr;
  return dynamic_cast<TjqMemoView*>(Report->FindObject(prefix + Name));
}

void TjqCrossView::CreateTemplates() {
  TjqPage* page = HoldingPage();
  if (!page) return;
  for (const CellTemplate& cell : kTemplates) {
    auto object = jqCreateObject(otMemo, QString());
    auto* memo = dynamic_cast<TjqMemoView*>(object.get());
    if (!memo) continue;
    memo->Name = QLatin1String(cell.Prefix) + Name;
    memo->Memo.Add(jqLoadStr(cell.TextId));
    memo->Width = 80;
    memo->Height = RowHeight;
    memo->Visible = false;
    memo->Alignment = 10;
    memo->FrameTyp = 15;
    memo->Restrictions = 0x70;
    memo->FillColor = cell.Fill;
    TFontStyles style = memo->Font.Style();
    style |= fsBold;
    if (QLatin1String(cell.Prefix) == u"CellMemo") {
      memo->Alignment = 1;
      style &= ~TFontStyles(fsBold);
    }
    memo->Font.SetStyle(style);
    page->Add(std::move(object));
  }
}

void TjqCrossView::DefineProperties() {
  TjqView::DefineProperties();
  DelProperty(QStringLiteral("Name"));
  AddProperty(QStringLiteral("InternalFrame"), 8);
  AddProperty(QStringLiteral("RepeatCaptions"), 8);
  AddProperty(QStringLiteral("ShowHeader"), 8);
  AddProperty(QStringLiteral("ShowGrandTotal"), 8);
  AddProperty(QStringLiteral("DataWidth"), 2);
  AddProperty(QStringLiteral("HeaderWidth"), 2);
  AddProperty(QStringLiteral("Dictionary"), 320,
              [this](TObject*) { jqEditCrossDictionary(*this); });
  AddProperty(QStringLiteral("MaxNameLen"), 2);
  AddProperty(QStringLiteral("DataCaption"), 1);
}

void TjqCrossView::SetPropValue(const QString& propertyName, const Variant& value) {
  const QString name = propertyName.toUpper();
  if (name == u"INTERNALFRAME")
    InternalFrame = value.AsBoolean();
  else if (name == u"REPEATCAPTIONS")
    RepeatCaptions = value.AsBoolean();
  else if (name == u"SHOWHEADER")
    ShowHeader = value.AsBoolean();
  else if (name == u"SHOWGRANDTOTAL")
    ShowGrandTotal = value.AsBoolean();
  else if (name == u"DATAWIDTH")
    DataWidth = value.AsInteger();
  else if (name == u"HEADERWIDTH")
    HeaderWidth = value.AsInteger();
  else if (name == u"MAXNAMELEN")
    MaxNameLen = value.AsInteger();
  else if (name == u"DATACAPTION")
    DataCaption = value.AsString();
  else
    TjqView::SetPropValue(propertyName, value);
}

Variant TjqCrossView::GetPropValue(const QString& propertyName) {
  Variant result = TjqView::GetPropValue(propertyName);
  if (!result.IsNull()) return result;
  const QString name = propertyName.toUpper();
  if (name == u"INTERNALFRAME") return InternalFrame;
  if (name == u"REPEATCAPTIONS") return RepeatCaptions;
  if (name == u"SHOWHEADER") return ShowHeader;
  if (name == u"SHOWGRANDTOTAL") return ShowGrandTotal;
  if (name == u"DATAWIDTH") return int(DataWidth);
  if (name == u"HEADERWIDTH") return int(HeaderWidth);
  if (name == u"MAXNAMELEN") return int(MaxNameLen);
  if (name == u"DATACAPTION") return DataCaption;
  return result;
}

void TjqCrossView::LoadFromStream(TStream& stream) {
  TjqView::LoadFromStream(stream);
  const quint8 version = SubVersion;
  InternalFrame = jqReadByte(stream) != 0;
  RepeatCaptions = jqReadByte(stream) != 0;
  ShowHeader = jqReadByte(stream) != 0;
  ShowGrandTotal = version >= 1 ? jqReadByte(stream) != 0 : true;
  DataWidth = version >= 1 ? jqReadInteger(stream) : -1;
  HeaderWidth = version >= 1 ? jqReadInteger(stream) : -1;
  if (version >= 2)
    Dictionary.SetText(jqReadString(stream));
  else
    Dictionary.Clear();
  MaxNameLen = version >= 2 ? jqReadInteger(stream) : 100;
  DataCaption = version >= 3 ? jqReadString(stream) : QStringLiteral("Data");
  SubVersion = kVersion;
}

void TjqCrossView::SaveToStream(TStream& stream) {
  SubVersion = kVersion;
  TjqView::SaveToStream(stream);
  jqWriteByte(stream, InternalFrame ? 1 : 0);
  jqWriteByte(stream, RepeatCaptions ? 1 : 0);
  jqWriteByte(stream, ShowHeader ? 1 : 0);
  jqWriteByte(stream, ShowGrandTotal ? 1 : 0);
  jqWriteInteger(stream, DataWidth);
  jqWriteInteger(stream, HeaderWidth);
  QString text = Dictionary.Text();
  if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
  jqWriteString(stream, text);
  jqWriteInteger(stream, MaxNameLen);
  jqWriteString(stream, DataCaption);
}

void TjqCrossView::Draw(TCanvas* canvas) {
  if (!Template(QStringLiteral("ColumnHeaderMemo"))) CreateTemplates();
  PrepareDraw(canvas);
  BeginDraw();
  DrawBackground();
  DrawFrame();
  EndDraw();
  for (const CellTemplate& cell : kTemplates) {
    TjqMemoView* memo = Template(QLatin1String(cell.Prefix));
    if (!memo) continue;
    memo->Left = Left + cell.DrawX;
    memo->Top = Top + cell.DrawY;
    memo->ScaleX = ScaleX;
    memo->ScaleY = ScaleY;
    memo->OffsetX = OffsetX;
    memo->OffsetY = OffsetY;
    memo->Draw(canvas);
  }
  const std::unique_ptr<TBitmap> mark = jqCrossPicture();
  canvas->Draw(int((Left + Width - 20) * ScaleX) + OffsetX,
               int((Top + Height - 20) * ScaleY) + OffsetY, *mark);
}

void TjqCrossView::FillPopupMenu(QMenu* popup) {
  if (!popup) return;
  struct Item {
    int TextId;
    bool TjqCrossView::*Property;
  } items[] = {{55605, &TjqCrossView::RepeatCaptions},
               {55606, &TjqCrossView::InternalFrame},
               {55607, &TjqCrossView::ShowHeader}};
  for (const Item& item : items) {
    QAction* action = popup->addAction(jqLoadStr(item.TextId));
    action->setCheckable(true);
    action->setChecked(this->*item.Property);
    bool TjqCrossView::*property = item.Property;
    QObject::connect(action, &QAction::triggered, action, [this, property](bool checked) {
      if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
      if ((Restrictions & 0x8) == 0) this->*property = checked;
      if (jqCurrentDesigner) jqCurrentDesigner->AfterObjectsChange();
    });
  }
}

void TjqCrossView::ShowEditor() {
  if (TjqCrossForm* form = jqCrossEditorForm()) form->ShowEditor(this);
}

// --- captions ---------------------------------------------------------------------------------

QString TjqCrossView::Caption(const QString& name) const {
  const QString value = Dictionary.Values(name);
  return value.isEmpty() ? name : value;
}

QString TjqCrossView::CellCaption(const QString& item) const {
  const QString value = Dictionary.Values(item);
  if (!value.isEmpty() || !item.contains(u'+')) return Caption(item);
  // The "+" only marks the stored function; the caption names the field and, unless the
  // function is the usual sum, the function too.
  const QString function = item.mid(item.indexOf(u'+') + 1).toLower();
  const QString name = Caption(jqCrossItemName(item));
  return function.isEmpty() || function == u"sum" ? name : name + u' ' + function;
}

QString TjqCrossView::Shorten(const QString& text) {
  if (text.size() <= MaxNameLen) return text;
  const QString known = Legend.Values(text);
  if (!known.isEmpty()) return known;
  const QString stars(Legend.Count() + 1, u'*');
  Legend.Add(text + u'=' + stars);
  return stars;
}

QString TjqCrossView::LegendText() const {
  QStringList lines;
  for (int i = 0; i < Legend.Count(); ++i)
    lines << Legend.ValueFromIndex(i) + QStringLiteral(" - ") + Legend.Names(i);
  return lines.join(QStringLiteral("\r\n"));
}

// --- build ------------------------------------------------------------------------------------

void TjqCrossView::Prepare() {
  // A failure here is the cross-tab's: the build's message names it.
  const TjqScopedValueKeptOnFailure<TjqView*> current(jqCurView, this);
  Visible = false;
  NotBuilt = false;
  bool complete = Memo.Count() >= 4;
  for (int i = 0; complete && i < 4; ++i) complete = !Trim(Memo.Get(i)).isEmpty();
  if (!complete) {
    NotBuilt = true;
    if (Saved.BeforeBuildPages) Saved.BeforeBuildPages();
    return;
  }
  if (!Template(QStringLiteral("ColumnHeaderMemo"))) CreateTemplates();

  QString dataSetName = Memo.Get(0);
  if (Report->Dictionary) dataSetName = Report->Dictionary->GetRealFieldName(dataSetName);
  TComponent* component = jqFindComponent(Report->Owner(), dataSetName);
  TDataSet* dataSet = dynamic_cast<TDataSet*>(component);
  if (auto* reportDataSet = dynamic_cast<TjqDBDataSet*>(component))
    dataSet = reportDataSet->GetDataSet();
  if (!dataSet) throw EClassNotFound(QStringLiteral("Missing ") + dataSetName);
  Cross = std::make_unique<TjqCross>(dataSet, Memo.Get(1), Memo.Get(2), Memo.Get(3));
  Cross->OwnerName = Name;
  if (OwnerPage) Cross->PageName = OwnerPage->Name;

  Cross->ColumnSubtotalCaption = FirstLine(Template(QStringLiteral("ColumnTotalMemo")));
  if (ShowGrandTotal)
    Cross->GrandColumnCaption = FirstLine(Template(QStringLiteral("GrandColumnTotalMemo")));
  Cross->RowSubtotalCaption = FirstLine(Template(QStringLiteral("RowTotalMemo")));
  if (ShowGrandTotal)
    Cross->GrandRowCaption = FirstLine(Template(QStringLiteral("GrandRowTotalMemo")));
  QString title;
  for (const QString& item : jqCrossSplitItems(Memo.Get(2)))
    title += QStringLiteral("     ") + Caption(jqCrossItemName(item));
  Cross->TitleText = title;
  Legend.Clear();
  const QStringList cells = jqCrossSplitItems(Memo.Get(3));
  Cross->DataCaptionColumn = Memo.Get(3).count(u';') > 1 && ShowHeader ? 1 : 0;
  QStringList captions;
  LongestCaption.clear();
  for (const QString& item : cells) {
    const QString caption = Shorten(CellCaption(item));
    if (caption.size() > LongestCaption.size()) LongestCaption = caption;
    captions << caption;
  }
  Cross->CellCaptions = captions.join(QStringLiteral("\r\n"));
  Cross->Build();
  if (Cross->ColumnCount() == 0) {
    Cross.reset();
    NotBuilt = true;
  } else {
    auto makeDataSet = [this](const QString& prefix, int count) {
      auto* ds = new TjqUserDataset(Report->Owner());
      ds->SetName(prefix + Name);
      ds->RangeEnd = reCount;
      ds->RangeEndCount = count;
      return ds;
    };
    RowDataSet = makeDataSet(QStringLiteral("RowDS"), Cross->RowCount());
    ColumnDataSet = makeDataSet(QStringLiteral("ColumnDS"), Cross->ColumnCount());
    CreateBands();
  }
  if (Saved.BeforeBuildPages) Saved.BeforeBuildPages();
}

namespace {

template <class View>
View* AddObject(TjqPage& page, int typeCode, const QString& name, int left, int top, int width,
                int height) {
  auto object = jqCreateObject(typeCode, QString());
  auto* view = dynamic_cast<View*>(object.get());
  if (!view) return nullptr;
  view->Name = name;
  view->SetBounds(left, top, width, height);
  page.Add(std::move(object));
  return view;
}

// A band of the table view prints of its own, apart from the page's data bands.
TjqBandView* AddBand(TjqPage& page, TjqView* view, const QString& name, int type, int left, int top,
                     int width, int height) {
  TjqBandView* band = AddObject<TjqBandView>(page, otBand, name, left, top, width, height);
  band->SetBandType(type);
  band->Flags = 0;
  band->TableOf = view;
  return band;
}

}  // namespace

void TjqCrossView::CreateBands() {
  TjqPage* page = HoldingPage();
  if (!page) return;
  const int cells = Cross->CellCount;
  const quint16 repeat = RepeatCaptions ? TjqBandView::flRepeatHeader : 0;
  // An object belongs to the band that covers its top, and a cross strip takes every object
  // lying within its width: the generated bands go below and to the right of everything on the
  // page, so that no band of the page takes the table's cells and the strip of values takes
  // nothing of the page's. Alone on the page the bands print in their order down the page,
  // after the others; beside data bands of the page they print as a table of their own, in the
  // title when the cross-tab stands there, else after the page's data.
  int below = 0, right = page->LeftMargin();
  for (const auto& object : page->ObjectList) {
    below = std::max(below, object->Top + object->Height);
    right = std::max(right, object->Left + object->Width);
  }
  TjqBandView* header1 = AddBand(*page, this, QStringLiteral("CrossHeader1") + Name, btMasterHeader,
                                 0, below + 1, 0, RowHeight);
  header1->Flags |= repeat;
  TjqBandView* data1 = AddBand(*page, this, QStringLiteral("CrossData1") + Name, btMasterData, 0,
                               header1->Top + RowHeight + 1, 0, RowHeight);
  data1->FormatStr = QStringLiteral("RowDS") + Name;
  data1->Flags |= TjqBandView::flStretched;
  TjqBandView* header2 = AddBand(*page, this, QStringLiteral("CrossHeader2") + Name, btCrossHeader,
                                 page->LeftMargin(), 0, 60, RowHeight);
  header2->Flags |= repeat;
  TjqBandView* data2 = AddBand(*page, this, QStringLiteral("CrossData2") + Name, btCrossData,
                               right + 1, 0, 60, RowHeight);
  data2->FormatStr = QStringLiteral("CrossHeader1%1=ColumnDS%1;CrossData1%1=ColumnDS%1;").arg(Name);

  std::vector<TjqMemoView*> cellObjects;
  int y = data1->Top;
  for (int i = 0; i < cells; ++i) {
    cellObjects.push_back(AddObject<TjqMemoView>(*page, otMemo,
                                                 QStringLiteral("CrossMemo@%1").arg(i) + Name,
                                                 data2->Left, y, data2->Width, RowHeight));
    y += RowHeight;
  }
  Measure();
  int headerHeight = 0;
  for (int r = 0; r <= Cross->HeaderRows - 1 + (ShowHeader ? 1 : 0); ++r)
    headerHeight += HeaderRowHeights->Get(r);
  data1->Top = header1->Top + headerHeight + 1;
  data1->Height = cells * DataRowHeight;
  for (int i = 0; i < cells; ++i) {
    cellObjects[std::size_t(i)]->Top = data1->Top + i * DataRowHeight;
    cellObjects[std::size_t(i)]->Height = DataRowHeight;
  }
  auto headerWidth = [this](int c) { return HeaderWidth == -1 ? Widths->Get(c) : HeaderWidth; };
  header2->Width = 0;
  int x = header2->Left;
  for (int c = 0; c < Cross->HeaderColumns; ++c) {
    AddObject<TjqMemoView>(*page, otMemo, QStringLiteral("CrossMemo%1").arg(c) + Name, x,
                           data1->Top, headerWidth(c), data1->Height);
    x += headerWidth(c);
    header2->Width += headerWidth(c);
  }
  header1->Height = 0;
  y = header1->Top;
  for (int r = 0; r <= Cross->HeaderRows - 1 + (ShowHeader ? 1 : 0); ++r) {
    AddObject<TjqMemoView>(*page, otMemo, QStringLiteral("CrossMemo_%1").arg(r) + Name, data2->Left,
                           y, data2->Width, HeaderRowHeights->Get(r));
    y += HeaderRowHeights->Get(r);
    header1->Height += HeaderRowHeights->Get(r);
  }
  if (!ShowHeader) return;
  y = header1->Top;
  for (int r = 0; r <= Cross->HeaderRows; ++r) {
    x = header2->Left;
    for (int c = 0; c < Cross->HeaderColumns; ++c) {
      AddObject<TjqMemoView>(*page, otMemo, QStringLiteral("CrossMemo~%1~%2").arg(r).arg(c) + Name,
                             x, y, headerWidth(c), HeaderRowHeights->Get(r));
      x += headerWidth(c);
    }
    y += HeaderRowHeights->Get(r);
  }
  if (Legend.Count() > 0) {
    const int lines = Legend.Count();
    TjqBandView* footer =
        AddBand(*page, this, QStringLiteral("CrossFooter1") + Name, btMasterFooter, 0,
                data1->Top + data1->Height + 1, 0, (lines + 1) * RowHeight);
    TjqMemoView* legend = AddObject<TjqMemoView>(
        *page, otMemo, QStringLiteral("CrossFooterMemo") + Name, page->LeftMargin(),
        footer->Top + RowHeight, page->RightMargin() - page->LeftMargin(), lines * RowHeight);
    legend->FrameTyp = 15;
    legend->Alignment = 8;
    legend->Flags |= TjqMemoView::flAutoWidth;
    legend->Memo.SetText(LegendText());
  }
}

void TjqCrossView::Measure() {
  Measuring = true;
  const int columns = Cross->ColumnCount();
  Widths = std::make_unique<TQuickIntArray>(
      DataWidth == -1 ? columns + 1 : (HeaderWidth == -1 ? Cross->HeaderColumns + 1 : 0));
  HeaderRowHeights = std::make_unique<TQuickIntArray>(Cross->HeaderRows + 2);
  SpanEnds = std::make_unique<TQuickIntArray>(Cross->HeaderRows + 1);
  DataRowHeight = 0;
  GrandRowHeight = 0;
  if (!ShowGrandTotal) {
    --RowDataSet->RangeEndCount;
    --ColumnDataSet->RangeEndCount;
  }
  const int rowCount = RowDataSet->RangeEndCount;
  const int columnCount = ColumnDataSet->RangeEndCount;
  for (int i = 0; i < Cross->CellCount; ++i) {
    auto* memo = dynamic_cast<TjqMemoView*>(
        Report->FindObject(QStringLiteral("CrossMemo@%1").arg(i) + Name));
    if (!memo) continue;
    TStringList lines;
    auto widthAt = [&](int c, int r) {
      ColumnDataSet->RecNo = c;
      RowDataSet->RecNo = r;
      lines.Clear();
      FillCell(lines, memo);
      if (lines.Count() == 0) lines.Add(QStringLiteral(" "));
      return memo->CalcWidth(lines) + 5;
    };
    auto measureColumns = [&](int from, int to) {
      for (int c = from; c < to; ++c)
        for (int r = 1; r < rowCount; ++r) Widths->Put(c, std::max(Widths->Get(c), widthAt(c, r)));
    };
    if (HeaderWidth == -1) measureColumns(0, Cross->HeaderColumns);
    if (DataWidth == -1) {
      measureColumns(Cross->HeaderColumns, columnCount);
      Widths->Put(columns, 0);
    }
    auto heightOf = [&](int r) {
      int best = 0;
      const int keepWidth = memo->Width;
      memo->Width = 1000;
      for (int c = 0; c < columnCount; ++c) {
        ColumnDataSet->RecNo = c;
        RowDataSet->RecNo = r;
        best = std::max(best, memo->CalcHeight());
      }
      memo->Width = keepWidth;
      return best;
    };
    for (int r = 0; r <= Cross->HeaderRows; ++r)
      HeaderRowHeights->Put(r, std::max({HeaderRowHeights->Get(r), heightOf(r), memo->Height}));
    DataRowHeight = std::max(DataRowHeight, heightOf(Cross->HeaderRows + 1));
    if (ShowGrandTotal) GrandRowHeight = std::max(GrandRowHeight, heightOf(rowCount - 1));
  }
  DataRowHeight = std::max(DataRowHeight, int(RowHeight));
  GrandRowHeight = std::max(GrandRowHeight, int(RowHeight));
  RowDataSet->RecNo = 0;
  ColumnDataSet->RecNo = 0;
  Measuring = false;
  TitleSpanEnd = 0;
}

namespace {

// Everything of a template's look but its frame lines.
void CopyStyle(const TjqMemoView* from, TjqMemoView& to) {
  if (!from) return;
  to.Flags = from->Flags;
  to.FrameWidth = from->FrameWidth;
  to.FrameColor = from->FrameColor;
  to.FrameStyle = from->FrameStyle;
  to.FillColor = from->FillColor;
  to.Format = from->Format;
  to.FormatStr = from->FormatStr;
  to.GapX = from->GapX;
  to.GapY = from->GapY;
  to.Alignment = from->Alignment;
  to.HighlightFontStyle = from->HighlightFontStyle;
  to.HighlightFontColor = from->HighlightFontColor;
  to.HighlightFillColor = from->HighlightFillColor;
  to.HighlightCondition = from->HighlightCondition.isEmpty() || !jqParser
                              ? from->HighlightCondition
                              : jqParser->ToPostfix(from->HighlightCondition);
  to.LineSpacing = from->LineSpacing;
  to.CharSpacing = from->CharSpacing;
  to.SetFont(from->Font);
}

int NumberAfter(const QString& text, const QString& prefix) {
  return text.mid(prefix.size()).toInt();
}

}  // namespace

void TjqCrossView::FillCell(TStrings& memo, TjqView* view) {
  auto* object = dynamic_cast<TjqMemoView*>(view);
  if (NotBuilt || !Cross || !object || !object->Name.startsWith(u"CrossMemo") ||
      !object->Name.contains(Name)) {
    if (Saved.BeforePrint) Saved.BeforePrint(memo, view);
    return;
  }
  const TjqCross& cross = *Cross;
  const int headerRows = cross.HeaderRows, headerColumns = cross.HeaderColumns;
  const int lastRow = cross.RowCount() - 1, lastColumn = cross.ColumnCount() - 1;
  if (!Measuring) {
    while (RowDataSet->RecNo <= headerRows) RowDataSet->Next();
    while (ColumnDataSet->RecNo < headerColumns) ColumnDataSet->Next();
  }
  int i = 0, r = RowDataSet->RecNo, c = ColumnDataSet->RecNo;
  const QString prefix = object->Name.left(object->Name.size() - Name.size());
  if (prefix.startsWith(u"CrossMemo@")) {
    i = NumberAfter(prefix, QStringLiteral("CrossMemo@"));
  } else if (!Measuring) {
    if (prefix.startsWith(u"CrossMemo_")) {
      r = NumberAfter(prefix, QStringLiteral("CrossMemo_")) + (ShowHeader ? 0 : 1);
    } else if (prefix.startsWith(u"CrossMemo~")) {
      const QStringList parts = prefix.mid(10).split(u'~');
      r = parts.value(0).toInt();
      c = parts.value(1).toInt();
    } else {
      c = NumberAfter(prefix, QStringLiteral("CrossMemo"));
    }
  }
  if (!ShowHeader && r == 0) r = 1;
  auto widthOf = [this, headerColumns](int column) {
    const int setting = column < headerColumns ? HeaderWidth : DataWidth;
    return setting == -1 ? Widths->Get(column) : setting;
  };
  if (!Measuring) {
    if (r <= headerRows) object->Height = HeaderRowHeights->Get(r);
    object->Visible = true;
    object->Width = widthOf(c);
  }
  TjqMemoView* cellTemplate = Template(QStringLiteral("CellMemo"));
  CopyStyle(cellTemplate, *object);
  const qint32 alignment = object->Alignment;

  int frame = InternalFrame ? 15 : 5;
  if (r == headerRows + 1 && c >= headerColumns && frame == 5) frame = 13;
  const Variant attribute = cross.GetValueAt(r, c, -1);
  if (!attribute.IsNull()) frame = attribute.AsInteger();
  if (r == lastRow - 1) frame |= 2;
  Variant value = cross.GetValueAt(r, c, 0);
  bool headerCell = false;

  // Widens the object over the following columns up to the page's right edge, or up to stop.
  auto span = [&](int from, const std::function<bool(int)>& stop, int& spanEnd) {
    const TjqPage* page = jqCurPage;
    const int right = page ? page->RightMargin() : std::numeric_limits<int>::max();
    for (int k = from; k <= lastColumn && !stop(k); ++k) {
      if (object->Left + object->Width + widthOf(k) > right) {
        if (!RepeatCaptions) frame &= ~1;
        spanEnd = k - 1;
        return;
      }
      object->Width += widthOf(k);
    }
  };

  if (r <= headerRows) {
    headerCell = true;
    CopyStyle(Template(QStringLiteral("ColumnHeaderMemo")), *object);
    if (!Measuring && c >= headerColumns) {
      if (r == 0) {
        object->Visible = !value.IsNull() || c == TitleSpanEnd + 1;
        frame |= 8 | 2 | 1;
        object->Alignment ^= 2;
        if (object->Visible)
          span(
              c + 1, [](int) { return false; }, TitleSpanEnd);
      } else {
        object->Visible = !value.IsNull() || c == SpanEnds->Get(r - 1) + 1;
        if (object->Visible && c != lastColumn && cross.GetValueAt(r, c + 1, 0).IsNull()) {
          int end = SpanEnds->Get(r - 1);
          span(
              c + 1,
              [&](int k) {
                const int a = cross.GetValueAt(r, k, -1).IsNull()
                                  ? 0
                                  : cross.GetValueAt(r, k, -1).AsInteger();
                return (a & 4) != 0 && a != 8;
              },
              end);
          SpanEnds->Put(r - 1, end);
        }
      }
    }
    if (c < headerColumns) {
      if (r == headerRows) {
        frame = 15;
        value = c == headerColumns - 1 && cross.DataCaptionColumn == 1
                    ? Variant(DataCaption)
                    : Variant(Caption(jqCrossItemName(jqCrossSplitItems(Memo.Get(1)).value(c))));
      } else {
        value = QString();
        frame = c == headerColumns - 1 ? 1 : 0;
        if (c == 0) frame |= 4;
        if (r == 0) {
          frame |= 8;
          if (cross.DataCaptionColumn == 0) frame |= 2;
        }
        if (r == 0 && c == 0 && cross.DataCaptionColumn == 0) {
          QString all;
          for (const QString& item : jqCrossSplitItems(Memo.Get(3)))
            all += Shorten(CellCaption(item)) + QStringLiteral("  ");
          value = all;
        }
      }
    }
  } else if (c < headerColumns) {
    headerCell = true;
    CopyStyle(Template(QStringLiteral("RowHeaderMemo")), *object);
    if (Measuring && cross.DataCaptionColumn == 1 && c == headerColumns - 1) value = LongestCaption;
  }

  auto spanDown = [&] {
    if (Measuring || r > headerRows || r == 0) return;
    if (SpanEnds->Get(r - 1) < c) {
      int height = 0;
      for (int k = r - 1; k <= headerRows; ++k) {
        if (k < SpanEnds->Count()) SpanEnds->Put(k, c);
      }
      for (int k = r; k <= headerRows; ++k) height += HeaderRowHeights->Get(k);
      object->Height = height;
    } else {
      object->Visible = false;
    }
  };
  if (c == lastColumn && r > 0) {
    CopyStyle(Template(QStringLiteral("GrandColumnTotalMemo")), *object);
    spanDown();
  } else if (r == lastRow) {
    CopyStyle(Template(QStringLiteral("GrandRowTotalMemo")), *object);
    if (!Measuring) {
      if (object->OwnerBand) object->OwnerBand->Height = Cross->CellCount * GrandRowHeight;
      if (c >= headerColumns) {
        if (object->Height == DataRowHeight) object->Top -= (DataRowHeight - GrandRowHeight) * i;
        object->Height = GrandRowHeight;
      } else {
        object->Height = Cross->CellCount * GrandRowHeight;
      }
    }
  } else if (cross.IsColumnTotal(c) && r > 0 && (frame & 4) != 0) {
    CopyStyle(Template(QStringLiteral("ColumnTotalMemo")), *object);
    spanDown();
  } else if (cross.IsRowTotal(r) && (c >= headerColumns || (frame & 8) != 0)) {
    CopyStyle(Template(QStringLiteral("RowTotalMemo")), *object);
  }
  if (!headerCell) object->Alignment = alignment;

  const bool dataCell = r > headerRows && c >= headerColumns;
  // A total template left as text shows its totals in the cells' own display format: the sum
  // of formatted values would otherwise print bare.
  if (dataCell && cellTemplate && jqFormatCategory(object->Format) == fcText) {
    object->Format = cellTemplate->Format;
    object->FormatStr = cellTemplate->FormatStr;
  }
  if (dataCell) {
    value = cross.GetValueAt(r, c, i);
    if (i != cross.CellCount - 1) frame &= ~2;
    if (i > 0) frame &= ~8;
  }
  object->FrameTyp = quint16(frame);
  QString text;
  if (!value.IsNull()) {
    if (jqVariables) jqVariables->SetVariable(QStringLiteral("CrossVariable"), value);
    const TjqScopedValueKeptOnFailure<TjqView*> keepView(jqCurView, object);
    text = Report->EvaluateBracket(QStringLiteral("CrossVariable"));
  }
  object->Flags &= ~TjqMemoView::flAutoWidth;
  object->Flags |= TjqMemoView::flWordWrap;
  object->Memo.SetText(text);
  memo.SetText(text);
  if (Saved.BeforePrint) Saved.BeforePrint(memo, view);
}

void TjqCrossView::PrintColumn(int colNo, int& width) {
  if (!NotBuilt && Cross && jqCurView && jqCurView->Name.contains(Name)) {
    width = DataWidth == -1 ? Widths->Get(colNo + Cross->HeaderColumns - 1) : DataWidth;
    for (int i = 0; i < Cross->CellCount; ++i)
      if (TjqView* v = Report->FindObject(QStringLiteral("CrossMemo@%1").arg(i) + Name))
        v->Width = width;
    if (RowDataSet->RecNo < Cross->HeaderRows)
      for (int r = 0; r < Cross->HeaderRows; ++r)
        if (TjqView* v = Report->FindObject(QStringLiteral("CrossMemo_%1").arg(r) + Name))
          v->Width = width;
  }
  if (Saved.PrintColumn) Saved.PrintColumn(colNo, width);
}

void TjqCrossView::Cleanup() {
  if (!NotBuilt) {
    Cross.reset();
    delete RowDataSet;
    delete ColumnDataSet;
    RowDataSet = ColumnDataSet = nullptr;
    Widths.reset();
    HeaderRowHeights.reset();
    SpanEnds.reset();
    Legend.Clear();
  }
  if (Saved.EndDoc) Saved.EndDoc();
}

void jqRegisterCrossView() {
  jqCreateCrossEditorForm();
  jqRegisterAddInView(jqViewClassOf<TjqCrossView>(), QStringLiteral("JQ_CROSSVIEW"), jqCrossPicture,
                      jqLoadStr(55480));
}

void jqUnRegisterCrossView() {
  jqUnRegisterObject(jqViewClassOf<TjqCrossView>());
  jqReleaseAddInView(jqViewClassOf<TjqCrossView>());
  jqFreeCrossEditorForm();
}

}  // namespace quarnel
