// A match played online in the window writes its log and the room's draws (--record,
// --draw-log) at game over and again when the room reveals its seed, so that `verify` and
// `replay` check a person's match as they check the simulator's.
#include <filesystem>
#include <fstream>

#include <stdlib.h>

#include "app/draw_log.h"
#include "app/match_files.h"
#include "app/match_log_file.h"
#include "online_fixture.h"
#include "rules/match_recorder.h"

namespace coil::test {
namespace {

namespace fs = std::filesystem;

class MatchFilesTest : public OnlineFixture {};

TEST_F(MatchFilesTest, AnOnlineMatchsLogAndDrawsAreWrittenAgainWhenTheSeedComes) {
  std::string pattern = (fs::temp_directory_path() / "coilrush-match-files-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
  const fs::path folder = pattern;
  const std::string record = (folder / "match.jsonl").string(), draws = (folder / "draws.jsonl").string();
  Begin({.players = 2, .board = Boards::Rattlesnake, .seed = 5});
  App& app = AppOf(1);  // not the master, whose game over ends the room's draws
  MatchFiles files(record, draws);
  bool writtenBeforeTheSeed = false;
  ASSERT_TRUE(Frames(
      [&] {
        files.AfterFrame(app);
        const MatchRecorder& recorder = app.Shared<MatchRecorder>();
        if (recorder.State().gameOver && recorder.Revealed().empty() && fs::exists(record)) {
          writtenBeforeTheSeed = ReadMatchLogFile(record).reveal.empty();
        }
        return !recorder.Revealed().empty() && fs::exists(record) &&
               ReadMatchLogFile(record).reveal == recorder.Revealed();
      },
      OnlineMatch::STUCK_FRAMES))
      << "the log was not written again with the seed";
  EXPECT_TRUE(writtenBeforeTheSeed) << "the log is written at game over, before the seed comes";

  std::ifstream drawLog(draws);
  const DrawCheck check = VerifyDrawLog(drawLog);
  EXPECT_TRUE(check.ok) << check.error;
  EXPECT_EQ(check.rooms, 1);
  const MatchLog log = ReadMatchLogFile(record);
  EXPECT_NO_THROW(Replay(log));
  EXPECT_EQ(VerifyMatchLogDraws(log).draws, check.draws) << "the log holds every draw of the room";
  fs::remove_all(folder);
}

}  // namespace
}  // namespace coil::test
