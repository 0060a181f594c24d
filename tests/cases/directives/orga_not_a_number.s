.ORGA start
