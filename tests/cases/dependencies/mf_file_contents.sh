# -MF: the rules go to the file, standard output stays empty
"$ZEB_CP1610" -M -MP -MF deps.d -o out.o mf_file_contents.asm
echo "exit $?"
cat deps.d
