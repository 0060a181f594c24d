.ind "x.s"
