#include "platform/db/refusals.h"

#include <QRegularExpression>
#include <QStringList>

namespace quarnel {

namespace {

// A name as the database quotes it ("T"."NAME", t.name, "k_pkey").
QString Unquoted(QString name) {
  name = name.trimmed();
  if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
    name = name.mid(1, name.size() - 2);
  return name;
}

QRegularExpressionMatch Find(const QString& words, const char* pattern) {
  const QRegularExpression re(QString::fromLatin1(pattern),
                              QRegularExpression::CaseInsensitiveOption);
  return re.match(words);
}

QString Duplicate(const QString& table, const QStringList& columns, const QString& constraint) {
  QString text = QStringLiteral("Запись не сохранена: ");
  if (!table.isEmpty()) text += QStringLiteral("в таблице %1 ").arg(table);
  text += QStringLiteral("уже есть строка с тем же значением");
  if (columns.size() == 1) text += QStringLiteral(" поля %1").arg(columns[0]);
  if (columns.size() > 1) text += QStringLiteral(" полей %1").arg(columns.join(QStringLiteral(", ")));
  if (!constraint.isEmpty()) text += QStringLiteral(" (ограничение %1)").arg(constraint);
  return text + u'.';
}

QString Missing(const QString& table, const QString& column) {
  return table.isEmpty()
             ? QStringLiteral("Запись не сохранена: поле %1 должно быть заполнено.").arg(column)
             : QStringLiteral("Запись не сохранена: поле %1 таблицы %2 должно быть заполнено.")
                   .arg(column, table);
}

QString Busy(const QString& table) {
  return table.isEmpty()
             ? QStringLiteral("Запись занята другим пользователем; повторите позже.")
             : QStringLiteral("Запись таблицы %1 занята другим пользователем; повторите позже.")
                   .arg(table);
}

QString NoSuchDate(const QString& value) {
  return QStringLiteral("Такой даты нет: \"%1\".").arg(value);
}

// Digits in two or three groups, as dates and times are written.
bool LooksLikeDate(const QString& value) {
  static const QRegularExpression date(
      QStringLiteral("^\\s*\\d{1,4}[-./]\\d{1,2}[-./]\\d{1,4}([ T]\\d.*)?$"));
  return date.match(value).hasMatch();
}

}  // namespace

QString jqRefusalLead(const QString& words, const QString& file) {
  // SQLite (its own library and its ODBC driver).
  if (auto m = Find(words, "UNIQUE constraint failed: ([^\\n(]+)"); m.hasMatch()) {
    QString table;
    QStringList columns;
    for (const QString& part : m.captured(1).split(u',', Qt::SkipEmptyParts)) {
      const QString name = part.trimmed();
      const qsizetype dot = name.indexOf(u'.');
      if (dot > 0) table = name.left(dot);
      columns << name.mid(dot + 1);
    }
    return Duplicate(table, columns, QString());
  }
  if (auto m = Find(words, "NOT NULL constraint failed: (\\w+)\\.(\\w+)"); m.hasMatch())
    return Missing(m.captured(1), m.captured(2));
  if (Find(words, "database (table )?is locked").hasMatch()) {
    return file.isEmpty()
               ? QStringLiteral("База данных занята другой программой или другим подключением; "
                                "повторите позже.")
               : QStringLiteral("База данных \"%1\" занята другой программой или другим "
                                "подключением; повторите позже.")
                     .arg(file);
  }

  // Firebird.
  if (auto m = Find(words,
                    "violation of (?:PRIMARY or UNIQUE KEY|UNIQUE KEY|PRIMARY KEY) constraint "
                    "\"([^\"]+)\" on table \"([^\"]+)\"");
      m.hasMatch()) {
    QStringList columns;
    if (auto key = Find(words, "Problematic key value is \\((.*)\\)"); key.hasMatch()) {
      static const QRegularExpression column(QStringLiteral("\"([^\"]+)\" ="));
      for (auto it = column.globalMatch(key.captured(1)); it.hasNext();)
        columns << it.next().captured(1);
    }
    return Duplicate(m.captured(2), columns, m.captured(1));
  }
  if (auto m = Find(words, "validation error for column ((?:\"[^\"]+\"|\\w+)\\.)?(\"[^\"]+\"|\\w+), "
                           "value \"\\*\\*\\* null \\*\\*\\*\"");
      m.hasMatch()) {
    QString table = m.captured(1);
    table.chop(1);
    return Missing(Unquoted(table), Unquoted(m.captured(2)));
  }
  if (Find(words, "lock conflict on no wait transaction|update conflicts with concurrent update")
          .hasMatch())
    return Busy(QString());
  if (Find(words, "database already opened").hasMatch()) {
    const auto m = Find(words, "for file \"([^\"]+)\"");
    const QString named = m.hasMatch() ? m.captured(1) : file;
    return QStringLiteral("База данных \"%1\" уже открыта другой программой и здесь не "
                          "открывается; закройте её там и повторите.")
        .arg(named);
  }
  if (auto m = Find(words, "I/O error during \"open[^\"]*\" operation for file \"([^\"]+)\"");
      m.hasMatch())
    return QStringLiteral("Не удалось подключиться к базе данных: файл \"%1\" не открывается.")
        .arg(m.captured(1));
  if (auto m = Find(words, "conversion error from string \"([^\"]*)\""); m.hasMatch()) {
    if (LooksLikeDate(m.captured(1))) return NoSuchDate(m.captured(1));
    return QStringLiteral("Значение \"%1\" не подходит для поля.").arg(m.captured(1));
  }
  if (Find(words, "value exceeds the range for valid (dates|timestamps)").hasMatch())
    return QStringLiteral("Дата вне допустимого диапазона.");

  // PostgreSQL (through its ODBC driver).
  if (auto m = Find(words, "duplicate key value violates unique constraint \"([^\"]+)\"");
      m.hasMatch()) {
    QStringList columns;
    if (auto key = Find(words, "Key \\(([^)]*)\\)="); key.hasMatch())
      for (const QString& c : key.captured(1).split(u',', Qt::SkipEmptyParts))
        columns << Unquoted(c);
    return Duplicate(QString(), columns, m.captured(1));
  }
  if (auto m = Find(words, "null value in column \"([^\"]+)\"(?: of relation \"([^\"]+)\")? "
                           "violates not-null constraint");
      m.hasMatch())
    return Missing(m.captured(2), m.captured(1));
  if (auto m = Find(words, "date/time field value out of range: \"([^\"]*)\"|"
                           "invalid input syntax for type (?:date|timestamp)[^:]*: \"([^\"]*)\"");
      m.hasMatch())
    return NoSuchDate(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
  if (auto m = Find(words, "could not obtain lock on row in relation \"([^\"]+)\""); m.hasMatch())
    return Busy(m.captured(1));
  if (Find(words, "deadlock detected|lock timeout").hasMatch()) return Busy(QString());
  return QString();
}

QString jqRefusalText(const QString& words, const QString& file) {
  const QString lead = jqRefusalLead(words, file);
  return lead.isEmpty() ? words : lead + u'\n' + words;
}

}  // namespace quarnel
