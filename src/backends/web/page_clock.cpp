/*
 * Gets the time from the page's server once and then counts on from it with the steady clock. The
 * constructor starts the first attempt; the script's fetch comes back through the exported
 * function into Answer, which retries, fails or sets the base time. Dispatch later logs the
 * outcome, once. The script keeps a set of live clocks so that a fetch finishing after destruction
 * calls nothing.
 */
#include "backends/web/page_clock.h"

#include <emscripten.h>

#include "backends/net/time_answer.h"

namespace coil::web {

using namespace std::chrono;

// Answers come back through coilrush_page_clock_answer; a clock that is gone is forgotten first.
EM_JS(void, coilrush_ask_time, (void* clock, int attempt, int timeoutMs), {
  const pending = Module.coilrushClocks || (Module.coilrushClocks = new Set());
  pending.add(clock);
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), timeoutMs);
  const answer = (status, type, body) => {
    clearTimeout(timer);
    if (!pending.has(clock)) return;
    Module.ccall("coilrush_page_clock_answer", null, ["number", "number", "number", "string", "string"],
                 [clock, attempt, status, type, body]);
  };
  fetch("/time", {cache: "no-store", redirect: "error", credentials: "omit", signal: abort.signal})
      .then(response => response.text().then(body => answer(response.status, response.headers.get("Content-Type") || "", body)))
      .catch(error => answer(0, "", String(error && error.message || error)));
});

EM_JS(void, coilrush_forget_clock, (void* clock), {
  if (Module.coilrushClocks) Module.coilrushClocks.delete(clock);
});

PageClock::PageClock(PageClockSettings settings) : settings_(std::move(settings)) {
  // The constructor always asks once, so a count of zero or less is treated as one attempt.
  if (settings_.attempts < 1) settings_.attempts = 1;
  Attempt();
}

PageClock::~PageClock() { coilrush_forget_clock(this); }

void PageClock::Attempt() {
  ++attempt_;
  sentAt_ = steady_clock::now();
  // The script's timer runs until the body is read, so a server that stalls after its headers is
  // aborted too and counts as a failed attempt.
  coilrush_ask_time(this, attempt_, static_cast<int>(settings_.timeout.count()));
}

void PageClock::Answer(int attempt, int status, std::string_view contentType, std::string_view body) {
  if (attempt != attempt_ || loaded_ || failed_) return;  // a late answer of an earlier attempt
  const auto at = steady_clock::now();
  if (status == 0) {
    if (attempt_ < settings_.attempts) {
      Attempt();
    } else {
      Fail("the time service did not answer: " + std::string(body));
    }
  } else {
    const net::TimeAnswer answer = net::CheckTimeAnswer(status, contentType, body);
    if (!answer.unixMs) {
      Fail(answer.error);
    } else {
      // The server is taken to have read its clock halfway through the round trip: an answer 80 ms
      // after sending gets 40 ms added.
      base_ = system_clock::time_point(milliseconds(*answer.unixMs)) +
              duration_cast<system_clock::duration>((at - sentAt_) / 2);
      baseAt_ = at;
      loaded_ = true;
    }
  }
  if (settings_.wake) settings_.wake();
}

void PageClock::Fail(std::string why) {
  errorText_ = std::move(why);
  failed_ = true;
}

// Counting with the steady clock means that a change of the device's own time does not move the
// result. The value means something only once TimeLoaded() is true.
system_clock::time_point PageClock::Now() const {
  return base_ + duration_cast<system_clock::duration>(steady_clock::now() - baseAt_);
}

void PageClock::Dispatch() {
  // Without a log function the outcome is never marked reported, and HasPendingWork stays false as
  // well.
  if (reported_ || !(loaded_ || failed_) || !settings_.log) return;
  reported_ = true;
  settings_.log(loaded_ ? "Internet clock: the page's server gave the time" : "Internet clock failed: " + errorText_);
}

}  // namespace coil::web

// The script's strings live only for the length of this call, so whatever outlasts it must be
// copied, as Fail's text is.
extern "C" EMSCRIPTEN_KEEPALIVE void coilrush_page_clock_answer(coil::web::PageClock* clock, int attempt, int status,
                                                               const char* contentType, const char* body) {
  clock->Answer(attempt, status, contentType, body);
}
