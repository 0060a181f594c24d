; No ")" after the last operand.
        .DB clamp(1, 2, 3 4)
