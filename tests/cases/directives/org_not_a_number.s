.ORG start
