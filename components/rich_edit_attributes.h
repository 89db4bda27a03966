#pragma once
// Character and paragraph attributes of the utility library's rich edit. Sizes and indents are
// whole points; the control keeps twips, so reading drops the remainder (10.5 points read 10).
// Without the control's window character attributes read as zero or empty and writes are lost;
// paragraph writes create the window first.
#include <QString>

#include "platform/graphics/font.h"
#include "platform/rtl/object.h"

namespace quarnel {

class TKzCustomRichEdit;
class TTextAttributes;
class TParaAttributes;

enum TKzAttributeType { atDefaultText = 0, atSelected = 1, atWord = 2 };

class TKzTextAttributes final : public TObject {
  QUARNEL_OBJECT(TKzTextAttributes, TObject)

 public:
  TKzTextAttributes(TKzCustomRichEdit& owner, TKzAttributeType kind);

  TKzAttributeType Kind() const { return kind_; }
  quint8 Charset() const;
  void SetCharset(quint8 value);
  TColor Color() const;
  void SetColor(TColor value);
  QString GetName() const;
  void SetName(const QString& value);
  TFontStyles GetStyle() const;
  void SetStyle(TFontStyles value);
  int GetSize() const;
  void SetSize(int points);
  TFontPitch Pitch() const;
  // The control takes no pitch alone: no mask bit names it.
  void SetPitch(TFontPitch) {}
  bool Protected() const;
  void SetProtected(bool value);

  // From a platform font (one record with size, colour, face, styles, character set, pitch and
  // weight), from the platform rich edit's attributes (each through its setter, no size) or
  // from another of these (its record unchanged).
  void Assign(const TFont& font);
  void Assign(const TTextAttributes& source);
  void Assign(const TKzTextAttributes& source);
  void AssignTo(TFont& font) const;
  void AssignTo(TTextAttributes& target) const;

 private:
  TKzCustomRichEdit& owner_;
  TKzAttributeType kind_;
};

class TKzParaAttributes final : public TObject {
  QUARNEL_OBJECT(TKzParaAttributes, TObject)

 public:
  explicit TKzParaAttributes(TKzCustomRichEdit& owner) : owner_(owner) {}

  // 0 left, 1 right, 2 centre, 3 justified; -1 without a window.
  int GetAlignment() const;
  void SetAlignment(int value);
  // 0 none, 1 bullet, higher the numbering codes (2 arabic, 3/4 letters, 5/6 roman).
  int GetNumbering() const;
  void SetNumbering(int value);
  int GetFirstIndent() const;
  void SetFirstIndent(int points);
  // The indent of the following lines relative to the first.
  int GetLeftIndent() const;
  void SetLeftIndent(int points);
  int GetRightIndent() const;
  void SetRightIndent(int points);
  int Tab(int index) const;
  void SetTab(int index, int points);
  int TabCount() const;

  void Assign(const TParaAttributes& source);
  void Assign(const TKzParaAttributes& source);
  void AssignTo(TParaAttributes& target) const;

 private:
  TKzCustomRichEdit& owner_;
};

}  // namespace quarnel
