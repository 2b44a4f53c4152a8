# The file browser and the skin chooser.
set(AREA_SOURCES FileBrowserFolder.cpp FileBrowserAdd.cpp FileBrowserDialog.cpp SkinDialog.cpp)
