; The bounds must be known now.
        .DB random(0, later)
