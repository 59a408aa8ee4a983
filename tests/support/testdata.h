#pragma once

// The folder of the test fixtures (tests/data of the source tree), without a trailing slash.
// It is compiled into one small source of its own (testdata.cpp), so that the compiler cache can
// serve every other test source to a clone of the tree in another folder.
const char* testdatadir();
