#include "platform/ui/screen.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <iterator>
#include <map>

#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"

namespace quarnel {

namespace {

struct CursorPair {
  TCursor cursor;
  Qt::CursorShape shape;
};

constexpr CursorPair kCursors[] = {
    {crNone, Qt::BlankCursor},         {crArrow, Qt::ArrowCursor},
    {crCross, Qt::CrossCursor},        {crIBeam, Qt::IBeamCursor},
    {crSizeNESW, Qt::SizeBDiagCursor}, {crSizeNS, Qt::SizeVerCursor},
    {crSizeNWSE, Qt::SizeFDiagCursor}, {crSizeWE, Qt::SizeHorCursor},
    {crUpArrow, Qt::UpArrowCursor},    {crHourGlass, Qt::WaitCursor},
    {crDrag, Qt::DragCopyCursor},      {crNoDrop, Qt::ForbiddenCursor},
    {crHSplit, Qt::SplitHCursor},      {crVSplit, Qt::SplitVCursor},
    {crMultiDrag, Qt::DragCopyCursor}, {crSQLWait, Qt::WaitCursor},
    {crNo, Qt::ForbiddenCursor},       {crAppStart, Qt::BusyCursor},
    {crHelp, Qt::WhatsThisCursor},     {crHandPoint, Qt::PointingHandCursor},
    {crSizeAll, Qt::SizeAllCursor},
};

template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
  auto at = std::find(list.begin(), list.end(), item);
  if (at != list.end()) list.erase(at);
}

template <class T>
T* At(const std::vector<T*>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  }
  return list[static_cast<size_t>(index)];
}

struct CustomCursor {
  QImage image;
  QPoint hotSpot;
};

std::map<TCursor, CustomCursor>& CustomCursors() {
  static std::map<TCursor, CustomCursor> cursors;
  return cursors;
}

}  // namespace

QCursor CursorShape(TCursor cursor) {
  const auto custom = CustomCursors().find(cursor);
  if (custom != CustomCursors().end()) {
    return QCursor(QPixmap::fromImage(custom->second.image), custom->second.hotSpot.x(),
                   custom->second.hotSpot.y());
  }
  const auto pair = std::find_if(std::begin(kCursors), std::end(kCursors),
                                 [&](const CursorPair& p) { return p.cursor == cursor; });
  return QCursor(pair != std::end(kCursors) ? pair->shape : Qt::ArrowCursor);
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

TForm* TScreen::Forms(int index) const { return At(forms_, index); }

TDataModule* TScreen::DataModules(int index) const { return At(dataModules_, index); }

TForm* TScreen::ActiveForm() const { return dynamic_cast<TForm*>(QApplication::activeWindow()); }

void TScreen::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  // A console program (a benchmark, a tool) has no cursor to change; the value is kept.
  const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  if (gui && cursor_ != crDefault) QApplication::restoreOverrideCursor();
  cursor_ = cursor;
  if (gui && cursor_ != crDefault) QApplication::setOverrideCursor(CursorShape(cursor_));
}

void TScreen::SetCursors(TCursor cursor, const QImage& image, QPoint hotSpot) {
  if (image.isNull()) {
    CustomCursors().erase(cursor);
  } else {
    CustomCursors()[cursor] = CustomCursor{image, hotSpot};
  }
}

bool TScreen::HasCursor(TCursor cursor) const { return CustomCursors().count(cursor) != 0; }

int TScreen::Width() const {
  if (!simulatedSize_.isEmpty()) return simulatedSize_.width();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry().width() : 0;
}

int TScreen::Height() const {
  if (!simulatedSize_.isEmpty()) return simulatedSize_.height();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry().height() : 0;
}

QStringList TScreen::Fonts() const {
  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  return families;
}

void TScreen::RemoveForm(TForm* form) { EraseOne(forms_, form); }

void TScreen::RemoveDataModule(TDataModule* module) { EraseOne(dataModules_, module); }

TCursorScope::TCursorScope(TCursor cursor) : saved_(Screen().Cursor()) {
  Screen().SetCursor(cursor);
}

TCursorScope::~TCursorScope() { Screen().SetCursor(saved_); }

}  // namespace quarnel
