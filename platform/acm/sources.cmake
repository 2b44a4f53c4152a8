set(AREA_SOURCES AcmStream.cpp G711Converter.cpp GsmConverter.cpp ImaAdpcmConverter.cpp MsAdpcmConverter.cpp
                 LinearConverter.cpp)
