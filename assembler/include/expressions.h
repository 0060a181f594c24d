// Expression engine: calculation stacks, parsing, evaluation, functions and
// the pseudo-random generator.
#pragma once

#include <cstdint>

void random_seed(uint32_t seed);
uint32_t random_next();
// min + (random_next() mod (max - min + 1)), the modulo bias kept on purpose
// so that a seed always gives the same values.
int32_t random_in_range(int32_t min, int32_t max);
