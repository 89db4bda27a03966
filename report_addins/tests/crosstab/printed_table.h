#pragma once
// A cross-tab of the sums of order totals by customer and status, checked as it was printed:
// every cell of the prepared pages against sqlite3's GROUP BY over the same query, and the
// printed grid itself (rows stacked without gaps, cells side by side).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QString>
#include <map>
#include <vector>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "platform/rtl/formatting.h"

namespace quarnel::test {

// Five customers by the five statuses, several orders in each pair.
inline const QString kSalesSql = QStringLiteral(
    "SELECT c.name AS name, o.status AS status, o.total AS total FROM orders o "
    "JOIN customers c ON c.customer_id = (o.order_id / 7) % 5 + 1 WHERE o.order_id < 1100");

// sqlite3's own answer for one query over the sample database (NULL as the text "NULL").
inline std::vector<std::vector<QString>> SqliteRows(const QString& file, const QString& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.toUtf8().constData(), &db);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK)
      << sql.toStdString();
  std::vector<std::vector<QString>> rows;
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    std::vector<QString> row;
    for (int i = 0; i < sqlite3_column_count(st); ++i)
      row.push_back(
          sqlite3_column_type(st, i) == SQLITE_NULL
              ? QStringLiteral("NULL")
              : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
    rows.push_back(row);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

struct PrintedCell {
  QString text;
  int left, top, width, height;
};

// The cells of cross-tab cross printed on page index of report, rows by top, cells by left.
inline std::map<int, std::map<int, PrintedCell>> PrintedCross(TjqReport& report, int index,
                                                              const QString& cross) {
  report.PreparedPages->RebuildPage(index);
  std::map<int, std::map<int, PrintedCell>> grid;
  for (const auto& v : report.PreparedPages->Pages(index).Page->ObjectList)
    if (v->Name.startsWith(u"CrossMemo") && v->Name.endsWith(cross))
      grid[v->Top][v->Left] = {v->Memo.Text().trimmed(), v->Left, v->Top, v->Width, v->Height};
  return grid;
}

// Checks the printed sales table against sqlite3: a header row naming every status, one row per
// customer with the sum of each status and the customer's total, and the grand-total row with
// the status totals and the grand total; every row right below the one before, every cell
// right of the one before. Answers the number of value cells checked.
inline int CheckSalesTable(const std::map<int, std::map<int, PrintedCell>>& grid,
                           const QString& database) {
  const QString from = QStringLiteral(" FROM (") + kSalesSql + u')';
  std::map<QString, std::map<QString, double>> sums;
  for (const auto& r : SqliteRows(database, QStringLiteral("SELECT name, status, SUM(total)") +
                                                from + QStringLiteral(" GROUP BY 1, 2")))
    sums[r[0]][r[1]] = r[2].toDouble();
  for (const auto& r : SqliteRows(database, QStringLiteral("SELECT name, SUM(total)") + from +
                                                QStringLiteral(" GROUP BY 1")))
    sums[r[0]][QString()] = r[1].toDouble();
  for (const auto& r : SqliteRows(database, QStringLiteral("SELECT status, SUM(total)") + from +
                                                QStringLiteral(" GROUP BY 1")))
    sums[QString()][r[0]] = r[1].toDouble();
  sums[QString()][QString()] =
      SqliteRows(database, QStringLiteral("SELECT SUM(total)") + from)[0][0].toDouble();
  EXPECT_EQ(sums.size(), 6u);

  std::map<int, QString> statusAt;  // column left -> status
  int checked = 0, customers = 0, grandRows = 0, previousBottom = -1;
  for (const auto& [top, cells] : grid) {
    int x = cells.begin()->second.left, bottom = 0;
    for (const auto& [left, cell] : cells) {
      SCOPED_TRACE(cell.text.toStdString());
      EXPECT_FALSE(cell.text.contains(u'+'));
      EXPECT_EQ(left, x) << "a gap or an overlap in the row at " << top;
      x = left + cell.width;
      bottom = std::max(bottom, top + cell.height);
      if (sums.count(QString()) && sums[QString()].count(cell.text)) statusAt[left] = cell.text;
    }
    if (previousBottom >= 0) {
      EXPECT_EQ(top, previousBottom) << "a row apart from the one above";
    }
    previousBottom = bottom;

    const QString first = cells.begin()->second.text;
    const bool grand = first == u"Общий итог";
    if (!grand && (first.isEmpty() || !sums.count(first))) continue;
    const QString customer = grand ? QString() : first;
    (grand ? grandRows : customers)++;
    EXPECT_EQ(statusAt.size(), 5u) << "status captions above the rows";
    EXPECT_EQ(int(cells.size()), 1 + 5 + 1) << first.toStdString();
    for (const auto& [left, cell] : cells) {
      if (left == cells.begin()->first) continue;
      const bool totalColumn = left == cells.rbegin()->first;
      if (!totalColumn && !statusAt.count(left)) {
        ADD_FAILURE() << "a value outside the status columns: " << cell.text.toStdString();
        continue;
      }
      const QString status = totalColumn ? QString() : statusAt[left];
      SCOPED_TRACE((customer + u'/' + status).toStdString());
      EXPECT_NEAR(StrToFloat(cell.text), sums[customer][status], 0.006);
      ++checked;
    }
  }
  EXPECT_EQ(customers, 5);
  EXPECT_EQ(grandRows, 1);
  return checked;
}

}  // namespace quarnel::test
