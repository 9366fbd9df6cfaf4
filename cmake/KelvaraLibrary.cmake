# kelvara_folder_library(NAME [SUBFOLDERS dir ...] [DEPS lib ...] [GUI_DEPS lib ...])
#
# The library of one src/ folder: its *.cpp files, and those of the SUBFOLDERS that divide a large
# folder by concept, form the static library NAME, linking DEPS.
# Widget code lives in the folder's gui/ subfolder and forms NAMEGui, which links NAME, QtWidgets and
# GUI_DEPS, so that code and tests below the windows link no widgets. A folder without sources yet
# defines nothing.
function(kelvara_folder_library NAME)
  cmake_parse_arguments(L "" "" "SUBFOLDERS;DEPS;GUI_DEPS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS L_SUBFOLDERS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(sources)
    add_library(${NAME} STATIC ${sources})
    target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${NAME} PUBLIC platform ${L_DEPS})
  endif()
  file(GLOB gui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gui/*.cpp)
  if(gui_sources)
    add_library(${NAME}Gui STATIC ${gui_sources})
    target_include_directories(${NAME}Gui PUBLIC ${PROJECT_SOURCE_DIR}/src)
    if(sources)
      target_link_libraries(${NAME}Gui PUBLIC ${NAME})
    endif()
    target_link_libraries(${NAME}Gui PUBLIC platform Qt6::Widgets ${L_GUI_DEPS})
    set_target_properties(${NAME}Gui PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# The src/ folders, bottom to top. src/ builds a library from each that has a CMakeLists.txt, and
# tests/ mirrors them.
set(KELVARA_FOLDERS platform CommonUtils Common UserComponents Components/ThreadedSplash shell Redemption
                    KvrCommon chart olk OutlookAutomation CommonOLK kelvapp-addin mailhost programs)

# kelvara_add_subfolders([dir ...])
#
# Adds the named subfolders of the current folder, in that order, or without names every immediate
# subfolder (build-time generators under tools/, programs under src/programs/); a folder without a
# CMakeLists.txt is passed over.
function(kelvara_add_subfolders)
  if(ARGN)
    set(dirs ${ARGN})
    list(TRANSFORM dirs PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  else()
    file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  endif()
  foreach(dir IN LISTS dirs)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# kelvara_build_stamp(TARGET)
#
# Records the time of every build in the program or library TARGET, in the section
# ".kelvara.buildtime" next to the file version (platform/FileVersion.h reads it back). The source is written anew at each build,
# so only TARGET is recompiled and relinked; SOURCE_DATE_EPOCH, when set, fixes the time.
function(kelvara_build_stamp TARGET)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_BuildTime.cpp)
  add_custom_target(${TARGET}_build_stamp
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${source} -P ${PROJECT_SOURCE_DIR}/cmake/WriteBuildStamp.cmake
    BYPRODUCTS ${source} VERBATIM)
  target_sources(${TARGET} PRIVATE ${source})
  add_dependencies(${TARGET} ${TARGET}_build_stamp)
endfunction()
