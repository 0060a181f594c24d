; defined() needs a name.
        .DB defined(+)
