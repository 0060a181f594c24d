.ENUM 0
A DB
"text"
.ENDE
