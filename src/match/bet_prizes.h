#pragma once

#include <string>

namespace coil {

// The prize rule of the bets. Every player stakes `bet`; the winner takes the pot less half a
// bet, which goes back to the runner-up when 3 or more play. `othersLeft`: the match ended
// because everyone else left, so there is no runner-up to pay.
int PrizeForRank(int rank, int players, int bet, bool othersLeft = false);
// The first prize shown while choosing a bet: the same as PrizeForRank(1, ...).
int FirstPrize(int bet, int players);
// "1st", "2nd", "3rd", and "4th" for every later rank.
std::string RankLabel(int rank);

}  // namespace coil
