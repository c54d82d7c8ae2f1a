// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/score_files.h"

#include "platform/pc/errors.h"

namespace game {

std::string readRecordFile(plat::Files& files, const std::string& path, int recordLength) {
  const plat::Channel channel = files.channelForRecords(path, scoreChannel, recordLength);
  const int64_t length = files.length(scoreChannel);
  std::string bytes;
  for (int64_t record = 1; int64_t(bytes.size()) < length; ++record) {
    const std::string data = files.readRecord(scoreChannel, record);
    if (data.empty()) break;
    bytes += data;
  }
  return bytes;
}

std::string temporaryName(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
    return path + ".new";
  return path.substr(0, dot) + ".new";
}

void saveFileSafely(plat::Files& files, const std::string& path, std::string_view bytes) {
  const std::string temporary = temporaryName(path);
  try {
    {
      const plat::Channel channel = files.channelForWriting(temporary, scoreChannel);
      files.writeText(scoreChannel, bytes, false);
    }
    files.replace(temporary, path);
  } catch (const plat::ServiceError&) {
    try {
      files.remove(temporary);
    } catch (const plat::ServiceError&) {
      // It was never created.
    }
    throw;
  }
}

}  // namespace game
