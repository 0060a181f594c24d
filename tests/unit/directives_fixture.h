// Directive handlers on small program texts: the lexer's fixture plus fresh
// directive state, a cleared data stream and the messages captured.
#pragma once

#include <string>

#include "backend.h"
#include "directives.h"
#include "driver_capture.h"
#include "hashmap.h"
#include "lexer_fixture.h"

class DirectiveTest : public LexerTest {
 protected:
  void SetUp() override {
    LexerTest::SetUp();
    free_directive_state();
    namespaces_map = map_create();
    data_stream.clear();
    options.output_kind = OUTPUT_KIND_OBJECT;
    options.extra_builtins = 0;
    inside_dstruct = 0;
    line_numbering_enabled = 1;
    include_isolation_level = 0;
    incdir_directory.clear();
  }

  void TearDown() override {
    free_directive_state();
    error_trace_pending = 0;
    LexerTest::TearDown();
  }

  // Reads the text as a line loop of directives only would: every token
  // must be a directive. Stops at the first result other than SUCCEEDED
  // (NOT_A_DIRECTIVE for a token that is none) or at the end of the text;
  // standard error goes to messages.
  int run(const std::string &text) {
    load(text);
    captured_stream errors(2);
    int result = SUCCEEDED;
    for (;;) {
      if (get_next_token() == FAILED) {
        result = FAILED;
        break;
      }
      if (token_length == 0 && source_cursor >= source_size)
        break;
      if (token_buffer[0] != '.') {
        result = NOT_A_DIRECTIVE;
        break;
      }
      result = dispatch_directive();
      if (result != SUCCEEDED)
        break;
    }
    messages = errors.text();
    return result;
  }

  std::string messages;
};
