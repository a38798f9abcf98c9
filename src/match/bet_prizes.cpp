/*
 * Works out prizes in 64 bits and narrows them only at the end, so a huge bet stops at the int
 * range instead of wrapping.
 */
#include "match/bet_prizes.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace coil {

namespace {

// Room bets come from other phones: keep silly values from overflowing.
int Clamped(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

int PrizeForRank(int rank, int players, int bet, bool othersLeft) {
  // With 3 players at 100, half is 50: first gets 250 and second 50. With 2 players half is 0 and
  // first takes 200.
  std::int64_t half = players >= 3 ? bet / 2 : 0;
  if (rank == 1) return Clamped(std::int64_t{players} * bet - half);
  if (rank == 2) return othersLeft ? 0 : Clamped(half);
  return 0;
}

int FirstPrize(int bet, int players) { return PrizeForRank(1, players, bet); }

std::string RankLabel(int rank) {
  switch (rank) {
    case 1: return "1st";
    case 2: return "2nd";
    case 3: return "3rd";
    default: return "4th";
  }
}

}  // namespace coil
