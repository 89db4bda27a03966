#pragma once
// Screen: the open forms and data modules (for component paths "Form.Component"), the screen
// cursor, the screen size and its logical resolution.
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

class QCursor;

namespace quarnel {

class TForm;
class TDataModule;

// Cursor identifiers with their classic values.
using TCursor = qint16;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

// The Qt cursor showing a classic cursor (crDefault gives the arrow); a cursor added to the
// screen's cursor list shows its picture.
QCursor CursorShape(TCursor cursor);

class TScreen final {
 public:
  TScreen() = default;
  TScreen(const TScreen&) = delete;
  TScreen& operator=(const TScreen&) = delete;

  // Forms and data modules in the order they were created; neither list owns anything.
  int FormCount() const { return static_cast<int>(forms_.size()); }
  TForm* Forms(int index) const;
  int DataModuleCount() const { return static_cast<int>(dataModules_.size()); }
  TDataModule* DataModules(int index) const;
  // The form that has the focus, or null.
  TForm* ActiveForm() const;

  // Any cursor but crDefault overrides every window's own cursor until set back to crDefault.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  // Application cursors by number (the classic Screen.Cursors list): a picture with its hot
  // spot; a null image removes the entry.
  void SetCursors(TCursor cursor, const QImage& image, QPoint hotSpot);
  bool HasCursor(TCursor cursor) const;

  // The primary screen in pixels, and its logical resolution (fixed at 96).
  int Width() const;
  int Height() const;
  // Tests stand in for screens of other sizes; an empty size gives the real screen back.
  void SetSimulatedSize(QSize size) { simulatedSize_ = size; }
  int PixelsPerInch() const { return 96; }
  // The installed font families, sorted.
  QStringList Fonts() const;

  // Kept by TForm and TDataModule themselves.
  void AddForm(TForm* form) { forms_.push_back(form); }
  void RemoveForm(TForm* form);
  void AddDataModule(TDataModule* module) { dataModules_.push_back(module); }
  void RemoveDataModule(TDataModule* module);

 private:
  std::vector<TForm*> forms_;
  std::vector<TDataModule*> dataModules_;
  TCursor cursor_ = crDefault;
  QSize simulatedSize_;
};

TScreen& Screen();

// Shows a cursor (the hourglass by default) for its lifetime and then puts back the one before,
// also when the work in between raises.
class TCursorScope final {
 public:
  explicit TCursorScope(TCursor cursor = crHourGlass);
  ~TCursorScope();
  TCursorScope(const TCursorScope&) = delete;
  TCursorScope& operator=(const TCursorScope&) = delete;

 private:
  TCursor saved_;
};

}  // namespace quarnel
