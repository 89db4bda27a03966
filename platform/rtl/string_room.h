#pragma once
// Texts written into the room of the string that held the one before. A reader or writer that
// handles one value after another (a page's memo values, a kept page's lines) reuses one
// string's room, where a new string a value cost more than the rest of handling it.
#include <QString>
#include <algorithm>

namespace quarnel {

// Makes text hold exactly size UTF-16 units and gives where they go, for the caller to write
// every one: its own room where nothing else shares it and it has the space (its old
// characters are then overwritten), else a new string's. A string that shares its room is never
// written through. size must be one a string can hold.
inline QChar* jqRoomFor(QString& text, qsizetype size) {
  if (text.isDetached() && text.capacity() >= size)
    text.resize(size);
  else
    text = QString(size, Qt::Uninitialized);
  return text.data();
}

// Puts text's characters into room (jqRoomFor); a null text stays null: the engine reads each
// memo's value into the room of the one before, which it can reuse only while no export holds on
// to it, so a writer that keeps a page's texts copies them into rooms of its own, kept from page
// to page.
inline void jqCopyInto(QString& room, const QString& text) {
  if (text.isNull()) {
    room = QString();
    return;
  }
  const qsizetype size = text.size();
  std::copy_n(text.constData(), size, jqRoomFor(room, size));
}

}  // namespace quarnel
