// The make rules of -M: the target depends on every file the assembly read,
// each under the name it was opened as.
#include <cstdio>
#include <string>

#include "backend.h"
#include "driver.h"
#include "source.h"

namespace {

void append_name(std::string &text, const std::string &name) {
  for (char c : name)
    text.push_back(c == '\\' ? '/' : c);
}

void append_rule(std::string &text, const std::string &target, const std::string &dependency, bool phony) {
  append_name(text, target);
  text += ": ";
  append_name(text, dependency);
  text += '\n';
  // An empty rule of its own, so that make does not stop when the file is
  // deleted.
  if (phony && options.dependency_phony_targets != 0) {
    append_name(text, dependency);
    text += ":\n";
  }
}

}  // namespace

int write_dependency_rules(const char *target_name) {
  const std::string target = target_name;
  std::string text;
  // The main file is the registry's first entry; it gets no empty rule.
  for (size_t i = 0; i < file_registry.size(); i++)
    append_rule(text, target, file_registry[i].name, i != 0);
  for (const incbin_record &file : incbin_files)
    append_rule(text, target, file.name, true);
  for (const std::string &name : stringmap_file_names)
    append_rule(text, target, name, true);
  for (const std::string &name : fopen_file_names)
    append_rule(text, target, name, true);
  if (!background_file_name.empty())
    append_rule(text, target, background_file_name, true);

  if (options.dependency_file_name.empty()) {
    std::fflush(stderr);
    std::fwrite(text.data(), 1, text.size(), dependency_stream);
    std::fflush(dependency_stream);
    return SUCCEEDED;
  }
  // The rules never go over a file the assembly read.
  if (names_a_source_file(options.dependency_file_name)) {
    console_print(0, "MAIN: Input and output files share the same name!\n");
    return FAILED;
  }
  output_bytes rules;
  rules.append(reinterpret_cast<const uint8_t *>(text.data()), text.size());
  return commit_output_file(options.dependency_file_name, rules);
}
