; .ROW wants exactly one row.
        .TABLE db, dw
        .ROW 1, 2, 3
