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

namespace plat {

constexpr int defaultRecordLength = 128;

// The host path a DOS file name stands for.
std::filesystem::path hostPath(std::string_view dosName);

class Files;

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
  void openForReading(std::string_view name, int channel);
  void openForWriting(std::string_view name, int channel);
  void openForAppending(std::string_view name, int channel);
  // The same, owned by the caller's scope.
  [[nodiscard]] Channel channelForRecords(std::string_view name, int channel,
                                          int recordLength = defaultRecordLength);
  [[nodiscard]] Channel channelForReading(std::string_view name, int channel);
  [[nodiscard]] Channel channelForWriting(std::string_view name, int channel);
  [[nodiscard]] Channel channelForAppending(std::string_view name, int channel);

  // Record n (from 1). Reading past the end gives the bytes that are there (possibly none).
  std::string readRecord(int channel, int64_t record);
  // Writes exactly one record; shorter data is padded with blanks.
  void writeRecord(int channel, int64_t record, std::string_view data);

  // The whole file at once, without a channel (as the PC loads a picture file straight into
  // memory): a missing file is an error.
  std::string loadFile(std::string_view name);

  int64_t length(int channel);
  bool endOfFile(int channel);
  std::string readCharacters(int count, int channel);
  std::string readLine(int channel);  // without its CR LF / LF
  void writeText(int channel, std::string_view text, bool lineEnd = true);  // line end is CR LF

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
    bool writable = false;
    uint64_t serial = 0;  // which opening this is
  };
  friend class Channel;
  Channel owned(int channel) { return Channel(*this, channel, open_.at(channel).serial); }
  void closeOpening(int channel, uint64_t serial) noexcept;
  OpenFile& channel(const char* service, int channel);
  bool isOpenFile(const std::filesystem::path& path) const;
  void openOn(const char* service, int channel, std::string_view name, const char* fopenMode,
              int recordLength, bool writable, bool mustExist);

  std::map<int, OpenFile> open_;
  uint64_t openings_ = 0;
};

}  // namespace plat
