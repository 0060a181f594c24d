; The first bad character of a pair is named.
        .HEX "01" "0G"
