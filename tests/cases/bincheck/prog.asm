; @BC four.bin
; a plain comment, not a test
        MVII    #1, R0          ; @BC t1 -y AB
// @BC t2 -a 0 START
/* @BC 41 42
   43 END */ MVO R0, $200
;@BC t3 -y NOT_A_TEST
/*@BC t4 -y NOT_A_TEST */
