2
\Music\one.mp3
\Music\two.ogg
\Storage Card\three.wav