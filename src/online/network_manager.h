#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/world/component.h"
#include "platform/message_endpoint.h"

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
class NetworkManager : public Component, public platform::MultiplayerCallbacks {
 public:
  static constexpr int VIEW_ID = 1;                   // the match scene's one view
  static constexpr double ABSENCE_LIMIT = 10;         // seconds in the background before removal

  ManagerOfGame* managerOfGame = nullptr;
  std::map<int, RoutineHandle> waitingForPlayersRoutines;  // master only: by actor number

  // Sends through the view; false outside a room (the call is dropped).
  template <class... A>
  bool Rpc(std::string_view method, platform::RpcTarget target, A&&... args) {
    return endpoint_ && endpoint_->Rpc(method, target, std::forward<A>(args)...);
  }
  // Asks the room's server for values no phone chooses (one per range): `method` then runs on
  // every phone, this one too, with `args` followed by the values. The one way an online match
  // draws what decides it: every face and every hazard value the master used to draw.
  // The phone still draws each range itself, by its purpose, as offline: a server of scripted
  // tests takes those values (so a script's faces hold online); any other server ignores them.
  template <class... A>
  bool Draw(std::string_view method, std::vector<platform::DrawRange> ranges, A&&... args) {
    if (!endpoint_) return false;
    std::vector<int32_t> proposed = Proposals(ranges);
    return endpoint_->Draw(method, std::move(ranges), std::move(proposed), std::forward<A>(args)...);
  }
  // The sender of the message being handled; 0 outside a handler.
  int CurrentSender() const { return endpoint_ ? endpoint_->CurrentSender() : 0; }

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
  std::vector<int32_t> Proposals(const std::vector<platform::DrawRange>& ranges);
  // A draw for player index `whosTurn`'s dice came from that player's own phone.
  bool FromMover(int whosTurn) const;

  std::unique_ptr<platform::MessageEndpoint> endpoint_;
  platform::CallbackRegistration callbacks_;
  bool drawsEnded_ = false;
};

}  // namespace coil
