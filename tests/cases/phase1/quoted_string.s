start
 "hi"
