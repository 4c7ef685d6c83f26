# Libraries from Debian packages that ship no CMake package of their own.

find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
add_library(vc_glm INTERFACE)
target_include_directories(vc_glm SYSTEM INTERFACE ${GLM_INCLUDE_DIR})
target_compile_definitions(vc_glm INTERFACE GLM_FORCE_CTOR_INIT)

# The small OpenCV -dev packages have headers and libraries but no config file.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
add_library(vc_opencv INTERFACE)
target_include_directories(vc_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
foreach(m core imgproc imgcodecs videoio)
  find_library(OPENCV_${m}_LIBRARY opencv_${m} REQUIRED)
  target_link_libraries(vc_opencv INTERFACE ${OPENCV_${m}_LIBRARY})
endforeach()

find_path(CLIPPER_INCLUDE_DIR clipper.hpp PATH_SUFFIXES polyclipping REQUIRED)
find_library(CLIPPER_LIBRARY polyclipping REQUIRED)
add_library(vc_clipper INTERFACE)
target_include_directories(vc_clipper SYSTEM INTERFACE ${CLIPPER_INCLUDE_DIR})
target_link_libraries(vc_clipper INTERFACE ${CLIPPER_LIBRARY})
