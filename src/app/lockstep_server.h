#pragma once

#include <cstdint>
#include <memory>

namespace coil::server {
class RoomServer;
}

namespace coil {

// A coilrush-server core in this process on a free loopback port, for phones stepped in
// lockstep (the simulator's online matches, scripts with several phones). Lockstep plays many
// simulated seconds per real one, so the flood limit, which counts calls per real second, sits
// far above what a run sends; and joins by name are answered at once instead of after the
// guessing delay, so a scripted join lands on the same frame run after run; and the rooms'
// draws follow from `roomSeed` (not 0), so they too are the same run after run; or, for scripts
// that choose faces, the draws take the values the asking phone proposes (its scripted draws).
std::unique_ptr<server::RoomServer> HostLockstepServer(std::uint64_t roomSeed = 1, bool acceptProposedDraws = false);

}  // namespace coil
