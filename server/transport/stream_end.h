#pragma once

namespace coil::net {

// How a stream of frames ended, as its owner hears it. Malformed: a carrier of frames (a
// WebSocket message) held something else than one whole frame.
enum class StreamEnd { Closed, Truncated, TooLarge, Failed, Malformed };

}  // namespace coil::net
