/*
 * Draws one local random value per range, in the order given, for Draw() to send along.
 */
#include "match/match_sender.h"

#include "engine/app/app.h"

namespace coil {

std::vector<int32_t> MatchSender::Proposals(const std::vector<platform::DrawRange>& ranges) {
  std::vector<int32_t> proposed;
  for (const platform::DrawRange& r : ranges) proposed.push_back(app().random().Range(r.min, r.max, r.purpose));
  return proposed;
}

}  // namespace coil
