; asc() takes 0 .. 255 only.
        .DB asc(256)
