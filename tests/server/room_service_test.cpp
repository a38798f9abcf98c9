/*
 * Exercises the rules of rooms from the phones' side: who is master, who can join, who receives
 * which call, and what gets a connection closed. Each test sends requests through the service and
 * reads the answers from the fake phones' inboxes. The clock is moved by hand, so held seats and
 * delayed answers are checked to the millisecond without waiting. Requests that take effect at
 * once can be checked right after Received; joins by name need the clock to advance first.
 */
#include "core/room_service.h"

#include <gtest/gtest.h>

#include "room_service_fixture.h"

namespace coil::server {
namespace {

using namespace std::chrono_literals;
using testing::FakePhone;
using testing::RoomServiceTest;

// Follows one room through a lost connection: numbers are given out in order of entry, the
// master's seat is held for a while, and the role then passes to the lowest actor left.
TEST_F(RoomServiceTest, ActorsNumberFromOneAndTheLowestRemainingBecomesMaster) {
  FakePhone& a = Phone();
  FakePhone& b = Phone();
  FakePhone& c = Phone();
  Create(a, "r", 4);
  JoinByName(b, "r");
  JoinByName(c, "r");
  EXPECT_EQ(ActorOf(a), 1);
  EXPECT_EQ(ActorOf(b), 2);
  EXPECT_EQ(ActorOf(c), 3);
  EXPECT_EQ(c.Last<net::Joined>()->master, 1);
  ASSERT_EQ(c.Last<net::Joined>()->players.size(), 3u);

  // A lost connection keeps its seat for a while; then the player leaves.
  service.Disconnected(a);
  // Losing the connection only marks the player as away. The others must not see PlayerLeft until
  // the hold has run out.
  EXPECT_EQ(b.Last<net::PlayerAway>()->actor, 1);
  EXPECT_FALSE(b.Last<net::PlayerLeft>());
  // Moves the clock exactly to the end of the hold, so the seat must be given up at that instant
  // and not some time after it.
  now += service.Settings().seatHold;
  service.Advance();
  EXPECT_EQ(b.Last<net::PlayerLeft>()->actor, 1);
  EXPECT_EQ(c.Last<net::MasterChanged>()->actor, 2);

  // A later joiner gets a fresh number, never a freed one.
  FakePhone& d = Phone();
  JoinByName(d, "r");
  // Actor 1 is free by now, but reusing it would let earlier messages from the first player be
  // taken for the newcomer's.
  EXPECT_EQ(ActorOf(d), 4);
  // A newcomer learns of the current master from Joined, as it was not there for the MasterChanged
  // message.
  EXPECT_EQ(d.Last<net::Joined>()->master, 2);
}

// Being the lowest actor matters only when a master has to be replaced. A master chosen by hand
// stays, even though actor 2 is lower than actor 3.
TEST_F(RoomServiceTest, HandedOverMasterKeepsTheRoleWhenALowerActorLeaves) {
  FakePhone& a = Phone();
  FakePhone& b = Phone();
  FakePhone& c = Phone();
  Create(a, "r", 4);
  JoinByName(b, "r");
  JoinByName(c, "r");
  service.Received(a, net::SetMaster{3});
  EXPECT_EQ(b.Last<net::MasterChanged>()->actor, 3);
  // The count is taken after the handover, so the final check shows that the old master's leaving
  // caused no further change.
  const size_t seen = b.All<net::MasterChanged>().size();
  service.Received(a, net::Leave{});
  EXPECT_TRUE(a.Last<net::LeftRoom>());
  EXPECT_EQ(b.All<net::MasterChanged>().size(), seen);
}

// A search must fit the room's size and every property it names. A size of 0 matches a room of any
// size, and a property the lobby does not list makes the search fail.
TEST_F(RoomServiceTest, RandomJoinMatchesLobbyPropertiesSizeAndState) {
  struct Case {
    const char* what;
    int32_t maxPlayers;
    net::Properties expected;
    bool joins;
  };
  const net::Properties room{{"map", 1}, {"bet", 500}};
  const Case cases[] = {
      {"same board, bet and size", 4, room, true},
      {"any size", 0, room, true},
      {"a 2-player search", 2, room, false},
      {"another bet", 4, {{"map", 1}, {"bet", 100}}, false},
      {"another board", 4, {{"map", 2}, {"bet", 500}}, false},
      {"a key the lobby does not list", 4, {{"map", 1}, {"secret", 1}}, false},
  };
  // The fixture's Create lists only the keys "map" and "bet" for the lobby, which is why a search
  // by "secret" cannot match.
  FakePhone& host = Phone();
  Create(host, "r", 4, room);
  for (const Case& c : cases) {
    FakePhone& searcher = Phone();
    service.Received(searcher, net::JoinRandom{c.maxPlayers, c.expected});
    EXPECT_EQ(searcher.Last<net::Joined>().has_value(), c.joins) << c.what;
    if (c.joins) {
      // The searcher has to leave, or the four-seat room would fill up over the cases and later
      // ones could fail for the wrong reason.
      service.Received(searcher, net::Leave{});
    } else {
      EXPECT_EQ(searcher.Last<net::OperationFailed>()->code, net::FailCode::NoMatchFound) << c.what;
    }
  }
}

// The three rooms all have the property searched for, so each can be passed over only because of
// its state: closed, invisible, or full with its host as the one player allowed.
TEST_F(RoomServiceTest, RandomJoinSkipsClosedInvisibleAndFullRooms) {
  FakePhone& closedHost = Phone();
  Create(closedHost, "closed", 4, {{"map", 0}});
  service.Received(closedHost, net::SetRoomOpen{false});
  FakePhone& privateHost = Phone();
  Create(privateHost, "1234", 4, {{"map", 0}}, false);
  FakePhone& fullHost = Phone();
  Create(fullHost, "full", 1, {{"map", 0}});

  FakePhone& searcher = Phone();
  service.Received(searcher, net::JoinRandom{0, {{"map", 0}}});
  EXPECT_EQ(searcher.Last<net::OperationFailed>()->code, net::FailCode::NoMatchFound);
}

TEST_F(RoomServiceTest, OnlyTheMasterClosesHandsOverKicksAndLoadsLevels) {
  FakePhone& a = Phone();
  FakePhone& b = Phone();
  FakePhone& c = Phone();
  Create(a, "r", 4);
  JoinByName(b, "r");
  JoinByName(c, "r");

  // One request of each kind that only a master may make. All of them come from actor 2, who is an
  // ordinary member.
  const std::vector<net::ClientMessage> masterOnly = {net::SetRoomOpen{false}, net::SetMaster{2},
                                                      net::CloseConnection{3}, net::LoadLevel{1}};
  for (const auto& request : masterOnly) service.Received(b, request);
  // One failure for each request: none may be ignored in silence, and the checks on the third
  // phone show that none took effect either.
  EXPECT_EQ(b.All<net::OperationFailed>().size(), masterOnly.size());
  for (const auto& f : b.All<net::OperationFailed>()) EXPECT_EQ(f.code, net::FailCode::NotMaster);
  EXPECT_FALSE(c.closed);
  EXPECT_FALSE(c.Last<net::MasterChanged>());
  EXPECT_FALSE(c.Last<net::RoomOpenChanged>());

  service.Received(a, net::CloseConnection{3});
  EXPECT_EQ(c.closed, net::CloseCode::ClosedByMaster);
  EXPECT_EQ(b.Last<net::PlayerLeft>()->actor, 3);
  // The master is actor 1, so naming 1 means itself. The answer is the same as for a player who
  // does not exist.
  service.Received(a, net::CloseConnection{1});  // not itself
  EXPECT_EQ(a.Last<net::OperationFailed>()->code, net::FailCode::NoSuchPlayer);
}

// The same three calls are seen from three places: the sender, the other member and a later
// joiner. The last argument decides whether a call is kept for replay, and the recipients decide
// whether the sender gets its own copy.
TEST_F(RoomServiceTest, CallsAreStampedRelayedAndBufferedForLaterJoiners) {
  FakePhone& a = Phone();
  FakePhone& b = Phone();
  Create(a, "r", 4);
  JoinByName(b, "r");
  service.Received(b, net::CallRequest{7, "Roll", {0, 5}, net::Recipients::All, true});
  service.Received(b, net::CallRequest{7, "Pause", {true}, net::Recipients::Others, false});
  service.Received(a, net::CallRequest{7, "Shield", {1}, net::Recipients::Others, true});

  auto methods = [](const FakePhone& p) {
    std::vector<std::string> out;
    for (const auto& call : p.All<net::Call>()) out.push_back(call.method + "@" + std::to_string(call.sender));
    return out;
  };
  // "Roll" went to All and so also reaches its sender, while "Pause" and "Shield" went to Others
  // and appear only on the opposite phone.
  EXPECT_EQ(methods(a), (std::vector<std::string>{"Roll@2", "Pause@2"}));
  EXPECT_EQ(methods(b), (std::vector<std::string>{"Roll@2", "Shield@1"}));

  FakePhone& late = Phone();
  JoinByName(late, "r");
  const auto replay = late.All<net::Call>();
  // "Pause" was not buffered, so the replay holds two calls, in their first order and with the
  // senders they had then.
  ASSERT_EQ(replay.size(), 2u);
  EXPECT_EQ(replay[0].method, "Roll");
  EXPECT_EQ(replay[0].sender, 2);
  EXPECT_EQ(replay[1].method, "Shield");
  EXPECT_EQ(replay[1].sender, 1);
}

// The request carries no actor number. The server takes the writer from the connection, so a phone
// has no way to name another player's properties.
TEST_F(RoomServiceTest, EachPlayerWritesOnlyItsOwnProperties) {
  FakePhone& a = Phone();
  FakePhone& b = Phone();
  Create(a, "r", 4);
  JoinByName(b, "r");
  service.Received(b, net::SetPlayerProperties{{{"player_name", std::string("Bea")}}});
  const auto changed = a.Last<net::PlayerPropertiesChanged>();
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->actor, 2);
  FakePhone& late = Phone();
  JoinByName(late, "r");
  // Index 1 is the second player in the list. The late joiner was not there for the change, so
  // Joined must carry the properties as they stand now.
  EXPECT_EQ(std::get<std::string>(late.Last<net::Joined>()->players[1].properties.at("player_name")), "Bea");
}

// Answers to a join by name as the guesser sees them: when each arrives after its request.
TEST_F(RoomServiceTest, JoinsByNameAreAnsweredEverSlowerAfterMissesAndAHitWaitsAsLongAsAMiss) {
  // The host connects from another address, which keeps it apart from the guesser, whose misses
  // are what slow the answers down.
  FakePhone& host = Phone("10.0.0.2");
  Create(host, "0002", 4);
  FakePhone& guesser = Phone();
  struct Case {
    const char* code;
    std::chrono::milliseconds answeredAfter;
    bool joins;
  };
  // 100 ms doubling per recent miss up to 400 ms; a hit neither answers sooner nor resets the pace.
  const Case cases[] = {{"0000", 100ms, false}, {"0001", 200ms, false}, {"0003", 400ms, false},
                        {"0002", 400ms, true}};
  for (const Case& c : cases) {
    const auto asked = now;
    // Counts the messages before asking. One more may arrive early, the TryLater for the second
    // request; a further one would be the real answer coming too soon.
    const size_t seen = guesser.received.size();
    service.Received(guesser, net::JoinByName{c.code});
    // Asking again before the answer gets no lookup at all.
    service.Received(guesser, net::JoinByName{"0002"});
    EXPECT_EQ(guesser.Last<net::OperationFailed>()->code, net::FailCode::TryLater) << c.code;
    // One millisecond before the deadline nothing may have been answered, and at the deadline the
    // answer must be there. The two checks together fix the delay exactly.
    now = asked + c.answeredAfter - 1ms;
    service.Advance();
    EXPECT_EQ(guesser.received.size(), seen + 1) << c.code << " answered early";
    now = asked + c.answeredAfter;
    service.Advance();
    // The fourth request hits, yet it takes the same 400 ms as a miss would, so the waiting time
    // gives away nothing about whether the code exists.
    EXPECT_EQ(guesser.Last<net::Joined>().has_value(), c.joins) << c.code;
    if (!c.joins) {
      EXPECT_EQ(guesser.Last<net::OperationFailed>()->code, net::FailCode::RoomMissing) << c.code;
    }
  }
}

// Shows that opening many connections does not speed up guessing: the delay is counted by address,
// so fifty phones at one address share a single line of answers.
TEST_F(RoomServiceTest, GuessingEveryCodeOfABetFromOneAddressTakesAtLeastTenMinutes) {
  // Uses the server's default delays and not the short ones of the fixture, because the ten
  // minutes must hold for a server as it is configured out of the box. Only the call rate is
  // raised, so the flood rule stays out of the way.
  ServerSettings defaults;
  defaults.maxCallsPerSecond = 1e6;
  RoomService real(defaults, [](std::string_view) {}, [this] { return now; });
  auto connect = [&](FakePhone& p, std::string_view address) {
    real.Connected(p, address);
    real.Received(p, net::Hello{net::PROTOCOL_VERSION, ""});
  };
  std::deque<FakePhone> guessers(50);
  for (FakePhone& g : guessers) connect(g, "203.0.113.7");
  FakePhone honest;
  connect(honest, "198.51.100.1");

  // Fifty connections guess side by side, each asking again the moment its answer comes.
  const auto start = now;
  int asked = 0;
  // Every guess asks for a different name, and no room was created, so each answer is a miss.
  auto guess = [&](FakePhone& g) { real.Received(g, net::JoinByName{"0" + std::to_string(100 + asked++)}); };
  for (FakePhone& g : guessers) guess(g);
  std::vector<size_t> answersSeen(guessers.size(), 0);
  int answered = 0;
  std::optional<std::chrono::steady_clock::time_point> honestAsked;
  std::optional<std::chrono::steady_clock::duration> honestWait;
  while (answered < 1000) {
    // Jumps straight to the next deadline. Reading it without a check is fine inside the loop,
    // because guesses are still waiting until the thousandth answer is counted.
    now = *real.NextDue();
    real.Advance();
    for (size_t i = 0; i < guessers.size(); ++i) {
      const size_t answers = guessers[i].All<net::OperationFailed>().size();
      // An unchanged count means that this phone is still waiting. Asking again now would only
      // bring TryLater, which would be counted as an answer too.
      if (answers == answersSeen[i]) continue;
      answersSeen[i] = answers;
      ++answered;
      // Each answer triggers one new guess until 1000 have been asked; after that the loop only
      // collects those still open.
      if (asked < 1000) guess(guessers[i]);
    }
    // The honest phone asks halfway through, when the guessers' line is at its busiest, and once
    // only.
    if (!honestAsked && answered >= 500) {
      honestAsked = now;
      real.Received(honest, net::JoinByName{"0999"});
    }
    if (honestAsked && !honestWait && honest.Last<net::OperationFailed>()) honestWait = now - *honestAsked;
  }
  // Ten minutes for 1000 answers is an average of at least 0.6 seconds each, however many
  // connections ask at once.
  EXPECT_GE(now - start, 10min);
  // Another address is not held up by the guesser's line.
  ASSERT_TRUE(honestWait);
  // For a first miss from a fresh address the wait is the base delay, so the other address's
  // misses must not have been added to it.
  EXPECT_LE(*honestWait, defaults.joinFailDelay);
}

// A player who typed a code needs to know which of the three went wrong, so each has a failure
// code of its own.
TEST_F(RoomServiceTest, JoinByNameTellsMissingFullAndClosedApart) {
  FakePhone& host = Phone();
  Create(host, "full", 1);
  FakePhone& other = Phone();
  Create(other, "closed", 4);
  service.Received(other, net::SetRoomOpen{false});
  struct Case {
    const char* name;
    net::FailCode code;
  };
  for (const Case& c : {Case{"missing", net::FailCode::RoomMissing}, Case{"full", net::FailCode::RoomFull},
                        Case{"closed", net::FailCode::RoomClosed}}) {
    FakePhone& joiner = Phone();
    JoinByName(joiner, c.name);
    EXPECT_EQ(joiner.Last<net::OperationFailed>()->code, c.code) << c.name;
  }
  FakePhone& clash = Phone();
  // The name is in use even though that room is full, so creating it again fails and does not
  // replace the room.
  Create(clash, "full", 4);
  EXPECT_EQ(clash.Last<net::OperationFailed>()->code, net::FailCode::RoomNameTaken);
}

// The first message of a connection decides whether it may stay, and later the call rate does. A
// member in a room of its own checks that others are not affected.
TEST_F(RoomServiceTest, RuleBreakersAreClosedWithTheirReason) {
  struct Case {
    const char* what;
    net::ClientMessage first;
    net::CloseCode code;
  };
  const Case cases[] = {
      {"wrong version", net::Hello{net::PROTOCOL_VERSION + 1, "test-key"}, net::CloseCode::UnsupportedVersion},
      {"wrong key", net::Hello{net::PROTOCOL_VERSION, "guess"}, net::CloseCode::BadAppKey},
      {"no hello", net::JoinRandom{}, net::CloseCode::HelloExpected},
  };
  FakePhone& bystander = Phone();
  Create(bystander, "r", 4);
  for (const Case& c : cases) {
    // These phones skip the fixture's Phone(), which would already have sent a correct Hello for
    // them.
    FakePhone& p = phones.emplace_back();
    service.Connected(p);
    service.Received(p, c.first);
    EXPECT_EQ(p.closed, c.code) << c.what;
  }
  FakePhone& flooder = Phone();
  JoinByName(flooder, "r");
  // The clock does not move during the loop, so all the calls fall into the same instant and pass
  // the fixture's limit of ten a second before the twentieth.
  for (int i = 0; i < 20 && !flooder.closed; ++i) service.Received(flooder, net::CallRequest{1, "Spam", {}, net::Recipients::All, false});
  EXPECT_EQ(flooder.closed, net::CloseCode::Flood);
  EXPECT_FALSE(bystander.closed);
  // Only the bystander is left: the three refused phones and the flooder are no longer counted
  // once they are closed.
  EXPECT_EQ(service.ConnectionCount(), 1u);
  // The flooder's seat is not held as it is after a lost connection. The room hears PlayerLeft
  // although no time has passed.
  EXPECT_EQ(bystander.Last<net::PlayerLeft>()->actor, 2);
}

// The level was loaded before the second phone came in, so Joined is the only message that can
// tell it where the room is.
TEST_F(RoomServiceTest, JoinersLearnTheMastersLevel) {
  FakePhone& a = Phone();
  Create(a, "r", 4);
  service.Received(a, net::LoadLevel{1});
  FakePhone& b = Phone();
  JoinByName(b, "r");
  EXPECT_EQ(b.Last<net::Joined>()->level, 1);
}

// One phone is in a room and the other only connected, so both kinds of connection must be told
// before the service stops.
TEST_F(RoomServiceTest, ShutdownClosesEveryConnectionAndRoom) {
  FakePhone& a = Phone();
  Create(a, "r", 4);
  FakePhone& idle = Phone();
  service.Shutdown();
  EXPECT_EQ(a.closed, net::CloseCode::ServerShutdown);
  EXPECT_EQ(idle.closed, net::CloseCode::ServerShutdown);
  EXPECT_EQ(service.RoomCount(), 0u);
}

}  // namespace
}  // namespace coil::server
