#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "protocol/messages.h"

namespace coil::server {

class DocumentStore;

// The cloud documents of coilrush-server: whole-document reads and writes by collection and id,
// done in order on a thread of their own so that no room waits for the disk. Requests queued
// while the disk is busy are done together in one transaction; every answer of that batch
// comes only after its commit, so a write is durable before it is acknowledged.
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

  // Opens the store; throws std::runtime_error naming the file when it cannot.
  DocumentService(const std::string& path, Log log);
  // Finishes what was asked (answers included), then stops.
  ~DocumentService();
  DocumentService(const DocumentService&) = delete;
  DocumentService& operator=(const DocumentService&) = delete;

  void Get(std::string collection, std::string id, Done done);
  void Set(std::string collection, std::string id, net::DocumentFields fields, Done done);

  // What the log shows for a document.
  std::string Tag(std::string_view collection, std::string_view id) const;

 private:
  struct Job {
    bool write = false;
    std::string collection;
    std::string id;
    net::DocumentFields fields;
    Done done;
  };
  void Push(Job job);
  void Run();
  void RunBatch(std::deque<Job>& batch);

  std::unique_ptr<DocumentStore> store_;
  Log log_;
  std::uint64_t salt_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace coil::server
