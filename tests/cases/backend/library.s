; A library: relocatable sections only, the type byte right after the name.
        .SECTION "CODE" FREE
start:  MVII    #data, R1
        B       start
        .ENDS

        .SECTION "DATA" SUPERFREE
data:   NOP
        .ENDS
