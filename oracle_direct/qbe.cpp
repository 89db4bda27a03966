#include "oracle_direct/qbe.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "oracle_direct/dataset.h"
#include "platform/graphics/font.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/published.h"
#include "platform/ui/data_module.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"

namespace quarnel::oradirect {

QString QBENotForCursorsMessage = QStringLiteral("QBE mode not supported for cursors");
QString QBEPendingUpdatesMessage = QStringLiteral("QBE mode not allowed with pending updates");
QString QBENotAllowedMessage = QStringLiteral("Operation not allowed in QBE mode");
QString QBENoMasterRecordMessage = QStringLiteral("QBE mode not allowed without a master record");

namespace {

constexpr char kQBEMarker[] = "/* Modified for QBE */";

// Reads little-endian integers and byte runs, refusing what does not fit in what is left.
class TQBEReader {
 public:
  explicit TQBEReader(TStream& stream) : Stream_(stream) {
    Start_ = stream.Position();
    End_ = stream.Size();
  }
  qint64 Left() { return End_ - Stream_.Position(); }
  [[noreturn]] void Fail(const QString& what) {
    throw EReadError("Damaged QBEFieldDefs data at offset " +
                     QString::number(Stream_.Position() - Start_) + ": " + what);
  }
  qint32 Int(const char* what) {
    if (Left() < 4) Fail(QString::fromLatin1(what) + " is cut short");
    unsigned char bytes[4];
    Stream_.ReadBuffer(bytes, 4);
    return qint32(quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) |
                  (quint32(bytes[3]) << 24));
  }
  QByteArray Bytes(qint64 count, const char* what) {
    if (count < 0 || count > Left())
      Fail(QString::fromLatin1(what) + " of " + QString::number(count) + " bytes does not fit");
    QByteArray bytes(count, '\0');
    if (count > 0) Stream_.ReadBuffer(bytes.data(), count);
    return bytes;
  }

 private:
  TStream& Stream_;
  qint64 Start_ = 0;
  qint64 End_ = 0;
};

void WriteInt(TStream& stream, qint32 value) {
  const quint32 v = quint32(value);
  const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                  static_cast<unsigned char>(v >> 16),
                                  static_cast<unsigned char>(v >> 24)};
  stream.WriteBuffer(bytes, 4);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fields

TQBEField::TQBEField(TQBEDefinition* definition, TCollection* fields)
    : TCollectionItem(fields), Definition_(definition) {}

bool TQBEField::TypeAllowsSearch() const {
  TOracleDataSet* dataSet = Definition_->DataSet();
  if (dataSet == nullptr) return true;
  const int index = dataSet->FieldDefs().IndexOf(FieldName);
  if (index < 0) return true;
  switch (dataSet->FieldDefs().Items(index)->DataType()) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftOraBlob:
    case ftOraClob:
      return false;
    default:
      return true;
  }
}

bool TQBEField::Enabled() const { return Enabled_ && TypeAllowsSearch(); }

void TQBEField::SetEnabled(bool value) { Enabled_ = value && TypeAllowsSearch(); }

QString TQBEField::VariableName() const {
  TOracleDataSet* dataSet = Definition_->DataSet();
  if (dataSet == nullptr) return {};
  const int index = dataSet->FieldDefs().IndexOf(FieldName);
  if (index < 0) return {};
  return "vek__qbe" + QString::number(dataSet->FieldDefs().Items(index)->FieldNo());
}

// ---------------------------------------------------------------------------------------------
// The definition

TQBEDefinition::TQBEDefinition(TOracleDataSet* dataSet)
    : DataSet_(dataSet),
      Fields_(std::make_unique<TCollection>([](TCollection*) -> TCollectionItem* {
        return nullptr;  // fields are added through Add
      })) {}

TQBEDefinition::~TQBEDefinition() = default;

TQBEField* TQBEDefinition::Add(const QString& fieldName) {
  auto* field = new TQBEField(this, Fields_.get());
  field->FieldName = fieldName;
  return field;
}

TQBEField* TQBEDefinition::FieldByName(const QString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->FieldName.compare(name, Qt::CaseInsensitive) == 0) return Items(i);
  return nullptr;
}

bool TQBEDefinition::Synchronize() {
  if (DataSet_ == nullptr) return false;
  for (int i = 0; i < Count(); ++i) Items(i)->Marked = false;
  bool created = false;
  TFieldDefs& defs = DataSet_->FieldDefs();
  for (int i = 0; i < defs.Count(); ++i) {
    TQBEField* field = FieldByName(defs.Items(i)->Name());
    if (field == nullptr) {
      field = Add(defs.Items(i)->Name());
      field->SetEnabled(true);
      created = true;
    }
    field->Marked = true;
  }
  for (int i = Count() - 1; i >= 0; --i)
    if (!Items(i)->Marked) delete Items(i);
  return created;
}

void TQBEDefinition::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TQBEDefinition*>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  SaveQBEValues = other->SaveQBEValues;
  AllowFileWildCards = other->AllowFileWildCards;
  QBEFontColor = other->QBEFontColor;
  QBEBackgroundColor = other->QBEBackgroundColor;
  Fields_->Clear();
  for (int i = 0; i < other->Count(); ++i) {
    const TQBEField* from = other->Items(i);
    TQBEField* to = Add(from->FieldName);
    to->SetEnabled(from->Enabled());
    to->PartialMatch = from->PartialMatch;
    to->CaseInsensitive = from->CaseInsensitive;
    to->IgnoreTime = from->IgnoreTime;
    to->ContainsMatch = from->ContainsMatch;
  }
}

void TQBEDefinition::WriteData(TStream& stream) const {
  WriteInt(stream, 3);
  WriteInt(stream, Count());
  for (int i = 0; i < Count(); ++i) {
    const TQBEField* field = Items(i);
    const QByteArray name = field->FieldName.toLocal8Bit();
    WriteInt(stream, static_cast<qint32>(name.size()));
    stream.WriteBuffer(name.constData(), name.size());
    const char flags[5] = {char(field->Enabled()), char(field->PartialMatch),
                           char(field->CaseInsensitive), char(field->IgnoreTime),
                           char(field->ContainsMatch)};
    stream.WriteBuffer(flags, 5);
  }
}

void TQBEDefinition::ReadData(TStream& stream) {
  Fields_->Clear();
  try {
    TQBEReader reader(stream);
    const qint32 version = reader.Int("the version");
    if (version > 3) throw EReadError(QStringLiteral("Invalid version of QBEDefinition"));
    if (version < 1) reader.Fail("version " + QString::number(version));
    const qint32 count = reader.Int("the count");
    const int flagCount = version == 1 ? 3 : (version == 2 ? 4 : 5);
    if (count < 0 || qint64(count) * (4 + flagCount) > reader.Left())
      reader.Fail(QString::number(count) + " fields do not fit");
    for (qint32 i = 0; i < count; ++i) {
      const qint32 length = reader.Int("a name length");
      const QByteArray name = reader.Bytes(length, "a name");
      const QByteArray flags = reader.Bytes(flagCount, "the flags");
      TQBEField* field = Add(QString::fromLocal8Bit(name));
      field->SetEnabled(flags[0] != 0);
      field->PartialMatch = flags[1] != 0;
      field->CaseInsensitive = flags[2] != 0;
      if (flagCount > 3) field->IgnoreTime = flags[3] != 0;
      if (flagCount > 4) field->ContainsMatch = flags[4] != 0;
    }
  } catch (...) {
    Fields_->Clear();
    throw;
  }
}

bool TQBEDefinition::DataStored(const TQBEDefinition* ancestor) const {
  if (ancestor == nullptr) return Count() > 0;
  if (ancestor->Count() != Count()) return true;
  for (int i = 0; i < Count(); ++i) {
    const TQBEField* a = Items(i);
    const TQBEField* b = ancestor->Items(i);
    if (a->FieldName != b->FieldName || a->Enabled() != b->Enabled() ||
        a->PartialMatch != b->PartialMatch || a->CaseInsensitive != b->CaseInsensitive ||
        a->IgnoreTime != b->IgnoreTime || a->ContainsMatch != b->ContainsMatch)
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Conditions

QString QuotedText(const QString& text) { return "'" + QString(text).replace("'", "''") + "'"; }

QString CaseInsensitiveCondition(const QString& column, const QString& text) {
  const qsizetype length = text.size();
  const bool pattern = text.contains('%') || text.contains('_');
  const QString op = pattern ? "like" : "=";
  if (length == 0) return column + " = " + QuotedText(text);
  const QString a1 = text.left(1).toLower(), A1 = text.left(1).toUpper();
  if (length == 1) {
    if (a1 == "%" || a1 == "_") return column + " like " + QuotedText(text);
    if (A1 != a1) return column + " in (" + QuotedText(A1) + ", " + QuotedText(a1) + ")";
    return column + " = " + QuotedText(text);
  }
  const QString a2 = text.mid(1, 1).toLower(), A2 = text.mid(1, 1).toUpper();
  const bool first = A1 != a1, second = A2 != a2;
  if (length == 2) {
    QString result = "(" + column + " " + op + " " + QuotedText(a1 + a2);
    if (first) result += " or " + column + " " + op + " " + QuotedText(A1 + a2);
    if (second) result += " or " + column + " " + op + " " + QuotedText(a1 + A2);
    if (first && second) result += " or " + column + " " + op + " " + QuotedText(A1 + A2);
    return result + ")";
  }
  QString result = "(" + column + " like " + QuotedText(a1 + a2 + "%");
  if (first) result += " or " + column + " like " + QuotedText(A1 + a2 + "%");
  if (second) result += " or " + column + " like " + QuotedText(a1 + A2 + "%");
  if (first && second) result += " or " + column + " like " + QuotedText(A1 + A2 + "%");
  return result + ") and upper(" + column + ") " + op + " upper(" + QuotedText(text) + ")";
}

// ---------------------------------------------------------------------------------------------
// The data set's mode

void TOracleDataSet::CheckNotInQBE() const {
  if (QBEMode_) throw Exception(QBENotAllowedMessage);
}

bool TOracleDataSet::CheckQBEAllowed(bool raise) {
  if (QBEMode_) return true;
  QString problem;
  if (IsCursorDataSet())
    problem = QBENotForCursorsMessage;
  else if (CachedUpdates && (UpdatesPending() || IsEditMode(State())))
    problem = QBEPendingUpdatesMessage;
  else if (MasterHasNoRecord())
    problem = QBENoMasterRecordMessage;
  if (problem.isEmpty()) return true;
  if (raise) throw Exception(problem);
  return false;
}

void TOracleDataSet::SetQBEMode(bool value) {
  if (!Active()) {
    QBEMode_ = value;
    return;
  }
  if (value == QBEMode_) return;
  if (value)
    EnterQBE();
  else
    LeaveQBE();
}

namespace {

// Every component of the application's forms and data modules, through owned components.
void ForEachApplicationComponent(const std::function<void(TComponent*)>& action) {
  std::function<void(TComponent*)> visit = [&](TComponent* component) {
    action(component);
    for (int i = 0; i < component->ComponentCount(); ++i) visit(component->Components(i));
  };
  for (int i = 0; i < Screen().FormCount(); ++i) visit(Screen().Forms(i));
  for (int i = 0; i < Screen().DataModuleCount(); ++i) visit(Screen().DataModules(i));
}

// The published ordinal "Color" and the colour of the published "Font", when there are ones.
const TPropInfo* ColorProperty(TComponent* control) {
  const TPropInfo* property = FindPublishedProperty(control, "Color");
  return property != nullptr && property->GetOrd && property->SetOrd ? property : nullptr;
}

TFont* FontOf(TComponent* control) {
  const TPropInfo* property = FindPublishedProperty(control, "Font");
  return property != nullptr && property->GetObject
             ? dynamic_cast<TFont*>(property->GetObject(control))
             : nullptr;
}

}  // namespace

void TOracleDataSet::ApplyQBEColors() {
  const TColor font = QBEDefinition_->QBEFontColor, background = QBEDefinition_->QBEBackgroundColor;
  if (IsDesigning() || (font == clNone && background == clNone)) return;
  QBEColorControls_.clear();
  QBEFontControls_.clear();
  ForEachApplicationComponent([&](TComponent* control) {
    // Linked: a published DataSource whose data set is this one.
    const TPropInfo* link = FindPublishedProperty(control, "DataSource");
    if (link == nullptr || link->Kind != tkClass || !link->GetObject) return;
    const auto* source = dynamic_cast<TDataSource*>(link->GetObject(control));
    if (source == nullptr || source->DataSet() != this) return;
    if (const TPropInfo* color = ColorProperty(control);
        color != nullptr && background != clNone && color->GetOrd(control) == clWindow) {
      color->SetOrd(control, background);
      QBEColorControls_.push_back(control);
    }
    if (TFont* controlFont = FontOf(control);
        controlFont != nullptr && font != clNone && controlFont->Color() == clWindowText) {
      controlFont->SetColor(font);
      QBEFontControls_.push_back(control);
    }
  });
}

void TOracleDataSet::RestoreQBEColors() {
  if (QBEColorControls_.empty() && QBEFontControls_.empty()) return;
  auto remembered = [](const std::vector<TComponent*>& list, TComponent* control) {
    return std::find(list.begin(), list.end(), control) != list.end();
  };
  // Only controls still alive are touched: they are found again among the application's.
  ForEachApplicationComponent([&](TComponent* control) {
    if (QBEDefinition_->QBEFontColor != clNone && remembered(QBEFontControls_, control))
      if (TFont* font = FontOf(control)) font->SetColor(clWindowText);
    if (QBEDefinition_->QBEBackgroundColor != clNone && remembered(QBEColorControls_, control))
      if (const TPropInfo* color = ColorProperty(control)) color->SetOrd(control, clWindow);
  });
  QBEColorControls_.clear();
  QBEFontControls_.clear();
}

void TOracleDataSet::EnterQBE() {
  CheckQBEAllowed(true);
  CheckBrowseMode();
  QBEMode_ = true;
  ClearRecordList();
  CurrentIndex_ = -1;
  First();
  Resync({});
  if (!IsDesigning()) {
    for (TExtraFieldInfo& info : FieldInfos_) {
      if (info.Field == nullptr) continue;
      info.SavedReadOnly = info.Field->ReadOnly();
      info.SavedRequired = info.Field->Required();
      const TQBEField* qbe = QBEDefinition_->FieldByName(info.Field->FieldName());
      info.Field->SetReadOnly(qbe == nullptr || !qbe->Enabled());
      info.Field->SetRequired(false);
    }
  }
  Insert();
  if (QBEDefinition_->SaveQBEValues) RestoreQBEValues();
  if (BeforeQBE) BeforeQBE(this);
  ApplyQBEColors();
}

void TOracleDataSet::LeaveQBE() {
  bool requery = true;
  if (OnCancelQBE) OnCancelQBE(this, requery);
  if (!IsDesigning()) {
    for (TExtraFieldInfo& info : FieldInfos_) {
      if (info.Field == nullptr) continue;
      info.Field->SetReadOnly(info.SavedReadOnly);
      info.Field->SetRequired(info.SavedRequired);
    }
  }
  // The criteria record's values become the search values.
  StoreQBEValues();
  Cancel();
  QBEMode_ = false;
  RestoreQBEColors();
  DataEvent(deDataSetChange, 0);
  if (requery) {
    BuildQBESQL();
    Refresh();
  }
}

void TOracleDataSet::StoreQBEValues() {
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    if (field->IsBlob()) continue;
    if (TQBEField* qbe = QBEDefinition_->FieldByName(field->FieldName()))
      qbe->Value = field->Value();
  }
}

void TOracleDataSet::RestoreQBEValues() {
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    const TQBEField* qbe = QBEDefinition_->FieldByName(field->FieldName());
    if (qbe == nullptr || !qbe->Enabled() || qbe->Value.IsNull() || qbe->Value.IsEmpty()) continue;
    try {
      field->SetValue(qbe->Value);
    } catch (const Exception&) {
      // A value that no longer fits the field is dropped.
    }
  }
}

void TOracleDataSet::RestoreSQL() {
  QBEApplied = false;
  for (int i = MainQuery_->VariableCount() - 1; i >= 0; --i)
    if (MainQuery_->VariableName(i).toUpper().startsWith(":VEK__QBE"))
      MainQuery_->DeleteVariable(MainQuery_->VariableName(i));
  TStringList& sql = MainQuery_->SQL();
  if (sql.Count() > 0 && sql.Strings(sql.Count() - 1) == QLatin1String(kQBEMarker))
    SetSQLQuietly(SavedSQL);
}

void TOracleDataSet::SetSQLQuietly(const QString& text) {
  // The statement changes under the open data set on purpose: no reopen.
  auto onChange = MainQuery_->SQL().OnChange;
  MainQuery_->SQL().OnChange = nullptr;
  try {
    MainQuery_->SQL().SetText(text);
  } catch (...) {
    MainQuery_->SQL().OnChange = onChange;
    throw;
  }
  MainQuery_->SQL().OnChange = onChange;
}

void TOracleDataSet::BuildQBESQL() {
  RestoreSQL();
  SavedSQL = MainQuery_->SQL().Text();
  if (ResultQuery_->FieldCount() == 0) ResultQuery_->Describe();
  const TSplitSelect parts = SplitSelect(MainQuery_->SQLText());
  QString conditions;
  for (size_t no = 1; no < FieldInfos_.size(); ++no) {
    TField* field = FieldInfos_[no].Field;
    if (field == nullptr) continue;
    const TQBEField* qbe = QBEDefinition_->FieldByName(field->FieldName());
    if (qbe == nullptr || qbe->Value.IsNull() || qbe->Value.IsEmpty()) continue;
    QString column = field->Origin();
    while (column.endsWith(' ')) column.chop(1);
    if (column.trimmed().isEmpty()) column = field->FieldName().trimmed();
    QString condition;
    const TFieldType type = field->DataType();
    if (type == ftString) {
      QString text = qbe->Value.AsString();
      if (QBEDefinition_->AllowFileWildCards) text.replace('*', '%').replace('?', '_');
      if ((qbe->PartialMatch || qbe->ContainsMatch) && !text.endsWith('%')) text += '%';
      if (qbe->ContainsMatch && !text.startsWith('%')) text.prepend('%');
      if (qbe->CaseInsensitive)
        condition = CaseInsensitiveCondition(column, text);
      else if (text.contains('%') || text.contains('_'))
        condition = column + " like " + QuotedText(text);
      else
        condition = column + " = " + QuotedText(text);
    } else {
      const QString variable = qbe->VariableName();
      const bool dateKind = type == ftDate || type == ftTime || type == ftDateTime;
      const double value = dateKind ? qbe->Value.AsDateTime() : 0;
      if (dateKind && qbe->IgnoreTime && value == std::trunc(value)) {
        DeclareVariable(variable, 12);
        SetVariable(variable, qbe->Value);
        condition = column + " >= :" + variable + " and " + column + " < :" + variable + " + 1";
      } else {
        DeclareVariable(variable, ColumnTypeOf(field));
        SetVariable(variable, qbe->Value);
        condition = column + " = :" + variable;
      }
    }
    conditions += (conditions.isEmpty() ? QString() : QStringLiteral("\r\nand ")) + condition;
  }
  if (conditions.isEmpty()) return;
  QBEApplied = true;
  QStringList lines{parts.Select};
  if (!parts.Condition.isEmpty())
    lines << parts.Keyword + " (" + parts.Condition + ")\r\nand\r\n(" + conditions + ")";
  else
    lines << (parts.Keyword.isEmpty() ? QStringLiteral("where") : parts.Keyword) + " " + conditions;
  if (!parts.Tail.trimmed().isEmpty()) lines << parts.Tail.trimmed();
  lines << QString::fromLatin1(kQBEMarker);
  SetSQLQuietly(lines.join("\r\n"));
}

}  // namespace quarnel::oradirect
