#pragma once
// While the band engine writes a plain memo to a prepared page, the page may take the memo's
// place and text alone when it already holds a record of the memo's look; the memo then writes
// nothing else (TjqMemoView::StreamOut). The pages set this up around one memo at a time.
#include <QByteArrayView>
#include <QString>

namespace quarnel {

class TjqEMFPages;
class TjqMemoView;

class TjqMemoRecordSink {
 public:
  // True when the memo's prepared record went to the page; false when the memo is to write its
  // record in full as usual.
  virtual bool Take(TjqMemoView& memo) = 0;
  // Take for a memo whose one expanded line is line, read from the memo's field before
  // ExpandedMemo holds it.
  virtual bool TakeLine(TjqMemoView& memo, const QString& line) = 0;
  // TakeLine for a line given as its UTF-8 bytes.
  virtual bool TakeLineUtf8(TjqMemoView& memo, QByteArrayView line) = 0;

 protected:
  ~TjqMemoRecordSink() = default;
};

// The memo being written and the sink that may take its record; both nullptr otherwise.
struct TjqMemoRecordTarget {
  TjqMemoView* Memo = nullptr;
  TjqMemoRecordSink* Sink = nullptr;
};
extern TjqMemoRecordTarget jqMemoRecordTarget;

// The sink of pages writing to page pageNo (engine/files/prepared_pages.cpp), valid until the
// next call for the same pages; nullptr when there is no such page.
TjqMemoRecordSink* jqPagesMemoRecordSink(TjqEMFPages& pages, int pageNo);

}  // namespace quarnel
