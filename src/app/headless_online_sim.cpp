/*
 * Plays seeded matches one after another, each with several phones joined through a server, and
 * turns every outcome into a JSON line. RunOnlineSim sets up a server core and a set of phones for
 * each match, lets OnlineMatch drive and compare them, then collects draws, logs and ranking.
 * Errors within a match stay in its line, while bad addresses in the servers list or an unwritable
 * draw log throw before the first match. The exit status comes from the count of lines with an
 * error.
 */
#include "app/headless_online_sim.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "app/draw_log.h"
#include "app/lockstep_server.h"
#include "app/match_log_file.h"
#include "app/online_match.h"
#include "app/online_phones.h"
#include "core/room_server.h"
#include "match/manager_of_game.h"
#include "rules/match_recorder.h"

namespace coil {

namespace {

// Splits HOST:PORT at the last colon, so "node:7000" gives host "node" and port 7000. An empty
// address keeps the default host and takes hostedPort, the port of the core started in this
// process.
net::ClientSettings Target(const std::string& address, uint16_t hostedPort) {
  net::ClientSettings settings;
  if (address.empty()) {
    settings.port = hostedPort;
    return settings;
  }
  const auto colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0) throw std::invalid_argument("--server and --servers take HOST:PORT, not " + address);
  settings.host = address.substr(0, colon);
  const std::string digits = address.substr(colon + 1);
  int port = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // from_chars stops at the first character that is no digit, so "70x" is caught by the end test;
  // an empty port gives an error code, and 70000 parses but is out of range.
  if (error != std::errc() || end != digits.data() + digits.size() || port <= 0 || port > 65535) {
    throw std::invalid_argument("the port of --server or --servers must be a whole number from 1 to 65535, not " + address);
  }
  settings.port = static_cast<uint16_t>(port);
  // A server reachable from elsewhere asks for the operator's key, which comes from the
  // environment, never from a flag (it would show in the process list).
  if (const char* key = std::getenv("COILRUSH_APP_KEY"); key && *key) settings.appKey = key;
  return settings;
}

// Writes each phone's log; "" when they are all the same, else what differs.
std::string RecordPhones(OnlinePhones& phones, int count, const std::string& folder, std::uint64_t seed) {
  // The first phone's log is the reference for the others. Only the first phone that differs is
  // described, yet the loop goes on so that every phone's log is written.
  std::string first;
  std::string differ;
  for (int k = 0; k < count; ++k) {
    App& app = *phones.phones()[static_cast<std::size_t>(k)].app;
    std::ostringstream text;
    WriteLog(app.Shared<MatchRecorder>().Log(), text);
    WriteMatchLog(app, folder, seed, "-phone-" + std::to_string(k + 1));
    if (k == 0) {
      first = text.str();
    } else if (differ.empty() && text.str() != first) {
      std::istringstream a(first), b(text.str());
      std::string la, lb;
      int number = 0;
      while (true) {
        // Both reads happen on each pass, which keeps the two streams on the same line. If one log
        // ends after 3 matching lines, the pass that finds this has number 4, and 4 is reported.
        bool moreA = static_cast<bool>(std::getline(a, la)), moreB = static_cast<bool>(std::getline(b, lb));
        ++number;
        if (!moreA || !moreB || la != lb) break;
      }
      differ = "the logs of phone 1 and phone " + std::to_string(k + 1) + " differ at line " + std::to_string(number);
    }
  }
  return differ;
}

}  // namespace

int RunOnlineSim(const OnlineSimOptions& options, std::ostream& out, std::ostream& err) {
  if (!options.server.empty() && !options.servers.empty()) throw std::invalid_argument("give --server or --servers, not both");
  const bool external = !options.server.empty() || !options.servers.empty();
  std::ofstream drawLog;
  if (!options.drawLog.empty()) {
    // Emptied once here and then kept open, so the draws of all matches follow one another in one
    // file.
    drawLog.open(options.drawLog, std::ios::trunc);
    if (!drawLog) throw std::invalid_argument("--draw-log: cannot write " + options.drawLog);
  }
  std::vector<net::ClientSettings> nodes;
  // These addresses are parsed before any match, so a malformed one ends the whole run instead of
  // giving one error line per match.
  for (const std::string& node : options.servers) nodes.push_back(Target(node, 0));
  int errors = 0;
  std::int64_t frames = 0;
  std::size_t turns = 0;
  const auto started = std::chrono::steady_clock::now();
  for (int m = 0; m < options.matches; ++m) {
    // Match 3 of a run with seed 10 gets seed 13, and can be played alone with --seed 13 --matches
    // 1.
    const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(m);
    Json line{{"match", m}, {"seed", seed}, {"phones", options.phones}, {"board", BoardName(options.board)}};
    try {
      // A server core of its own for each match, its room's draws seeded from the match's seed,
      // so that a match replays alone from its seed.
      std::unique_ptr<server::RoomServer> hosted = external ? nullptr : HostLockstepServer(seed + 1);
      const net::ClientSettings target = Target(options.servers.empty() ? options.server : options.servers.front(),
                                                hosted ? hosted->Port() : 0);
      // Declared after hosted and before match, so destruction goes match, phones, server: the
      // phones never outlive the server core they talk to.
      OnlinePhones phones(target);
      // Match m starts its dealing at node m, so that every node hosts rooms.
      std::vector<net::ClientSettings> dealt = nodes;
      // With 3 nodes, match 4 rotates by 4 % 3 = 1 and deals in the order 1, 2, 0. The guard also
      // keeps the modulo from dividing by zero when no nodes are given.
      if (!dealt.empty()) std::rotate(dealt.begin(), dealt.begin() + m % static_cast<int>(dealt.size()), dealt.end());
      phones.DealOver(std::move(dealt));
      OnlineMatchSetup setup;
      setup.players = options.phones;
      setup.board = options.board;
      setup.bet = options.bet;
      setup.powerups = options.powerups;
      setup.seed = seed;
      setup.dropRate = options.dropRate;
      OnlineMatch match(phones, setup);
      match.Start();
      const bool ended = match.RunToEnd(options.maxFrames);
      // The logs hold the seed, for a replay to check the draws against.
      if (ended && (drawLog.is_open() || !options.recordDir.empty())) match.AwaitSeed();
      // A match that did not end still has its draws written, but without waiting for the seed.
      if (drawLog.is_open()) {
        WriteDrawLog(match.phone(0).client->Draws(), drawLog);
        drawLog.flush();
      }
      // A match that throws before this point adds nothing to the totals of frames and turns.
      frames += phones.frames();
      turns += match.turnsCompared();
      line["frames"] = phones.frames();
      line["turns"] = match.turnsCompared();
      if (options.dropRate > 0) line["drops"] = match.drops();
      // Divergence is tested before the missing end, because it explains more than the frame limit
      // does. Phones are numbered from 0 inside and from 1 in the output.
      if (const auto& d = match.divergence()) {
        line["error"] = "phones disagree";
        line["field"] = d->field;
        line["frame"] = d->frame;
        line["phone"] = d->phone + 1;
        line["turn"] = d->turn;
        line["value"] = d->value;
        line["expected"] = d->expected;
      } else if (!ended) {
        line["error"] = "no game over within " + std::to_string(options.maxFrames) + " frames";
      } else {
        line["ranking"] = match.phone(0).app->Instance<ManagerOfGame>()->playerRanking;
      }
      if (!options.recordDir.empty()) {
        if (std::string differ = RecordPhones(phones, options.phones, options.recordDir, seed); !differ.empty()) {
          // Logs of diverged phones are likely to differ as well, so an error already found keeps
          // its place.
          if (!line.contains("error")) line["error"] = differ;
        }
      }
    } catch (const std::exception& e) {
      // The exception becomes this match's error, replacing an earlier one, and the run goes on
      // with the next match.
      line["error"] = e.what();
    }
    const bool failed = line.contains("error");
    errors += failed;
    if (failed || options.perMatchLines) out << line.dump() << "\n";
    // With 50 matches the interval is 50 / 20 = 2, so every second match prints progress. Runs
    // below 20 matches print none.
    if (options.progress && options.matches >= 20 && (m + 1) % std::max(1, options.matches / 20) == 0) {
      err << "sim --online: " << m + 1 << "/" << options.matches << " matches\n";
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  Json summary{{"summary", true},  {"online", true},      {"phones", options.phones}, {"board", BoardName(options.board)},
               {"servers", std::max<std::size_t>(1, options.servers.size())},
               {"matches", options.matches}, {"errors", errors}, {"turnsCompared", turns}, {"frames", frames},
               {"wallSeconds", wall}, {"matchesPerSecond", wall > 0 ? options.matches / wall : 0.0}};
  out << summary.dump() << "\n";
  out.flush();
  return errors == 0 ? 0 : 1;
}

}  // namespace coil
