#include "report_addins/crosstab/cross_view.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "engine/files/data_dictionary.h"
#include "engine/files/design_page.h"
#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "report_addins/addin_module.h"
#include "report_addins/crosstab/dictionary_form.h"

namespace quarnel {

namespace {

struct TemplateSpec {
  const char* Prefix;
  int TextId;
  TColor Fill;
  int DrawX, DrawY;
};

// In creation order; the last two numbers place the template inside the cross-tab's box.
const TemplateSpec kTemplates[] = {
    {"ColumnHeaderMemo", 55604, clTransparent, 92, 8},
    {"ColumnTotalMemo", 55601, RGB(245, 245, 245), 176, 8},
    {"GrandColumnTotalMemo", 55600, RGB(192, 192, 192), 260, 8},
    {"RowHeaderMemo", 55604, clTransparent, 8, 28},
    {"CellMemo", 55603, clTransparent, 92, 28},
    {"RowTotalMemo", 55601, RGB(245, 245, 245), 8, 48},
    {"GrandRowTotalMemo", 55600, RGB(192, 192, 192), 8, 68},
};

std::unique_ptr<TBitmap> DrawCrossPicture() {
  auto bmp = std::make_unique<TBitmap>(16, 16, pf24bit);
  TCanvas& c = bmp->Canvas();
  c.Brush().SetColor(clWhite);
  c.FillRect(TRect(0, 0, 16, 16));
  c.Brush().SetColor(RGB(192, 192, 192));
  c.FillRect(TRect(0, 0, 16, 5));
  c.FillRect(TRect(0, 0, 5, 16));
  c.Pen().SetColor(clBlack);
  for (int p : {0, 5, 10, 15}) {
    c.MoveTo(p, 0);
    c.LineTo(p, 16);
    c.MoveTo(0, p);
    c.LineTo(16, p);
  }
  return bmp;
}

// Item k (from 0) of a configuration line.
QStringList LineItems(const QString& line) {
  if (line.isEmpty()) return {};
  QStringList items = line.split(u';');
  if (line.endsWith(u';')) items.removeLast();
  return items;
}

QString ItemName(const QString& item) {
  const qsizetype plus = item.indexOf(u'+');
  return plus < 0 ? item : item.left(plus);
}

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
  // The view has left its page by now (or the report's pages are going): the templates are
  // found by their own names. A report tearing down its pages has already let go of them.
  if (Report && Report->Pages && !Name.isEmpty()) {
    for (int p = 0; p < Report->Pages->Count(); ++p) {
      TjqPage* page = Report->Pages->Pages(p);
      for (const TemplateSpec& spec : kTemplates) {
        const QString name = QLatin1String(spec.Prefix) + Name;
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
  for (const TemplateSpec& spec : kTemplates) {
    auto object = jqCreateObject(otMemo, QString());
    auto* memo = dynamic_cast<TjqMemoView*>(object.get());
    if (!memo) continue;
    memo->Name = QLatin1String(spec.Prefix) + Name;
    memo->Memo.Add(jqLoadStr(spec.TextId));
    memo->Width = 80;
    memo->Height = RowHeight;
    memo->Visible = false;
    memo->Alignment = 10;
    memo->FrameTyp = 15;
    memo->Restrictions = 0x70;
    memo->FillColor = spec.Fill;
    TFontStyles style = memo->Font.Style();
    style |= fsBold;
    if (QLatin1String(spec.Prefix) == u"CellMemo") {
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
  for (const TemplateSpec& spec : kTemplates) {
    TjqMemoView* memo = Template(QLatin1String(spec.Prefix));
    if (!memo) continue;
    memo->Left = Left + spec.DrawX;
    memo->Top = Top + spec.DrawY;
    memo->ScaleX = ScaleX;
    memo->ScaleY = ScaleY;
    memo->OffsetX = OffsetX;
    memo->OffsetY = OffsetY;
    memo->Draw(canvas);
  }
  const std::unique_ptr<TBitmap> mark = DrawCrossPicture();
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

void TjqCrossView::ShowEditor() {}

// --- captions ---------------------------------------------------------------------------------

QString TjqCrossView::Caption(const QString& name) const {
  const QString value = Dictionary.Values(name);
  return value.isEmpty() ? name : value;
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

  Cross->ColumnSubtotalCaption = FirstLine(Template(QStringLiteral("ColumnTotalMemo")));
  if (ShowGrandTotal)
    Cross->GrandColumnCaption = FirstLine(Template(QStringLiteral("GrandColumnTotalMemo")));
  Cross->RowSubtotalCaption = FirstLine(Template(QStringLiteral("RowTotalMemo")));
  if (ShowGrandTotal)
    Cross->GrandRowCaption = FirstLine(Template(QStringLiteral("GrandRowTotalMemo")));
  QString title;
  for (const QString& item : LineItems(Memo.Get(2)))
    title += QStringLiteral("     ") + Caption(ItemName(item));
  Cross->TitleText = title;
  Legend.Clear();
  const QStringList cells = LineItems(Memo.Get(3));
  Cross->DataCaptionColumn = Memo.Get(3).count(u';') > 1 && ShowHeader ? 1 : 0;
  QStringList captions;
  LongestCaption.clear();
  for (const QString& item : cells) {
    const QString caption = Shorten(Caption(item));
    if (caption.size() > LongestCaption.size()) LongestCaption = caption;
    captions << caption;
  }
  Cross->CellCaptions = captions.join(QStringLiteral("\r\n"));
  Cross->Build();
  if (Cross->ColumnCount() == 0) {
    Cross.reset();
    NotBuilt = true;
  }
  if (Saved.BeforeBuildPages) Saved.BeforeBuildPages();
}

void TjqCrossView::FillCell(TStrings& memo, TjqView* view) {
  if (Saved.BeforePrint) Saved.BeforePrint(memo, view);
}

void TjqCrossView::PrintColumn(int colNo, int& width) {
  if (Saved.PrintColumn) Saved.PrintColumn(colNo, width);
}

void TjqCrossView::Cleanup() {
  if (!NotBuilt) {
    Cross.reset();
    Legend.Clear();
  }
  if (Saved.EndDoc) Saved.EndDoc();
}

void jqRegisterCrossView() {
  jqRegisterAddInView(jqViewClassOf<TjqCrossView>(), QStringLiteral("JQ_CROSSVIEW"),
                      DrawCrossPicture, jqLoadStr(55480));
}

void jqUnRegisterCrossView() {
  jqUnRegisterObject(jqViewClassOf<TjqCrossView>());
  jqReleaseAddInView(jqViewClassOf<TjqCrossView>());
}

}  // namespace quarnel
