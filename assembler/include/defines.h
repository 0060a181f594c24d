// Shared records and the limits of the expression engine.
#pragma once

#include <cstdint>

#include "shared.h"

// Infix and postfix arrays of the expression parser hold this many items.
inline constexpr int MAX_STACK_CALCULATOR_ITEMS = 256;

// A definition: a named number, string, pending calculation or label alias.
inline constexpr int DEFINITION_KIND_VALUE = 0;
inline constexpr int DEFINITION_KIND_STRING = 1;
inline constexpr int DEFINITION_KIND_STACK = 2;
inline constexpr int DEFINITION_KIND_LABEL = 3;

struct definition {
  char *name = nullptr;  // owned; the definitions map's key points at it
  char *text = nullptr;  // owned; string and label definitions
  double value = 0;      // value definitions: the number; stacks: the stack id
  int32_t kind = DEFINITION_KIND_VALUE;
  int32_t text_length = 0;  // texts may hold NUL bytes
};
