; included with NAMESPACE "ns" ISOLATED by namespaced_length.s
        .DB OWN.length, GLOBAL.length_utf8, GLOBAL.LENGTH, BOTH.length, GLOBAL
