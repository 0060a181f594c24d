inner: .DW inner
