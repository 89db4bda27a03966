#pragma once
// TjqChartView: the report object that prints a business chart. Its memo holds captions (line 1)
// and values (line 2, or one line per series), separated by ";". They are written by the user
// or, while a report is built, collected from the printed texts of two named objects of the
// page (the watch mechanism); printing the chart stores the collected lines and starts anew.
#include <QString>
#include <memory>
#include <optional>

#include "engine/model/view.h"
#include "platform/rtl/component.h"
#include "platform/ui/form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace quarnel {

class TChart;
class TMetafile;
class TjqSpeedButton;

class TjqChartView : public TjqView {
  QUARNEL_OBJECT(TjqChartView, TjqView)

 public:
  TjqChartView();
  ~TjqChartView() override;

  void DefineProperties() override;
  void WatchView(TjqView* view) override;
  void Draw(TCanvas* canvas) override;
  // The base output, then the collected lines are cleared and the series count restarts.
  void StreamOut(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void FillPopupMenu(QMenu*) override {}
  void ShowEditor() override;

  // Prepares ChartControl from the memo and draws it into DrawArea; false when nothing was
  // drawn (the data do not pair up).
  bool ShowChart();

  std::unique_ptr<TChart> ChartControl;
  std::unique_ptr<TMetafile> SavedPicture;
  // The stored picture SavedPicture was read from: written back as it came while the chart has
  // no data of its own, so a prepared chart read and saved again keeps its picture.
  QByteArray SavedPictureBytes;
  qint32 SeriesCounter = 0;
  quint8 ChartKind = 0;
  quint8 View3D = 1;
  quint8 SingleSeries = 1;
  quint8 ShowLegend = 1;
  quint8 ShowAxes = 0;
  quint8 ShowMarks = 1;
  quint8 Colored = 1;
  quint8 MarksStyle = 0;
  qint32 TopCount = 0;
  QString LegendObject;
  QString ValueObject;
  QString OtherCaption;

 private:
  // Background, then text in red over the draw area in place of the chart.
  void DrawMessage(const QString& text);

  int unscaledWidth_ = 0, unscaledHeight_ = 0;
};

// The value of one item: the number inside it with the locale's separators (or the other
// decimal separator); 0 for a blank item, nothing for a text that holds no number.
std::optional<double> jqChartNumber(const QString& item);
// The same, 0 for a text that holds no number.
double jqChartValue(const QString& item);
// Keeps the top values of captions and values (each item followed by ";"), largest first,
// summing the rest under otherCaption when it is not empty.
void jqChartTopN(QString& captions, QString& values, int count, const QString& otherCaption);

// The chart editor: three pages (type, data, marks), shared by all chart views.
class TjqChartForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqChartForm, TForm)

 public:
  TjqChartForm();
  ~TjqChartForm() override;

  void FormShow();

  QTabWidget* Page1 = nullptr;
  QWidget* Tab1 = nullptr;
  QWidget* Tab2 = nullptr;
  QWidget* Tab3 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  QGroupBox* GroupBox5 = nullptr;
  TjqSpeedButton* SB[6] = {};
  QCheckBox* CB[6] = {};
  QRadioButton* RB[5] = {};
  QLineEdit* E1 = nullptr;
  QLineEdit* E2 = nullptr;
  QLineEdit* E3 = nullptr;
  QLineEdit* E4 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
};

class TjqChartObject final : public TComponent {
  QUARNEL_OBJECT(TjqChartObject, TComponent)

 public:
  using TComponent::TComponent;
};

// The module's editor (nullptr outside the module's life).
TjqChartForm* jqChartForm();

// Module start and end: the palette entry (hint 55225) and the editor.
void jqRegisterChartView();
void jqUnRegisterChartView();

}  // namespace quarnel
