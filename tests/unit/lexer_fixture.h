// A program text for the lexer's readers, as the normaliser leaves it: the
// given lines followed by a few line breaks, in an exactly sized buffer so
// that reading past its end shows up under the address sanitizer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

class LexerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    active_files.clear();
    active_files.push_back(active_file{1, 0, ""});
    at_line_start = 1;
    macro_depth = 0;
    token_substitution_enabled = 1;
    input_number_expects_calculations = 1;
    input_number_process_escapes = 1;
    input_allow_immediate = 0;
    input_allow_ampersand = 0;
    input_number_stop_at_sign = 0;
    input_number_return_digits_as_string = 0;
    float_results_wanted = 0;
    options.default_label_hint = 0;
    latest_label_name[0] = '\0';
  }

  void TearDown() override {
    std::free(source_text);
    source_text = nullptr;
    source_size = 0;
    source_cursor = 0;
    active_files.clear();
    free_definitions();
    in_function_body = 0;
  }

  void load(const std::string &text) {
    std::string whole = text + "\n\n\n";
    std::free(source_text);
    source_text = static_cast<char *>(std::malloc(whole.size()));
    std::memcpy(source_text, whole.data(), whole.size());
    source_size = static_cast<int32_t>(whole.size());
    source_cursor = 0;
    active_files.back().line = 0;
  }

  // Line breaks counted since the last load.
  static int32_t lines_counted() { return active_files.back().line; }
};
