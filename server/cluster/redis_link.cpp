/*
 * Sends commands and Lua scripts to one Redis server through blocking hiredis calls and hands each
 * answer back as a flat list of text. Run and Command both go through Call, which connects when
 * needed, sends, and sorts the result into done, refused or unreachable. Run sends a script by its
 * hash, loading it first when `loaded` has none and once more when Redis no longer knows it.
 */
#include "cluster/redis_link.h"

#include <hiredis/hiredis.h>

namespace coil::server::redis {

namespace {

timeval ToTimeval(std::chrono::milliseconds ms) {
  // The microseconds hold just the part below a second: 1500 ms becomes 1 s and 500000 us.
  return {static_cast<time_t>(ms.count() / 1000), static_cast<suseconds_t>((ms.count() % 1000) * 1000)};
}

// Nested arrays lose their structure: an array of 1 and an inner array of "a" and nil becomes "1",
// "a", "".
void Flatten(const redisReply* r, Reply& out) {
  switch (r->type) {
    case REDIS_REPLY_ARRAY:
      for (size_t i = 0; i < r->elements; ++i) Flatten(r->element[i], out);
      break;
    case REDIS_REPLY_INTEGER: out.items.push_back(std::to_string(r->integer)); break;
    case REDIS_REPLY_NIL: out.items.emplace_back(); break;
    default: out.items.emplace_back(r->str, r->len); break;
  }
}

}  // namespace

Link::Link(HostPort where, std::chrono::milliseconds timeout) : where(std::move(where)), timeout(timeout) {}

Link::~Link() { Close(); }

void Link::Close() {
  if (context) redisFree(context);
  context = nullptr;
  // The scripts stay loaded in Redis for a new connection; a Redis that restarted says NOSCRIPT.
}

bool Link::Connect(std::string& error) {
  if (context) return true;
  context = redisConnectWithTimeout(where.host.c_str(), where.port, ToTimeval(timeout));
  // hiredis may hand back a context that carries an error; its text is copied before Close frees
  // it.
  if (!context || context->err) {
    error = context ? context->errstr : "out of memory";
    Close();
    return false;
  }
  redisSetTimeout(context, ToTimeval(timeout));
  return true;
}

Link::Outcome Link::Call(const std::vector<std::string_view>& args, Reply& reply, std::string& error) {
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (std::string_view a : args) {
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
  redisReply* r = nullptr;
  // A connection idle since before Redis restarted fails its first command: one more try, on a new one.
  for (int attempt = 0; attempt < 2 && !r; ++attempt) {
    const bool fresh = !context;
    if (!Connect(error)) return Outcome::Unreachable;
    r = static_cast<redisReply*>(redisCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    if (r) break;
    error = context->err ? context->errstr : "no reply";
    Close();  // a broken or timed-out connection is never reused
    const bool timedOut = error.find("imeout") != std::string::npos || error.find("temporarily unavailable") != std::string::npos;
    // Just a reused connection that broke is retried; after a timeout a second try could double
    // the wait.
    if (fresh || timedOut) return Outcome::Unreachable;
  }
  if (!r) return Outcome::Unreachable;
  reply.items.clear();
  Outcome outcome = Outcome::Done;
  if (r->type == REDIS_REPLY_ERROR) {
    error.assign(r->str, r->len);
    outcome = Outcome::Refused;
  } else {
    Flatten(r, reply);
  }
  freeReplyObject(r);
  return outcome;
}

Link::Outcome Link::Run(const Script& script, const std::vector<std::string>& args, Reply& reply, std::string& error) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!loaded.contains(script.name)) {
      Reply sha;
      if (Outcome o = Call({"SCRIPT", "LOAD", script.body}, sha, error); o != Outcome::Done) return o;
      loaded[script.name] = sha.items.empty() ? std::string() : sha[0];
    }
    const std::string sha = loaded[script.name];
    // The "0" tells Redis that no keys follow, so the scripts get all of `args` in ARGV, from
    // ARGV[1] on.
    std::vector<std::string_view> argv = {"EVALSHA", sha, "0"};
    for (const std::string& a : args) argv.push_back(a);
    const Outcome o = Call(argv, reply, error);
    // A Redis that restarted has forgotten its scripts: load again, once.
    if (o == Outcome::Refused && error.starts_with("NOSCRIPT")) {
      loaded.erase(script.name);
      continue;
    }
    if (o == Outcome::Refused) error = "script " + std::string(script.name) + ": " + error;
    return o;
  }
  // Reached when both attempts ended in NOSCRIPT; `error` still holds that answer.
  return Outcome::Refused;
}

Link::Outcome Link::Command(const std::vector<std::string>& args, Reply& reply, std::string& error) {
  return Call(std::vector<std::string_view>(args.begin(), args.end()), reply, error);
}

}  // namespace coil::server::redis
