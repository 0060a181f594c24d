loop
 B loop
