; min() with one operand.
        .DB min(1)
