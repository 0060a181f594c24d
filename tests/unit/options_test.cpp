/*
 * Runs the command line parser and the functions that work on its results in process, then checks
 * the global options, the definitions map and the printed text. parse() builds an argv from
 * strings and captures what goes to stderr, and current_options() copies the globals into an
 * option_state that compares and prints as one value. Because the parser adds to global state, the
 * fixture clears it around each test and the loops over command lines call fresh() before each
 * case. A test that checks a later step, such as the output name, parses first and then calls that
 * step on the options left behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver.h"
#include "driver_capture.h"
#include "phase1.h"

namespace {

// The two numbers are independent. A command line that cannot be used gives result 0 with
// keep_going still 1, while a rejected definition gives 0 for both.
struct parse_result {
  int result;
  int keep_going;
  std::string err;
};

// Runs the option parser on one command line (the invocation name is added).
parse_result parse(std::vector<std::string> args) {
  // The insert has to come before any pointer is taken, because it may move the strings that argv
  // will point into.
  args.insert(args.begin(), "zeb-cp1610");
  std::vector<char *> argv;
  for (std::string &a : args)
    argv.push_back(a.data());
  // The closing null is not counted in the argument count: for {"-t"} the parser gets a count of 2
  // and an array of 3 pointers.
  argv.push_back(nullptr);
  // keep_going starts at 1, so a 0 found afterwards was written by the parser.
  parse_result r{0, 1, ""};
  captured_stream err(2);
  r.result = parse_options(argv.data(), static_cast<int>(args.size()), &r.keep_going);
  r.err = err.text();
  return r;
}

// Every flag the parser sets, with its default.
struct option_state {
  // A case names only the members it changes, so these initializers are checked as the program's
  // defaults in the other cases. The cases use designated initializers, which must follow the
  // order of declaration here.
  int output_kind = OUTPUT_KIND_UNSET;
  std::string output = "";
  std::string source = "";
  int dry_run = 0;
  int deps = 0;
  int phony = 0;
  int fake = 0;
  int quiet = 0;
  // A bare -v gives 100 and -v1 gives 1.
  int verbosity = 0;
  int extra = 0;
  int cont = 0;
  int list = 0;
  int keep = 0;
  // This one starts at 1 and its switch, -w, turns it off; sizeofs with -s and deltas with -d work
  // the same way.
  int colonless = 1;
  int hint = 0;
  int sizeofs = 1;
  int deltas = 1;
  int pause = 0;
  int width = 80;
  int height = 24;
  // Compares member by member, so a new member takes part by itself. It must also be added to
  // current_options(), or it would keep its default there and hide a difference.
  bool operator==(const option_state &) const = default;
};

// GoogleTest finds this operator through the namespace of option_state and uses it to print both
// sides of a failed comparison.
std::ostream &operator<<(std::ostream &os, const option_state &s) {
  return os << "kind=" << s.output_kind << " out=" << s.output << " src=" << s.source << " dry=" << s.dry_run
            << " M=" << s.deps << " MP=" << s.phony << " MG=" << s.fake << " q=" << s.quiet << " v=" << s.verbosity
            << " x=" << s.extra << " c=" << s.cont << " i=" << s.list << " k=" << s.keep << " w=" << s.colonless
            << " h=" << s.hint << " s=" << s.sizeofs << " d=" << s.deltas << " p=" << s.pause << " SX=" << s.width
            << " SY=" << s.height;
}

// The values are matched to the members of option_state by position alone. Most of them are of the
// same type, so two swapped lines would still compile and compare the wrong flags.
option_state current_options() {
  const option_flags &o = options;
  return {o.output_kind,
          o.output_file_name,
          o.source_file_name,
          o.dry_run,
          o.dependency_rules_wanted,
          o.dependency_phony_targets,
          o.dependency_fake_missing_files,
          o.quiet,
          o.verbosity,
          o.extra_builtins,
          o.continue_after_errors,
          o.list_info_wanted,
          o.retain_empty_sections,
          o.colonless_labels,
          o.default_label_hint,
          o.sizeof_definitions_wanted,
          o.label_deltas_enabled,
          o.console_pause,
          o.console_width,
          o.console_height};
}

// The tests share one process and one set of globals, so state is cleared before a test as well as
// after it.
struct Options : ::testing::Test {
  void SetUp() override { fresh(); }
  void TearDown() override {
    reset_options();
    free_definitions();
    error_trace_pending = 0;
  }
  // Static and callable in the middle of a test, for loops that need a clean start per case. The
  // old definitions are freed before definitions_map is pointed at a new map.
  static void fresh() {
    reset_options();
    free_definitions();
    definitions_map = map_create();
    error_trace_pending = 0;
  }
};

}  // namespace

// Options act from left to right and later ones can undo earlier ones. -M turns on dry_run, deps
// and quiet and sets verbosity to 0, so "-v -M" ends with verbosity 0 but "-M -v2" with 2; a
// second -M clears what -MG set and keeps what -MP set. Unusable lines are in the same table,
// because the flags read before the refused argument stay set.
TEST_F(Options, CommandLinesGiveTheirFlags) {
  struct {
    std::vector<std::string> args;
    int result;
    // An output_kind of 0 is expected where -o meets -t, -M or a second output option.
    option_state expected;
  } cases[] = {
      {{"main.asm"}, 1, {.source = "main.asm"}},
      {{"-o", "x.o", "main.asm"}, 1, {.output_kind = OUTPUT_KIND_OBJECT, .output = "x.o", .source = "main.asm"}},
      {{"-l", "x.lib", "m.s"}, 1, {.output_kind = OUTPUT_KIND_LIBRARY, .output = "x.lib", .source = "m.s"}},
      {{"-t", "m.s"}, 1, {.source = "m.s", .dry_run = 1}},
      // -t wins wherever it stands
      {{"-o", "x.o", "-t", "m.s"}, 1, {.output_kind = 0, .output = "x.o", .source = "m.s", .dry_run = 1}},
      {{"-t", "-o", "x.o", "m.s"}, 1, {.output_kind = 0, .output = "x.o", .source = "m.s", .dry_run = 1}},
      {{"-t", "-MD", "m.s"}, 1, {.source = "m.s", .dry_run = 1}},
      // -M and the options after it
      {{"-M", "m.s"}, 1, {.source = "m.s", .dry_run = 1, .deps = 1, .quiet = 1}},
      {{"-M", "-o", "x.o", "m.s"},
       1,
       {.output_kind = 0, .output = "x.o", .source = "m.s", .dry_run = 0, .deps = 1, .quiet = 1}},
      {{"-o", "x.o", "-M", "m.s"},
       1,
       {.output_kind = 0, .output = "x.o", .source = "m.s", .dry_run = 1, .deps = 1, .quiet = 1}},
      {{"-M", "-MD", "m.s"}, 1, {.source = "m.s", .deps = 1, .quiet = 1}},
      {{"-MD", "m.s"}, 1, {.source = "m.s"}},
      {{"-v", "-M", "m.s"}, 1, {.source = "m.s", .dry_run = 1, .deps = 1, .quiet = 1, .verbosity = 0}},
      {{"-M", "-v2", "m.s"}, 1, {.source = "m.s", .dry_run = 1, .deps = 1, .quiet = 1, .verbosity = 2}},
      {{"-M", "-MP", "-MG", "m.s"}, 1, {.source = "m.s", .dry_run = 1, .deps = 1, .phony = 1, .fake = 1, .quiet = 1}},
      {{"-M", "-MP", "-MG", "-M", "m.s"},
       1,
       {.source = "m.s", .dry_run = 1, .deps = 1, .phony = 1, .fake = 0, .quiet = 1}},
      // the simple switches
      {{"-i", "-k", "-p", "-w", "-h", "-s", "-d", "-q", "-x", "-c", "m.s"},
       1,
       {.source = "m.s",
        .quiet = 1,
        .extra = 1,
        .cont = 1,
        .list = 1,
        .keep = 1,
        .colonless = 0,
        .hint = 2,
        .sizeofs = 0,
        .deltas = 0,
        .pause = 1}},
      {{"-v", "m.s"}, 1, {.source = "m.s", .verbosity = 100}},
      {{"-v1", "m.s"}, 1, {.source = "m.s", .verbosity = 1}},
      {{"-SX", "10", "-SY", "3", "m.s"}, 1, {.source = "m.s", .width = 10, .height = 3}},
      {{"-SX", "abc", "-SY", "-7", "m.s"}, 1, {.source = "m.s", .width = 0, .height = -7}},
      // the last argument is the source whatever it looks like
      {{"-t", "-z"}, 1, {.source = "-z", .dry_run = 1}},
      {{"-MP"}, 1, {.source = "-MP"}},
      {{"-DX"}, 1, {.source = "-DX"}},
      // unusable command lines
      {{"-o", "a.o", "-l", "b.lib", "m.s"}, 0, {.output_kind = 0, .output = "a.o"}},
      {{"-o", "a.o", "-o", "b.o", "m.s"}, 0, {.output_kind = 0, .output = "a.o"}},
      {{"-t"}, 0, {.dry_run = 1}},
      {{"-v", "-q"}, 0, {.quiet = 1, .verbosity = 100}},
      {{"-z", "m.s"}, 0, {}},
      {{"-T", "m.s"}, 0, {}},
      {{"-V", "m.s"}, 0, {}},
      {{"-MP", "m.s"}, 0, {}},
      {{"-MG", "m.s"}, 0, {}},
      {{"-MF", "d", "m.s"}, 0, {}},
      {{"m.s", "other.s"}, 0, {}},
      {{"-o"}, 0, {}},
      {{"m.s", "-o"}, 0, {}},
      {{"m.s", "-l"}, 0, {}},
      {{"m.s", "-D"}, 0, {}},
      {{"m.s", "-I"}, 0, {}},
      {{"m.s", "-SX"}, 0, {}},
      {{"m.s", "-SY"}, 0, {}},
      {{"-M", "m.s", "-MF"}, 0, {.dry_run = 1, .deps = 1, .quiet = 1}},
      {{"-D", "X", "="}, 0, {}},
  };
  for (const auto &c : cases) {
    fresh();
    parse_result r = parse(c.args);
    // The joined arguments name the failing case in the test output.
    std::string line;
    for (const auto &a : c.args)
      line += a + " ";
    EXPECT_EQ(r.result, c.result) << line;
    // Holds for the unusable lines too: they are reported through the result alone and print
    // nothing on stderr here.
    EXPECT_EQ(r.keep_going, 1) << line;
    EXPECT_EQ(r.err, "") << line;
    // The whole state is compared, so a flag that a case does not mention fails it when it
    // changes.
    EXPECT_EQ(current_options(), c.expected) << line;
  }
}

// A value is kept as a signed 32-bit number: $FFFFFFFF becomes -1 and $123456789 loses its top
// digit. A binary number stops being read after 32 digits, so 32 zeros followed by "19" give 0
// although 9 is no binary digit. Text that starts with neither a digit, a number prefix nor a
// quote is a string, as "-5" shows, but "ah" is read as hexadecimal 10.
TEST_F(Options, DefinitionsInEveryNotation) {
  struct {
    std::vector<std::string> args;
    int kind;
    double value;
    // Holds the text after unescaping: \" turns into a plain quote, while a backslash before
    // another character stays. Quotes are removed only when the value begins with one, so a"b"
    // keeps both.
    std::string text;
  } cases[] = {
      {{"-D", "X", "m.s"}, DEFINITION_KIND_VALUE, 0, ""},
      {{"-D", "X", "=", "5", "m.s"}, DEFINITION_KIND_VALUE, 5, ""},
      {{"-DX=$1F", "m.s"}, DEFINITION_KIND_VALUE, 31, ""},
      {{"-DX=0x1f", "m.s"}, DEFINITION_KIND_VALUE, 31, ""},
      {{"-DX=0X1F", "m.s"}, DEFINITION_KIND_VALUE, 31, ""},
      {{"-DX=1Fh", "m.s"}, DEFINITION_KIND_VALUE, 31, ""},
      {{"-D", "X=1FH", "m.s"}, DEFINITION_KIND_VALUE, 31, ""},
      {{"-DX=ah", "m.s"}, DEFINITION_KIND_VALUE, 10, ""},
      {{"-DX=$FFFFFFFF", "m.s"}, DEFINITION_KIND_VALUE, -1, ""},
      {{"-DX=$123456789", "m.s"}, DEFINITION_KIND_VALUE, 0x23456789, ""},
      {{"-DX=%101", "m.s"}, DEFINITION_KIND_VALUE, 5, ""},
      {{"-DX=0b101", "m.s"}, DEFINITION_KIND_VALUE, 5, ""},
      {{"-DX=0B110", "m.s"}, DEFINITION_KIND_VALUE, 6, ""},
      {{"-DX=%" + std::string(32, '0') + "19", "m.s"}, DEFINITION_KIND_VALUE, 0, ""},
      {{"-DX=%1" + std::string(31, '0'), "m.s"}, DEFINITION_KIND_VALUE, -2147483648.0, ""},
      {{"-DX=42", "m.s"}, DEFINITION_KIND_VALUE, 42, ""},
      {{"-DX=007", "m.s"}, DEFINITION_KIND_VALUE, 7, ""},
      {{"-DX=\"a\\\"b\"", "m.s"}, DEFINITION_KIND_STRING, 0, "a\"b"},
      {{"-DX=\"a\\b\"", "m.s"}, DEFINITION_KIND_STRING, 0, "a\\b"},
      {{"-DX=\"\"", "m.s"}, DEFINITION_KIND_STRING, 0, ""},
      {{"-DX=hello", "m.s"}, DEFINITION_KIND_STRING, 0, "hello"},
      {{"-DX=-5", "m.s"}, DEFINITION_KIND_STRING, 0, "-5"},
      {{"-DX=a\"b\"", "m.s"}, DEFINITION_KIND_STRING, 0, "a\"b\""},
      {{"-D", "X", "=", "two words", "m.s"}, DEFINITION_KIND_STRING, 0, "two words"},
  };
  for (const auto &c : cases) {
    fresh();
    parse_result r = parse(c.args);
    std::string what;
    for (const auto &a : c.args)
      what += a + " ";
    ASSERT_EQ(r.result, 1) << what << r.err;
    EXPECT_EQ(r.err, "") << what;
    definition *x = find_definition("X");
    // Stops the test here, since the checks below read through the pointer.
    ASSERT_NE(x, nullptr) << what;
    EXPECT_EQ(x->kind, c.kind) << what;
    // The kind decides which member is compared; the table leaves the other one at 0 or empty.
    if (c.kind == DEFINITION_KIND_VALUE) {
      EXPECT_EQ(x->value, c.value) << what;
    } else {
      // The string is built from pointer and length, so a wrong text_length is noticed too.
      EXPECT_EQ(std::string(x->text, x->text_length), c.text) << what;
    }
    // One definition and no more: the parts of "-D X = 5" must not be taken as further names.
    EXPECT_EQ(definitions_map->count, 1) << what;
  }
}

// Unlike an unusable command line, a rejected definition also clears keep_going. Some rejections
// print nothing: an equals sign with no value after it, and a name that is too long.
TEST_F(Options, RejectedDefinitionsEndTheRunWithTheirMessage) {
  // Used both in one argument with -D and as a separate argument with a value, as the two forms
  // are read differently.
  const std::string long_name(2048, 'n');
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-DX=12a", "m.s"}, "_PARSE_AND_ADD_DEFINITION: Error in value (12a).\n"},
      {{"-DX=1F", "m.s"}, "_PARSE_AND_ADD_DEFINITION: Error in value (1F).\n"},
      {{"-DX=$1G", "m.s"}, "_PARSE_AND_ADD_DEFINITION: Error in value ($1G).\n"},
      {{"-DX=0x1h2h", "m.s"}, "_PARSE_AND_ADD_DEFINITION: Error in value (0x1h2h).\n"},
      {{"-DX=%102", "m.s"}, "_PARSE_AND_ADD_DEFINITION: Error in value (%102).\n"},
      {{"-D", "X", "=", "9z", "m.s"}, "_PARSE_AND_ADD_DEFINITION: Error in value (9z).\n"},
      {{"-DX=\"ab\"c\"", "m.s"}, "_PARSE_AND_ADD_DEFINITION: Incorrectly terminated quoted string (\"ab\"c\").\n"},
      {{"-DX=\"ab\\\"", "m.s"}, "_PARSE_AND_ADD_DEFINITION: Incorrectly terminated quoted string (\"ab\\\").\n"},
      {{"-DX=\"", "m.s"}, "_PARSE_AND_ADD_DEFINITION: Incorrectly terminated quoted string (\").\n"},
      {{"-DX=", "m.s"}, ""},
      {{"-D" + long_name, "m.s"}, ""},
      {{"-D", long_name + "=1", "m.s"}, ""},
      {{"-D", "X", "-D", "X", "m.s"}, "ADD_A_NEW_DEFINITION: \"X\" was defined for the second time.\n"},
      {{"-DX", "-DX=2", "m.s"}, "ADD_A_NEW_DEFINITION: \"X\" was defined for the second time.\n"},
      {{"-D", "_b", "m.s"}, "ERROR: \"_b\" is a reserved label, it cannot be defined by the user.\n"},
  };
  for (const auto &c : cases) {
    fresh();
    parse_result r = parse(c.args);
    EXPECT_EQ(r.result, 0) << c.err;
    EXPECT_EQ(r.keep_going, 0) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  // Options before the rejected one have taken effect: A is defined, B fails on "1x", and neither
  // C nor the source name is reached.
  fresh();
  parse_result r = parse({"-DA=1", "-DB=1x", "-DC=2", "m.s"});
  EXPECT_EQ(r.keep_going, 0);
  EXPECT_NE(find_definition("A"), nullptr);
  EXPECT_EQ(find_definition("B"), nullptr);
  EXPECT_EQ(find_definition("C"), nullptr);  // parsing stopped at the rejected one
  EXPECT_EQ(options.source_file_name, "");
}

// Covers the inclusive end of the name limit: a name of exactly MAX_NAME_LENGTH characters is
// stored and found again, with $10 read as 16.
TEST_F(Options, LongestDefinitionNameIsAccepted) {
  const std::string name(MAX_NAME_LENGTH, 'n');
  parse_result r = parse({"-D", name + "=$10", "m.s"});
  ASSERT_EQ(r.result, 1);
  ASSERT_NE(find_definition(name.c_str()), nullptr);
  EXPECT_EQ(find_definition(name.c_str())->value, 16);
}

// Backslashes become slashes and one slash is appended without looking at the end of the name, so
// "sub/" gives "sub//" and "x\" gives "x//". The order of the command line is kept.
TEST_F(Options, IncludeDirectoriesGetASlashEach) {
  parse_result r = parse({"-Iinc", "-I", "lib", "-I", "a\\b", "-Isub/", "-I", "x\\", "m.s"});
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(options.include_directories, (std::vector<std::string>{"inc/", "lib/", "a/b/", "sub//", "x//"}));

  // The list grows with each call, so it is emptied before the length limits are checked.
  reset_options();
  EXPECT_EQ(add_include_directory(std::string(MAX_NAME_LENGTH, 'd').c_str(), 0), SUCCEEDED);
  EXPECT_EQ(add_include_directory(std::string(MAX_NAME_LENGTH + 1, 'd').c_str(), 0), FAILED);
  // With 1 as the second argument the leading "-I" is skipped and does not count towards the
  // length limit.
  EXPECT_EQ(add_include_directory(("-I" + std::string(MAX_NAME_LENGTH, 'e')).c_str(), 1), SUCCEEDED);
  // Two of the three calls succeeded, and the refused one added no entry.
  ASSERT_EQ(options.include_directories.size(), 2U);
  EXPECT_EQ(options.include_directories[1], std::string(MAX_NAME_LENGTH, 'e') + "/");
}

TEST_F(Options, DependencyFileIsNamedByMFOnlyAfterMAndMadeOnlyWithTheRules) {
  const std::string path = testing::TempDir() + "zeb_options_deps.d";
  // A file left by an earlier run would make the probe below succeed.
  remove(path.c_str());

  parse_result r = parse({"-M", "-MF", path, "m.s"});
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(options.dependency_file_name, path);
  // Nothing is created while options are read: a run that fails later must
  // not leave a dependency file that make would take as valid.
  FILE *probe = fopen(path.c_str(), "r");
  EXPECT_EQ(probe, nullptr);
  if (probe != nullptr)
    fclose(probe);

  // A later -M goes back to standard output.
  fresh();
  // The second -M drops the name given before it, so the rules go to stdout again.
  r = parse({"-M", "-MF", path, "-M", "m.s"});
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(options.dependency_file_name, "");
  EXPECT_EQ(dependency_stream, stdout);

  // A file that could not be written is refused at once (usage text).
  for (const std::string &unwritable : {testing::TempDir() + "no/such/dir/x.d", testing::TempDir(), std::string()}) {
    // The three names are a path in a directory that does not exist, a path that is itself a
    // directory, and an empty name.
    SCOPED_TRACE(unwritable);
    fresh();
    r = parse({"-M", "-MF", unwritable, "m.s"});
    EXPECT_EQ(r.result, 0);
    // The refusal counts as an unusable command line, not as a run ended by its own message.
    EXPECT_EQ(r.keep_going, 1);
    EXPECT_EQ(r.err, "");
    // The refused name is not kept, so no later step can find it in the options.
    EXPECT_EQ(options.dependency_file_name, "");
  }
  fresh();
  remove(path.c_str());
}

// The name is cut at the first dot after the last slash and ".o" is added: "src/x.y.asm" gives
// "src/x.o", while the dot in "a.b/noext" belongs to a directory and stays. A name given with -o
// or -l is used as it is, even without an extension.
TEST_F(Options, OutputNameIsDerivedFromTheSourceFileName) {
  struct {
    std::vector<std::string> args;
    std::string output;
    int kind;
  } cases[] = {
      {{"main.asm"}, "main.o", OUTPUT_KIND_OBJECT},
      {{"src/x.y.asm"}, "src/x.o", OUTPUT_KIND_OBJECT},
      {{"./m.s"}, "./m.o", OUTPUT_KIND_OBJECT},
      {{"sub.d/m.s"}, "sub.d/m.o", OUTPUT_KIND_OBJECT},
      {{"../a.b/c.d.e"}, "../a.b/c.o", OUTPUT_KIND_OBJECT},
      {{"noext"}, "noext.o", OUTPUT_KIND_OBJECT},
      {{"a.b/noext"}, "a.b/noext.o", OUTPUT_KIND_OBJECT},
      {{"-l", "out.lib", "main.asm"}, "out.lib", OUTPUT_KIND_LIBRARY},
      {{"-o", "main", "main.asm"}, "main", OUTPUT_KIND_OBJECT},
  };
  for (const auto &c : cases) {
    fresh();
    ASSERT_EQ(parse(c.args).result, 1);
    // Starts after parse() has returned, since parse() captures the same stream for itself.
    captured_stream err(2);
    EXPECT_EQ(decide_output_file(), SUCCEEDED) << c.output;
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(options.output_file_name, c.output);
    EXPECT_EQ(options.output_kind, c.kind);
  }
}

// The clash is found for given and for derived names. For "d/.o" nothing is left of the file name
// before its dot, so the derived name is "d/.o" again.
TEST_F(Options, OutputMayNotOverwriteTheSource) {
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"-o", "main.asm", "main.asm"}, std::vector<std::string>{"-l", "x.s", "x.s"},
        std::vector<std::string>{"main.o"}, std::vector<std::string>{"d/.o"}}) {
    fresh();
    ASSERT_EQ(parse(args).result, 1);
    captured_stream err(2);
    EXPECT_EQ(decide_output_file(), FAILED) << args.back();
    EXPECT_EQ(err.text(), "MAIN: Input and output files share the same name!\n");
  }
}

TEST_F(Options, UsageTextLayoutAndInvocationName) {
  captured_stream out(1);
  print_usage("./zz");
  std::string text = out.text();
  std::vector<std::string> lines;
  size_t start = 0;
  // Each turn moves start past one line break. It ends at the size of the text only if the last
  // character is a line break.
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  EXPECT_EQ(start, text.size());  // ends with a line break
  // Guards the fixed indexes 0 to 8 used below.
  ASSERT_GE(lines.size(), 9U);
  EXPECT_EQ(lines[0], std::string(70, '-'));
  EXPECT_EQ(lines[1], "---" + std::string(16, ' ') + "ZEB CP1610 Macro Assembler v10.8" + std::string(16, ' ') + "---");
  // 3 dashes, 16 spaces, 32 characters of title, 16 spaces and 3 dashes make 70, the width of the
  // rules above and below.
  EXPECT_EQ(lines[1].size(), 70U);
  EXPECT_EQ(lines[2], std::string(70, '-'));
  EXPECT_EQ(lines[3], std::string(18, ' ') + "$VER: zeb-cp1610 10.8 (25.11.2026)");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "USAGE: ./zz [OPTIONS] <OUTPUT> <ASM FILE>");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "OPTIONS:");
  EXPECT_EQ(lines[8], "-c  Continue parsing after an error");
  EXPECT_NE(text.find("-SX <WIDTH> The number of characters per line in console (default 80)\n"), std::string::npos);
  EXPECT_NE(text.find("-SY <HEIGHT> The number of lines in console (default 24)\n"), std::string::npos);
  // The invocation name passed in has to appear in the examples as well as in the usage line.
  EXPECT_EQ(lines[lines.size() - 2], "./zz -M -t -o main.o main.asm");
  EXPECT_EQ(lines.back(), "./zz -D VER=1 -D TWO=2 -v -o main.o main.asm");
}
