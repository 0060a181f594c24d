.ORG -1
