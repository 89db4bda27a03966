// Previewing never changes a report: every sample, a cross-tab whose cell has a display format
// of its own and a report with every add-in and dialog control are saved before and after two
// previews from the main window and two from the designer, and the bytes are the same; the
// cross-tab prints its formatted cells every time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "app/main_form.h"
#include "app/reports_form.h"
#include "app/startup.h"
#include "app/tests/dialog_page_answer.h"
#include "app/tests/shell/sample_database.h"
#include "components/directory_edit.h"
#include "designer/designer_form.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/preview/preview_form.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/streams.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel::test {
namespace {

const QString kCrossName = QStringLiteral("Cross1");

class DesignKept : public ::testing::Test {
 protected:
  DesignKept() : folder_(scratchDir()) {
    QDir(folder_).mkpath(QStringLiteral("reports"));
    reports_ = folder_ + QStringLiteral("/reports");
    PrepareSampleDatabase(folder_);
    app_.CreateForms({});
    fMain->ExecutableFolder = folder_;
    fMain->Show();
    QApplication::processEvents();
    // Closes every preview as it comes up, keeping the texts of its pages, and answers a
    // dialog page with its "ОК".
    watch_.setInterval(20);
    QObject::connect(&watch_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* preview = dynamic_cast<TjqPreviewForm*>(w); preview && preview->isVisible()) {
          QStringList texts;
          for (int i = 0; i < preview->HeldPages->Count(); ++i) {
            preview->HeldPages->RebuildPage(i);
            for (const auto& v : preview->HeldPages->Pages(i).Page->ObjectList)
              if (v->Name.startsWith(QStringLiteral("CrossMemo")))
                texts << v->Memo.Text().trimmed();
            preview->HeldPages->Pages(i).Page.reset();
          }
          previews_.push_back(texts);
          preview->Close();
          return;
        }
      AnswerDialogPageOk();
    });
    watch_.start();
  }
  ~DesignKept() override {
    watch_.stop();
    app_.FreeForms();
  }

  // The report form without the time of its save (the last 8 bytes).
  static QByteArray Form(TjqReport& report) {
    TMemoryStream s;
    report.SaveToStream(s);
    return s.Bytes().chopped(8);
  }

  // Where two forms differ, with the bytes there; empty when they are equal.
  static std::string Difference(const QByteArray& a, const QByteArray& b) {
    if (a == b) return {};
    qsizetype i = 0;
    while (i < std::min(a.size(), b.size()) && a[i] == b[i]) ++i;
    return "differs at " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" +
           std::to_string(b.size()) + ": " + a.mid(std::max<qsizetype>(0, i - 40), 80).toHex(' ').toStdString() +
           " | " + b.mid(std::max<qsizetype>(0, i - 40), 80).toHex(' ').toStdString() + " | " +
           a.mid(std::max<qsizetype>(0, i - 40), 80).toStdString();
  }

  void Select(const QString& name) {
    fMain->eDir->SetText(reports_);
    fMain->RefreshList();
    for (int i = 0; i < fMain->eFile->topLevelItemCount(); ++i)
      if (QTreeWidgetItem* item = fMain->eFile->topLevelItem(i); item->text(0) == name) {
        fMain->eFile->setCurrentItem(item);
        item->setSelected(true);
        return;
      }
    ADD_FAILURE() << "not listed: " << name.toStdString();
  }

  // Runs action once the designer's window is up (the designer is modal).
  void InDesigner(const std::function<void(TjqDesignerForm&)>& action) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
      auto* designer = dynamic_cast<TjqDesignerForm*>(jqCurrentDesigner);
      if (!designer || !designer->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      // Nothing may leave the timer's handler: a failure is the test's.
      try {
        action(*designer);
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      designer->SetModalResult(mrCancel);
    });
    timer->start();
  }

  // Loads a sample into the main window's report, current; returns its dialog page.
  TjqPage* LoadSample(const QString& name) {
    TjqReport& report = *fReports->jqReport1;
    if (!report.LoadFromFile(QStringLiteral(QUARNEL_SOURCE_DIR "/examples/reports/") + name))
      return nullptr;
    jqCurReport = &report;
    for (int i = 0; i < report.Pages->Count(); ++i)
      if (report.Pages->Pages(i)->PageKind == ptDialog) return report.Pages->Pages(i);
    return nullptr;
  }

  // A copy of the sample orders list with a cross-tab of the order lines below its bands; the
  // table's cell template formats its sums as "1 234,50".
  void WriteCrossReport(const QString& file) {
    TjqReport& report = *fReports->jqReport1;
    TjqPage* dialog = LoadSample(QStringLiteral("orders_list.jqf"));
    ASSERT_NE(dialog, nullptr);
    std::unique_ptr<TjqView> query = jqCreateObject(otAddIn, QStringLiteral("TjqBDEQuery"));
    ASSERT_NE(query, nullptr);
    TjqView* q = query.get();
    dialog->Add(std::move(query));
    q->SetPropValue(QStringLiteral("Name"), QStringLiteral("Lines"));
    q->SetBounds(120, 24, 28, 28);
    q->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("SampleDB"));
    q->SetPropValue(QStringLiteral("SQL"),
                    QStringLiteral("SELECT o.status AS s, l.quantity AS q, l.price * 40 AS p FROM "
                                   "orders o JOIN order_lines l USING (order_id) WHERE "
                                   "l.quantity <= 3"));
    std::unique_ptr<TjqView> cross = jqCreateObject(otAddIn, QStringLiteral("TjqCrossView"));
    ASSERT_NE(cross, nullptr);
    TjqView* c = cross.get();
    c->Name = kCrossName;
    c->SetBounds(40, 600, 348, 94);
    c->Memo.SetText(QStringLiteral("DialogForm._Lines\r\ns;\r\nq;\r\np+;"));
    report.Pages->Pages(0)->Add(std::move(cross));
    QImage image(800, 800, QImage::Format_RGB32);
    {
      // Drawing makes the templates, as the designer does.
      TImageCanvas canvas(&image);
      c->Draw(&canvas);
      canvas.EndPaint();
    }
    auto* cell = dynamic_cast<TjqMemoView*>(report.FindObject(QStringLiteral("CellMemo") + kCrossName));
    ASSERT_NE(cell, nullptr);
    cell->Format = 16974380;
    report.SaveToFile(file);
  }

  // A copy of the sample with a dialog page holding one of every add-in on its report page and
  // one of every dialog control on its dialog page.
  void WriteEveryObjectReport(const QString& file) {
    TjqReport& report = *fReports->jqReport1;
    TjqPage* dialog = LoadSample(QStringLiteral("orders_by_status.jqf"));
    ASSERT_NE(dialog, nullptr);
    TjqPage* page = report.Pages->Pages(0);
    int x = 0, y = 0;
    for (int i = 0; i < jqAddInsCount; ++i) {
      const TjqAddInObjectInfo& info = jqAddIns[std::size_t(i)];
      std::unique_ptr<TjqView> view = jqCreateObject(otAddIn, info.ViewClass->ClassName());
      if (!view) continue;
      TjqView* v = view.get();
      if (info.IsDialogControl) {
        dialog->Add(std::move(view));
        v->CreateUniqueName();
        v->SetBounds(8 + (x % 6) * 60, 120 + (x / 6) * 40, 56, 24);
        ++x;
      } else {
        page->Add(std::move(view));
        v->CreateUniqueName();
        v->SetBounds(40 + (y % 4) * 160, 700 + (y / 4) * 90, 150, 80);
        ++y;
      }
    }
    ASSERT_GT(x, 3);
    ASSERT_GT(y, 3);
    report.SaveToFile(file);
  }

  QString folder_;
  QString reports_;
  TScriptedUiService ui_;
  TUiServiceScope scope_{ui_};
  TQuarnelApplication app_;
  QTimer watch_;
  std::vector<QStringList> previews_;
};

TEST_F(DesignKept, PreviewsFromTheMainWindowAndTheDesignerLeaveTheFormAsItWas) {
  QStringList names =
      QDir(QStringLiteral(QUARNEL_SOURCE_DIR "/examples/reports"))
          .entryList({QStringLiteral("*.jqf")}, QDir::Files, QDir::Name);
  // The example program's own report reads a query only that program makes.
  names.removeAll(QStringLiteral("customer_orders.jqf"));
  for (const QString& name : names)
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUARNEL_SOURCE_DIR "/examples/reports/") + name,
                            reports_ + u'/' + name));
  WriteCrossReport(reports_ + QStringLiteral("/cross.jqf"));
  WriteEveryObjectReport(reports_ + QStringLiteral("/every_object.jqf"));
  names << QStringLiteral("cross.jqf") << QStringLiteral("every_object.jqf");

  TjqReport& report = *fReports->jqReport1;
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(report.LoadFromFile(reports_ + u'/' + name));
    const QByteArray before = Form(report);
    previews_.clear();

    // Twice from the main window, which loads the file again for each.
    Select(name);
    fMain->bPreview->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fMain->bPreview->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(previews_.size(), 2u);
    EXPECT_EQ(Difference(Form(report), before), "");

    // Twice from the designer's own preview (the designer lays its bands over the page's width
    // as it opens the report: the form it opened is the one to keep).
    QByteArray opened, previewed;
    InDesigner([&](TjqDesignerForm& designer) {
      opened = Form(*jqCurReport);
      designer.FileBtn4Click();
      // The closed preview goes before the next one is made.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      designer.FileBtn4Click();
      previewed = Form(*jqCurReport);
    });
    fMain->bDesign->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(previews_.size(), 4u);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(Difference(previewed, opened), "");

    if (name == u"cross.jqf") {
      // Every preview printed the same cells, formatted by the template.
      ASSERT_FALSE(previews_[0].isEmpty());
      EXPECT_TRUE(previews_[0].join(u'|').contains(QRegularExpression(
          QStringLiteral("\\d[ \\x{a0}]\\d{3},\\d\\d"))))
          << previews_[0].join(u'|').toStdString();
      for (size_t i = 1; i < previews_.size(); ++i) EXPECT_EQ(previews_[i], previews_[0]) << i;
    }
  }
  for (const TUiCall& call : ui_.Calls())
    if (call.Kind == ucMessageBox) ADD_FAILURE() << call.Text.toStdString();
}

}  // namespace
}  // namespace quarnel::test
