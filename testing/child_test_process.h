#pragma once

#include <string>

// Runs this test program again in a child process with only the test `testName` (a
// GoogleTest filter) and the environment variable `fileVariable` naming a fresh temporary
// file; returns what the child wrote into that file, or an empty text (and a test failure)
// when the child could not run or failed. For checks that two processes compute the same.
std::string runTestInChildProcess(const std::string& testName, const std::string& fileVariable);
