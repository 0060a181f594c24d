; get("section...") needs an open section.
        .DB get("SECTION.NAME")
