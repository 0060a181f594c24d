; substring() past the end.
        .DB substring("abc", 2, 2)
