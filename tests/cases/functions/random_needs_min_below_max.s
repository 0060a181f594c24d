; random(5, 5) has no range.
        .DB random(5, 5)
