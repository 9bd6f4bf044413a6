// Large tables: memory that comes cleared and aligned, and goes back.
#include "common/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "common/output.h"

namespace {

// A block is all zero bytes.
bool AllZero(const void* block, std::size_t bytes) {
  const unsigned char* p = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < bytes; i++)
    if (p[i]) return false;
  return true;
}

TEST(ClaimTable, SmallAndLargeBlocksComeClearedAndAligned) {
  struct Case {
    std::size_t bytes;
    std::uintptr_t alignment;
  };
  const Case cases[] = {{1, 64},
                        {655360, 64},
                        {(std::size_t{2} << 20) - 8, 64},
                        {std::size_t{2} << 20, 2 << 20},
                        {(std::size_t{9} << 20) + 65536, 2 << 20}};
  for (const Case& c : cases) {
    // Memory given back dirty must not come back so.
    for (int round = 0; round < 2; round++) {
      void* block = ClaimTable(c.bytes);
      ASSERT_NE(block, nullptr) << c.bytes;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % c.alignment, 0u) << c.bytes;
      EXPECT_TRUE(AllZero(block, c.bytes)) << c.bytes << " round " << round;
      std::memset(block, 0xA5, c.bytes);
      ReleaseTable(block);
    }
  }
  EXPECT_EQ(ClaimTable(0), nullptr);
  ReleaseTable(nullptr);  // nothing to give back, nothing to crash on
}

TEST(ClaimTable, BlocksGoBackSoThatClaimingNeverRunsOut) {
  // Many more claims than tables ever live at once: every large block given
  // back makes room for the next.
  for (int i = 0; i < 100; i++) {
    void* a = ClaimTable(std::size_t{4} << 20);
    void* b = ClaimTable(std::size_t{3} << 20);
    ASSERT_NE(a, nullptr) << i;
    ASSERT_NE(b, nullptr) << i;
    ReleaseTable(a);
    ReleaseTable(b);
  }
}

}  // namespace
