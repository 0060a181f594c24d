; is() takes a quoted string.
        .DB is(insidesection)
