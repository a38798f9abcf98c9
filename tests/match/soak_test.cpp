#include "match_fixture.h"

namespace coil::test {

// Many seeded matches with everyone rolling by themselves must all end with a full ranking.
class MatchSoak : public MatchFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(MatchSoak, SeededFourPlayerMatchesAllFinish) {
  const bool botMatch = GetParam();
  constexpr int MATCHES = 50;
  constexpr std::int64_t MAX_FRAMES = 60 * 60 * 40;  // forty minutes of play
  for (int seed = 1; seed <= MATCHES; ++seed) {
    SCOPED_TRACE(seed);
    app.reset();
    Boot(static_cast<std::uint64_t>(seed));
    Launch({.players = 4, .botMatch = botMatch, .playerAuto = true});
    ASSERT_TRUE(RunToGameOver(MAX_FRAMES));
    // The match ends when the human finishes, or when the three others have: the ranking is
    // completed once at most one player is left unranked.
    const std::vector<int>& ranking = Manager()->playerRanking;
    ASSERT_FALSE(ranking.empty());
    EXPECT_EQ(std::set<int>(ranking.begin(), ranking.end()).size(), ranking.size());
    if (ranking.size() < 4) {
      EXPECT_LE(ranking.size(), 2u);
      EXPECT_EQ(ranking.back(), 0);
      EXPECT_TRUE(Piece(0).isReachedEnd);
    } else {
      EXPECT_EQ(ranking.size(), 4u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(OfflineAndBot, MatchSoak, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Bot" : "Offline"; });

}  // namespace coil::test
