#pragma once
// Shared set-up of the BDE adapter tests: the engine with the report model, the build and the
// adapters registered, a scripted UI, a copy of the sample database in a scratch folder and
// helpers that save and load report forms.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <memory>

#include "engine/build/build_driver.h"
#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/dataset.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/registries.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/script/parser.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "platform/db/bde/database.h"
#include "platform/db/bde/query.h"
#include "platform/db/bde/table.h"
#include "platform/db/fields.h"
#include "platform/db/params.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_data/bde/bde_adapters.h"
#include "tests/common/test_support.h"

namespace quarnel::test {

class BdeTest : public ::testing::Test {
 protected:
  BdeTest() {
    jqRegisterStandardViews();
    jqRegisterReportModel();
    jqRegisterBuildDriver();
    jqRegisterBDEAdapters();
    jqDocMode = 0;
    jqFirstPass = 0;
    jqStreamVersion = jqCurrentStreamVersion;
    dbFile_ = QDir(scratchDir()).filePath(QStringLiteral("sample.db"));
    if (!QFile::exists(dbFile_)) {
      QFile script(QStringLiteral(QUARNEL_SOURCE_DIR "/data/sample/sample_db.sql"));
      EXPECT_TRUE(script.open(QIODevice::ReadOnly));
      CreateDatabaseFromScript(dbFile_, QString::fromUtf8(script.readAll()));
    }
  }
  ~BdeTest() override {
    report_.reset();
    jqUnRegisterBDEAdapters();
    jqCurReport = nullptr;
    jqCurView = nullptr;
    jqCurPage = nullptr;
    jqDocMode = 0;
    Session().DropConnections();
  }

  TjqReport& NewReport() {
    report_ = std::make_unique<TjqReport>(&owner_);
    jqCurReport = report_.get();
    report_->Pages->Add();
    return *report_;
  }
  TjqPage& Page(int index = 0) { return *report_->Pages->Pages(index); }

  // A dialog page added to the report; its index.
  int AddDialogPage() {
    const int index = report_->Pages->Add();
    Page(index).PageKind = ptDialog;
    return index;
  }

  template <class View>
  View* Place(int page, const QString& name) {
    auto view = std::make_unique<View>();
    View* result = view.get();
    Page(page).Add(std::move(view));
    result->SetPropValue(QStringLiteral("Name"), name);
    return result;
  }

  // A report database named ReportDB over the sample file, not connected.
  TjqBDEDatabase* PlaceDatabase(int page) {
    auto* db = Place<TjqBDEDatabase>(page, QStringLiteral("Database1"));
    db->SetPropValue(QStringLiteral("DatabaseName"), QStringLiteral("ReportDB"));
    db->SetPropValue(QStringLiteral("DriverName"), QStringLiteral("SQLITE"));
    db->SetPropValue(QStringLiteral("Params"), QStringLiteral("DATABASE=") + dbFile_);
    return db;
  }

  // Builds the report: empty when it built, else what the build said (its error and the
  // messages shown meanwhile).
  QString BuildFailure() {
    const size_t shown = ui_.Calls().size();
    QString said;
    try {
      if (!report_->PrepareReport()) said = jqLoadErrorMessage;
    } catch (const Exception& e) {
      said = e.Message();
    }
    for (size_t i = shown; i < ui_.Calls().size(); ++i) said += ui_.Calls()[i].Text;
    return said;
  }

  QByteArray SaveForm() {
    TMemoryStream s;
    report_->SaveToStream(s);
    return s.Bytes();
  }
  // Frees the current report (and its adapters), then loads bytes into a new one.
  bool LoadForm(const QByteArray& bytes) {
    report_.reset();
    report_ = std::make_unique<TjqReport>(&owner_);
    jqCurReport = report_.get();
    TMemoryStream in;
    in.WriteBytes(bytes);
    in.SetPosition(0);
    return report_->LoadFromStream(in);
  }

  // The rows sqlite3 prints for a query on the sample file (one line per row, '|' between).
  QStringList Sqlite(const QString& sql) { return Sqlite(sql, dbFile_); }
  // The same on another file, which sqlite3 makes when it does not exist.
  static QStringList Sqlite(const QString& sql, const QString& file) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  TjqEngineScope engine_;
  TjqPrinterScope printer_;
  TScriptedUiService ui_;
  TUiServiceScope uiScope_{ui_};
  TComponent owner_;
  std::unique_ptr<TjqReport> report_;
  QString dbFile_;
};

}  // namespace quarnel::test
