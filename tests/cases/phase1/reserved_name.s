zeb_version = 1
