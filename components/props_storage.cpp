#include "components/props_storage.h"

#include <algorithm>

#include "components/text_routines.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/component.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/data_module.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"

namespace quarnel {

namespace {

const QString kNull = QStringLiteral("(null)");
const QString kCount = QStringLiteral("Count");
// Counts read back beyond this are damage, not data: the property is left as it is.
constexpr int kMaxStoredCount = 100000;

struct ListLine {
  QString component;
  QString property;
  bool valid = false;
};

ListLine ParseLine(const QString& line) {
  ListLine result;
  const qsizetype dot = line.indexOf(u'.');
  if (dot < 0) return result;
  result.component = Trim(line.left(dot));
  result.property = Trim(line.mid(dot + 1));
  result.valid = !result.component.isEmpty() && !result.property.isEmpty();
  return result;
}

int FloatDigits(TFloatType type) {
  switch (type) {
    case ftSingle:
      return 7;
    case ftDouble:
      return 15;
    case ftCurr:
      return 19;
    case ftExtended:
    case ftComp:
      break;
  }
  return 18;
}

bool IsStringKind(TTypeKind kind) {
  return kind == tkString || kind == tkWChar || kind == tkLString;
}

QString ItemPrefix(int index) { return QStringLiteral("Item%1_").arg(index); }

}  // namespace

std::vector<TTypeKind> TPropInfoList::AllButMethods() {
  return {tkInteger, tkChar,    tkEnumeration, tkFloat, tkString, tkSet,       tkClass, tkWChar,
          tkLString, tkWString, tkVariant,     tkArray, tkRecord, tkInterface, tkInt64, tkDynArray};
}

TPropInfoList::TPropInfoList(TObject* object, const std::vector<TTypeKind>& filter) {
  for (const TPropInfo* p : PublishedProperties(object)) {
    if (std::find(filter.begin(), filter.end(), p->Kind) != filter.end()) list_.push_back(p);
  }
  std::stable_sort(list_.begin(), list_.end(), [](const TPropInfo* a, const TPropInfo* b) {
    return CompareText(a->Name, b->Name) < 0;
  });
}

const TPropInfo* TPropInfoList::Find(const QString& name) const {
  for (const TPropInfo* p : list_)
    if (AnsiSameText(p->Name, name)) return p;
  return nullptr;
}

QString TPropsStorage::ReadText(const QString& section, const QString& ident, const QString& def) {
  return OnReadString ? OnReadString(section, ident, def) : QString();
}

void TPropsStorage::WriteText(const QString& section, const QString& ident, const QString& value) {
  if (OnWriteString) OnWriteString(section, ident, value);
}

void TPropsStorage::EraseSection(const QString& section) {
  if (OnEraseSection) OnEraseSection(section);
}

std::unique_ptr<TPropsStorage> TPropsStorage::NewStorage() const {
  return std::make_unique<TPropsStorage>();
}

std::unique_ptr<TPropsStorage> TPropsStorage::Nested(TObject* object, const QString& prefix,
                                                     const QString& section) const {
  std::unique_ptr<TPropsStorage> nested = NewStorage();
  nested->AObject = object;
  nested->OwnerForm = OwnerForm;
  nested->Prefix = prefix;
  nested->Section = section;
  nested->OnReadString = OnReadString;
  nested->OnWriteString = OnWriteString;
  nested->OnEraseSection = OnEraseSection;
  return nested;
}

QString TPropsStorage::PropertyText(const TPropInfo& prop) {
  TObject* o = AObject;
  switch (prop.Kind) {
    case tkInteger:
    case tkInt64:
      return IntToStr(prop.GetOrd(o));
    case tkChar:
    case tkWChar: {
      const qint64 code = prop.GetOrd(o);
      return code == 0 ? QString() : QString(QChar(static_cast<char16_t>(code)));
    }
    case tkEnumeration: {
      const qint64 ord = prop.GetOrd(o);
      return ord >= 0 && ord < prop.Identifiers.size() ? prop.Identifiers[ord] : IntToStr(ord);
    }
    case tkFloat: {
      TFormatSettings fs = DefaultFormatSettings();
      QString text =
          FloatToStrF(prop.GetFloat(o), TFloatFormat::ffGeneral, FloatDigits(prop.FloatType), 0);
      return text.replace(fs.DecimalSeparator, u'.');
    }
    case tkString:
    case tkLString:
      return prop.GetStr(o);
    case tkSet: {
      const qint64 bits = prop.GetOrd(o);
      QStringList members;
      for (int i = 0; i < 32 && i < prop.Identifiers.size(); ++i)
        if (bits & (qint64(1) << i)) members << prop.Identifiers[i];
      return u'[' + members.join(u',') + u']';
    }
    case tkVariant:
      return VarToStr(prop.GetVariant(o));
    default:
      return QString();
  }
}

void TPropsStorage::StoreProperty(const TPropInfo& prop) {
  QString text;
  if (prop.Kind == tkClass) {
    text = SaveObjectProperty(prop.GetObject(AObject), prop);
  } else {
    text = PropertyText(prop);
  }
  text = Trim(text);
  if (text.isEmpty() && !IsStringKind(prop.Kind)) return;
  WriteText(Section, ItemIdent(prop.Name), text);
}

QString TPropsStorage::SaveObjectProperty(TObject* object, const TPropInfo& prop) {
  const QString ident = ItemIdent(prop.Name);
  const QString subSection = Section + u'.' + ident;
  if (auto* strings = dynamic_cast<TStrings*>(object)) {
    EraseSection(subSection);
    if (strings->Count() > 0) {
      WriteText(subSection, kCount, IntToStr(strings->Count()));
      for (int i = 0; i < strings->Count(); ++i) {
        WriteText(subSection, QStringLiteral("Item%1").arg(i), strings->Strings(i));
      }
    }
  } else if (auto* collection = dynamic_cast<TCollection*>(object)) {
    EraseSection(subSection);
    WriteText(Section, ident + QStringLiteral(".Count"), IntToStr(collection->Count()));
    for (int i = 0; i < collection->Count(); ++i) {
      Nested(collection->Items(i), ItemPrefix(i), subSection)->StoreProperties();
    }
  } else if (auto* component = dynamic_cast<TComponent*>(object)) {
    TComponent* owner = component->Owner();
    if (owner == OwnerForm || owner == nullptr) return component->Name();
    QString ownerName = owner->Name();
    if (ownerName.isEmpty()) {
      ownerName = owner->ClassName();
      if (ownerName.startsWith(u'T') || ownerName.startsWith(u't')) ownerName.remove(0, 1);
    }
    return ownerName + u'.' + component->Name();
  } else if (object == nullptr && prop.ClassType != nullptr &&
             prop.ClassType->InheritsFrom(TComponent::StaticClassInfo())) {
    return kNull;
  }
  Nested(object, ident, Section)->StoreProperties();
  return QString();
}

void TPropsStorage::StoreProperties() {
  const TPropInfoList props(AObject);
  for (int i = 0; i < props.Count(); ++i) StoreProperty(*props.Items(i));
}

void TPropsStorage::LoadProperties() {
  const TPropInfoList props(AObject);
  for (int i = 0; i < props.Count(); ++i) LoadProperty(*props.Items(i));
}

void TPropsStorage::LoadProperty(const TPropInfo& prop) {
  try {
    TObject* o = AObject;
    const QString current = prop.Kind == tkClass ? QString() : PropertyText(prop);
    QString text;
    // A variant starts out empty and is read anyway, or it could never be restored.
    if (!current.isEmpty() || IsStringKind(prop.Kind) || prop.Kind == tkClass ||
        prop.Kind == tkVariant) {
      text = Trim(ReadText(Section, ItemIdent(prop.Name), current));
    }
    switch (prop.Kind) {
      case tkInteger:
        prop.SetOrd(o, StrToIntDef(text, 0));
        break;
      case tkInt64:
        prop.SetOrd(o, StrToInt64Def(text, 0));
        break;
      case tkChar:
      case tkWChar:
        if (!text.isEmpty()) prop.SetOrd(o, text.front().unicode());
        break;
      case tkEnumeration:
        for (int i = 0; i < prop.Identifiers.size(); ++i) {
          if (AnsiSameText(prop.Identifiers[i], text)) {
            prop.SetOrd(o, i);
            break;
          }
        }
        break;
      case tkFloat: {
        double value = 0;
        QString local = text;
        local.replace(u'.', DefaultFormatSettings().DecimalSeparator);
        if (TryStrToFloat(local, value)) prop.SetFloat(o, value);
        break;
      }
      case tkString:
      case tkLString:
        prop.SetStr(o, text);
        break;
      case tkSet: {
        qint64 bits = 0;
        const TCharSet delims(" ,[]");
        for (int n = 1; n <= CountWords(text, delims); ++n) {
          const QString word = NthWord(n, text, delims);
          for (int i = 0; i < 32 && i < prop.Identifiers.size(); ++i) {
            if (AnsiSameText(prop.Identifiers[i], word)) bits |= qint64(1) << i;
          }
        }
        prop.SetOrd(o, bits);
        break;
      }
      case tkVariant:
        prop.SetVariant(o, Variant(text));
        break;
      case tkClass:
        LoadObjectProperty(prop.GetObject(o), prop, text);
        break;
      default:
        break;
    }
  } catch (const std::exception&) {
    // The property keeps its value; loading goes on with the next one.
  }
}

void TPropsStorage::LoadObjectProperty(TObject* object, const TPropInfo& prop,
                                       const QString& text) {
  const QString ident = ItemIdent(prop.Name);
  const QString subSection = Section + u'.' + ident;
  if (auto* strings = dynamic_cast<TStrings*>(object)) {
    const int count = StrToIntDef(Trim(ReadText(subSection, kCount, QStringLiteral("0"))), 0);
    if (count > 0 && count <= kMaxStoredCount) {
      TStringList lines;
      for (int i = 0; i < count; ++i) {
        lines.Add(ReadText(subSection, QStringLiteral("Item%1").arg(i), QString()));
      }
      strings->Assign(lines);
    }
  } else if (auto* collection = dynamic_cast<TCollection*>(object)) {
    const int current = collection->Count();
    const int count = StrToIntDef(
        Trim(ReadText(Section, ident + QStringLiteral(".Count"), IntToStr(current))), current);
    if (count < 0 || count > kMaxStoredCount) return;
    collection->BeginUpdate();
    try {
      if (count != current) {
        collection->Clear();
        for (int i = 0; i < count; ++i) collection->Add();
      }
      for (int i = 0; i < collection->Count(); ++i) {
        Nested(collection->Items(i), ItemPrefix(i), subSection)->LoadProperties();
      }
    } catch (...) {
      collection->EndUpdate();
      throw;
    }
    collection->EndUpdate();
    return;
  } else if (prop.ClassType != nullptr &&
             prop.ClassType->InheritsFrom(TComponent::StaticClassInfo())) {
    if (text.isEmpty() || !prop.SetObject) return;
    if (AnsiSameText(text, kNull)) {
      prop.SetObject(AObject, nullptr);
      return;
    }
    const qsizetype dot = text.indexOf(u'.');
    const QString componentName = Trim(dot >= 0 ? text.mid(dot + 1) : text);
    TComponent* owner = OwnerForm;
    if (dot >= 0) {
      const QString ownerName = Trim(text.left(dot));
      owner = nullptr;
      for (int i = 0; i < Screen().FormCount() && owner == nullptr; ++i) {
        if (AnsiSameText(Screen().Forms(i)->Name(), ownerName)) owner = Screen().Forms(i);
      }
      for (int i = 0; i < Screen().DataModuleCount() && owner == nullptr; ++i) {
        if (AnsiSameText(Screen().DataModules(i)->Name(), ownerName)) {
          owner = Screen().DataModules(i);
        }
      }
    }
    if (owner != nullptr) prop.SetObject(AObject, owner->FindComponent(componentName));
    return;
  }
  Nested(object, ident, Section)->LoadProperties();
}

template <class Visit>
void TPropsStorage::ForEachListed(TComponent* form, TStrings& list, Visit&& visit) {
  UpdateStoredList(form, list, false);
  // The distinct components of the list, each with its properties.
  std::vector<std::pair<TComponent*, std::unique_ptr<TPropInfoList>>> components;
  for (int i = 0; i < list.Count(); ++i) {
    auto* component = dynamic_cast<TComponent*>(list.Objects(i));
    if (component == nullptr) continue;
    const bool known = std::any_of(components.begin(), components.end(),
                                   [&](const auto& c) { return c.first == component; });
    if (!known) components.emplace_back(component, std::make_unique<TPropInfoList>(component));
  }
  TComponent* savedOwner = OwnerForm;
  OwnerForm = form;
  try {
    for (int i = 0; i < list.Count(); ++i) {
      const ListLine line = ParseLine(list[i]);
      if (!line.valid) continue;
      auto* component = dynamic_cast<TComponent*>(list.Objects(i));
      const auto found = std::find_if(components.begin(), components.end(),
                                      [&](const auto& c) { return c.first == component; });
      if (found == components.end()) continue;
      AObject = component;
      Prefix = component->Name() + u'_';
      if (const TPropInfo* prop = found->second->Find(line.property)) visit(*prop);
    }
  } catch (...) {
    OwnerForm = savedOwner;
    throw;
  }
  OwnerForm = savedOwner;
}

void TPropsStorage::SaveAll(TComponent* form, TStrings& list) {
  ForEachListed(form, list, [this](const TPropInfo& prop) { StoreProperty(prop); });
}

void TPropsStorage::LoadAll(TComponent* form, TStrings& list) {
  ForEachListed(form, list, [this](const TPropInfo& prop) { LoadProperty(prop); });
}

void UpdateStoredList(TComponent* form, TStrings& list, bool resolve) {
  for (int i = list.Count() - 1; i >= 0; --i) {
    const ListLine line = ParseLine(list[i]);
    if (resolve) {
      TComponent* component =
          line.valid && form != nullptr ? form->FindComponent(line.component) : nullptr;
      if (component != nullptr) {
        list.PutObject(i, component);
      } else {
        list.Delete(i);
      }
    } else {
      auto* component = dynamic_cast<TComponent*>(list.Objects(i));
      if (line.valid && component != nullptr) {
        list.Put(i, component->Name() + u'.' + line.property);
      } else {
        list.Delete(i);
      }
    }
  }
}

}  // namespace quarnel
