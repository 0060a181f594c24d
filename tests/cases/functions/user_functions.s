; User functions: computed at the call when every argument is known; number
; bodies, .DEFINE name(...), a function calling a function (also in its
; body), parameter names passed as arguments to another function (they
; are not replaced by its later parameters), a fractional result kept
; through the expression, a state query asked at each call, line breaks between parameters and arguments, and
; .DELFUNCTION making room for a new definition.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .FUNCTION twice(x) x*2
        .FUNCTION ten() 10
        .FUNCTION half(x) x/2
        .FUNCTION pi() 3.25
        .DEFINE inc(x) x+1
        .DEFINE sum3(a, b,
                     c) a+b+c
        .FUNCTION quad(x) twice(twice(x))
        .FUNCTION step() align()*2
        .FUNCTION neg(x) -x
        .FUNCTION sum(a, b) a+b
        .FUNCTION plus1(b) sum(b, 1)
        .FUNCTION next2(a) sum(a+1, 1)
        .ORG 0
        .DB twice(21), ten(), inc(4), quad(3), half(5)*2, pi()*4, sum3(1,
            2, 3), twice(inc(2)), neg(5), -twice(2)
        .DB step()
        .ALIGN 4
        .DB step(), definedfunction(quad), definedfunction(TWICE)
        .DELFUNCTION twice
        .FUNCTION twice(x) x*3
        .DB twice(2), quad(1)
        .DB plus1(7), next2(7), sum(3, 4)
