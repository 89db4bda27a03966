#pragma once
// The values the spooler stand-in trades in: the device mode of a printer (its paper, orientation,
// copies and paper source, with the field mask that says which of them the device honours), the
// papers and bins a printer offers, and the device capabilities of a page in device pixels.
#include <QString>
#include <QtGlobal>
#include <vector>

class QPageLayout;

namespace quarnel {

// Field mask bits of TDeviceMode: the device honours the field.
inline constexpr quint32 DM_ORIENTATION = 0x00000001;
inline constexpr quint32 DM_PAPERSIZE = 0x00000002;
inline constexpr quint32 DM_PAPERLENGTH = 0x00000004;
inline constexpr quint32 DM_PAPERWIDTH = 0x00000008;
inline constexpr quint32 DM_COPIES = 0x00000100;
inline constexpr quint32 DM_DEFAULTSOURCE = 0x00000200;
inline constexpr quint32 DM_COLLATE = 0x00008000;

inline constexpr qint16 DMORIENT_PORTRAIT = 1;
inline constexpr qint16 DMORIENT_LANDSCAPE = 2;

// Paper code of a size given by the paper width and length fields.
inline constexpr int DMPAPER_USER = 256;

// Paper source codes; device-specific sources count from DMBIN_USER.
inline constexpr int DMBIN_UPPER = 1;
inline constexpr int DMBIN_LOWER = 2;
inline constexpr int DMBIN_MIDDLE = 3;
inline constexpr int DMBIN_MANUAL = 4;
inline constexpr int DMBIN_ENVELOPE = 5;
inline constexpr int DMBIN_ENVMANUAL = 6;
inline constexpr int DMBIN_AUTO = 7;
inline constexpr int DMBIN_TRACTOR = 8;
inline constexpr int DMBIN_LARGECAPACITY = 11;
inline constexpr int DMBIN_CASSETTE = 14;
inline constexpr int DMBIN_USER = 256;

// The device mode of one printer. Lengths in 0.1 mm; PaperWidth and PaperLength describe the
// sheet as fed (portrait), Orientation turns it.
struct TDeviceMode {
  quint32 Fields = 0;
  qint16 Orientation = DMORIENT_PORTRAIT;
  qint16 PaperSize = 0;
  qint16 PaperLength = 0;
  qint16 PaperWidth = 0;
  qint16 Copies = 1;
  qint16 DefaultSource = 0;
  qint16 Collate = 0;  // 1 collated copies

  friend bool operator==(const TDeviceMode&, const TDeviceMode&) = default;
};

// A paper a printer offers. Sizes and unprintable margins in 0.1 mm, for the portrait sheet.
struct TPrinterPaper {
  quint16 Code = 0;  // DMPAPER_USER for the custom-size entry (its size is 0 x 0)
  QString Name;
  int Width = 0;
  int Height = 0;
  int MarginLeft = 0;
  int MarginTop = 0;
  int MarginRight = 0;
  int MarginBottom = 0;
  QString Key;  // the device's own name of the size, handed to the spooler
};

// A paper source (bin) a printer offers.
struct TPrinterBin {
  quint16 Code = 0;
  QString Name;
  QString Key;  // the device's own name of the source
};

// What a printer is: names, papers, bins, resolution, defaults.
struct TPrinterInfo {
  QString Name;
  QString Driver;
  QString Port;
  std::vector<TPrinterPaper> Papers;  // in the device's order
  std::vector<TPrinterBin> Bins;
  TDeviceMode Defaults;
  int Dpi = 600;
  bool Copies = true;  // the device makes copies of a job itself

  const TPrinterPaper* FindPaper(int code) const;
  const TPrinterBin* FindBin(int code) const;
  bool SupportsCustomSize() const { return FindPaper(DMPAPER_USER) != nullptr; }
};

// The device capabilities of one page, in device pixels: the whole sheet, the unprintable left
// and top margins, and the printable area (where drawing coordinates start).
struct TDeviceCaps {
  int LogPixelsX = 0;
  int LogPixelsY = 0;
  int PhysicalWidth = 0;
  int PhysicalHeight = 0;
  int PhysicalOffsetX = 0;
  int PhysicalOffsetY = 0;
  int HorzRes = 0;
  int VertRes = 0;

  friend bool operator==(const TDeviceCaps&, const TDeviceCaps&) = default;
};

// The sheet a device mode asks of a printer: a custom size when the mode says so and the printer
// takes one, else the mode's paper, else the printer's default paper. The sheet is turned for
// landscape, its unprintable margins with it; the margins are the layout's margins.
QPageLayout PageLayoutFor(const TPrinterInfo& printer, const TDeviceMode& mode);

// The capabilities of that sheet at the printer's resolution.
TDeviceCaps DeviceCapsFor(const TPrinterInfo& printer, const TDeviceMode& mode);

}  // namespace quarnel
