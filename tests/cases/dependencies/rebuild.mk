# The build of make_rebuild.sh: the rules that zeb-cp1610 writes say what
# prog.o depends on.
prog.o: prog.asm
	@echo "assembling prog.asm"
	@"$(ZEB_CP1610)" -o prog.o -M -MD -MP -MF prog.d prog.asm

-include prog.d
