.BASE b
