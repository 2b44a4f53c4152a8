set(AREA_SOURCES WaveOutput.cpp PeakMeter.cpp WaveVolume.cpp)
