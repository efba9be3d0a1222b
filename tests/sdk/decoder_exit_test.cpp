// A player left open when the process ends gives its pictures and decoder back from its own
// library's static destructors, which run after the decoder library's (loaded later, by name).
// Run in a process of its own: a use of the decoder library's ended state, or a picture never
// freed, fails the child's exit under the sanitizers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "clipgen/clipgen.h"
#include "ctdec/ctdec.h"
#include "plat/library.h"
#include "support/ChildProcess.h"

namespace {

constexpr const char* kChild = "TARNWICK_DECODER_EXIT_CHILD";

// What a player's port still holds at the end: a picture and its decoder.
struct HeldAtExit {
  CTDecEntry entry = nullptr;
  intptr_t decoder = 0;
  intptr_t picture = 0;
  ~HeldAtExit() {
    if (!entry) return;
    DecoderHandleBlock none{};
    entry(CTDEC_RELEASE, &none, &picture);
    DecoderHandleBlock block{decoder, nullptr, 0};
    entry(CTDEC_CLOSE, &block, nullptr);
  }
};

TEST(DecoderExitChild, HoldsAPictureUntilTheProcessEnds) {
  if (!std::getenv(kChild)) GTEST_SKIP() << "only as a child of DecoderExit";
  // Made before the library is loaded, so it is destroyed after the library's own statics.
  static HeldAtExit held;
  clipgen::Options o;
  o.frames = 10;
  clipgen::Clip clip;
  std::string error;
  ASSERT_TRUE(clipgen::generate(o, &clip, &error)) << error;
  void* module = plat::openLibrary("libCTdec264.so", &error);
  auto entry = reinterpret_cast<CTDecEntry>(plat::librarySymbol(module, "CT_264Dec"));
  ASSERT_NE(entry, nullptr) << error;
  DecoderHandleBlock block{};
  entry(CTDEC_OPEN, &block, nullptr);
  ASSERT_NE(block.handle, 0);
  held.entry = entry;
  held.decoder = block.handle;
  for (size_t i = 0; i < clip.frames.size() && !held.picture; ++i) {
    const std::vector<uint8_t> f = clip.frameBytes(i);
    DecoderOutput out{};
    block.input = f.data();
    block.length = static_cast<uint32_t>(f.size());
    entry(CTDEC_DECODE, &block, &out);
    if (out.pictureReady > 0) entry(CTDEC_HOLD, &block, &held.picture);
  }
  ASSERT_NE(held.picture, 0) << "no picture came to be held";
}

TEST(DecoderExit, APictureGivenBackAsTheProcessEndsIsFreed) {
  testsupport::ChildRun run;
  run.filter = "DecoderExitChild.*";
  run.env = {{kChild, "1"}};
  run.stdoutPath = "/dev/null";
  const testsupport::ChildEnd end = testsupport::RunTestChild(run);
  EXPECT_TRUE(end.Succeeded()) << end.Describe();
}

}  // namespace
