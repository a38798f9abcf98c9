/*
 * Adds up analytics files, one JSON event per line, into a single JSON summary for the command
 * line. The command's callback passes one AnalyticsSummary through all the files in turn, so
 * counts build up across them. Each line is reduced to a text key that names its counter; a line
 * that yields no key is counted as bad and listed as a problem, and reading goes on.
 */
#include "app/headless_analytics.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <memory>

namespace coil {

using nlohmann::json;

namespace {
// A missing field and one that isn't text both read as empty, so callers need no checks of their
// own.
std::string Field(const json& event, const char* key) {
  auto it = event.find(key);
  return it != event.end() && it->is_string() ? it->get<std::string>() : "";
}
}  // namespace

// Builds keys such as "resource:sink:gems:booster:hammer"; absent fields leave empty parts between
// the colons. An unknown kind, or a design event without a name, gives an empty key, which the
// caller treats as a bad line.
std::string AnalyticsEventKey(const json& event) {
  std::string kind = Field(event, "kind");
  if (kind == "design") return Field(event, "event");
  if (kind == "resource") {
    return "resource:" + Field(event, "flow") + ":" + Field(event, "currency") + ":" + Field(event, "itemType") + ":" +
           Field(event, "itemId");
  }
  if (kind == "business") return "business:" + Field(event, "itemType") + ":" + Field(event, "itemId");
  if (kind == "ad") return "ad:" + Field(event, "adType") + ":" + Field(event, "action") + ":" + Field(event, "placement");
  if (kind == "error") return "error:" + Field(event, "message");
  return "";
}

void SummariseAnalytics(std::istream& in, const std::string& name, AnalyticsSummary& result) {
  json& s = result.summary;
  // Set up only on the first call, so later files add to the same totals.
  if (s.is_null()) s = json{{"lines", 0}, {"events", json::object()}, {"resources", json::object()}, {"bad", 0}};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank lines are skipped, so reported numbers match the file.
    ++number;
    if (line.empty()) continue;
    json event = json::parse(line, nullptr, false);
    std::string key = event.is_object() ? AnalyticsEventKey(event) : "";
    if (key.empty()) {
      s["bad"] = s["bad"].get<int>() + 1;
      result.problems.push_back(name + ":" + std::to_string(number) + ": not an analytics event");
      continue;
    }
    s["lines"] = s["lines"].get<int>() + 1;
    // Indexing a new key inserts null, which marks the first occurrence.
    json& count = s["events"][key];
    count = count.is_null() ? 1 : count.get<int>() + 1;
    if (Field(event, "kind") != "resource") continue;
    auto amount = event.find("amount");
    // The event has already been counted; without a numeric amount it just adds nothing to the
    // flows.
    if (amount == event.end() || !amount->is_number()) continue;
    json& flows = s["resources"][Field(event, "currency")];
    if (flows.is_null()) flows = json{{"in", 0.0}, {"out", 0.0}};
    // Any flow other than "sink" counts as in. The sides are never netted: 50 in and 20 out stay
    // as 50 and 20.
    const char* side = Field(event, "flow") == "sink" ? "out" : "in";
    flows[side] = flows[side].get<double>() + amount->get<double>();
  }
}

void RegisterAnalyticsCommand(CLI::App& program, int& exitCode) {
  struct Args {
    std::vector<std::string> files;
    bool pretty = false;
  };
  // Shared because the callback runs during parsing, after this function has returned. exitCode is
  // held by reference, so the caller's variable must last until then.
  auto args = std::make_shared<Args>();
  CLI::App* command = program.add_subcommand(
      "analytics", "Summarise analytics files (JSON lines): counts per event, coins and gems in and out");
  command->add_option("FILE", args->files, "analytics files, such as ~/.local/state/coilrush/analytics.jsonl")
      ->required()
      ->check(CLI::ExistingFile);
  command->add_flag("--pretty", args->pretty, "indented output");
  command->callback([args, &exitCode] {
    AnalyticsSummary summary;
    for (const std::string& file : args->files) {
      std::ifstream in(file);
      // One unreadable file ends the command with no summary, even if earlier files were read.
      if (!in) {
        std::cerr << "coilrush-headless: error: cannot read " << file << "\n";
        exitCode = 1;
        return;
      }
      SummariseAnalytics(in, file, summary);
    }
    // Problems go to stderr so that stdout holds only the JSON; bad lines still leave the exit
    // code at 0.
    for (const std::string& problem : summary.problems) std::cerr << problem << "\n";
    if (summary.summary.is_null()) summary.summary = json::object();
    std::cout << summary.summary.dump(args->pretty ? 2 : -1) << "\n";
    exitCode = 0;
  });
}

}  // namespace coil
