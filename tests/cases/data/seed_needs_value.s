        .SEED later
