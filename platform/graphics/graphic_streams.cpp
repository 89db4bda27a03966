// Stream forms of the graphic load and save, kept apart so that code using only the byte forms
// does not pull the stream classes in.
#include "platform/graphics/graphic.h"
#include "platform/rtl/streams.h"

namespace quarnel {

void TGraphic::LoadFromStream(TStream& stream) {
  const qint64 rest = stream.Size() - stream.Position();
  LoadFromBytes(stream.ReadBytes(rest > 0 ? rest : 0));
}

void TGraphic::SaveToStream(TStream& stream) const { stream.WriteBytes(SaveToBytes()); }

}  // namespace quarnel
