.BACKGROUND "background.bin"
