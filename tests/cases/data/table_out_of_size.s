; A table has at most 255 columns.
        .TABLE ds 255, db
