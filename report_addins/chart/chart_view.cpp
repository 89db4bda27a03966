#include "report_addins/chart/chart_view.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>

#include "designer/speed_button.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/model/view_support.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/ui_service.h"
#include "report_addins/addin_module.h"
#include "report_addins/chart/chart_control.h"
#include "report_addins/editor_glyphs.h"

namespace quarnel {

namespace {

TjqChartForm* gChartForm = nullptr;

constexpr int kReservedBytes = 36;

std::unique_ptr<TBitmap> DrawChartPicture() {
  auto bmp = std::make_unique<TBitmap>(16, 16, pf24bit);
  TCanvas& c = bmp->Canvas();
  c.Brush().SetColor(clWhite);
  c.FillRect(TRect(0, 0, 16, 16));
  const TColor colors[] = {clRed, clGreen, clBlue};
  const int heights[] = {6, 11, 8};
  for (int i = 0; i < 3; ++i) {
    c.Brush().SetColor(colors[i]);
    c.FillRect(TRect(2 + i * 4, 14 - heights[i], 5 + i * 4, 14));
  }
  return bmp;
}

QString WithFinalSemicolon(QString s) {
  if (!s.endsWith(u';')) s += u';';
  return s;
}

QStringList Items(const QString& line) {
  QStringList items = line.split(u';');
  items.removeLast();  // the text behind the final ";"
  return items;
}

// "%12.3f": fixed with three decimals, right-aligned in twelve columns.
QString FixedValue(double v) {
  return FloatToStrF(v, TFloatFormat::ffFixed, 18, 3).rightJustified(12, u' ');
}

}  // namespace

std::optional<double> jqChartNumber(const QString& item) {
  QString s = item.trimmed();
  // A blank item (a value object that printed nothing) is no value: 0.
  if (s.isEmpty()) return 0.0;
  while (!s.isEmpty() && !(s[0] == u'-' || s[0].isDigit())) s.remove(0, 1);
  while (!s.isEmpty() && !s.back().isDigit()) s.chop(1);
  s.remove(DefaultFormatSettings().ThousandSeparator);
  double v = 0;
  if (TryStrToFloat(s, v)) return v;
  // A database's text of a number (a total as a driver delivers it) carries a point whatever
  // the locale says; a number with the other separators is still that number.
  TFormatSettings other = DefaultFormatSettings();
  other.DecimalSeparator = other.DecimalSeparator == u'.' ? u',' : u'.';
  // Its thousands separators stand before its decimal one ("1,234.50").
  const QChar otherThousands = other.DecimalSeparator == u'.' ? u',' : u'.';
  if (s.lastIndexOf(otherThousands) < s.lastIndexOf(other.DecimalSeparator))
    s.remove(otherThousands);
  if (TryStrToFloat(s, v, other)) return v;
  return std::nullopt;
}

double jqChartValue(const QString& item) { return jqChartNumber(item).value_or(0.0); }

void jqChartTopN(QString& captions, QString& values, int count, const QString& otherCaption) {
  struct Pair {
    double value;
    QString caption;
  };
  const QStringList cs = Items(captions), vs = Items(values);
  std::vector<Pair> pairs;
  for (qsizetype i = 0; i < std::min(cs.size(), vs.size()); ++i)
    pairs.push_back({jqChartValue(vs[i]), cs[i]});
  // Largest first by number (negative and very large values included); equal values in the
  // reverse of their captions' text order.
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    if (a.value != b.value) return a.value > b.value;
    return AnsiCompareText(a.caption, b.caption) > 0;
  });
  captions.clear();
  values.clear();
  double rest = 0;
  for (size_t r = 0; r < pairs.size(); ++r) {
    if (int(r) < count) {
      values += FixedValue(pairs[r].value) + u';';
      captions += pairs[r].caption.left(255) + u';';
    } else {
      rest += pairs[r].value;
    }
  }
  if (!otherCaption.isEmpty()) {
    captions += otherCaption + u';';
    values += FloatToStr(rest) + u';';
  }
}

TjqChartView::TjqChartView()
    : ChartControl(std::make_unique<TChart>()), SavedPicture(std::make_unique<TMetafile>()) {
  NameStem = QStringLiteral("Chart");
  Flags |= flWatch;
}

TjqChartView::~TjqChartView() = default;

void TjqChartView::DefineProperties() {
  TjqView::DefineProperties();
  AddProperty(QStringLiteral("Chart"), pkEditor | pkSingleSelection,
              [this](TObject*) { ShowEditor(); });
}

void TjqChartView::WatchView(TjqView* view) {
  if (!view) return;
  if (!LegendObject.isEmpty() && !ValueObject.isEmpty() && Memo.Count() < 2) {
    Memo.Clear();
    Memo.Add(QString());
    Memo.Add(QString());
  }
  int row = -1;
  if (AnsiSameText(view->Name, LegendObject)) {
    row = 0;
    ++SeriesCounter;
  } else if (AnsiSameText(view->Name, ValueObject)) {
    row = SeriesCounter;
  }
  if (SingleSeries) SeriesCounter = 1;
  if (row < 0) return;
  while (Memo.Count() <= row) Memo.Add(QString());
  if (view->ExpandedMemo.Count() > 0) {
    // The line is taken out of the list before it grows, so that it is the only holder of its
    // text and grows in place: a copy of the whole collection per point made a chart of many
    // points cost the square of their number.
    QString line = Memo.Get(row);
    Memo.Put(row, QString());
    line += view->ExpandedMemo.Get(0);
    line += u';';
    Memo.Put(row, line);
  }
}

bool TjqChartView::ShowChart() {
  TChart& chart = *ChartControl;
  if (Memo.Count() == 0 && LegendObject.isEmpty() && ValueObject.isEmpty()) {
    if (SavedPicture->Width() > 0) {
      Canvas->StretchDraw(DrawArea, *SavedPicture);
      return true;
    }
  } else {
    // Kinds and styles the chart does not know draw background and frame only.
    if (ChartKind > skPie || MarksStyle > smsLabelValue) return false;
    chart.RemoveAllSeries();
    chart.FrameVisible = false;
    chart.LeftWallClear = chart.BottomWallClear = chart.BackWallClear = true;
    chart.View3D = View3D != 0;
    chart.LegendVisible = ShowLegend != 0;
    for (TFontData* f : {&chart.TitleFont, &chart.LegendFont, &chart.RightAxisFont,
                         &chart.LeftAxisFont, &chart.TopAxisFont, &chart.BottomAxisFont})
      f->Charset = quint8(jqCharset);
    chart.AxesVisible = ShowAxes != 0;
    chart.View3DWalls = ChartKind != skPie;
    chart.Elevation = 315;
    chart.Rotation = 360;
    chart.Orthogonal = ChartKind != skPie;

    QString c = Memo.Count() > 0 ? Memo.Get(0) : QString();
    QString v = Memo.Count() > 1 ? Memo.Get(1) : QString();
    if (c.isEmpty() || v.isEmpty()) return false;
    c = WithFinalSemicolon(c);
    v = WithFinalSemicolon(v);
    const auto setMarks = [this](TChartSeries& s) {
      s.MarksVisible = ShowMarks != 0;
      s.MarksStyle = TSeriesMarksStyle(MarksStyle);
      s.MarksFont.Charset = quint8(jqCharset);
    };
    const int n = int(c.count(u';'));
    // A value that is no number would draw as a zero: the chart says which text it is instead.
    for (int k = 1; k < (SingleSeries ? 2 : Memo.Count()); ++k) {
      for (const QString& item : Items(k == 1 ? v : WithFinalSemicolon(Memo.Get(k)))) {
        if (jqChartNumber(item)) continue;
        DrawMessage(ValueObject.isEmpty()
                        ? QStringLiteral("Текст «%1» не является числом").arg(item.trimmed())
                        : QStringLiteral("Текст «%1» объекта %2 не является числом")
                              .arg(item.trimmed(), ValueObject));
        return true;
      }
    }
    if (SingleSeries) {
      TChartSeries& s = chart.AddSeries(TChartSeriesKind(ChartKind));
      s.ColorEachPoint = Colored != 0;
      setMarks(s);
      if (n != int(v.count(u';'))) return false;
      if (TopCount > 0 && TopCount < n) jqChartTopN(c, v, TopCount, OtherCaption);
      const QStringList cs = Items(c), vs = Items(v);
      for (qsizetype i = 0; i < cs.size(); ++i) s.AddY(jqChartValue(vs[i]), cs[i], clTeeColor);
    } else {
      if (Memo.Count() != n + 1) return false;
      const QStringList titles = Items(c);
      for (int k = 0; k < n; ++k) {
        TChartSeries& s = chart.AddSeries(TChartSeriesKind(ChartKind));
        s.Title = titles[k];
        setMarks(s);
        for (const QString& item : Items(WithFinalSemicolon(Memo.Get(k + 1))))
          s.AddY(jqChartValue(item), QString(), clTeeColor);
      }
    }
  }
  chart.Color = FillColor == clTransparent ? clWhite : FillColor;
  TMetafile picture;
  chart.RenderToMetafile(picture, std::max(1, unscaledWidth_), std::max(1, unscaledHeight_));
  Canvas->StretchDraw(DrawArea, picture);
  return true;
}

void TjqChartView::DrawMessage(const QString& text) {
  DrawBackground();
  TCanvas& c = *Canvas;
  c.Font().SetName(QStringLiteral("Arial"));
  c.Font().SetHeight(-std::max(1, jqRoundPx(12 * ScaleY)));
  c.Font().SetStyle({});
  c.Font().SetColor(clRed);
  c.Brush().SetStyle(bsClear);
  TRect r = DrawArea;
  r.Left += 2;
  r.Top += 2;
  r.Right -= 2;
  c.DrawText(text, r, DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
}

void TjqChartView::Draw(TCanvas* canvas) {
  PrepareDraw(canvas);
  ExpandedMemo.Assign(Memo);
  unscaledWidth_ = Width;
  unscaledHeight_ = Height;
  BeginDraw();
  if (!ShowChart()) DrawBackground();
  DrawFrame();
  EndDraw();
}

void TjqChartView::StreamOut(TStream& stream) {
  TjqView::StreamOut(stream);
  Memo.Clear();
  // Every output pairs its own lines: the series count restarts with the collection.
  SeriesCounter = 0;
}

void TjqChartView::SaveToStream(TStream& stream) {
  TjqView::SaveToStream(stream);
  const bool settings = Memo.Count() > 0 || !LegendObject.isEmpty() || !ValueObject.isEmpty();
  jqWriteByte(stream, settings ? 0 : 1);
  if (settings) {
    for (quint8 b :
         {ChartKind, View3D, SingleSeries, ShowLegend, ShowAxes, ShowMarks, Colored, MarksStyle})
      jqWriteByte(stream, b);
    jqWriteInteger(stream, TopCount);
    stream.WriteBytes(QByteArray(kReservedBytes, '\0'));
    jqWriteString(stream, LegendObject);
    jqWriteString(stream, ValueObject);
    jqWriteString(stream, OtherCaption);
    return;
  }
  // The chart as it stands, as a picture of the view's size; a chart read as a picture is that
  // picture.
  ChartControl->Color = FillColor == clTransparent ? clWhite : FillColor;
  const QByteArray bytes =
      !SavedPictureBytes.isEmpty()
          ? SavedPictureBytes
          : ChartControl->SavePicture(std::max(1, int(Width)), std::max(1, int(Height)));
  jqWriteInteger(stream, qint32(bytes.size()));
  stream.WriteBytes(bytes);
}

void TjqChartView::LoadFromStream(TStream& stream) {
  TjqView::LoadFromStream(stream);
  SavedPicture->Clear();
  SavedPictureBytes.clear();
  const quint8 variant = jqReadByte(stream);
  if (variant == 1) {
    const qint32 n = jqReadInteger(stream);
    if (n < 0 || n > stream.Size() - stream.Position())
      throw EReadError(QStringLiteral("%1: размер рисунка диаграммы (%2 байт) выходит за "
                                      "пределы потока")
                           .arg(Name)
                           .arg(n));
    if (n > 0) {
      QByteArray bytes = stream.ReadBytes(n);
      try {
        TChart::LoadPicture(bytes, *SavedPicture);
      } catch (const EReadError& e) {
        throw EReadError(QStringLiteral("%1: %2").arg(Name, e.Message()));
      }
      SavedPictureBytes = std::move(bytes);
    }
    return;
  }
  quint8* fields[] = {&ChartKind, &View3D,    &SingleSeries, &ShowLegend,
                      &ShowAxes,  &ShowMarks, &Colored,      &MarksStyle};
  for (quint8* f : fields) *f = jqReadByte(stream);
  TopCount = jqReadInteger(stream);
  stream.ReadBytes(kReservedBytes);
  LegendObject = jqReadString(stream);
  ValueObject = jqReadString(stream);
  OtherCaption = jqReadString(stream);
}

void TjqChartView::ShowEditor() {
  TjqChartForm* f = gChartForm;
  if (!f) return;
  f->Page1->setCurrentIndex(0);
  for (int i = 0; i < 6; ++i) f->SB[i]->SetDown(i == (ChartKind <= skPie ? ChartKind : 0));
  for (int i = 0; i < 5; ++i)
    f->RB[i]->setChecked(i == (MarksStyle <= smsLabelValue ? MarksStyle : 0));
  const quint8 flags[] = {View3D, SingleSeries, ShowLegend, ShowAxes, ShowMarks, Colored};
  for (int i = 0; i < 6; ++i) f->CB[i]->setChecked(flags[i] != 0);
  f->E1->setText(LegendObject);
  f->E2->setText(ValueObject);
  f->E3->setText(QString::number(TopCount));
  f->E4->setText(OtherCaption);
  f->FormShow();
  if (f->ShowModal() != 1) return;
  if (jqCurrentDesigner) jqCurrentDesigner->BeforeObjectsChange();
  for (int i = 0; i < 6; ++i)
    if (f->SB[i]->Down()) ChartKind = quint8(i);
  for (int i = 0; i < 5; ++i)
    if (f->RB[i]->isChecked()) MarksStyle = quint8(i);
  quint8* targets[] = {&View3D, &SingleSeries, &ShowLegend, &ShowAxes, &ShowMarks, &Colored};
  for (int i = 0; i < 6; ++i) *targets[i] = f->CB[i]->isChecked() ? 1 : 0;
  LegendObject = f->E1->text();
  ValueObject = f->E2->text();
  TopCount = StrToInt(f->E3->text());  // checked by the dialog before it closed
  OtherCaption = f->E4->text();
}

// ---- the editor ---------------------------------------------------------------------------

TjqChartForm* jqChartForm() { return gChartForm; }

TjqChartForm::TjqChartForm() {
  SetName(QStringLiteral("jqChartForm"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(270, 232);
  Page1 = new QTabWidget(this);
  Page1->setObjectName(QStringLiteral("Page1"));
  Page1->setGeometry(4, 4, 262, 192);
  Tab1 = new QWidget;
  Tab2 = new QWidget;
  Tab3 = new QWidget;
  Page1->addTab(Tab1, QString());
  Page1->addTab(Tab2, QString());
  Page1->addTab(Tab3, QString());

  GroupBox1 = new QGroupBox(Tab1);
  GroupBox1->setGeometry(4, 4, 246, 50);
  for (int i = 0; i < 6; ++i) {
    SB[i] = new TjqSpeedButton(nullptr, GroupBox1);
    SB[i]->setObjectName(QStringLiteral("SB%1").arg(i + 1));
    SB[i]->setGeometry(8 + i * 38, 18, 30, 26);
    SB[i]->SetGroupIndex(1);
    jqSetEditorGlyph(SB[i], SB[i]->objectName());
  }
  SB[0]->SetDown(true);
  GroupBox3 = new QGroupBox(Tab1);
  GroupBox3->setGeometry(4, 58, 246, 100);
  const int cbHelp[] = {109, 117, 127, 134, 153, 143};
  for (int i = 0; i < 6; ++i) {
    CB[i] = new QCheckBox(GroupBox3);
    CB[i]->setObjectName(QStringLiteral("CB%1").arg(i + 1));
    CB[i]->setGeometry(8 + (i % 2) * 120, 18 + (i / 2) * 26, 114, 20);
    CB[i]->setProperty("HelpContext", cbHelp[i]);
  }

  GroupBox2 = new QGroupBox(Tab2);
  GroupBox2->setGeometry(4, 4, 246, 72);
  Label1 = new QLabel(GroupBox2);
  Label1->setGeometry(8, 20, 90, 20);
  E1 = new QLineEdit(GroupBox2);
  E1->setObjectName(QStringLiteral("E1"));
  E1->setGeometry(100, 18, 138, 22);
  Label1->setBuddy(E1);
  Label2 = new QLabel(GroupBox2);
  Label2->setGeometry(8, 46, 90, 20);
  E2 = new QLineEdit(GroupBox2);
  E2->setObjectName(QStringLiteral("E2"));
  E2->setGeometry(100, 44, 138, 22);
  Label2->setBuddy(E2);
  GroupBox5 = new QGroupBox(Tab2);
  GroupBox5->setGeometry(4, 80, 246, 76);
  Label3 = new QLabel(GroupBox5);
  Label3->setGeometry(8, 20, 80, 20);
  E3 = new QLineEdit(GroupBox5);
  E3->setObjectName(QStringLiteral("E3"));
  E3->setGeometry(90, 18, 50, 22);
  Label3->setBuddy(E3);
  Label5 = new QLabel(GroupBox5);
  Label5->setGeometry(146, 20, 90, 20);
  Label4 = new QLabel(GroupBox5);
  Label4->setGeometry(8, 48, 80, 20);
  E4 = new QLineEdit(GroupBox5);
  E4->setObjectName(QStringLiteral("E4"));
  E4->setGeometry(90, 46, 148, 22);
  Label4->setBuddy(E4);

  GroupBox4 = new QGroupBox(Tab3);
  GroupBox4->setGeometry(4, 4, 246, 150);
  for (int i = 0; i < 5; ++i) {
    RB[i] = new QRadioButton(GroupBox4);
    RB[i]->setObjectName(QStringLiteral("RB%1").arg(i + 1));
    RB[i]->setGeometry(8, 20 + i * 24, 230, 20);
  }
  RB[0]->setChecked(true);

  Button1 = new QPushButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(106, 202, 75, 25);
  Button1->setDefault(true);
  Button2 = new QPushButton(this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(189, 202, 75, 25);
  // A top count that is no integer keeps the dialog open with the conversion error, so nothing
  // of the object changes.
  QObject::connect(Button1, &QPushButton::clicked, this, [this] {
    try {
      (void)StrToInt(E3->text());
    } catch (const EConvertError& e) {
      ShowMessage(e.Message());
      return;
    }
    SetModalResult(1);
  });
  QObject::connect(Button2, &QPushButton::clicked, this, [this] { SetModalResult(2); });
}

TjqChartForm::~TjqChartForm() = default;

void TjqChartForm::FormShow() {
  SetCaption(jqLoadStr(53590));
  Page1->setTabText(0, jqLoadStr(53591));
  Page1->setTabText(1, jqLoadStr(53592));
  Page1->setTabText(2, jqLoadStr(53604));
  GroupBox1->setTitle(jqLoadStr(53593));
  GroupBox2->setTitle(jqLoadStr(53594));
  GroupBox3->setTitle(jqLoadStr(53595));
  GroupBox4->setTitle(jqLoadStr(53605));
  GroupBox5->setTitle(jqLoadStr(53611));
  for (int i = 0; i < 6; ++i) CB[i]->setText(jqLoadStr(53596 + i));
  for (int i = 0; i < 5; ++i) RB[i]->setText(jqLoadStr(53606 + i));
  Label1->setText(jqLoadStr(53602));
  Label2->setText(jqLoadStr(53603));
  Label3->setText(jqLoadStr(53612));
  Label5->setText(jqLoadStr(53614));
  Label4->setText(jqLoadStr(53613));
  Button1->setText(jqLoadStr(55000));
  Button2->setText(jqLoadStr(55001));
}

void jqRegisterChartView() {
  if (!gChartForm) gChartForm = new TjqChartForm();
  jqRegisterAddInView(jqViewClassOf<TjqChartView>(), QStringLiteral("JQ_CHARTVIEW"),
                      DrawChartPicture, QStringLiteral("55225"));
}

void jqUnRegisterChartView() {
  jqReleaseAddInView(jqViewClassOf<TjqChartView>());
  delete gChartForm;
  gChartForm = nullptr;
}

}  // namespace quarnel
