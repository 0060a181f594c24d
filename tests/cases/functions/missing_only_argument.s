; abs() with none.
        .DB abs( )
