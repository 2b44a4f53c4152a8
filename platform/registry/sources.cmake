set(AREA_SOURCES RegistryStore.cpp RegistryApi.cpp)
