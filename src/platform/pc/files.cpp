// SPDX-License-Identifier: GPL-3.0-or-later
#include "files.h"

#include <fcntl.h>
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

fs::path hostPath(std::string_view dosName) {
  std::string name(dosName);
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(uint8_t(name[0]))) name.erase(0, 2);
  fs::path result;
  size_t pos = 0;
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
    result = "/";
    pos = 1;
  }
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

Files::~Files() = default;

void Files::openOn(const char* service, int ch, std::string_view name, const char* mode,
                   int recordLength, bool writable, bool mustExist) {
  if (ch < 1 || ch > 255) fail(service, "bad file number");
  if (open_.count(ch)) fail(service, "file already open");
  fs::path path = hostPath(name);
  std::error_code ec;
  if (fs::is_directory(path, ec))
    fail(service, "path/file access error (" + std::string(name) + ")");
  if (mustExist && !fs::exists(path, ec))
    fail(service, "file not found (" + std::string(name) + ")");
  // Only a disk file is read, or opened for records: a device or a pipe in its place would give
  // bytes without end (/dev/zero, /dev/full) or none at all, and the program would wait for
  // them. Writing may go to a character device (/dev/null, or /dev/full: a full disk); a pipe
  // or a socket is never opened, since opening one waits for the other end.
  const fs::file_status status = fs::status(path, ec);
  const bool present = !ec && fs::exists(status);
  const bool disk = fs::is_regular_file(status);
  const bool characterDevice = fs::is_character_file(status);
  if (present && !disk && (!writable || recordLength > 0 || !characterDevice))
    fail(service, "path/file access error (" + std::string(name) + ")");
  std::FILE* f = nullptr;
  if (recordLength > 0) {
    f = std::fopen(path.c_str(), "r+b");
    if (!f && !fs::exists(path, ec)) f = std::fopen(path.c_str(), "w+b");
  } else {
    f = std::fopen(path.c_str(), mode);
  }
  if (!f) fail(service, systemReason(std::string(name)));
  OpenFile file;
  file.file.reset(f);
  file.name = std::string(name);
  file.recordLength = recordLength;
  file.writable = writable;
  file.serial = ++openings_;
  open_.emplace(ch, std::move(file));
}

Channel Files::channelForRecords(std::string_view name, int ch, int recordLength) {
  openForRecords(name, ch, recordLength);
  return owned(ch);
}

Channel Files::channelForReading(std::string_view name, int ch) {
  openForReading(name, ch);
  return owned(ch);
}

Channel Files::channelForWriting(std::string_view name, int ch) {
  openForWriting(name, ch);
  return owned(ch);
}

Channel Files::channelForAppending(std::string_view name, int ch) {
  openForAppending(name, ch);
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
  openOn("open for records", ch, name, "r+b", recordLength, true, false);
}

void Files::openForReading(std::string_view name, int ch) {
  openOn("open for reading", ch, name, "rb", 0, false, true);
}

void Files::openForWriting(std::string_view name, int ch) {
  openOn("open for writing", ch, name, "wb", 0, true, false);
}

void Files::openForAppending(std::string_view name, int ch) {
  openOn("open for appending", ch, name, "ab", 0, true, false);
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

void Files::writeRecord(int ch, int64_t record, std::string_view data) {
  OpenFile& f = channel("write record", ch);
  if (f.recordLength == 0) fail("write record", "bad file mode");
  if (record < 1 || record > 16777215) fail("write record", "bad record number");
  if (data.size() > size_t(f.recordLength)) fail("write record", "field overflow");
  std::string buffer(data);
  buffer.resize(size_t(f.recordLength), ' ');
  std::FILE* file = f.file.get();
  // Records beyond the end are reached through zero-filled gaps, as the disk gives them.
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  long at = long((record - 1) * f.recordLength);
  if (at > size) {
    std::string gap(size_t(at - size), '\0');
    if (std::fwrite(gap.data(), 1, gap.size(), file) != gap.size())
      fail("write record", systemReason(f.name));
  }
  if (std::fseek(file, at, SEEK_SET) != 0 ||
      std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size() ||
      std::fflush(file) != 0) {
    fail("write record", systemReason(f.name));
  }
}

std::string Files::loadFile(std::string_view name) {
  const char* service = "load file";
  const fs::path path = hostPath(name);
  std::error_code ec;
  if (fs::is_directory(path, ec))
    fail(service, "path/file access error (" + std::string(name) + ")");
  if (!fs::exists(path, ec)) fail(service, "file not found (" + std::string(name) + ")");
  std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
  if (!file) fail(service, systemReason(std::string(name)));
  std::string data;
  char block[4096];
  for (size_t got; (got = std::fread(block, 1, sizeof block, file.get())) > 0;)
    data.append(block, got);
  if (std::ferror(file.get())) fail(service, systemReason(std::string(name)));
  return data;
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

void Files::writeText(int ch, std::string_view text, bool lineEnd) {
  OpenFile& f = channel("write text", ch);
  if (!f.writable || f.recordLength != 0) fail("write text", "bad file mode");
  std::string out(text);
  if (lineEnd) out += "\r\n";
  if (std::fwrite(out.data(), 1, out.size(), f.file.get()) != out.size() ||
      std::fflush(f.file.get()) != 0) {
    fail("write text", systemReason(f.name));
  }
}

bool Files::isOpenFile(const fs::path& path) const {
  std::error_code ec;
  for (const auto& [ch, file] : open_) {
    if (fs::equivalent(hostPath(file.name), path, ec)) return true;
  }
  return false;
}

void Files::remove(std::string_view name) {
  fs::path path = hostPath(name);
  if (isOpenFile(path)) fail("delete", "file already open (" + std::string(name) + ")");
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) fail("delete", "file not found (" + std::string(name) + ")");
  if (!fs::remove(path, ec)) fail("delete", ec.message() + " (" + std::string(name) + ")");
}

void Files::rename(std::string_view from, std::string_view to) {
  fs::path a = hostPath(from), b = hostPath(to);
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
  fs::path a = hostPath(from), b = hostPath(to);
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

void Files::close(int ch) {
  open_.erase(ch);
}

void Files::closeAll() {
  open_.clear();
}

}  // namespace plat
