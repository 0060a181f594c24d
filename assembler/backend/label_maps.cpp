// The label tables that phases 3 and 4 fill.
#include "backend.h"

hash_map *global_labels_map = nullptr;  // full label name -> label entry; made at start-up

label_entry *labels_first = nullptr;  // every label entry in definition order; phase 3 appends
label_entry *labels_last = nullptr;

unknown_reference *unknown_references_first =
    nullptr;  // phase 4 appends the references it leaves to the linker
unknown_reference *unknown_references_last = nullptr;
unknown_reference *bankheader_references_first = nullptr;  // the same, made inside the BANKHEADER section
unknown_reference *bankheader_references_last = nullptr;

void free_backend_tables() {
  while (labels_first != nullptr) {
    label_entry *next = labels_first->next;
    delete labels_first;
    labels_first = next;
  }
  labels_last = nullptr;
  for (unknown_reference **list : {&unknown_references_first, &bankheader_references_first}) {
    while (*list != nullptr) {
      unknown_reference *next = (*list)->next;
      delete *list;
      *list = next;
    }
  }
  unknown_references_last = nullptr;
  bankheader_references_last = nullptr;
}
