// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DOS-style files on numbered channels. Names are DOS paths: "\" (or "/") separates components,
// a drive prefix such as "C:" is dropped, and every component that exists is found regardless of
// case.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace plat {

constexpr int defaultRecordLength = 128;

// The host path a DOS file name stands for.
std::filesystem::path hostPath(std::string_view dosName);

// The name of the lock file that every save in a folder holds while it reads and replaces a file.
inline constexpr const char* lockFileName = "kret.lck";

class Files;

// What a name stands for, looked at without opening it: nothing is created or removed.
enum class FileKind { missing, regular, other };
struct FileLook {
  FileKind kind = FileKind::missing;
  int64_t size = 0;  // of a regular file
};

// The lock of one folder, held from its making to the end of its owner's scope (see
// Files::lockFolderOf).
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { release(); }
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  friend class Files;
  FolderLock(Files& files, std::string folder) : files_(&files), folder_(std::move(folder)) {}
  void release() noexcept;
  Files* files_ = nullptr;
  std::string folder_;
};

// A channel owned by a scope: opened by one of the Files::channelFor... services and closed when
// its owner's scope ends, however it ends. A helper that fails thus closes the channel it opened
// and no other one; a channel closed meanwhile (close all) or opened again by someone else is
// left alone.
class Channel {
 public:
  Channel() = default;
  ~Channel() { close(); }
  Channel(Channel&& other) noexcept;
  Channel& operator=(Channel&& other) noexcept;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  int number() const { return number_; }
  void close() noexcept;

 private:
  friend class Files;
  Channel(Files& files, int number, uint64_t serial)
      : files_(&files), number_(number), serial_(serial) {}
  Files* files_ = nullptr;
  int number_ = 0;
  uint64_t serial_ = 0;
};

class Files {
 public:
  Files() = default;
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;
  ~Files();

  void openForRecords(std::string_view name, int channel, int recordLength = defaultRecordLength);
  void openForReading(std::string_view name, int channel, int64_t maxBytes = INT64_MAX);
  // The same, owned by the caller's scope.
  [[nodiscard]] Channel channelForRecords(std::string_view name, int channel,
                                          int recordLength = defaultRecordLength);
  // Reading refuses a file larger than `maxBytes` before anything is read.
  [[nodiscard]] Channel channelForReading(std::string_view name, int channel,
                                          int64_t maxBytes = INT64_MAX);

  // Record n (from 1). Reading past the end gives the bytes that are there (possibly none).
  std::string readRecord(int channel, int64_t record);

  // The whole file at once, without a channel (as the PC loads a picture file straight into
  // memory): a missing file is an error.
  // A file larger than `maxBytes` is refused with a file error before it is read.
  std::string loadFile(std::string_view name, size_t maxBytes);

  int64_t length(int channel);
  bool endOfFile(int channel);
  std::string readCharacters(int count, int channel);
  std::string readLine(int channel);  // without its CR LF / LF

  // Looks at a file without opening it. A dangling link is missing; a name that cannot be looked
  // up (a folder that may not be searched, a loop of links, a name too long) is a file error.
  FileLook look(std::string_view name);

  // Saves, by every program in a folder, take its lock (the file kret.lck there, locked with
  // flock), so that each save reads the file as it is now and replaces it before the next one
  // begins. A scope may take the lock of a folder it already holds.
  [[nodiscard]] FolderLock lockFolderOf(std::string_view name);
  // The whole content of a file that a save replaces ("" when it is missing); a file of more than
  // `maxBytes` is refused with a file error before it is read. A link is followed only when it
  // belongs to the user or to root: a link that another user put in a shared folder is a file
  // error, so that no save reads or writes where it points.
  std::string readForSave(std::string_view name, size_t maxBytes);
  // Makes `bytes` the content of the file in one step: written to a temporary file made new in
  // the same folder (under a name nobody can foresee, never through a link), which is flushed to
  // the disk and takes the file's place; it gets the mode and, where the user may give it, the
  // group of the file it replaces. A file that is a link (of the user's own) is replaced where the
  // link points, so the link stays. When the writing fails (a full or read-only disk) the
  // temporary file is removed and the file stays as it was.
  void saveWhole(std::string_view name, std::string_view bytes);

  // A search path given as a host folder: names that begin with it take it as it stands (a "\"
  // in it is a character of a folder's name), the rest of the name as a DOS name.
  void setHostFolder(std::string folder) { hostFolder_ = std::move(folder); }
  std::filesystem::path hostPathOf(std::string_view name) const;

  void remove(std::string_view name);
  void rename(std::string_view from, std::string_view to);
  // Puts the file `from` in the place of `to` in one step, whether or not `to` exists: `from` is
  // on the disk first, so after a crash either the old or the new file is there, never a part.
  void replace(std::string_view from, std::string_view to);
  void close(int channel);
  void closeAll();
  bool isOpen(int channel) const { return open_.count(channel) != 0; }
  size_t openCount() const { return open_.size(); }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  struct OpenFile {
    std::unique_ptr<std::FILE, Closer> file;
    std::string name;
    int recordLength = 0;  // 0: sequential
    uint64_t serial = 0;   // which opening this is
  };
  friend class Channel;
  friend class FolderLock;
  struct HeldLock {
    int fd = -1;
    int depth = 0;
  };
  void unlockFolder(const std::string& folder) noexcept;
  bool holdsLockOf(const std::filesystem::path& folder) const;
  Channel owned(int channel) { return Channel(*this, channel, open_.at(channel).serial); }
  void closeOpening(int channel, uint64_t serial) noexcept;
  OpenFile& channel(const char* service, int channel);
  bool isOpenFile(const std::filesystem::path& path) const;
  void openOn(const char* service, int channel, std::string_view name, const char* fopenMode,
              int recordLength, bool mustExist, int64_t maxBytes = INT64_MAX);

  std::map<int, OpenFile> open_;
  std::map<std::string, HeldLock> locks_;
  std::string hostFolder_;
  uint64_t openings_ = 0;
};

}  // namespace plat
