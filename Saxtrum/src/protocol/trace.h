#pragma once
// The library's trace hook. Failure points name what failed; the hook keeps nothing and shows
// nothing, so a failure reaches the client through results alone.

namespace saxtrum {

inline void DebugTrace(const char* /*what*/) {}

}  // namespace saxtrum
