// @BC t2 -y CD
int x; /* @BC t3 -y BC */
int y;
/* @BC t4 -n DA