#pragma once

#include "ui/Application.h"

#include <QTest>

// In place of QTEST_MAIN: runs the tests with Qt set up as the program sets it up.
template <typename Test>
int windowTestMain(int argc, char** argv)
{
    const Application application;
    Test test;
    return QTest::qExec(&test, argc, argv);
}
