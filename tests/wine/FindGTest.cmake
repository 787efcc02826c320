# Built from the sources that come with libgtest-dev.
set(gtest_root /usr/src/googletest/googletest)
add_library(gtest_main STATIC ${gtest_root}/src/gtest-all.cc ${gtest_root}/src/gtest_main.cc)
target_include_directories(gtest_main SYSTEM PUBLIC ${gtest_root}/include PRIVATE ${gtest_root})
target_compile_options(gtest_main PRIVATE -w)
add_library(GTest::gtest_main ALIAS gtest_main)
set(GTest_FOUND ON)
