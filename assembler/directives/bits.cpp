// .BITS and .ENDBITS: bit fields packed into bytes by the later phases.
#include "backend.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "source.h"

// Reads a width of 1 to 32 and then operands until the line ends, sending each to the backend as a
// field of that many bits: plain numbers by value, labels by name and calculation stacks by id.
// Reaching the end of the line sends no finish command; directive_endbits does that separately, so
// a group can go on over several .BITS lines.
int directive_bits(int) {
  if (input_number() != SUCCEEDED) {
    report_error(error_type::DIRECTIVE_ERROR, ".BITS needs an immediate value for the number of bits.\n");
    return FAILED;
  }
  const int32_t count = number_value;
  if (count < 1 || count > 32) {
    report_error(error_type::DIRECTIVE_ERROR, "The number of bits needs to be between 1 and 32.\n");
    return FAILED;
  }
  if (compare_next_symbol("DATA"))
    skip_next_token();
  for (;;) {
    int result = input_number();
    switch (result) {
      case SUCCEEDED: {
        const int32_t value = number_value;
        // The shift is done in 64 bits, so a count of 31 gives 2147483648 without overflow. With a
        // count of 4, 0 to 15 pass while 16 and -1 fail; at 32 every value passes, negative ones
        // too.
        if (count < 32 && (value < 0 || int64_t{value} >= (int64_t{1} << count))) {
          report_error(error_type::DIRECTIVE_ERROR,
                       "We are defining %d bits, but the given value $%x (%d) uses more bits!\n", count,
                       static_cast<uint32_t>(value), value);
          return FAILED;
        }
        stream_bits(count, bits_op::VALUE, value);
        break;
      }
      case NUMBER_LABEL:
        stream_bits_label(count, label_text);
        break;
      case NUMBER_STACK:
        stream_bits(count, bits_op::STACK, last_stack_id);
        break;
      case NUMBER_END_OF_LINE:
        count_line_break();
        return SUCCEEDED;
      case FAILED:
        return FAILED;
      default:
        report_error(error_type::DIRECTIVE_ERROR,
                     ".BITS data must be immediate values, address labels or calculation stacks.\n");
        return FAILED;
    }
  }
}

// Tells the later phases to finish the pending bit group.
int directive_endbits(int) {
  stream_command(stream_op::BITS, BITS_FINISH);
  return SUCCEEDED;
}
