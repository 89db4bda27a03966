#pragma once
// Test components publishing one property of every kind the property storage knows.
#include "components/props_storage.h"
#include "platform/graphics/font.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/component.h"
#include "platform/rtl/strings.h"

namespace quarnel::test {

class TTestItem final : public TCollectionItem {
  QUARNEL_OBJECT(TTestItem, TCollectionItem)

 public:
  explicit TTestItem(TCollection* c) : TCollectionItem(c) {}
  QString Caption;
  int Number = 0;
};

enum TShade { shLight, shMedium, shDark };

// A component publishing one property of every kind the storage knows.
class TTestComp final : public TComponent {
  QUARNEL_OBJECT(TTestComp, TComponent)

 public:
  explicit TTestComp(TComponent* owner) : TComponent(owner) {}
  int Int = 0;
  char16_t Char = 0;
  int Shade = shLight;
  double Float = 0;
  float Single = 0;
  QString Str;
  qint64 Set = 0;
  Variant Var;
  qint64 Big = 0;
  TComponent* Ref = nullptr;
  TStringList Lines;
  TCollection Items{[](TCollection* c) { return new TTestItem(c); }};
  TFont Font;
  QStringList Wide;  // a kind the storage leaves alone
};

inline void DeclareTestClasses() {
  using C = TTestComp;
  const QStringList shades{"shLight", "shMedium", "shDark"};
  const QStringList days{"dMon", "dTue", "dWed"};
  RegisterPublished(
      TTestComp::StaticClassInfo(),
      {OrdinalProperty<C>(
           tkInteger, "Int", [](C& c) { return c.Int; }, [](C& c, qint64 v) { c.Int = int(v); }),
       OrdinalProperty<C>(
           tkWChar, "Char", [](C& c) { return c.Char; },
           [](C& c, qint64 v) { c.Char = char16_t(v); }),
       OrdinalProperty<C>(
           tkEnumeration, "Shade", [](C& c) { return c.Shade; },
           [](C& c, qint64 v) { c.Shade = int(v); }, shades),
       FloatProperty<C>(
           "Float", ftDouble, [](C& c) { return c.Float; }, [](C& c, double v) { c.Float = v; }),
       FloatProperty<C>(
           "Single", ftSingle, [](C& c) { return c.Single; },
           [](C& c, double v) { c.Single = float(v); }),
       StringProperty<C>(
           "Str", [](C& c) { return c.Str; }, [](C& c, const QString& v) { c.Str = v; }),
       OrdinalProperty<C>(
           tkSet, "Days", [](C& c) { return c.Set; }, [](C& c, qint64 v) { c.Set = v; }, days),
       VariantProperty<C>(
           "Var", [](C& c) { return c.Var; }, [](C& c, const Variant& v) { c.Var = v; }),
       OrdinalProperty<C>(
           tkInt64, "Big", [](C& c) { return c.Big; }, [](C& c, qint64 v) { c.Big = v; }),
       ObjectProperty<C>(
           "Ref", TComponent::StaticClassInfo(), [](C& c) { return c.Ref; },
           [](C& c, TObject* v) { c.Ref = dynamic_cast<TComponent*>(v); }),
       ObjectProperty<C>("Lines", TStringList::StaticClassInfo(), [](C& c) { return &c.Lines; }),
       ObjectProperty<C>("Items", TCollection::StaticClassInfo(), [](C& c) { return &c.Items; }),
       ObjectProperty<C>("Font", TFont::StaticClassInfo(), [](C& c) { return &c.Font; }),
       StringProperty<C>(
           "Wide", [](C& c) { return c.Wide.join(u','); },
           [](C& c, const QString& v) { c.Wide = v.split(u','); }, tkWString)});
  using I = TTestItem;
  RegisterPublished(TTestItem::StaticClassInfo(),
                    {StringProperty<I>(
                         "Caption", [](I& i) { return i.Caption; },
                         [](I& i, const QString& v) { i.Caption = v; }),
                     OrdinalProperty<I>(
                         tkInteger, "Number", [](I& i) { return i.Number; },
                         [](I& i, qint64 v) { i.Number = int(v); })});
  using F = TFont;
  RegisterPublished(
      TFont::StaticClassInfo(),
      {OrdinalProperty<F>(
           tkInteger, "Color", [](F& f) { return f.Color(); },
           [](F& f, qint64 v) { f.SetColor(TColor(v)); }),
       StringProperty<F>(
           "Name", [](F& f) { return f.Name(); }, [](F& f, const QString& v) { f.SetName(v); }),
       OrdinalProperty<F>(
           tkInteger, "Size", [](F& f) { return f.Size(); },
           [](F& f, qint64 v) { f.SetSize(int(v)); }),
       OrdinalProperty<F>(
           tkSet, "Style", [](F& f) { return int(f.Style()); },
           [](F& f, qint64 v) { f.SetStyle(TFontStyles(int(v))); },
           {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"})});
}

inline void UndeclareTestClasses() {
  UnregisterPublished(TTestComp::StaticClassInfo());
  UnregisterPublished(TTestItem::StaticClassInfo());
  UnregisterPublished(TFont::StaticClassInfo());
}

}  // namespace quarnel::test
