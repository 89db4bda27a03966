#pragma once
// Checking and rendering of metafile bytes (EMF through libemf2svg, placeable WMF through
// libwmf, both to SVG that QtSvg paints). Used by TMetafile only.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace quarnel {

struct TMetafileHeader {
  bool Enhanced = true;
  int MMWidth = 0;  // 0.01 mm
  int MMHeight = 0;
};

// Walks the header and every record; raises EInvalidGraphic "Metafile is not valid (...)" for
// anything truncated, overlong or unknown.
TMetafileHeader CheckMetafile(const QByteArray& bytes);

// The picture at size (transparent background); a null image with error set when the
// renderer could not make one.
QImage RenderMetafile(const QByteArray& bytes, bool enhanced, QSize size, QString& error);

}  // namespace quarnel
