start: nop ; fine
  /* a comment
  that never ends
