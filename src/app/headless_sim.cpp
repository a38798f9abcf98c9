/*
 * Plays many whole matches without a window and reports them as JSON lines with a closing summary.
 * PlayOne runs one match on a fresh phone and packs the outcome into a MatchRecord; RunSim spreads
 * these calls over threads, then prints and adds up the records in index order. A match that
 * fails, gets stuck or passes a limit becomes an error line and does not stop the others.
 * RegisterSimCommand binds the flags, and with --online passes the shared ones to RunOnlineSim
 * instead.
 */
#include "app/headless_sim.h"

#include "app/headless_online_sim.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/headless_match.h"
#include "app/ordered_jobs.h"
#include "app/scenario/game_probe.h"
#include "app/scenario/stuck_watch.h"
#include "app/match_log_file.h"
#include "match/currency.h"

namespace coil {

namespace {

// The result of one match, complete in itself: the JSON line is built where the match is played,
// so that printing needs nothing from the phone, which is gone by then.
struct MatchRecord {
  bool ended = false;
  std::string error;
  std::vector<int> ranking;
  std::int64_t turns = 0;
  std::int64_t frames = 0;
  double seconds = 0;  // simulated
  Json line;
};

// Launches a match, steps it until game over or a limit, and describes how it ended. It throws
// when the launch fails, which RunSim's play turns into a record.
MatchRecord PlayOne(const SimOptions& options, int index) {
  const std::uint64_t seed = options.match.seed + static_cast<std::uint64_t>(index);
  MatchOptions matchOptions = options.match.options;
  // Nobody is there to press anything, so the human seat must roll by itself or the match would
  // never move on.
  matchOptions.playerAuto = true;

  HeadlessMatch phone(seed, options.frameTime);
  // Must precede Launch, which refuses a bet above the phone's coins. A negative coins option
  // means exactly the bet: a bet of 500 starts with 500 coins.
  phone.app().settings().SetInt(Currency::TOTAL_COINS, options.coins >= 0 ? options.coins : matchOptions.bet);
  ApplyStartingWealth(phone.app(), options.match);
  phone.Launch(matchOptions);
  App& app = phone.app();
  HeadlessRunner& runner = phone.runner();
  runner.SetSkipIdleFrames(options.skipIdleFrames);
  // Taken after Launch, so the frames spent on loading and seating count neither towards the
  // limits nor in the results.
  const std::int64_t firstFrame = runner.frames();
  const double startTime = app.time().unscaledTime;
  // The limit in seconds becomes a number of frames: 100 seconds at 0.25 per frame allow 400.
  const auto maxFrames = static_cast<std::int64_t>(options.maxSeconds / options.frameTime);

  MatchRecord record;
  StuckWatch watch;
  int lastTurn = probe::WhosTurn(app);
  // A turn is a change of whosTurn between frames; a skipped finished player is not counted.
  // Frames in which nothing happens change no turn and no flag: a jump over them is checked
  // as its last frame (never past the watch's deadline), after one frame the watch has seen.
  auto jump = [&] {
    // The first argument is what remains of the frame budget: with 390 of 400 frames used, a jump
    // covers at most 10, so it cannot pass the limit.
    return runner.frames() > firstFrame &&
           runner.SkipIdle(maxFrames - (runner.frames() - firstFrame), watch.ReportsFrom()) > 0;
  };
  // A pass adds at most one turn, so a match stopped by the turn limit has exactly maxTurns turns.
  while (!probe::IsGameOver(app) && record.turns < options.maxTurns && runner.frames() - firstFrame < maxFrames) {
    // When nothing could be skipped an ordinary frame runs, so each pass moves the match on.
    if (!jump()) runner.Step();
    int turn = probe::WhosTurn(app);
    // The values 0, 0, 1, 1, 3 count as two turns, although player 2 was passed over.
    if (turn != lastTurn) ++record.turns;
    lastTurn = turn;
    // Left before the watch is asked, so a closed scene gets its own message below.
    if (!probe::InMatchScene(app)) break;
    if (std::optional<std::string> stuck = watch.Check(app)) {
      record.error = *stuck;
      break;
    }
  }
  // Asked again instead of inferred from how the loop ended: a game over in the last permitted
  // frame still counts as an end.
  record.ended = probe::IsGameOver(app);
  // Written for unfinished matches as well, so a stuck one also leaves a log.
  if (!options.recordDir.empty()) WriteMatchLog(app, options.recordDir, seed);
  record.frames = runner.frames() - firstFrame;
  record.seconds = app.time().unscaledTime - startTime;
  record.ranking = probe::PlayerRanking(app);

  Json& line = record.line;
  line["match"] = index;
  line["seed"] = seed;
  line["players"] = matchOptions.players;
  line["board"] = BoardName(matchOptions.board);
  line["bot"] = matchOptions.botMatch;
  line["bet"] = matchOptions.bet;
  line["ranking"] = record.ranking;
  line["turns"] = record.turns;
  line["frames"] = record.frames;
  line["seconds"] = record.seconds;
  if (record.ended) {
    line["results"] = probe::ResultsRows(app);
    line["currency"] = probe::CurrencyTotals(app);
  } else {
    // The first cause that fits is named: the watch's report, a closed scene, the turn limit, and
    // finally the time limit, which is the only one left.
    if (!record.error.empty()) {
      // The watch said what is stuck.
    } else if (!probe::InMatchScene(app)) {
      record.error = "the match scene closed before game over (scene \"" + app.world().activeSceneName() + "\")";
    } else if (record.turns >= options.maxTurns) {
      record.error = "no game over after " + std::to_string(record.turns) + " turns";
    } else {
      record.error = "no game over after " + std::to_string(record.seconds) + " simulated seconds";
    }
    line["error"] = record.error;
    line["state"] = probe::DumpState(app, 5);
  }
  return record;
}

// Counts of each finishing place per player index, and the means of a run.
struct Summary {
  // Counts failed matches too, whereas the other figures cover only those that ended.
  int matches = 0;
  int ended = 0;
  // A ranking of 2, 0, 1 among three players adds one to places[2][0], places[0][1] and
  // places[1][2].
  std::vector<std::vector<int>> places;  // [player index][rank - 1]
  std::vector<int> unranked;             // per player index
  double turns = 0, frames = 0, seconds = 0;

  explicit Summary(int players)
      : places(players, std::vector<int>(players, 0)), unranked(players, 0) {}

  void Add(const MatchRecord& record) {
    ++matches;
    if (!record.ended) return;
    ++ended;
    std::vector<bool> ranked(places.size(), false);
    for (std::size_t rank = 0; rank < record.ranking.size(); ++rank) {
      auto player = static_cast<std::size_t>(record.ranking[rank]);
      // A negative player index has become a huge unsigned number by the cast, so this one test
      // rejects it along with indexes that are too large.
      if (player < places.size() && rank < places.size()) {
        ++places[player][rank];
        ranked[player] = true;
      }
    }
    // A player missing from the ranking of an ended match counts here, so each player's places and
    // unranked add up to the number of ended matches, as long as no ranking repeats a player.
    for (std::size_t p = 0; p < ranked.size(); ++p) unranked[p] += ranked[p] ? 0 : 1;
    turns += static_cast<double>(record.turns);
    frames += static_cast<double>(record.frames);
    seconds += record.seconds;
  }
};

void PrintProgress(std::ostream& err, int done, int total, double wall) {
  err << "sim: " << done << "/" << total << " matches, " << static_cast<int>(wall) << " s\n";
  err.flush();
}

}  // namespace

// Plays all matches and returns 0 only if every one reached game over. The summary line is printed
// in either case.
int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err) {
  using Clock = std::chrono::steady_clock;  // the tool's own timing; the game never sees it
  const auto started = Clock::now();
  auto lastProgress = started;
  int lastStep = 0;
  Summary summary(options.match.options.players);
  int errors = 0;

  // Each match has a phone of its own, sharing nothing, so threads change nothing printed.
  auto play = [&options](int i) {
    MatchRecord record;
    // Caught inside the job, so that one broken match costs only its own line. The record keeps
    // ended as false and is therefore counted as an error.
    try {
      record = PlayOne(options, i);
    } catch (const std::exception& error) {
      record.error = std::string("the game failed: ") + error.what();
      record.line = {{"match", i}, {"seed", options.match.seed + static_cast<std::uint64_t>(i)}, {"error", record.error}};
    }
    return record;
  };
  // This callback changes summary, errors and the output without a lock, so it relies on being
  // called for one record at a time, in index order.
  RunInOrder<MatchRecord>(options.matches, options.jobs, play, [&](int i, MatchRecord& record) {
    summary.Add(record);
    // Error lines are printed even when perMatchLines is off.
    if (!record.ended) {
      ++errors;
      out << record.line.dump() << "\n";
    } else if (options.perMatchLines) {
      out << record.line.dump() << "\n";
    }

    const auto now = Clock::now();
    // With 200 matches, the tenth gives 10 * 20 / 200 = 1, the first step. The product fits an int
    // because --matches stops at 100,000,000, which makes 2,000,000,000 at most.
    const int step = (i + 1) * 20 / options.matches;  // 5% steps
    // A line appears at each new step or after a second without one, and only in runs of at least
    // 100 matches.
    if (options.progress && options.matches >= 100 && (step > lastStep || now - lastProgress >= std::chrono::seconds(1))) {
      PrintProgress(err, i + 1, options.matches, std::chrono::duration<double>(now - started).count());
      lastProgress = now;
      lastStep = step;
    }
  });

  const double wall = std::chrono::duration<double>(Clock::now() - started).count();
  // At least 1, so that a run in which no match ended gives means of 0 instead of dividing by
  // zero.
  const double ended = std::max(1, summary.ended);
  Json line;
  line["summary"] = true;
  line["matches"] = summary.matches;
  line["ended"] = summary.ended;
  line["errors"] = errors;
  line["players"] = options.match.options.players;
  line["board"] = BoardName(options.match.options.board);
  line["bot"] = options.match.options.botMatch;
  line["seed"] = options.match.seed;
  line["places"] = summary.places;  // places[player index][rank - 1]: how often
  line["unranked"] = summary.unranked;
  line["meanTurns"] = summary.turns / ended;
  line["meanFrames"] = summary.frames / ended;
  line["meanSeconds"] = summary.seconds / ended;
  line["wallSeconds"] = wall;
  line["matchesPerSecond"] = wall > 0 ? summary.matches / wall : 0.0;
  // The frames are those of ended matches, while the wall time covers failed ones too.
  line["framesPerSecond"] = wall > 0 ? summary.frames / wall : 0.0;
  out << line.dump() << "\n";
  out.flush();
  return errors == 0 ? 0 : 1;
}

void RegisterSimCommand(CLI::App& program, int& exitCode) {
  // Owned jointly with the callback, since parsing happens after this function has returned.
  auto options = std::make_shared<SimOptions>();
  CLI::App* sim = program.add_subcommand(
      "sim", "Play whole matches at full speed, the human on auto-roll; one JSON line per match and a summary. "
      "Match i is played on a fresh phone seeded S + i.");
  sim->add_option("--matches", options->matches, "matches to play (default 1)")->check(CLI::Range(1, 100'000'000));
  // The auto flag is left out because PlayOne switches auto-roll on regardless.
  AddMatchFlags(*sim, options->match, /*withAuto=*/false);
  sim->add_option("--coins", options->coins, "the phone's coins before each match (default: the bet)")
      ->check(CLI::NonNegativeNumber);
  AddFrameTimeOption(*sim, options->frameTime);
  sim->add_option("--max-turns", options->maxTurns, "turns after which a match counts as stuck (default 5000)")
      ->check(CLI::Range(1, 10'000'000));
  sim->add_option("--max-seconds", options->maxSeconds,
                  "simulated seconds after which a match counts as stuck (default 36000)")
      ->check(CLI::Range(1.0, 1e7));
  sim->add_option("--jobs", options->jobs, "threads that play matches side by side; the lines are the same (default 1)")
      ->check(CLI::Range(1, 256));
  // The leading "!" makes the flag store false, so giving --no-match-lines clears perMatchLines.
  sim->add_flag("!--no-match-lines", options->perMatchLines, "print only error lines and the summary");
  sim->add_flag("!--no-progress", options->progress, "no progress lines on stderr");
  sim->add_flag("!--every-frame", options->skipIdleFrames,
                "run every frame instead of jumping over those in which nothing happens (the lines are the same; "
                "slower, for checking that)");
  sim->add_option("--record", options->recordDir,
                  "write each match's log into this folder as match-SEED.jsonl (coilrush-headless replay reads it)");
  // Online: several phones of one room through a server, in lockstep, compared turn by turn.
  auto online = std::make_shared<OnlineSimOptions>();
  auto isOnline = std::make_shared<bool>(false);
  sim->add_flag("--online", *isOnline,
                "play online matches of --phones phones through a server (with --board, --bet, --powerups, --seed, "
                "--matches); a divergence between phones is an error line and exit status 1");
  sim->add_option("--phones", online->phones, "with --online: phones in the room, 2 to 4 (default 2)")
      ->check(CLI::Range(2, 4));
  sim->add_option("--drop-rate", online->dropRate,
                  "with --online: chance per frame and phone that its network fails for 0.1 to 4 s (its connection "
                  "cut, no Leave) before it takes its kept seat up again (default 0)")
      ->check(FiniteRange(0.0, 1.0));
  sim->add_option("--draw-log", online->drawLog,
                  "with --online: write the server's draws as the first phone saw them, with the room's commitment and "
                  "revealed seed, to this file (JSON lines; check it with coilrush-headless verify)");
  sim->add_option("--server", online->server,
                  "with --online: HOST:PORT of a coilrush-server (started with a high --max-calls-per-second: "
                  "lockstep sends faster than real time); default: a server core in this process");
  // The parser refuses --servers together with --server; RunOnlineSim checks this again for
  // callers that do not come through the command line.
  sim->add_option("--servers", online->servers,
                  "with --online: HOST:PORT,HOST:PORT,... of the nodes of one coilrush-server cluster (--directory); "
                  "the phones of each match are dealt over them in turn, match m starting at node m")
      ->delimiter(',')
      ->excludes("--server");
  sim->callback([options, online, isOnline, &exitCode] {
    if (!*isOnline) {
      exitCode = RunSim(*options, std::cout, std::cerr);
      return;
    }
    // Only the settings copied here reach an online run; coins, maxTurns, jobs and skipIdleFrames
    // have no effect on it.
    online->board = options->match.options.board;
    online->bet = options->match.options.bet;
    // Without a choice on the command line the default of OnlineSimOptions, powerups 1, 2 and 3,
    // stays.
    if (!options->match.options.powerups.empty()) online->powerups = options->match.options.powerups;
    online->seed = options->match.seed;
    online->maxFrames = static_cast<std::int64_t>(options->maxSeconds / options->frameTime);
    online->matches = options->matches;
    online->perMatchLines = options->perMatchLines;
    online->progress = options->progress;
    online->recordDir = options->recordDir;
    try {
      exitCode = RunOnlineSim(*online, std::cout, std::cerr);
    } catch (const std::exception& e) {
      std::cerr << "sim --online: " << e.what() << "\n";
      // Status 2 marks a run that could not be carried out, such as one with a malformed server
      // list, as distinct from 1 for matches that failed.
      exitCode = 2;
    }
  });
}

}  // namespace coil
