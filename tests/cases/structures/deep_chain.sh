# A chain of 30000 structures, each an unnamed instance of the one before,
# and a RAM section field of the last one: every .ENDST costs only its own
# names, not a walk down the whole chain, so the run is quick and needs no
# deep stack (it runs here with a 1 MB stack).
awk 'BEGIN {
  print "        .MEMORYMAP"
  print "        SLOTSIZE $100"
  print "        DEFAULTSLOT 0"
  print "        SLOT 0 $5000"
  print "        SLOT 1 $0100 $80"
  print "        .ENDME"
  print "        .ROMBANKSIZE $100"
  print "        .ROMBANKS 1"
  print ".STRUCT s0"
  print "x DB"
  print "y DW"
  print ".ENDST"
  for (i = 1; i < 30000; i++) {
    print ".STRUCT s" i
    print "INSTANCEOF s" (i - 1)
    print ".ENDST"
  }
  print ".RAMSECTION \"R\" SLOT 1"
  print "field INSTANCEOF s29999 SIZE 4"
  print ".ENDS"
  print ".PRINTV DEC _sizeof_s29999"
  print ".PRINTV DEC s29999.y"
  print ".PRINTV DEC _sizeof_field.y"
  print ".PRINTV DEC _paddingof_field"
}' > chain.s
ulimit -s 1024
"$ZEB_CP1610" -t chain.s
status=$?
rm -f chain.s
exit $status
