/*
 * Hands the folder compiled in as TAVO_TEST_DATA to callers of testdatadir.
 */
#include "tests/support/testdata.h"

#ifndef TAVO_TEST_DATA
#error "TAVO_TEST_DATA names the fixture folder (tests/CMakeLists.txt)"
#endif

const char* testdatadir() { return TAVO_TEST_DATA; }
