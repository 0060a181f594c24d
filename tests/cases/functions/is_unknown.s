; is() knows "insidesection" only.
        .DB is("outside")
