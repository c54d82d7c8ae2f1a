// SPDX-License-Identifier: GPL-3.0-or-later
// Image files, tile sets, set counting and the field file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "image_file.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/pc/machine.h"
#include "shared/field.h"
#include "shared/field_record.h"
#include "shared/image.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Fixture : ::testing::Test {
  testsupport::TempDir folder;
  const fs::path& dir = folder.path();
  std::string searchPath = folder.searchPath();
  plat::Machine m{plat::makeHeadlessBackend()};
  Fixture() { m.screen.setScreenMode(plat::ScreenMode::Graphics); }
  void write(const std::string& name, const std::string& data) { folder.write(name, data); }
  template <class F>
  static std::string image(int w, int h, F f, size_t padTo = 0) {
    return testsupport::imageFile(w, h, f, padTo);
  }
};

std::string record(std::initializer_list<std::pair<int, std::string>> rows) {
  std::string r(483, '!');
  for (auto& [row, text] : rows) r.replace(size_t(21 * (row - 1)), text.size(), text);
  return r;
}

}  // namespace

TEST_F(Fixture, CountFieldsRoundsTheLength) {
  EXPECT_EQ(shared::countFields(m.files, searchPath), 0);  // a missing file reads as empty
  write("krettot.fld", std::string(483 * 7 + 241, '!'));
  EXPECT_EQ(shared::countFields(m.files, searchPath), 7);
  write("krettot.fld", std::string(483 * 7 + 242, '!'));
  EXPECT_EQ(shared::countFields(m.files, searchPath), 8);
  EXPECT_EQ(m.files.openCount(), 0u);
}

TEST_F(Fixture, LoadFieldFillsTheGridAndDraws) {
  shared::TileSet tiles;
  shared::BlockBuffer digits(shared::digitBufferSize);
  write("set1.img", image(140, 20, [](int x, int) { return x / 20 + 1; }));
  write("cijfers.img", image(
                           16, 17, [](int, int) { return 15; }, 2804));
  shared::loadTileSet(m, searchPath, 1, tiles, digits);
  EXPECT_EQ(m.screen.readPoint(5, 5), 0);
  EXPECT_EQ(m.screen.displayedColour(7), (plat::Rgb{170, 170, 170}));

  std::string first = record({{1, "11111"}, {2, "14231"}, {3, "10041"}, {4, "1x0!1"}});
  std::string second = record({{4, "1y201"}});
  write("krettot.fld", first + second);
  shared::FieldState field;
  shared::loadField(m, searchPath, 1, tiles, field);
  EXPECT_EQ(field.objectCount, 1);
  // Two "4" cells: both floor, the start is the later one.
  EXPECT_EQ(field.grid[2][2], shared::floorCell);
  EXPECT_EQ(field.grid[4][3], shared::floorCell);
  EXPECT_EQ(field.startX, shared::cellX(4));
  EXPECT_EQ(field.startY, shared::cellY(3));
  EXPECT_EQ(field.grid[3][2], shared::objectCell);
  EXPECT_EQ(field.grid[4][2], shared::destinationCell);
  EXPECT_EQ(field.grid[4][4], shared::wallCell);  // "!" is never entered
  // The You tile (attribute 2) at (2, 2), the object tile (4) at (3, 2), black outside.
  EXPECT_EQ(m.screen.readPoint(shared::cellX(2) + 5, shared::cellY(2) + 5), 2);
  EXPECT_EQ(m.screen.readPoint(shared::cellX(3) + 5, shared::cellY(2) + 5), 4);
  EXPECT_EQ(m.screen.readPoint(shared::cellX(4) + 5, shared::cellY(4) + 5), 0);

  // An unknown character keeps the cell code and the picture of the previous load.
  field.grid[2][4] = shared::objectCell;
  shared::loadField(m, searchPath, 2, tiles, field);
  EXPECT_EQ(field.grid[2][4], shared::objectCell);
  EXPECT_EQ(field.startX, shared::cellX(4));  // no "4": the start stays
  EXPECT_EQ(field.objectCount, 1);
  // A record beyond the end reads as all outside.
  shared::loadField(m, searchPath, 9, tiles, field);
  EXPECT_EQ(field.objectCount, 0);
  EXPECT_EQ(field.grid[3][4], shared::wallCell);
  EXPECT_EQ(m.files.openCount(), 0u);
}

// Counting looks at the names only: no file is made to find the gap, and none removed (a dangling
// link at the gap stays dangling, with nothing made where it points).
TEST_F(Fixture, CountSetsStopsAtTheFirstGapAndCreatesOrRemovesNothing) {
  write("set1.img", "x");
  write("set2.img", "x");
  write("set4.img", "x");
  EXPECT_EQ(shared::countSets(m.files, searchPath), 2);
  EXPECT_FALSE(fs::exists(dir / "set3.img"));
  write("set3.img", "");
  EXPECT_EQ(shared::countSets(m.files, searchPath), 2);
  EXPECT_TRUE(fs::exists(dir / "set3.img"));
  fs::remove(dir / "set3.img");
  fs::create_symlink(dir / "elsewhere.img", dir / "set3.img");
  EXPECT_EQ(shared::countSets(m.files, searchPath), 2);
  EXPECT_FALSE(fs::exists(dir / "elsewhere.img"));
  fs::remove(dir / "set3.img");
  EXPECT_TRUE(fs::exists(dir / "set4.img"));
  // It closes only the files it opened; a picture loads whatever channels are open.
  write("other.dat", "x");
  const plat::Channel other = m.files.channelForReading(searchPath + "other.dat", 3);
  EXPECT_EQ(shared::countSets(m.files, searchPath), 2);
  EXPECT_TRUE(m.files.isOpen(3));
  shared::BlockBuffer logo(shared::logoBufferSize);
  write("small.img", image(20, 20, [](int x, int) { return x % 16; }));
  shared::loadImageFile(m.files, searchPath + "small.img", logo);
  EXPECT_EQ(logo.bytes()[0], 20);
  EXPECT_EQ(m.files.openCount(), 1u);
}

TEST_F(Fixture, ImagesTooBigForTheirBufferAreRefused) {
  shared::BlockBuffer logo(shared::logoBufferSize);
  write("big.img", image(200, 60, [](int, int) { return 1; }));  // 6,004 bytes
  EXPECT_THROW(shared::loadImageFile(m.files, searchPath + "big.img", logo), plat::ServiceError);
  write("short.img", image(20, 20, [](int, int) { return 1; }).substr(0, 100));
  EXPECT_THROW(shared::loadImageFile(m.files, searchPath + "short.img", logo), plat::ServiceError);
  EXPECT_THROW(shared::loadImageFile(m.files, searchPath + "none.img", logo), plat::ServiceError);
  EXPECT_EQ(m.files.openCount(), 0u);
}

TEST(FieldRecord, SplitAndJoinKeepEveryCharacterAndShortRecordsEndOutside) {
  std::string full = record({{1, "1x201"}, {23, "13041"}});
  full[shared::recordIndex(21, 12)] = '?';
  const shared::RecordCells cells = shared::splitRecord(full);
  EXPECT_EQ(cells[0][1], 'x');
  EXPECT_EQ(cells[11][20], '?');
  EXPECT_EQ(cells[22][3], shared::youChar);
  EXPECT_EQ(shared::joinRecord(cells), full);

  const shared::RecordCells shortOne = shared::splitRecord("0123");
  EXPECT_EQ(shared::joinRecord(shortOne), "0123" + std::string(479, shared::outsideChar));
  shared::FieldState field;
  field.grid[5][1] = shared::objectCell;
  shared::decodeRecord("0123", field);
  EXPECT_EQ(field.objectCount, 1);
  EXPECT_EQ(field.grid[3][1], shared::objectCell);
  EXPECT_EQ(field.grid[5][1], shared::wallCell);  // beyond the end: outside
}
