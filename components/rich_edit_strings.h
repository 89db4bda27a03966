#pragma once
// The line list of the utility library's rich edit (each paragraph is a line) and its streams:
// rich text or plain text by the stream format, a failed load retried once in the other format,
// files converted by their extension through the conversion list.
#include <QString>
#include <functional>
#include <memory>

#include "platform/rtl/strings.h"

namespace quarnel {

class TKzCustomRichEdit;
class TStream;

enum TRichStreamFormat { sfDefault = 0, sfRichText = 1, sfPlainText = 2 };
enum TRichStreamMode : unsigned {
  smSelection = 0x01,
  smPlainRtf = 0x02,
  smNoObjects = 0x04,
  smUnicode = 0x08,
};
using TRichStreamModes = unsigned;

// The control's stream format codes.
constexpr unsigned SF_TEXT = 0x0001;
constexpr unsigned SF_RTF = 0x0002;
constexpr unsigned SF_RTFNOOBJS = 0x0003;
constexpr unsigned SF_UNICODE = 0x0010;
constexpr unsigned SFF_PLAINRTF = 0x4000;
constexpr unsigned SFF_SELECTION = 0x8000;

// Reads and writes a stream's bytes for the control; this one passes them unchanged.
class TConversion : public TObject {
  QUARNEL_OBJECT(TConversion, TObject)

 public:
  ~TConversion() override = default;
  virtual qint64 ConvertReadStream(TStream& stream, char* buffer, qint64 size);
  virtual qint64 ConvertWriteStream(TStream& stream, const char* buffer, qint64 size);
};

using TConversionFactory = std::function<std::unique_ptr<TConversion>()>;

// Adds a conversion for a file extension (without the point) at the head of the list, which
// starts with "txt" (plain text) and "rtf" (rich text).
void RegisterConversionFormat(const QString& extension, bool plainText, TConversionFactory create);

class TRichEditStrings final : public TStrings {
  QUARNEL_OBJECT(TRichEditStrings, TStrings)

 public:
  explicit TRichEditStrings(TKzCustomRichEdit& owner);
  ~TRichEditStrings() override;

  int Count() const override;
  QString Get(int index) const override;
  void Put(int index, const QString& s) override;
  void Insert(int index, const QString& s) override;
  void Delete(int index) override;
  void Clear() override;
  // Sets the whole text without change notices.
  void SetText(const QString& text) override;
  // Adds lines with the selection-change event detached.
  void AddStrings(const TStrings& strings);

  TRichStreamFormat StreamFormat() const { return format_; }
  void SetStreamFormat(TRichStreamFormat format) { format_ = format; }
  TRichStreamModes StreamMode() const { return mode_; }
  void SetStreamMode(TRichStreamModes mode) { mode_ = mode; }
  // The codes of the next load and save.
  unsigned LoadFormatCode() const;
  unsigned SaveFormatCode() const;

  // Loading raises EOutOfResources "Failed to Load Stream" when both formats fail; saving
  // raises "Failed to Save Stream" when the bytes cannot be written.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream);
  void LoadFromFile(const QString& fileName);
  void SaveToFile(const QString& fileName);

 protected:
  void SetUpdateState(bool updating) override;

 private:
  bool RtfBase() const;
  // The list's own conversion, or a new one of the control's class handed to own.
  TConversion& Conversion(std::unique_ptr<TConversion>& own) const;
  // The paragraph's text range [start, end) without its mark.
  bool LineRange(int index, int& start, int& end) const;
  void ReplaceRange(int start, int end, const QString& text);
  template <typename Op>
  void WithFileFormat(const QString& fileName, Op op);

  TKzCustomRichEdit& owner_;
  TRichStreamFormat format_ = sfDefault;
  TRichStreamModes mode_ = 0;
  std::unique_ptr<TConversion> converter_;
};

}  // namespace quarnel
