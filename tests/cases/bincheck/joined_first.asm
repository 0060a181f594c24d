; @BC four.bin
; @BC t1 -y AB