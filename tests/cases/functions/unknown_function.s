; A name followed by "(" that no function has.
        .DB nothing(1)
