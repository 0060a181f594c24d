// The directive table and the directives that the dispatcher carries out
// itself (.ASM, .ENDASM, .M).
#include <cstring>
#include <set>
#include <string>

#include "directives_fixture.h"

namespace {

using DirectiveDispatchTest = DirectiveTest;

// Every directive name of the source language, aliases included.
const char *const all_names[] = {
    "ASM",
    "ENDASM",
    "E",
    "M",
    "MEMORYMAP",
    "ROMBANKMAP",
    "ROMBANKS",
    "ROMBANKSIZE",
    "BANKSIZE",
    "BANK",
    "SLOT",
    "ORG",
    "ORGA",
    "BASE",
    "EMPTYFILL",
    "BACKGROUND",
    "UNBACKGROUND",
    "SECTION",
    "RAMSECTION",
    "ENDS",
    "DB",
    "BYT",
    "BYTE",
    "DW",
    "WORD",
    "ADDR",
    "DL",
    "LONG",
    "FARADDR",
    "DD",
    "DS",
    "DSB",
    "DSW",
    "DSL",
    "DSD",
    "DBM",
    "DWM",
    "DLM",
    "DDM",
    "FILTER",
    "HEX",
    "BITS",
    "ENDBITS",
    "TABLE",
    "ROW",
    "DATA",
    "ALIGN",
    "ASC",
    "ASCSTR",
    "DBRND",
    "DWRND",
    "DBSIN",
    "DWSIN",
    "DBCOS",
    "DWCOS",
    "STRUCT",
    "ENUM",
    "DSTRUCT",
    "MACRO",
    "ENDM",
    "REPT",
    "REPEAT",
    "WHILE",
    "ENDR",
    "CONTINUE",
    "BREAK",
    "SHIFT",
    "INVOKE",
    "DELMACRO",
    "DELFUNCTION",
    "IF",
    "IFDEF",
    "IFNDEF",
    "IFDEFM",
    "IFNDEFM",
    "IFEQ",
    "IFNEQ",
    "IFGR",
    "IFGREQ",
    "IFLE",
    "IFLEEQ",
    "IFEXISTS",
    "ELSE",
    "ELIF",
    "ENDIF",
    "DEFINE",
    "DEF",
    "EQU",
    "REDEFINE",
    "REDEF",
    "UNDEFINE",
    "UNDEF",
    "EXPORT",
    "ENUMID",
    "INPUT",
    "ARRAYDEFINE",
    "ARRAYDEF",
    "ARRAYIN",
    "ARRAYOUT",
    "ARRAYDB",
    "ARRAYDW",
    "ARRAYDL",
    "ARRAYDD",
    "PRINT",
    "PRINTT",
    "PRINTV",
    "FAIL",
    "ASSERT",
    "BLOCK",
    "ENDB",
    "BREAKPOINT",
    "BR",
    "SYM",
    "SYMBOL",
    "OUTNAME",
    "SEED",
    "SEEDRANDOM",
    "CHANGEFILE",
    "FOPEN",
    "FCLOSE",
    "FSIZE",
    "FTELL",
    "FSEEK",
    "FREAD",
    "ASCIITABLE",
    "ASCTABLE",
    "STRINGMAPTABLE",
    "STRINGMAP",
    "INCDIR",
    "INCLUDE",
    "INC",
    "INDLUDE",
    "IND",
    "INCBIN",
    "FUNCTION",
};

std::string lower(const std::string &text) {
  std::string result = text;
  for (char &c : result)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return result;
}

// Every other letter lowered: "MeMoRyMaP".
std::string mixed(const std::string &text) {
  std::string result = text;
  for (size_t i = 1; i < result.size(); i += 2)
    if (result[i] >= 'A' && result[i] <= 'Z')
      result[i] = static_cast<char>(result[i] - 'A' + 'a');
  return result;
}

TEST_F(DirectiveDispatchTest, TheTableHoldsExactlyTheDirectiveNames) {
  int count = 0;
  const directive_row *rows = directive_table(&count);
  std::set<std::string> in_table;
  for (int i = 0; i < count; i++)
    EXPECT_TRUE(in_table.insert(rows[i].name).second) << "twice: " << rows[i].name;
  std::set<std::string> expected(std::begin(all_names), std::end(all_names));
  EXPECT_EQ(expected.size(), 135u);
  EXPECT_EQ(in_table, expected);
}

// Each name reaches a handler in every letter case: a name taken for no
// directive would go on to the label and macro rules.
TEST_F(DirectiveDispatchTest, EveryNameIsADirectiveInAnyCase) {
  for (const char *name : all_names) {
    for (const std::string &spelling : {std::string(name), lower(name), mixed(name)}) {
      SCOPED_TRACE(spelling);
      SetUp();
      load("." + spelling + "\n");
      ASSERT_EQ(get_next_token(), SUCCEEDED);
      captured_stream errors(2);
      // .FAIL ends the program, which shows that it was taken for one.
      if (std::strcmp(name, "FAIL") == 0)
        EXPECT_EXIT(dispatch_directive(), testing::ExitedWithCode(1), "");
      else
        EXPECT_NE(dispatch_directive(), NOT_A_DIRECTIVE);
      errors.text();
      TearDown();
    }
  }
}

TEST_F(DirectiveDispatchTest, NearMissesAreNoDirectives) {
  const char *const near_misses[] = {
      ".ARRAY", ".DBX",   ".D",     ".B",    ".EE",       ".ASMX",   ".ENDME", ".ENDRO",
      ".ENDST", ".UNION", ".NEXTU", ".ENDU", ".ENDE",     ".ENDHEX", ".ORGAA", ".SECTIONS",
      ".X",     ".Q",     ".1",     ".",     ".INCLUDEX", ".BANKSX",
  };
  for (const char *text : near_misses) {
    SCOPED_TRACE(text);
    EXPECT_EQ(run(std::string(text) + " 1"), NOT_A_DIRECTIVE);
    EXPECT_EQ(messages, "");
  }
}

TEST_F(DirectiveDispatchTest, AliasesShareTheirHandlerAndMode) {
  const char *const groups[][5] = {
      {"ROMBANKSIZE", "BANKSIZE"}, {"INCLUDE", "INC"},    {"INDLUDE", "IND"},
      {"REPT", "REPEAT"},          {"DB", "BYT", "BYTE"}, {"DEFINE", "DEF", "EQU"},
  };
  for (const auto &group : groups) {
    const directive_row *first = find_directive(group[0]);
    ASSERT_NE(first, nullptr);
    for (const char *alias : group) {
      if (alias == nullptr)
        break;
      const directive_row *row = find_directive(alias);
      ASSERT_NE(row, nullptr) << alias;
      EXPECT_EQ(row->handler, first->handler) << alias;
      EXPECT_EQ(row->mode, first->mode) << alias;
    }
  }
  // The modes that tell the sharing handlers apart.
  EXPECT_EQ(find_directive("INCLUDE")->mode, 1);
  EXPECT_EQ(find_directive("INDLUDE")->mode, 0);
  EXPECT_EQ(find_directive("REPT")->mode, 0);
  EXPECT_EQ(find_directive("WHILE")->mode, 1);
}

struct endasm_case {
  const char *text;
  const char *next;  // the token read after the skipped region
  int32_t lines;     // line breaks counted up to that token
};

TEST_F(DirectiveDispatchTest, EndasmSkipsToItsMatchingAsm) {
  const endasm_case cases[] = {
      {".ENDASM\nnop\n.ASM\nafter", "after", 3},
      // nested pairs are counted; the first .ASM ends only the inner one
      {".ENDASM\nx\n.ENDASM\ny\n.ASM\nz\n.ASM\nafter", "after", 7},
      // a quoted ".ASM" ends nothing
      {".ENDASM\n\".ASM\"\n.ASM\nafter", "after", 3},
      // names are compared ignoring case
      {".endasm\n.Asm after", "after", 1},
      // nothing in between is substituted or evaluated
      {".ENDASM\n{1+2} .db {%.2x{3}}\n.ASM\nafter", "after", 3},
      // the end marker is compared exactly: ".e" is skipped like any token
      {".ENDASM\n.e\n.ASM\nafter", "after", 3},
  };
  for (const endasm_case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run(c.text), NOT_A_DIRECTIVE);
    EXPECT_STREQ(token_buffer, c.next);
    EXPECT_EQ(lines_counted(), c.lines);
    EXPECT_EQ(messages, "");
    EXPECT_EQ(token_substitution_enabled, 1);
  }
}

TEST_F(DirectiveDispatchTest, EndasmWithoutAsmStopsInFrontOfTheEndMarker) {
  load(".ENDASM\nnop\n\"text\"\n.E\nafter");
  include_isolation_level = 2;
  ASSERT_EQ(get_next_token(), SUCCEEDED);
  ASSERT_EQ(dispatch_directive(), SUCCEEDED);
  // the end marker lowers the level when it is read; .ENDASM leaves it
  EXPECT_EQ(include_isolation_level, 2);
  EXPECT_EQ(lines_counted(), 3);
  // the marker is read next, as the line loop would
  ASSERT_EQ(get_next_token(), SUCCEEDED);
  EXPECT_STREQ(token_buffer, ".E");
}

TEST_F(DirectiveDispatchTest, EndasmPassesAReadFailureUp) {
  EXPECT_EQ(run(".ENDASM\n\"open string\n.ASM"), FAILED);
  EXPECT_EQ(messages, "GET_NEXT_TOKEN: String wasn't terminated properly.\n");
}

TEST_F(DirectiveDispatchTest, AsmAloneDoesNothing) {
  EXPECT_EQ(run(".ASM\n.asm"), SUCCEEDED);
  EXPECT_EQ(messages, "");
}

TEST_F(DirectiveDispatchTest, MFlipsLineNumbering) {
  EXPECT_EQ(run(".M\n\n"), SUCCEEDED);
  EXPECT_EQ(line_numbering_enabled, 0);
  EXPECT_EQ(stream_text(), "");
  line_numbering_enabled = 1;
  EXPECT_EQ(run(".M\n.m\nx"), NOT_A_DIRECTIVE);
  EXPECT_EQ(line_numbering_enabled, 1);
  // the break after the first .M is not numbered, the one after .m is
  EXPECT_EQ(stream_text(), "k1 ");
}

}  // namespace
