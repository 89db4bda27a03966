#pragma once
// Codes shared by the report model, its streams, scripts and the designer. The numeric values
// are stored in report files and seen by scripts: never renumber them.
#include <QtGlobal>

namespace quarnel {

// Object type codes in report streams.
enum TjqObjectType : quint8 {
  otMemo = 0,
  otPicture = 1,
  otBand = 2,
  otSubReport = 3,
  otLine = 4,
  otAddIn = 10,  // identified by its registered class name
};

// Band types 0..21; 22 is the pseudo-band of objects outside any band.
enum TjqBandType : int {
  btReportTitle = 0,
  btReportSummary,
  btPageHeader,
  btPageFooter,
  btMasterHeader,
  btMasterData,
  btMasterFooter,
  btDetailHeader,
  btDetailData,
  btDetailFooter,
  btSubDetailHeader,
  btSubDetailData,
  btSubDetailFooter,
  btOverlay,
  btColumnHeader,
  btColumnFooter,
  btGroupHeader,
  btGroupFooter,
  btCrossHeader,
  btCrossData,
  btCrossFooter,
  btChild,
  btNone,
};
inline constexpr int jqBandTypeCount = 23;

// Frame line bits (TjqFrameLines).
enum : quint16 {
  frRight = 1,
  frBottom = 2,
  frLeft = 4,
  frTop = 8,
  frAll = frRight | frBottom | frLeft | frTop,
};

// TjqFrameStyle; 5 draws two parallel lines with the fill colour between them.
enum TjqFrameStyle : quint16 {
  jqpsSolid = 0,
  jqpsDash = 1,
  jqpsDot = 2,
  jqpsDashDot = 3,
  jqpsDashDotDot = 4,
  jqpsDouble = 5,
};

// TjqBandAlign.
enum TjqBandAlign : quint8 {
  baNone = 0,
  baLeft = 1,
  baRight = 2,
  baCenter = 3,
  baWidth = 4,
  baBottom = 5,
  baTop = 6,
  baRest = 7,
};

// TjqRestrictions bits.
enum : quint16 {
  jqrDontEditMemo = 1,
  jqrDontEditScript = 2,
  jqrDontEditContents = 4,
  jqrDontModify = 8,
  jqrDontSize = 16,
  jqrDontMove = 32,
  jqrDontDelete = 64,
};

// Bits of TjqView::Flags that the view base and the designer know; the rest belong to
// subclasses.
enum : quint16 {
  flStretched = 0x0001,
  flTextOnly = 0x0010,
  flOnePerPage = 0x2000,
  flNoUndo = 0x4000,
  flWatch = 0x8000,
};

// Stored font style bits (streams, scripts, export text records).
enum : int {
  jqfsItalic = 1,
  jqfsBold = 2,
  jqfsUnderline = 4,
  jqfsStrikeOut = 8,
};

// Display format code (TjqDisplayFormat): category in bits 24 and up, subtype in 16-23,
// decimals in 8-15, decimal separator character in 0-7.
enum : int {
  fcText = 0,
  fcNumber = 1,
  fcDate = 2,
  fcTime = 3,
  fcBoolean = 4,
};

// Property kind bits of TjqPropRec.
enum : quint16 {
  pkText = 1,
  pkInteger = 2,
  pkFloat = 4,
  pkBoolean = 8,
  pkColor = 16,
  pkEnum = 32,
  pkEditor = 64,
  pkPixels = 128,
  pkSingleSelection = 256,
};

// Version of the report form stream the writers produce; readers accept older ones.
inline constexpr quint8 jqCurrentStreamVersion = 25;
// The first stream version whose strings are length-prefixed.
inline constexpr quint8 jqFirstCountedStringVersion = 23;

}  // namespace quarnel
