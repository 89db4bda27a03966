#include "engine/files/report.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <array>
#include <optional>

#include "engine/files/form_stream.h"
#include "engine/files/password_dialog.h"
#include "engine/files/password_hash.h"
#include "engine/files/xml_writer.h"
#include "engine/model/before_print.h"
#include "engine/model/dataset.h"
#include "engine/model/designer_protocol.h"
#include "engine/model/dialog_control.h"
#include "engine/model/globals.h"
#include "engine/model/model_links.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/model/view.h"
#include "engine/views/band_view.h"
#include "engine/views/display_format.h"
#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/document_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/file_replacement.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

const QString kMissingClassesHead =
    QStringLiteral("Report contains the following non-plugged components:\r");
const QString kMissingClassesTail =
    QStringLiteral("You must include these components into your project.");

void ErrorBox(const QString& text) {
  UiService().MessageBox(text, jqLoadStr(55206), MB_OK | MB_ICONERROR);
}

QString ErrorText(const std::exception& e) {
  const auto* ours = dynamic_cast<const Exception*>(&e);
  return ours ? ours->Message() : QString::fromUtf8(e.what());
}

// Why a form could not be read, in the user's words: the form reader's own account of the
// damage, else where the reading stopped.
QString LoadFailure(const std::exception& e, TStream& stream) {
  if (dynamic_cast<const EFormDamaged*>(&e)) return ErrorText(e);
  const qint64 at = stream.Position();
  if (dynamic_cast<const EReadError*>(&e) && at >= stream.Size() - 8)
    return QStringLiteral("файл обрывается (смещение %1)").arg(at);
  return QStringLiteral("файл повреждён (смещение %1)").arg(at);
}

// A refusal of a form: what the form reader calls it, then the file and the reason.
QString FormRefusal(const QString& fileName, const QString& reason) {
  if (fileName.isEmpty()) return jqLoadStr(55345) + QLatin1Char('\r') + reason;
  return jqLoadStr(55345) + QLatin1Char('\r') + jqDocumentFileRefusal(fileName, reason);
}

// The objects whose texts the code page could not hold, said once after a save.
void ReportReplacedTexts(const QStringList& objects, int replacedTexts) {
  if (replacedTexts == 0) return;
  QString text = QStringLiteral(
      "Некоторые символы не поддерживаются кодовой страницей 1251 и сохранены с заменой.");
  if (!objects.isEmpty())
    text += QStringLiteral("\r") + jqLoadStr(55202) + QLatin1Char(' ') +
            objects.join(QStringLiteral(", "));
  UiService().MessageBox(text, jqLoadStr(55206), MB_OK | MB_ICONWARNING);
}

// The components of the replaced report's data objects live on the dialog form under the
// objects' names; while a load runs they step aside, with the names their components hold
// outside the form, so the loaded objects can take those names, and a failed load gives them back.
class TNamesSetAside final {
 public:
  TNamesSetAside(TjqPages* pages, bool reload) : reload_(reload) {
    if (!pages) return;
    for (int p = 0; p < pages->Count(); ++p)
      for (const auto& view : pages->Pages(p)->ObjectList)
        if (auto* control = dynamic_cast<TjqNonVisualControl*>(view.get());
            control && control->WrappedComponent)
          SetAside(control);
  }
  void GiveBack() {
    for (auto& [control, name] : names_) Rename(control, name, false);
    for (TjqNonVisualControl* control : asideObjects_) GiveBackNames(control);
    names_.clear();
    asideObjects_.clear();
  }

 private:
  void Rename(TjqNonVisualControl* control, const QString& name, bool remember) {
    const QString old = control->Name;
    try {
      control->SetPropValue(QStringLiteral("Name"), name);
      if (remember) names_.emplace_back(control, old);
    } catch (const std::exception&) {
      // A name that cannot be changed stays; the loaded object then keeps its own.
    }
  }
  void SetAside(TjqNonVisualControl* control) {
    Rename(control, QStringLiteral("jqReplaced%1").arg(names_.size()), true);
    try {
      control->SetAside(true, reload_);
      asideObjects_.push_back(control);
    } catch (const std::exception& e) {
      // The loaded copy then meets the name taken and says so itself.
      qWarning("%s: names not set aside: %s", qUtf8Printable(control->Name), e.what());
    }
  }
  void GiveBackNames(TjqNonVisualControl* control) const {
    try {
      control->SetAside(false, reload_);
    } catch (const std::exception& e) {
      qWarning("%s: names not given back: %s", qUtf8Printable(control->Name), e.what());
    }
  }
  std::vector<std::pair<TjqNonVisualControl*, QString>> names_;
  std::vector<TjqNonVisualControl*> asideObjects_;
  bool reload_;
};

// The remarks objects made during a load or a save, in one message; nothing when there are none.
void ReportNotices(QStringList& notices) {
  if (notices.isEmpty()) return;
  const QString text = notices.join(QLatin1Char('\r'));
  notices.clear();
  UiService().MessageBox(text, jqLoadStr(55206), MB_OK | MB_ICONWARNING);
}

}  // namespace

// What a load replaces: the pages, the dictionary, the printer header and the report info.
struct TjqReport::Content {
  std::unique_ptr<TjqPages> Pages;
  std::unique_ptr<TjqDataDictionary> Dictionary;
  bool StayOnDefaultPrinter = false;
  bool BuildInTwoPasses = false;
  QString PrinterName;
  QString InfoComment, InfoName, InfoAuthor, InfoVersionMajor, InfoVersionMinor, InfoVersionRelease,
      InfoVersionBuild, InfoPassword;
  TDateTime InfoCreated = 0, InfoChanged = 0;
  quint8 InfoProtected = 0, InfoGeneratorVersion = 0;
  int PrinterIndex = 0;
};

TjqReport::TjqReport(TComponent* owner) : TComponent(owner) {
  Pages = std::make_unique<TjqPages>(this);
  PreparedPages = std::make_unique<TjqEMFPages>(this);
  Dictionary = std::make_unique<TjqDataDictionary>();
  ReportFileName = jqLoadStr(55209);
  ClearInfo();
}

TjqReport::~TjqReport() {
  if (jqCurReport == this) jqCurReport = nullptr;
  if (jqMasterReport == this) jqMasterReport = nullptr;
  if (jqCurPage && Pages && Pages->IndexOf(jqCurPage) >= 0) jqCurPage = nullptr;
  Dictionary.reset();
  PreparedPages.reset();
  Pages.reset();
}

void TjqReport::SetDataset(TjqDataset* value) {
  if (dataset_ == value) return;
  if (dataset_) dataset_->RemoveFreeNotification(this);
  dataset_ = value;
  if (dataset_) dataset_->FreeNotification(this);
}

void TjqReport::SetPreview(TComponent* value) {
  if (preview_ == value) return;
  if (preview_) preview_->RemoveFreeNotification(this);
  preview_ = value;
  if (preview_) preview_->FreeNotification(this);
}

void TjqReport::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == dataset_) dataset_ = nullptr;
  if (component == preview_) preview_ = nullptr;
}

void TjqReport::SetOpenPassword(const QString& password) {
  InfoPassword = password.isEmpty() ? QString() : jqMakePasswordVerifier(password);
}

bool TjqReport::CheckOpenPassword(const QString& password) const {
  if (InfoPassword.isEmpty()) return password.isEmpty();
  return jqCheckPasswordVerifier(InfoPassword, password);
}

void TjqReport::Clear() {
  Pages->Clear();
  Dictionary->Clear();
  BuildInTwoPasses = false;
  ClearInfo();
  jqDocMode = 0;
}

void TjqReport::ClearInfo() {
  InfoComment.clear();
  InfoName.clear();
  InfoAuthor.clear();
  InfoVersionMajor.clear();
  InfoVersionMinor.clear();
  InfoVersionRelease.clear();
  InfoVersionBuild.clear();
  InfoPassword.clear();
  InfoCreated = InfoChanged = Now();
  InfoProtected = 0;
  InfoGeneratorVersion = jqGeneratorVersion;
}

void TjqReport::Loaded() {
  TComponent::Loaded();
  if (StoreInDFM && FormCopy) {
    LoadFromStream(*FormCopy);
    FormCopy.reset();
  }
}

void TjqReport::WriteReportForm(TStream& stream) {
  stream.WriteInt32(jqCurrentStreamVersion);
  if (!StoreInDFM) return;
  // The form goes through its own stream: its object end positions count from the form's
  // first byte, which is where ReadReportForm's copy starts.
  TMemoryStream form;
  SaveToStream(form);
  if (form.Size() > 0x7FFFFFFF) throw EWriteError(QStringLiteral("The report form is too large"));
  stream.WriteInt32(qint32(form.Size()));
  form.SetPosition(0);
  stream.CopyFrom(form, form.Size());
}

void TjqReport::ReadReportForm(TStream& stream) {
  stream.ReadInt32();
  if (!StoreInDFM) return;
  const qint32 length = stream.ReadInt32();
  if (length < 0 || length > stream.Size() - stream.Position())
    throw EReadError(QStringLiteral("Report form property damaged: length %1 at offset %2")
                         .arg(length)
                         .arg(stream.Position() - 4));
  if (!FormCopy)
    FormCopy = std::make_unique<TMemoryStream>();
  else
    FormCopy->Clear();
  if (length > 0) FormCopy->CopyFrom(stream, length);
  FormCopy->SetPosition(0);
}

TjqReport::Content TjqReport::TakeContent() {
  // The page list and the dictionary stay the same objects; only what they hold moves.
  Content c;
  c.Pages = std::make_unique<TjqPages>(this);
  c.Pages->SwapPages(*Pages);
  c.Dictionary = std::make_unique<TjqDataDictionary>();
  c.Dictionary->Variables.Assign(Dictionary->Variables);
  c.Dictionary->FieldAliasList.Assign(Dictionary->FieldAliasList);
  c.Dictionary->SourceAliasList.Assign(Dictionary->SourceAliasList);
  Dictionary->Clear();
  Dictionary->ClearCache();
  c.StayOnDefaultPrinter = StayOnDefaultPrinter;
  c.BuildInTwoPasses = BuildInTwoPasses;
  c.PrinterName = PrinterName;
  c.InfoComment = InfoComment;
  c.InfoName = InfoName;
  c.InfoAuthor = InfoAuthor;
  c.InfoVersionMajor = InfoVersionMajor;
  c.InfoVersionMinor = InfoVersionMinor;
  c.InfoVersionRelease = InfoVersionRelease;
  c.InfoVersionBuild = InfoVersionBuild;
  c.InfoPassword = InfoPassword;
  c.InfoCreated = InfoCreated;
  c.InfoChanged = InfoChanged;
  c.InfoProtected = InfoProtected;
  c.InfoGeneratorVersion = InfoGeneratorVersion;
  c.PrinterIndex = jqGlobalPrinter ? jqGlobalPrinter->SelectedIndex : 0;
  BuildInTwoPasses = false;
  return c;
}

void TjqReport::PutContent(Content&& c) {
  if (jqCurPage && Pages->IndexOf(jqCurPage) >= 0) jqCurPage = nullptr;
  Pages->SwapPages(*c.Pages);  // what was read goes with c
  Dictionary->Variables.Assign(c.Dictionary->Variables);
  Dictionary->FieldAliasList.Assign(c.Dictionary->FieldAliasList);
  Dictionary->SourceAliasList.Assign(c.Dictionary->SourceAliasList);
  Dictionary->ClearCache();
  StayOnDefaultPrinter = c.StayOnDefaultPrinter;
  BuildInTwoPasses = c.BuildInTwoPasses;
  PrinterName = c.PrinterName;
  InfoComment = c.InfoComment;
  InfoName = c.InfoName;
  InfoAuthor = c.InfoAuthor;
  InfoVersionMajor = c.InfoVersionMajor;
  InfoVersionMinor = c.InfoVersionMinor;
  InfoVersionRelease = c.InfoVersionRelease;
  InfoVersionBuild = c.InfoVersionBuild;
  InfoPassword = c.InfoPassword;
  InfoCreated = c.InfoCreated;
  InfoChanged = c.InfoChanged;
  InfoProtected = c.InfoProtected;
  InfoGeneratorVersion = c.InfoGeneratorVersion;
  if (jqGlobalPrinter) jqGlobalPrinter->SelectPrinter(c.PrinterIndex);
}

void TjqReport::ResetToEmptyPage() {
  Clear();
  Pages->Add();
}

bool TjqReport::AskOpenPassword() {
  TjqPasswForm form;
  if (form.ShowModal() != mrOk) return false;
  return CheckOpenPassword(form.E1->text());
}

bool TjqReport::LoadFromStream(TStream& stream, TjqLoadOrigin origin) {
  jqDocMode = 0;
  // The printer module sets jqPrinterReady once it has started; without it there is nothing to
  // wait for.
  while (!jqPrinterReady && jqGlobalPrinter) ProcessMessages();
  jqCurReport = this;
  if (stream.Position() >= stream.Size()) return false;

  const qint64 start = stream.Position();
  quint8 version = stream.ReadUInt8();
  if (version <= 20) {
    version = 21;
    stream.SetPosition(start);
  }
  if (version > jqCurrentStreamVersion) {
    // A stream of no file keeps the bare message; a file is named, with the version found.
    ErrorBox(loadingFile_.isEmpty()
                 ? jqLoadStr(55345)
                 : FormRefusal(loadingFile_,
                               QStringLiteral("неизвестная версия формата %1").arg(version)));
    return false;
  }

  TjqScopedValue<quint8> keepVersion(jqStreamVersion);
  TjqScopedValue<TjqPage*> keepPage(jqCurPage);
  jqStreamVersion = version;
  jqLoadError = 0;
  jqLoadErrorMessage.clear();
  jqLoadNotices.clear();

  Content previous = TakeContent();
  TNamesSetAside setAside(previous.Pages.get(), origin == TjqLoadOrigin::InternalCopy);
  QString missingClasses;
  try {
    try {
      Pages->LoadFromStream(stream);
    } catch (const EClassNotFound& e) {
      // Unregistered classes: what was read stays, the information and the password still
      // apply; the classes are named once the password has been given.
      if (!jqLoadError) throw;
      missingClasses = e.Message();
    }
    if (stream.Position() < stream.Size())
      jqReadReportInfo(stream, *this);
    else if (version >= jqCurrentStreamVersion)
      jqFormDamaged(stream, QStringLiteral("форма обрывается перед сведениями об отчёте"));
    else
      ClearInfo();
  } catch (const std::exception& e) {
    const QString reason = LoadFailure(e, stream);
    jqCurPage = nullptr;
    PutContent(std::move(previous));
    // What the failed load made goes before the names are given back: its objects may hold
    // the very names (and database names) the report's own objects take again.
    previous = Content();
    setAside.GiveBack();
    ErrorBox(FormRefusal(loadingFile_, reason));
    return false;
  }
  jqCurPage = nullptr;
  previous = Content();  // the replaced report goes

  if (InfoProtected != 0 && origin == TjqLoadOrigin::External && !AskOpenPassword()) {
    ResetToEmptyPage();
    ReportFileName = jqLoadStr(55209);
    return false;
  }
  if (!missingClasses.isEmpty())
    ErrorBox(kMissingClassesHead + missingClasses + kMissingClassesTail);
  // The engine's own copy repeats what the user was told when the report itself was loaded
  // (a picture kept undecoded is found again after every build).
  if (origin == TjqLoadOrigin::InternalCopy)
    jqLoadNotices.clear();
  else
    ReportNotices(jqLoadNotices);
  return true;
}

void TjqReport::SaveToStream(TStream& stream) {
  jqCurReport = this;
  if (SuccessorMode) {
    jqWriteSuccessorXML(*this, stream);
    return;
  }
  TjqScopedValue<quint8> keepVersion(jqStreamVersion);
  jqStreamVersion = jqCurrentStreamVersion;
  stream.WriteUInt8(jqCurrentStreamVersion);
  Pages->SaveToStream(stream);
  jqWriteReportInfo(stream, *this);
}

bool TjqReport::LoadFromFile(const QString& fileName) {
  if (!QFileInfo::exists(fileName)) return false;
  std::unique_ptr<TStream> file;
  try {
    file = jqReadDocumentFile(fileName, jqMaxFormFileSize);
  } catch (const EStreamError& e) {
    ErrorBox(jqLoadStr(55345) + QLatin1Char('\r') + e.Message());
    return false;
  }
  TjqScopedValue<QString> keepName(loadingFile_);
  loadingFile_ = fileName;
  jqLoadLogonEnded = false;
  if (!LoadFromStream(*file)) return false;
  ReportFileName = fileName;
  return true;
}

void TjqReport::SaveToFile(const QString& fileName) {
  jqSaveNotices.clear();
  TMemoryStream form;
  SaveToStream(form);
  jqReplaceFile(fileName, form.Bytes());
  ReportReplacedTexts(Pages->ReplacedTextObjects, form.ReplacedTexts());
  ReportNotices(jqSaveNotices);
}

void TjqReport::SaveToJq3File(const QString& fileName) {
  const QFileInfo info(fileName);
  const QString base = info.suffix().isEmpty()
                           ? fileName
                           : fileName.left(fileName.size() - info.suffix().size() - 1);
  TjqScopedValue<bool> keepMode(SuccessorMode);
  SuccessorMode = true;
  jqSaveNotices.clear();
  TMemoryStream xml;
  SaveToStream(xml);
  jqReplaceFile(base + QStringLiteral(".jq3"), xml.Bytes());
  ReportNotices(jqSaveNotices);
}

namespace {

// A prepared report that cannot be read, said in Russian with the file's name. A file that
// does not start as a prepared report of this format is called what it is; the details (the
// offset first) follow for a damaged one.
[[noreturn]] void RefusePrepared(const QString& fileName, TStream& file, const Exception& e) {
  const QString damaged = QStringLiteral("Подготовленный отчет поврежден (смещение ");
  QString text = e.Message();
  quint8 first = 0;
  file.SetPosition(0);
  const bool versioned = file.Read(&first, 1) == 1 && first >= 24 && first <= 31;
  QString reason;
  if (text.startsWith(damaged) && !versioned) {
    reason = QStringLiteral("файл не является подготовленным отчетом или поврежден (смещение ") +
             text.mid(damaged.size());
  } else if (text.startsWith(damaged) || text.startsWith(QStringLiteral("Подготовленный отчет сжат"))) {
    reason = text.left(1).toLower() + text.mid(1);
  } else {
    reason = text;
  }
  throw EReadError(QStringLiteral("Файл \"%1\": %2").arg(fileName, reason));
}

}  // namespace

void TjqReport::LoadPreparedReport(const QString& fileName, const TjqPagesProgress& progress) {
  // Only a regular, non-empty file is opened: a pipe or a device could block the read for ever.
  jqCheckDocumentFile(fileName);
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  try {
    PreparedPages->LoadFromStream(&file, progress);
  } catch (const EAbort&) {
    throw;
  } catch (const EReadError& e) {
    RefusePrepared(fileName, file, e);
  }
  const quint8 generator = InfoGeneratorVersion;  // read from the file
  ClearInfo();
  InfoGeneratorVersion = generator;
  Rebuildable = false;
  PagesIncomplete = false;
}

void TjqReport::SavePreparedReport(const QString& fileName, const TjqPagesProgress& progress) {
  jqSavePreparedPages(*PreparedPages, fileName, progress);
}

void jqSavePreparedPages(TjqEMFPages& pages, const QString& fileName,
                         const TjqPagesProgress& progress) {
  // Straight to the file page by page, as in an export: the whole file is never held.
  TFileReplacement replacement(fileName);
  auto file = std::make_unique<TReplacementStream>(replacement);
  try {
    pages.SaveToStream(file.get(), progress);
    file->Close();
  } catch (const EAbort&) {
    throw;
  } catch (...) {
    // A write the system refused is told with the file's name and the system's reason.
    if (!file->WriteFailure().isEmpty()) replacement.Fail(file->WriteFailure());
    throw;
  }
  const int replacedTexts = file->ReplacedTexts();
  file.reset();
  replacement.Commit();
  ReportReplacedTexts(pages.ReplacedTextObjects, replacedTexts);
}

void TjqReport::SaveTemplate(const QString& fileName, const TStrings& description,
                             TPicture* picture) {
  TjqScopedValue<quint8> keepVersion(jqStreamVersion);
  jqStreamVersion = jqCurrentStreamVersion;
  TMemoryStream stream;
  jqWriteMemo(stream, description);
  const qint64 offsetAt = stream.Position();
  stream.WriteInt32(0);
  if (!picture || picture->Empty()) {
    stream.WriteUInt8(0);
  } else {
    stream.WriteUInt8(1);
    // The picture goes as a bitmap file image, whatever graphic it holds.
    TBitmap bitmap;
    bitmap.Assign(*picture->Graphic());
    stream.WriteBytes(bitmap.SaveToBytes());
  }
  const qint64 pagesAt = stream.Position();
  stream.SetPosition(offsetAt);
  stream.WriteInt32(qint32(pagesAt));
  stream.SetPosition(pagesAt);
  jqCurReport = this;
  Pages->SaveToStream(stream);
  jqReplaceFile(fileName, stream.Bytes());
}

void TjqReport::LoadTemplate(const QString& fileName, TStrings& description, bool loadPages,
                             TPicture* picture) {
  const std::unique_ptr<TStream> read = jqReadDocumentFile(fileName, jqMaxFormFileSize);
  TStream& file = *read;
  TjqScopedValue<quint8> keepVersion(jqStreamVersion);
  jqStreamVersion = jqCurrentStreamVersion;
  const auto refuse = [&](const std::exception& e) {
    const QString reason = dynamic_cast<const EFormTooLarge*>(&e)
                               ? ErrorText(e)
                               : QStringLiteral("шаблон повреждён: %1").arg(LoadFailure(e, file));
    return EReadError(jqDocumentFileRefusal(fileName, reason));
  };
  TStringList readDescription;
  qint32 pagesAt = 0;
  std::unique_ptr<TBitmap> bitmap;
  try {
    jqReadMemo(file, readDescription);
    pagesAt = file.ReadInt32();
    const quint8 hasPicture = file.ReadUInt8();
    if (pagesAt < file.Position() || pagesAt > file.Size())
      jqFormDamaged(file, QStringLiteral("начало страниц %1 за пределами файла").arg(pagesAt));
    if (!loadPages && hasPicture == 1) {
      bitmap = std::make_unique<TBitmap>();
      bitmap->LoadFromBytes(file.ReadBytes(pagesAt - file.Position()));
    }
  } catch (const std::exception& e) {
    throw refuse(e);
  }
  if (!loadPages) {
    description.Assign(readDescription);
    if (picture) picture->SetGraphic(std::move(bitmap));
    return;
  }
  file.SetPosition(pagesAt);
  jqDocMode = 0;
  jqCurReport = this;
  jqLoadError = 0;
  jqLoadErrorMessage.clear();
  jqLoadNotices.clear();
  TjqScopedValue<TjqPage*> keepPage(jqCurPage);
  Content previous = TakeContent();
  try {
    Pages->LoadFromStream(file);
  } catch (const std::exception& e) {
    jqCurPage = nullptr;
    jqLoadNotices.clear();
    PutContent(std::move(previous));
    // Unregistered classes keep their own message, which names them.
    if (dynamic_cast<const EClassNotFound*>(&e)) throw;
    throw refuse(e);
  }
  jqCurPage = nullptr;
  // Values bounded while the pages were read are told as a form's are.
  ReportNotices(jqLoadNotices);
}

int TjqReport::DesignReport() {
  SelectPrinter(PrinterName);
  if (Pages->Count() == 0) Pages->Add();
  jqCurReport = this;
  const QString helpFile = Application().HelpFile();
  Application().SetHelpFile(QStringLiteral("JQuser.hlp"));
  int result = mrCancel;
  try {
    if (jqDesignerClass) {
      std::unique_ptr<TjqReportDesigner> designer = jqDesignerClass(true);
      jqCurrentDesigner = designer.get();
      try {
        result = designer->ShowModal();
      } catch (...) {
        jqCurrentDesigner = nullptr;
        throw;
      }
      jqCurrentDesigner = nullptr;
    }
  } catch (...) {
    Application().SetHelpFile(helpFile);
    throw;
  }
  Application().SetHelpFile(helpFile);
  return result;
}

void TjqReport::ShowReport() {
  PrepareReport();
  ShowPreparedReport();
}

void TjqReport::EditPreparedReport(int pageIndex) {
  if (!jqDesignerClass) return;
  TjqPreparedPageRec& rec = PreparedPages->Pages(pageIndex);
  std::optional<TCursorScope> hourglass(std::in_place, crHourGlass);
  TjqReportDesigner* previousDesigner = jqCurrentDesigner;
  if (previousDesigner) previousDesigner->EditedPage = nullptr;
  std::unique_ptr<TjqReportDesigner> designer = jqDesignerClass(false);
  jqCurrentDesigner = designer.get();

  TMemoryStream saved;
  saved.SetUtf8Strings(true);
  std::exception_ptr failure;
  bool borrowed = false;
  try {
    SaveToStream(saved);
    Pages->Clear();
    PreparedPages->RebuildPage(pageIndex);
    Pages->Append(std::move(rec.Page));
    borrowed = true;
    jqCurReport = this;
    hourglass.reset();
    designer->ShowModal();
    if (designer->IsModified() &&
        UiService().MessageBox(jqLoadStr(55306) + QLatin1Char('?'), jqLoadStr(55006),
                               MB_YESNO | MB_ICONQUESTION) == IDYES) {
      rec.Page = Pages->Extract(Pages->Count() - 1);
      borrowed = false;
      PreparedPages->SavePage(pageIndex);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  hourglass.reset();
  if (borrowed && Pages->Count() > 0) rec.Page = Pages->Extract(Pages->Count() - 1);
  saved.SetPosition(0);
  LoadFromStream(saved, TjqLoadOrigin::InternalCopy);
  designer.reset();
  jqCurrentDesigner = previousDesigner;
  if (previousDesigner && Pages->Count() > 0) previousDesigner->EditedPage = Pages->Pages(0);
  if (failure) std::rethrow_exception(failure);
}

void TjqReport::SelectPrinter(const QString& name) {
  if (!StayOnDefaultPrinter && jqGlobalPrinter) {
    const int index = jqGlobalPrinter->PrinterNames.IndexOf(name);
    if (index >= 0) jqGlobalPrinter->SelectPrinter(index);
  }
  PrinterName = name;
}

bool TjqReport::ChangePrinter(int oldIndex, int newIndex) {
  if (!jqGlobalPrinter) return false;
  TjqPrinter& printer = *jqGlobalPrinter;
  auto applyAll = [this, &printer](int index) {
    printer.SelectPrinter(index);
    PrinterName = printer.PrinterNames.Get(index);
    printer.CurPaper = -1;
    for (int i = 0; i < Pages->Count(); ++i) {
      TjqPage* page = Pages->Pages(i);
      page->ChangePaper(page->PaperSize, page->PaperWidth, page->PaperHeight, page->PaperBin,
                        page->PaperOrientation);
    }
  };
  try {
    applyAll(newIndex);
    return true;
  } catch (const std::exception&) {
    UiService().MessageBox(jqLoadStr(55210), jqLoadStr(55206), MB_OK | MB_ICONERROR);
    applyAll(oldIndex);
    return false;
  }
}

void TjqReport::DoBeforePrint(TStrings& memo, TjqView* view) {
  if (view && view->BlobDataSet && !view->BlobFieldName.isEmpty()) {
    TField* field = FindBlobField(*view->BlobDataSet, view->BlobFieldName);
    if (field && jqIsBlob(field)) view->LoadFromBlobField(field);
  }
  if (OnBeforePrint) OnBeforePrint(memo, view);
}

TField* TjqReport::FindBlobField(TDataSet& dataSet, const QString& name) {
  for (BlobFieldPlace& place : blobPlaces_)
    if (place.DataSet == &dataSet && place.Name == name)
      return jqFindFieldAt(dataSet, name, place.Index);
  BlobFieldPlace& place = blobPlaces_[std::size_t(nextBlobPlace_)];
  nextBlobPlace_ = (nextBlobPlace_ + 1) % int(blobPlaces_.size());
  place = BlobFieldPlace{&dataSet, name, -1};
  return jqFindFieldAt(dataSet, name, place.Index);
}

void TjqReport::FireBeginColumn(TjqBand* band) {
  if (OnBeginColumn) OnBeginColumn(band);
}

void TjqReport::FirePrintColumn(int colNo, int& width) {
  if (OnPrintColumn) OnPrintColumn(colNo, width);
}

TjqView* TjqReport::FindObject(const QString& name) const {
  for (int i = 0; i < Pages->Count(); ++i)
    if (TjqView* v = Pages->Pages(i)->FindObject(name)) return v;
  return nullptr;
}

QString TjqReport::FormatValue(const Variant& value, qint32 code, const QString& pattern) {
  return jqFormatValue(value, code, pattern);
}

std::function<bool(TjqReport* report, TjqView* view, const TField* lineField)> jqBeforePrintIdle;

namespace {

// The field a view is bound to, found again by its remembered place (as FindBlobField does for
// the before-print step itself).
TField* BoundField(TDataSet& dataSet, const QString& name) {
  struct Place {
    const TDataSet* dataSet = nullptr;  // compared, never used
    QString name;
    QString fieldName;  // the field's own copy of name once found: found again without compare
    int index = -1;
  };
  static std::array<Place, 8> places;
  static std::size_t next = 0;
  const auto find = [&dataSet](Place& place) {
    TField* field = jqFindFieldAt(dataSet, place.fieldName, place.index);
    if (field && !field->FieldName().isSharedWith(place.fieldName) &&
        field->FieldName() == place.fieldName)
      place.fieldName = field->FieldName();
    return field;
  };
  // A view asks with its own copy of the name, row after row: the places are looked through for
  // it by shared data before any letters are compared, and a place found by its letters takes
  // the asker's copy.
  for (Place& place : places)
    if (place.dataSet == &dataSet && place.name.isSharedWith(name)) return find(place);
  for (Place& place : places)
    if (place.dataSet == &dataSet && place.name == name) {
      place.name = name;
      return find(place);
    }
  Place& place = places[next];
  next = (next + 1) % places.size();
  place = Place{&dataSet, name, name, -1};
  return find(place);
}

}  // namespace

void jqRegisterReportModel() {
  TjqModelLinks& l = jqModelLinks;
  jqBeforePrintIdle = [](TjqReport* r, TjqView* view, const TField* lineField) {
    if (r->OnBeforePrint || !view) return false;
    if (!view->BlobDataSet || view->BlobFieldName.isEmpty()) return true;
    // A data set's field names differ ignoring case: the field of that name is the line's.
    if (lineField && lineField->DataSet() == view->BlobDataSet) {
      const QString& name = lineField->FieldName();
      if (name.isSharedWith(view->BlobFieldName)) return !jqIsBlob(lineField);
      if (name == view->BlobFieldName) {
        // The binding takes the field's copy of its name: found again without a compare.
        view->BlobFieldName = name;
        return !jqIsBlob(lineField);
      }
    }
    const TField* field = BoundField(*view->BlobDataSet, view->BlobFieldName);
    return !(field && jqIsBlob(field));
  };
  l.FindObject = [](TjqReport* r, const QString& name) { return r->FindObject(name); };
  l.ReportObjects = [](TjqReport* r) {
    std::vector<TjqView*> objects;
    for (int i = 0; i < r->Pages->Count(); ++i)
      for (const auto& v : r->Pages->Pages(i)->ObjectList) objects.push_back(v.get());
    return objects;
  };
  l.DoBeforePrint = [](TjqReport* r, TStrings& lines, TjqView* view) {
    r->DoBeforePrint(lines, view);
  };
  l.ReportName = [](TjqReport* r) { return r->Name(); };
  l.RequestStop = [](TjqReport* r) { r->StopRequested = true; };
  l.ReportOwner = [](TjqReport* r) { return r->Owner(); };
  l.ReportDataset = [](TjqReport* r) { return r->Dataset(); };
  l.PageCount = [](TjqReport* r) { return r->Pages->Count(); };
  l.DesignPage = [](TjqReport* r, int index) -> TjqObject* { return r->Pages->Pages(index); };
  l.PageObjects = [](TjqPage* page) { return page->ObjectPointers(); };
  l.PageLimits = [](TjqPage* page, int& left, int& right) {
    left = page->LeftMargin();
    right = page->RightMargin();
  };
  l.IsReportPage = [](TjqPage* page) { return page->PageKind == ptReport; };
  // A band drawn in the designer spans its page.
  jqBandViewLinks.PageSize = [](TjqPage* page, int& width, int& height) {
    width = page->PageGeometry.PageWidth;
    height = page->PageGeometry.PageHeight;
  };
}

}  // namespace quarnel
