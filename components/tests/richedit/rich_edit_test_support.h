#pragma once
// Loading and saving a rich edit's lines through memory streams.
#include <QByteArray>

#include "components/rich_edit.h"
#include "platform/rtl/streams.h"

namespace quarnel {

inline void Load(TKzRichEdit& edit, const QByteArray& bytes) {
  TMemoryStream stream;
  stream.WriteBytes(bytes);
  stream.SetPosition(0);
  edit.Lines().LoadFromStream(stream);
}

inline QByteArray Save(TKzRichEdit& edit) {
  TMemoryStream stream;
  edit.Lines().SaveToStream(stream);
  stream.SetPosition(0);
  return stream.ReadBytes(stream.Size());
}

}  // namespace quarnel
