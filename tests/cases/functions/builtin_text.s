; The text functions: token matching, slices, blank(), defined(), exists()
; and the length suffixes.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .DEFINE WORD "hello"
        .DEFINE NUMBER 5
        .ORG 0
        .DB match("ld a,1", "ld b,2"), xmatch("ld a,1", "ld b,2"), xmatch("ld a,1", "ld a,1")
        .DB match("ld a,1", "ld a,(1)"), match("x <= 1", "y < = 1"), tcount("a, b"), tcount(""), tcount("ld a \"s t\"")
        .DB match(12, $ab), match(12, label), xmatch(WORD, "hello")
        .DB right(2, "abcd"), 0, mid(1, 2, "abcd"), 0, left(2, "abcd"), 0, left(0, "abcd"), 0
        .DB substring("abcdef", 2, 3), 0, substring(WORD, 0, 5), 0, right(1, 12345)
        .DB blank(), blank("  "), blank(" x "), blank(x)
        .DB defined(WORD), defined(NUMBER), defined(OTHER), defined("WORD")
        .DB exists("support/present.txt"), exists("support/absent.txt")
        .DB "abc".length, "äö".length, "äö".length_utf8, WORD.length, WORD.LENGTH_UTF8
