// SPDX-License-Identifier: GPL-3.0-or-later
// Several games and editors in one folder at once, each a process of its own, saving at random:
// practice records, competition results and playerfiles, fields added, saved over and deleted.
// Afterwards every record any of them was told was saved is there (or a better one, where the
// tables keep one per place), and every file is whole. KRET_STRESS_SECONDS sets how long they
// work (a few seconds in the suite; a minute or more by hand).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor_state.h"
#include "flow/kret_state.h"
#include "platform/host/headless/headless_backend.h"
#include "platform/pc/machine.h"
#include "scores/competition.h"
#include "scores/highscores.h"
#include "scores/playerfile.h"
#include "screens.h"
#include "shared/field.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int games = 3, editors = 2, startFields = 30;

double stressSeconds() {
  const char* seconds = std::getenv("KRET_STRESS_SECONDS");
  return seconds ? std::atof(seconds) : 4;
}

// Runs `step` with `keys` waiting in the keyboard; true when it took them all (a screen asked for
// them). Keys it left are taken away.
template <class F>
bool withKeys(plat::Machine& m, const std::string& keys, F step) {
  for (char c : keys) m.keys.push(std::string(1, c));
  step();
  const bool taken = m.keys.empty();
  while (!m.keys.empty()) m.keys.pollKey();
  return taken;
}

// A field of the editor `editor`, numbered `serial`, told apart from every other by its cells.
std::string taggedField(int editor, long serial) {
  std::string cells(483, '1');
  const std::string tag = "E" + std::to_string(editor) + "-" + std::to_string(serial) + "-";
  cells.replace(0, tag.size(), tag);
  return cells;
}

// What a game was told it saved: lines of "practice FIELD MOVES TIME", "competition FIELD MOVES
// TIME" and "player FIELDNUMBER".
void playGame(const fs::path& folder, int game, double seconds, std::ofstream& log) {
  plat::Machine m(plat::makeHeadlessBackend());
  m.screen.setScreenMode(plat::ScreenMode::Graphics);
  game::KretState s;
  s.searchPath = folder.string() + "/";
  std::mt19937 random(unsigned(game * 7919 + 1));
  game::createHighscoreFiles(m, s);
  const std::string name(1, char('A' + game));
  s.playTime = 0, s.moves = 0, s.fieldNumber = 1;
  game::takePlayerfile(m, s, name);
  log << "slot " << s.playerfileNumber << std::endl;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (long serial = 1; std::chrono::steady_clock::now() < end; ++serial) {
    // Moves unique over all games, so that no two results tie.
    const int moves = int(serial * games + game);
    switch (random() % 3) {
      case 0: {
        s.competitionMode = false;
        s.fieldNumber = int(random() % 10) + 1;
        s.moves = 5000 - moves;
        s.playTime = double(random() % 100);
        if (withKeys(m, name + "\r", [&] { game::checkPracticeHighscore(m, s); }))
          log << "practice " << s.fieldNumber << " " << s.moves << " " << int(s.playTime)
              << std::endl;
        break;
      }
      case 1: {
        s.competitionMode = true;
        s.resultRecord.setName(name);
        s.resultRecord.setResult(int(random() % 15) + 1, moves, int64_t(random() % 100));
        const game::HighscoreRecord result = s.resultRecord;
        if (withKeys(m, " ", [&] { game::insertCompetitionHighscore(m, s); }))
          log << "competition " << result.field() << " " << result.moves() << " " << result.time()
              << std::endl;
        break;
      }
      default:
        s.resultRecord.setName(name);
        s.fieldNumber = int(serial);
        s.moves = moves;
        game::savePlayerfile(m, s);
        log << "player " << serial << std::endl;
        break;
    }
  }
}

// What an editor was told: "added TAG", "saved TAG" (over a field), "deleted".
void editFields(const fs::path& folder, int editor, double seconds, std::ofstream& log) {
  fs::current_path(folder);
  plat::Machine m(plat::makeHeadlessBackend());
  m.screen.setScreenMode(plat::ScreenMode::Graphics);
  editor::EditorState s;
  editor::countRecords(m, s);
  std::mt19937 random(unsigned(editor * 104729 + 3));
  int added = 0, deleted = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (long serial = 1; std::chrono::steady_clock::now() < end; ++serial) {
    const int what = int(random() % 3);
    if (what == 2 && deleted < added + 5) {
      // Field numbers 1 to 20 always name a field: no editor deletes more than 5 of the 30 it
      // did not add itself.
      const int n = int(random() % 20) + 1;
      withKeys(m, std::to_string(n) + "\r", [&] { editor::deleteField(m, s); });
      ++deleted;
      log << "deleted" << std::endl;
      continue;
    }
    const std::string field = taggedField(editor, serial);
    s.editGrid = shared::splitRecord(field);
    s.counters = {true, 1, 1};
    s.fieldLoaded = what == 1;
    if (s.fieldLoaded) s.fieldNumber = int(random() % 20) + 1;
    withKeys(m, "y", [&] { editor::saveField(m, s); });
    if (what == 1) {
      log << "saved " << field.substr(0, 12) << std::endl;
    } else {
      ++added;
      log << "added " << field.substr(0, 12) << std::endl;
    }
  }
}

std::vector<std::vector<std::string>> logLines(const fs::path& path) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    lines.push_back(w);
  }
  return lines;
}

struct Result {
  int field, moves, time;
  std::string name;
};

TEST(Stress, GamesAndEditorsInOneFolderLoseNothing) {
  testsupport::TempDir dir;
  const fs::path home = fs::current_path();
  const fs::path folder = dir / "data", logs = dir / "logs";
  fs::create_directories(folder);
  fs::create_directories(logs);
  std::string fields;
  for (int i = 0; i < startFields; ++i) fields += std::string(483, char('a' + i % 26));
  std::ofstream(folder / "krettot.fld", std::ios::binary) << fields;

  const double seconds = stressSeconds();
  std::vector<pid_t> children;
  for (int p = 0; p < games + editors; ++p) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int status = 0;
      try {
        std::ofstream log(logs / std::to_string(p));
        if (p < games) {
          playGame(folder, p, seconds, log);
        } else {
          editFields(folder, p - games, seconds, log);
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "process %d: %s\n", p, e.what());
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a process failed";
  }
  fs::current_path(home);

  // What they were told.
  std::map<int, Result> bestPractice;
  std::vector<Result> competition;
  std::map<std::string, long> lastPlayerSave;
  std::map<std::string, std::string> slotOf;
  std::set<std::string> written;
  long added = 0, deleted = 0, saves = 0;
  for (int p = 0; p < games + editors; ++p) {
    const std::string name(1, char('A' + p));
    for (const auto& w : logLines(logs / std::to_string(p))) {
      ++saves;
      if (w[0] == "slot") slotOf[name] = w[1];
      if (w[0] == "practice") {
        const Result r{std::stoi(w[1]), std::stoi(w[2]), std::stoi(w[3]), name};
        auto it = bestPractice.find(r.field);
        if (it == bestPractice.end() || r.moves < it->second.moves ||
            (r.moves == it->second.moves && r.time < it->second.time))
          bestPractice[r.field] = r;
      }
      if (w[0] == "competition")
        competition.push_back({std::stoi(w[1]), std::stoi(w[2]), std::stoi(w[3]), name});
      if (w[0] == "player") lastPlayerSave[name] = std::stol(w[1]);
      if (w[0] == "added" || w[0] == "saved") written.insert(w[1]);
      added += w[0] == "added";
      deleted += w[0] == "deleted";
    }
  }
  std::printf("%ld saves told: %zu competition results, %ld fields added, %ld deleted\n", saves,
              competition.size(), added, deleted);

  plat::Files files;
  const std::string path = folder.string() + "/";
  // The practice table: for each field the best record told, or the default.
  const auto practice = game::readHighscoreTable(files, path + "hisc.dat");
  for (int field = 1; field <= 10; ++field) {
    const game::HighscoreRecord& stored = practice[size_t(field - 1)];
    SCOPED_TRACE("practice field " + std::to_string(field));
    EXPECT_EQ(stored.field(), field);
    if (bestPractice.count(field)) {
      const Result& r = bestPractice[field];
      EXPECT_EQ(stored.moves(), r.moves);
      EXPECT_EQ(stored.time(), r.time);
      EXPECT_EQ(stored.name().substr(0, r.name.size()), r.name);
    } else {
      EXPECT_EQ(stored.moves(), 5000);
    }
  }
  // The competition table: the ten best of the defaults and of every result told entered.
  for (const auto& d : game::defaultTable(false))
    competition.push_back({int(d.field()), int(d.moves()), int(d.time()), d.name()});
  std::stable_sort(competition.begin(), competition.end(), [](const Result& a, const Result& b) {
    if (a.field != b.field) return a.field > b.field;
    if (a.moves != b.moves) return a.moves < b.moves;
    return a.time < b.time;
  });
  const auto table = game::readHighscoreTable(files, path + "hisc2.dat");
  for (size_t k = 0; k < table.size(); ++k) {
    SCOPED_TRACE("competition place " + std::to_string(k + 1));
    EXPECT_EQ(table[k].field(), competition[k].field);
    EXPECT_EQ(table[k].moves(), competition[k].moves);
    EXPECT_EQ(table[k].name().substr(0, competition[k].name.size()), competition[k].name);
  }
  EXPECT_EQ(fs::file_size(folder / "hisc.dat") % 35, 0u);
  EXPECT_EQ(fs::file_size(folder / "hisc2.dat") % 35, 0u);
  // Each player in a slot of its own, with the last progress saved.
  std::set<std::string> slots;
  for (const auto& [name, slot] : slotOf) {
    SCOPED_TRACE("player " + name);
    slots.insert(slot);
    const game::Playerfile file = game::readPlayerfile(files, path + "player." + slot);
    EXPECT_EQ(file.name.substr(0, 1), name);
    if (lastPlayerSave.count(name)) {
      EXPECT_EQ(file.fieldNumber, double(lastPlayerSave[name]));
    }
  }
  EXPECT_EQ(slots.size(), size_t(games));
  // The field file: whole records, as many as there were and were added less those deleted,
  // each one of the first fields or one an editor wrote, none twice.
  const std::string after = files.readForSave(path + "krettot.fld", 1 << 24);
  EXPECT_EQ(after.size() % 483, 0u);
  EXPECT_EQ(long(after.size() / 483), startFields + added - deleted);
  std::set<std::string> seen;
  for (size_t at = 0; at + 483 <= after.size(); at += 483) {
    const std::string record = after.substr(at, 483);
    if (record[0] == 'E') {
      EXPECT_TRUE(written.count(record.substr(0, 12))) << record.substr(0, 12);
      EXPECT_TRUE(seen.insert(record).second) << "twice: " << record.substr(0, 12);
    } else {
      EXPECT_EQ(record, std::string(483, record[0]));
    }
  }
  // Nothing left beside the files but the lock.
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

}  // namespace
