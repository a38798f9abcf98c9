#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "protocol/messages.h"

namespace coil::server {

class DocumentStore;

// The cloud documents of coilrush-server: whole-document reads and writes by collection and id,
// done in order on a thread of their own so that no room waits for the disk. Requests queued
// while the disk is busy are done together in one transaction; every answer of that batch
// comes only after its commit, so a write is durable before it is acknowledged.
//
// Every document has an owner: the first request that writes it with a secret (a document of
// before owners is claimed by its next writer). Reads and writes by anyone else are refused.
// The service sees only the hash of the secret.
//
// Document ids name players' devices: the log shows them only as a tag that is salted per run.
class DocumentService {
 public:
  struct Result {
    std::string error;  // empty when done
    bool exists = false;
    net::DocumentFields fields;
  };
  // Runs on the service's thread; must only hand the result over.
  using Done = std::function<void(Result)>;
  using Log = std::function<void(std::string_view)>;

  struct Limits {
    size_t maxWaitingBytes = 64 * 1024 * 1024;  // of all requests asked and not yet answered
    double documentsPerHour = 100;              // documents made per source address
  };

  struct Request {
    bool write = false;
    std::string collection;
    std::string id;
    std::string owner;    // OwnerHash of the sender's secret
    std::string address;  // where it came from: new documents are counted per address
    net::DocumentFields fields;
  };

  // Opens the store (a SQLite file or a postgresql:// URL); throws std::runtime_error naming it
  // when it cannot.
  DocumentService(const std::string& where, Limits limits, Log log);
  // Finishes what was asked (answers included), then stops.
  ~DocumentService();
  DocumentService(const DocumentService&) = delete;
  DocumentService& operator=(const DocumentService&) = delete;

  // Queues the request; false, with nothing queued, when the waiting requests would pass
  // maxWaitingBytes (the caller answers "busy, try later" at once).
  bool Ask(Request request, Done done);

  // What the log shows for a document.
  std::string Tag(std::string_view collection, std::string_view id) const;
  // Bytes of requests now waiting (for tests and benchmarks).
  size_t WaitingBytes() const { return waitingBytes_.load(std::memory_order_relaxed); }

  // What a request costs of maxWaitingBytes: its texts, its fields and the bookkeeping around them.
  static size_t Cost(const Request& request);

 private:
  struct Job {
    Request request;
    size_t cost = 0;
    Done done;
  };
  // New documents one source address may still make: refilled over the hour.
  struct Allowance {
    double left = 0;
    std::chrono::steady_clock::time_point at;
  };
  void Run();
  void RunBatch(std::deque<Job>& batch);
  Result Serve(const Request& request);
  // The address's allowance, refilled up to now.
  Allowance& AllowanceOf(const std::string& address);

  std::unique_ptr<DocumentStore> store_;
  Limits limits_;
  Log log_;
  std::uint64_t salt_;
  std::atomic<size_t> waitingBytes_{0};
  std::unordered_map<std::string, Allowance> allowances_;  // the service's thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace coil::server
