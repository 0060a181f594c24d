 SDBD
 MVII #label, R1
