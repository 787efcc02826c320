set(qt_headers ${DEBIAN_ARCH_INCLUDE}/qt6)
foreach(module IN LISTS Qt6_FIND_COMPONENTS)
  add_library(Qt6::${module} INTERFACE IMPORTED)
  target_include_directories(Qt6::${module} INTERFACE
    ${qt_headers} ${qt_headers}/QtCore ${qt_headers}/QtGui ${qt_headers}/Qt${module})
endforeach()

# What AUTOMOC asks for.
add_executable(Qt6::moc IMPORTED)
set_target_properties(Qt6::moc PROPERTIES IMPORTED_LOCATION /usr/lib/qt6/libexec/moc)
set(Qt6Core_VERSION_MAJOR 6)
set(Qt6Core_VERSION_MINOR 4)
set(Qt6_FOUND ON)
