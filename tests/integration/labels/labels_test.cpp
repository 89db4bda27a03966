// Every label and button of the system's dialogs shows whole: its text fits its control, a label
// shows no raw "&", and a label's text does not run under a box beside it. Checked at the default
// font and again in a second run of this program at 125% scaling.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <memory>

#include "components/date_edit.h"
#include "designer/band_editors.h"
#include "designer/combo_box.h"
#include "designer/des_options_form.h"
#include "designer/designer.h"
#include "designer/designer_form.h"
#include "designer/dock.h"
#include "designer/expression_builder.h"
#include "designer/format_form.h"
#include "designer/highlight_form.h"
#include "designer/insp_form.h"
#include "designer/memo_form.h"
#include "designer/object_editors.h"
#include "designer/pgopt_form.h"
#include "designer/speed_button.h"
#include "designer/syntax_memo_search.h"
#include "designer/templ_form.h"
#include "designer/vared_form.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/registries.h"
#include "engine/preview/text_search.h"
#include "engine/print/print_dialog.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "oracle_direct/query.h"
#include "oracle_direct/sql_editor.h"
#include "oracle_direct/variables_editor.h"
#include "oracle_oci/oci_error_dialog.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_addins/barcode/barcode_form.h"
#include "report_addins/crosstab/cross_form.h"
#include "report_addins/ole/ole_view.h"
#include "report_data/bde/bde_adapters.h"
#include "report_data/dialog_controls/controls.h"
#include "report_data/dialog_controls/std_control.h"
#include "report_data/editors/fields_editor_form.h"
#include "report_data/editors/sql_editor_form.h"
#include "report_data/tests/bde/bde_fixture.h"
#include "report_export/dotmatrix/printer_init_dialog.h"
#include "report_export/dotmatrix/text_adv_export.h"
#include "report_export/dotmatrix/text_export_dialog.h"
#include "report_export/images/image_export.h"
#include "report_export/images/image_export_dialog.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_dialogs.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/spreadsheet/excel_export.h"
#include "report_export/spreadsheet/ole_excel_export.h"
#include "report_export/spreadsheet/xml_excel_export.h"
#include "report_export/spreadsheet/zk_excel_export.h"
#include "report_export/text/csv_export.h"
#include "report_export/text/htm_export.h"
#include "report_export/text/rtf_export.h"
#include "report_export/text/text_export.h"

namespace quarnel {
namespace {

// The text a label or button shows: a mnemonic "&" goes, "&&" shows one "&".
QString Shown(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

bool HasMnemonic(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == u'&') {
      if (text[i + 1] != u'&') return true;
      ++i;
    }
  }
  return false;
}

bool IsBox(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w);
}

// What is wrong with the labels and buttons shown in window, one line each.
QStringList ToolButtonFaults(QWidget* window, bool picturesOnly);

QStringList Faults(QWidget* window) {
  QStringList faults;
  const auto name = [](const QWidget* w, const QString& text) {
    return QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
  };
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(window) || label->wordWrap() || label->text().isEmpty() ||
        label->textFormat() == Qt::RichText || !label->pixmap().isNull())
      continue;
    const QString text = label->text();
    if (Qt::mightBeRichText(text)) continue;
    if (!label->buddy() && HasMnemonic(text)) faults << name(label, text) + QStringLiteral(" shows &");
    const QString shown = label->buddy() ? Shown(text) : text;
    const QFontMetrics fm(label->font());
    int widest = 0;
    for (const QString& line : shown.split(u'\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    const QRect room = label->contentsRect();
    if (widest > room.width()) {
      faults << name(label, text) + QStringLiteral(" cut: %1 of %2").arg(room.width()).arg(widest);
    }
    // The text must not run under a box beside or below it.
    const QRect drawn(label->geometry().topLeft(), QSize(std::min(widest, room.width()), fm.height()));
    for (QObject* o : label->parentWidget()->children()) {
      auto* box = qobject_cast<QWidget*>(o);
      if (box && box != label && IsBox(box) && box->isVisibleTo(window) &&
          drawn.intersects(box->geometry()))
        faults << name(label, text) + QStringLiteral(" under ") + box->objectName();
    }
  }
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(window) || button->text().isEmpty()) continue;
    const QFontMetrics fm(button->font());
    const int text = fm.horizontalAdvance(Shown(button->text()));
    int room = button->width();
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
      room = button->width() - (button->sizeHint().width() - text);
    } else if (qobject_cast<QPushButton*>(button)) {
      room = button->width() - 6 - (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    } else {
      continue;
    }
    if (text > room) {
      faults << name(button, button->text()) +
                    QStringLiteral(" cut: %1 of %2").arg(room).arg(text);
    }
  }
  for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
    if (!group->isVisibleTo(window) || group->title().isEmpty()) continue;
    const int text = QFontMetrics(group->font()).horizontalAdvance(Shown(group->title()));
    if (text + 8 > group->width())
      faults << name(group, group->title()) + QStringLiteral(" cut");
  }
  return faults;
}

// With QUARNEL_LABEL_SHOTS naming a folder, each dialog checked is also saved there as a picture
// for a person to look at.
void Shoot(QWidget* window, const QString& name) {
  const QString folder = qEnvironmentVariable("QUARNEL_LABEL_SHOTS");
  if (folder.isEmpty()) return;
  const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
  window->grab().save(QDir(folder).filePath(QString(name).replace(u' ', u'_') + u'@' + scale +
                                            QStringLiteral(".png")));
}

struct Dialog {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> make;
};

template <class T>
Dialog Of(const char* name) {
  return {name, [] { return std::unique_ptr<QWidget>(new T()); }};
}

// The tests that filter names run again in a second run of this program at 125% scaling.
void RunScaled(const char* filter) {
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.25"));
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=") + QString::fromLatin1(filter)});
  ASSERT_TRUE(run.waitForFinished(120000));
  EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
}

TEST(Labels, EveryDialogShowsItsLabelsWhole) {
  TjqEngineScope engine;
  TjqPrinterScope printer;
  TScriptedUiService ui;
  TUiServiceScope uiScope{ui};
  TjqDesignerScope designer;
  jqRegisterStandardViews();
  const Dialog dialogs[] = {
      Of<TjqBandEditorForm>("band editor"),
      Of<TjqVBandEditorForm>("cross band editor"),
      Of<TjqBandTypesForm>("band types"),
      Of<TjqGroupEditorForm>("group editor"),
      Of<TjqFmtForm>("display format"),
      Of<TjqRestrictionsForm>("restrictions"),
      Of<TjqAttrEditorForm>("attributes"),
      Of<TjqDocOptForm>("report options"),
      Of<TjqDesOptionsForm>("designer options"),
      Of<TjqExprForm>("expression builder"),
      Of<TjqVarForm>("variable picker"),
      Of<TjqVaredForm>("variables editor"),
      Of<TjqPgoptForm>("page options"),
      Of<TjqHilightForm>("highlight"),
      Of<TjqTemplNewForm>("new template"),
      Of<TSynMemoSearch>("find text"),
      Of<TjqEditorForm>("memo editor"),
      Of<TjqDBSQLEditorForm>("SQL editor"),
      Of<TjqPreviewSearchForm>("preview search"),
      Of<TjqImgFltSet>("picture export"),
      Of<TjqRTF_rsExportForm>("RTF export"),
      Of<TjqTEXTExprSet>("text printer export"),
      Of<TZkExportDialog>("spreadsheet export"),
      Of<TjqBarCodeForm>("barcode editor"),
      Of<TjqCrossForm>("cross-tab editor"),
      Of<oci::TQKOciErrorFrm>("server error"),
      Of<oradirect::TVariablesForm>("direct variables editor"),
      Of<oradirect::TSQLEditForm>("direct SQL editor"),
  };
  for (const Dialog& dialog : dialogs) {
    SCOPED_TRACE(dialog.name);
    std::unique_ptr<QWidget> window = dialog.make();
    window->show();
    QCoreApplication::processEvents();
    Shoot(window.get(), dialog.name);
    const QStringList faults = Faults(window.get()) + ToolButtonFaults(window.get(), false);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    window->hide();
  }
}

// The band type dialog names every type in Russian, each caption whole beside its button.
TEST(Labels, BandTypesAreNamedInRussian) {
  TjqEngineScope engine;
  TjqPrinterScope printer;
  TScriptedUiService ui;
  TUiServiceScope uiScope{ui};
  TjqDesignerScope designer;
  TjqBandTypesForm form;
  form.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(form.Buttons.size(), 22u);
  QStringList latin;
  for (QRadioButton* button : form.Buttons)
    if (button->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
      latin << button->text();
  EXPECT_TRUE(latin.isEmpty()) << latin.join(u',').toStdString();
  const QStringList faults = Faults(&form);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// ---- the preview's dialogs and the dialogs every export filter shows

// What else is cut in the preview's and the export filters' dialogs: a wrapped hint taller than
// its room, and an entry of a list box that the closed list cannot show whole.
QStringList WrapAndListFaults(QWidget* window, bool largerType) {
  QStringList faults;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(window) || !label->wordWrap() || label->text().isEmpty()) continue;
    const QRect room = label->contentsRect();
    const int needed = label->heightForWidth(room.width());
    if (needed > room.height()) {
      faults << QStringLiteral("%1 \"%2\" cut: %3 of %4 high")
                    .arg(label->objectName(), label->text())
                    .arg(room.height())
                    .arg(needed);
    }
    // The label itself must lie inside what its parent shows.
    if (QWidget* parent = label->parentWidget();
        parent && label->geometry().bottom() >= parent->height())
      faults << QStringLiteral("%1 \"%2\" runs past the bottom of %3")
                    .arg(label->objectName(), label->text(), parent->objectName());
    // Desktops that scale only their fonts by a quarter keep the windows' sizes: the export
    // dialogs' wrapped hints must fit their room in the larger type too.
    if (!largerType) continue;
    QFont larger = label->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    const int largerNeeded =
        QFontMetrics(larger)
            .boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text())
            .height();
    if (largerNeeded > room.height()) {
      faults << QStringLiteral("%1 \"%2\" cut in type a quarter larger: %3 of %4 high")
                    .arg(label->objectName(), label->text())
                    .arg(room.height())
                    .arg(largerNeeded);
    }

  }
  for (QComboBox* list : window->findChildren<QComboBox*>()) {
    if (!list->isVisibleTo(window) || list->isEditable()) continue;
    QStyleOptionComboBox option;
    option.initFrom(list);
    const int room =
        list->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
            .width();
    const QFontMetrics fm(list->font());
    for (int i = 0; i < list->count(); ++i) {
      const int text = fm.horizontalAdvance(list->itemText(i));
      if (text > room) {
        faults << QStringLiteral("%1 \"%2\" cut: %3 of %4")
                      .arg(list->objectName(), list->itemText(i))
                      .arg(room)
                      .arg(text);
      }
    }
  }
  return faults;
}

// Runs show, which opens a modal dialog as the user gets it, and collects what is cut in that
// dialog before cancelling it.
QStringList FaultsOfTheDialogShown(const std::function<void()>& show) {
  QStringList faults{QStringLiteral("no dialog was shown")};
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<TForm*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll.stop();
    Shoot(dialog, dialog->objectName().isEmpty() ? dialog->ClassName() : dialog->objectName());
    faults = Faults(dialog) + WrapAndListFaults(dialog, true) + ToolButtonFaults(dialog, false);
    dialog->SetModalResult(mrCancel);
  });
  poll.start();
  show();
  return faults;
}

// What is cut in a dialog of the preview or an export filter, by the dialog's name.
struct CheckedDialog {
  const char* name;
  std::function<QStringList()> faults;
};

// The dialog shown as the window it is.
QStringList FaultsOfTheWindow(QWidget& window, bool largerType = false) {
  window.show();
  QCoreApplication::processEvents();
  return Faults(&window) + WrapAndListFaults(&window, largerType) +
         ToolButtonFaults(&window, false);
}

template <class T>
CheckedDialog Window(const char* name) {
  return {name, [] {
            T window;
            return FaultsOfTheWindow(window);
          }};
}

// A filter's own dialog, opened as the export opens it.
template <class Filter>
CheckedDialog OfFilter(const char* name) {
  return {name, [] {
            Filter filter;
            filter.ShowDialog = true;
            return FaultsOfTheDialogShown([&] { filter.ShowModal(); });
          }};
}

TEST(Labels, PreviewAndExportDialogsShowTheirLabelsWhole) {
  TjqEngineScope engine;
  TjqPrinterScope printer;
  TScriptedUiService ui;
  TUiServiceScope uiScope{ui};
  jqRegisterStandardViews();
  const CheckedDialog dialogs[] = {
      Window<TjqPrintForm>("print"),
      Window<TjqPreviewSearchForm>("preview search"),
      {"dot-matrix printer",
       [] {
         TjqTextAdvExport filter;
         TjqPrnInit window(&filter);
         return FaultsOfTheWindow(window);
       }},
      OfFilter<TjqTextExport>("text"),
      OfFilter<TjqRTFExport>("text RTF"),
      OfFilter<TjqHTMExport>("HTML"),
      OfFilter<TjqCSVExport>("CSV"),
      OfFilter<TjqBMPExport>("BMP"),
      OfFilter<TjqTIFFExport>("TIFF"),
      OfFilter<TjqJPEGExport>("JPEG"),
      OfFilter<TjqXMLExcelExport>("XML spreadsheet"),
      OfFilter<TjqExcelExport>("spreadsheet"),
      OfFilter<TZkJqExcelExport>("fast spreadsheet"),
      OfFilter<TjqOLEExcelExport>("OLE sheet"),
      OfFilter<TjqRtfAdvExport>("enhanced RTF"),
      OfFilter<TjqRTF_rsExport>("RTF"),
      OfFilter<TjqTextAdvExport>("dot-matrix text"),
  };
  // At the tests' pinned font and at the one a desktop gives them (DejaVu Sans, wider), where
  // a user saving from the preview found a label running under its box.
  const QFont pinned = QApplication::font();
  for (const QFont& font : {pinned, QFont(QStringLiteral("DejaVu Sans"), 9)}) {
    QApplication::setFont(font);
    for (const CheckedDialog& dialog : dialogs) {
      SCOPED_TRACE(std::string(dialog.name) + " at " + font.family().toStdString());
      const QStringList faults = dialog.faults();
      EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
  }
  QApplication::setFont(pinned);
}

// Every check above again at 125% scaling, in a second run of this program.
TEST(Labels, EveryDialogShowsItsLabelsWholeAtOneAndAQuarter) {
  if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) GTEST_SKIP() << "this is the scaled run";
  RunScaled("Labels.*-Labels.*AtOneAndAQuarter");
}

// ---------------------------------------------------------------------------------------------
// The dialogs that cut their texts only when they show data, the lists whose lines must fit
// their column, and the tool buttons that must show pictures.

// Lines of lists and trees whose text runs past their column: what the item delegate needs for
// the line (text, picture and margins) against the column's width.
QStringList ItemFaults(QWidget* window) {
  QStringList faults;
  for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
    if (!view->isVisibleTo(window) || !view->model()) continue;
    const QAbstractItemModel* model = view->model();
    auto* tree = qobject_cast<QTreeView*>(view);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
    option.features = QStyleOptionViewItem::HasDisplay;
    for (int row = 0; row < model->rowCount(); ++row) {
      for (int column = 0; column < model->columnCount(); ++column) {
        if (tree && tree->isColumnHidden(column)) continue;
        const QModelIndex index = model->index(row, column);
        const QString text = index.data().toString();
        if (text.isEmpty()) continue;
        const int room = tree ? tree->columnWidth(column) : view->viewport()->width();
        const int need = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
        if (need > room)
          faults << QStringLiteral("%1 line \"%2\" cut: %3 of %4")
                        .arg(view->objectName(), text)
                        .arg(room)
                        .arg(need);
      }
    }
  }
  return faults;
}

// Tool buttons that show no picture, and tool bars that hide buttons behind their extension
// arrow. A speed button may show a caption instead (an operator row) unless picturesOnly; its
// caption must then fit, and a button with neither is blank.
QStringList ToolButtonFaults(QWidget* window, bool picturesOnly) {
  QStringList faults;
  for (QToolButton* button : window->findChildren<QToolButton*>()) {
    if (!button->isVisibleTo(window) || button->objectName() == u"qt_toolbar_ext_button") continue;
    const bool arrow = button->arrowType() != Qt::NoArrow;
    if ((button->icon().isNull() && !arrow) || button->toolButtonStyle() == Qt::ToolButtonTextOnly)
      faults << QStringLiteral("%1 \"%2\" (in %3) shows no picture")
                    .arg(button->objectName(), button->text(),
                         QString::fromLatin1(button->parentWidget()->metaObject()->className()) +
                             u' ' + button->parentWidget()->objectName());
  }
  for (TjqSpeedButton* button : window->findChildren<TjqSpeedButton*>()) {
    if (!button->isVisibleTo(window) || !button->GetGlyph().Empty()) continue;
    const QString caption = Shown(button->Caption());
    const int text = QFontMetrics(button->font()).horizontalAdvance(caption);
    if (caption.isEmpty())
      faults << button->objectName() + QStringLiteral(" is blank");
    else if (picturesOnly)
      faults << button->objectName() +
                    QStringLiteral(" shows \"%1\", not its picture").arg(caption);
    else if (text + 4 > button->width())
      faults << button->objectName() + QStringLiteral(" \"%1\" cut: %2 of %3")
                                           .arg(caption)
                                           .arg(button->width() - 4)
                                           .arg(text);
  }
  for (QToolBar* bar : window->findChildren<QToolBar*>()) {
    for (QAction* action : bar->actions()) {
      QWidget* shown = bar->widgetForAction(action);
      if (shown && !shown->isVisibleTo(window))
        faults << shown->objectName() + QStringLiteral(" hidden behind the tool bar's arrow");
    }
  }
  return faults;
}

QStringList AllFaults(QWidget* window, bool picturesOnly) {
  return Faults(window) + ItemFaults(window) + ToolButtonFaults(window, picturesOnly);
}

// The inspector's rows whose name runs past the name column, measured with the font it paints.
QStringList InspectorFaults(const TjqInspForm& inspector) {
  TBitmap measure(1, 1, pf24bit);
  TCanvas& canvas = measure.Canvas();
  canvas.Font().SetName(QStringLiteral("MS Sans Serif"));
  canvas.Font().SetSize(8);
  QStringList faults;
  for (int i = 0; i < inspector.RowCount(); ++i) {
    const QString name = inspector.ShownName(i);
    // Names are drawn from x 5 and clipped at the split less 2.
    const int room = inspector.SplitX - 2 - 5;
    if (canvas.TextWidth(name) > room)
      faults << QStringLiteral("%1 cut: %2 of %3").arg(name).arg(room).arg(canvas.TextWidth(name));
  }
  return faults;
}

class DataLabels : public test::BdeTest {
 protected:
  ~DataLabels() override { owned_.clear(); }

  template <class T>
  T* Own(std::unique_ptr<T> object) {
    T* raw = object.get();
    owned_.emplace_back(std::move(object));
    return raw;
  }

  // A query on the sample database as a user writes one: long column names, a parameter.
  TjqBDEQuery* Query(const QString& name, const QString& sql) {
    auto* q = Own(std::make_unique<TjqBDEQuery>());
    q->SetPropValue(QStringLiteral("Name"), name);
    q->SetPropValue(QStringLiteral("DatabaseName"), dbFile_);
    q->SetPropValue(QStringLiteral("SQL"), sql);
    return q;
  }

  // Shows window and checks it; tool buttons must show pictures where picturesOnly.
  static void Check(QWidget* window, const QString& name, bool picturesOnly = false) {
    window->show();
    QCoreApplication::processEvents();
    Shoot(window, name);
    const QStringList faults = AllFaults(window, picturesOnly);
    EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n"
                                  << faults.join(u'\n').toStdString();
  }

  TjqDesignerScope designer_;
  std::vector<std::unique_ptr<TObject>> owned_;
};

TEST_F(DataLabels, DialogsShowTheirDataWhole) {
  const QString ordersSql = QStringLiteral(
      "SELECT o.order_id, c.name AS customer_name, c.credit_limit AS customer_credit_limit, "
      "SUM(l.quantity * l.price) AS order_total_amount FROM orders o "
      "JOIN customers c ON c.customer_id = o.customer_id "
      "JOIN order_lines l ON l.order_id = o.order_id GROUP BY o.order_id, c.name, c.credit_limit");
  // Fields of a real query, every one persistent as the fields editor lists them.
  TjqBDEQuery* orders = Query(QStringLiteral("OrdersWithTotals"), ordersSql);
  orders->Query()->FieldDefs().Update();
  for (int i = 0; i < orders->Query()->FieldDefs().Count(); ++i)
    orders->Query()->FieldDefs()[i]->CreateField(orders->Query());
  // Parameters of a query whose master source gives their values.
  auto* customers = Own(std::make_unique<TjqBDETable>());
  customers->SetPropValue(QStringLiteral("Name"), QStringLiteral("Customers"));
  customers->SetPropValue(QStringLiteral("DatabaseName"), dbFile_);
  customers->SetPropValue(QStringLiteral("TableName"), QStringLiteral("customers"));
  TjqBDEQuery* lines =
      Query(QStringLiteral("OrderLines"),
            QStringLiteral("SELECT * FROM orders WHERE customer_id = :customer_id AND "
                           "order_date >= :first_order_date"));
  lines->SetPropValue(QStringLiteral("MasterSource"), QStringLiteral("Customers"));
  // Bind variables with typed names and their types.
  oradirect::TOracleQuery direct;
  direct.DeclareVariable(QStringLiteral(":MINP"), 3);
  direct.DeclareVariable(QStringLiteral(":CUSTOMER_NAME"), 5);
  direct.DeclareVariable(QStringLiteral(":FIRST_ORDER_DATE"), 12);
  direct.DeclareVariable(QStringLiteral(":NAMES"), 10);

  {
    TjqDBFieldsEditorForm form(orders->Query());
    Check(&form, QStringLiteral("fields editor with data"));
  }
  {
    TjqDBFieldsListForm form(Query(QStringLiteral("Plain"), ordersSql)->Query());
    Check(&form, QStringLiteral("field list with data"));
  }
  {
    TjqDBLookupFieldForm form(orders->Query());
    Check(&form, QStringLiteral("lookup field"));
  }
  {
    TjqBDEParamsForm form(lines);
    Check(&form, QStringLiteral("query parameters"));
  }
  {
    oradirect::TVariablesForm form;
    form.SetVariables(direct.Variables());
    Check(&form, QStringLiteral("direct variables editor with data"));
  }
  {
    TjqOleForm form;
    form.FormShow();
    Check(&form, QStringLiteral("OLE editor"));
  }
  {
    oci::TQKOciErrorFrm form;
    Check(&form, QStringLiteral("server error"));
    form.DetailsBtnClick();
    Check(&form, QStringLiteral("server error with details"));
  }
  {
    oradirect::TSQLEditForm form;
    Check(&form, QStringLiteral("direct SQL editor"), true);
    // Narrowed as far as it goes, it still shows every button.
    form.resize(100, form.height());
    QCoreApplication::processEvents();
    const QStringList hidden = ToolButtonFaults(&form, true);
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(u'\n').toStdString();
  }
  {
    TjqDBSQLEditorForm form;
    Check(&form, QStringLiteral("SQL editor"), true);
  }
}

// The designer's dialogs whose boxes open a picker: the picker buttons show their pictures, the
// operator row its whole captions, the variable categories their whole names.
TEST_F(DataLabels, PickerButtonsShowTheirPictures) {
  const Dialog dialogs[] = {
      Of<TjqGroupEditorForm>("group editor"), Of<TjqAttrEditorForm>("attributes"),
      Of<TjqHilightForm>("highlight"),        Of<TjqBarCodeForm>("barcode editor"),
      Of<TjqExprForm>("expression builder"),  Of<TjqVarForm>("variable picker"),
      Of<TjqFuncArgForm>("function arguments"),
  };
  for (const Dialog& dialog : dialogs) {
    std::unique_ptr<QWidget> window = dialog.make();
    Check(window.get(), QString::fromLatin1(dialog.name));
  }
}

// The designer over a report with data objects: every tool button shows its picture and the
// inspector shows every property name of the objects whole.
TEST_F(DataLabels, DesignerShowsPicturesAndWholePropertyNames) {
  // The dialog controls are on the palette, as in the program.
  jqRegisterDialogControls();
  struct Unregister {
    ~Unregister() { jqUnRegisterDialogControls(); }
  } unregister;
  TjqReport& report = NewReport();
  TjqPage* page = &Page(0);
  const int dialog = AddDialogPage();
  QStringList names;
  const auto place = [&](TjqPage* on, std::unique_ptr<TjqView> view, const QString& name) {
    view->Name = name;
    view->SetBounds(20, 20 + 40 * int(names.size()), 100, 20);
    names << name;
    TjqView* placed = view.get();
    on->Add(std::move(view));
    return placed;
  };
  TjqPage* form = &Page(dialog);
  TjqView* database = place(form, std::make_unique<TjqBDEDatabase>(), QStringLiteral("Database1"));
  database->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("SampleDB"));
  database->SetPropValue(QStringLiteral("DriverName"), QStringLiteral("SQLITE"));
  database->SetPropValue(QStringLiteral("Params"), QStringLiteral("DATABASE=") + dbFile_);
  database->SetPropValue(QStringLiteral("Connected"), true);
  place(form, std::make_unique<TjqBDEQuery>(), QStringLiteral("Query1"));
  place(form, std::make_unique<TjqBDETable>(), QStringLiteral("Table1"));
  auto* dateEdit = static_cast<TjqDateEditControl*>(
      place(form, std::make_unique<TjqDateEditControl>(), QStringLiteral("DateEdit1")));
  place(page, std::make_unique<TjqMemoView>(), QStringLiteral("Memo1"));
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* form = dynamic_cast<TjqDesignerForm*>(jqCurrentDesigner);
    if (!form) return;
    ran = true;
    // The designer closes however the checks end.
    struct Leave {
      TjqDesignerForm* form;
      ~Leave() {
        form->SetModified(false);
        form->ExitB->Click();
      }
    } leave{form};
    QCoreApplication::processEvents();
    Shoot(form, QStringLiteral("designer"));
    const QStringList pictures = ToolButtonFaults(form, true);
    EXPECT_TRUE(pictures.isEmpty()) << pictures.join(u'\n').toStdString();
    // The font box shows a name too long for it from its first letter.
    QLineEdit* fontName = form->C2->lineEdit();
    int longest = 0;
    for (int i = 1; i < form->C2->count(); ++i)
      if (form->C2->itemText(i).size() > form->C2->itemText(longest).size()) longest = i;
    form->C2->setCurrentIndex(longest);
    EXPECT_GT(fontName->fontMetrics().horizontalAdvance(fontName->text()), fontName->width());
    EXPECT_EQ(fontName->cursorPosition(), 0);
    for (int p = 0; p < 2; ++p) {
      form->SwitchPage(p);
      for (const QString& name : names) {
        if ((name == u"Memo1") != (p == 0)) continue;
        form->SelectObjectByName(name);
        QCoreApplication::processEvents();
        ASSERT_GT(form->InspForm->RowCount(), 5) << name.toStdString();
        Shoot(form->InspForm, QStringLiteral("inspector ") + name);
        const QStringList cut = InspectorFaults(*form->InspForm);
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ":\n" << cut.join(u'\n').toStdString();
        // The status bar names the selected object whole.
        auto* status = form->StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel2"));
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->text().startsWith(name)) << status->text().toStdString();
        EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()),
                  status->contentsRect().width())
            << status->text().toStdString();
      }
    }
    // A name typed for the connected database is refused, in Russian and saying why.
    form->SwitchPage(dialog);
    form->SelectObjectByName(QStringLiteral("Database1"));
    TjqInspForm& inspector = *form->InspForm;
    for (int i = 0; i < inspector.RowCount(); ++i)
      if (inspector.RowName(i) == u"DatabaseName") inspector.SelectRow(i);
    const size_t shown = ui_.Calls().size();
    inspector.Edit1->setText(QStringLiteral("Other"));
    inspector.Edit1->setModified(true);
    QTest::keyClick(inspector.Edit1, Qt::Key_Return);
    ASSERT_EQ(ui_.Calls().size(), shown + 1);
    EXPECT_EQ(ui_.Calls().back().Text,
              QStringLiteral("Database1: свойство DatabaseName нельзя изменить, пока база данных "
                             "подключена; сначала установите Connected в False."));
    EXPECT_EQ(database->GetPropValue(QStringLiteral("DatabaseName")).AsString(),
              QStringLiteral("SampleDB"));
    // The date edit's Date is typed in its row as the author does; a text that is no date is
    // refused in Russian and the date stays.
    form->SelectObjectByName(QStringLiteral("DateEdit1"));
    const auto typeDate = [&](const QString& text) {
      int row = -1;
      for (int i = 0; i < inspector.RowCount(); ++i)
        if (inspector.RowName(i) == u"Date") row = i;
      ASSERT_GE(row, 0);
      inspector.SelectRow(row);
      inspector.Edit1->setText(text);
      inspector.Edit1->setModified(true);
      QTest::keyClick(inspector.Edit1, Qt::Key_Return);
    };
    typeDate(QStringLiteral("05.11.2026"));
    EXPECT_EQ(dateEdit->DateEdit->GetDate(), EncodeDate(2026, 11, 5));
    const size_t told = ui_.Calls().size();
    typeDate(QStringLiteral("завтра"));
    ASSERT_EQ(ui_.Calls().size(), told + 1);
    EXPECT_TRUE(ui_.Calls().back().Text.contains(QStringLiteral("не является датой")))
        << ui_.Calls().back().Text.toStdString();
    EXPECT_EQ(dateEdit->DateEdit->GetDate(), EncodeDate(2026, 11, 5));
  });
  report.DesignReport();
  EXPECT_TRUE(ran);
}

// The dialogs whose labels a report author found cut, at the font a desktop without the tests'
// pinned fonts gives them (DejaVu Sans, wider than the tests' Liberation Sans).
TEST_F(DataLabels, DialogsShowTheirLabelsWholeAtTheDesktopFont) {
  const QFont pinned = QApplication::font();
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  struct Restore {
    QFont font;
    ~Restore() { QApplication::setFont(font); }
  } restore{pinned};
  TjqBDEQuery* orders = Query(QStringLiteral("Orders"),
                              QStringLiteral("SELECT order_id, customer_id FROM orders"));
  const Dialog dialogs[] = {
      Of<TjqBarCodeForm>("barcode editor"),
      Of<TjqFmtForm>("display format"),
      Of<TjqBandTypesForm>("band types"),
      {"fields editor",
       [orders] { return std::unique_ptr<QWidget>(new TjqDBFieldsEditorForm(orders->Query())); }},
  };
  for (const Dialog& dialog : dialogs) {
    std::unique_ptr<QWidget> window = dialog.make();
    Check(window.get(), QString::fromLatin1(dialog.name) + QStringLiteral(" (desktop font)"));
  }
}

TEST(DataLabelsScaled, AtOneAndAQuarter) {
  if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) GTEST_SKIP() << "this is the scaled run";
  RunScaled("DataLabels.*");
}

}  // namespace
}  // namespace quarnel
