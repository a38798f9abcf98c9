// Faces and hazards drawn by the server: a phone that sends a face of its own choosing is not
// believed, and a recorded match's draws can be checked against the seed its room revealed.
#include <sstream>

#include "app/draw_log.h"
#include "online_fixture.h"

namespace coil::test {
namespace {

class ServerDraws : public OnlineFixture {
 protected:
  std::string RecordedLog() {
    std::ostringstream out;
    WriteDrawLog(match->phone(0).client->Draws(), out);
    return out.str();
  }
};

// A modified client puts a roll on the wire, a call with the face it wants; or asks the server
// to roll another player's dice. The others' dice stay where they are.
TEST_F(ServerDraws, ARollThatDoesNotCarryTheCurrentDrawIsIgnored) {
  ByHand(OnlineMatchSetup{});
  ASSERT_TRUE(TurnBegins(0));
  struct Forgery {
    const char* what;
    std::function<void(net::RoomClient&)> send;
  };
  const std::vector<Forgery> forgeries = {
      {"a Roll call with a chosen face", [](net::RoomClient& c) { c.Rpc(1, "Roll", platform::RpcTarget::AllBufferedViaServer, {int32_t{0}, int32_t{5}}); }},
      {"a RollDice call with a chosen face", [](net::RoomClient& c) { c.Rpc(1, "RollDice", platform::RpcTarget::AllBufferedViaServer, {int32_t{0}, int32_t{5}}); }},
      {"a StartDiceCountdown call", [](net::RoomClient& c) { c.Rpc(1, "StartDiceCountdown", platform::RpcTarget::AllBufferedViaServer, {int32_t{0}, int32_t{5}}); }},
      {"a drawn roll of another player's dice", [](net::RoomClient& c) { c.Draw(1, "Roll", {{0, 6}}, {int32_t{0}}); }},
  };
  for (const Forgery& f : forgeries) {
    f.send(*match->phone(1).client);  // player 1's phone, while player 0 is on turn
    for (int frame = 0; frame < 30; ++frame) match->Frame();
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_FALSE(Manager(i).isRolling) << f.what << ", phone " << i + 1;
      EXPECT_EQ(Piece(i, 0).Square(), 1) << f.what << ", phone " << i + 1;
    }
  }
  EXPECT_FALSE(match->divergence());
}

TEST_F(ServerDraws, VerifyPassesOnARecordedMatchAndNamesTheFirstChangedFace) {
  OnlineMatchSetup setup;
  setup.board = Boards::Rattlesnake;
  Begin(setup);
  ASSERT_TRUE(match->RunToEnd(OnlineMatch::STUCK_FRAMES));
  ASSERT_TRUE(match->AwaitSeed());
  const std::string log = RecordedLog();
  std::istringstream honest(log);
  const DrawCheck passed = VerifyDrawLog(honest);
  EXPECT_TRUE(passed.ok) << passed.error;
  EXPECT_GT(passed.draws, 20);

  // One face changed: the fifth roll's.
  std::istringstream lines(log);
  std::string changed, line;
  int rolls = 0, changedDraw = -1;
  while (std::getline(lines, line)) {
    Json j = Json::parse(line);
    if (j.value("method", "") == "Roll" && ++rolls == 5) {
      changedDraw = j["draw"];
      j["values"][0] = (j["values"][0].get<int>() + 1) % 6;
    }
    changed += j.dump() + "\n";
  }
  ASSERT_GE(changedDraw, 0);
  std::istringstream forged(changed);
  const DrawCheck failed = VerifyDrawLog(forged);
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.error.find("draw " + std::to_string(changedDraw) + " (Roll"), std::string::npos) << failed.error;
}

TEST(DrawLog, ALogWithoutItsSeedOrWithAnotherSeedFails) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"no reveal", "{\"commitment\":\"00\"}\n{\"draw\":0,\"method\":\"Roll\",\"ranges\":[[0,6]],\"values\":[1]}\n"},
      {"another seed", "{\"commitment\":\"00\"}\n{\"reveal\":\"" + std::string(64, 'a') + "\"}\n"},
      {"nothing", "{\"event\":\"ChangeTurn\"}\n"},
  };
  for (const auto& [what, text] : cases) {
    std::istringstream in(text);
    const DrawCheck check = VerifyDrawLog(in);
    EXPECT_FALSE(check.ok) << what;
    EXPECT_FALSE(check.error.empty()) << what;
  }
}

}  // namespace
}  // namespace coil::test
