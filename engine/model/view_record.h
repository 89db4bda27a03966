#pragma once
// The common record of every view (what TjqView::SaveToStream writes) gathered into a record
// buffer, for subclasses that add their own data and write the whole record in one piece.
namespace quarnel {

class TjqRecordBuffer;
class TjqView;

void jqSaveViewRecord(TjqView& view, TjqRecordBuffer& record);

}  // namespace quarnel
