; included by included_namespace.s without a namespace: it names the
; labels of ns by their full names
user:   .DW ns.first, ns.inner@kid, ns.here - ns.first
