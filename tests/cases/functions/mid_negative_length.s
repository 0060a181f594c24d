; A negative length.
        .DB mid(0, -1, "abc")
