// The pseudo-random generator: MT19937 with 32-bit output.
#include "expressions.h"

namespace {

constexpr int STATE_WORDS = 624;
constexpr int MIDDLE_WORD = 397;
constexpr uint32_t MATRIX_A = 0x9908b0dfU;
constexpr uint32_t UPPER_MASK = 0x80000000U;
constexpr uint32_t LOWER_MASK = 0x7fffffffU;

uint32_t state[STATE_WORDS];        // the generator's state, changed only here
int state_index = STATE_WORDS + 1;  // 625: never seeded

void regenerate() {
  for (int i = 0; i < STATE_WORDS; i++) {
    uint32_t y = (state[i] & UPPER_MASK) | (state[(i + 1) % STATE_WORDS] & LOWER_MASK);
    // The pass works in place: from i = 227 on, (i + 397) % 624 wraps to words already replaced,
    // so the ascending order shapes the result.
    state[i] = state[(i + MIDDLE_WORD) % STATE_WORDS] ^ (y >> 1) ^ ((y & 1U) ? MATRIX_A : 0U);
  }
  state_index = 0;
}

}  // namespace

void random_seed(uint32_t seed) {
  state[0] = seed;
  for (int i = 1; i < STATE_WORDS; i++)
    state[i] = 1812433253U * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<uint32_t>(i);
  // Counts every word as used, so the next random_next regenerates before drawing.
  state_index = STATE_WORDS;
}

uint32_t random_next() {
  if (state_index >= STATE_WORDS) {
    if (state_index == STATE_WORDS + 1)
      random_seed(5489U);
    regenerate();
  }
  uint32_t y = state[state_index++];
  // Only the copy is mixed; the stored word stays as regenerate needs it.
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680U;
  y ^= (y << 15) & 0xefc60000U;
  y ^= y >> 18;
  return y;
}

int32_t random_in_range(int32_t min, int32_t max) {
  // Both ends are included: -2 to 3 gives span 6. The full int32_t range wraps span to 0, so r is
  // then taken whole instead of dividing by zero.
  uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min) + 1U;
  uint32_t r = random_next();
  return static_cast<int32_t>(static_cast<uint32_t>(min) + (span == 0 ? r : r % span));
}
