; A label has no value during assembly: it cannot be substituted.
lab_{unknown}:
