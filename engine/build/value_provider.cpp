#include "engine/build/value_provider.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <string>
#include <optional>
#include <typeinfo>

#include "engine/build/band_engine.h"
#include "engine/build/build_driver.h"
#include "engine/build/page_builder.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/script/aggregates.h"
#include "engine/script/function_library.h"
#include "engine/script/interpreter.h"
#include "engine/script/parser.h"
#include "engine/views/display_format.h"
#include "engine/views/memo_view.h"
#include "platform/db/fields.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/variant_text.h"

namespace quarnel {

Variant jqBracketValue;
QString jqEvaluatingName;

namespace {

// [VALUE] of a list's text read straight from its data set's UTF-8 bytes: a copy of the bytes,
// made jqBracketValue's text only where [VALUE] is read (most lists never read it). While it is
// pending, jqBracketValue holds an older value.
struct TPendingBracket {
  std::string bytes;
  bool pending = false;
} pendingBracket;

// jqBracketValue for reading, the pending text put in it first.
const Variant& SettledBracketValue() {
  if (pendingBracket.pending) {
    pendingBracket.pending = false;
    const std::string& bytes = pendingBracket.bytes;
    jqBracketValue = Variant(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
  }
  return jqBracketValue;
}

// jqBracketValue for a new value: the pending text is dropped.
Variant& BracketValueToSet() {
  pendingBracket.pending = false;
  return jqBracketValue;
}

// The band whose LINE# and LINETHROUGH# count: the current band, or the head of its chain when
// it has no data set of its own, so that chained bands share the counters of the band that
// iterates.
TjqBand* LineBand() {
  TjqBand* band = jqCurBand;
  if (band && !band->BandDataSet)
    while (band->PrevBand) band = band->PrevBand;
  return band;
}

TjqPageBuilder* CurrentBuilder() { return jqCurPage ? jqFindPageBuilder(jqCurPage) : nullptr; }

// The system variables from PAGE# to REPORTLASTCHANGE; false for any other name.
bool SystemVariable(const TjqReport& report, const QString& name, Variant& value) {
  if (name.isEmpty()) return false;
  switch (name[0].unicode()) {
    case u'C':
      if (name == u"COLUMN#") {
        const TjqPageBuilder* page = CurrentBuilder();
        value = page ? page->CrossColumnNo : 0;
        return true;
      }
      if (name == u"CURRENT#") {
        const TjqPageBuilder* page = CurrentBuilder();
        value = page ? page->RecordNo : 0;
        return true;
      }
      return false;
    case u'D':
      if (name != u"DATE") return false;
      value = Variant::FromDate(jqBuildDate);
      return true;
    case u'L':
      if (name == u"LINE#") {
        const TjqBand* band = LineBand();
        value = band ? band->LineNo : 0;
        return true;
      }
      if (name == u"LINETHROUGH#") {
        const TjqBand* band = LineBand();
        value = band ? band->LineThroughNo : 0;
        return true;
      }
      return false;
    case u'P':
      if (name != u"PAGE#") return false;
      value = jqPageNo + 1;
      return true;
    case u'R':
      if (name == u"REPORTCOMMENT")
        value = report.InfoComment;
      else if (name == u"REPORTNAME")
        value = report.InfoName;
      else if (name == u"REPORTAUTOR")
        value = report.InfoAuthor;
      else if (name == u"REPORTDATE")
        value = Variant::FromDate(report.InfoCreated);
      else if (name == u"REPORTLASTCHANGE")
        value = Variant::FromDate(report.InfoChanged);
      else
        return false;
      return true;
    case u'T':
      if (name == u"TIME")
        value = Variant::FromDate(jqBuildTime);
      else if (name == u"TOTALPAGES")
        value = jqTotalPages;
      else
        return false;
      return true;
    case u'V':
      if (name == u"VMAJOR")
        value = report.InfoVersionMajor;
      else if (name == u"VMINOR")
        value = report.InfoVersionMinor;
      else if (name == u"VRELEASE")
        value = report.InfoVersionRelease;
      else if (name == u"VBUILD")
        value = report.InfoVersionBuild;
      else
        return false;
      return true;
    default:
      return false;
  }
}

Variant CalcWidth() {
  if (!jqCurView) return 0;
  if (auto* memo = dynamic_cast<TjqMemoView*>(jqCurView)) {
    memo->ExpandMemo();
    return memo->CalcWidth(memo->ExpandedMemo);
  }
  return jqCurView->Width;
}

bool PrePass() { return jqAggregateContext() && jqAggregateContext()->PrePass(); }

// The index of an array element as text: a string stands as it is, anything else as its
// integer value in decimal.
QString ArrayKey(const Variant& index) {
  return VarIsStr(index) ? index.AsString() : QString::number(index.AsInteger());
}

QString ArrayVariable(const QString& arrayName, const Variant& index) {
  return QStringLiteral("Arr_") + arrayName + u'_' + ArrayKey(index);
}

Variant EvaluateArgument(const Variant& text) { return jqParser->Evaluate(text.AsString()); }

// A field reference written as the help shows it (Набор."поле") whose data set the report does
// not have: the message names that data set and says how a field is written, with the report's
// own data sets to choose from. Empty for anything else.
QString UnknownDataSetMessage(const TjqReport& report, const QString& name) {
  QString dataSetPart, fieldPart;
  TjqDataDictionary::SplitFieldRef(name, dataSetPart, fieldPart);
  // Only a name that is a reference as a whole: a data-set path, a point and one quoted field
  // name; an expression that holds references is not one.
  static const QRegularExpression path(QStringLiteral("^\\w+(\\.\\w+)*$"),
                                       QRegularExpression::UseUnicodePropertiesOption);
  const QString quoted = name.mid(dataSetPart.size() + 1);
  if (!path.match(dataSetPart).hasMatch() || quoted.size() < 2 || !quoted.startsWith(u'"') ||
      !quoted.endsWith(u'"') || quoted.count(u'"') != 2)
    return {};
  TDataSet* dataSet = nullptr;
  QString field;
  try {
    jqGetDataSetAndField(name, dataSet, field);
  } catch (const std::exception&) {
    dataSet = nullptr;
  }
  if (dataSet) return {};
  TStringList known;
  if (report.Dictionary) report.Dictionary->GetDatasetList(known);
  const QString message =
      QStringLiteral("Набор данных \"%1\" не найден (поле \"%2\"). Поле пишется как "
                     "[Набор.\"поле\"], где Набор — имя набора данных отчета")
          .arg(dataSetPart, fieldPart);
  if (known.Count() == 0) return message + QStringLiteral("; в отчете нет ни одного набора данных.");
  QStringList names = known.ToStringList();
  constexpr int kNamesShown = 10;
  if (names.size() > kNamesShown) {
    names = names.mid(0, kNamesShown);
    names << QStringLiteral("…");
  }
  return message + QStringLiteral(": ") + names.join(QStringLiteral(", ")) +
         QStringLiteral(", например [%1.\"%2\"].").arg(known.Get(0), fieldPart);
}

// Whether jqFormatValue shows a text as nothing: every character a blank or a control.
bool IsBlank(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > u' ') return false;
  return true;
}

// Which of these ways a field's own class takes. Classes compare by name across libraries (a
// string compare for every class that differs), so the answer is kept for the classes met last.
enum class TPlainKind : quint8 { Text, Integer, Largeint, Other };

TPlainKind PlainKindOf(const std::type_info& type) {
  struct TKnown {
    const std::type_info* type = nullptr;
    const char* name = nullptr;  // with the address: a class of an add-in unloaded can leave it
    TPlainKind kind = TPlainKind::Other;
  };
  // Plain statics: a build runs on one thread (as the engine's globals say), and a thread-local
  // of a shared library costs a call on every value.
  static std::array<TKnown, 4> known;
  static std::size_t next = 0;
  for (const TKnown& k : known)
    if (k.type == &type && k.name == type.name()) return k.kind;
  const TPlainKind kind =
      type == typeid(TStringField) || type == typeid(TWideStringField) ? TPlainKind::Text
      : type == typeid(TIntegerField) || type == typeid(TSmallintField) ||
              type == typeid(TWordField) || type == typeid(TAutoIncField)
          ? TPlainKind::Integer
      : type == typeid(TLargeintField) ? TPlainKind::Largeint
                                       : TPlainKind::Other;
  known[next] = {&type, type.name(), kind};
  next = (next + 1) % known.size();
  return kind;
}

// Rooms of texts that values let go: a list reads a text for every memo of every row, and each
// read reuses the room of a text read before instead of making a text and freeing the last one.
// next takes the coming text; parked keeps a text's room while a number holds jqBracketValue;
// number takes a whole number's text. A room still shared (a text kept elsewhere) is not
// written into: the read then makes a text of its own.
struct TTextRooms {
  QString next, parked, number;
} textRooms;

// jqBracketValue set to a value that is not a text, its text's room kept for the next text.
void SetBracketNonText(Variant value) {
  Variant& bracket = BracketValueToSet();
  QString& parked = textRooms.parked;
  if (parked.isNull() && bracket.VarType() == varString) VarTakeText(bracket, parked);
  bracket = std::move(value);
}

// The value of a whole-number field as PlainFieldText reads it (jqBracketValue set), and
// whether it is not null; nothing, with nothing read, for other fields and for a memo that hides
// zeros. A null reads as 0 unless nulls are kept.
std::optional<bool> PlainWholeNumber(TField& field, TPlainKind kind, const TjqView* view,
                                     qint64& number) {
  if ((kind != TPlainKind::Integer && kind != TPlainKind::Largeint) ||
      (view && (view->Flags & TjqMemoView::flHideZeros)))
    return std::nullopt;
  // One read gives the value and whether it is null, with the Variant the field's AsVariant
  // makes (a whole number of the field's width).
  bool has = false;
  if (kind == TPlainKind::Largeint) {
    has = static_cast<TLargeintField&>(field).GetValue(number);
  } else {
    qint32 value = 0;
    has = static_cast<TIntegerField&>(field).GetValue(value);
    number = value;
  }
  if (!has)
    SetBracketNonText(jqKeepFieldNulls ? Variant::Null() : Variant(0));
  else
    SetBracketNonText(kind == TPlainKind::Largeint ? Variant(static_cast<long long>(number))
                                                   : Variant(static_cast<int>(number)));
  return has;
}

// The value of a text or integer field as a group with the text format shows it, and the value
// left in jqBracketValue: the steps of jqGetFieldValue and jqFormatValue for the fields a list
// shows most, without a Variant made, moved and converted for every memo of every row. False,
// with nothing read, for every other field and for a memo that hides zeros.
bool PlainFieldText(TField& field, const TjqView* view, QString& text) {
  if (field.OnGetText) return false;
  const TPlainKind kind = PlainKindOf(typeid(field));
  TTextRooms& rooms = textRooms;
  if (kind == TPlainKind::Text) {
    QString& value = rooms.next;
    if (!static_cast<TStringField&>(field).GetValue(value)) {
      if (jqKeepFieldNulls)
        SetBracketNonText(Variant::Null());
      else
        BracketValueToSet() = Variant(QString());
      text.clear();
      return true;
    }
    if (IsBlank(value))
      text.clear();
    else
      text = value;
    // The value takes jqBracketValue's place; the text it held becomes the next room (or the
    // one parked while it held a number).
    Variant& bracket = BracketValueToSet();
    const bool heldText = bracket.VarType() == varString;
    VarTakeText(bracket, value);
    if (!heldText) value = std::move(rooms.parked);
    return true;
  }
  qint64 number = 0;
  const std::optional<bool> has = PlainWholeNumber(field, kind, view, number);
  if (!has) return false;
  if (!*has) {
    text = jqKeepFieldNulls ? QString() : QStringLiteral("0");
    return true;
  }
  DecimalTextInto(number, rooms.number);
  text = rooms.number;
  return true;
}

// PlainFieldText as UTF-8 for a whole number, and for a text whose data set gives it as UTF-8
// bytes that are exactly the text: shown gets what the group shows (nothing for a blank text,
// as jqFormatValue shows it; a number's digits, valid until the next call), and [VALUE] the
// number, or a copy of the text's bytes. False, with nothing read, where PlainFieldText must run.
bool PlainFieldUtf8(TField& field, const TjqView* view, QByteArrayView& shown) {
  if (field.OnGetText) return false;
  const TPlainKind kind = PlainKindOf(typeid(field));
  if (kind != TPlainKind::Text) {
    qint64 number = 0;
    const std::optional<bool> has = PlainWholeNumber(field, kind, view, number);
    if (!has) return false;
    static char digits[20];
    if (!*has)
      shown = jqKeepFieldNulls ? QByteArrayView() : QByteArrayView("0");
    else
      shown = QByteArrayView(DecimalDigitsBefore(number, std::end(digits)), std::end(digits));
    return true;
  }
  QByteArrayView bytes;
  if (!static_cast<TStringField&>(field).GetValueUtf8(bytes)) return false;
  pendingBracket.bytes.assign(bytes.data(), std::size_t(bytes.size()));
  pendingBracket.pending = true;
  // The bytes hold no control character: a blank text is blanks only.
  const bool blank = !bytes.isEmpty() && bytes.front() == ' ' &&
                     std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' '; });
  shown = blank ? QByteArrayView() : bytes;
  return true;
}

}  // namespace

const Variant& jqCurrentBracketValue() { return SettledBracketValue(); }

QStringList jqSystemVariableNames() {
  return {QStringLiteral("PAGE#"),      QString(),
          QStringLiteral("DATE"),       QStringLiteral("TIME"),
          QStringLiteral("LINE#"),      QStringLiteral("LINETHROUGH#"),
          QStringLiteral("COLUMN#"),    QStringLiteral("CURRENT#"),
          QStringLiteral("TOTALPAGES"), QStringLiteral("REPORTCOMMENT"),
          QStringLiteral("REPORTNAME"), QStringLiteral("REPORTAUTOR"),
          QStringLiteral("VMAJOR"),     QStringLiteral("VMINOR"),
          QStringLiteral("VRELEASE"),   QStringLiteral("VBUILD"),
          QStringLiteral("REPORTDATE"), QStringLiteral("REPORTLASTCHANGE")};
}

void jqGetPageValue(const QString& name, Variant& value) {
  const TjqPageBuilder* page = CurrentBuilder();
  if (name == u"CURY") {
    value = page ? page->CurY : 0;
    return;
  }
  if (name == u"FREESPACE") {
    value = page ? page->BottomY - page->CurY : 0;
    return;
  }
  if (name == u"FINALPASS") {
    value = jqMasterReport ? jqMasterReport->FinalPass : false;
    return;
  }
  if (name == u"PAGEHEIGHT") {
    value = page ? page->BottomY : 0;
    return;
  }
  if (name == u"PAGEWIDTH") {
    value = jqCurPage ? jqCurPage->RightMargin() : 0;
    return;
  }
  TjqObject* object = nullptr;
  QString property;
  jqSplitObjectProp(name, object, property);
  if (object && object->FindPropRec(property)) {
    value = object->GetPropValue(property);
    return;
  }
  if (jqConsts)
    if (const Variant* constant = jqConsts->FindVariable(name)) value = *constant;
}

void TjqReport::ResolveVariable(const QString& name, Variant& value) {
  // A name can lead back to itself without the parser (CALCWIDTH measures the memo that asks).
  std::optional<TjqParser::Nesting> nesting;
  if (jqParser) nesting.emplace(*jqParser);
  value.Clear();
  if (OnGetValue) OnGetValue(name, value);
  if (!value.IsEmpty()) return;

  if (Dictionary && Dictionary->RecentFieldValue(name, value)) {
  } else if (Dictionary && Dictionary->IsVariable(name)) {
    value = Dictionary->GetValue(name);
  } else if (name == u"VALUE") {
    value = SettledBracketValue();
  } else if (SystemVariable(*this, name, value)) {
  } else if (name == u"CALCWIDTH") {
    value = CalcWidth();
  } else if (const Variant* global = jqVariables ? jqVariables->FindVariable(name) : nullptr) {
    value = *global;
  } else {
    value.Clear();
    jqGetPageValue(name, value);
  }
  if (!value.IsEmpty()) return;

  if (name != jqEvaluatingName) {
    if (!PrePass()) {
      const QString unknownDataSet = UnknownDataSetMessage(*this, name);
      if (!unknownDataSet.isEmpty()) throw EParserError(unknownDataSet);
    }
    // A name defined nowhere else may be an expression (a dictionary value, a formula); the
    // guard makes a name that leads back to itself end in the error below.
    const TjqScopeExit forget([] { jqEvaluatingName.clear(); });
    jqEvaluatingName = name;
    value = jqParser->Evaluate(name);
  } else if (!PrePass()) {
    throw EParserError(jqLoadStr(55439) + QStringLiteral(" \"") + name + u'"');
  }
}

bool TjqReport::RecentFieldText(const QString& inner, QString& text) {
  TField* field = RecentGroupField(inner);
  return field && RecentGroupFieldText(*field, text);
}

TField* TjqReport::RecentGroupField(const QString& inner) {
  const TjqView* view = jqCurView;
  if (OnGetValue || !Dictionary || (view && jqFormatCategory(view->Format) != fcText))
    return nullptr;
  TField* field = nullptr;
  return Dictionary->RecentField(inner, field) ? field : nullptr;
}

bool TjqReport::RecentGroupFieldText(TField& field, QString& text) {
  std::optional<TjqParser::Nesting> nesting;
  if (jqParser) nesting.emplace(*jqParser);
  if (!PlainFieldText(field, jqCurView, text)) return false;
  jqEvaluatingName.clear();
  return true;
}

QString TjqReport::EvaluateBracket(const QString& inner) {
  // Each group starts a fresh lookup; the aggregate pre-pass only evaluates, it shows nothing.
  // A group without a format part of its own (a field or variable, row after row) takes the
  // same steps as jqEvaluateBracket below without its function layer and copies.
  if (!inner.contains(u'#')) {
    const bool prePass = PrePass();
    QString text;
    if (!prePass && RecentFieldText(inner, text)) return text;
    const TjqView* view = jqCurView;
    const qint32 code = view ? view->Format : 0;
    const QString pattern = view ? view->FormatStr : QString();
    jqEvaluatingName.clear();
    Variant value;
    ResolveVariable(inner, value);
    BracketValueToSet() = value;
    view = jqCurView;
    if (view && (view->Flags & TjqMemoView::flHideZeros) && !VarIsStr(value) &&
        dynamic_cast<const TjqMemoView*>(view)) {
      try {
        if (value == Variant(0)) value = QString();
      } catch (const Exception&) {
        // A value that cannot be compared with 0 is shown as it is.
      }
    }
    if (prePass) return QString();
    return jqFormatValue(value, code, pattern);
  }
  const auto lookup = [this](const QString& expression) {
    jqEvaluatingName.clear();
    Variant value;
    ResolveVariable(expression, value);
    return value;
  };
  // The group may read [VALUE] before it sets it.
  SettledBracketValue();
  return jqEvaluateBracket(inner, lookup, PrePass(), &jqBracketValue);
}

void TjqReport::CallFunction(const QString& name, const Variant& p1, const Variant& p2,
                             const Variant& p3, Variant& value) {
  value = QStringLiteral("0");
  for (int i = 0; i < jqFunctionLibsCount; ++i)
    if (jqFunctionLibs[i] && jqFunctionLibs[i]->OnFunction(name, p1, p2, p3, value)) return;
  DoCommand(name, p1, p2, p3, value);
  if (OnUserFunction) OnUserFunction(name, p1, p2, p3, value);
}

void TjqReport::DoCommand(const QString& command, const Variant& p1, const Variant& p2,
                          const Variant& p3, Variant& value) {
  if (command == u"STOPREPORT") {
    StopRequested = true;
  } else if (command == u"NEWPAGE") {
    if (jqCurBand) ++jqCurBand->NewPageRequests;
  } else if (command == u"NEWCOLUMN") {
    if (jqCurBand) ++jqCurBand->NewColumnRequests;
  } else if (command == u"SHOWBAND") {
    if (TjqPageBuilder* page = CurrentBuilder()) page->ShowNamedBand(p1.AsString().trimmed());
  } else if (command == u"INC" || command == u"DEC") {
    const QString target = p1.AsString().trimmed();
    Variant current;
    ResolveVariable(target, current);
    const Variant step = 1;
    jqInterpreter->SetValue(target, command == u"INC" ? current + step : current - step);
  } else if (command == u"SETARRAY") {
    const QString arrayName = p1.AsString().trimmed();
    if (arrayName.contains(u'.')) {
      TjqObject* object = nullptr;
      QString property;
      jqSplitObjectProp(arrayName, object, property);
      if (object) {
        const Variant index = EvaluateArgument(p2);
        const Variant item = EvaluateArgument(p3);
        object->DoMethod(QStringLiteral("SETINDEXPROPERTY"), AnsiUpperCase(property), index, item,
                         value);
      }
    } else {
      const Variant index = EvaluateArgument(p2);
      jqVariables->SetVariable(ArrayVariable(arrayName, index), EvaluateArgument(p3));
    }
  } else if (command == u"GETARRAY") {
    const QString arrayName = p1.AsString().trimmed();
    if (arrayName.contains(u'.')) {
      TjqObject* object = nullptr;
      QString property;
      jqSplitObjectProp(arrayName, object, property);
      if (object)
        object->DoMethod(QStringLiteral("GETINDEXPROPERTY"), AnsiUpperCase(property),
                         EvaluateArgument(p2), Variant::Null(), value);
    } else {
      const Variant* element =
          jqVariables->FindVariable(ArrayVariable(arrayName, EvaluateArgument(p2)));
      value = element ? *element : Variant();
    }
  } else {
    TjqObject* object = nullptr;
    QString method;
    jqSplitObjectProp(command, object, method);
    if (object) object->DoMethod(method, p1, p2, p3, value);
  }
}

void jqRegisterValueProvider() {
  jqModelLinks.EvaluateBracket = [](TjqReport* report, const QString& inner) {
    return report->EvaluateBracket(inner);
  };
  jqModelLinks.FieldText = [](TjqReport* report, const QString& inner, QString& text) {
    return !PrePass() && report->RecentFieldText(inner, text);
  };
  jqModelLinks.GroupField = [](TjqReport* report, const QString& inner) -> TField* {
    return PrePass() ? nullptr : report->RecentGroupField(inner);
  };
  jqModelLinks.GroupFieldText = [](TjqReport* report, TField& field, QString& text) {
    return report->RecentGroupFieldText(field, text);
  };
  jqModelLinks.GroupFieldUtf8 = [](TjqReport*, TField& field, QByteArrayView& utf8) {
    if (!PlainFieldUtf8(field, jqCurView, utf8)) return false;
    jqEvaluatingName.clear();
    return true;
  };
}

}  // namespace quarnel
