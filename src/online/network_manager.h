#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "match/match_sender.h"

namespace coil {

class DiceController;
class ManagerOfGame;
class PlayerMovement;

// The endpoint of the match messages in "MainScene": every phone of a room runs the whole match
// itself, and these named calls keep the phones in step. app.Instance<NetworkManager>().
//
// The master client decides the roster and the removal of absent players and asks for the board
// layout and the hazards' draws; the phone whose player holds the turn asks for that player's
// faces and decides its power-ups and the hand-over of the turn. Faces and hazard values come
// from the server's draws (Draw), never from a phone: a call of those names is not handled.
// Handlers trust their arguments' ranges but look pieces up by actor number and ignore unknown
// ones; a face drawn at another phone's request than the mover's is ignored.
class NetworkManager : public MatchSender, public platform::MultiplayerCallbacks {
 public:
  static constexpr int VIEW_ID = 1;                   // the match scene's one view

  ManagerOfGame* managerOfGame = nullptr;
  std::map<int, RoutineHandle> waitingForPlayersRoutines;  // master only: by actor number

  // The handlers, by message name.
  void SetPlayersId(const std::vector<int32_t>& ids);
  void InitBoard(int _randomBoard, int _randomPos, int _randomRow, int _randomColumn);
  void StartDiceCountdown(int whosTurn, int random);
  void Roll(int whosTurn, int random);
  void RollDice(int whosTurn, int random);
  void RerollTimerFinished(int whosTurn, int _moveForwardCount);
  void ChangeTurn(int _whosTurn, int lastTurn, Vec3 lastPos, int _currentBoardIndex, int boardTurn);
  void GameFinished(int playerId);
  void GameOver(int multiplayerId);
  void SendRattleSnakes(int randomRow, int randomColumn);
  void SendRattleSnakesSimple(int randomRow, int randomColumn);
  void SendCobraSnakes();
  void SendCobraSnakesSimple();
  void SheildPowerup(int whosTurn);
  void CatapultPowerup();
  void MagnentPowerup(int target);
  void FreezePowerup(int target, int whoFreezed);
  void UnFreeze(int target);
  void SwapPowerup(int target, int whosTurn);
  void PlayerPaused(bool isPaused, int networkPlayerId);
  void PlayerKickedByMaster(int playerId);

  // Another phone's connection was lost, and the server keeps its seat: the same pause as a
  // phone in the background, removed by the master after 10 seconds; back, the pause ends.
  void OnPlayerConnectionLost(const platform::Player& otherPlayer) override;
  void OnPlayerConnectionBack(const platform::Player& otherPlayer) override;

  // The phone's own actor number, 0 outside a room.
  int LocalActor() const;
  bool IsMasterClient() const;
  // Its Update only tells the server that a match it leads is over.
  std::int64_t IdleFrames(const FrameStep& step, std::int64_t limit) const override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Listen();
  void LogDraw(const platform::RemoteCall& call);
  void LogRevealedSeed();
  DiceController* DiceOf(int playerIndex) const;
  PlayerMovement* PieceOf(int playerIndex) const;
  Routine WaitingForPlayerCoroutine(int networkPlayerId);
  // A draw for player index `whosTurn`'s dice came from that player's own phone.
  bool FromMover(int whosTurn) const;
  // network_manager_watch.cpp: a watcher's call waits until what the calls before it set going
  // has played out here as it had for the call's sender.
  bool WatcherMayRun(const platform::RemoteCall& call) const;
  // Whether a call may run now on this phone, a watcher's or a player's.
  bool MayRunHere(const platform::RemoteCall& call) const;
  // A watcher counted the players from the room it entered: players who left before it came
  // are in the roster only. They get their pieces and seats here, and are shown as gone.
  void ShowRosterToWatcher(const std::vector<int32_t>& ids);
  // Each one once its own calls have all run here; true when none is left to show.
  bool MarkGoneToWatcher();
  // A watcher's avatars are no power-up targets: it has no power-ups.
  void TakeTargetsFromWatcher();

  platform::CallbackRegistration callbacks_;
  bool drawsEnded_ = false;
  bool goneToShow_ = false;  // a watcher has players who left before it came still to show gone
};

}  // namespace coil
