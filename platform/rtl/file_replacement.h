#pragma once
// A file written whole or not at all. The content goes to a temporary file beside the target;
// Commit puts it in the target's place with the target's mode and owner (a new file gets the
// mode the umask gives). Until then the target is untouched, and a replacement that is never
// committed removes its temporary file, so a failed write leaves an existing file as it was.
#include <QString>

namespace quarnel {

class TFileReplacement final {
 public:
  // Raises EFCreateError when no temporary file can be made beside target.
  explicit TFileReplacement(const QString& target);
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  const QString& Target() const { return target_; }
  // Where the content is to be written; empty once committed.
  const QString& TempPath() const { return tempPath_; }
  // Renames the temporary file over the target. Where the target's owner cannot be given to
  // it (only the owner's own rights can give a file away) or its folder takes no new file, the
  // finished content is written over the target in place instead. Raises EWriteError naming
  // the target.
  void Commit();

 private:
  QString target_;
  QString tempPath_;
  bool inPlace_ = false;  // the temporary file is not beside the target
};

}  // namespace quarnel
