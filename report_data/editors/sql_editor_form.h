#pragma once
// TjqDBSQLEditorForm: the query adapters' SQL editor. The SQL is edited in the designer's
// syntax-highlighting memo under a toolbar of open, save, clipboard, OK and Cancel buttons.
// Ctrl+Enter accepts from anywhere in the window; Escape in the memo cancels.
#include "platform/ui/form.h"

class QWidget;

namespace quarnel {

class TDataSet;
class TjqSpeedButton;
class TjqSyntaxMemo;
class TStrings;

class TjqDBSQLEditorForm : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqDBSQLEditorForm, TForm)

 public:
  TjqDBSQLEditorForm();
  ~TjqDBSQLEditorForm() override;

  // The query the SQL belongs to (kept for the caller; the form reads only the lines).
  void SetQuery(TDataSet* query) { query_ = query; }
  TDataSet* Query() const { return query_; }

  TStrings& Lines();
  void SetLines(const TStrings& lines);

  // The toolbar's file actions; they ask for the file through the UI service.
  void OpenFromFile();
  void SaveToFile();

  QWidget* ToolBar = nullptr;
  TjqSpeedButton* OpenB = nullptr;
  TjqSpeedButton* SaveB = nullptr;
  TjqSpeedButton* CutB = nullptr;
  TjqSpeedButton* CopyB = nullptr;
  TjqSpeedButton* PasteB = nullptr;
  TjqSpeedButton* QueryB = nullptr;
  TjqSpeedButton* CancelB = nullptr;
  TjqSpeedButton* OkB = nullptr;
  TjqSyntaxMemo* M1 = nullptr;

 private:
  void LoadFont();

  TDataSet* query_ = nullptr;
};

// The text of a file read as UTF-8, or as code page 1251 when its bytes are not valid UTF-8.
QString jqReadTextFile(const QString& fileName);

}  // namespace quarnel
