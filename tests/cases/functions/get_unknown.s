; get() knows a few texts only.
        .DB get("label.first")
