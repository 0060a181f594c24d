; right() starting before the text.
        .DB right(4, "abc")
