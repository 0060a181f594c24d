; accu() belongs to another processor.
        .DB accu()
