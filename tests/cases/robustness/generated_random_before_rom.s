; 2^30 random words are 2^31 bytes, more than any ROM
        .DWRND 1073741824, 0, 9
