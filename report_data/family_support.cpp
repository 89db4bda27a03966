#include "report_data/family_support.h"

#include "designer/lines_editor_form.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/engine_types.h"
#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "engine/script/parser.h"
#include "platform/db/dataset.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

void jqLoadAdapterIcon(TjqNonVisualControl& control, const char* resource) {
  if (auto icon = jqLocale()->LoadBmp(QString::fromLatin1(resource)))
    control.IconBitmap = std::move(icon);
}

void jqMarkReportModified() {
  if (jqCurrentDesigner) jqCurrentDesigner->SetModified(true);
}

void jqDrawAdapterGrid(TCanvas& c, int x, int y, int w, int h, TColor title) {
  c.Brush().SetColor(clWhite);
  c.Pen().SetColor(clBlack);
  c.Rectangle(x, y, x + w, y + h);
  c.Brush().SetColor(title);
  c.FillRect(TRect(x + 1, y + 1, x + w - 1, y + 1 + h / 4));
  c.Pen().SetColor(clGray);
  for (int ly = y + h / 4 + 3; ly < y + h - 1; ly += 3) {
    c.MoveTo(x + 1, ly);
    c.LineTo(x + w - 1, ly);
  }
}

void jqDrawAdapterCylinder(TCanvas& c, int x, int y, int w, int h, TColor fill) {
  c.Brush().SetColor(fill);
  c.Pen().SetColor(clBlack);
  c.Rectangle(x, y + 3, x + w, y + h - 3);
  c.Ellipse(x, y + h - 6, x + w, y + h);
  c.Ellipse(x, y, x + w, y + 6);
}

std::unique_ptr<TBitmap> jqAdapterPicture(int size, int kind, TColor fill, TColor title,
                                          TColor query) {
  auto bitmap = std::make_unique<TBitmap>(size, size);
  TCanvas& c = bitmap->Canvas();
  c.Brush().SetColor(clBtnFace);
  c.FillRect(TRect(0, 0, size, size));
  const int m = size / 8;
  if (kind == 2)
    jqDrawAdapterCylinder(c, m + 1, m, size - 2 * m - 2, size - 2 * m, fill);
  else
    jqDrawAdapterGrid(c, m, m, size - 2 * m, size - 2 * m, title);
  if (kind == 1) {
    c.Brush().SetColor(query);
    c.Pen().SetColor(query);
    c.Ellipse(size - m - size / 3, size - m - size / 3, size - m, size - m);
  }
  return bitmap;
}

QString jqStoredParams(const TStrings& params, const QString& objectName) {
  TStringList lines;
  lines.Assign(params);
  if (jqDropPasswordLines(lines)) jqNoteObject(jqSaveNotices, kPasswordNotSaved, objectName);
  return lines.Text();
}

void jqEditDatabaseParams(const TjqView& object, TStrings& params, const QString& shown,
                          bool connected, const std::function<void(bool on)>& connect) {
  TjqLinesEditorForm form;
  form.SetText(shown);
  if (jqShowAdapterForm(form) != mrOk || (object.Restrictions & jqrDontModify) || !form.Modified())
    return;
  if (connected) connect(false);
  params.SetText(form.Text());
  if (connected) connect(true);
  jqMarkReportModified();
}

void jqRegisterAdapterFamily(const TjqAdapterEntry (&entries)[3], TjqAdapterPicture picture,
                             std::unique_ptr<TBitmap> (&glyphs)[3]) {
  for (int i = 0; i < 3; ++i) {
    const TjqAdapterEntry& e = entries[i];
    jqRegisterBitmapResource(QString::fromLatin1(e.Icon), picture(24, e.Kind));
    jqRegisterBitmapResource(QString::fromLatin1(e.Glyph), picture(16, e.Kind));
    if (!glyphs[i]) glyphs[i] = jqLocale()->LoadBmp(QString::fromLatin1(e.Glyph));
    jqRegisterControl(e.ViewClass, glyphs[i].get(), QString::fromLatin1(e.Hint));
  }
}

void jqUnRegisterAdapterFamily(const TjqAdapterEntry (&entries)[3],
                               std::unique_ptr<TBitmap> (&glyphs)[3]) {
  for (int i = 0; i < 3; ++i) {
    jqUnRegisterObject(entries[i].ViewClass);
    glyphs[i].reset();
  }
}

void jqCheckDisconnected(const TjqView& object, bool connected, const QString& property,
                         const QString& current, const QString& value) {
  if (!connected || value == current) return;
  throw Exception(QStringLiteral("%1: свойство %2 нельзя изменить, пока база данных подключена; "
                                 "сначала установите Connected в False.")
                      .arg(object.Name, property));
}

// ---------------------------------------------------------------------------------------------

QString TjqComponentDataset::DatabaseText() const {
  return jqComponentPathOf(Connection(), DataSet()->Owner());
}

void TjqComponentDataset::SetDatabaseText(const QString& value) {
  TComponent* found = nullptr;
  if (!value.trimmed().isEmpty()) {
    try {
      found = jqFindComponent(DataSet()->Owner(), value);
    } catch (const std::exception&) {
      found = nullptr;
    }
  }
  if (found && !found->InheritsFrom(ConnectionClass()))
    throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  // An open data set refuses a different database (the same one changes nothing).
  SetConnection(found);
}

QString TjqComponentDataset::DatabaseChoices() const {
  return jqComponentChoices(ConnectionClass());
}

void TjqComponentDataset::WriteDatabaseAttribute(TStream& stream) {
  if (TComponent* c = Connection())
    jqWriteXMLAttribute(stream, QStringLiteral("Database"), c->Name());
}

void TjqComponentDataset::LoadDatabase(const QString& path) {
  FixupList->SetVariable(QStringLiteral("DataBase"), path);
  try {
    SetPropValue(QStringLiteral("Database"), path);
  } catch (const EInvalidCast&) {
    // A component of another class: the data set stays without a database.
    SetConnection(nullptr);
  }
}

void TjqComponentDataset::AfterLoad() {
  if (FixupList->IndexOf(QStringLiteral("DataBase")) >= 0) {
    try {
      SetPropValue(QStringLiteral("Database"), FixupList->GetVariable(QStringLiteral("DataBase")));
    } catch (const std::exception&) {
      // A database that cannot be found or used leaves the data set without one.
    }
  }
  TjqDataSetAdapter::AfterLoad();
}

}  // namespace quarnel
