; A state query takes nothing.
        .DB align(1)
