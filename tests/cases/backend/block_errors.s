        .ENDB
