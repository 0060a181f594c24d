 nop
 load
