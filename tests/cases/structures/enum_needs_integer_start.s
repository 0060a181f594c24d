.ENUM start
A DB
.ENDE
