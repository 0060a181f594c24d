// .ALIGN: pads to a multiple of n, using the address that phase 1 learns by
// re-reading its own stream.
#include "backend.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"

// Pads the current address up to the next multiple of n and records n once that has worked.
// Outside a section it moves the origin; inside one it writes emptyfill bytes. An aligned address
// emits nothing.
int32_t current_alignment = 1;  // the last .ALIGN value; align() reads it

int directive_align(int) {
  if (input_number() != SUCCEEDED || number_value <= 1) {
    report_error(error_type::DIRECTIVE_ERROR, ".ALIGN needs an integer greater than 1.\n");
    return FAILED;
  }
  const int32_t n = number_value;
  if (data_stream_parser_parse() == FAILED)
    return FAILED;
  const data_stream_position &at = data_stream_parser_position;
  const section_record *section = at.section;
  if (section == nullptr) {
    // % keeps the sign of the address, so -3 % 8 is -3 and is lifted to 5.
    int32_t remainder = at.address % n;
    if (remainder < 0)
      remainder += n;
    // For address $105 and n = 16 the remainder is 5, and the new origin is $105 - 5 + 16 = $110.
    if (remainder != 0)
      stream_command(stream_op::ORIGIN, at.address - remainder + n);
  } else {
    int32_t address = at.address;
    if (section->kind != SECTION_FORCE) {
      if (section->alignment % n != 0) {
        report_error(error_type::DIRECTIVE_ERROR,
                     ".ALIGN works currently in FORCE .SECTIONs and .SECTIONs that have ALIGN that is a multiple "
                     "of .ALIGN.\n");
        return FAILED;
      }
      // The section's final start is a multiple of its alignment, so only the offset matters:
      // alignment 256, offset 5 and n = 16 give 261 % 16 = 5, hence 11 bytes.
      address = section->alignment + (at.address - section->phase1_start);
    }
    int32_t remainder = address % n;
    if (remainder < 0)
      remainder += n;
    if (remainder != 0)
      for (int32_t i = 0; i < n - remainder; i++)
        stream_command(stream_op::BYTE, emptyfill);
  }
  current_alignment = n;
  return SUCCEEDED;
}
