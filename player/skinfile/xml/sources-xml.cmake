set(AREA_SOURCES CdomImplementation.cpp CdomNode.cpp)
