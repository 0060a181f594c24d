# A make build with -MD -MP -MF: prog.o is made again when a file that it
# was made from changes, and only then. Times are set by hand so that the
# run does not depend on the clock's resolution.
set -e
at() { touch -d "2000-01-0$1 00:00:00" "$2"; }
built() { at "$1" prog.o; at "$1" prog.d; }
write_program() {
  {
    printf ' .MEMORYMAP\n SLOTSIZE $1000\n DEFAULTSLOT 0\n SLOT 0 $5000\n .ENDME\n'
    printf ' .ROMBANKSIZE $1000\n .ROMBANKS 1\n'
    printf '%s\n' "$@"
  } > prog.asm
}
write_program ' .INCLUDE "part.i"' ' .INCBIN "bin.dat"'
printf ' nop\n' > part.i
printf 'AB' > bin.dat
for f in prog.asm part.i bin.dat; do at 1 $f; done
echo "== first build"
make -s -f rebuild.mk
cat prog.d
built 2
echo "== nothing changed"
make -s -f rebuild.mk
echo "== the included file changed"
at 3 part.i
make -s -f rebuild.mk
built 4
echo "== nothing changed"
make -s -f rebuild.mk
echo "== the binary file changed"
at 5 bin.dat
make -s -f rebuild.mk
built 6
echo "== nothing changed"
make -s -f rebuild.mk
echo "== the include and its file are gone"
write_program ' .INCBIN "bin.dat"'
rm part.i
make -s -f rebuild.mk
echo "== the rules"
cat prog.d
