#include <gtest/gtest.h>

#include <random>

#include "expressions.h"

// The published reference outputs of MT19937 for the default seed.
TEST(Random, MatchesReferenceSequenceForSeed5489) {
  random_seed(5489U);
  const uint32_t expected[] = {3499211612U, 581869302U, 3890346734U, 3586334585U, 545404204U};
  for (uint32_t value : expected)
    EXPECT_EQ(random_next(), value);
}

TEST(Random, TenThousandthOutputCrossesManyRegenerations) {
  // The published check value: the 10000th output for seed 5489.
  random_seed(5489U);
  uint32_t value = 0;
  for (int i = 0; i < 10000; i++)
    value = random_next();
  EXPECT_EQ(value, 4123659995U);
}

TEST(Random, AgreesWithStandardEngineForOtherSeeds) {
  for (uint32_t seed : {0U, 1U, 0xFFFFFFFFU, 1765432109U}) {
    std::mt19937 reference(seed);
    random_seed(seed);
    for (int i = 0; i < 2000; i++)
      ASSERT_EQ(random_next(), reference()) << "seed " << seed << " output " << i;
  }
}

TEST(Random, RangeMappingKeepsModuloAndWraps) {
  random_seed(5489U);
  EXPECT_EQ(random_in_range(0, 9), 2);  // 3499211612 mod 10
  random_seed(5489U);
  EXPECT_EQ(random_in_range(-5, -1), -5 + static_cast<int32_t>(3499211612U % 5U));
  // The whole 32-bit range has no span to take a modulo of.
  random_seed(5489U);
  EXPECT_EQ(random_in_range(INT32_MIN, INT32_MAX), static_cast<int32_t>(3499211612U + 0x80000000U));
}

TEST(Random, SameSeedRepeatsSequence) {
  random_seed(1U);
  uint32_t a = random_next(), b = random_next();
  random_seed(1U);
  EXPECT_EQ(random_next(), a);
  EXPECT_EQ(random_next(), b);
  EXPECT_NE(a, b);
}
