// The engine's printer object: start-up, the virtual printer's paper table and geometry, real
// printers read from and written to the device, comparisons, lookups and failures.
#include "engine/model/printer.h"

#include <gtest/gtest.h>

#include "engine/tests/print/printing/printing_support.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel {
namespace {

using test::PrinterTest;

const QString kVirtual = QStringLiteral("Виртуальный принтер");

TEST_F(PrinterTest, WithoutPrintersOnlyTheVirtualPrinterIsThere) {
  Start();
  TjqPrinter& p = *jqGlobalPrinter;
  EXPECT_EQ(p.PrinterNames.ToStringList(), QStringList({kVirtual}));
  EXPECT_EQ(p.SelectedIndex, 0);
  EXPECT_EQ(p.VirtualIndex, 0);
  EXPECT_EQ(p.PaperCount, 67);
  EXPECT_EQ(p.PaperNameList.Count(), 67);
  EXPECT_EQ(p.PaperNameList[0], "Letter, 8 1/2 x 11\"");
  EXPECT_EQ(p.PaperNameList[8], "A4 210 x 297 мм");
  EXPECT_EQ(p.PaperNameList[66], "Другой");
  EXPECT_EQ(p.PaperCodes[46], 47);
  EXPECT_EQ(p.PaperCodes[47], 50);  // 48 and 49 are not in the table
  EXPECT_EQ(p.PaperCodes[66], 256);
  EXPECT_EQ(p.BinCount, 0);
  EXPECT_EQ(p.BinNameList.Count(), 0);
  EXPECT_FALSE(p.DevMode.has_value());
  EXPECT_EQ(p.CurPaper, -1);
  EXPECT_EQ(jqDefaultPaperSize, 9);
  EXPECT_EQ(jqPrinterReady, 1);
  EXPECT_EQ(jqPaperInfo[8].Name, "A4 210 x 297 мм");

  // The name of the virtual entry comes from the string table.
  p.PrinterNames.Put(0, QStringLiteral("x"));
  p.LoadPaperNames();
  EXPECT_EQ(p.PrinterNames[0], kVirtual);
}

TEST_F(PrinterTest, VirtualPrinterTakesSizesFromItsTable) {
  struct Row {
    const char* name;
    qint32 code, width, height;
    quint8 orientation;
    qint32 curWidth, curHeight;
    TjqPageGeometry geometry;  // engine fields; the device fields stay
  };
  const Row rows[] = {
      {"A4 landscape",
       9,
       0,
       0,
       1,
       2970,
       2100,
       {77, 77, 1071, 758, 77, 77, 18, 18, 77, 77, 1035, 722}},
      {"A4 portrait",
       9,
       0,
       0,
       0,
       2100,
       2970,
       {77, 77, 758, 1071, 77, 77, 18, 18, 77, 77, 722, 1035}},
      {"Ledger is wide",
       4,
       0,
       0,
       0,
       4318,
       2794,
       {77, 77, 1558, 1008, 77, 77, 18, 18, 77, 77, 1522, 972}},
      {"custom keeps what was passed",
       256,
       1000,
       500,
       1,
       1000,
       500,
       {77, 77, 361, 180, 77, 77, 18, 18, 77, 77, 325, 144}},
      {"an absent code keeps the sizes",
       48,
       1234,
       2345,
       0,
       1234,
       2345,
       {77, 77, 445, 846, 77, 77, 18, 18, 77, 77, 409, 810}},
  };
  Start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    jqGlobalPrinter->ApplyPageSettings(row.code, row.width, row.height, -1, row.orientation, true);
    EXPECT_EQ(jqGlobalPrinter->CurPaper, row.code);
    EXPECT_EQ(jqGlobalPrinter->CurWidth, row.curWidth);
    EXPECT_EQ(jqGlobalPrinter->CurHeight, row.curHeight);
    TjqPageGeometry g{77, 77, 0, 0, 77, 77, 0, 0, 77, 77, 0, 0};
    jqGlobalPrinter->GetPageGeometry(g);
    EXPECT_EQ(g, row.geometry);
  }
  EXPECT_EQ(jqPaperToPixels(2100), 758);
  EXPECT_EQ(jqPaperToPixels(50), 18);
}

TEST_F(PrinterTest, MatchesSettingsComparesAsTheDeviceWould) {
  Start();
  TjqPrinter& p = *jqGlobalPrinter;
  // Each row is compared against the current settings named before it (current == true).
  struct Row {
    const char* name;
    qint32 code, width, height, bin;
    quint8 orientation;
    bool matches;
    bool current = false;
  };
  const Row rows[] = {
      {"current: custom 100 x 150 mm from bin 7", 256, 1000, 1500, 7, 0, true, true},
      {"custom within one tenth of a millimetre, any bin", 256, 1001, 1499, 3, 0, true},
      {"custom two tenths off", 256, 1002, 1500, 7, 0, false},
      {"custom turned", 256, 1000, 1500, 7, 1, false},
      {"another code", 9, 1000, 1500, 7, 0, false},
      {"current: A4 from bin 7", 9, 0, 0, 7, 0, true, true},
      {"bin 0xFFFF matches any", 9, 0, 0, 0xFFFF, 0, true},
      {"bin -1 matches any", 9, 0, 0, -1, 0, true},
      {"sizes are not compared", 9, 5, 5, 7, 0, true},
      {"another bin", 9, 0, 0, 2, 0, false},
      {"turned", 9, 0, 0, 7, 1, false},
      {"another paper", 11, 0, 0, 7, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.current)
      p.ApplyPageSettings(row.code, row.width, row.height, row.bin, row.orientation, true);
    EXPECT_EQ(p.MatchesSettings(row.code, row.width, row.height, row.bin, row.orientation),
              row.matches);
  }
}

TEST_F(PrinterTest, IndexOfPaperAndBinFallBackToTheEnds) {
  AddStandardPrinters();
  Start();
  TjqPrinter& p = *jqGlobalPrinter;
  // Office: Letter, Legal, A3, A4, A5, B5, DL, custom; bins: default, auto, tray 1, tray 2, manual.
  EXPECT_EQ(p.IndexOfPaper(9), 3);
  EXPECT_EQ(p.IndexOfPaper(48), 7);
  EXPECT_EQ(p.IndexOfBin(0xFFFF), 0);
  EXPECT_EQ(p.IndexOfBin(DMBIN_UPPER), 2);
  EXPECT_EQ(p.IndexOfBin(99), 0);

  p.SelectPrinter(p.VirtualIndex);
  EXPECT_EQ(p.IndexOfPaper(9), 8);
  EXPECT_EQ(p.IndexOfPaper(48), 66);
  EXPECT_EQ(p.PaperNameList[p.IndexOfPaper(48)], "Другой");
}

TEST_F(PrinterTest, RealPrinterIsReadFromTheDevice) {
  AddStandardPrinters();
  Start();
  TjqPrinter& p = *jqGlobalPrinter;
  EXPECT_EQ(p.PrinterNames.ToStringList(), QStringList({"Office", "Plain", kVirtual}));
  EXPECT_EQ(p.SelectedIndex, 0);
  EXPECT_EQ(p.VirtualIndex, 2);
  EXPECT_EQ(p.DeviceName, "Office");
  EXPECT_EQ(p.DriverName, "Quarnel PDF");
  EXPECT_EQ(p.PortName, "FILE:");
  EXPECT_TRUE(p.DevMode.has_value());
  EXPECT_EQ(p.CurPaper, 9);
  // The sheet the device reports: A4 in whole points, 595 x 842.
  EXPECT_EQ(p.CurWidth, 2099);
  EXPECT_EQ(p.CurHeight, 2971);
  EXPECT_EQ(p.CurOrientation, 0);
  EXPECT_EQ(p.CurBin, DMBIN_AUTO);
  EXPECT_EQ(p.PaperCount, 8);
  EXPECT_EQ(
      p.PaperNameList.ToStringList(),
      QStringList({"Letter", "Legal", "A3", "A4", "A5", "B5 (JIS)", "Envelope DL", "Custom size"}));
  EXPECT_EQ(p.BinCount, 5);
  EXPECT_EQ(p.BinNameList.ToStringList(),
            QStringList({"По умолчанию", "Automatic", "Tray 1", "Tray 2", "Manual feed"}));
  EXPECT_EQ(p.BinCodes[0], 0xFFFF);
  EXPECT_EQ(p.BinCodes[1], DMBIN_AUTO);
  EXPECT_EQ(p.BinCodes[4], DMBIN_MANUAL);
  EXPECT_EQ(jqDefaultPaperSize, 9);

  // 600 dpi: the engine fields are the device fields times 18600 / 203 / 600.
  TjqPageGeometry g;
  p.GetPageGeometry(g);
  EXPECT_EQ(g, (TjqPageGeometry{4958, 7017, 757, 1072, 100, 117, 15, 18, 4708, 6700, 719, 1023}));
}

TEST_F(PrinterTest, ApplyPageSettingsWritesTheDeviceMode) {
  AddStandardPrinters();
  Start();
  TjqPrinter& p = *jqGlobalPrinter;
  p.ApplyPageSettings(11, 0, 0, DMBIN_LOWER, 1, false);
  std::optional<TDeviceMode> mode = PlatformMode();
  EXPECT_EQ(mode->PaperSize, 11);
  EXPECT_EQ(mode->Orientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(mode->DefaultSource, DMBIN_LOWER);
  EXPECT_EQ(mode->Copies, 1);
  // Read back from the device: A5 turned, 595 x 420 points.
  EXPECT_EQ(p.CurPaper, 11);
  EXPECT_EQ(p.CurWidth, 2099);
  EXPECT_EQ(p.CurHeight, 1482);
  EXPECT_EQ(p.CurOrientation, 1);
  EXPECT_EQ(p.CurBin, DMBIN_LOWER);
  EXPECT_TRUE(p.MatchesSettings(11, 0, 0, DMBIN_LOWER, 1));

  // Settings that match are not written again unless forced.
  mode->PaperSize = 9;
  mode->Copies = 3;
  platform.SetPrinter("Office", QString(), QString(), mode);
  p.ApplyPageSettings(11, 0, 0, DMBIN_LOWER, 1, false);
  EXPECT_EQ(PlatformMode()->PaperSize, 9);
  p.ApplyPageSettings(11, 0, 0, DMBIN_LOWER, 1, true);
  EXPECT_EQ(PlatformMode()->PaperSize, 11);
  EXPECT_EQ(PlatformMode()->Copies, 1);

  // A custom size goes through the paper width and length; the default bin leaves the source.
  p.ApplyPageSettings(256, 1000, 1500, -1, 0, false);
  mode = PlatformMode();
  EXPECT_EQ(mode->PaperSize, 256);
  EXPECT_EQ(mode->Fields & (DM_PAPERWIDTH | DM_PAPERLENGTH), DM_PAPERWIDTH | DM_PAPERLENGTH);
  EXPECT_EQ(mode->PaperWidth, 1000);
  EXPECT_EQ(mode->PaperLength, 1500);
  EXPECT_EQ(mode->DefaultSource, DMBIN_LOWER);
  EXPECT_EQ(p.CurPaper, 256);
  EXPECT_EQ(p.CurWidth, 998);  // 283 x 425 points
  EXPECT_EQ(p.CurHeight, 1499);
  p.ApplyPageSettings(9, 0, 0, -1, 0, false);
  EXPECT_EQ(PlatformMode()->Fields & (DM_PAPERWIDTH | DM_PAPERLENGTH), 0u);

  // Nothing changes while a job runs.
  platform.BeginDoc();
  p.ApplyPageSettings(1, 0, 0, -1, 1, true);
  EXPECT_EQ(p.CurPaper, 9);
  EXPECT_EQ(PlatformMode()->PaperSize, 9);
  platform.Abort();
}

TEST_F(PrinterTest, SelectingPrinters) {
  AddStandardPrinters();
  Start();
  TjqPrinter& p = *jqGlobalPrinter;
  p.ApplyPageSettings(11, 0, 0, -1, 0, false);
  p.SelectPrinter(0);  // already selected: nothing is re-read
  EXPECT_EQ(p.CurPaper, 11);

  p.SelectPrinter(2);
  EXPECT_TRUE(p.VirtualSelected());
  EXPECT_EQ(p.PaperCount, 67);
  EXPECT_EQ(p.CurWidth, 1480);  // A5 from the table
  EXPECT_EQ(p.CurHeight, 2100);
  EXPECT_EQ(p.BinCount, 5);  // the virtual printer leaves the bins

  p.SelectPrinter(1);
  EXPECT_EQ(platform.PrinterIndex(), 1);
  EXPECT_EQ(p.DeviceName, "Plain");
  EXPECT_EQ(p.PaperCount, 8);
  EXPECT_EQ(p.CurPaper, 9);  // the new printer's own default
  EXPECT_EQ(p.BinCount, 1);
  EXPECT_EQ(p.BinNameList.ToStringList(), QStringList({"По умолчанию"}));

  EXPECT_THROW(p.SelectPrinter(3), EPrinter);
  EXPECT_THROW(p.SelectPrinter(-1), EPrinter);
  EXPECT_EQ(p.SelectedIndex, 1);
}

TEST_F(PrinterTest, AnUnreadablePrinterGivesWayToTheVirtualPrinter) {
  AddStandardPrinters(QStringLiteral("Plain"));
  faulty.Broken = QStringLiteral("Plain");
  Start();
  TjqPrinter& p = *jqGlobalPrinter;
  EXPECT_TRUE(p.VirtualSelected());
  EXPECT_EQ(p.PaperCount, 67);

  p.SelectPrinter(0);
  EXPECT_EQ(p.DeviceName, "Office");
  faulty.Broken = QStringLiteral("Office");
  p.SelectPrinter(p.VirtualIndex);
  p.SelectPrinter(0);
  EXPECT_TRUE(p.VirtualSelected());
}

TEST_F(PrinterTest, StartUpSurvivesASpoolerThatFails) {
  AddStandardPrinters();
  faulty.ListFails = true;
  Start();
  EXPECT_EQ(jqGlobalPrinter->PrinterNames.ToStringList(), QStringList({kVirtual}));
  EXPECT_TRUE(jqGlobalPrinter->VirtualSelected());
  EXPECT_EQ(jqGlobalPrinter->PaperCount, 67);
  EXPECT_EQ(jqDefaultPaperSize, 9);
  EXPECT_EQ(jqPrinterReady, 1);
}

TEST_F(PrinterTest, DocumentPropertiesChangeTheDeviceModeOnly) {
  AddStandardPrinters();
  Start();
  TScriptedUiService ui;
  TUiServiceScope uiScope(ui);
  TPageSetupRequest answer;
  answer.Printer.PaperSize = 11;
  answer.Printer.Orientation = 2;
  ui.Queue(TUiAnswer::ChosenPage(answer));
  jqGlobalPrinter->ShowDocumentProperties();
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Page.Printer.PrinterName, "Office");
  EXPECT_EQ(PlatformMode()->PaperSize, 11);
  EXPECT_EQ(PlatformMode()->Orientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(jqGlobalPrinter->CurPaper, 9);
  jqGlobalPrinter->Refresh();
  EXPECT_EQ(jqGlobalPrinter->CurPaper, 11);
  EXPECT_EQ(jqGlobalPrinter->CurOrientation, 1);

  ui.Queue(TUiAnswer::Cancel());
  jqGlobalPrinter->ShowDocumentProperties();
  EXPECT_EQ(PlatformMode()->PaperSize, 11);
}

}  // namespace
}  // namespace quarnel
