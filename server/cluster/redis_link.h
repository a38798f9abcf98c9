#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cluster/redis_scripts.h"
#include "core/server_settings.h"

struct redisContext;

namespace coil::server::redis {

// What a script answered: its array flattened to text (numbers in decimal, nil as ""), or its
// one value as the single item.
struct Reply {
  std::vector<std::string> items;
  const std::string& operator[](size_t i) const { return items.at(i); }
  size_t size() const { return items.size(); }
};

// One connection to Redis through hiredis, for one thread at a time. Connects on first use and
// again after a failure; every wait is bounded by `timeout`, so an unreachable Redis costs one
// timeout, never a hang.
class Link {
 public:
  Link(HostPort where, std::chrono::milliseconds timeout);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  enum class Outcome { Done, Unreachable, Refused };
  // Runs the script with ARGV = args; `error` says why when not Done (Refused: Redis answered
  // with an error, a fault of ours rather than of the network).
  Outcome Run(const Script& script, const std::vector<std::string>& args, Reply& reply, std::string& error);
  // A plain command (tests and the benchmark use FLUSHALL, KEYS and the like).
  Outcome Command(const std::vector<std::string>& args, Reply& reply, std::string& error);
  void Close();

 private:
  bool Connect(std::string& error);
  Outcome Call(const std::vector<std::string_view>& args, Reply& reply, std::string& error);

  HostPort where;
  std::chrono::milliseconds timeout;
  redisContext* context = nullptr;
  std::map<std::string_view, std::string> loaded;  // script name -> sha1, on this connection
};

}  // namespace coil::server::redis
