# the report of a huge ROM: exact, and it visits only the banks that hold
# something (the benchmark-free check is the output; no time is asserted)
"$ZEB_CP1610" -v -o many_banks.o many_banks.asm
echo "exit $?"
