[playlist]
File1=a.mp3
Title1=A
File3=b.ogg
NumberOfEntries=2
Version=2
