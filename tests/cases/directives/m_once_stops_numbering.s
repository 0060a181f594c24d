.M


.ORG x
