#include "engine/model/printer.h"

#include <QtDebug>
#include <cmath>
#include <utility>

#include "engine/model/round_even.h"
#include "engine/model/string_table.h"
#include "platform/printing/printer.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

// The virtual printer's papers: code, width and height in 0.1 mm (names from string 55008 on).
constexpr std::array<std::array<qint32, 3>, jqPaperInfoCount> kPapers = {{
    {1, 2159, 2794},   {2, 2159, 2794},       {3, 2794, 4318},  {4, 4318, 2794},  {5, 2159, 3556},
    {6, 1397, 2159},   {7, 1842, 2667},       {8, 2970, 4200},  {9, 2100, 2970},  {10, 2100, 2970},
    {11, 1480, 2100},  {12, 2500, 3540},      {13, 1820, 2570}, {14, 2159, 3302}, {15, 2150, 2750},
    {16, 2540, 3556},  {17, 2794, 4318},      {18, 2159, 2794}, {19, 984, 2254},  {20, 1048, 2413},
    {21, 1143, 2635},  {22, 1207, 2794},      {23, 1270, 2921}, {24, 4318, 5588}, {25, 5588, 8636},
    {26, 8636, 11176}, {27, 1100, 2200},      {28, 1620, 2290}, {29, 3240, 4580}, {30, 2290, 3240},
    {31, 1140, 1620},  {32, 1140, 2290},      {33, 2500, 3530}, {34, 1760, 2500}, {35, 1760, 1250},
    {36, 1100, 2300},  {37, 984, 1905},       {38, 920, 1651},  {39, 3778, 2794}, {40, 2159, 3048},
    {41, 2159, 3302},  {42, 2500, 3530},      {43, 1000, 1480}, {44, 2286, 2794}, {45, 2540, 2794},
    {46, 3810, 2794},  {47, 2200, 2200},      {50, 2355, 3048}, {51, 2355, 3810}, {52, 2969, 4572},
    {53, 2354, 3223},  {54, 2101, 2794},      {55, 2100, 2970}, {56, 2355, 3048}, {57, 2270, 3560},
    {58, 3050, 4870},  {59, 2159, 3223},      {60, 2100, 3300}, {61, 1480, 2100}, {62, 1820, 2570},
    {63, 3220, 4450},  {64, 1740, 2350},      {65, 2010, 2760}, {66, 4200, 5940}, {67, 2970, 4200},
    {68, 3220, 4450},  {jqCustomPaper, 0, 0},
}};

std::array<TPaperInfo, jqPaperInfoCount> MakePaperTable() {
  std::array<TPaperInfo, jqPaperInfoCount> table;
  for (int i = 0; i < jqPaperInfoCount; ++i) {
    table[i].Code = kPapers[i][0];
    table[i].Width = kPapers[i][1];
    table[i].Height = kPapers[i][2];
  }
  return table;
}

constexpr int kVirtualPrinterName = 55007;
constexpr int kFirstPaperName = 55008;
constexpr int kDefaultBinName = 55435;
constexpr qint32 kDefaultBin = 0xFFFF;

qint16 To16(qint32 value) { return static_cast<qint16>(qBound<qint32>(-32768, value, 32767)); }

int printerInitCount = 0;

}  // namespace

std::array<TPaperInfo, jqPaperInfoCount> jqPaperInfo = MakePaperTable();
TjqPrinter* jqGlobalPrinter = nullptr;
qint32 jqDefaultPaperSize = 9;
quint8 jqPrinterReady = 0;

int jqPaperToPixels(int tenthsOfMm) { return jqRoundEven(tenthsOfMm * jqPixelsPerInch / 254.0); }

TjqPrinter::TjqPrinter() { LoadPaperNames(); }

TjqPrinter::~TjqPrinter() = default;

void TjqPrinter::LoadPaperNames() {
  for (int i = 0; i < jqPaperInfoCount; ++i) jqPaperInfo[i].Name = jqLoadStr(kFirstPaperName + i);
  if (PrinterNames.Count() > 0) {
    PrinterNames.Put(PrinterNames.Count() - 1, jqLoadStr(kVirtualPrinterName));
  }
}

bool TjqPrinter::PlatformListsPrinters() const {
  return PlatformPrinter != nullptr && !PlatformPrinter->Printers().isEmpty();
}

void TjqPrinter::AttachPlatformPrinter(TPrinter* printer) {
  PrinterNames.Clear();
  SelectedIndex = 0;
  PlatformPrinter = printer;
  const bool listed = PlatformListsPrinters();
  if (listed) {
    PrinterNames.AddStrings(printer->Printers());
    SelectedIndex = printer->PrinterIndex();
  }
  PrinterNames.Add(jqLoadStr(kVirtualPrinterName));
  VirtualIndex = PrinterNames.Count() - 1;
  if (listed) {
    ReadDeviceSettings();
  } else {
    WriteDeviceSettings();  // both indices are 0: the virtual printer
  }
}

void TjqPrinter::SelectPrinter(int index) {
  if (index == SelectedIndex) return;
  if (index < 0 || index >= PrinterNames.Count()) {
    throw EPrinter(QStringLiteral("Printer index out of range"));
  }
  SelectedIndex = index;
  if (index == VirtualIndex) {
    WriteDeviceSettings();
  } else if (PlatformListsPrinters()) {
    PlatformPrinter->SetPrinterIndex(index);
    ReadDeviceSettings();
  }
}

void TjqPrinter::ReadDeviceSettings() {
  if (PlatformPrinter == nullptr) {
    SelectPrinter(VirtualIndex);
    return;
  }
  std::optional<TDeviceMode> mode;
  try {
    PlatformPrinter->GetPrinter(DeviceName, DriverName, PortName, mode);
    if (!mode) PlatformPrinter->GetPrinter(DeviceName, DriverName, PortName, mode);
  } catch (const Exception&) {
    mode.reset();  // a device mode that cannot be read
  }
  DevMode = mode;
  if (!mode) {
    SelectPrinter(VirtualIndex);
    return;
  }
  try {
    CurPaper = mode->PaperSize;
    const TDeviceCaps caps = PlatformPrinter->DeviceCaps();
    if (caps.LogPixelsX <= 0 || caps.LogPixelsY <= 0) {
      throw EPrinter(QStringLiteral("The printer reports no resolution"));
    }
    CurWidth = jqRoundEven(double(caps.PhysicalWidth) / caps.LogPixelsX * 254);
    CurHeight = jqRoundEven(double(caps.PhysicalHeight) / caps.LogPixelsY * 254);

    // Lists longer than the tables are cut at their capacity.
    const TPrinterInfo& info = PlatformPrinter->Info();
    PaperCodes.fill(0);
    PaperNameList.Clear();
    PaperCount = qMin<qint32>(static_cast<qint32>(info.Papers.size()), PaperCodes.size());
    for (int i = 0; i < PaperCount; ++i) {
      PaperCodes[i] = info.Papers[i].Code;
      PaperNameList.Add(info.Papers[i].Name);
    }

    CurBin = mode->DefaultSource;
    BinCodes.fill(0);
    BinNameList.Clear();
    BinNameList.Add(jqLoadStr(kDefaultBinName));
    BinCodes[0] = kDefaultBin;
    const int bins = qMin<int>(static_cast<int>(info.Bins.size()), BinCodes.size() - 1);
    for (int i = 0; i < bins; ++i) {
      BinCodes[i + 1] = info.Bins[i].Code;
      BinNameList.Add(info.Bins[i].Name);
    }
    BinCount = bins + 1;
    CurOrientation = mode->Orientation == DMORIENT_PORTRAIT ? 0 : 1;
  } catch (const Exception&) {
    SelectPrinter(VirtualIndex);
  }
}

void TjqPrinter::WriteDeviceSettings() {
  if (VirtualSelected()) {
    PaperNameList.Clear();
    PaperCodes.fill(0);
    for (int i = 0; i < jqPaperInfoCount; ++i) {
      PaperCodes[i] = static_cast<quint16>(jqPaperInfo[i].Code);
      PaperNameList.Add(jqPaperInfo[i].Name);
    }
    PaperCount = jqPaperInfoCount;
    if (CurPaper != jqCustomPaper) {
      for (const TPaperInfo& paper : jqPaperInfo) {
        if (paper.Code != CurPaper) continue;
        CurWidth = paper.Width;
        CurHeight = paper.Height;
        if (CurOrientation == 1) std::swap(CurWidth, CurHeight);
        break;
      }
    }
    return;
  }
  if (PlatformPrinter == nullptr) return;
  std::optional<TDeviceMode> mode;
  try {
    PlatformPrinter->GetPrinter(DeviceName, DriverName, PortName, mode);
  } catch (const Exception&) {
    mode.reset();  // the read below gives way to the virtual printer
  }
  if (mode) {
    TDeviceMode& m = *mode;
    if (CurPaper == jqCustomPaper) {
      m.Fields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
      m.PaperLength = To16(CurHeight);
      m.PaperWidth = To16(CurWidth);
    } else {
      m.Fields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
    }
    if (m.Fields & DM_PAPERSIZE) m.PaperSize = To16(CurPaper);
    if (m.Fields & DM_ORIENTATION) {
      m.Orientation = CurOrientation == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    }
    if (m.Fields & DM_COPIES) m.Copies = 1;
    if ((m.Fields & DM_DEFAULTSOURCE) && (CurBin & 0xFFFF) != 0xFFFF) {
      m.DefaultSource = static_cast<qint16>(CurBin);
    }
    PlatformPrinter->SetPrinter(DeviceName, DriverName, PortName, mode);
  }
  // Afterwards the sizes are the device's physical sheet.
  ReadDeviceSettings();
}

void TjqPrinter::ApplyPageSettings(qint32 code, qint32 width, qint32 height, qint32 bin,
                                   quint8 orientation, bool force) {
  if (PlatformPrinter != nullptr && PlatformPrinter->Printing()) return;
  if (!force && MatchesSettings(code, width, height, bin, orientation)) return;
  CurPaper = code;
  CurWidth = width;
  CurHeight = height;
  CurOrientation = orientation;
  CurBin = bin;
  WriteDeviceSettings();
}

bool TjqPrinter::MatchesSettings(qint32 code, qint32 width, qint32 height, qint32 bin,
                                 quint8 orientation) const {
  if (code == jqCustomPaper && code == CurPaper) {
    return qAbs(width - CurWidth) <= 1 && qAbs(height - CurHeight) <= 1 &&
           orientation == CurOrientation;
  }
  return code == CurPaper && orientation == CurOrientation &&
         (bin == CurBin || (bin & 0xFFFF) == 0xFFFF);
}

void TjqPrinter::GetPageGeometry(TjqPageGeometry& g) {
  if (VirtualSelected() || PlatformPrinter == nullptr) {
    g.PageWidth = jqPaperToPixels(CurWidth);
    g.PageHeight = jqPaperToPixels(CurHeight);
    g.OffsetX = jqPaperToPixels(50);  // 5 mm on every side
    g.OffsetY = g.OffsetX;
    g.PrintWidth = g.PageWidth - 2 * g.OffsetX;
    g.PrintHeight = g.PageHeight - 2 * g.OffsetY;
    return;
  }
  const TDeviceCaps caps = PlatformPrinter->DeviceCaps();
  const double kx = caps.LogPixelsX > 0 ? jqPixelsPerInch / caps.LogPixelsX : 0;
  const double ky = caps.LogPixelsY > 0 ? jqPixelsPerInch / caps.LogPixelsY : 0;
  g.DevPageWidth = caps.PhysicalWidth;
  g.DevPageHeight = caps.PhysicalHeight;
  g.DevOffsetX = caps.PhysicalOffsetX;
  g.DevOffsetY = caps.PhysicalOffsetY;
  g.DevPrintWidth = PlatformPrinter->PageWidth();
  g.DevPrintHeight = PlatformPrinter->PageHeight();
  g.PageWidth = jqRoundEven(kx * g.DevPageWidth);
  g.PageHeight = jqRoundEven(ky * g.DevPageHeight);
  g.OffsetX = jqRoundEven(kx * g.DevOffsetX);
  g.OffsetY = jqRoundEven(ky * g.DevOffsetY);
  g.PrintWidth = jqRoundEven(kx * g.DevPrintWidth);
  g.PrintHeight = jqRoundEven(ky * g.DevPrintHeight);
}

void TjqPrinter::ShowDocumentProperties() {
  if (PlatformPrinter == nullptr) return;
  QString device, driver, port;
  std::optional<TDeviceMode> mode;
  PlatformPrinter->GetPrinter(device, driver, port, mode);
  if (!mode) return;
  TDeviceMode copy = *mode;
  if (DocumentProperties(*PlatformPrinter, copy) < 1) return;
  PlatformPrinter->SetPrinter(device, driver, port, copy);
}

int TjqPrinter::IndexOfPaper(int code) const {
  for (int i = 0; i < PaperCount; ++i) {
    if (PaperCodes[i] == code) return i;
  }
  return PaperCount - 1;
}

int TjqPrinter::IndexOfBin(int code) const {
  for (int i = 0; i < BinCount; ++i) {
    if (BinCodes[i] == code) return i;
  }
  return 0;
}

void jqInitPrinter() {
  if (printerInitCount++ > 0) return;
  jqGlobalPrinter = new TjqPrinter;
  try {
    jqGlobalPrinter->AttachPlatformPrinter(&Printer());
    if (!jqGlobalPrinter->DevMode) {
      jqGlobalPrinter->SelectPrinter(jqGlobalPrinter->VirtualIndex);
      jqGlobalPrinter->CurPaper = -1;
    }
  } catch (const std::exception& e) {
    // The engine works on the virtual printer when the machine's printers cannot be read.
    qWarning("Printer start-up: %s", e.what());
    if (jqGlobalPrinter->PrinterNames.Count() == 0) jqGlobalPrinter->AttachPlatformPrinter(nullptr);
  }
  // Without a printer new pages get A4.
  jqDefaultPaperSize = jqGlobalPrinter->CurPaper == -1 ? 9 : jqGlobalPrinter->CurPaper;
  jqPrinterReady = 1;
}

void jqDonePrinter() {
  if (printerInitCount == 0 || --printerInitCount > 0) return;
  delete jqGlobalPrinter;
  jqGlobalPrinter = nullptr;
  jqPrinterReady = 0;
  for (TPaperInfo& paper : jqPaperInfo) paper.Name.clear();
}

}  // namespace quarnel
