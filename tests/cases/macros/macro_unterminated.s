; A body that runs into the end of the file is reported at its .MACRO line.
        NOP
        .MACRO m
        NOP
        NOP
