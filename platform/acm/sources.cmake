set(AREA_SOURCES AcmStream.cpp G711Converter.cpp ImaAdpcmConverter.cpp MsAdpcmConverter.cpp
                 LinearConverter.cpp)
