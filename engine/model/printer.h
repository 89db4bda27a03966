#pragma once
// TjqPrinter: the engine's one printer object (jqGlobalPrinter). It keeps the printer list (the
// installed printers followed by the virtual printer, which needs no device), the papers and
// bins of the selected printer and the paper settings in force, and turns them into a page
// geometry in engine pixels. Design pages, prepared pages, printing and the printer dialogs go
// through it.
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

#include "platform/printing/device_mode.h"
#include "platform/rtl/object.h"
#include "platform/rtl/strings.h"

namespace quarnel {

class TPrinter;

// Engine pixels per inch; a length L in 0.1 mm is Round(L * jqPixelsPerInch / 254) pixels.
inline constexpr double jqPixelsPerInch = 18600.0 / 203.0;
int jqPaperToPixels(int tenthsOfMm);

// The paper code of a custom size.
inline constexpr int jqCustomPaper = 256;

// An entry of the virtual printer's paper table. Sizes in 0.1 mm.
struct TPaperInfo {
  qint32 Code = 0;
  QString Name;
  qint32 Width = 0;
  qint32 Height = 0;
};

inline constexpr int jqPaperInfoCount = 67;
// Named from the string table (55008 on) while the printer module is initialised.
extern std::array<TPaperInfo, jqPaperInfoCount> jqPaperInfo;

// Page size, unprintable offsets and printable area, in device pixels (Dev...) and engine pixels.
struct TjqPageGeometry {
  qint32 DevPageWidth = 0;
  qint32 DevPageHeight = 0;
  qint32 PageWidth = 0;
  qint32 PageHeight = 0;
  qint32 DevOffsetX = 0;
  qint32 DevOffsetY = 0;
  qint32 OffsetX = 0;
  qint32 OffsetY = 0;
  qint32 DevPrintWidth = 0;
  qint32 DevPrintHeight = 0;
  qint32 PrintWidth = 0;
  qint32 PrintHeight = 0;

  friend bool operator==(const TjqPageGeometry&, const TjqPageGeometry&) = default;
};

class TjqPrinter final : public TObject {
  QUARNEL_OBJECT(TjqPrinter, TObject)

 public:
  TjqPrinter();
  ~TjqPrinter() override;
  TjqPrinter(const TjqPrinter&) = delete;
  TjqPrinter& operator=(const TjqPrinter&) = delete;

  // Names the paper table from the string table and the virtual printer's list entry.
  void LoadPaperNames();
  // Binds to the platform printer (not owned) and rebuilds the printer list from it.
  void AttachPlatformPrinter(TPrinter* printer);
  // Selects entry index of PrinterNames; raises EPrinter for an index outside the list.
  void SelectPrinter(int index);
  // Reload paper code, sizes, papers, bins and orientation from the selected real printer; a
  // printer that cannot be read is replaced by the virtual printer.
  void ReadDeviceSettings();
  void Refresh() { ReadDeviceSettings(); }
  // Writes the current settings to the selected printer (the virtual printer takes its sizes
  // from the paper table).
  void WriteDeviceSettings();
  // Makes the settings current unless they are already (or force); ignored while printing.
  void ApplyPageSettings(qint32 code, qint32 width, qint32 height, qint32 bin, quint8 orientation,
                         bool force);
  bool MatchesSettings(qint32 code, qint32 width, qint32 height, qint32 bin,
                       quint8 orientation) const;
  // The virtual printer leaves the six device fields as they were.
  void GetPageGeometry(TjqPageGeometry& geometry);
  // The driver's document-properties dialog for the selected printer. The fields here are not
  // re-read: callers run Refresh when they need them.
  void ShowDocumentProperties();
  // The last index when the printer offers no such paper.
  int IndexOfPaper(int code) const;
  // 0 (the default entry) when the printer offers no such bin.
  int IndexOfBin(int code) const;

  bool VirtualSelected() const { return SelectedIndex == VirtualIndex; }

  QString DeviceName;
  QString DriverName;
  QString PortName;
  // The selected printer's device mode as last read or written; empty when none was read.
  std::optional<TDeviceMode> DevMode;
  TPrinter* PlatformPrinter = nullptr;
  TStringList PaperNameList;  // parallel to PaperCodes
  TStringList BinNameList;    // parallel to BinCodes
  TStringList PrinterNames;
  qint32 SelectedIndex = 0;
  qint32 VirtualIndex = 0;    // always the last entry of PrinterNames
  quint8 CurOrientation = 0;  // 0 portrait, 1 landscape
  qint32 CurPaper = 9;        // 256 custom size; -1 none, so that the next change is written
  qint32 CurWidth = 0;        // 0.1 mm
  qint32 CurHeight = 0;
  qint32 CurBin = 0;  // low 16 bits; 0xFFFF (or -1) the default source, or any when comparing
  std::array<quint16, 256> PaperCodes{};
  qint32 PaperCount = 0;
  std::array<quint16, 256> BinCodes{};  // the first is 0xFFFF, the default entry
  qint32 BinCount = 0;

 private:
  bool PlatformListsPrinters() const;
};

extern TjqPrinter* jqGlobalPrinter;
// The paper code found at start-up; new design pages take it.
extern qint32 jqDefaultPaperSize;
// 1 once the printer module has started (loading a report form waits for it).
extern quint8 jqPrinterReady;

// Start-up of the printer module: creates jqGlobalPrinter and attaches it to the platform
// printer (failures leave the virtual printer selected), sets jqDefaultPaperSize and
// jqPrinterReady. Counted: jqDonePrinter frees it at the last matching call.
void jqInitPrinter();
void jqDonePrinter();

class TjqPrinterScope final {
 public:
  TjqPrinterScope() { jqInitPrinter(); }
  ~TjqPrinterScope() { jqDonePrinter(); }
  TjqPrinterScope(const TjqPrinterScope&) = delete;
  TjqPrinterScope& operator=(const TjqPrinterScope&) = delete;
};

}  // namespace quarnel
