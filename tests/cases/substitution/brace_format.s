; Only digits and x, X, d, i make a format.
        .DW value_{%.2q{1}}
