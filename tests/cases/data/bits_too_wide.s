; A value with bits at or above the field width fails.
        .BITS 3 8
