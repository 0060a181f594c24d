        .SYM 12
