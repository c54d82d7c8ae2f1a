// SPDX-License-Identifier: GPL-3.0-or-later
// Highscore tables of any bytes: shown by the highscore view (both resets pressed), given a
// solved practice field's result or a competition result as the game enters them, or only
// read, ranked against and written back.
//
// The banner and the name entry that come between reading and saving a table draw the same
// screens whatever the table holds (some thousand discs, the most of an input's time), so the
// practice and competition cases take the table work those screens surround; the sessions and
// the unit tests show the screens.
#include "scores/highscores.h"

#include "flow/kret_state.h"
#include "fuzz_support.h"
#include "platform/host/script.h"
#include "scores/highscore_view.h"
#include "scores/score_files.h"

namespace {

// A machine whose keys come from a short script, so that screens which discard waiting keys
// still get them; when the script has run out the program is asked to end.
std::unique_ptr<plat::Machine> scriptedMachine(const std::string& script) {
  auto m = fuzzsupport::headlessMachine();
  m->setScript(plat::Script::parse(script));
  m->screen.setScreenMode(plat::ScreenMode::Graphics);
  return m;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzsupport::Folder folder;
  if (size < 3) return 0;
  game::KretState s;
  const fuzzsupport::InFolder inside(folder);
  s.fieldNumber = 1 + data[1] % 12;
  s.resultRecord.setResult(s.fieldNumber, data[2] * 40, 7);
  const std::string_view table = fuzzsupport::asText(data + 3, size - 3);
  const int mode = data[0] % 4;
  const std::string path =
      s.searchPath + (mode == 1 ? game::practiceTableName : game::competitionTableName);
  folder.write(mode == 1 ? game::practiceTableName : game::competitionTableName, table);
  if (mode == 0) folder.write(game::practiceTableName, table);
  try {
    plat::Files files;
    switch (mode) {
      case 0: {
        auto m = scriptedMachine("wait 0.05\nkey p\nwait 0.05\nkey c\nwait 0.05\nkey x\n");
        game::showHighscores(*m, s);
        break;
      }
      case 1: {
        // A practice result: when it beats the field's record it becomes that record, with the
        // name typed, and nothing else in the file changes.
        const std::string bytes = game::readScoreFile(files, path);
        if (!game::beatsPracticeRecordIn(bytes, s.resultRecord, s.fieldNumber)) break;
        s.resultRecord.setName("AB");
        const std::string after = game::withPracticeRecord(bytes, s.fieldNumber, s.resultRecord);
        const size_t at = size_t(s.fieldNumber) * game::highscoreRecordLength;
        check(after.size() >= at + game::highscoreRecordLength);
        check(after.compare(0, std::min(at, bytes.size()), bytes, 0, at) == 0);
        check(game::HighscoreRecord::fromBytes(std::string_view(after).substr(
                  at, game::highscoreRecordLength)) == s.resultRecord);
        if (bytes.size() > at + game::highscoreRecordLength)
          check(after.substr(at + game::highscoreRecordLength) ==
                bytes.substr(at + game::highscoreRecordLength));
        files.saveWhole(path, after);
        check(game::readScoreFile(files, path) == after);
        break;
      }
      case 2: {
        // A competition result, entered at its place; the table read back has it there.
        s.resultRecord.setName("FUZZ");
        const std::string before = game::readScoreFile(files, path);
        const game::CompetitionEntry entry = game::enterCompetitionResult(before, s.resultRecord);
        if (entry.place.kind == game::CompetitionPlace::alreadyThere) {
          check(entry.after == before);
          break;
        }
        if (entry.after != before) files.saveWhole(path, entry.after);
        const auto stored = game::readHighscoreTable(files, path);
        if (entry.place.kind == game::CompetitionPlace::entered) {
          check(entry.place.position >= 1 && entry.place.position <= game::highscoreEntries);
          check(stored[size_t(entry.place.position - 1)] == s.resultRecord);
          check(game::placeCompetitionResult(stored, s.resultRecord).kind ==
                game::CompetitionPlace::alreadyThere);
        }
        break;
      }
      default: {
        // The tables alone, the fast way through: read, ranked against and written back.
        const auto entries = game::readHighscoreTable(files, path);
        game::placeCompetitionResult(entries, s.resultRecord);
        for (const game::HighscoreRecord& entry : entries) {
          game::beatsPracticeRecord(s.resultRecord, entry);
          check(game::HighscoreRecord::fromBytes(entry.bytes()) == entry);
        }
        game::writeHighscoreTable(files, path, entries);
        check(game::readHighscoreTable(files, path) == entries);
        break;
      }
    }
  } catch (const plat::ServiceError&) {
  } catch (const plat::ProgramExit&) {
  }
  return 0;
}
