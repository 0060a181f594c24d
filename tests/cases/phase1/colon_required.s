ok:
loop
