# -MF naming a file the assembly read: no rules over it, the run fails
"$ZEB_CP1610" -o out.o -M -MF a.i mf_file_contents.asm
echo "exit $?"
cat a.i
