// The object and library writers: small fixtures of the tables that the
// phases leave, written to a temporary directory and read back by the
// independent zeb-objdump reader, plus a few fields checked byte by byte.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "driver_capture.h"
#include "expressions.h"
#include "phase1.h"
#include "source.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, so a comparison fails instead of the read.
// On a FIFO the call blocks until a writer opens it and returns when the writer closes.
std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes ints so that character literals and values such as 0xFF can stand in one braced list
// without a narrowing error.
std::vector<uint8_t> bytes_of(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values)
    out.push_back(static_cast<uint8_t>(v));
  return out;
}

// Where the byte sequence first occurs in the file, or -1.
long find_bytes(const std::vector<uint8_t> &file, const std::vector<uint8_t> &needle) {
  // Tests use a result of 0 or more for "present". The position itself matters only where
  // neighbouring bytes are checked.
  auto at = std::search(file.begin(), file.end(), needle.begin(), needle.end());
  return at == file.end() ? -1 : at - file.begin();
}

// A status of -1 means that the reader could not be started or did not exit by itself; otherwise
// it is the exit code.
struct dump_result {
  int status;
  std::string out;
};

// stderr is merged into the output, so the reader's complaint about a bad file shows up in the
// message of the failing check.
dump_result objdump(const std::string &path) {
  std::string command = std::string(ZEB_OBJDUMP_PATH) + " '" + path + "' 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  dump_result result{-1, ""};
  if (pipe == nullptr)
    return result;
  char chunk[4096];
  size_t n;
  // The pipe is read to its end before pclose() waits for the process. A long dump could otherwise
  // fill the pipe and leave both sides waiting.
  while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
    result.out.append(chunk, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The lines of a dump from the first one that starts with `from` up to,
// not including, the next unindented line.
std::string dump_part(const std::string &dump, const std::string &from) {
  // The leading line break ties the match to the start of a line. The very first line of a dump
  // therefore cannot be found this way.
  size_t start = dump.find("\n" + from);
  if (start == std::string::npos)
    return "(no " + from + ")";
  start++;
  size_t end = dump.find('\n', start);
  // Indented lines belong to the part, so the end moves on as long as the next line starts with a
  // space.
  while (end != std::string::npos && end + 1 < dump.size() && dump[end + 1] == ' ')
    end = dump.find('\n', end + 1);
  // The closing line break is included, which lets a test join two parts and compare them as one
  // text.
  return dump.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// Fills the global tables by hand and calls the writers directly, without running the earlier
// phases. The sections and ordering requests live in this object and the globals only point at
// them, so TearDown() resets the globals while the records still exist.
class OutputWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *tmp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the directory would be created in the root.
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/writerXXXXXX";
    // mkdtemp() replaces the X characters inside pattern, so the name is copied to directory_ only
    // after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    // Other tests in the process use the same globals, so they are cleared before the first use
    // too.
    reset_tables();
    definitions_map = map_create();
    // One source file, one 16-byte bank seen through one slot: the least an
    // object needs.
    file_registry.push_back({"main.s", 1, 0xDEADBEEF});
    // The sizes have to agree: one bank of 16 bytes gives a ROM of 16, and rom_image and rom_usage
    // hold one entry per ROM byte. All usage entries are 0, so no ROM bytes are written until a
    // test marks some.
    rom_banks = 1;
    rom_bank_size = 16;
    set_bank_layout({16});
    rom_size = 16;
    rom_image.assign(16, 0);
    rom_usage.assign(16, 0);
  }

  void TearDown() override {
    reset_tables();
    fs::remove_all(directory_);
  }

  static void reset_tables() {
    free_definitions();
    free_backend_tables();
    free_stacks();
    file_registry.clear();
    assertion_list.clear();
    label_sizeof_list.clear();
    listfile_global_items.clear();
    listfile_section_items.clear();
    options.list_info_wanted = 0;
    // Resetting slot_count alone would leave old names and sizes in the array for a later test
    // that raises the count again.
    for (slot_record &slot : slots)
      slot = slot_record();
    slot_count = 0;
    rom_banks = 0;
    rom_bank_size = 0;
    rom_bank_map_given = 0;
    set_bank_layout({});
    rom_size = 0;
    rom_image.clear();
    rom_usage.clear();
    emptyfill = 0;
    // Only the pointers are dropped here. The records belong to the deques of the fixture and are
    // destroyed with it.
    sections_first = sections_last = nullptr;
    placement_links = nullptr;
    options.output_file_name.clear();
  }

  std::string path(const char *name) const { return directory_ + "/" + name; }

  // Writes the tables as the given kind of file; returns the writer's result.
  int write(int kind, const char *name) {
    // The writers take no arguments; they read the file name from the global options.
    options.output_file_name = path(name);
    return kind == OUTPUT_KIND_LIBRARY ? write_library_file() : write_object_file();
  }

  // Writes the tables to options.output_file_name in a child process whose
  // files may not grow past file_limit bytes (0: no limit); gives what the
  // child printed on stderr and its exit code (0 when the write succeeded).
  static void write_in_child(int kind, rlim_t file_limit, std::string *errors, int *exit_code) {
    // Results go through pointers because the ASSERT macros need a function that returns void.
    // Callers wrap the call in ASSERT_NO_FATAL_FAILURE, so a failure in here ends their test as
    // well.
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // From here on, what the writer prints on stderr goes into the pipe and is collected by the
      // parent.
      dup2(pipe_ends[1], 2);
      close(pipe_ends[0]);
      // By default SIGXFSZ kills the process. Ignored, it lets the write that passes the limit
      // return an error, which is the case the writer has to handle.
      signal(SIGXFSZ, SIG_IGN);
      if (file_limit > 0) {
        // The limit is set after the fork, so it applies to the child alone and not to the tests
        // that follow.
        struct rlimit limit = {file_limit, file_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      int result = kind == OUTPUT_KIND_LIBRARY ? write_library_file() : write_object_file();
      // _exit() skips the exit handlers and stdio buffers inherited from the test program, which
      // would otherwise run or be printed twice.
      _exit(result == SUCCEEDED ? 0 : 1);
    }
    // While the parent holds the writing end open, the read loop below would never see the end of
    // the pipe.
    close(pipe_ends[1]);
    char chunk[256];
    ssize_t n;
    // Emptying the pipe comes before waitpid(), since a child with much to print could not finish
    // while the pipe is full.
    while ((n = read(pipe_ends[0], chunk, sizeof(chunk))) > 0)
      errors->append(chunk, static_cast<size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    *exit_code = WEXITSTATUS(status);
  }

  // Writes, checks that zeb-objdump reads the file back, returns its dump.
  std::string write_and_dump(int kind, std::string *errors = nullptr) {
    const char *name = kind == OUTPUT_KIND_LIBRARY ? "out.lib" : "out.o";
    // The capture has to start before the write, because the messages a test asks for are printed
    // during it.
    captured_stream err(2);
    EXPECT_EQ(write(kind, name), SUCCEEDED);
    if (errors != nullptr)
      *errors = err.text();
    dump_result dumped = objdump(path(name));
    EXPECT_EQ(dumped.status, 0) << dumped.out;
    // Kept in the fixture so that the test can check single bytes after comparing the dump. Each
    // call replaces the bytes of the one before.
    file_ = read_file(path(name));
    return dumped.out;
  }

  section_record *add_section(const char *name, int kind) {
    // A deque does not move its elements when it grows at the end, so the pointers in the list and
    // in the labels stay valid while sections are added.
    section_record &s = sections_.emplace_back();
    s.name = name;
    // Ids start at 1 in the order of the calls; 0 is left for records outside any section.
    s.id = static_cast<int32_t>(sections_.size());
    s.kind = kind;
    s.file_id = 1;
    s.bank = 0;
    s.slot = 0;
    s.base = 0;
    s.start_address = 0;
    // Counts as one list item, so a test about sections without items has to set 0 itself.
    s.list_items = 1;
    // Sections are appended, and the expected dumps list them in that order.
    if (sections_last != nullptr)
      sections_last->next = &s;
    else
      sections_first = &s;
    sections_last = &s;
    return &s;
  }

  void add_request(int kind, section_record *section, const char *target) {
    placement_link &link = links_.emplace_back();
    link.kind = kind;
    link.section = section;
    link.target = target;
    // New requests go to the front of the list, so the writer meets the latest one first.
    link.next = placement_links;
    placement_links = &link;
  }

  static label_entry *add_label(const char *name, int kind, section_record *section, int32_t address) {
    label_entry *label = new_label_entry(name);
    label->kind = kind;
    label->section = section;
    label->section_open = section != nullptr;
    label->section_id = section != nullptr ? section->id : 0;
    label->address = address;
    label->file_id = 1;
    label->line = 3;
    // Labels are appended at the tail, so the records come out in the order in which a test adds
    // them.
    if (labels_last != nullptr)
      labels_last->next = label;
    else
      labels_first = label;
    labels_last = label;
    return label;
  }

  static unknown_reference *add_reference(const char *name, int kind, section_record *section, bool bank_header) {
    unknown_reference *reference = new_reference_record();
    reference->name = name;
    reference->kind = kind;
    reference->section_open = section != nullptr;
    reference->section_id = section != nullptr ? section->id : 0;
    reference->file_id = 1;
    reference->line = 7;
    link_reference(reference, bank_header ? REFERENCE_LIST_BANKHEADER : REFERENCE_LIST_ORDINARY);
    return reference;
  }

  // A registered stack of one label item "target".
  static stack *add_stack(int32_t type) {
    EXPECT_EQ(stack_create_label_stack("target"), SUCCEEDED);
    // The stack just created is the last one registered, so its id is last_stack_id.
    stack *s = stack_get(last_stack_id, 1);
    s->type = type;
    s->file_id = 1;
    s->line_number = 9;
    // The id is written as it stands; a test need not add a section with id 1.
    s->section_id = 1;
    s->slot = 0;
    s->bank = 0;
    s->base = 0;
    s->address = 2;
    s->position = 1;
    return s;
  }

  std::string directory_;
  std::vector<uint8_t> file_;
  // Both containers are deques because the global lists hold pointers to their elements.
  std::deque<section_record> sections_;
  std::deque<placement_link> links_;
};

// For tests whose expectation is the same for objects and libraries, or that build it from the
// kind.
const int BOTH_KINDS[] = {OUTPUT_KIND_OBJECT, OUTPUT_KIND_LIBRARY};

}  // namespace

// The 77 bytes are 26 of header, 19 of source list and 32 of counts. The list is a four-byte
// count, "main.s" with its NUL, the id and the checksum: 4 + 7 + 4 + 4.
TEST_F(OutputWriter, EmptyObjectHasTheHeaderAndZeroCounts) {
  // A value other than 0 makes the fill byte stand out from the zeros around it in the header.
  emptyfill = 0xFF;
  std::string dump = write_and_dump(OUTPUT_KIND_OBJECT);
  EXPECT_EQ(dump,
            "object bytes=77\n"
            "header empty_fill=255 ($FF) flags=$80 format=32\n"
            "rom_banks count=1 map=0 size=16 ($0010)\n"
            "slots count=0\n"
            "sources count=1\n"
            "  source 0 name=\"main.s\" id=1 crc=$DEADBEEF\n"
            "exports count=0\n"
            "labels count=0\n"
            "references count=0\n"
            "stacks count=0\n"
            "assertions count=0\n"
            "label_sizes count=0\n"
            "list_globals count=0\n"
            "orders count=0\n"
            "end\n");
  // Magic, fill, reserved, flags, format, 8 reserved, one bank of 16.
  std::vector<uint8_t> header =
      bytes_of({'Z', 'E', 'B', 'o', 0xFF, 0, 0x80, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 16, 0});
  // Keeps the range taken below inside the file when too little was written.
  ASSERT_GE(file_.size(), header.size());
  EXPECT_EQ(std::vector<uint8_t>(file_.begin(), file_.begin() + header.size()), header);
  // Items 3 to 10 after the source list: eight zero counts and nothing else.
  EXPECT_EQ(std::vector<uint8_t>(file_.end() - 32, file_.end()), std::vector<uint8_t>(32, 0));
}

TEST_F(OutputWriter, EmptyLibraryIsTheHeaderSourcesAndZeroCounts) {
  std::string dump = write_and_dump(OUTPUT_KIND_LIBRARY);
  std::vector<uint8_t> expected = bytes_of(
      {'Z', 'E', 'B', 'K', 0x11, 0, 0, 0, 1, 'm', 'a', 'i', 'n', '.', 's', 0, 0, 0, 0, 1, 0xDE, 0xAD, 0xBE, 0xEF});
  // The same eight four-byte zero counts that end the empty object.
  expected.insert(expected.end(), 32, 0);
  // The whole file is compared: a library has no fill byte, banks or slots, so the source list
  // follows the first five bytes directly.
  EXPECT_EQ(file_, expected);
  EXPECT_NE(dump.find("orders count=0\nend\n"), std::string::npos) << dump;
}

TEST_F(OutputWriter, HeaderCarriesTheBankMapAndEverySlot) {
  // With a bank map the size is written once per bank; without one a single size stands for all
  // banks, as in the empty object.
  rom_bank_map_given = 1;
  rom_banks = 2;
  // Two banks of 8 add up to the 16 bytes that SetUp() gave the ROM image, so the tables still
  // agree.
  set_bank_layout({8, 8});
  slots[0] = {"ROM", 0x5000, 0x2000};
  slots[1] = {"", 0x100, 0xF0};
  // A slot of size 0 below slot_count is written too, as slot numbers are positions in this list.
  slots[2] = {"", 0x200, 0};
  slot_count = 3;
  std::string dump = write_and_dump(OUTPUT_KIND_OBJECT);
  EXPECT_EQ(dump_part(dump, "rom_banks") + dump_part(dump, "slots"),
            "rom_banks count=2 map=1\n"
            "  bank 0 size=8 ($0008)\n"
            "  bank 1 size=8 ($0008)\n"
            "slots count=3\n"
            "  slot 0 address=20480 ($5000) size=8192 ($2000) name=\"ROM\"\n"
            "  slot 1 address=256 ($0100) size=240 ($00F0) name=\"\"\n"
            "  slot 2 address=512 ($0200) size=0 ($0000) name=\"\"\n");
  // A nameless slot is its address, its size and a single 0 byte.
  EXPECT_GE(find_bytes(file_, bytes_of({0, 0, 1, 0, 0, 0, 0, 0xF0, 0, 0, 0, 2, 0})), 0);
}

TEST_F(OutputWriter, LabelsSymbolsAndBreakpoints) {
  section_record *code = add_section("CODE", SECTION_FREE);
  code->image.assign(8, 0);
  add_label("loop", LABEL_KIND_LABEL, code, 4);
  add_label("SYM", LABEL_KIND_SYMBOL, nullptr, 0x12)->bank = 0;
  add_label("", LABEL_KIND_BREAKPOINT, code, 6);
  // The label stays in the table but is no longer alive, so it must be missing from the count, the
  // dump and the bytes.
  add_label("gone", LABEL_KIND_LABEL, code, 0)->alive = 0;

  struct expected {
    int kind;
    const char *labels;
  } cases[] = {
      {OUTPUT_KIND_OBJECT,
       "labels count=3\n"
       "  label 0 name=\"loop\" kind=0 (label) slot=0 file=1 section=1 address=4 ($0004) line=3 bank=0 "
       "base=0\n"
       "  label 1 name=\"SYM\" kind=1 (symbol) slot=0 file=1 section=0 address=18 ($0012) line=3 bank=0 "
       "base=0\n"
       "  label 2 kind=2 (breakpoint) slot=0 file=1 section=1 address=6 ($0006) line=3 bank=0 base=0\n"},
      {OUTPUT_KIND_LIBRARY,
       "labels count=3\n"
       "  label 0 name=\"loop\" kind=0 (label) section=1 file=1 line=3 address=4 ($0004)\n"
       "  label 1 name=\"SYM\" kind=1 (symbol) section=0 file=1 line=3 address=18 ($0012)\n"
       "  label 2 kind=2 (breakpoint) section=1 file=1 line=3 address=6 ($0006)\n"},
  };
  for (const expected &c : cases) {
    std::string dump = write_and_dump(c.kind);
    EXPECT_EQ(dump_part(dump, "labels"), c.labels) << c.kind;
    // A name runs straight into its kind byte; a breakpoint starts with it.
    EXPECT_GE(find_bytes(file_, bytes_of({'l', 'o', 'o', 'p', 0})), 0);
    // The name has no NUL of its own: the kind byte 1 follows the M directly and ends the name.
    long symbol = find_bytes(file_, bytes_of({'S', 'Y', 'M', 1}));
    ASSERT_GE(symbol, 0);
    // An object record is 3 letters, kind and slot as one byte each and six four-byte fields, 29
    // bytes. A library record has the kind byte and four such fields, 20 bytes. The byte after it
    // begins the next record.
    size_t symbol_size = c.kind == OUTPUT_KIND_OBJECT ? 3 + 2 + 6 * 4 : 3 + 1 + 4 * 4;
    EXPECT_EQ(file_.at(symbol + symbol_size), 2) << "the breakpoint record starts with its kind";
    EXPECT_EQ(find_bytes(file_, bytes_of({'g', 'o', 'n', 'e'})), -1);
  }
}

// A name that cannot be exported is reported and skipped without failing the write, so the count
// is 2 for four names. The messages follow the order of the export list.
TEST_F(OutputWriter, ExportsSkipUnknownAndStringDefinitionsWithTheirMessages) {
  ASSERT_EQ(add_a_new_definition("VALUE", nullptr, DEFINITION_KIND_VALUE, 0, 1.5), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("TEXT", "abc", DEFINITION_KIND_STRING, 3, 0), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("PENDING", nullptr, DEFINITION_KIND_STACK, 0, 3), SUCCEEDED);
  for (const char *name : {"VALUE", "MISSING", "TEXT", "PENDING"})
    ASSERT_EQ(add_to_export_list(name), SUCCEEDED);

  // Both files are written from the same tables, so the first write must not change what the
  // second one reads.
  for (int kind : BOTH_KINDS) {
    std::string errors;
    std::string dump = write_and_dump(kind, &errors);
    EXPECT_EQ(errors,
              "WARNING: Trying to export an unknown definition \"MISSING\".\n"
              "INTERNAL_PHASE_2: Definition \"TEXT\" is a string definition, and it cannot be exported.\n");
    // The dump counts only written exports and numbers them without gaps.
    EXPECT_EQ(dump_part(dump, "exports"),
              "exports count=2\n"
              "  export 0 name=\"VALUE\" kind=0 (value) value=1.5\n"
              "  export 1 name=\"PENDING\" kind=1 (stack) value=3\n");
    // The name, the kind byte ending it, then 1.5 least significant byte first.
    EXPECT_GE(find_bytes(file_, bytes_of({'V', 'A', 'L', 'U', 'E', 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F})), 0) << kind;
  }
}

// The layout of a record depends on its kind: a bits field carries a position and a count, a
// reference of 1 to 7 bits only the count, and the others neither.
TEST_F(OutputWriter, ReferencesCarryTheirKindDependentFields) {
  section_record *code = add_section("CODE", SECTION_FREE);
  code->image.assign(8, 0);
  unknown_reference *swapped = add_reference("ext", REFERENCE_16BIT, code, false);
  swapped->special = 4;
  swapped->address = 2;
  unknown_reference *bits = add_reference("bits", REFERENCE_BITS, code, false);
  bits->bit_position = 3;
  bits->bit_count = 5;
  add_reference("narrow", REFERENCE_NBIT, code, false)->bit_count = 6;
  add_reference("target", REFERENCE_CP1610_BRANCH, code, false)->special = 0x22;
  // A reference from the bank header list loses its special value: 4 is set here and 0 is expected
  // in the object. The library leaves the record out, so it counts 4 references instead of 5.
  add_reference("header", REFERENCE_16BIT, code, true)->special = 4;

  struct expected {
    int kind;
    const char *references;
  } cases[] = {
      {OUTPUT_KIND_OBJECT,
       "references count=5\n"
       "  reference 0 name=\"ext\" kind=0 (16-bit) special=4 ($04) file=1 slot=0 section=1 line=7 address=2 "
       "($0002) bank=0 base=0\n"
       "  reference 1 name=\"bits\" kind=7 (bits field) special=0 ($00) file=1 bit_position=3 bit_count=5 "
       "slot=0 section=1 line=7 address=0 ($0000) bank=0 base=0\n"
       "  reference 2 name=\"narrow\" kind=10 (1 to 7 bits) special=0 ($00) file=1 bit_count=6 slot=0 "
       "section=1 line=7 address=0 ($0000) bank=0 base=0\n"
       "  reference 3 name=\"target\" kind=16 (branch or jump) special=34 ($22) file=1 slot=0 section=1 "
       "line=7 address=0 ($0000) bank=0 base=0\n"
       "  reference 4 name=\"header\" kind=0 (16-bit) special=0 ($00) file=1 slot=0 section=1 line=7 "
       "address=0 ($0000) bank=0 base=0\n"},
      {OUTPUT_KIND_LIBRARY,
       "references count=4\n"
       "  reference 0 name=\"ext\" kind=0 (16-bit) special=4 ($04) section=1 file=1 line=7 address=2 "
       "($0002)\n"
       "  reference 1 name=\"bits\" kind=7 (bits field) special=0 ($00) section=1 file=1 bit_position=3 "
       "bit_count=5 line=7 address=0 ($0000)\n"
       "  reference 2 name=\"narrow\" kind=10 (1 to 7 bits) special=0 ($00) section=1 file=1 bit_count=6 "
       "line=7 address=0 ($0000)\n"
       "  reference 3 name=\"target\" kind=16 (branch or jump) special=34 ($22) section=1 file=1 line=7 "
       "address=0 ($0000)\n"},
  };
  for (const expected &c : cases)
    EXPECT_EQ(dump_part(write_and_dump(c.kind), "references"), c.references) << c.kind;
}

TEST_F(OutputWriter, StacksAndAssertionsLeftToTheLinker) {
  // Ids are given in the order of creation, and this one keeps id 0 after the reordering below.
  stack *word = add_stack(CALCULATION_16BIT);
  stack *computed = add_stack(CALCULATION_8BIT);
  // A stack inside a function body is not written and gets no number, so the next one moves up
  // from id 2 to id 1.
  computed->in_function_body = 1;
  stack *bits = add_stack(CALCULATION_BITS);
  bits->bit_offset = 2;
  bits->bit_count = 4;
  bits->stack_items[0].sign = 1;
  stack *condition = add_stack(CALCULATION_ASSERT);
  // Marks the stack as an assertion. It still takes part in the numbering, as id 2, but is written
  // with the assertions and not in the list of stacks.
  condition->is_assert = 1;
  assertion_list.push_back({condition, ASSERT_ACTION_LDERROR, "too far"});
  // A stack of every stored item type.
  stack *mixed = stack_new(5);
  ASSERT_EQ(stack_register(mixed), SUCCEEDED);
  // Each item uses the member that belongs to its type: a number, a string, or an operator stored
  // as its code in the value.
  mixed->stack_items[0] = {ITEM_KIND_VALUE, 0, 0, 0, 0, -0.25, ""};
  mixed->stack_items[1] = {ITEM_KIND_STACK, 0, 0, 0, 0, 0, ""};
  mixed->stack_items[2] = {ITEM_KIND_STRING, 0, 0, 0, 0, 0, "txt"};
  mixed->stack_items[3] = {ITEM_KIND_STATE_QUERY, 0, 0, 0, 0, 1, ""};
  mixed->stack_items[4] = {ITEM_KIND_OPERATOR, 0, 0, 0, 0, OP_ADD, ""};
  mixed->type = CALCULATION_NOT_PLACED;
  mixed->file_id = mixed->line_number = 1;
  // These fields appear in the dump, so each of them gets a definite value.
  mixed->section_id = mixed->slot = mixed->bank = mixed->base = mixed->address = 0;
  // Has to come after all stacks are registered and flagged, since it settles the numbers the
  // writer uses. Ids 0, 1, 2 and 3 go to word, bits, condition and mixed.
  ASSERT_EQ(stacks_reorder(), SUCCEEDED);
  (void)word;

  struct expected {
    int kind;
    const char *stacks;
    const char *assertions;
  } cases[] = {
      {OUTPUT_KIND_OBJECT,
       "stacks count=3\n"
       "  stack 0 id=0 relative=0 kind=1 (16-bit) special=0 ($00) section=1 file=1 items=1 position=1 slot=0 "
       "address=2 ($0002) line=9 bank=0 base=0\n"
       "    item 0 type=2 (label) sign=0 text=\"target\"\n"
       "  stack 1 id=1 relative=0 kind=6 (bits field) special=0 ($00) section=1 file=1 items=1 position=1 "
       "bit_position=2 bit_count=4 slot=0 address=2 ($0002) line=9 bank=0 base=0\n"
       "    item 0 type=2 (label) sign=1 text=\"target\"\n"
       "  stack 2 id=3 relative=0 kind=3 (not placed) special=0 ($00) section=0 file=1 items=5 position=0 "
       "slot=0 address=0 ($0000) line=1 bank=0 base=0\n"
       "    item 0 type=0 (value) sign=0 value=-0.25\n"
       "    item 1 type=4 (stack) sign=0 value=0\n"
       "    item 2 type=5 (string) sign=0 text=\"txt\"\n"
       "    item 3 type=6 (query) sign=0 value=1 (index)\n"
       "    item 4 type=1 (operator) sign=0 value=0 (+)\n",
       "assertions count=1\n"
       "  assertion 0 action=4 (lderror) message=\"too far\" stack=2 type=11 section=1 file=1 items=1 "
       "position=1 slot=0 address=2 ($0002) line=9 bank=0 base=0\n"
       "    item 0 type=2 (label) sign=0 text=\"target\"\n"},
      {OUTPUT_KIND_LIBRARY,
       "stacks count=3\n"
       "  stack 0 id=0 relative=0 kind=1 (16-bit) special=0 ($00) section=1 file=1 items=1 position=1 "
       "address=2 ($0002) line=9\n"
       "    item 0 type=2 (label) sign=0 text=\"target\"\n"
       "  stack 1 id=1 relative=0 kind=6 (bits field) special=0 ($00) section=1 file=1 items=1 position=1 "
       "bit_position=2 bit_count=4 address=2 ($0002) line=9\n"
       "    item 0 type=2 (label) sign=1 text=\"target\"\n"
       "  stack 2 id=3 relative=0 kind=3 (not placed) special=0 ($00) section=0 file=1 items=5 position=0 "
       "address=0 ($0000) line=1\n"
       "    item 0 type=0 (value) sign=0 value=-0.25\n"
       "    item 1 type=4 (stack) sign=0 value=0\n"
       "    item 2 type=5 (string) sign=0 text=\"txt\"\n"
       "    item 3 type=6 (query) sign=0 value=1 (index)\n"
       "    item 4 type=1 (operator) sign=0 value=0 (+)\n",
       "assertions count=1\n"
       "  assertion 0 action=4 (lderror) message=\"too far\" stack=2 type=11 section=1 file=1 items=1 "
       "position=1 address=2 ($0002) line=9\n"
       "    item 0 type=2 (label) sign=0 text=\"target\"\n"},
  };
  for (const expected &c : cases) {
    std::string dump = write_and_dump(c.kind);
    EXPECT_EQ(dump_part(dump, "stacks"), c.stacks) << c.kind;
    EXPECT_EQ(dump_part(dump, "assertions"), c.assertions) << c.kind;
  }
}

// Label sizes are pushed as buffer, flag and written the other way round. The requests already
// stand newest first in their list and are written in that order.
TEST_F(OutputWriter, LabelSizesNewestFirstAndLiveOrderingRequests) {
  section_record *code = add_section("CODE", SECTION_FREE);
  section_record *data = add_section("DATA", SECTION_FREE);
  section_record *empty = add_section("EMPTY", SECTION_FREE);
  code->image.assign(2, 0);
  data->image.assign(2, 0);
  // The request that names this section below is dropped with it, which leaves two of the three.
  empty->alive = 0;
  add_request(0, data, "CODE");
  add_request(1, empty, "CODE");
  // Added last, so it becomes order 0; the request for DATA, added first, comes after it.
  add_request(1, code, "*:OTHER");
  label_sizeof_list.push_back({"buffer", 16});
  label_sizeof_list.push_back({"flag", 1});

  for (int kind : BOTH_KINDS) {
    std::string dump = write_and_dump(kind);
    EXPECT_EQ(dump_part(dump, "label_sizes"),
              "label_sizes count=2\n"
              "  label_size 0 name=\"flag\" size=1 ($0001)\n"
              "  label_size 1 name=\"buffer\" size=16 ($0010)\n");
    EXPECT_EQ(dump_part(dump, "orders"),
              "orders count=2\n"
              "  order 0 section=1 type=1 (appendto) name=\"CODE\" target=\"*:OTHER\"\n"
              "  order 1 section=2 type=0 (after) name=\"DATA\" target=\"CODE\"\n");
  }
}

TEST_F(OutputWriter, OutsideBytesBecomeOneBlockPerWrittenRun) {
  // Data at 0-3 and 8-9; a padding byte for the linker is part of a run.
  const uint8_t data[] = {1, 2, 3, 4, 0, 0, 0, 0, 9, 0};
  // The usage decides what is written, not the data: byte 9 holds 0 but is used, so it belongs to
  // the second run. The zeros at 4 to 7 split the two runs.
  const uint8_t usage[] = {2, 2, 1, 2, 0, 0, 0, 0, 2, 2};
  for (int i = 0; i < 10; i++) {
    rom_image[i] = data[i];
    rom_usage[i] = usage[i];
  }
  // The bytes were put into the tables directly, so the range they cover is noted by hand before
  // the write.
  note_rom_use(0, 10);
  std::string dump = write_and_dump(OUTPUT_KIND_OBJECT);
  // The text is compared from the first block to the end, so an extra block or a section record
  // would fail the test. In the file the blocks take 13 and 11 bytes, the last 24.
  EXPECT_EQ(dump.substr(dump.find("block")),
            "block start=0 ($0000) length=4 ($0004)\n"
            "  0000: 01 02 03 04\n"
            "block start=8 ($0008) length=2 ($0002)\n"
            "  0008: 09 00\n"
            "end\n");
  // Tag 0, start and length big-endian, then the ROM bytes.
  EXPECT_EQ(std::vector<uint8_t>(file_.end() - 24, file_.end()),
            bytes_of({0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 2, 3, 4, 0, 0, 0, 0, 8, 0, 0, 0, 2, 9, 0}));
}

// Three kinds of section show which fields depend on the type. WIDE has no image and gets size 0
// with no data lines, and only its record carries a bank list.
TEST_F(OutputWriter, ObjectSectionRecords) {
  section_record *code = add_section("CODE", SECTION_FREE);
  code->image = {0x02, 0xB9, 0xCD, 0xCD};
  code->keep = 1;
  code->alignment = 2;
  code->priority = 5;
  code->start_address = 0x40;  // the linker places a FREE section: written as 0
  // The section keeps a pointer to this local record, so it has to live until the write is done.
  namespace_record space{"ns", nullptr};
  code->name_space = &space;
  section_record *wide = add_section("WIDE", SECTION_SEMISUPERFREE);
  wide->banks_list = "0-1";
  wide->span_list = "1";
  section_record *fixed = add_section("FIXED", SECTION_FORCE);
  // A FORCE section keeps its address and is written with it, unlike the FREE section above.
  fixed->start_address = 0x100;
  fixed->bank = 1;
  fixed->slot = 2;
  fixed->base = 3;
  fixed->offset = 4;
  fixed->bit_window_mask = 0xFF;
  fixed->window_start = 0x100;
  fixed->window_end = 0x1FF;
  fixed->image = {0x7F};

  std::string dump = write_and_dump(OUTPUT_KIND_OBJECT);
  // Compares all section records through to the end of the dump, including the defaults of members
  // that no test line sets: alignment 1 and window limits of -1.
  EXPECT_EQ(dump.substr(dump.find("section ")),
            "section name=\"CODE\" type=0 (FREE) keep=1 namespace=\"ns\" span=\"\" id=1 slot=0 file=1 "
            "address=0 ($0000) bank=0 base=0 size=4 ($0004) alignment=2 offset=0 priority=5 "
            "bit_window=$00000000 window_start=-1 window_end=-1\n"
            "  0000: 02 B9 CD CD\n"
            "  list none\n"
            "section name=\"WIDE\" type=12 (SEMISUPERFREE) keep=0 namespace=\"\" banks=\"0-1\" span=\"1\" "
            "id=2 slot=0 file=1 address=0 ($0000) bank=0 base=0 size=0 ($0000) alignment=1 offset=0 "
            "priority=0 bit_window=$00000000 window_start=-1 window_end=-1\n"
            "  list none\n"
            "section name=\"FIXED\" type=1 (FORCE) keep=0 namespace=\"\" span=\"\" id=3 slot=2 file=1 "
            "address=256 ($0100) bank=1 base=3 size=1 ($0001) alignment=1 offset=4 priority=0 "
            "bit_window=$000000FF window_start=256 window_end=511\n"
            "  0000: 7F\n"
            "  list none\n"
            "end\n");
  // Tag 1, the name with its NUL, type, keep, namespace with its NUL.
  EXPECT_GE(find_bytes(file_, bytes_of({1, 'C', 'O', 'D', 'E', 0, 0, 1, 'n', 's', 0, 0, 0, 0, 0, 1})), 0);
}

TEST_F(OutputWriter, LibrarySectionRecordsBeginWithTheNameAndTypeByte) {
  section_record *code = add_section("CODE", SECTION_FREE);
  code->image = {0x00, 0x04};
  section_record *far = add_section("FAR", SECTION_SUPERFREE);
  far->keep = 1;
  // A negative value shows that the priority is written and read back with its sign.
  far->priority = -3;
  far->image = {0x7F};
  std::string dump = write_and_dump(OUTPUT_KIND_LIBRARY);
  // A library record has no slot, address, bank, base or span; the linker gives those to sections
  // taken from a library.
  EXPECT_EQ(dump.substr(dump.find("section ")),
            "section name=\"CODE\" type=0 (FREE) keep=0 namespace=\"\" id=1 file=1 size=2 ($0002) "
            "alignment=1 offset=0 priority=0 bit_window=$00000000 window_start=-1 window_end=-1\n"
            "  0000: 00 04\n"
            "  list none\n"
            "section name=\"FAR\" type=7 (SUPERFREE) keep=1 namespace=\"\" id=2 file=1 size=1 ($0001) "
            "alignment=1 offset=0 priority=-3 bit_window=$00000000 window_start=-1 window_end=-1\n"
            "  0000: 7F\n"
            "  list none\n"
            "end\n");
  // No tag: the four letters, the FREE type byte, keep 0, the empty namespace.
  std::vector<uint8_t> code_start = bytes_of({'C', 'O', 'D', 'E', 0, 0, 0, 0, 0, 0, 1});
  long at = find_bytes(file_, code_start);
  // At least 1, so that the byte before the record can be read below.
  ASSERT_GE(at, 1);
  EXPECT_EQ(file_[at - 1], 0) << "the ordering count ends right before the first section";
  // The first 0 is the empty list block that closes CODE. After it comes the name, ended by type
  // byte 7, then keep 1 and the empty namespace.
  EXPECT_GE(find_bytes(file_, bytes_of({0, 'F', 'A', 'R', 7, 1, 0})), 0);
}

// Section and label are marked as not alive by hand, and the request names the dead section. None
// of the three may reach the file, while the live label is still counted.
TEST_F(OutputWriter, DiscardedSectionLeavesNoRecords) {
  section_record *code = add_section("CODE", SECTION_FREE);
  code->image = {0x01};
  section_record *empty = add_section("EMPTY", SECTION_FREE);
  empty->alive = 0;
  add_label("kept", LABEL_KIND_LABEL, code, 0);
  add_label("inside", LABEL_KIND_LABEL, empty, 0)->alive = 0;
  add_request(0, empty, "CODE");

  for (int kind : BOTH_KINDS) {
    std::string dump = write_and_dump(kind);
    EXPECT_EQ(dump.find("EMPTY"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("inside"), std::string::npos) << dump;
    EXPECT_NE(dump.find("labels count=1\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("orders count=0\n"), std::string::npos) << dump;
    // Searches the raw bytes as well, because the dump shows only what the reader takes as a
    // record.
    EXPECT_EQ(find_bytes(file_, bytes_of({'E', 'M', 'P', 'T', 'Y'})), -1);
  }
}

TEST_F(OutputWriter, ListFileBlocksWithListInformation) {
  options.list_info_wanted = 1;
  section_record *code = add_section("CODE", SECTION_FREE);
  code->image = {1, 2};
  // One item for each of the two entries given to this section below.
  code->list_items = 2;
  section_record *vars = add_section("VARS", SECTION_RAM_FREE);
  vars->image = {0, 0};
  section_record *quiet = add_section("QUIET", SECTION_FREE);
  quiet->list_items = 0;
  // Indexed by section id, so CODE with id 1 uses entry 1 and entry 0 stays empty.
  listfile_section_items.resize(2);
  // An 'f' item holds a file id and a 'k' item seven numbers, printed in the order given: outer
  // line, bytes, unused, index, line, file, macro.
  listfile_section_items[1] = {{'f', {1}}, {'k', {2, 2, 0, 1, 2, 1, 0}}};
  // Outside sections a 'k' item has ten numbers, since it also carries address, base, bank and
  // slot.
  listfile_global_items = {{'f', {1}}, {'k', {4, 1, 0x10, 0, 0, 0, 2, 4, 1, 1}}};

  struct expected {
    int kind;
    const char *code;
  } cases[] = {
      {OUTPUT_KIND_OBJECT,
       "section name=\"CODE\" type=0 (FREE) keep=0 namespace=\"\" span=\"\" id=1 slot=0 file=1 address=0 "
       "($0000) bank=0 base=0 size=2 ($0002) alignment=1 offset=0 priority=0 bit_window=$00000000 "
       "window_start=-1 window_end=-1\n"},
      {OUTPUT_KIND_LIBRARY,
       "section name=\"CODE\" type=0 (FREE) keep=0 namespace=\"\" id=1 file=1 size=2 ($0002) alignment=1 "
       "offset=0 priority=0 bit_window=$00000000 window_start=-1 window_end=-1\n"},
  };
  for (const expected &c : cases) {
    std::string dump = write_and_dump(c.kind);
    EXPECT_EQ(dump_part(dump, "list_globals"),
              "list_globals count=2\n"
              "  list 0 f file=1\n"
              "  list 1 k outer_line-1=4 bytes=1 address=16 ($0010) base=0 bank=0 slot=0 index=2 line-1=4 "
              "file=1 macro=1\n");
    EXPECT_EQ(dump_part(dump, "section name=\"CODE\""),
              std::string(c.code) +
                  "  0000: 01 02\n"
                  "  list count=2\n"
                  "    list 0 f file=1\n"
                  "    list 1 k outer_line-1=2 bytes=2 unused=0 index=1 line-1=2 file=1 macro=0\n");
    // A RAM section's block is the present byte 0; a section that counted
    // no items has the single 0 byte.
    EXPECT_NE(dump_part(dump, "section name=\"VARS\"").find("  list none\n"), std::string::npos);
    EXPECT_NE(dump_part(dump, "section name=\"QUIET\"").find("  list none\n"), std::string::npos);
  }
}

// The global items are part of both kinds of file, so each writer fails on the same message.
TEST_F(OutputWriter, UnknownListCommandFailsTheWrite) {
  options.list_info_wanted = 1;
  listfile_global_items = {{'x', {}}};
  for (int kind : BOTH_KINDS) {
    captured_stream err(2);
    EXPECT_EQ(write(kind, "out"), FAILED);
    EXPECT_EQ(err.text(),
              "LISTFILE_GLOBALS_WRITE: Unknown command 'x'. Internal error. Only known commands are 'k' and "
              "'f'.\n");
    // An empty directory means that neither the output nor a temporary file was left.
    EXPECT_TRUE(fs::is_empty(directory_));
  }
}

// The reference inside CODE is fine; the second has no section, which a library cannot hold. The
// error must be found without touching the file already there.
TEST_F(OutputWriter, LibraryReferenceOutsideSectionsFailsAndLeavesNoFile) {
  section_record *code = add_section("CODE", SECTION_FREE);
  code->image = {0, 0};
  add_reference("inside", REFERENCE_16BIT, code, false);
  add_reference("stray", REFERENCE_16BIT, nullptr, false);
  // An earlier output of the same name stays as it was.
  { std::ofstream(path("out.lib")) << "old"; }
  captured_stream err(2);
  EXPECT_EQ(write(OUTPUT_KIND_LIBRARY, "out.lib"), FAILED);
  EXPECT_EQ(err.text(), "INTERNAL_PHASE_2: Label \"stray\" is outside all sections.\n");
  std::vector<uint8_t> old = read_file(path("out.lib"));
  EXPECT_EQ(std::string(old.begin(), old.end()), "old");
  // One entry, the old file: no temporary was left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1);
}

TEST_F(OutputWriter, OutputThatCannotBeCreatedFailsWithNothingLeft) {
  fs::create_directory(path("sub"));
  struct failing {
    const char *name;
  } cases[] = {
      {"missing/out.o"},  // no such directory
      {"sub"},            // a directory is in the way
  };
  for (const failing &c : cases) {
    for (int kind : BOTH_KINDS) {
      captured_stream err(2);
      EXPECT_EQ(write(kind, c.name), FAILED) << c.name;
      // The message names the requested file, not a temporary one.
      EXPECT_EQ(err.text(), "INTERNAL_PHASE_2: Error opening file \"" + path(c.name) + "\" for writing.\n");
      // The writer does not create missing directories.
      EXPECT_FALSE(fs::exists(path("missing")));
      EXPECT_TRUE(fs::is_directory(path("sub")));
      EXPECT_TRUE(fs::is_empty(path("sub")));
      // The directory "sub" is still the only entry.
      EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1);
    }
  }
}

TEST_F(OutputWriter, ReplacedOutputKeepsItsPermissions) {
  std::string target = path("out.o");
  { std::ofstream(target) << "old"; }
  // Set with chmod(), so the mode does not depend on the umask. It differs from the 0644 expected
  // for a new file below.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(write(OUTPUT_KIND_OBJECT, "out.o"), SUCCEEDED);
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // 77 bytes is the size of an empty object, so the old content was replaced and not just left in
  // place.
  EXPECT_EQ(read_file(target).size(), 77u);

  // A new file gets what a plain create under the umask would give.
  mode_t mask = umask(022);
  ASSERT_EQ(write(OUTPUT_KIND_OBJECT, "new.o"), SUCCEEDED);
  // The umask belongs to the whole process, so the old one is put back for the tests that follow.
  umask(mask);
  ASSERT_EQ(stat(path("new.o").c_str(), &info), 0);
  // 0666 without the bits of 022 gives 0644.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(OutputWriter, WriteThatBreaksOffPartWayLeavesNothing) {
  // A child process whose files may not grow past 10 bytes: the write of
  // the file fails after its first bytes.
  options.output_file_name = path("out.o");
  std::string errors;
  int exit_code = -1;
  // Written in a child because the limit could not be raised again in the test process once
  // lowered this way.
  ASSERT_NO_FATAL_FAILURE(write_in_child(OUTPUT_KIND_OBJECT, 10, &errors, &exit_code));
  EXPECT_EQ(exit_code, 1);
  EXPECT_EQ(errors, "INTERNAL_PHASE_2: Error writing file \"" + path("out.o") + "\".\n");
  // The target did not exist before, so a failed write must leave the directory empty.
  EXPECT_TRUE(fs::is_empty(directory_));
}

// Tables whose file is several spill sizes long: many labels and
// references, then a section image larger than a spill on its own, and a
// small section after it.
class LargeOutput : public OutputWriter {
 protected:
  void SetUp() override {
    // Has to run first: it clears the tables that the lines below fill.
    OutputWriter::SetUp();
    section_record *big = add_section("BIG", SECTION_FREE);
    // One and a half spills, so this image passes the spill size whatever was written before it.
    big->image.resize(output_bytes::SPILL_SIZE + output_bytes::SPILL_SIZE / 2);
    // i * 7 alone repeats every 256 bytes. The shifted part adds 1 every 512 bytes, so byte 0 is 0
    // and byte 512 is 1, and a piece written twice or out of place changes the comparison.
    for (size_t i = 0; i < big->image.size(); i++)
      big->image[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    // Comes after the large image, so there is still data to write once pieces have gone out.
    section_record *tail = add_section("TAIL", SECTION_FREE);
    tail->image = {1, 2, 3};
    for (int i = 0; i < 12000; i++) {
      // The deque keeps each string in place while more are added, so a pointer from c_str() stays
      // valid for as long as the fixture lives.
      names_.push_back("label_number_" + std::to_string(i));
      // Odd numbers belong to the big section and even ones to the small one.
      add_label(names_.back().c_str(), LABEL_KIND_LABEL, i % 2 ? big : tail, i);
      add_reference(names_.back().c_str(), REFERENCE_16BIT, big, false);
    }
  }
  std::deque<std::string> names_;
};

// A file longer than a spill reaches its temporary in pieces; the bytes are
// those of the same file written whole (a FIFO is written in place, in one
// piece at the commit).
TEST_F(LargeOutput, IsWrittenInPiecesWithTheBytesOfTheWholeFile) {
  for (int kind : BOTH_KINDS) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(write(kind, "big"), SUCCEEDED);
    std::vector<uint8_t> pieces = read_file(path("big"));
    // Makes sure the file really is several spills long; a short one would compare equal without
    // testing anything.
    EXPECT_GT(pieces.size(), 2 * output_bytes::SPILL_SIZE);
    EXPECT_EQ(objdump(path("big")).status, 0);
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    std::vector<uint8_t> whole;
    // The reader needs its own thread: opening a FIFO for writing waits until someone opens it for
    // reading.
    std::thread reader([&] { whole = read_file(path("fifo")); });
    // EXPECT and not ASSERT, because leaving the test with the thread still joinable would end the
    // program.
    EXPECT_EQ(write(kind, "fifo"), SUCCEEDED);
    // whole is filled by the thread and may be read only after the join.
    reader.join();
    // Compared as one condition, so a difference does not print both files byte by byte.
    EXPECT_TRUE(pieces == whole);
    // Both names are needed again for the second kind, and mkfifo() fails on an existing one.
    fs::remove(path("fifo"));
    fs::remove(path("big"));
    EXPECT_TRUE(fs::is_empty(directory_));
  }
}

// A large file that fails after its first pieces went out leaves nothing
// behind, and an earlier file of the name stays as it was.
TEST_F(LargeOutput, FailingPartWayLeavesNothing) {
  // An @ in a message stands for the full path of the output, which is known only once the fixture
  // has its directory.
  const struct {
    const char *what;
    const char *name;
    bool bad_list_item;  // the last section's list block fails
    bool file_limit;     // files may not grow past 10 bytes
    const char *message;
  } cases[] = {
      {"a list item", "out", true, false,
       "LISTFILE_BLOCK_WRITE: Unknown command 'x'. Internal error. Only known commands are 'k' and 'f'.\n"},
      {"no directory", "missing/out", false, false, "INTERNAL_PHASE_2: Error opening file \"@\" for writing.\n"},
      {"a full disk", "out", false, true, "INTERNAL_PHASE_2: Error writing file \"@\".\n"},
  };
  for (const auto &c : cases) {
    for (int kind : BOTH_KINDS) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(kind));
      { std::ofstream(path("out")) << "old"; }
      options.list_info_wanted = c.bad_list_item ? 1 : 0;
      // Three entries cover ids 0 to 2, where 2 is TAIL, the last section. An error there is met
      // after the large image has been written.
      listfile_section_items.assign(3, {});
      if (c.bad_list_item)
        listfile_section_items[2] = {{'x', {}}};
      options.output_file_name = path(c.name);
      std::string errors;
      int exit_code = -1;
      // The child inherits the tables filled above, and nothing it changes in memory comes back to
      // the parent.
      ASSERT_NO_FATAL_FAILURE(write_in_child(kind, c.file_limit ? 10 : 0, &errors, &exit_code));
      EXPECT_EQ(exit_code, 1);
      std::string message = c.message;
      // The message about the list item has no @ and is used unchanged.
      if (size_t at = message.find('@'); at != std::string::npos)
        message.replace(at, 1, path(c.name));
      EXPECT_EQ(errors, message);
      std::vector<uint8_t> old = read_file(path("out"));
      EXPECT_EQ(std::string(old.begin(), old.end()), "old");
      // Only "out" may be there. This also covers the missing directory, which must not be
      // created.
      EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1);
    }
  }
}

TEST_F(OutputWriter, CountsBeyondOneByteAreRefused) {
  // 255 slots still fit the slot count byte.
  for (int id = 0; id < 256; id++)
    slots[id] = {"", id * 16, 16};
  // The array holds 256 filled slots; only the count changes between the two writes, so the
  // refusal comes from the count alone.
  slot_count = 255;
  EXPECT_NE(write_and_dump(OUTPUT_KIND_OBJECT).find("slots count=255\n"), std::string::npos);

  // 256 do not; a library has no slots to count.
  slot_count = 256;
  {
    // The inner block ends the capture before the library is written.
    captured_stream err(2);
    EXPECT_EQ(write(OUTPUT_KIND_OBJECT, "big.o"), FAILED);
    EXPECT_EQ(err.text(), "INTERNAL_PHASE_2: An object file can hold 255 slots, but 256 are defined.\n");
  }
  // The same 256 slots do not stop a library, which stores none.
  EXPECT_EQ(write(OUTPUT_KIND_LIBRARY, "slots.lib"), SUCCEEDED);

  // Nor do 256 items in one stack, in either kind of file.
  slot_count = 1;
  // One item more than a count byte can hold.
  stack *s = stack_new(256);
  ASSERT_EQ(stack_register(s), SUCCEEDED);
  for (int kind : BOTH_KINDS) {
    captured_stream err(2);
    EXPECT_EQ(write(kind, "big"), FAILED);
    EXPECT_EQ(err.text(), "INTERNAL_PHASE_2: Calculation stack 0 has 256 items, but an output file can hold 255.\n");
  }
  // The count is checked before anything remains on disk: neither refused name exists afterwards.
  EXPECT_FALSE(fs::exists(path("big.o")));
  EXPECT_FALSE(fs::exists(path("big")));
}
