/*
 * Steps a stake along the part of BET_TABLE between a board's base and top bets. Raising and
 * lowering first check that the bet lies on that part, which keeps their lookups of the
 * neighbouring entry inside the table.
 */
#include "match/bet_ladder.h"

#include <algorithm>

namespace coil {

namespace {
// The top of each board's ladder: 1000 on Classic, 1500 elsewhere.
int TopBet(Boards board) { return board == Boards::Classic ? 1000 : 1500; }

bool OnLadder(int bet, Boards board) { return BetIndex(bet) >= 0 && bet >= BaseBet(board) && bet <= TopBet(board); }
}  // namespace

int BaseBet(Boards board) { return board == Boards::Classic ? 100 : 500; }

int BetIndex(int bet) {
  auto found = std::find(BET_TABLE.begin(), BET_TABLE.end(), bet);
  return found == BET_TABLE.end() ? -1 : static_cast<int>(found - BET_TABLE.begin());
}

int RaiseBet(int bet, Boards board, int coins) {
  if (!OnLadder(bet, board)) return BaseBet(board);
  if (bet == TopBet(board)) return bet;
  // From 500 on Classic, next is 1000: with 999 coins the bet stays 500, with 1000 it becomes
  // 1000.
  int next = BET_TABLE[static_cast<std::size_t>(BetIndex(bet) + 1)];
  return coins >= next ? next : bet;
}

int LowerBet(int bet, Boards board) {
  if (!OnLadder(bet, board)) return BaseBet(board);
  if (bet == BaseBet(board)) return bet;
  return BET_TABLE[static_cast<std::size_t>(BetIndex(bet) - 1)];
}

}  // namespace coil
