#pragma once
// A database field dragged from the field list of the insert-fields window onto a report page.
// The drag carries the chosen field as the window forms it: Dataset."Field".
#include <QMimeData>
#include <QString>
#include <memory>

namespace quarnel {

inline constexpr char jqFieldMimeType[] = "application/x-quarnel-db-field";

// The drag data for one field.
inline std::unique_ptr<QMimeData> jqFieldMimeData(const QString& selectedField) {
  auto data = std::make_unique<QMimeData>();
  data->setData(QLatin1String(jqFieldMimeType), selectedField.toUtf8());
  return data;
}

inline bool jqHasField(const QMimeData* data) {
  return data && data->hasFormat(QLatin1String(jqFieldMimeType));
}

// The field a drag carries; empty when it carries none.
inline QString jqFieldOf(const QMimeData* data) {
  return jqHasField(data) ? QString::fromUtf8(data->data(QLatin1String(jqFieldMimeType)))
                          : QString();
}

}  // namespace quarnel
