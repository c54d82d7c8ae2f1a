// SPDX-License-Identifier: GPL-3.0-or-later
#include "files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "errors.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  }
  return true;
}

// The entry of `dir` whose name equals `name` regardless of case; `name` itself if none does.
std::string findEntry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(dir / name, ec)) return name;
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    // The name straight from the entry's path, without making a path of it (a large folder has
    // thousands of entries).
    const std::string& full = it->path().native();
    const std::string_view entry = std::string_view(full).substr(full.rfind('/') + 1);
    if (sameIgnoringCase(entry, name)) return std::string(entry);
  }
  return name;
}

[[noreturn]] void fail(const char* service, const std::string& reason) {
  throw ServiceError(service, reason);
}

std::string systemReason(const std::string& name) {
  return std::string(std::strerror(errno)) + " (" + name + ")";
}

}  // namespace

namespace {

// The components of a DOS name after `result`, each found regardless of case.
fs::path appendDosName(fs::path result, const std::string& name, size_t pos) {
  while (pos <= name.size()) {
    size_t end = name.find_first_of("\\/", pos);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(pos, end - pos);
    if (part == "..") {
      result /= "..";
    } else if (!part.empty() && part != ".") {
      result /= findEntry(result, part);
    }
    pos = end + 1;
  }
  return result.empty() ? fs::path(".") : result;
}

}  // namespace

// Fidelity: on Linux --path DIR names the data folder as it stands; DOS paths given with "/P="
// are mapped to host paths, every existing component found regardless of case.
fs::path hostPath(std::string_view dosName) {
  std::string name(dosName);
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(uint8_t(name[0]))) name.erase(0, 2);
  fs::path result;
  size_t pos = 0;
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
    result = "/";
    pos = 1;
  }
  return appendDosName(result, name, pos);
}

fs::path Files::hostPathOf(std::string_view name) const {
  if (!hostFolder_.empty() && name.substr(0, hostFolder_.size()) == hostFolder_)
    return appendDosName(fs::path(hostFolder_), std::string(name.substr(hostFolder_.size())), 0);
  return hostPath(name);
}

Files::~Files() = default;

void Files::openOn(const char* service, int ch, std::string_view name, const char* mode,
                   int recordLength, bool mustExist, int64_t maxBytes) {
  if (ch < 1 || ch > 255) fail(service, "bad file number");
  if (open_.count(ch)) fail(service, "file already open");
  fs::path path = hostPathOf(name);
  std::error_code ec;
  if (fs::is_directory(path, ec))
    fail(service, "path/file access error (" + std::string(name) + ")");
  if (mustExist && !fs::exists(path, ec))
    fail(service, "file not found (" + std::string(name) + ")");
  // Fidelity: only a disk file is read or opened for records.
  // Only a disk file is read, or opened for records: a device or a pipe in its place would give
  // bytes without end (/dev/zero, /dev/full) or none at all, and the program would wait for
  // them; opening a pipe or a socket waits for the other end.
  const fs::file_status status = fs::status(path, ec);
  const bool present = !ec && fs::exists(status);
  const bool disk = fs::is_regular_file(status);
  if (present && !disk) fail(service, "path/file access error (" + std::string(name) + ")");
  // Fidelity: each reader refuses a file far larger than its format holds: here, unread.
  if (present && disk && recordLength == 0 && int64_t(fs::file_size(path, ec)) > maxBytes)
    fail(service, "file too large (" + std::string(name) + ")");
  std::FILE* f = nullptr;
  if (recordLength > 0) {
    f = std::fopen(path.c_str(), "r+b");
    if (!f && errno == ENOENT) {
      // Made new, never through a link: a dangling link here is refused rather than followed.
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST)
        fail(service, "path/file access error (" + std::string(name) + ")");
      if (fd >= 0 && !(f = ::fdopen(fd, "w+b"))) ::close(fd);
    }
  } else {
    f = std::fopen(path.c_str(), mode);
  }
  if (!f) fail(service, systemReason(std::string(name)));
  OpenFile file;
  file.file.reset(f);
  file.name = std::string(name);
  file.recordLength = recordLength;
  file.serial = ++openings_;
  open_.emplace(ch, std::move(file));
}

Channel Files::channelForRecords(std::string_view name, int ch, int recordLength) {
  openForRecords(name, ch, recordLength);
  return owned(ch);
}

Channel Files::channelForReading(std::string_view name, int ch, int64_t maxBytes) {
  openForReading(name, ch, maxBytes);
  return owned(ch);
}

void Files::closeOpening(int ch, uint64_t serial) noexcept {
  auto it = open_.find(ch);
  if (it != open_.end() && it->second.serial == serial) open_.erase(it);
}

Channel::Channel(Channel&& other) noexcept
    : files_(std::exchange(other.files_, nullptr)),
      number_(other.number_),
      serial_(other.serial_) {}

Channel& Channel::operator=(Channel&& other) noexcept {
  if (this != &other) {
    close();
    files_ = std::exchange(other.files_, nullptr);
    number_ = other.number_;
    serial_ = other.serial_;
  }
  return *this;
}

void Channel::close() noexcept {
  if (files_) files_->closeOpening(number_, serial_);
  files_ = nullptr;
}

void Files::openForRecords(std::string_view name, int ch, int recordLength) {
  if (recordLength < 1 || recordLength > 32767) fail("open for records", "bad record length");
  openOn("open for records", ch, name, "r+b", recordLength, false);
}

void Files::openForReading(std::string_view name, int ch, int64_t maxBytes) {
  openOn("open for reading", ch, name, "rb", 0, true, maxBytes);
}

Files::OpenFile& Files::channel(const char* service, int ch) {
  auto it = open_.find(ch);
  if (it == open_.end()) fail(service, "bad file number");
  return it->second;
}

std::string Files::readRecord(int ch, int64_t record) {
  OpenFile& f = channel("read record", ch);
  if (f.recordLength == 0) fail("read record", "bad file mode");
  if (record < 1 || record > 16777215) fail("read record", "bad record number");
  std::string data(size_t(f.recordLength), '\0');
  if (std::fseek(f.file.get(), long((record - 1) * f.recordLength), SEEK_SET) != 0) {
    fail("read record", systemReason(f.name));
  }
  size_t got = std::fread(data.data(), 1, data.size(), f.file.get());
  if (std::ferror(f.file.get())) fail("read record", systemReason(f.name));
  data.resize(got);
  return data;
}

namespace {

// Reads what an open file holds, refusing more than `maxBytes`: a file that grows while it is
// read is refused too.
std::string readAtMost(int fd, size_t maxBytes, const char* service, const std::string& name) {
  std::string data;
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(service, systemReason(name));
    if (got == 0) return data;
    if (data.size() + size_t(got) > maxBytes) fail(service, "file too large (" + name + ")");
    data.append(block, size_t(got));
  }
}

// Reads an open disk file whole; a device or a pipe would give bytes without end, or none, and a
// file over `maxBytes` is refused before it is read. (Fidelity: only a disk file is read or
// opened for records; each reader refuses a file far larger than its format holds.)
std::string readDiskFile(int fd, size_t maxBytes, const char* service, const std::string& name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    fail(service, "path/file access error (" + name + ")");
  if (uint64_t(st.st_size) > maxBytes) fail(service, "file too large (" + name + ")");
  return readAtMost(fd, maxBytes, service, name);
}

struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f) : fd(f) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

}  // namespace

std::string Files::loadFile(std::string_view name, size_t maxBytes) {
  const char* service = "load file";
  const std::string shown(name);
  const fs::path path = hostPathOf(name);
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.fd < 0 && (errno == ENOENT || errno == ENOTDIR))
    fail(service, "file not found (" + shown + ")");
  if (file.fd < 0) fail(service, systemReason(shown));
  return readDiskFile(file.fd, maxBytes, service, shown);
}

int64_t Files::length(int ch) {
  OpenFile& f = channel("length", ch);
  std::FILE* file = f.file.get();
  std::fflush(file);
  long pos = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fseek(file, pos, SEEK_SET);
  return size;
}

bool Files::endOfFile(int ch) {
  OpenFile& f = channel("end of file", ch);
  std::FILE* file = f.file.get();
  // Fidelity: a character 26 (Ctrl-Z) in a file.
  // The end is where nothing more can be read; a character 26 is a byte like any other.
  int c = std::fgetc(file);
  if (c == EOF) return true;
  std::ungetc(c, file);
  return false;
}

std::string Files::readCharacters(int count, int ch) {
  OpenFile& f = channel("read characters", ch);
  if (count < 0 || count > 32767) fail("read characters", "illegal function call");
  std::string data(size_t(count), '\0');
  size_t got = std::fread(data.data(), 1, data.size(), f.file.get());
  if (got < data.size()) fail("read characters", "input past end of file (" + f.name + ")");
  return data;
}

std::string Files::readLine(int ch) {
  OpenFile& f = channel("read line", ch);
  std::FILE* file = f.file.get();
  std::string line;
  int c = std::fgetc(file);
  if (c == EOF) fail("read line", "input past end of file (" + f.name + ")");
  for (; c != EOF; c = std::fgetc(file)) {
    if (c == '\n') break;
    if (c == '\r') {
      int next = std::fgetc(file);
      if (next != '\n' && next != EOF) std::ungetc(next, file);
      break;
    }
    line += char(c);
  }
  return line;
}

bool Files::isOpenFile(const fs::path& path) const {
  std::error_code ec;
  for (const auto& [ch, file] : open_) {
    if (fs::equivalent(hostPathOf(file.name), path, ec)) return true;
  }
  return false;
}

void Files::remove(std::string_view name) {
  fs::path path = hostPathOf(name);
  if (isOpenFile(path)) fail("delete", "file already open (" + std::string(name) + ")");
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) fail("delete", "file not found (" + std::string(name) + ")");
  if (!fs::remove(path, ec)) fail("delete", ec.message() + " (" + std::string(name) + ")");
}

void Files::rename(std::string_view from, std::string_view to) {
  fs::path a = hostPathOf(from), b = hostPathOf(to);
  if (isOpenFile(a)) fail("rename", "file already open (" + std::string(from) + ")");
  std::error_code ec;
  if (!fs::exists(a, ec)) fail("rename", "file not found (" + std::string(from) + ")");
  if (fs::exists(b, ec)) fail("rename", "file already exists (" + std::string(to) + ")");
  fs::rename(a, b, ec);
  if (ec) fail("rename", ec.message() + " (" + std::string(from) + ")");
}

namespace {

// Makes what was written to `path` durable. A folder that cannot be opened for this (some file
// systems refuse) is left as it is: the rename itself is still one step.
bool syncToDisk(const fs::path& path, bool folder) {
  const int fd = ::open(path.c_str(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
  if (fd < 0) return folder;
  const bool synced = ::fsync(fd) == 0 || folder;
  ::close(fd);
  return synced;
}

}  // namespace

void Files::replace(std::string_view from, std::string_view to) {
  fs::path a = hostPathOf(from), b = hostPathOf(to);
  if (isOpenFile(a)) fail("replace", "file already open (" + std::string(from) + ")");
  if (isOpenFile(b)) fail("replace", "file already open (" + std::string(to) + ")");
  std::error_code ec;
  if (!fs::is_regular_file(a, ec)) fail("replace", "file not found (" + std::string(from) + ")");
  if (fs::is_directory(b, ec)) fail("replace", "path/file access error (" + std::string(to) + ")");
  if (!syncToDisk(a, false)) fail("replace", systemReason(std::string(from)));
  fs::rename(a, b, ec);
  if (ec) fail("replace", ec.message() + " (" + std::string(from) + ")");
  const fs::path folder = b.parent_path();
  syncToDisk(folder.empty() ? fs::path(".") : folder, true);
}

// Fidelity: no file is made or removed to find out whether one exists.
FileLook Files::look(std::string_view name) {
  const fs::path path = hostPathOf(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    fail("look", systemReason(std::string(name)));
  }
  if (!S_ISREG(st.st_mode)) return {FileKind::other, 0};
  return {FileKind::regular, int64_t(st.st_size)};
}

namespace {

// Fidelity: a data file that is a link is replaced where the link points.
// Where a save of `path` reads and writes: the path itself, or where its links lead. A link is
// followed only when it belongs to the user or to root; one that another user made (in a folder
// others may write) is refused, so that no save reads or writes a file it leads to.
fs::path savedPath(fs::path path, const std::string& name) {
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      fail("save", systemReason(name));
    }
    if (!S_ISLNK(st.st_mode)) return path;
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
      fail("save", "path/file access error: a link of another user (" + name + ")");
    if (links == 40) fail("save", "too many levels of links (" + name + ")");
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) fail("save", ec.message() + " (" + name + ")");
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
}

// Fidelity: the temporary file of a save is made new (O_EXCL, so never through a link) under a
// name nobody can foresee: "." + the file's name + this + six random characters.
constexpr const char* temporaryMark = ".saving-";

fs::path folderOf(const fs::path& path) {
  const fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

std::string folderKey(const fs::path& folder) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(folder, ec);
  return (ec ? folder : absolute).lexically_normal().string();
}

// Temporary files that a save killed before its end left behind: only a save that holds the
// folder's lock writes one, so while the lock is held, every one there is a leftover.
void removeLeftovers(const fs::path& folder, const std::string& base) {
  const std::string lead = "." + base + temporaryMark;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() == lead.size() + 6 && entry.compare(0, lead.size(), lead) == 0)
      ::unlink(it->path().c_str());
  }
}

}  // namespace

FolderLock::FolderLock(FolderLock&& other) noexcept
    : files_(std::exchange(other.files_, nullptr)), folder_(std::move(other.folder_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    release();
    files_ = std::exchange(other.files_, nullptr);
    folder_ = std::move(other.folder_);
  }
  return *this;
}

void FolderLock::release() noexcept {
  if (files_) files_->unlockFolder(folder_);
  files_ = nullptr;
}

FolderLock Files::lockFolderOf(std::string_view name) {
  const std::string key = folderKey(folderOf(hostPathOf(name)));
  auto held = locks_.find(key);
  if (held != locks_.end()) {
    ++held->second.depth;
    return FolderLock(*this, key);
  }
  // Fidelity: two copies of the game: every save takes the folder's lock (flock on the empty
  // file kret.lck, which stays in the folder).
  const std::string lockPath = (fs::path(key) / lockFileName).string();
  const std::string shown = std::string(name) + ": " + lockFileName;
  // Never through a link (Fidelity: a data file that is a link). Read access is enough for
  // flock: a lock file this program makes is readable by everyone who may use the folder (it is
  // empty), so that the other users of a shared folder can take it too, whatever the maker's umask.
  int fd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0444);
  if (fd >= 0) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, (0666 & ~mask) | 0444);
  } else if (errno == EEXIST) {
    fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(lockPath.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) fail("lock", systemReason(shown));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail("lock", "path/file access error (" + shown + ")");
  }
  int locked;
  while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    const std::string reason = systemReason(shown);
    ::close(fd);
    fail("lock", reason);
  }
  locks_[key] = {fd, 1};
  return FolderLock(*this, key);
}

void Files::unlockFolder(const std::string& folder) noexcept {
  auto held = locks_.find(folder);
  if (held == locks_.end() || --held->second.depth > 0) return;
  ::close(held->second.fd);  // which ends the lock
  locks_.erase(held);
}

bool Files::holdsLockOf(const fs::path& folder) const {
  return locks_.count(folderKey(folder)) != 0;
}

std::string Files::readForSave(std::string_view name, size_t maxBytes) {
  const char* service = "read";
  const std::string shown(name);
  const fs::path path = savedPath(hostPathOf(name), shown);
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (file.fd < 0 && errno == ENOENT) return {};
  if (file.fd < 0) fail(service, systemReason(shown));
  return readDiskFile(file.fd, maxBytes, service, shown);
}

// Fidelity: saves never leave a file half written.
void Files::saveWhole(std::string_view name, std::string_view bytes) {
  const char* service = "save";
  const std::string shown(name);
  const fs::path path = savedPath(hostPathOf(name), shown);
  if (isOpenFile(path)) fail(service, "file already open (" + shown + ")");
  struct stat old {};
  const bool replacing = ::stat(path.c_str(), &old) == 0;
  if (!replacing && errno != ENOENT) fail(service, systemReason(shown));
  if (replacing && !S_ISREG(old.st_mode)) fail(service, "path/file access error (" + shown + ")");
  const fs::path folder = folderOf(path);
  const std::string base = path.filename().string();
  // Fidelity: the temporary file of a save: made new under a name nobody can foresee, and a
  // leftover of a save killed before its end is removed by the next save of that file.
  if (holdsLockOf(folder)) removeLeftovers(folder, base);

  // mkstemp makes the file with O_EXCL: it never opens an existing name, a link included.
  std::string temporary = (folder / ("." + base + temporaryMark + "XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) fail(service, systemReason(shown));
  bool written = true;
  for (size_t at = 0; written && at < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (put < 0 && errno == EINTR) continue;
    written = put > 0;
    if (written) at += size_t(put);
  }
  int reason = written ? 0 : errno;
  if (written) {
    // Fidelity: the temporary file of a save: the mode and group of the old file.
    if (replacing) {
      if (::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Not a group of the user's: the file gets the user's own.
      }
      ::fchmod(fd, old.st_mode & 0777);
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, 0666 & ~mask);
    }
    written = ::fsync(fd) == 0;
    if (!written) reason = errno;
  }
  if (::close(fd) != 0 && written) {
    written = false;
    reason = errno;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    reason = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    errno = reason ? reason : EIO;
    fail(service, systemReason(shown));
  }
  syncToDisk(folder, true);
}

void Files::close(int ch) {
  open_.erase(ch);
}

void Files::closeAll() {
  open_.clear();
}

}  // namespace plat
