; left(5, "abc") wants more than there is.
        .DB left(5, "abc")
