set(AREA_SOURCES DeviceRoot.cpp DevicePath.cpp MatchPattern.cpp HostError.cpp OpenFileTable.cpp
    FileObject.cpp FileInfo.cpp FileIo.cpp FileSystem.cpp FindFiles.cpp)
