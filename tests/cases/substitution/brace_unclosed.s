; A formatted substitution closes with its own brace.
name_{%.2X{15} x}:
