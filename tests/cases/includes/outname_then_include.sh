# the run fails and the included file keeps its text
"$ZEB_CP1610" outname_then_include.asm
echo "exit $?"
cat named_later.i
