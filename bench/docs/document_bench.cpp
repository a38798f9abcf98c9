// The document service's acknowledged writes, on SQLite and on PostgreSQL, beside a bare insert
// loop on the same store: one at a time (each waits for its acknowledgement, so each is one
// commit and one flush to disk) and in bursts (a burst's writes go into few transactions).
// Figures are items/s of acknowledged writes, on the file system of the temporary folder; the
// PostgreSQL rows run in a throwaway cluster there (skipped when PostgreSQL is not installed).
// Each row prints `acked_per_s`, the service's acknowledged writes per second, `bare_per_s`, a
// bare loop of the same rows written by hand in one thread (one transaction per burst) on a
// store of the same kind in the same folder, and `ratio`, the first over the second: medians of
// rounds in which the two take turns.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "docs/document_service.h"
#include "support/throwaway_postgres.h"

namespace {

namespace fs = std::filesystem;
using coil::net::DocumentFields;
using coil::server::DocumentService;

enum Store : int { SQLITE = 0, POSTGRES = 1 };

DocumentFields Record(int64_t coins) {
  DocumentFields f;
  for (const char* key : {"AdValue", "RewardDay", "TotalGems", "TotalShields", "TotalBoosts", "TotalMagnets",
                          "TotalFreezes", "TotalSwappings", "AvatarIdv2"}) {
    f[key] = int64_t{1};
  }
  f["TotalCoins"] = coins;
  f["RewardTimer"] = std::string("2026-12-23T08:00:00.0000000Z");
  f["SocialName"] = std::string("Ada Lovelace");
  f["GuestName"] = std::string("Guest_1234");
  f["FacebookID"] = std::string("1001");
  f["WelcomeReward"] = true;
  return f;
}

DocumentService::Request Write(std::string id, DocumentFields fields) {
  return {true, "Users", std::move(id), std::string(32, 'o'), "127.0.0.1", std::move(fields)};
}

// Every writer here is on one address: the per-address allowance would count them as one phone.
DocumentService::Limits Unbounded() {
  DocumentService::Limits limits;
  limits.documentsPerHour = 1e12;
  limits.maxWaitingBytes = size_t(1) << 40;
  return limits;
}

// A fresh store of either kind in a temporary folder.
struct Place {
  explicit Place(Store store) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (store == POSTGRES) postgres = std::make_unique<coil::testing::ThrowawayPostgres>(folder);
  }
  ~Place() {
    postgres.reset();
    fs::remove_all(folder);
  }
  std::string Where() const { return postgres ? postgres->Url() : (folder / "documents.db").string(); }

  // Two places live at once (the service's store, then the bare loop's): named by their address.
  fs::path folder = fs::temp_directory_path() / ("document-bench-" + std::to_string(getpid()) + "-" +
                                                 std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  std::unique_ptr<coil::testing::ThrowawayPostgres> postgres;
};

bool Skip(benchmark::State& state) {
  if (state.range(0) == POSTGRES && !coil::testing::ThrowawayPostgres::Installed()) {
    state.SkipWithError("PostgreSQL is not installed");
    return true;
  }
  return false;
}

// Waits for `count` acknowledgements.
struct Acks {
  std::mutex mutex;
  std::condition_variable done;
  int64_t count = 0;
  int64_t failed = 0;
  void Add(const DocumentService::Result& r) {
    {
      std::lock_guard lock(mutex);
      ++count;
      if (!r.error.empty()) ++failed;
    }
    // After unlocking, so the woken waiter does not block on the lock at once.
    done.notify_all();
  }
  void WaitFor(int64_t n) {
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return count >= n; });
  }
};

// ---- the bare loops: the same rows, written by hand in this thread, one transaction a burst ----

class BareSqlite {
 public:
  explicit BareSqlite(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
         "CREATE TABLE documents (collection TEXT NOT NULL, id TEXT NOT NULL, owner BLOB, PRIMARY KEY (collection, id)) WITHOUT ROWID;"
         "CREATE TABLE fields (collection TEXT NOT NULL, id TEXT NOT NULL, name TEXT NOT NULL, kind INTEGER NOT NULL, value,"
         " PRIMARY KEY (collection, id, name)) WITHOUT ROWID");
    Prepare("INSERT INTO documents VALUES (?1, ?2, ?3) ON CONFLICT (collection, id) DO UPDATE SET owner = excluded.owner", &doc_);
    Prepare("DELETE FROM fields WHERE collection = ?1 AND id = ?2", &clear_);
    Prepare("INSERT INTO fields VALUES (?1, ?2, ?3, ?4, ?5)", &put_);
  }
  ~BareSqlite() {
    for (sqlite3_stmt* s : {doc_, clear_, put_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  void Begin() { Exec("BEGIN IMMEDIATE"); }
  void Commit() { Exec("COMMIT"); }
  void Put(const std::string& id, const DocumentFields& fields) {
    Bind(doc_, id);
    sqlite3_bind_blob(doc_, 3, "oooooooooooooooooooooooooooooooo", 32, SQLITE_STATIC);
    Step(doc_);
    Bind(clear_, id);
    Step(clear_);
    for (const auto& [name, value] : fields) {
      Bind(put_, id);
      sqlite3_bind_text(put_, 3, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      if (const auto* text = std::get_if<std::string>(&value)) {
        sqlite3_bind_int(put_, 4, 4);
        sqlite3_bind_text(put_, 5, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
      } else {
        sqlite3_bind_int(put_, 4, 2);
        sqlite3_bind_int64(put_, 5, std::holds_alternative<int64_t>(value) ? std::get<int64_t>(value) : 1);
      }
      Step(put_);
    }
  }

 private:
  void Exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  void Prepare(const char* sql, sqlite3_stmt** s) { sqlite3_prepare_v2(db_, sql, -1, s, nullptr); }
  static void Bind(sqlite3_stmt* s, const std::string& id) {
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, "Users", 5, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
  }
  static void Step(sqlite3_stmt* s) { sqlite3_step(s); }
  sqlite3* db_ = nullptr;
  sqlite3_stmt* doc_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
};

// The PostgreSQL store's row: the document's fields as one value (here of the same size).
class BarePostgres {
 public:
  explicit BarePostgres(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    Exec("SET synchronous_commit = on");
    Exec("CREATE TABLE bare_documents (collection bytea NOT NULL, id bytea NOT NULL, owner bytea, fields bytea NOT NULL,"
         " PRIMARY KEY (collection, id))");
    PQclear(PQprepare(conn_, "put",
                      "INSERT INTO bare_documents VALUES ($1, $2, $3, $4) ON CONFLICT (collection, id)"
                      " DO UPDATE SET owner = EXCLUDED.owner, fields = EXCLUDED.fields",
                      4, nullptr));
  }
  ~BarePostgres() { PQfinish(conn_); }
  void Begin() { Exec("BEGIN"); }
  void Commit() { Exec("COMMIT"); }
  void Put(const std::string& id, const DocumentFields&) {
    static const std::string blob(330, 'f');  // about what the record encodes to
    static const std::string owner(32, 'o');
    const char* values[] = {"Users", id.data(), owner.data(), blob.data()};
    const int lengths[] = {5, static_cast<int>(id.size()), 32, static_cast<int>(blob.size())};
    const int formats[] = {1, 1, 1, 1};
    PQclear(PQexecPrepared(conn_, "put", 4, values, lengths, formats, 1));
  }

 private:
  void Exec(const char* sql) { PQclear(PQexec(conn_, sql)); }
  PGconn* conn_;
};

// Writes `items` records `burst` to a transaction and returns the writes per second.
template <class Bare>
double BareLoop(Bare& bare, int64_t items, int64_t burst, int64_t& written) {
  const auto start = std::chrono::steady_clock::now();
  for (const int64_t end = written + items; written < end;) {
    bare.Begin();
    for (int64_t i = 0; i < burst; ++i, ++written) {
      bare.Put("device-" + std::to_string(burst == 1 ? written % 1000 : i), Record(written));
    }
    bare.Commit();
  }
  return items / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The service's acknowledged writes per second over `items` writes, `burst` asked at once.
double ServiceLoop(DocumentService& service, Acks& acks, int64_t items, int64_t burst, int64_t& asked) {
  const auto start = std::chrono::steady_clock::now();
  for (const int64_t end = asked + items; asked < end;) {
    for (int64_t i = 0; i < burst; ++i, ++asked) {
      const std::string id = "device-" + std::to_string(burst == 1 ? asked % 1000 : i);
      service.Ask(Write(id, Record(asked)), [&acks](const DocumentService::Result& r) { acks.Add(r); });
    }
    acks.WaitFor(asked);
  }
  return items / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// range(0): the store; range(1): how many phones write at once (1: one at a time, each waiting
// for its acknowledgement; more: as after a reward that changes seven values on many phones).
// The machine may be shared: the service and the bare loop take turns, ROUNDS rounds, each on
// its own store in the same folder, and the row gives medians.
void BM_Service(benchmark::State& state) {
  if (Skip(state)) return;
  constexpr int ROUNDS = 7;
  const Store kind = static_cast<Store>(state.range(0));
  const int64_t burst = state.range(1);
  const int64_t items = burst == 1 ? 300 : burst * 40;
  Place servicePlace(kind), barePlace(kind);
  DocumentService service(servicePlace.Where(), Unbounded(), nullptr);
  Acks acks;
  std::unique_ptr<BareSqlite> bareSqlite;
  std::unique_ptr<BarePostgres> barePostgres;
  if (kind == SQLITE) bareSqlite = std::make_unique<BareSqlite>(barePlace.Where());
  else barePostgres = std::make_unique<BarePostgres>(barePlace.Where());
  std::vector<double> served, bare, ratios;
  int64_t asked = 0, written = 0;
  for (auto _ : state) {
    for (int round = 0; round < ROUNDS; ++round) {
      served.push_back(ServiceLoop(service, acks, items, burst, asked));
      bare.push_back(kind == SQLITE ? BareLoop(*bareSqlite, items, burst, written) : BareLoop(*barePostgres, items, burst, written));
      ratios.push_back(served.back() / bare.back());
    }
  }
  if (acks.failed) state.SkipWithError("some writes failed");
  state.counters["acked_per_s"] = Median(served);
  state.counters["bare_per_s"] = Median(bare);
  state.counters["ratio"] = Median(ratios);
}

void Rows(benchmark::internal::Benchmark* b) {
  for (int64_t store : {SQLITE, POSTGRES}) {
    for (int64_t burst : {1, 16, 256}) b->Args({store, burst});
  }
  b->ArgNames({"store", "burst"})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Service)->Apply(Rows);

}  // namespace

BENCHMARK_MAIN();
