#pragma once
// The engine's printer over a file back end: the platform printer is put in place of the
// machine's, then the printer module starts on it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/print/print_report.h"
#include "engine/model/printer.h"
#include "platform/graphics/canvas.h"
#include "platform/printing/file_backend.h"
#include "platform/printing/printer.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/test_support.h"

namespace quarnel::test {

// A spooler whose listed printers may fail to be described, or which fails to list at all.
class FaultyBackend final : public TPrintBackend {
 public:
  explicit FaultyBackend(TFilePrintBackend& inner) : inner_(inner) {}

  QString Broken;  // this printer cannot be described
  bool ListFails = false;
  bool JobFails = false;

  QStringList PrinterNames() override {
    if (ListFails) throw EPrinter(QStringLiteral("The spooler does not answer"));
    return inner_.PrinterNames();
  }
  QString DefaultPrinter() override { return inner_.DefaultPrinter(); }
  TPrinterInfo Describe(const QString& name) override {
    if (name == Broken) throw EPrinter(QStringLiteral("The driver does not answer"));
    return inner_.Describe(name);
  }
  std::unique_ptr<TPrintJob> StartJob(const TPrinterInfo& printer, const QString& title,
                                      const TDeviceMode& mode) override {
    if (JobFails) throw EPrinter(QStringLiteral("The queue is stopped"));
    return inner_.StartJob(printer, title, mode);
  }

 private:
  TFilePrintBackend& inner_;
};

class PrinterTest : public testing::Test {
 protected:
  PrinterTest() : files(scratchDir()), faulty(files) {}

  // "Office" has four bins and makes copies; "Plain" has no bins and makes no copies.
  void AddStandardPrinters(const QString& defaultPrinter = QStringLiteral("Office")) {
    files.AddPrinter(TFilePrintBackend::StandardPrinter(QStringLiteral("Office")));
    TPrinterInfo plain = TFilePrintBackend::StandardPrinter(QStringLiteral("Plain"));
    plain.Copies = false;
    plain.Bins.clear();
    plain.Defaults.Fields &= ~DM_DEFAULTSOURCE;
    plain.Defaults.DefaultSource = 0;
    files.AddPrinter(plain);
    files.SetDefaultPrinter(defaultPrinter);
  }

  // Starts the printer module on the file back end.
  void Start() {
    scope.emplace(platform);
    engine.emplace();
    ASSERT_NE(jqGlobalPrinter, nullptr);
  }

  std::optional<TDeviceMode> PlatformMode() {
    QString device, driver, port;
    std::optional<TDeviceMode> mode;
    platform.GetPrinter(device, driver, port, mode);
    return mode;
  }

  TFilePrintBackend files;
  FaultyBackend faulty;
  TPrinter platform{faulty};
  std::optional<TPrinterScope> scope;
  std::optional<TjqPrinterScope> engine;
};

// Prepared pages that print "Page N" and record how they were drawn.
class FakePages final : public TjqPrintablePages {
 public:
  struct Page {
    TjqPrintPageSettings Settings;
    TjqPageGeometry Geometry;
    bool Visible = false;
  };
  struct DrawCall {
    int Index;
    TRect Rect;
    bool Visible;
  };

  explicit FakePages(int count) : pages(count) {}
  // Page index turned to landscape.
  void Landscape(int index) { pages[index].Settings.Orientation = 1; }

  int PageCount() const override { return static_cast<int>(pages.size()); }
  TjqPrintPageSettings PageSettings(int index) const override { return pages[index].Settings; }
  TjqPageGeometry& PageGeometry(int index) override { return pages[index].Geometry; }
  void SetPageVisible(int index, bool visible) override { pages[index].Visible = visible; }
  void DrawPage(int index, TCanvas& canvas, const TRect& rect) override {
    draws.push_back({index, rect, pages[index].Visible});
    if (!pages[index].Visible) return;
    canvas.Font().SetSize(24);
    canvas.TextOut(rect.Left + 400, rect.Top + 400, QStringLiteral("Page %1").arg(index + 1));
  }

  std::vector<Page> pages;
  std::vector<DrawCall> draws;
};

}  // namespace quarnel::test
