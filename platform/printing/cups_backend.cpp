#include "platform/printing/cups_backend.h"

#include <cups/cups.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/printing/pdf_job.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

// Why CUPS failed, in the user's words: the common causes by their status, anything else in
// the words CUPS gives.
QString CupsFailure() {
  switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_FOUND:
      return QStringLiteral("очередь печати не найдена");
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
      return QStringLiteral("нет прав на печать");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return QStringLiteral("принтер не принимает задания");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      return QStringLiteral("служба печати недоступна");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
      return QStringLiteral("принтер не поддерживает формат документа");
    default:
      break;
  }
  // Without a status of its own the failure is the system's: a queue that was removed leaves
  // its file missing. The system's text is in the language of the process's locale.
  const QByteArray raw = cupsLastErrorString();
  const auto isSystemError = [&raw](int code, const char* english) {
    return raw == english || raw == strerror(code);
  };
  if (isSystemError(ENOENT, "No such file or directory"))
    return QStringLiteral("очередь печати не найдена");
  if (isSystemError(ECONNREFUSED, "Connection refused"))
    return QStringLiteral("служба печати недоступна");
  return QStringLiteral("ошибка CUPS: ") + QString::fromUtf8(raw);
}

// Paper sources with a classic code of their own; others count from DMBIN_USER.
int BinCode(const QByteArray& keyword, int& nextUser) {
  static const struct {
    const char* keyword;
    int code;
  } known[] = {
      {"auto", DMBIN_AUTO},
      {"top", DMBIN_UPPER},
      {"upper", DMBIN_UPPER},
      {"bottom", DMBIN_LOWER},
      {"lower", DMBIN_LOWER},
      {"middle", DMBIN_MIDDLE},
      {"manual", DMBIN_MANUAL},
      {"envelope", DMBIN_ENVELOPE},
      {"large-capacity", DMBIN_LARGECAPACITY},
      {"tractor", DMBIN_TRACTOR},
  };
  for (const auto& k : known) {
    if (keyword == k.keyword) return k.code;
  }
  return nextUser++;
}

// A queue name may carry an instance after a slash.
struct DestName {
  QByteArray printer;
  QByteArray instance;
};

DestName SplitName(const QString& name) {
  const int slash = name.indexOf(QLatin1Char('/'));
  if (slash < 0) return {name.toUtf8(), QByteArray()};
  return {name.left(slash).toUtf8(), name.mid(slash + 1).toUtf8()};
}

class DestHandle {
 public:
  explicit DestHandle(const QString& name) {
    const DestName split = SplitName(name);
    dest_ = cupsGetNamedDest(CUPS_HTTP_DEFAULT, split.printer.constData(),
                             split.instance.isEmpty() ? nullptr : split.instance.constData());
  }
  ~DestHandle() {
    if (dest_ != nullptr) cupsFreeDests(1, dest_);
  }
  DestHandle(const DestHandle&) = delete;
  DestHandle& operator=(const DestHandle&) = delete;
  cups_dest_t* get() const { return dest_; }

 private:
  cups_dest_t* dest_ = nullptr;
};

void ReadBins(const QString& name, TPrinterInfo& info) {
  DestHandle dest(name);
  if (dest.get() == nullptr) return;
  if (const char* uri = cupsGetOption("device-uri", dest.get()->num_options, dest.get()->options)) {
    info.Port = QString::fromUtf8(uri);
  }
  cups_dinfo_t* dinfo = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get());
  if (dinfo == nullptr) return;
  int nextUser = DMBIN_USER;
  std::set<int> used;
  if (ipp_attribute_t* sources =
          cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest.get(), dinfo, CUPS_MEDIA_SOURCE)) {
    for (int i = 0; i < ippGetCount(sources); ++i) {
      const char* keyword = ippGetString(sources, i, nullptr);
      if (keyword == nullptr) continue;
      int code = BinCode(QByteArray(keyword), nextUser);
      while (used.count(code)) code = nextUser++;
      used.insert(code);
      const char* shown =
          cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest.get(), dinfo, CUPS_MEDIA_SOURCE, keyword);
      info.Bins.push_back({static_cast<quint16>(code),
                           QString::fromUtf8(shown != nullptr ? shown : keyword),
                           QString::fromUtf8(keyword)});
    }
  }
  if (ipp_attribute_t* def =
          cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest.get(), dinfo, CUPS_MEDIA_SOURCE)) {
    const QString keyword = QString::fromUtf8(ippGetString(def, 0, nullptr));
    for (const TPrinterBin& bin : info.Bins) {
      if (bin.Key == keyword) info.Defaults.DefaultSource = static_cast<qint16>(bin.Code);
    }
  }
  if (!info.Bins.empty() && info.Defaults.DefaultSource == 0) {
    info.Defaults.DefaultSource = static_cast<qint16>(info.Bins.front().Code);
  }
  cupsFreeDestInfo(dinfo);
}

TPrinterPaper PaperOf(const QPageSize& size, QPrinter& probe) {
  probe.setPageOrientation(QPageLayout::Portrait);
  probe.setPageSize(size);
  QPageLayout layout = probe.pageLayout();
  layout.setUnits(QPageLayout::Millimeter);
  const QMarginsF margins = layout.minimumMargins();
  const QSizeF mm = size.size(QPageSize::Millimeter);
  TPrinterPaper paper;
  paper.Name = size.name();
  paper.Key = size.key();
  paper.Width = qRound(mm.width() * 10);
  paper.Height = qRound(mm.height() * 10);
  paper.MarginLeft = qRound(margins.left() * 10);
  paper.MarginTop = qRound(margins.top() * 10);
  paper.MarginRight = qRound(margins.right() * 10);
  paper.MarginBottom = qRound(margins.bottom() * 10);
  return paper;
}

}  // namespace

class TCupsPrintBackend::Job final : public TPdfPrintJob {
 public:
  Job(TCupsPrintBackend& owner, const QString& fileName, const TPrinterInfo& printer,
      const QString& title, const TDeviceMode& mode)
      : TPdfPrintJob(fileName, printer, title, mode),
        owner_(owner),
        printer_(printer),
        title_(title),
        mode_(mode) {}

  ~Job() override {
    if (!done_) Discard();
  }

  void Finish(int /*pageCount*/) override {
    done_ = true;
    const int id = Submit();
    QFile::remove(FileName());
    if (id == 0) {
      throw EPrinter(QStringLiteral("Принтер \"%1\" не принял задание: %2.")
                         .arg(printer_.Name, CupsFailure()));
    }
    owner_.lastJobId_ = id;
  }

  void Discard() override {
    done_ = true;
    QFile::remove(FileName());
  }

 private:
  int Submit() {
    int count = 0;
    cups_option_t* options = nullptr;
    DestHandle dest(printer_.Name);
    // The queue's own settings first (as lp does), then the job's.
    auto add = [&](const char* name, const QByteArray& value) {
      count = cupsAddOption(name, value.constData(), count, &options);
    };
    if (mode_.Fields & DM_COPIES) add("copies", QByteArray::number(qMax<int>(1, mode_.Copies)));
    if (mode_.Fields & DM_COLLATE) add("collate", mode_.Collate == 1 ? "true" : "false");
    const QPageLayout layout = PageLayoutFor(printer_, mode_);
    const TPrinterPaper* paper = printer_.FindPaper(mode_.PaperSize);
    if (paper != nullptr && paper->Code != DMPAPER_USER && !paper->Key.isEmpty()) {
      add("media", paper->Key.toUtf8());
    } else {
      const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
      add("media", QByteArrayLiteral("Custom.") + QByteArray::number(mm.width(), 'f', 1) + 'x' +
                       QByteArray::number(mm.height(), 'f', 1) + "mm");
    }
    if ((mode_.Fields & DM_DEFAULTSOURCE) != 0) {
      if (const TPrinterBin* bin = printer_.FindBin(static_cast<quint16>(mode_.DefaultSource))) {
        add(CUPS_MEDIA_SOURCE, bin->Key.toUtf8());
      }
    }
    if (dest.get() != nullptr) {
      for (int i = 0; i < dest.get()->num_options; ++i) {
        const cups_option_t& o = dest.get()->options[i];
        if (cupsGetOption(o.name, count, options) == nullptr) add(o.name, QByteArray(o.value));
      }
    }
    const DestName name = SplitName(printer_.Name);
    const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.printer.constData(),
                                  QFile::encodeName(FileName()).constData(),
                                  title_.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    return id;
  }

  TCupsPrintBackend& owner_;
  TPrinterInfo printer_;
  QString title_;
  TDeviceMode mode_;
  bool done_ = false;
};

class TCupsPrintBackend::RawJob final : public TRawPrintJob {
 public:
  RawJob(TCupsPrintBackend& owner, const QString& printer, const QString& title)
      : owner_(owner), printer_(printer), queue_(SplitName(printer).printer) {
    const QByteArray name = title.toUtf8();
    id_ = cupsCreateJob(CUPS_HTTP_DEFAULT, queue_.constData(), name.constData(), 0, nullptr);
    if (id_ == 0) Fail(QStringLiteral("не открывается"));
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue_.constData(), id_, name.constData(),
                          CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
      Cancel();
      Fail(QStringLiteral("не принял задание"));
    }
    started_ = true;
  }

  ~RawJob() override {
    if (!done_) Cancel();
  }

  void Write(const char* data, qint64 size) override {
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, static_cast<size_t>(size)) !=
        HTTP_STATUS_CONTINUE) {
      Cancel();
      Fail(QStringLiteral("не принял данные"));
    }
  }

  void Finish() override {
    done_ = true;
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
      cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.constData(), id_, 0);
      Fail(QStringLiteral("не принял задание"));
    }
    owner_.lastJobId_ = id_;
  }

 private:
  [[noreturn]] void Fail(const QString& what) {
    throw EPrinter(QStringLiteral("Принтер \"%1\" %2: %3.").arg(printer_, what, CupsFailure()));
  }

  // Ends a started document and removes the job from the queue.
  void Cancel() {
    done_ = true;
    if (id_ == 0) return;
    if (started_) cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.constData());
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.constData(), id_, 0);
  }

  TCupsPrintBackend& owner_;
  QString printer_;
  QByteArray queue_;
  int id_ = 0;
  bool started_ = false;
  bool done_ = false;
};

TCupsPrintBackend::TCupsPrintBackend() = default;

TCupsPrintBackend::~TCupsPrintBackend() = default;

QStringList TCupsPrintBackend::PrinterNames() {
  described_.clear();
  return QPrinterInfo::availablePrinterNames();
}

QString TCupsPrintBackend::DefaultPrinter() { return QPrinterInfo::defaultPrinterName(); }

TPrinterInfo TCupsPrintBackend::Describe(const QString& name) {
  if (auto found = described_.constFind(name); found != described_.constEnd()) return *found;
  const QPrinterInfo qinfo = QPrinterInfo::printerInfo(name);
  if (qinfo.isNull()) throw EPrinter(QStringLiteral("Принтер \"%1\" не найден.").arg(name));

  TPrinterInfo info;
  info.Name = name;
  info.Driver = qinfo.makeAndModel();
  info.Port = qinfo.location();
  info.Copies = true;
  QPrinter probe(qinfo, QPrinter::HighResolution);
  info.Dpi = probe.resolution() > 0 ? probe.resolution() : 600;

  // Sizes without a classic code get codes of their own from 257 on, as drivers number their
  // own forms.
  std::set<int> used;
  int nextOwn = DMPAPER_USER + 1;
  const QPageSize defaultSize = qinfo.defaultPageSize();
  for (const QPageSize& size : qinfo.supportedPageSizes()) {
    TPrinterPaper paper = PaperOf(size, probe);
    int code = size.windowsId();
    if (code <= 0 || code >= DMPAPER_USER || used.count(code)) code = nextOwn++;
    used.insert(code);
    paper.Code = static_cast<quint16>(code);
    if (size.key() == defaultSize.key()) info.Defaults.PaperSize = static_cast<qint16>(code);
    info.Papers.push_back(paper);
  }
  if (qinfo.supportsCustomPageSizes()) {
    TPrinterPaper custom = defaultSize.isValid() ? PaperOf(defaultSize, probe) : TPrinterPaper();
    custom.Code = DMPAPER_USER;
    custom.Name = QStringLiteral("Custom");
    custom.Key.clear();
    custom.Width = custom.Height = 0;
    info.Papers.push_back(custom);
  }
  if (info.Defaults.PaperSize == 0 && !info.Papers.empty()) {
    info.Defaults.PaperSize = static_cast<qint16>(info.Papers.front().Code);
  }

  TDeviceMode& mode = info.Defaults;
  mode.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
  mode.Orientation = DMORIENT_PORTRAIT;
  mode.Copies = 1;
  ReadBins(name, info);
  if (!info.Bins.empty()) mode.Fields |= DM_DEFAULTSOURCE;

  described_.insert(name, info);
  return info;
}

std::unique_ptr<TPrintJob> TCupsPrintBackend::StartJob(const TPrinterInfo& printer,
                                                       const QString& title,
                                                       const TDeviceMode& mode) {
  QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("quarnel-job-XXXXXX.pdf")));
  file.setAutoRemove(false);
  if (!file.open()) {
    throw EPrinter(
        QStringLiteral("Не удалось создать файл печати %1.").arg(file.fileName()));
  }
  const QString fileName = file.fileName();
  file.close();
  try {
    return std::make_unique<Job>(*this, fileName, printer, title, mode);
  } catch (...) {
    QFile::remove(fileName);
    throw;
  }
}

std::unique_ptr<TRawPrintJob> TCupsPrintBackend::StartRawJob(const QString& printer,
                                                             const QString& title) {
  return std::make_unique<RawJob>(*this, printer, title);
}

}  // namespace quarnel
