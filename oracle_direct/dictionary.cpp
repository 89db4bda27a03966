#include "oracle_direct/dictionary.h"

#include "oracle_direct/query.h"
#include "oracle_direct/session.h"

namespace quarnel::oradirect {

namespace {

QString Unquoted(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.size() >= 2 && trimmed.startsWith('"') && trimmed.endsWith('"'))
    return trimmed.mid(1, trimmed.size() - 2);
  return trimmed.toUpper();
}

// Runs sql with the string variables of values (name, value pairs); the first row's columns.
QStringList FirstRow(TOracleQuery* query, const QString& sql,
                     std::initializer_list<std::pair<const char*, QString>> values) {
  query->DeleteVariables();
  query->SQL().SetText(sql);
  for (const auto& [name, value] : values) {
    query->DeclareVariable(QString::fromLatin1(name), 5);
    query->SetVariable(QString::fromLatin1(name), value);
  }
  query->Execute();
  QStringList row;
  if (!query->Eof())
    for (int i = 0; i < query->FieldCount(); ++i) row << query->FieldText(i);
  return row;
}

}  // namespace

void TOracleDictionary::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TOracleDictionary*>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  EnforceConstraints = other->EnforceConstraints;
  DisabledConstraints.BeginUpdate();
  DisabledConstraints.Assign(other->DisabledConstraints);
  DisabledConstraints.EndUpdate();
  UseMessageTable = other->UseMessageTable;
  DefaultValues = other->DefaultValues;
  DynamicDefaults = other->DynamicDefaults;
  FieldKinds = other->FieldKinds;
  DisplayFormats = other->DisplayFormats;
  RangeValues = other->RangeValues;
  RequiredFields = other->RequiredFields;
}

bool IsPlainTableName(const QString& name) {
  const QStringList parts = name.trimmed().split('.');
  if (parts.size() > 2) return false;
  for (const QString& part : parts) {
    if (part.isEmpty()) return false;
    for (const QChar c : part) {
      const ushort u = c.unicode();
      const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                      u == '_' || u == '$' || u == '#' || u >= 128;
      if (!ok) return false;
    }
  }
  return true;
}

QString ConstraintNameOf(const QString& text) {
  qsizetype from = 0;
  for (;;) {
    const qsizetype open = text.indexOf('(', from);
    if (open < 0) return {};
    const qsizetype close = text.indexOf(')', open + 1);
    if (close < 0) return {};
    const QString inner = text.mid(open + 1, close - open - 1);
    const qsizetype dot = inner.indexOf('.');
    if (dot >= 0) return inner.mid(dot + 1);
    from = close + 1;
  }
}

bool ResolveTableName(TOracleQuery* query, const QString& name, QString& owner, QString& table) {
  owner.clear();
  table.clear();
  const QString text = name.trimmed();
  if (text.isEmpty()) return false;
  const qsizetype dot = text.indexOf('.');
  if (dot >= 0) {
    owner = Unquoted(text.left(dot));
    table = Unquoted(text.mid(dot + 1));
    return !owner.isEmpty() && !table.isEmpty();
  }
  const QString object = Unquoted(text);
  const QString user =
      query->Session() != nullptr ? query->Session()->LogonUsername().toUpper() : QString();
  // The user's own object first, then a private or public synonym, then any visible object.
  QStringList row = FirstRow(query,
                             "select owner from all_objects\r\n"
                             "where owner = :owner and object_name = :name",
                             {{"owner", user}, {"name", object}});
  if (!row.isEmpty()) {
    owner = row[0];
    table = object;
    return true;
  }
  row = FirstRow(query,
                 "select table_owner, table_name from all_synonyms\r\n"
                 "where synonym_name = :name and owner in (:owner, 'PUBLIC')\r\n"
                 "order by decode(owner, 'PUBLIC', 1, 0)",
                 {{"owner", user}, {"name", object}});
  if (!row.isEmpty()) {
    owner = row[0];
    table = row[1];
    return true;
  }
  row = FirstRow(query,
                 "select owner from all_objects\r\n"
                 "where object_name = :name and object_type in ('TABLE', 'VIEW')\r\n"
                 "order by owner",
                 {{"name", object}});
  if (row.isEmpty()) return false;
  owner = row[0];
  table = object;
  return true;
}

}  // namespace quarnel::oradirect
