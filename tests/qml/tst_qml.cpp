/*
 * Generates the main function that runs the QML tests with QmlTestSupport.
 */
#include "QmlTestSupport.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(podscope_qml, QmlTestSupport)
