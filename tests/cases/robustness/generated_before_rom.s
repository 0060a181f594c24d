; before the ROM is defined the bound is the largest ROM there can be
; (2147483647 bytes): a small table is data like any other, 2^31 values
; are refused at once
        .DWSIN 0, 4, 1, 100, 0
        .DBSIN 0, 2147483647, 1, 100, 0
