#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>

#include "backends/net/client_link.h"
#include "backends/net/client_settings.h"
#include "backends/net/net_runtime.h"
#include "platform/cloud_database.h"

namespace coil::net {

// The cloud database as a client of coilrush-server's document service, on a connection of its
// own (made for a request when none is open, closed once no request waits for an answer, so an
// idle game keeps no heartbeat going for it). Completions run on this
// client's own completion thread, never on the caller's: callers hand results over as the
// platform header asks. On a transport of its own (the browser's) there is no such thread: the
// completions run as the answers arrive, from the transport's event loop. A request in flight when the connection is lost completes Faulted; it
// is not sent again, so a write is never applied twice behind the game's back.
class CloudDatabaseClient final : public platform::CloudDatabase {
 public:
  explicit CloudDatabaseClient(ClientSettings settings, std::shared_ptr<NetRuntime> runtime = nullptr);
  CloudDatabaseClient(ClientSettings settings, Transport transport);
  // Pending completions are dropped, never run after this returns.
  ~CloudDatabaseClient() override;
  CloudDatabaseClient(const CloudDatabaseClient&) = delete;
  CloudDatabaseClient& operator=(const CloudDatabaseClient&) = delete;

  void GetSnapshot(const platform::DocumentRef& document, std::function<void(platform::ReadResult)> onDone) override;
  void Set(const platform::DocumentRef& document, platform::Fields fields,
           std::function<void(platform::WriteResult)> onDone) override;

  // The completion of one request.
  using Pending = std::variant<std::function<void(platform::ReadResult)>, std::function<void(platform::WriteResult)>>;

 private:
  // Sends `frame` for request `id` on the live connection, opening one when needed.
  void Send(int32_t id, Pending pending, const std::function<std::string(int32_t)>& encode);
  // Runs the completions of everything that arrived; false once the client is stopping.
  bool CompleteArrived();

  ClientSettings settings_;
  Transport transport_;
  std::shared_ptr<EventQueue> events_;
  std::mutex mutex_;  // guards everything below
  std::shared_ptr<ClientLink> connection_;
  uint64_t connectionId_ = 0;
  int32_t nextRequest_ = 1;
  struct InFlight {
    uint64_t connectionId;
    Pending done;
  };
  std::map<int32_t, InFlight> inFlight_;
  bool stopping_ = false;
  std::thread completions_;
};

}  // namespace coil::net
