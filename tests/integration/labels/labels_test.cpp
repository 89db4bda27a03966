// Every label and button of the system's dialogs shows whole: its text fits its control, a label
// shows no raw "&", and a label's text does not run under a box beside it. Checked at the default
// font and again in a second run of this program at 125% scaling.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "designer/band_editors.h"
#include "designer/des_options_form.h"
#include "designer/designer.h"
#include "designer/expression_builder.h"
#include "designer/format_form.h"
#include "designer/highlight_form.h"
#include "designer/memo_form.h"
#include "designer/object_editors.h"
#include "designer/pgopt_form.h"
#include "designer/syntax_memo_search.h"
#include "designer/templ_form.h"
#include "designer/vared_form.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/preview/text_search.h"
#include "engine/print/print_dialog.h"
#include "engine/views/standard_views.h"
#include "oracle_direct/sql_editor.h"
#include "oracle_direct/variables_editor.h"
#include "oracle_oci/oci_error_dialog.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_addins/barcode/barcode_form.h"
#include "report_addins/crosstab/cross_form.h"
#include "report_data/editors/sql_editor_form.h"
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

struct Dialog {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> make;
};

template <class T>
Dialog Of(const char* name) {
  return {name, [] { return std::unique_ptr<QWidget>(new T()); }};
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
    const QStringList faults = Faults(window.get());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    window->hide();
  }
}

// ---- the preview's dialogs and the dialogs every export filter shows

// What else is cut in the preview's and the export filters' dialogs: a wrapped hint taller than
// its room, and an entry of a list box that the closed list cannot show whole.
QStringList WrapAndListFaults(QWidget* window) {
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
    faults = Faults(dialog) + WrapAndListFaults(dialog);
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
QStringList FaultsOfTheWindow(QWidget& window) {
  window.show();
  QCoreApplication::processEvents();
  return Faults(&window) + WrapAndListFaults(&window);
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
  for (const CheckedDialog& dialog : dialogs) {
    SCOPED_TRACE(dialog.name);
    const QStringList faults = dialog.faults();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
  }
}

// Every check above again at 125% scaling, in a second run of this program.
TEST(Labels, EveryDialogShowsItsLabelsWholeAtOneAndAQuarter) {
  if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) GTEST_SKIP() << "this is the scaled run";
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.25"));
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=Labels.*-Labels.*AtOneAndAQuarter")});
  ASSERT_TRUE(run.waitForFinished(120000));
  EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
}

}  // namespace
}  // namespace quarnel
