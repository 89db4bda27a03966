#pragma once
// Plumbing shared by the registry stand-in and the ini files: where settings files live, how one
// is read, and how it is replaced. Every write re-reads the file under a lock and replaces it
// atomically, so a crash never leaves half a file and two writers never lose each other's values.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/settings/read_damage.h"

namespace quarnel {
class TStrings;
}

namespace quarnel::settings {

// The folder of the settings files: $QUARNEL_CONFIG_DIR, else $XDG_CONFIG_HOME/quarnel, else
// ~/.config/quarnel. Looked up at every call: tests point it at a folder of their own.
QString ConfigDir();

// Identity of a file's content on disk. Every replacement makes a new file (a new inode), so an
// unchanged stamp means unchanged content.
struct FileStamp {
  bool exists = false;
  quint64 device = 0;
  quint64 inode = 0;
  qint64 size = 0;
  qint64 mtimeNs = 0;

  static FileStamp Of(const QString& path);
  bool operator==(const FileStamp&) const = default;
};

struct FileText {
  FileStamp stamp;
  // Lines that are not UTF-8 text (invalid sequences, NUL bytes) stand as empty lines, noted in
  // damage; the rest is read.
  QString text;
  ReadDamage damage;
  // A file that cannot be read at all (too large, no regular file, a read error): read as empty.
  QString problem;
};

// Reads and decodes a whole settings file; a missing file is empty text. Never raises.
// The largest settings file read (a connection list of a hundred thousand entries is a few
// megabytes); a larger one, or one that is not a regular file, reads as a problem.
inline constexpr qint64 kMaxSettingsFileSize = 256LL << 20;
FileText ReadText(const QString& path);

// Replaces the file with text (UTF-8) atomically.
bool ReplaceText(const QString& path, const QString& text);

// Keeps the file as it is now under a name of its own beside it ("<path>.corrupt", else
// "<path>.corrupt-2", ...), never over an earlier copy: each stays until the user removes it.
// Returns that name, or empty text when nothing could be kept.
QString KeepAside(const QString& path);

// A settings file read with damage: what was left out, and where the file as it was is kept
// (empty when the lines left out stay in the file, or nothing could be kept).
struct SettingsDamage {
  QString path;
  QString keptAs;
  ReadDamage damage;
  QString problem;  // a file not read at all
};
// The damage met since the last call, for the program to tell the user; each file's damage is
// noted once per content.
std::vector<SettingsDamage> TakeSettingsDamage();
void NoteSettingsDamage(SettingsDamage damage);

// Held by every settings read and write of the process.
std::recursive_mutex& SettingsMutex();

// Exclusive right to rewrite one file, between threads and processes (a lock file beside it).
class FileWriteLock final {
 public:
  explicit FileWriteLock(const QString& path);
  ~FileWriteLock();
  FileWriteLock(const FileWriteLock&) = delete;
  FileWriteLock& operator=(const FileWriteLock&) = delete;
  bool Locked() const { return locked_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool locked_ = false;
};

// Holds back the settings writes of the process while it stands, so that a long series of values
// (a connection list of thousands of entries) replaces each file once instead of once per value.
// Each file changed meanwhile stays locked against other writers until the end. Batches nest;
// the outermost Commit writes. A batch ended without Commit (by an exception) drops what it held
// back: the files keep the content they had.
class WriteBatch final {
 public:
  WriteBatch();
  ~WriteBatch();
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;

  // Writes every file changed in the batch; returns the paths of those that could not be written
  // (their changes are dropped). An inner batch leaves that to the outermost one.
  QStringList Commit();
  static bool Active();

  // For the documents: a file's held-back change, written or dropped when the batch ends.
  struct Held {
    QString path;
    std::function<bool()> write;
    std::function<void()> drop;
  };
  static void Hold(Held held);

 private:
  bool done_ = false;
};

// Runs writes with the settings writes of the process held back and commits them, so that each
// settings file they change is replaced once however many values they set (a replacement is
// synced to disk, which costs far more than a value). A file that could not be written raises
// EIniFileException "Unable to write to <file>", as a single failed write does; an exception from
// writes leaves the files as they were.
void WriteAtOnce(const std::function<void()>& writes);

// The parsed content of settings files of one kind, shared by every object of the process that
// uses the same file and reloaded only when the file changed on disk.
// Doc provides: static Doc Parse(const QString& text, QString* problem) and QString Serialize().
template <class Doc>
class SharedDocuments final {
 public:
  static SharedDocuments& Instance() {
    static SharedDocuments instance;
    return instance;
  }

  // Calls read(const Doc&) with the current content and returns its result.
  template <class F>
  decltype(auto) Read(const QString& path, F&& read) {
    std::lock_guard guard(SettingsMutex());
    return read(static_cast<const Doc&>(Current(path).doc));
  }

  // Calls change(Doc&) on a copy of the freshest content; when it returns true the copy replaces
  // the file. An exception from change leaves the file alone. False when the file could not be
  // written.
  template <class F>
  bool Update(const QString& path, F&& change) {
    std::lock_guard guard(SettingsMutex());
    if (WriteBatch::Active()) return UpdateHeld(path, change);
    FileWriteLock lock(path);
    if (!lock.Locked()) return false;
    Entry& entry = Current(path);
    Doc copy = entry.doc;
    if (!change(copy)) return true;
    if (!Write(path, entry, copy)) return false;
    entry.doc = std::move(copy);
    return true;
  }

 private:
  struct Entry {
    bool loaded = false;
    FileStamp stamp;
    Doc doc;
    // In a write batch: the file's lock, and whether the content is newer than the file's.
    std::unique_ptr<FileWriteLock> held;
    bool changed = false;
  };

  Entry& Current(const QString& path);

  // A change inside a write batch: made in memory only (on the content itself, since a copy per
  // value is what the batch saves), the file locked from the first change to the batch's end.
  template <class F>
  bool UpdateHeld(const QString& path, F& change) {
    Entry* entry = &entries_[path];
    if (!entry->held) {
      auto lock = std::make_unique<FileWriteLock>(path);
      if (!lock->Locked()) return false;
      entry = &Current(path);
      entry->held = std::move(lock);
      WriteBatch::Hold(
          {path, [this, path] { return WriteHeld(path); }, [this, path] { DropHeld(path); }});
    }
    try {
      if (change(entry->doc)) entry->changed = true;
    } catch (...) {
      // What the change left half done is not written: the batch reports the file.
      entry->loaded = false;
      throw;
    }
    return true;
  }

  bool WriteHeld(const QString& path) {
    std::lock_guard guard(SettingsMutex());
    Entry& entry = entries_[path];
    const bool written = entry.loaded && (!entry.changed || Write(path, entry, entry.doc));
    EndHeld(entry, written);
    return written;
  }

  void DropHeld(const QString& path) {
    std::lock_guard guard(SettingsMutex());
    EndHeld(entries_[path], false);
  }

  // Lets the file go at the end of a batch; content not kept is read again from the file.
  static void EndHeld(Entry& entry, bool keep) {
    if (!keep) entry.loaded = false;
    entry.held.reset();
    entry.changed = false;
  }

  // Replaces the file with doc's text; the entry then stands for the file as written. When the
  // file could not be written, whatever is on disk now is read again.
  static bool Write(const QString& path, Entry& entry, const Doc& doc) {
    if (!ReplaceText(path, doc.Serialize())) {
      entry.loaded = false;
      return false;
    }
    entry.stamp = FileStamp::Of(path);
    return true;
  }

  std::map<QString, Entry> entries_;
};


// Replaces the lines of list by names, as one update.
void FillList(TStrings& list, const QStringList& names);

template <class Doc>
typename SharedDocuments<Doc>::Entry& SharedDocuments<Doc>::Current(const QString& path) {
  Entry& entry = entries_[path];
  if (entry.held) return entry;
  if (entry.loaded && entry.stamp == FileStamp::Of(path)) return entry;
  FileText file = ReadText(path);
  ReadDamage damage = file.damage;
  Doc doc = file.problem.isEmpty() ? Doc::Parse(file.text, &damage) : Doc();
  if (!file.problem.isEmpty() || !damage.Empty()) {
    // The file as it was is kept before anything can be written over what was left out.
    const bool keep = !file.problem.isEmpty() || !file.damage.Empty() || !Doc::kKeepsUnreadLines;
    NoteSettingsDamage({path, keep ? KeepAside(path) : QString(), damage, file.problem});
  }
  entry.loaded = true;
  entry.stamp = file.stamp;
  entry.doc = std::move(doc);
  return entry;
}

}  // namespace quarnel::settings
