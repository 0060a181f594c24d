; included by childlabels_from_include.s, once plainly and once with
; NAMESPACE "ns" ISOLATED
top:    NOP
        WAIT
@after: .DW @after, @loop, @loop@inner, @loop - top
