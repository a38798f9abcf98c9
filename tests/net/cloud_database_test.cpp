// The cloud documents of coilrush-server through the phone's client and raw sockets, against the
// real binary, over both stores: the same table of cases for SQLite and PostgreSQL.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <string>

#include "backends/net/cloud_database_client.h"
#include "net/document_stores.h"
#include "net/raw_connection.h"
#include "net/server_process.h"
#include "protocol/codec.h"

namespace coil::net {
namespace {

using platform::Fields;
using platform::ReadResult;
using platform::Secret;
using platform::TaskStatus;
using platform::WriteResult;
using testing::ServerProcess;
using testing::StoreKind;
using testing::TEST_APP_KEY;
using testing::TestStore;

// Bounds one wait for one answer, not a whole test; the test that kills the server waits three
// times as long for its many acknowledgements.
constexpr auto ANSWER_WITHIN = std::chrono::seconds(10);
const char* const DEVICE = "device-7f3a9c-Pixel 7-4242";
const Secret MINE("5bdd1a9d42f0402ecb17c1450a7aa023");
const Secret THEIRS("0c7f41e972184281ad7c5d6f769a7a7f");
// This text and BUSY are compared whole with the exception a client reports, so a change to the
// server's wording must be made here too.
const std::string NOT_OWNER = "this document belongs to another install";
const std::string BUSY = "busy, try later";

ClientSettings SettingsFor(uint16_t port) {
  ClientSettings s;
  s.port = port;
  s.appKey = TEST_APP_KEY;
  return s;
}

platform::DocumentRef Doc(const std::string& id, const Secret& owner) { return {"Users", id, owner}; }

// Turns the callback into a blocking call. The completion refers to a promise on this stack frame,
// and get() returns only once that promise is set, so the function can't leave before the answer.
// An answer later than ANSWER_WITHIN marks the test failed, but get() still waits for it.
ReadResult Read(CloudDatabaseClient& db, const std::string& id, const Secret& owner = MINE) {
  std::promise<ReadResult> answer;
  auto got = answer.get_future();
  db.GetSnapshot(Doc(id, owner), [&answer](ReadResult r) { answer.set_value(std::move(r)); });
  EXPECT_EQ(got.wait_for(ANSWER_WITHIN), std::future_status::ready);
  return got.get();
}

WriteResult Write(CloudDatabaseClient& db, const std::string& id, Fields fields, const Secret& owner = MINE) {
  std::promise<WriteResult> answer;
  auto got = answer.get_future();
  db.Set(Doc(id, owner), std::move(fields), [&answer](WriteResult r) { answer.set_value(std::move(r)); });
  EXPECT_EQ(got.wait_for(ANSWER_WITHIN), std::future_status::ready);
  return got.get();
}

// One field of each kind: integer, text, boolean, real and null. Comparing whole Fields checks
// kind as well as value, so an integer that came back as a real would fail. 0.25 is exact in
// binary, which makes plain equality fair.
const Fields RECORD = {{"TotalCoins", std::int64_t{5000}}, {"RewardTimer", std::string("2026-12-23T08:00:00Z")},
                       {"WelcomeReward", true},           {"Ratio", 0.25},
                       {"Nothing", std::monostate{}}};

// Runs each case against the store kind given as its parameter, with a store made for that one
// test. The test bodies use the store without a null check, so they rely on the check in SetUp.
class DocumentStores : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override { COILRUSH_NEED_STORE(GetParam()); }
  // Servers started with these arguments in one test open the same store, which is how the restart
  // cases find what an earlier process wrote.
  std::vector<std::string> Args(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--documents", store->Where()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Runs at construction, before SetUp. It leaves null when the kind is not SQLite and PostgreSQL
  // is not installed, so no PostgreSQL store is attempted there.
  std::unique_ptr<TestStore> store = TestStore::PostgresInstalled() || GetParam() == StoreKind::Sqlite
                                         ? std::make_unique<TestStore>(GetParam())
                                         : nullptr;
};

TEST_P(DocumentStores, WritesWholeDocumentsAndReadsThemBack) {
  ServerProcess server(Args());
  CloudDatabaseClient db(SettingsFor(server.port));

  // A document that was never written is a successful answer with exists false, not a fault;
  // callers must look at both.
  ReadResult missing = Read(db, DEVICE);
  EXPECT_EQ(missing.status, TaskStatus::Done);
  EXPECT_FALSE(missing.snapshot.exists);

  EXPECT_EQ(Write(db, DEVICE, RECORD).status, TaskStatus::Done);
  ReadResult back = Read(db, DEVICE);
  ASSERT_EQ(back.status, TaskStatus::Done);
  EXPECT_TRUE(back.snapshot.exists);
  EXPECT_EQ(back.snapshot.fields, RECORD);

  // A write replaces the document: fields it leaves out are gone.
  EXPECT_EQ(Write(db, DEVICE, {{"TotalCoins", std::int64_t{10}}}).status, TaskStatus::Done);
  EXPECT_EQ(Read(db, DEVICE).snapshot.fields, (Fields{{"TotalCoins", std::int64_t{10}}}));
  // Another device's document is its own; texts keep every byte.
  EXPECT_FALSE(Read(db, "another-device").snapshot.exists);
  // The length is explicit because construction from a plain literal would stop at the first zero
  // byte and keep just "nul". The 13 bytes are the 12 written ones plus the literal's own
  // terminator, so the value also ends in a zero. Neither the zeros nor 0xff would fit a
  // PostgreSQL text value in UTF-8.
  const Fields odd = {{"Name", std::string("nul\0inside \xff", 13)}};
  EXPECT_EQ(Write(db, "odd-device", odd).status, TaskStatus::Done);
  EXPECT_EQ(Read(db, "odd-device").snapshot.fields, odd);
  // The log never names a device or shows a secret.
  server.Terminate();
  // Two separate pieces of DEVICE are looked for, so a line that shows just part of the id is
  // caught as well.
  EXPECT_FALSE(server.HasLineContaining("device-7f3a9c"));
  EXPECT_FALSE(server.HasLineContaining("Pixel"));
  EXPECT_FALSE(server.HasLineContaining(MINE.Reveal()));
}

TEST_P(DocumentStores, ADocumentIsItsOwnersAcrossClientsAndRestarts) {
  {
    ServerProcess server(Args());
    CloudDatabaseClient mine(SettingsFor(server.port));
    CloudDatabaseClient theirs(SettingsFor(server.port));
    ASSERT_EQ(Write(mine, DEVICE, RECORD).status, TaskStatus::Done);

    // The right id with the wrong secret: the answer must be a fault and must carry no fields
    // along with it.
    ReadResult peek = Read(theirs, DEVICE, THEIRS);
    EXPECT_EQ(peek.status, TaskStatus::Faulted);
    EXPECT_EQ(peek.exception, NOT_OWNER);
    EXPECT_TRUE(peek.snapshot.fields.empty());
    WriteResult overwrite = Write(theirs, DEVICE, {{"TotalCoins", std::int64_t{0}}}, THEIRS);
    EXPECT_EQ(overwrite.status, TaskStatus::Faulted);
    EXPECT_EQ(overwrite.exception, NOT_OWNER);
    // Without a secret at all (a game of before owners), nothing either.
    EXPECT_NE(Read(theirs, DEVICE, Secret()).exception.find("secret"), std::string::npos);
    // Nobody owns this id yet, so the refusal can come from the secret alone and not from the
    // ownership check.
    EXPECT_NE(Write(theirs, "fresh-device", RECORD, Secret("short")).exception.find("secret"), std::string::npos);
    EXPECT_EQ(Read(mine, DEVICE).snapshot.fields, RECORD);
    server.Terminate();
    EXPECT_FALSE(server.HasLineContaining(MINE.Reveal()));
    EXPECT_FALSE(server.HasLineContaining(THEIRS.Reveal()));
  }
  // A new process over the same store has nothing in memory from the first one, so ownership has
  // to come from what was stored with the document.
  ServerProcess restarted(Args());
  CloudDatabaseClient theirs(SettingsFor(restarted.port));
  EXPECT_EQ(Write(theirs, DEVICE, {{"TotalCoins", std::int64_t{0}}}, THEIRS).exception, NOT_OWNER);
  CloudDatabaseClient mine(SettingsFor(restarted.port));
  EXPECT_EQ(Read(mine, DEVICE).snapshot.fields, RECORD);
}

TEST_P(DocumentStores, ADocumentOfBeforeOwnersIsClaimedByItsFirstWriter) {
  // Put into the store directly, before the server starts, because a write through the client
  // would give the document an owner.
  store->PlantUnowned("Users", DEVICE, "TotalCoins", 1000);
  ServerProcess server(Args());
  CloudDatabaseClient mine(SettingsFor(server.port));
  CloudDatabaseClient theirs(SettingsFor(server.port));
  // Readable by whoever has a secret, so its phone can carry it over...
  EXPECT_EQ(Read(theirs, DEVICE, THEIRS).snapshot.fields, (Fields{{"TotalCoins", std::int64_t{1000}}}));
  // ...and its first writer's from then on.
  ASSERT_EQ(Write(mine, DEVICE, RECORD).status, TaskStatus::Done);
  EXPECT_EQ(Read(theirs, DEVICE, THEIRS).exception, NOT_OWNER);
  // Even a write with no fields is refused, so a stranger can't empty the document either.
  EXPECT_EQ(Write(theirs, DEVICE, {}, THEIRS).exception, NOT_OWNER);
  EXPECT_EQ(Read(mine, DEVICE).snapshot.fields, RECORD);
}

TEST_P(DocumentStores, NumbersThatWouldNotReadBackAreRefusedAsMalformed) {
  ServerProcess server(Args());
  CloudDatabaseClient db(SettingsFor(server.port));
  ASSERT_EQ(Write(db, DEVICE, RECORD).status, TaskStatus::Done);
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    // A good field travels with the bad one: the write must be refused as a whole, not stored
    // without Ratio. The read after the loop confirms that neither TotalCoins nor anything else
    // changed.
    WriteResult refused = Write(db, DEVICE, {{"TotalCoins", std::int64_t{1}}, {"Ratio", bad}});
    EXPECT_EQ(refused.status, TaskStatus::Faulted) << bad;
    EXPECT_EQ(refused.exception, "malformed document: field Ratio is not a finite number");
  }
  EXPECT_EQ(Read(db, DEVICE).snapshot.fields, RECORD) << "left as it was";
  // The smallest positive double, the largest finite one and negative zero: values that a
  // conversion through rounded decimal text could lose.
  const Fields extremes = {{"Tiny", 5e-324}, {"Huge", 1.7976931348623157e308}, {"Negative zero", -0.0}};
  ASSERT_EQ(Write(db, DEVICE, extremes).status, TaskStatus::Done);
  const Fields back = Read(db, DEVICE).snapshot.fields;
  EXPECT_EQ(back, extremes);
  // Equality treats -0.0 and 0.0 as the same, so the comparison above would miss a lost sign; the
  // sign bit is checked by itself.
  EXPECT_TRUE(std::signbit(std::get<double>(back.at("Negative zero"))));
}

TEST_P(DocumentStores, DocumentsBeyondTheQuotasAreRefused) {
  ServerProcess server(Args({"--max-document-fields", "3", "--max-document-bytes", "300", "--max-documents-per-hour", "3"}));
  CloudDatabaseClient db(SettingsFor(server.port));
  // The size counts field names as well as values: "Name" is 4 bytes, so 297 letters make 301 and
  // are refused, while 296 make exactly 300 and pass. An empty error means that the write is
  // accepted.
  const struct {
    const char* what;
    Fields fields;
    std::string error;
  } cases[] = {
      {"four fields", {{"a", true}, {"b", true}, {"c", true}, {"d", true}}, "document has too many fields: 4 (at most 3)"},
      {"301 bytes", {{"Name", std::string(297, 'x')}}, "document too large: 301 bytes (at most 300)"},
      {"300 bytes", {{"Name", std::string(296, 'x')}}, ""},
      {"three fields", {{"a", std::int64_t{1}}, {"b", 2.5}, {"c", std::monostate{}}}, ""},
  };
  // All four cases write to one id. The two refused ones make no document, the third makes it and
  // the fourth rewrites it, so the loop uses up one of the three new documents allowed.
  for (const auto& c : cases) EXPECT_EQ(Write(db, "quota-device", c.fields).exception, c.error) << c.what;
  // One address makes at most three documents an hour (the one above and two more); rewriting is not making.
  EXPECT_EQ(Write(db, "second-device", {{"a", true}}).status, TaskStatus::Done);
  EXPECT_EQ(Write(db, "third-device", {{"a", true}}).status, TaskStatus::Done);
  EXPECT_EQ(Write(db, "fourth-device", {{"a", true}}).exception, "too many new documents from this address, try later");
  // The hour's allowance is spent by now, yet a document that already exists can still be written.
  EXPECT_EQ(Write(db, "third-device", {{"a", false}}).status, TaskStatus::Done);
  EXPECT_FALSE(Read(db, "fourth-device").snapshot.exists);
}

TEST_P(DocumentStores, RequestsPastTheConnectionsBoundAreAnsweredBusyAtOnce) {
  ServerProcess server(Args({"--max-document-requests", "4"}));
  std::vector<std::promise<WriteResult>> answers(6);  // outlives the client, whose completions set them
  CloudDatabaseClient db(SettingsFor(server.port));
  ASSERT_EQ(Write(db, DEVICE, RECORD).status, TaskStatus::Done);  // the store exists
  // From here on accepted writes can't finish, so the first four stay outstanding and fill the
  // connection's bound of 4.
  store->Hold();
  for (size_t i = 0; i < answers.size(); ++i) {
    db.Set(Doc(DEVICE, MINE), {{"TotalCoins", std::int64_t(i)}}, [&answers, i](WriteResult r) { answers[i].set_value(std::move(r)); });
  }
  // The last two, while the first four wait for the store.
  for (size_t i = 4; i < 6; ++i) {
    // Awaited before Release, which proves that the refusal does not depend on the store. A
    // promise gives out its future once, so this loop and the later one cover separate indexes.
    auto got = answers[i].get_future();
    ASSERT_EQ(got.wait_for(ANSWER_WITHIN), std::future_status::ready);
    EXPECT_EQ(got.get().exception, BUSY);
  }
  store->Release();
  for (size_t i = 0; i < 4; ++i) {
    auto got = answers[i].get_future();
    ASSERT_EQ(got.wait_for(ANSWER_WITHIN), std::future_status::ready);
    EXPECT_EQ(got.get().status, TaskStatus::Done) << i;
  }
  // Writes 0 to 3 were accepted, so 3 must be the last value stored. A 4 or 5 would mean that a
  // refused write got through, and a smaller number that the order was lost.
  EXPECT_EQ(Read(db, DEVICE).snapshot.fields, (Fields{{"TotalCoins", std::int64_t{3}}})) << "in the order asked";
}

// Resident memory of a process, in bytes.
size_t ResidentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The kernel gives the figure in kB after a label of six characters. stoull skips the blanks
    // and stops at the unit, so "VmRSS:  2048 kB" gives 2048 * 1024 = 2097152.
    if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

TEST_P(DocumentStores, AFloodKeepsTheServersMemoryUnderItsBoundAndRoomsServed) {
  // Freed memory must go back, not into AddressSanitizer's quarantine, for the figure to mean anything.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Set before the server starts, because a child process takes its environment at launch. Options
  // already present are kept and this one is added after them.
  setenv("ASAN_OPTIONS", ((asan ? std::string(asan) + ":" : std::string()) + "quarantine_size_mb=4").c_str(), 1);
  constexpr size_t BOUND = 2 << 20;
  // The request and call limits are raised far beyond what the flood sends, so that the bound on
  // queued bytes, 2 MiB here, is the one that turns writes away.
  ServerProcess server(Args({"--max-document-queue-bytes", std::to_string(BOUND), "--max-document-requests", "100000",
                             "--max-calls-per-second", "1000000", "--io-threads", "2"}));
  {
    // The first write opens the store and this client is gone before the baseline is measured, so
    // neither counts as growth caused by the flood.
    CloudDatabaseClient db(SettingsFor(server.port));
    ASSERT_EQ(Write(db, DEVICE, RECORD).status, TaskStatus::Done);
  }
  const size_t before = ResidentBytes(server.Pid());
  store->Hold();
  // 40 connections, 200 writes of 8 KB each: 64 MB, all waiting for the store were they let in.
  constexpr int CONNECTIONS = 40, WRITES = 200;
  std::vector<std::unique_ptr<testing::RawConnection>> flood;
  const std::string hello = *EncodeFrame(ClientMessage{Hello{PROTOCOL_VERSION, TEST_APP_KEY}});
  for (int c = 0; c < CONNECTIONS; ++c) {
    auto& raw = flood.emplace_back(std::make_unique<testing::RawConnection>(server.port));
    raw->Send(hello);
  }
  // Writes go round the connections in turn rather than one connection at a time, so all forty
  // compete for the same queue.
  for (int w = 0; w < WRITES; ++w) {
    for (int c = 0; c < CONNECTIONS; ++c) {
      DocumentSet set{w + 1, "Users", DEVICE, {{"Junk", std::string(8000, 'j')}}, MINE.Reveal()};
      flood[c]->Send(*EncodeFrame(ClientMessage{set}));
      flood[c]->ReadSome(std::chrono::milliseconds(0));  // keeps the answers from filling the socket
    }
  }
  // Everything sent has been taken in once a Ping sent after it is answered; a room is served meanwhile.
  size_t busy = 0;
  for (auto& raw : flood) {
    raw->Send(*EncodeFrame(ClientMessage{Ping{}}));
    EXPECT_TRUE(raw->WaitFor<Pong>(ANSWER_WITHIN));
    for (const ServerMessage& m : raw->received) {
      // Counts refused writes among everything the connection has received, including the answers
      // read during the flood itself.
      if (auto* w = std::get_if<DocumentWritten>(&m); w && w->error == BUSY) ++busy;
    }
  }
  testing::RawConnection host(server.port), guest(server.port);
  host.Send(hello + *EncodeFrame(ClientMessage{CreateRoom{"flooded", true, true, 2, {}, {}}}));
  ASSERT_TRUE(host.WaitFor<Joined>(ANSWER_WITHIN));
  guest.Send(hello + *EncodeFrame(ClientMessage{JoinByName{"flooded"}}));
  ASSERT_TRUE(guest.WaitFor<Joined>(ANSWER_WITHIN));
  host.Send(*EncodeFrame(ClientMessage{CallRequest{1, "Hi", {int32_t{7}}, Recipients::Others, false}}));
  EXPECT_TRUE(guest.WaitFor<Call>(ANSWER_WITHIN));
  // Must be measured before Release, while the accepted writes are still held in memory.
  const size_t during = ResidentBytes(server.Pid());
  store->Release();
  // At 8000 bytes of text each, 2 MiB holds about 260 writes of the 8000 sent, so asking for more
  // than 4000 refusals leaves a wide margin.
  EXPECT_GT(busy, size_t(CONNECTIONS * WRITES / 2)) << "most of the flood was turned away";
  // The allowance is the 2 MiB queue plus 24 MiB for connections and allocator overhead, still
  // well below the 64 MB that an unbounded queue would hold.
  EXPECT_LT(during, before + BOUND + (24 << 20)) << "resident " << (during >> 20) << " MiB, " << (before >> 20)
                                                  << " MiB before the flood";
  if (asan) setenv("ASAN_OPTIONS", asan, 1);
  else unsetenv("ASAN_OPTIONS");
}

TEST_P(DocumentStores, AcknowledgedWritesSurviveTheServerBeingKilled) {
  constexpr int DOCUMENTS = 8, KILL_AFTER = 400;
  // -1 stands for nothing acknowledged yet; the values written start at 0.
  std::vector<int64_t> acknowledged(DOCUMENTS, -1);
  {
    ServerProcess server(Args({"--max-calls-per-second", "1000000"}));
    // Guards acks, killed and acknowledged, which the completions change while the test body
    // waits.
    std::mutex mutex;
    std::condition_variable changed;
    int acks = 0;
    bool killed = false;  // from then on, failures are the kill's
    auto db = std::make_unique<CloudDatabaseClient>(SettingsFor(server.port));
    // Each document is written over and over, the next write asked as the last is acknowledged.
    std::function<void(int, int64_t)> writeNext = [&](int d, int64_t value) {
      db->Set(Doc("device-" + std::to_string(d), MINE), {{"TotalCoins", value}, {"Pad", std::string(200, 'p')}},
              [&, d, value](WriteResult r) {
                std::lock_guard lock(mutex);
                if (killed) return;
                if (r.status != TaskStatus::Done) {
                  ADD_FAILURE() << "document " << d << ": " << r.exception;
                  return;
                }
                acknowledged[d] = value;
                ++acks;
                changed.notify_all();
                // Called with the mutex held, so Set must not run its completion before it
                // returns: that would lock the same mutex twice on one thread.
                writeNext(d, value + 1);
              });
    };
    // Gone first, however this block ends: no completion may run once what it touches is gone.
    struct Stop {
      std::unique_ptr<CloudDatabaseClient>& db;
      ~Stop() { db.reset(); }
    } stop{db};
    for (int d = 0; d < DOCUMENTS; ++d) writeNext(d, 0);
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, 3 * ANSWER_WITHIN, [&] { return acks >= KILL_AFTER; }));
      // The flag is set and the signal sent under one lock, so no acknowledgement can be recorded
      // in between and the recorded values are final. The lock is released before stop resets the
      // client, so a completion waiting for it can get through and return.
      killed = true;
      kill(server.Pid(), SIGKILL);  // during the writes: only what was committed remains
    }
  }
  ServerProcess restarted(Args());
  CloudDatabaseClient db(SettingsFor(restarted.port));
  for (int d = 0; d < DOCUMENTS; ++d) {
    ReadResult back = Read(db, "device-" + std::to_string(d));
    ASSERT_EQ(back.status, TaskStatus::Done);
    ASSERT_TRUE(back.snapshot.exists);
    const int64_t stored = std::get<int64_t>(back.snapshot.fields.at("TotalCoins"));
    // The write after the last acknowledged one may have been committed before the kill, unanswered.
    EXPECT_GE(stored, acknowledged[d]) << "document " << d;
    // A document has at most one write outstanding, because the next is asked after the
    // acknowledgement. If 49 was the last one acknowledged, the store may hold 49 or 50, but
    // nothing else.
    EXPECT_LE(stored, acknowledged[d] + 1) << "document " << d;
    EXPECT_EQ(back.snapshot.fields.at("Pad"), platform::FieldValue(std::string(200, 'p'))) << "whole, not torn";
  }
}

// Every TEST_P above runs once per kind; the last argument puts the store's name in the test's
// name instead of an index.
INSTANTIATE_TEST_SUITE_P(Stores, DocumentStores, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return testing::StoreKindName(info.param); });

TEST(CloudDatabase, FailsClearlyWithoutAStoreOrAServer) {
  ServerProcess server;  // no --documents
  CloudDatabaseClient db(SettingsFor(server.port));
  ReadResult read = Read(db, DEVICE);
  EXPECT_EQ(read.status, TaskStatus::Faulted);
  EXPECT_EQ(read.exception, "this server keeps no documents");
  EXPECT_EQ(Write(db, DEVICE, RECORD).status, TaskStatus::Faulted);

  // Kept so that the second client can aim at a port whose server has stopped.
  const uint16_t port = server.port;
  server.Terminate();
  CloudDatabaseClient orphan(SettingsFor(port));
  EXPECT_EQ(Write(orphan, DEVICE, RECORD).status, TaskStatus::Faulted);
  // The next request tries a new connection rather than giving up for good.
  EXPECT_EQ(Read(orphan, DEVICE).status, TaskStatus::Faulted);
}

TEST(CloudDatabase, TheServerRefusesAFileThatIsNotAStoreOfItsOwn) {
  TestStore store(StoreKind::Sqlite);
  {
    std::FILE* f = std::fopen(store.Where().c_str(), "w");
    std::fputs("a text file, not a database", f);
    std::fclose(f);
  }
  // Port 0 lets the system choose a free one, so the failure can't be a clash over the port. The
  // error must name the file, so that an operator can tell which path was wrong.
  const auto result = testing::RunServerToEnd({"--port", "0", "--documents", store.Where()});
  EXPECT_NE(result.exitStatus, 0);
  EXPECT_NE(result.errors.find(store.Where()), std::string::npos) << result.errors;
}

TEST(CloudDatabase, AnUnreachablePostgresStopsTheServerWithoutShowingItsPassword) {
  // A host that starts with a slash is a socket folder to libpq, so the connection fails locally
  // without any network.
  const auto result = testing::RunServerToEnd(
      {"--port", "0", "--documents", "postgresql://coilrush:hunter22@/nowhere?host=/nonexistent-folder"});
  EXPECT_NE(result.exitStatus, 0);
  // The address is still shown with its user and database, so the message stays useful; the next
  // check makes sure that the password is nowhere in it.
  EXPECT_NE(result.errors.find("postgresql://coilrush@/nowhere"), std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find("hunter22"), std::string::npos) << result.errors;
}

// A file-size limit (prlimit --fsize, ulimit -f) fails the write that passes it, with the full
// disk's error, instead of killing the server with SIGXFSZ.
TEST(CloudDatabase, AFileSizeLimitGivesTheFullDiskErrorAndTheServerGoesOn) {
  TestStore store(StoreKind::Sqlite);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Lowers just the soft limit. The hard one stays as saved, and a process may raise its soft
  // limit back up to that without privileges.
  small.rlim_cur = 256 * 1024;  // inherited by the server, then given back to this process
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::unique_ptr<ServerProcess> server;
  try {
    server = std::make_unique<ServerProcess>(std::vector<std::string>{"--documents", store.Where()});
  } catch (...) {
    // Restored on this path too, or the small limit would stay on the test process and fail its
    // own later writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    throw;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  CloudDatabaseClient db(SettingsFor(server->port));
  ASSERT_EQ(Write(db, DEVICE, RECORD).status, TaskStatus::Done);
  // Starts as Done so that the loop runs at least once; it then ends at the first refused write.
  WriteResult full{TaskStatus::Done, {}};
  // Up to 200 writes of 8000 bytes come to 1.6 MB against a limit of 256 KiB. The letter changes
  // with each pass, so no write repeats the one before it.
  for (int i = 0; i < 200 && full.status == TaskStatus::Done; ++i) {
    full = Write(db, "filler", {{"Pad", std::string(8000, 'a' + i % 26)}});
  }
  ASSERT_EQ(full.status, TaskStatus::Faulted);
  EXPECT_EQ(full.exception,
            "document store failed: no space left for the documents (the disk is full or the file is at its size limit)");
  // Alive: what was stored still reads, and the log says what failed.
  EXPECT_EQ(Read(db, DEVICE).snapshot.fields, RECORD);
  // An exit status of 0 shows an orderly stop, not a process that a signal had ended earlier.
  EXPECT_EQ(server->Terminate(), 0);
  EXPECT_TRUE(server->HasLineContaining("not written: no space left"));
}

}  // namespace
}  // namespace coil::net
