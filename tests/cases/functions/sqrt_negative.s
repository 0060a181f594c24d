; The evaluator refuses sqrt() of a negative number.
        .DB sqrt(-1)
