// Placeholder until bincheck is built.
#include <cstdio>

int main() {
  std::puts("Bincheck 2.4");
  return 0;
}
