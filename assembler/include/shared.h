// Limits and result codes that every subsystem of the assembler shares.
#pragma once

#include <cstdint>

// Results of nearly every operation. Readers add codes of their own below.
inline constexpr int FAILED = 0;
inline constexpr int SUCCEEDED = 1;

// input_number (and parse_definition_value)
inline constexpr int NUMBER_END_OF_LINE = 2;
inline constexpr int NUMBER_LABEL = 3;
inline constexpr int NUMBER_STRING = 4;
inline constexpr int NUMBER_STACK = 5;
inline constexpr int NUMBER_FLOAT = 6;

// get_next_token
inline constexpr int TOKEN_STRING = 2;

// phase 1 handlers
inline constexpr int NOT_RECOGNISED = 2;
inline constexpr int END_OF_SOURCE = 6;
inline constexpr int NOT_A_DIRECTIVE = 9;

// Names and texts are at most this long; buffers holding one have one byte more.
inline constexpr int MAX_NAME_LENGTH = 2047;
