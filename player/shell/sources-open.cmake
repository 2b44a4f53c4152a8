# Songs given to the item from outside (the home screen's command line, a drop, the bus).
set(AREA_SOURCES ItemOpen.cpp)
