# the report of a huge ROM within a second of processor time
ulimit -t 3
"$ZEB_CP1610" -v -o many_banks.o many_banks.asm
echo "exit $?"
