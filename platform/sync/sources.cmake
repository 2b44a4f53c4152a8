set(AREA_SOURCES CriticalSection.cpp Lock.cpp Event.cpp Thread.cpp Wait.cpp)
