// The platform printer over the file back end: printer list and selection, device modes and the
// page capabilities they give, jobs as PDF files, the classic errors, document properties.
#include "platform/printing/printer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPaintDevice>

#include "platform/graphics/canvas.h"
#include "platform/printing/file_backend.h"
#include "platform/rtl/exceptions.h"
#include "platform/tests/printing/pdf_probe.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

class PlatformPrinter : public testing::Test {
 protected:
  PlatformPrinter() : backend(test::scratchDir()) {
    backend.AddPrinter(TFilePrintBackend::StandardPrinter(QStringLiteral("Office")));
    TPrinterInfo plain = TFilePrintBackend::StandardPrinter(QStringLiteral("Plain"));
    plain.Copies = false;
    plain.Bins.clear();
    plain.Defaults.Fields &= ~DM_DEFAULTSOURCE;
    backend.AddPrinter(plain);
    backend.SetDefaultPrinter(QStringLiteral("Plain"));
  }

  TFilePrintBackend backend;
  TPrinter printer{backend};
};

TEST_F(PlatformPrinter, ListsPrintersAndSelectsTheDefault) {
  EXPECT_EQ(printer.Printers(), QStringList({"Office", "Plain"}));
  EXPECT_EQ(printer.PrinterIndex(), 1);
  EXPECT_FALSE(printer.SupportsCopies());

  printer.SetPrinterIndex(0);
  QString device, driver, port;
  std::optional<TDeviceMode> mode;
  printer.GetPrinter(device, driver, port, mode);
  EXPECT_EQ(device, "Office");
  EXPECT_EQ(driver, "Quarnel PDF");
  EXPECT_EQ(port, "FILE:");
  ASSERT_TRUE(mode.has_value());
  EXPECT_EQ(mode->PaperSize, 9);
  EXPECT_EQ(mode->DefaultSource, DMBIN_AUTO);
  EXPECT_TRUE(printer.SupportsCopies());

  // A changed device mode stays with the printer until another printer is chosen.
  mode->PaperSize = 11;
  printer.SetPrinter(device, driver, port, mode);
  printer.SetCopies(3);
  EXPECT_EQ(printer.Copies(), 3);
  printer.GetPrinter(device, driver, port, mode);
  EXPECT_EQ(mode->PaperSize, 11);
  printer.SetPrinterIndex(1);
  printer.SetPrinterIndex(0);
  printer.GetPrinter(device, driver, port, mode);
  EXPECT_EQ(mode->PaperSize, 9);
  EXPECT_EQ(mode->Copies, 1);

  // -1 goes back to the default printer; SetPrinter selects by name.
  printer.SetPrinterIndex(-1);
  EXPECT_EQ(printer.PrinterIndex(), 1);
  printer.SetPrinter("Office", QString(), QString(), std::nullopt);
  EXPECT_EQ(printer.PrinterIndex(), 0);
}

TEST_F(PlatformPrinter, DeviceCapsFollowPaperAndOrientation) {
  // 600 dpi; margins of the standard printer: left 4.2, top 5.1, right 6.3, bottom 8.4 mm. Qt
  // lays sheets and margins out in whole points (A4 is 595 x 842, the margins 12, 14, 18 and 24
  // points), and the device pixels follow from them.
  struct Row {
    const char* name;
    qint16 paper;
    qint16 orientation;
    qint16 width, length;  // custom size
    TDeviceCaps caps;
  };
  const Row rows[] = {
      {"A4 portrait",
       9,
       DMORIENT_PORTRAIT,
       0,
       0,
       {600, 600, 4958, 7017, 100, 117, 4958 - 100 - 150, 7017 - 117 - 200}},
      {"A4 landscape: the top margin turns left",
       9,
       DMORIENT_LANDSCAPE,
       0,
       0,
       {600, 600, 7017, 4958, 117, 150, 7017 - 117 - 200, 4958 - 150 - 100}},
      {"Letter",
       1,
       DMORIENT_PORTRAIT,
       0,
       0,
       {600, 600, 5100, 6600, 100, 117, 5100 - 100 - 150, 6600 - 117 - 200}},
      {"custom 100 x 150 mm",
       256,
       DMORIENT_PORTRAIT,
       1000,
       1500,
       {600, 600, 2358, 3542, 100, 117, 2358 - 100 - 150, 3542 - 117 - 200}},
      {"an unknown code prints on the default paper",
       77,
       DMORIENT_PORTRAIT,
       0,
       0,
       {600, 600, 4958, 7017, 100, 117, 4958 - 100 - 150, 7017 - 117 - 200}},
  };
  printer.SetPrinterIndex(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QString device, driver, port;
    std::optional<TDeviceMode> mode;
    printer.GetPrinter(device, driver, port, mode);
    mode->PaperSize = row.paper;
    mode->Orientation = row.orientation;
    mode->Fields &= ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
    if (row.width > 0) {
      mode->Fields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
      mode->PaperWidth = row.width;
      mode->PaperLength = row.length;
    }
    printer.SetPrinter(device, driver, port, mode);
    EXPECT_EQ(printer.DeviceCaps(), row.caps);
    EXPECT_EQ(printer.PageWidth(), row.caps.HorzRes);
    EXPECT_EQ(printer.PageHeight(), row.caps.VertRes);

    // The job's device is exactly the printable area.
    printer.BeginDoc();
    EXPECT_EQ(printer.Canvas()->DeviceSize(), QSize(row.caps.HorzRes, row.caps.VertRes));
    EXPECT_EQ(printer.Canvas()->PixelsPerInch(), 600);
    printer.Abort();
  }
}

TEST_F(PlatformPrinter, JobBecomesOnePdfWithItsPagesAndSheet) {
  if (!test::PopplerAvailable()) GTEST_SKIP() << "pdfinfo is not installed";
  printer.SetPrinterIndex(0);
  QString device, driver, port;
  std::optional<TDeviceMode> mode;
  printer.GetPrinter(device, driver, port, mode);
  mode->Orientation = DMORIENT_LANDSCAPE;
  mode->PaperSize = 11;  // A5
  printer.SetPrinter(device, driver, port, mode);
  printer.SetCopies(2);
  printer.Title = QStringLiteral("Three pages");

  printer.BeginDoc();
  EXPECT_TRUE(printer.Printing());
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) printer.NewPage();
    EXPECT_EQ(printer.PageNumber(), page);
    TCanvas& canvas = *printer.Canvas();
    canvas.Font().SetSize(20);
    canvas.TextOut(100, 100, QStringLiteral("Sheet %1").arg(page));
  }
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(printer.Canvas(), nullptr);

  ASSERT_EQ(backend.Jobs().size(), 1u);
  const TFilePrintJobRecord& job = backend.Jobs()[0];
  EXPECT_EQ(job.Title, "Three pages");
  EXPECT_EQ(job.Printer, "Office");
  EXPECT_EQ(job.Pages, 3);
  EXPECT_EQ(job.Copies, 2);
  EXPECT_TRUE(job.Finished);
  EXPECT_NEAR(job.SheetMm.width(), 210, 0.01);
  EXPECT_NEAR(job.SheetMm.height(), 148, 0.01);

  const std::vector<test::PdfPage> pages = test::PdfPages(job.FileName);
  ASSERT_EQ(pages.size(), 3u);
  for (const test::PdfPage& page : pages) {
    // Whole points: 595 x 420.
    EXPECT_NEAR(test::PointsToMm(page.Width), 210, 0.2);
    EXPECT_NEAR(test::PointsToMm(page.Height), 148, 0.2);
    EXPECT_EQ(page.Rotation, 0);
  }
  EXPECT_EQ(test::PdfPageTexts(job.FileName), QStringList({"Sheet 1", "Sheet 2", "Sheet 3"}));
}

TEST_F(PlatformPrinter, AbortThrowsTheJobAway) {
  printer.BeginDoc();
  printer.Canvas()->TextOut(0, 0, QStringLiteral("gone"));
  printer.Abort();
  EXPECT_TRUE(printer.Aborted());
  EXPECT_FALSE(printer.Printing());
  ASSERT_EQ(backend.Jobs().size(), 1u);
  EXPECT_TRUE(backend.Jobs()[0].Discarded);
  EXPECT_FALSE(QFile::exists(backend.Jobs()[0].FileName));

  // A printer freed during a job discards it as well.
  {
    TPrinter other(backend);
    other.BeginDoc();
  }
  ASSERT_EQ(backend.Jobs().size(), 2u);
  EXPECT_TRUE(backend.Jobs()[1].Discarded);
}

TEST_F(PlatformPrinter, RaisesTheClassicErrors) {
  auto expectError = [](const std::function<void()>& call, const char* message) {
    try {
      call();
      ADD_FAILURE() << "no error: " << message;
    } catch (const EPrinter& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(message));
    }
  };
  expectError([&] { printer.NewPage(); }, "Printer is not currently printing");
  expectError([&] { printer.EndDoc(); }, "Printer is not currently printing");
  expectError([&] { printer.SetPrinterIndex(2); }, "Printer index out of range");
  printer.BeginDoc();
  expectError([&] { printer.BeginDoc(); }, "Printing in progress");
  printer.Abort();

  TFilePrintBackend empty(test::scratchDir());
  TPrinter none(empty);
  EXPECT_TRUE(none.Printers().isEmpty());
  EXPECT_EQ(none.PrinterIndex(), -1);
  QString device = "x", driver, port;
  std::optional<TDeviceMode> mode = TDeviceMode();
  none.GetPrinter(device, driver, port, mode);
  EXPECT_TRUE(device.isEmpty());
  EXPECT_FALSE(mode.has_value());
  expectError([&] { none.BeginDoc(); }, "There is no default printer currently selected");
}

TEST_F(PlatformPrinter, DocumentPropertiesAskThroughTheUiService) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  printer.SetPrinterIndex(0);
  TDeviceMode mode = printer.Info().Defaults;

  TPageSetupRequest answer;
  answer.Printer.PaperSize = 11;
  answer.Printer.Orientation = 2;
  ui.Queue(TUiAnswer::ChosenPage(answer));
  EXPECT_EQ(DocumentProperties(printer, mode), 1);
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Kind, ucPrinterSetup);
  EXPECT_EQ(ui.Calls()[0].Page.Printer.PrinterName, "Office");
  EXPECT_EQ(ui.Calls()[0].Page.Printer.PaperSize, 9);
  EXPECT_EQ(ui.Calls()[0].Page.Printer.PaperWidth, 2100);
  EXPECT_EQ(mode.PaperSize, 11);
  EXPECT_EQ(mode.Orientation, DMORIENT_LANDSCAPE);

  // A size without a code of its own becomes the custom size.
  answer.Printer = TPrinterSetupRequest();
  answer.Printer.PaperWidth = 1234;
  answer.Printer.PaperHeight = 2345;
  ui.Queue(TUiAnswer::ChosenPage(answer));
  EXPECT_EQ(DocumentProperties(printer, mode), 1);
  EXPECT_EQ(mode.PaperSize, DMPAPER_USER);
  EXPECT_EQ(mode.PaperWidth, 1234);
  EXPECT_EQ(mode.PaperLength, 2345);
  EXPECT_EQ(mode.Fields & (DM_PAPERWIDTH | DM_PAPERLENGTH), DM_PAPERWIDTH | DM_PAPERLENGTH);
  EXPECT_EQ(mode.Orientation, DMORIENT_PORTRAIT);

  // Cancel leaves the mode alone.
  const TDeviceMode before = mode;
  ui.Queue(TUiAnswer::Cancel());
  EXPECT_EQ(DocumentProperties(printer, mode), 0);
  EXPECT_EQ(mode, before);
}

TEST(PlatformPrinterGlobal, ScopeReplacesTheProcessPrinter) {
  TFilePrintBackend backend(test::scratchDir());
  TPrinter mine(backend);
  TPrinter* before = &Printer();
  {
    TPrinterScope scope(mine);
    EXPECT_EQ(&Printer(), &mine);
  }
  EXPECT_EQ(&Printer(), before);
}

}  // namespace
}  // namespace quarnel
